/*
 * rtxHexCharsToBin.cpp - hex text with white space and 0x prefixes into a
 * caller's byte buffer.
 */
#include "rtxUTF8StrToValue.h"

#include <limits.h>
#include <string.h>

#include "rtxCharClassPriv.h"

namespace {

/* Walks the hex digits of text[0, n): white space and a 0 followed by x or
   X are passed over, every digit goes to onDigit.  RTXERR_INVALID_HEX at
   the first other byte, else 0. */
template <typename F>
int forEachDigit(const char* text, size_t n, F onDigit)
{
   for (size_t i = 0; i < n; i++) {
      char c = text[i];
      if (rtxiIsWhiteSpace(c)) continue;
      if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
         i++;
         continue;
      }
      int v = rtxiHexValue(c);
      if (v < 0) return RTXERR_INVALID_HEX;
      int stat = onDigit(v);
      if (stat != 0) return stat;
   }
   return 0;
}

/* The number of digits, or a status; the byte count (digits + 1) / 2 must
   fit the int result. */
int countDigits(const char* text, size_t n, size_t* pcount)
{
   size_t count = 0;
   int stat = forEachDigit(text, n, [&count](int) {
      count++;
      return 0;
   });
   if (stat != 0) return stat;
   if (count / 2 + (count & 1) > (size_t)INT_MAX) return RTXERR_TOO_BIG;
   *pcount = count;
   return 0;
}

} // namespace

int rtxHexCharsToBinCount(const char* text, size_t nchars)
{
   if (text == nullptr) return RTXERR_INVALID_PARAM;
   if (nchars == 0) nchars = strlen(text);
   size_t count;
   int stat = countDigits(text, nchars, &count);
   return stat != 0 ? stat : (int)(count / 2 + (count & 1));
}

int rtxHexCharsToBin(const char* text, size_t nchars, ZQOCTET* binbuf, size_t bufsize)
{
   if (text == nullptr || text[0] == 0) return 0;
   if (nchars == 0) nchars = strlen(text);
   size_t count;
   int stat = countDigits(text, nchars, &count);
   if (stat != 0) return stat;

   /* Half-byte position: an odd count starts in the low half of byte 0. */
   const bool odd = (count & 1) != 0;
   size_t half = odd ? 1 : 0;
   stat = forEachDigit(text, nchars, [&](int v) {
      size_t index = half / 2;
      if (index >= bufsize || binbuf == nullptr) return RTXERR_STRING_OVERFLOW;
      if (odd && half == 1) binbuf[0] = (ZQOCTET)v;   /* the odd first digit */
      else if (half & 1) binbuf[index] = (ZQOCTET)(binbuf[index] | v);
      else binbuf[index] = (ZQOCTET)(v << 4);
      half++;
      return 0;
   });
   if (stat != 0) return stat;
   return (int)(count / 2 + (count & 1));
}
