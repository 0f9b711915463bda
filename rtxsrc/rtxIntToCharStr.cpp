/*
 * rtxIntToCharStr.cpp - integers to decimal text.
 *
 * The digits are produced two at a time from a 200-byte table, right to
 * left, after the digit count has been found by comparisons; 64-bit values
 * are cut into 8-digit pieces so that most of the work is 32-bit arithmetic
 * (a 64-bit division is a library call on 32-bit ARM).
 */
#include "rtxIntToCharStr.h"

#include <limits.h>
#include <string.h>

#include "rtxDigitsPriv.h"

namespace {

inline int digitCount32(ZQUINT32 v)
{
   if (v < 10U) return 1;
   if (v < 100U) return 2;
   if (v < 1000U) return 3;
   if (v < 10000U) return 4;
   if (v < 100000U) return 5;
   if (v < 1000000U) return 6;
   if (v < 10000000U) return 7;
   if (v < 100000000U) return 8;
   if (v < 1000000000U) return 9;
   return 10;
}

/* Comparisons only: a 64-bit division is a library call on 32-bit ARM. */
inline int digitCount64(ZQUINT64 v)
{
   if (v <= 0xFFFFFFFFULL) return digitCount32((ZQUINT32)v);
   int n = 10;
   for (ZQUINT64 p = 10000000000ULL; n < 20 && v >= p; p *= 10) n++;
   return n;
}

/* Writes the ndigits decimal digits of v so that the last one lands just
   before end. */
inline void putDigits32(char* end, ZQUINT32 v)
{
   while (v >= 100U) {
      ZQUINT32 r = v % 100U;
      v /= 100U;
      end -= 2;
      memcpy(end, rtxiDigitPairs + 2 * r, 2);
   }
   if (v >= 10U) {
      end -= 2;
      memcpy(end, rtxiDigitPairs + 2 * v, 2);
   }
   else {
      *--end = (char)('0' + v);
   }
}

/* Exactly eight digits, leading zeros included. */
inline void putDigits8(char* end, ZQUINT32 v)
{
   for (int i = 0; i < 4; i++) {
      ZQUINT32 r = v % 100U;
      v /= 100U;
      end -= 2;
      memcpy(end, rtxiDigitPairs + 2 * r, 2);
   }
}

inline void putDigits64(char* end, ZQUINT64 v)
{
   while (v > 0xFFFFFFFFULL) {
      ZQUINT64 q = v / 100000000U;
      putDigits8(end, (ZQUINT32)(v - q * 100000000U));
      end -= 8;
      v = q;
   }
   putDigits32(end, (ZQUINT32)v);
}

/* Lays out the text once the digit count is known: checks the room, places
   the NUL, the padding and the sign, and returns the text length together
   with the position just after the last digit. */
inline int layOut(char* dest, size_t bufsiz, int ndigits, bool negative,
                  char padchar, char** pend)
{
   if (dest == 0 || bufsiz < 2) return RTXERR_INVALID_PARAM;
   /* A padded text fills the buffer: its length must be an int, or it would
      come back looking like a status. */
   if (padchar != 0 && bufsiz - 1 > (size_t)INT_MAX) return RTXERR_INVALID_PARAM;
   size_t count = (size_t)ndigits + (negative ? 1 : 0);
   if (count >= bufsiz) return RTXERR_BUFFER_OVERFLOW;

   size_t len = (padchar != 0) ? bufsiz - 1 : count;
   dest[len] = '\0';
   *pend = dest + len;

   size_t lead = len - (size_t)ndigits;   /* positions left of the digits */
   if (padchar == '0') {
      memset(dest, '0', lead);
      if (negative) dest[0] = '-';
   }
   else {
      size_t fill = len - count;
      if (fill > 0) memset(dest, padchar, fill);
      if (negative) dest[fill] = '-';
   }
   return (int)len;
}

inline int format32(ZQUINT32 mag, bool negative, char* dest, size_t bufsiz,
                    char padchar)
{
   char* end;
   int len = layOut(dest, bufsiz, digitCount32(mag), negative, padchar, &end);
   if (len >= 0) putDigits32(end, mag);
   return len;
}

inline int format64(ZQUINT64 mag, bool negative, char* dest, size_t bufsiz,
                    char padchar)
{
   if (mag <= 0xFFFFFFFFULL)
      return format32((ZQUINT32)mag, negative, dest, bufsiz, padchar);
   char* end;
   int len = layOut(dest, bufsiz, digitCount64(mag), negative, padchar, &end);
   if (len >= 0) putDigits64(end, mag);
   return len;
}

} // namespace

/* The magnitude of a negative value is taken in unsigned arithmetic, so the
   most negative value of each type needs no special case. */

int rtxIntToCharStr(ZQINT32 value, char* dest, size_t bufsiz, char padchar)
{
   bool negative = value < 0;
   ZQUINT32 mag = negative ? 0U - (ZQUINT32)value : (ZQUINT32)value;
   return format32(mag, negative, dest, bufsiz, padchar);
}

int rtxUIntToCharStr(ZQUINT32 value, char* dest, size_t bufsiz, char padchar)
{
   return format32(value, false, dest, bufsiz, padchar);
}

int rtxSizeToCharStr(ZQSIZE value, char* dest, size_t bufsiz, char padchar)
{
   return format32(value, false, dest, bufsiz, padchar);
}

int rtxInt64ToCharStr(ZQINT64 value, char* dest, size_t bufsiz, char padchar)
{
   bool negative = value < 0;
   ZQUINT64 mag = negative ? 0U - (ZQUINT64)value : (ZQUINT64)value;
   return format64(mag, negative, dest, bufsiz, padchar);
}

int rtxUInt64ToCharStr(ZQUINT64 value, char* dest, size_t bufsiz, char padchar)
{
   return format64(value, false, dest, bufsiz, padchar);
}
