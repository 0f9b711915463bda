/*
 * rtxUTF8StrToNum.cpp - integers, reals and booleans from UTF-8 text.
 *
 * The parsers never read past the byte count they are given and record
 * nothing: they return their status.
 */
#include "rtxUTF8StrToValue.h"

#include <string.h>

#include <limits>
#include <type_traits>

#include "rtxCharClassPriv.h"
#include "rtxDecimalToDoublePriv.h"
#include "rtxReal.h"
#include "rtxUTF8.h"

namespace {

/* The digits [p, end) as a magnitude of type U.  A byte that is not a digit
   is RTXERR_INVALID_CHAR wherever it stands, even after the value has
   overflowed; otherwise an overflow is RTXERR_TOO_BIG. */
template <typename U>
inline int parseMagnitude(const ZQUTF8CHAR* p, const ZQUTF8CHAR* end, U* pmag)
{
   U value = 0;
   /* The first digits10 digits (9 for 32 bits, 19 for 64) cannot overflow
      U: only the digits after them need the check. */
   const ZQUTF8CHAR* safeEnd = end;
   if ((size_t)(end - p) > (size_t)std::numeric_limits<U>::digits10)
      safeEnd = p + std::numeric_limits<U>::digits10;
   for (; p < safeEnd; p++) {
      unsigned digit = (unsigned)*p - '0';
      if (digit > 9) return RTXERR_INVALID_CHAR;
      value = value * 10 + digit;
   }
   bool tooBig = false;
   for (; p < end; p++) {
      unsigned digit = (unsigned)*p - '0';
      if (digit > 9) return RTXERR_INVALID_CHAR;
      /* value * 10 + digit, refused once it no longer fits U; past the
         overflow the rest is only checked for digits */
      U times10;
      if (!tooBig && (__builtin_mul_overflow(value, (U)10, &times10) ||
                      __builtin_add_overflow(times10, (U)digit, &value)))
         tooBig = true;
   }
   if (tooBig) return RTXERR_TOO_BIG;
   *pmag = value;
   return 0;
}

/* Integer text of type T: white space, an optional sign, digits, white
   space.  The magnitude is taken unsigned, so that the least value of a
   signed type (-2147483648, -2^63) is accepted like every other value. */
template <typename T>
int strnToInteger(const ZQUTF8CHAR* text, size_t nbytes, T* pvalue)
{
   using U = typename std::make_unsigned<T>::type;
   if (pvalue == nullptr) return RTXERR_INVALID_PARAM;
   *pvalue = 0;
   if (text == nullptr) return nbytes == 0 ? RTXERR_INVALID_FORMAT : RTXERR_INVALID_PARAM;

   const ZQUTF8CHAR* p = text;
   const ZQUTF8CHAR* end = text + nbytes;
   while (p < end && rtxiIsWhiteSpace(*p)) p++;
   if (p == end) return RTXERR_INVALID_FORMAT;
   while (rtxiIsWhiteSpace(end[-1])) end--;

   bool negative = false;
   if (*p == '+') {
      p++;
   }
   else if (*p == '-') {
      if (!std::is_signed<T>::value) return RTXERR_INVALID_FORMAT;
      negative = true;
      p++;
   }
   if (p == end) return RTXERR_INVALID_FORMAT;

   U magnitude;
   int stat = parseMagnitude<U>(p, end, &magnitude);
   if (stat != 0) return stat;

   const U maxPositive = (U)std::numeric_limits<T>::max();
   if (!negative) {
      if (magnitude > maxPositive) return RTXERR_TOO_BIG;
      *pvalue = (T)magnitude;
   }
   else {
      if (magnitude > maxPositive + 1) return RTXERR_TOO_BIG;
      /* -(maxPositive + 1) is the type's least value, which -(T)magnitude
         cannot form without overflow. */
      *pvalue = (magnitude == maxPositive + 1) ? std::numeric_limits<T>::min()
                                               : -(T)magnitude;
   }
   return 0;
}

template <typename T>
int strToInteger(const ZQUTF8CHAR* text, T* pvalue)
{
   if (text == nullptr) {
      if (pvalue != nullptr) *pvalue = 0;
      return RTXERR_INVALID_PARAM;
   }
   return strnToInteger<T>(text, strlen((const char*)text), pvalue);
}

} // namespace

int rtxUTF8StrnToInt(const ZQUTF8CHAR* text, size_t nbytes, ZQINT32* pvalue)
{
   return strnToInteger<ZQINT32>(text, nbytes, pvalue);
}

int rtxUTF8StrToInt(const ZQUTF8CHAR* text, ZQINT32* pvalue)
{
   return strToInteger<ZQINT32>(text, pvalue);
}

int rtxUTF8StrnToUInt(const ZQUTF8CHAR* text, size_t nbytes, ZQUINT32* pvalue)
{
   return strnToInteger<ZQUINT32>(text, nbytes, pvalue);
}

