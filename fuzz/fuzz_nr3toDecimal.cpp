/*
 * fuzz_nr3toDecimal.cpp - NR3 text to decimal over arbitrary text.
 *
 * Blocks above 1 MiB are refused by the context's allocator, so that huge
 * exponents take the allocation-failure path (input kept) instead of
 * exhausting memory.  Properties: text without an exponent comes back
 * itself; a rewritten text is a plain decimal number (an optional leading
 * -, digits, at most one point) whose digits other than the added zeros are
 * the mantissa's.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>
#include <string>

static void* cappedMalloc(size_t n) { return n > (1u << 20) ? nullptr : malloc(n); }
static void* cappedRealloc(void* p, size_t n) { return n > (1u << 20) ? nullptr : realloc(p, n); }

/* The digits with leading and trailing zeros removed. */
static std::string significant(const std::string& s)
{
   std::string d;
   for (char c : s)
      if (c >= '0' && c <= '9') d += c;
   size_t a = d.find_first_not_of('0');
   if (a == std::string::npos) return "";
   size_t b = d.find_last_not_of('0');
   return d.substr(a, b - a + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   ZQCTXT ctxt;
   if (rtxInitContextExt(&ctxt, cappedMalloc, cappedRealloc, free) != 0) abort();
   char* in = (char*)rtxMemHeapAlloc(&ctxt, size + 1);
   if (in == nullptr) { rtxFreeContext(&ctxt); return 0; }
   memcpy(in, data, size);
   in[size] = '\0';
   std::string copy(in);

   char* out = rtxNR3toDecimal(&ctxt, in);
   if (out == in) {
      if (copy != in) abort();
   }
   else if (out == nullptr) {
      if (copy != in) abort();           /* kept as it was */
   }
   else {
      std::string s(out);
      size_t k = (s[0] == '-') ? 1 : 0;
      int points = 0;
      for (; k < s.size(); k++) {
         if (s[k] == '.') points++;
         else if (s[k] < '0' || s[k] > '9') abort();
      }
      if (points > 1) abort();
      /* The mantissa: up to the first E or e after its digits, spaces,
         signs and point. */
      size_t e = copy.find_first_not_of("0123456789 +-.");
      std::string mant = copy.substr(0, e);
      size_t minus = mant.find_last_of("+-");
      if (minus != std::string::npos) mant = mant.substr(minus + 1);
      if (significant(s) != significant(mant)) abort();
      rtxMemHeapFreePtr(&ctxt, out);
   }
   rtxFreeContext(&ctxt);
   return 0;
}
