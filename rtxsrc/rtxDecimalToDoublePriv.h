/*
 * rtxDecimalToDoublePriv.h - internal: decimal digits to the nearest double,
 * the one conversion that every reader of decimal text into a double uses.
 *
 * A value is given as the digits of its integer part, the digits of its
 * fraction and a power of ten: I.F x 10^exp10.  The result is the double
 * nearest to that exact value, ties to even, for any count of digits and
 * any exponent: +infinity only when the value rounds past DBL_MAX, +0.0
 * only when it lies at or below half the smallest subnormal.  Nothing here
 * depends on the locale, the C library's number parsers or shared state.
 *
 * Three steps, each exact where it is taken:
 *   1. w <= 2^53 and |q| <= 22 (value w x 10^q): one correctly rounded
 *      product or quotient of two exact doubles;
 *   2. otherwise w (up to 19 significant digits) times a 128-bit
 *      approximation of 5^q, with a bound on the approximation's error
 *      that tells whether the rounding is certain;
 *   3. where it is not (a product too close to a halfway point, or more
 *      than 19 significant digits whose dropped tail could tip it), exact
 *      decimal arithmetic over the first 800 significant digits with a
 *      sticky flag for the rest.
 */
#ifndef RTXDECIMALTODOUBLEPRIV_H
#define RTXDECIMALTODOUBLEPRIV_H

#include <float.h>
#include <stddef.h>
#include <string.h>

#include "rtxCommon.h"

/* An explicit exponent's magnitude stops growing at this value: any text
   that fits in memory has fewer digits than that, so a saturated exponent
   still gives +infinity or +0.0 exactly where the true one would. */
const ZQUINT64 kRtxiExpSaturation = 100000000000000000ULL;   /* 10^17 */

/* Scans the decimal digits from p up to end, accumulating them into *pw
   (times 10 plus the digit, wrapping modulo 2^64: exact for up to 19
   digits).  Returns the first byte that is not a digit, or end. */
inline const ZQUTF8CHAR* rtxiScanDigits(const ZQUTF8CHAR* p, const ZQUTF8CHAR* end, ZQUINT64* pw)
{
   ZQUINT64 w = *pw;
   for (; p < end; p++) {
      unsigned digit = (unsigned)*p - '0';
      if (digit > 9) break;
      w = w * 10 + digit;
   }
   *pw = w;
   return p;
}

/* The same for runs that are often long (the digits of a fraction): eight
   digits at a time while eight bytes remain.  A byte is a digit when its
   high half is 3 both before and after adding 6 (a byte that carries into
   its neighbour fails the first test anyway); the eight digit values are
   then combined in pairs, fours and the eight by three multiplications. */
inline const ZQUTF8CHAR* rtxiScanManyDigits(const ZQUTF8CHAR* p, const ZQUTF8CHAR* end, ZQUINT64* pw)
{
   ZQUINT64 w = *pw;
   while (end - p >= 8) {
      ZQUINT64 v;
      memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      v = __builtin_bswap64(v);
#endif
      if ((v & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL ||
          ((v + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL)
         break;
      v -= 0x3030303030303030ULL;
      v = v * 10 + (v >> 8);   /* each even byte now holds 10a + b of its pair */
      v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
           (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
      w = w * 100000000 + (ZQUINT32)v;
      p += 8;
   }
   *pw = w;
   return rtxiScanDigits(p, end, pw);
}

/* The general case: steps 2 and 3 above, and for at most 19 digits
   (Short, w exact and not 0) the same without looking for leading zeros.
   Arguments as for rtxiDecimalToDouble. */
double rtxiDecimalToDoubleShort(const ZQUTF8CHAR* intDigits, size_t nInt,
                                const ZQUTF8CHAR* fracDigits, size_t nFrac,
                                ZQINT64 exp10, ZQUINT64 w);
double rtxiDecimalToDoubleSlow(const ZQUTF8CHAR* intDigits, size_t nInt,
                               const ZQUTF8CHAR* fracDigits, size_t nFrac,
                               ZQINT64 exp10, ZQUINT64 w);

/* The non-negative double nearest to intDigits.fracDigits x 10^exp10.
   intDigits holds nInt digits 0-9 and fracDigits nFrac (either count may
   be 0, and the pointer is then not read); w is those nInt + nFrac digits
   accumulated as rtxiScanDigits does; exp10 is the explicit exponent,
   saturated at +-kRtxiExpSaturation. */
inline double rtxiDecimalToDouble(const ZQUTF8CHAR* intDigits, size_t nInt,
                                  const ZQUTF8CHAR* fracDigits, size_t nFrac,
                                  ZQINT64 exp10, ZQUINT64 w)
{
   /* Powers of ten that are exact doubles. */
   static const double kExactPow10[23] = {
      1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
   };
   if (nInt + nFrac <= 19) {
      if (w == 0) return 0.0;
#if FLT_EVAL_METHOD == 0
      /* w and 10^|q| are exact doubles, so one IEEE operation rounds the
         exact value once, correctly. */
      ZQINT64 q = exp10 - (ZQINT64)nFrac;
      if (w <= (ZQUINT64)1 << 53 && q >= -22 && q <= 22) {
         return q >= 0 ? (double)w * kExactPow10[q] : (double)w / kExactPow10[-q];
      }
#endif
      return rtxiDecimalToDoubleShort(intDigits, nInt, fracDigits, nFrac, exp10, w);
   }
   return rtxiDecimalToDoubleSlow(intDigits, nInt, fracDigits, nFrac, exp10, w);
}

#endif /* RTXDECIMALTODOUBLEPRIV_H */
