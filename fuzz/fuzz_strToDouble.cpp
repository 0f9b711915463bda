/*
 * fuzz_strToDouble.cpp - the real parser over arbitrary bytes, each
 * accepted text checked against the C library's strtod (correctly rounded,
 * and in the "C" locale here, as no locale is set).
 *
 * Properties: a refused text stores +0.0; an accepted one gives exactly the
 * bits strtod gives for the same text without its surrounding white space,
 * where INF, NaN and a mantissa without digits (".", "E5": zero with the
 * text's sign) are compared by their meaning, as strtod reads them
 * differently.
 */
#include "rtx.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

static bool isSpace(uint8_t c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   /* an exact copy, so that the sanitizer sees a read past size */
   std::vector<uint8_t> copy(data, data + size);
   const uint8_t* p = size > 0 ? copy.data() : (const uint8_t*)"";

   ZQREAL v = 1.0;
   if (rtxUTF8StrnToDouble((const ZQUTF8CHAR*)p, size, &v) != 0) {
      uint64_t bits;
      memcpy(&bits, &v, sizeof bits);
      if (bits != 0) abort();
      return 0;
   }

   size_t b = 0, e = size;
   while (b < e && isSpace(p[b])) b++;
   while (e > b && isSpace(p[e - 1])) e--;
   std::string text((const char*)p + b, e - b);
   bool negative = !text.empty() && text[0] == '-';
   std::string body = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? text.substr(1) : text;

   double expect;
   if (body == "INF") {
      expect = negative ? -HUGE_VAL : HUGE_VAL;
   }
   else if (body == "NaN") {
      if (!isnan(v)) abort();
      return 0;
   }
   else {
      size_t mantissaEnd = body.find_first_of("eE");
      std::string mantissa = body.substr(0, mantissaEnd);
      if (mantissa.find_first_of("0123456789") == std::string::npos) {
         expect = negative ? -0.0 : 0.0;
      }
      else {
         char* end;
         expect = strtod(text.c_str(), &end);
         if (*end != 0) abort();   /* strtod reads every text we accept */
      }
   }
   if (memcmp(&v, &expect, sizeof v) != 0) abort();
   return 0;
}
