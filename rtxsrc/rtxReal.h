/**
 * rtxReal.h - the IEEE 754 special values (infinities, NaN, minus zero),
 * bit-level tests on float and double values, and tolerant comparisons.
 *
 * The getters build their value once, on first use, into a process-wide
 * static and return copies afterwards.  Concurrent first calls store the
 * same bytes, so no lock is taken.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXREAL_H
#define RTXREAL_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Bit patterns of these special values as binary64. */
/**@{*/
#define RTX_PLUS_INFINITY_BITS  0x7FF0000000000000ULL
#define RTX_MINUS_INFINITY_BITS 0xFFF0000000000000ULL
#define RTX_NAN_BITS            0x7FF8000000000000ULL
#define RTX_MINUS_ZERO_BITS     0x8000000000000000ULL
/**@}*/

/** Special values +INF, -INF, NaN and -0, built once from their bit
 * patterns on first use (safe on several threads). */
/**@{*/
ZQRT_API ZQREAL rtxGetPlusInfinity(void);
ZQRT_API ZQREAL rtxGetMinusInfinity(void);
ZQRT_API ZQREAL rtxGetNaN(void);
ZQRT_API ZQREAL rtxGetMinusZero(void);
/**@}*/

/** 1 when the 8 bytes of d equal those of the matching getter's value. */
/**@{*/
ZQRT_API ZQBOOL rtxIsPlusInfinity(ZQREAL d);
ZQRT_API ZQBOOL rtxIsMinusInfinity(ZQREAL d);
ZQRT_API ZQBOOL rtxIsMinusZero(ZQREAL d);
/**@}*/
/** 1 for any NaN: exponent bits all ones, fraction not zero. */
ZQRT_API ZQBOOL rtxIsNaN(ZQREAL d);

/** Tests on the bits of a float (32) or a double (64), sign included. */
/**@{*/
ZQRT_API int rtxFloatIsInfinite(float f);
ZQRT_API int rtxFloatIsNan(float f);
/**@}*/
/** The sign bit in place: 0 or 0x80000000. */
ZQRT_API ZQUINT32 rtxFloatSign(float f);
/** Tests on the bits of a double: an infinity of either sign, or a NaN. */
/**@{*/
ZQRT_API int rtxDoubleIsInfinite(ZQREAL d);
ZQRT_API int rtxDoubleIsNan(ZQREAL d);
/**@}*/
/** The sign bit of the high 32-bit word in place, as rtxFloatSign gives it:
   0 for a clear sign bit, (int)0x80000000 (INT_MIN) for a set one. */
ZQRT_API int rtxDoubleSign(ZQREAL d);

/** Equality within one unit in the last place: +0 equals -0, neighbouring
   representable values are equal, NaN equals nothing, an infinity only
   itself.  1 or 0. */
/**@{*/
ZQRT_API int rtxFloatEqualImpl(float a, float b);
ZQRT_API int rtxDoubleEqualImpl(ZQREAL a, ZQREAL b);
/**@}*/

/** 1 when a lies within b times (1 -/+ tolerance), or within tolerance of b
   for the Abs form; else 0.  A NaN operand fails every comparison and so
   gives 1. */
/**@{*/
ZQRT_API int rtxIsApproximate(ZQREAL a, ZQREAL b, ZQREAL tolerance);
ZQRT_API int rtxIsApproximateAbs(ZQREAL a, ZQREAL b, ZQREAL tolerance);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXREAL_H */