int rtxUTF8StrToUInt(const ZQUTF8CHAR* text, ZQUINT32* pvalue)
{
   return strToInteger<ZQUINT32>(text, pvalue);
}

int rtxUTF8StrnToInt64(const ZQUTF8CHAR* text, size_t nbytes, ZQINT64* pvalue)
{
   return strnToInteger<ZQINT64>(text, nbytes, pvalue);
}

int rtxUTF8StrToInt64(const ZQUTF8CHAR* text, ZQINT64* pvalue)
{
   return strToInteger<ZQINT64>(text, pvalue);
}

int rtxUTF8StrnToUInt64(const ZQUTF8CHAR* text, size_t nbytes, ZQUINT64* pvalue)
{
   return strnToInteger<ZQUINT64>(text, nbytes, pvalue);
}

int rtxUTF8StrToUInt64(const ZQUTF8CHAR* text, ZQUINT64* pvalue)
{
   return strToInteger<ZQUINT64>(text, pvalue);
}

/* The digits are read once: checked, accumulated into a 64-bit integer
   (exact up to 19 digits) and handed with the exponent to the one
   decimal-to-double conversion, which rounds the exact value to nearest. */
int rtxUTF8StrnToDouble(const ZQUTF8CHAR* text, size_t nbytes, ZQREAL* pvalue)
{
   if (text == nullptr || pvalue == nullptr) return RTXERR_INVALID_PARAM;
   *pvalue = 0.0;

   const ZQUTF8CHAR* p = text;
   const ZQUTF8CHAR* end = text + nbytes;
   while (p < end && rtxiIsWhiteSpace(*p)) p++;
   if (p == end) return RTXERR_INVALID_REAL;
   while (rtxiIsWhiteSpace(end[-1])) end--;

   bool negative = false;
   if (*p == '+' || *p == '-') {
      negative = (*p == '-');
      if (++p == end) return RTXERR_INVALID_REAL;
   }

   if (end - p == 3) {
      if (memcmp(p, "INF", 3) == 0) {
         *pvalue = negative ? rtxGetMinusInfinity() : rtxGetPlusInfinity();
         return 0;
      }
      if (memcmp(p, "NaN", 3) == 0) {
         *pvalue = rtxGetNaN();
         return 0;
      }
   }

   ZQUINT64 w = 0;
   const ZQUTF8CHAR* intDigits = p;
   p = rtxiScanDigits(p, end, &w);
   size_t nInt = (size_t)(p - intDigits);
   const ZQUTF8CHAR* fracDigits = p;
   size_t nFrac = 0;
   if (p < end && *p == '.') {
      fracDigits = ++p;
      p = rtxiScanManyDigits(p, end, &w);
      nFrac = (size_t)(p - fracDigits);
   }

   ZQINT64 exp10 = 0;
   if (p < end) {
      if (*p != 'E' && *p != 'e') return RTXERR_INVALID_REAL;
      if (++p == end) return RTXERR_INVALID_REAL;
      bool negExp = false;
      if (*p == '+' || *p == '-') {
         negExp = (*p == '-');
         if (++p == end) return RTXERR_INVALID_REAL;
      }
      /* Any count of exponent digits: the magnitude saturates instead of
         wrapping, which leaves every result as the true exponent gives. */
      ZQUINT64 expMag = 0;
      for (; p < end; p++) {
         unsigned digit = (unsigned)*p - '0';
         if (digit > 9) return RTXERR_INVALID_REAL;
         if (expMag < kRtxiExpSaturation) expMag = expMag * 10 + digit;
      }
      exp10 = negExp ? -(ZQINT64)expMag : (ZQINT64)expMag;
   }

   double value = rtxiDecimalToDouble(intDigits, nInt, fracDigits, nFrac, exp10, w);
   *pvalue = negative ? -value : value;
   return 0;
}

int rtxUTF8StrToDouble(const ZQUTF8CHAR* text, ZQREAL* pvalue)
{
   return rtxUTF8StrnToDouble(text, rtxUTF8LenBytes(text), pvalue);
}

int rtxUTF8StrnToBool(const ZQUTF8CHAR* text, size_t nbytes, ZQBOOL* pvalue)
{
   const ZQUTF8CHAR* start;
   int len = rtxUTF8RemoveWhiteSpace(text, nbytes, &start);
   if (len < 0) return len;
   if (pvalue == nullptr) return RTXERR_INVALID_PARAM;
   const char* s = (const char*)start;
   if ((len == 4 && memcmp(s, "true", 4) == 0) || (len == 1 && *s == '1')) {
      *pvalue = 1;
      return 0;
   }
   if ((len == 5 && memcmp(s, "false", 5) == 0) || (len == 1 && *s == '0')) {
      *pvalue = 0;
      return 0;
   }
   return RTXERR_BAD_VALUE;
}

int rtxUTF8StrToBool(const ZQUTF8CHAR* text, ZQBOOL* pvalue)
{
   return rtxUTF8StrnToBool(text, rtxUTF8LenBytes(text), pvalue);
}
