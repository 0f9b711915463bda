/*
 * Checks the floating-point helpers of rtx.h against tables of fixed inputs and expected results.
 * The bit casts at the top build and inspect values that a literal cannot express or that ==
 * cannot tell apart, such as a NaN with a given payload, or -0.0 and 0.0. The tests share no state
 * and each walks its own table, so a new case is a new row.
 */
#include <gtest/gtest.h>
#include "rtx.h"

#include <string.h>
#include <cmath>
#include <limits>

namespace {

// memcpy copies the representation without breaking the aliasing rules, as reading through a cast
// pointer would.
ZQUINT64 bits(double d) { ZQUINT64 u; memcpy(&u, &d, 8); return u; }
double fromBits(ZQUINT64 u) { double d; memcpy(&d, &u, 8); return d; }
float fromBits32(ZQUINT32 u) { float f; memcpy(&f, &u, 4); return f; }

} // namespace

TEST(Real, SpecialValuesHaveTheirBitPatterns)
{
   for (int round = 0; round < 2; round++) {   /* first use, then the copy */
      EXPECT_EQ(bits(rtxGetPlusInfinity()), 0x7FF0000000000000ULL);
      EXPECT_EQ(bits(rtxGetMinusInfinity()), 0xFFF0000000000000ULL);
      EXPECT_EQ(bits(rtxGetNaN()), 0x7FF8000000000000ULL);
      EXPECT_EQ(bits(rtxGetMinusZero()), 0x8000000000000000ULL);
   }
}

TEST(Real, Predicates)
{
   const double inf = std::numeric_limits<double>::infinity();
   // All exponent bits set with a nonzero fraction make a NaN. The sign bit is set too, so the
   // sign column is 1 while both infinity columns stay 0.
   const double otherNaN = fromBits(0xFFF0000000000001ULL);
   struct { double d; int plusInf, minusInf, minusZero, nan, dInf, dNan, sign; } cases[] = {
      { inf, 1, 0, 0, 0, 1, 0, 0 },
      { -inf, 0, 1, 0, 0, 1, 0, 1 },
      { -0.0, 0, 0, 1, 0, 0, 0, 1 },
      { 0.0, 0, 0, 0, 0, 0, 0, 0 },
      { rtxGetNaN(), 0, 0, 0, 1, 0, 1, 0 },
      { otherNaN, 0, 0, 0, 1, 0, 1, 1 },
      { -1.5, 0, 0, 0, 0, 0, 0, 1 },
      { std::numeric_limits<double>::max(), 0, 0, 0, 0, 0, 0, 0 },
      { fromBits(0x7FF0000100000000ULL), 0, 0, 0, 1, 0, 1, 0 },  /* NaN, low word 0 */
      { fromBits(0x7FF0000000000001ULL), 0, 0, 0, 1, 0, 1, 0 },  /* NaN, high word inf */
   };
   for (auto& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << bits(c.d));
      // The rtxIs functions have to return exactly 0 or 1, while the infinity and NaN tests below
      // them may return any nonzero value for true.
      EXPECT_EQ(rtxIsPlusInfinity(c.d), c.plusInf);
      EXPECT_EQ(rtxIsMinusInfinity(c.d), c.minusInf);
      EXPECT_EQ(rtxIsMinusZero(c.d), c.minusZero);
      EXPECT_EQ(rtxIsNaN(c.d), c.nan);
      EXPECT_EQ(rtxDoubleIsInfinite(c.d) != 0, c.dInf != 0);
      EXPECT_EQ(rtxDoubleIsNan(c.d) != 0, c.dNan != 0);
      // The sign comes back as the top bit of an int, left in place: a negative value, -0.0
      // included, gives INT_MIN and not 1 or -1.
      EXPECT_EQ(rtxDoubleSign(c.d), c.sign ? std::numeric_limits<int>::min() : 0);
   }

   struct { ZQUINT32 u; int inf, nan; ZQUINT32 sign; } fcases[] = {
      { 0x7F800000U, 1, 0, 0 }, { 0xFF800000U, 1, 0, 0x80000000U },
      { 0x7FC00000U, 0, 1, 0 }, { 0x7F800001U, 0, 1, 0 },
      { 0x80000000U, 0, 0, 0x80000000U }, { 0x3F800000U, 0, 0, 0 },
   };
   for (auto& c : fcases) {
      float f = fromBits32(c.u);
      EXPECT_EQ(rtxFloatIsInfinite(f) != 0, c.inf != 0) << std::hex << c.u;
      EXPECT_EQ(rtxFloatIsNan(f) != 0, c.nan != 0) << std::hex << c.u;
      EXPECT_EQ(rtxFloatSign(f), c.sign) << std::hex << c.u;
   }
}

