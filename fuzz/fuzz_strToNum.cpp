/*
 * fuzz_strToNum.cpp - the integer, real, boolean and hex parsers over
 * arbitrary bytes, read through their byte counts from a buffer that has no
 * terminator (so any read past the count is an overflow).
 *
 * Properties: an integer that parses formats to decimal text that parses to
 * the same value; the real parser stores +0.0 on failure; hex text counts
 * and converts to the same number of bytes and agrees with the octet-string
 * parser when it holds digits only.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

template <typename T, typename Parse, typename Format>
static void integerRoundTrip(const uint8_t* data, size_t size, Parse parse, Format format)
{
   T v;
   if (parse((const ZQUTF8CHAR*)data, size, &v) != 0) {
      if (v != 0) abort();
      return;
   }
   char text[32];
   if (format(v, text, sizeof(text), 0) < 0) abort();
   T back;
   if (parse((const ZQUTF8CHAR*)text, strlen(text), &back) != 0 || back != v) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   /* an exact copy, so that the sanitizer sees a read past size */
   std::vector<uint8_t> copy(data, data + size);
   /* an empty vector has no storage: the parsers get a real (empty) text */
   const uint8_t* p = size > 0 ? copy.data() : (const uint8_t*)"";

   integerRoundTrip<ZQINT32>(p, size, rtxUTF8StrnToInt, rtxIntToCharStr);
   integerRoundTrip<ZQUINT32>(p, size, rtxUTF8StrnToUInt, rtxUIntToCharStr);
   integerRoundTrip<ZQINT64>(p, size, rtxUTF8StrnToInt64, rtxInt64ToCharStr);
   integerRoundTrip<ZQUINT64>(p, size, rtxUTF8StrnToUInt64, rtxUInt64ToCharStr);

   ZQREAL d = 1.0;   /* a failure must store +0.0 */
   if (rtxUTF8StrnToDouble((const ZQUTF8CHAR*)p, size, &d) != 0 && d != 0.0) abort();
   ZQBOOL b = 5;
   int st = rtxUTF8StrnToBool((const ZQUTF8CHAR*)p, size, &b);
   if ((st == 0 && b > 1) || (st != 0 && b != 5)) abort();

   if (size > 0) {
      int count = rtxHexCharsToBinCount((const char*)p, size);
      std::vector<ZQOCTET> bytes(count > 0 ? (size_t)count : 1);
      int n = rtxHexCharsToBin((const char*)p, size, bytes.data(), bytes.size());
      if (p[0] != 0 && count >= 0 && n != count) abort();
      if (count > 0) {
         /* one byte short is refused */
         if (rtxHexCharsToBin((const char*)p, size, bytes.data(), (size_t)count - 1) !=
             RTXERR_STRING_OVERFLOW && p[0] != 0)
            abort();
      }
   }

   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0) abort();
   ZQRTDynOctStr os;
   if (rtxUTF8StrnToDynHexStr(&ctxt, (const ZQUTF8CHAR*)p, size, &os) == 0) {
      if (os.numocts != (size + 1) / 2) abort();
      std::vector<ZQOCTET> bytes(os.numocts + 1);
      if (size > 0 && p[0] != 0 &&
          rtxHexCharsToBin((const char*)p, size, bytes.data(), bytes.size()) != (int)os.numocts)
         abort();
      if (size > 0 && p[0] != 0 && memcmp(bytes.data(), os.data, os.numocts) != 0) abort();
   }
   else if (os.numocts != 0 || os.data != nullptr) {
      abort();
   }
   rtxFreeContext(&ctxt);
   return 0;
}
