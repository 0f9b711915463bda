/*
 * rtxNR3toDecimal.cpp - NR3 (mantissa and exponent) text to plain decimal.
 *
 * One pass measures the mantissa (digits before and after the point,
 * leading zeros, spaces and signs dropped) and reads the exponent; moving
 * the point by the exponent then gives the count of zeros to add in front
 * or behind, and a second pass copies the digits around the new point.
 */
#include "rtxNR3toDecimal.h"
#include "rtxMemory.h"

#include <string.h>

namespace {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

/* Exponents beyond this make texts far above any size the library can
   hold; accumulation stops there so that it cannot overflow. */
const ZQINT64 kExpCap = 10000000000LL;

} // namespace

char* rtxNR3toDecimal(ZQCTXT* pctxt, char* text)
{
   if (text == 0) return 0;
   const char* p = text;

   bool negative = false;
   while (*p == ' ' || *p == '0' || *p == '+' || *p == '-') {
      if (*p == '-') negative = true;
      p++;
   }
   const char* mantissa = p;
   ZQINT64 nint = 0, nfrac = 0;
   for (; isDigit(*p) || *p == ' '; p++)
      if (*p != ' ') nint++;
   if (*p == '.') {
      for (p++; isDigit(*p) || *p == ' '; p++)
         if (*p != ' ') nfrac++;
   }
   const char* mantissaEnd = p;
   if (*p != 'E' && *p != 'e') return text;

   p++;
   bool expNegative = false;
   while (*p == ' ' || *p == '0' || *p == '+' || *p == '-') {
      if (*p == '-') expNegative = true;
      p++;
   }
   ZQINT64 exp = 0;
   for (; isDigit(*p) || *p == ' '; p++)
      if (*p != ' ' && exp < kExpCap) exp = exp * 10 + (*p - '0');
   if (expNegative) exp = -exp;

   const ZQINT64 ndigits = nint + nfrac;
   ZQINT64 leadingZeros = 0, trailingZeros = 0;
   if (exp < 0) {
      nint += exp;
      if (nint < 0) { leadingZeros = -nint; nint = 0; }
   }
   else if (exp > 0) {
      nint += (exp < nfrac) ? exp : nfrac;
      nfrac -= exp;
      if (nfrac < 0) { trailingZeros = -nfrac; nfrac = 0; }
   }

   /* The terms are each below about 2^35, so the sum cannot overflow. */
   bool innerPoint = nint > 0 && nint < ndigits;
   ZQINT64 length = (negative ? 1 : 0) + (nint == 0 ? 2 + leadingZeros : 0) +
                    ndigits + (innerPoint ? 1 : 0) + trailingZeros;
   if (length >= (ZQINT64)0xFFFFFFFFU) return 0;

   char* out = (char*)rtxMemHeapAlloc(pctxt, (size_t)length + 1);
   if (out == 0) return 0;

   char* q = out;
   if (negative) *q++ = '-';
   if (nint == 0) {
      *q++ = '0';
      *q++ = '.';
      memset(q, '0', (size_t)leadingZeros);
      q += leadingZeros;
   }
   ZQINT64 copied = 0;
   for (const char* s = mantissa; s < mantissaEnd; s++) {
      if (!isDigit(*s)) continue;              /* spaces and the point */
      if (innerPoint && copied == nint) *q++ = '.';
      *q++ = *s;
      copied++;
   }
   memset(q, '0', (size_t)trailingZeros);
   q += trailingZeros;
   *q = '\0';

   rtxMemHeapFreePtr(pctxt, text);
   return out;
}
