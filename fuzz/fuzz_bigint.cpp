/*
 * fuzz_bigint.cpp - big integers set from arbitrary text and bytes.
 *
 * The first input byte chooses the setter (text with radix 0, 2, 8, 10 or
 * 16, or two's-complement bytes); the rest is its input.  Properties: no
 * crash; a value set from text prints back, in decimal and in its
 * two's-complement hex and binary, to text that sets the same value (octal
 * too for a non-negative value), each into a buffer of rtxBigIntDigitsNum
 * + 1 bytes; bytes come back as their shortest form
 * and set the same value again.  The record starts on a small caller
 * buffer, so that growing out of it is exercised as well.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>

namespace {

void check(bool ok)
{
   if (!ok) abort();
}

/* Prints v in radix, sets a second record from that text and compares. */
void roundTrip(ZQCTXT* pctxt, const ZQBigInt* v, int radix)
{
   /* The digit bound holds every text: DigitsNum + 1 bytes must do. */
   size_t size = (size_t)rtxBigIntDigitsNum(v, radix) + 1;
   char* text = (char*)malloc(size);
   check(rtxBigIntToString(pctxt, v, radix, text, size) == 0);
   ZQBigInt w;
   rtxBigIntInit(&w);
   check(rtxBigIntSetStr(pctxt, &w, text, radix) == 0);
   check(rtxBigIntCompare(v, &w) == 0);
   /* The exact length is enough; one byte less is refused. */
   size_t len = strlen(text);
   check(rtxBigIntToString(pctxt, v, radix, text, len + 1) == 0);
   check(rtxBigIntToString(pctxt, v, radix, text, len) == RTXERR_STRING_OVERFLOW);
   rtxBigIntFree(pctxt, &w);
   free(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size == 0) return 0;
   static const int kRadix[] = { 0, 2, 8, 10, 16 };
   unsigned sel = data[0] % 6;
   const char* in = (const char*)data + 1;
   size_t n = size - 1;

   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0) abort();
   ZQOCTET own[8];
   ZQBigInt v = { 0, own, 0, sizeof own, 0 };

   if (sel < 5) {
      int stat = rtxBigIntSetStrn(&ctxt, &v, in, n, kRadix[sel]);
      check(stat == 0 || stat == RTXERR_BAD_VALUE);
   }
   else {
      check(rtxBigIntSetBytes(&ctxt, &v, (const ZQOCTET*)in, n) == 0);
      int len = rtxBigIntGetDataLen(&v);
      ZQOCTET* out = (ZQOCTET*)malloc((size_t)len);
      check(rtxBigIntGetData(&ctxt, &v, out, (size_t)len) == len);
      /* The shortest form drops only redundant sign bytes. */
      if (n > 0) {
         check((size_t)len <= n);
         check(memcmp(out, in + n - (size_t)len, (size_t)len) == 0);
         for (size_t i = 0; i < n - (size_t)len; i++)
            check((ZQOCTET)in[i] == ((out[0] & 0x80) ? 0xFF : 0x00));
      }
      ZQBigInt w;
      rtxBigIntInit(&w);
      check(rtxBigIntSetBytes(&ctxt, &w, out, (size_t)len) == 0);
      check(rtxBigIntCompare(&v, &w) == 0);
      rtxBigIntFree(&ctxt, &w);
      free(out);
   }
   /* The record invariant. */
   check(v.length <= v.capacity);
   check(v.length == 0 ? v.sign == 0 : (v.magnitude[0] != 0 && (v.sign == 1 || v.sign == -1)));
   roundTrip(&ctxt, &v, 10);
   roundTrip(&ctxt, &v, 16);
   roundTrip(&ctxt, &v, 2);
   if (v.sign >= 0) roundTrip(&ctxt, &v, 8);

   rtxBigIntFree(&ctxt, &v);
   rtxFreeContext(&ctxt);
   return 0;
}
