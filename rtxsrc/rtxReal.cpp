/*
 * rtxReal.cpp - IEEE 754 special values, bit tests and tolerant
 * comparisons.
 */
#include "rtxReal.h"

#include <string.h>

namespace {

inline ZQUINT64 bitsOf(double d)
{
   ZQUINT64 u;
   memcpy(&u, &d, sizeof u);
   return u;
}

inline ZQUINT32 bitsOf(float f)
{
   ZQUINT32 u;
   memcpy(&u, &f, sizeof u);
   return u;
}

inline double fromBits(ZQUINT64 u)
{
   double d;
   memcpy(&d, &u, sizeof d);
   return d;
}

/* One lazily built special value. */
struct SpecialReal {
   ZQUINT64 bits;
   bool set;
   double value;

   double get()
   {
      if (!set) {
         value = fromBits(bits);
         set = true;
      }
      return value;
   }
   bool same(double d) { double v = get(); return memcmp(&v, &d, sizeof d) == 0; }
};

SpecialReal gPlusInf = { RTX_PLUS_INFINITY_BITS, false, 0.0 };
SpecialReal gMinusInf = { RTX_MINUS_INFINITY_BITS, false, 0.0 };
SpecialReal gNaN = { RTX_NAN_BITS, false, 0.0 };
SpecialReal gMinusZero = { RTX_MINUS_ZERO_BITS, false, 0.0 };

/* Maps a bit pattern to an integer that orders like the value: non-negative
   patterns stay, negative ones become (sign bit - pattern), so -0 maps to 0
   and neighbouring values to neighbouring integers.  Unsigned arithmetic
   keeps the wrap-around defined. */
inline ZQINT64 ordered(ZQUINT32 u)
{
   return (u & 0x80000000U) ? (ZQINT64)(ZQINT32)(0x80000000U - u) : (ZQINT64)u;
}

inline ZQUINT64 orderedDistance(ZQUINT64 a, ZQUINT64 b)
{
   const ZQUINT64 sign = 0x8000000000000000ULL;
   ZQUINT64 oa = (a & sign) ? sign - a : a;   /* two's-complement forms */
   ZQUINT64 ob = (b & sign) ? sign - b : b;
   /* The true difference is below 2^64, so the unsigned one is exact. */
   return (ZQINT64)oa >= (ZQINT64)ob ? oa - ob : ob - oa;
}

} // namespace

ZQREAL rtxGetPlusInfinity(void) { return gPlusInf.get(); }
ZQREAL rtxGetMinusInfinity(void) { return gMinusInf.get(); }
ZQREAL rtxGetNaN(void) { return gNaN.get(); }
ZQREAL rtxGetMinusZero(void) { return gMinusZero.get(); }

ZQBOOL rtxIsPlusInfinity(ZQREAL d) { return gPlusInf.same(d); }
ZQBOOL rtxIsMinusInfinity(ZQREAL d) { return gMinusInf.same(d); }
ZQBOOL rtxIsMinusZero(ZQREAL d) { return gMinusZero.same(d); }
ZQBOOL rtxIsNaN(ZQREAL d) { return rtxDoubleIsNan(d) ? 1 : 0; }

int rtxFloatIsInfinite(float f)
{
   return (bitsOf(f) & 0x7FFFFFFFU) == 0x7F800000U;
}

int rtxFloatIsNan(float f)
{
   ZQUINT32 u = bitsOf(f);
   return (u & 0x7F800000U) == 0x7F800000U && (u & 0x007FFFFFU) != 0;
}

ZQUINT32 rtxFloatSign(float f)
{
   return bitsOf(f) & 0x80000000U;
}

int rtxDoubleIsInfinite(ZQREAL d)
{
   ZQUINT64 u = bitsOf(d);
   return ((ZQUINT32)(u >> 32) & 0x7FFFFFFFU) == 0x7FF00000U && (ZQUINT32)u == 0;
}

int rtxDoubleIsNan(ZQREAL d)
{
   ZQUINT64 u = bitsOf(d);
   return (u & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL &&
          (u & 0x000FFFFFFFFFFFFFULL) != 0;
}

int rtxDoubleSign(ZQREAL d)
{
   return (bitsOf(d) >> 63) ? (int)(-2147483647 - 1) : 0;
}

int rtxFloatEqualImpl(float a, float b)
{
   ZQUINT32 ua = bitsOf(a), ub = bitsOf(b);
   if (rtxFloatIsInfinite(a)) return ua == ub;
   if (rtxFloatIsNan(a) || rtxFloatIsInfinite(b) || rtxFloatIsNan(b)) return 0;
   ZQINT64 diff = ordered(ua) - ordered(ub);
   return diff >= -1 && diff <= 1;
}

int rtxDoubleEqualImpl(ZQREAL a, ZQREAL b)
{
   ZQUINT64 ua = bitsOf(a), ub = bitsOf(b);
   if (rtxDoubleIsInfinite(a)) return ua == ub;
   if (rtxDoubleIsNan(a) || rtxDoubleIsInfinite(b) || rtxDoubleIsNan(b)) return 0;
   return orderedDistance(ua, ub) <= 1;
}

int rtxIsApproximate(ZQREAL a, ZQREAL b, ZQREAL tolerance)
{
   if (a == b) return 1;
   double lo = b * (1.0 - tolerance), hi = b * (1.0 + tolerance);
   /* For a negative b the factors give the bounds in reverse order. */
   if (lo > hi) { double t = lo; lo = hi; hi = t; }
   if (a < lo || a > hi) return 0;
   return 1;
}

int rtxIsApproximateAbs(ZQREAL a, ZQREAL b, ZQREAL tolerance)
{
   if (a == b) return 1;
   if (a < b - tolerance || a > b + tolerance) return 0;
   return 1;
}