TEST(Real, EqualWithinOneUnitInTheLastPlace)
{
   const double inf = rtxGetPlusInfinity(), nan = rtxGetNaN();
   // up1 is 1 + 2^-52 and up2 is 1 + 2^-51, one and two representable steps above 1.0. One step
   // still counts as equal, two do not.
   const double up1 = std::nextafter(1.0, 2.0), up2 = std::nextafter(up1, 2.0);
   const double tiny = fromBits(1);   /* smallest subnormal */
   struct { double a, b; int eq; } cases[] = {
      { 1.0, 1.0, 1 }, { 1.0, up1, 1 }, { up1, 1.0, 1 }, { 1.0, up2, 0 },
      { 1.0, std::nextafter(1.0, 0.0), 1 },
      { 0.0, -0.0, 1 }, { -0.0, 0.0, 1 },
      { tiny, -0.0, 1 }, { tiny, -tiny, 0 },   /* -tiny, 0, tiny: two steps */
      { -1.0, std::nextafter(-1.0, -2.0), 1 }, { -1.0, 1.0, 0 },
      { nan, nan, 0 }, { 1.0, nan, 0 }, { nan, 1.0, 0 },
      { inf, inf, 1 }, { -inf, -inf, 1 }, { inf, -inf, 0 },
      { std::numeric_limits<double>::max(), inf, 0 },
      { inf, std::numeric_limits<double>::max(), 0 },
      /* Far apart with opposite signs: the distance overflows 64 signed bits. */
      { std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0 },
   };
   for (auto& c : cases)
      EXPECT_EQ(rtxDoubleEqualImpl(c.a, c.b), c.eq) << c.a << " " << c.b;

   const float finf = std::numeric_limits<float>::infinity();
   // The last row steps across a power of two, where the spacing of floats changes. Distance is
   // counted in representable values, so this is still one step.
   struct { float a, b; int eq; } fcases[] = {
      { 1.0f, std::nextafter(1.0f, 2.0f), 1 },
      { 1.0f, std::nextafter(std::nextafter(1.0f, 2.0f), 2.0f), 0 },
      { 0.0f, -0.0f, 1 }, { finf, finf, 1 }, { finf, -finf, 0 },
      { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 0 },
      { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0 },
      { -2.0f, std::nextafter(-2.0f, 0.0f), 1 },
   };
   for (auto& c : fcases)
      EXPECT_EQ(rtxFloatEqualImpl(c.a, c.b), c.eq) << c.a << " " << c.b;
}

TEST(Real, TolerantComparisons)
{
   const double nan = rtxGetNaN();
   // rel allows a distance of tol times the magnitude of b, abs a distance of tol itself, both
   // with the edge included. For 101, 100 and 0.01 the distance is 1: the relative band of 0.01 *
   // 100 = 1 just reaches, the absolute one does not. With b = 0 the relative band has no width,
   // so 0.3 passes only as abs.
   struct { double a, b, tol; int rel, abs; } cases[] = {
      { 101, 100, 0.01, 1, 0 },
      { 101.5, 100, 0.01, 0, 0 },
      { 99, 100, 0.01, 1, 0 },
      { 98.9, 100, 0.01, 0, 0 },
      { 0.5, 0.0, 0.4, 0, 0 },
      { 0.3, 0.0, 0.4, 0, 1 },
      { 5, 5, 0, 1, 1 },
      { 100.5, 100, 1, 1, 1 },
      /* Negative b: the same band as for positive b, mirrored. */
      { -101, -100, 0.01, 1, 0 },
      { -101.5, -100, 0.01, 0, 0 },
      { -99, -100, 0.01, 1, 0 },
      { nan, 1.0, 0.1, 1, 1 },     /* NaN fails every comparison */
      { 1.0, nan, 0.1, 1, 1 },
   };
   for (auto& c : cases) {
      EXPECT_EQ(rtxIsApproximate(c.a, c.b, c.tol), c.rel) << c.a << " " << c.b << " " << c.tol;
      EXPECT_EQ(rtxIsApproximateAbs(c.a, c.b, c.tol), c.abs) << c.a << " " << c.b << " " << c.tol;
   }
}
