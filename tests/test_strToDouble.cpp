// Reals from text against the C library's strtod (correctly rounded in the
// "C" locale, which a test program keeps): named hard cases, then random
// texts of every shape, then exact halfway points between doubles and their
// nearest neighbours in decimal.
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "rtx.h"

namespace {

ZQUINT64 bitsOf(double d)
{
   ZQUINT64 b;
   memcpy(&b, &d, sizeof b);
   return b;
}

/* Ours on exactly the text's bytes (no terminator in reach). */
int parse(const std::string& s, double* v)
{
   std::vector<ZQUTF8CHAR> bytes(s.begin(), s.end());
   return rtxUTF8StrnToDouble(bytes.empty() ? (const ZQUTF8CHAR*)"" : bytes.data(),
                              bytes.size(), v);
}

std::string rep(const char* unit, int n)
{
   std::string s;
   for (int i = 0; i < n; i++) s += unit;
   return s;
}

/* ---- exact decimal expansions ----
   Every double has at most 1074 fraction digits, so printf with 1076 gives
   its exact value; sums and halves of such texts are exact too.  From them
   come the midpoints between neighbouring doubles: a midpoint is a tie, one
   more digit above or the midpoint cut short below must round away from
   it.  These are the texts whose rounding needs every digit. */

std::string exactFixed(double d)
{
   char buf[1500];
   snprintf(buf, sizeof buf, "%.1076f", d);
   return buf;
}

/* Drops the zeros that lead the integer part and end the fraction. */
std::string tidy(std::string s)
{
   size_t first = s.find_first_not_of('0');
   if (first > 0 && s[first] == '.') first--;
   s.erase(0, first);
   if (s.find('.') != std::string::npos) s.erase(s.find_last_not_of('0') + 1);
   if (s.back() == '.') s.pop_back();
   return s;
}

/* A text a little below the positive value s: its last fraction digit
   dropped (it is not zero), or for an integer one less and a tail of
   nines. */
std::string justBelow(std::string s)
{
   if (s.find('.') != std::string::npos) {
      s.pop_back();
      return s;
   }
   size_t i = s.size();
   while (s[--i] == '0') s[i] = '9';
   s[i]--;
   return s + ".99999999999999999999";
}

/* a + b, and with half set (a + b) / 2, for non-negative fixed texts with
   the same fraction length. */
std::string addFixed(std::string a, std::string b, bool half = false)
{
   size_t pa = a.find('.'), pb = b.find('.');
   if (pa < pb) a.insert(0, pb - pa, '0');
   if (pb < pa) b.insert(0, pa - pb, '0');
   size_t point = a.find('.');
   a.erase(point, 1);
   b.erase(point, 1);
   std::string sum(a.size() + 1, '0');
   int carry = 0;
   for (size_t i = a.size(); i-- > 0;) {
      int t = (a[i] - '0') + (b[i] - '0') + carry;
      sum[i + 1] = (char)('0' + t % 10);
      carry = t / 10;
   }
   sum[0] = (char)('0' + carry);
   if (half) {
      int rem = 0;
      for (char& c : sum) {
         int t = rem * 10 + (c - '0');
         c = (char)('0' + t / 2);
         rem = t % 2;
      }
      EXPECT_EQ(rem, 0);   /* 1076 fraction digits hold the half exactly */
   }
   sum.insert(point + 1, ".");
   return tidy(sum);
}

std::string midpoint(const std::string& a, const std::string& b) { return addFixed(a, b, true); }

TEST(StrToDoubleExact, NamedCases)
{
   const std::string minHalf = midpoint(exactFixed(0.0), exactFixed(0x1p-1074));
   const std::string maxHalf = addFixed(exactFixed(DBL_MAX), exactFixed(0x1p970));
   struct { std::string text; double value; } cases[] = {
      { "0.3", 0.3 },
      { "946.79", 946.79 },
      { "0.1", 0x1.999999999999ap-4 },
      { "9007199254740993", 0x1p53 },   /* 2^53 + 1: a tie, to even */
      { "9007199254740995", 0x1.0000000000002p53 },   /* tie, up to even */
      { "1.7976931348623157e308", DBL_MAX },
      { "-1.7976931348623157e308", -DBL_MAX },
      { "1.7976931348623158e308", DBL_MAX },   /* below DBL_MAX + half a unit */
      { "1.7976931348623159e308", HUGE_VAL },
      { "2.2250738585072014e-308", DBL_MIN },
      { "2.2250738585072011e-308", 0x0.fffffffffffffp-1022 },
      { "4.9406564584124654e-324", 0x1p-1074 },
      { "2.4703282292062328e-324", 0x1p-1074 },   /* just above half of it */
      { "2.4703282292062327e-324", 0.0 },   /* just below */
      /* half the least subnormal is a tie, to even (zero); half a unit
         past DBL_MAX is a tie, to even (infinity) */
      { minHalf, 0.0 },
      { minHalf + "0000000001", 0x1p-1074 },
      { maxHalf, HUGE_VAL },
      { justBelow(maxHalf), DBL_MAX },
      { justBelow(minHalf), 0.0 },
      /* long runs of zeros on either side of the digits */
      { "1" + rep("0", 400) + "e-400", 1.0 },
      { "1" + rep("0", 330) + "e-300", 1e30 },
      { "0." + rep("0", 400) + "1e400", 0.1 },
      { "0." + rep("0", 400) + "1e401", 1.0 },
      { rep("0", 500) + "12.5" + rep("0", 500), 12.5 },
      /* exponents that a 32-bit accumulator would wrap */
      { "1e4294967297", HUGE_VAL },
      { "1e4294967296", HUGE_VAL },
      { "1e2147483648", HUGE_VAL },
      { "1e-2147483649", 0.0 },
      { "1e-4294967297", 0.0 },
      { "1e99999999999999999999999999999999", HUGE_VAL },
      { "-1e-99999999999999999999999999999999", -0.0 },
      { "0e99999999999999999999999999999999", 0.0 },
      { "1e" + rep("0", 60) + "5", 1e5 },
      /* digits enough to outweigh a huge exponent */
      { "0." + rep("0", 3000) + "25e3000", 0.25 },
   };
   for (auto& c : cases) {
      double v = 99.0;
      ASSERT_EQ(parse(c.text, &v), 0) << c.text;
      EXPECT_EQ(bitsOf(v), bitsOf(c.value))
         << c.text.substr(0, 60) << (c.text.size() > 60 ? "..." : "") << ": " << v;
   }
}

/* ---- random texts ---- */

struct Gen {
   std::mt19937_64 rng;
   explicit Gen(ZQUINT64 seed) : rng(seed) {}

   unsigned below(unsigned n) { return (unsigned)(rng() % n); }
   std::string digits(int n, bool leadNonZero)
   {
      std::string s;
      for (int i = 0; i < n; i++)
         s += (char)((i == 0 && leadNonZero) ? '1' + below(9) : '0' + below(10));
      return s;
   }
   /* n digits with a point somewhere (or none), then an exponent in
      [-emax, emax] written in one of the ways the syntax allows: always,
      never, or by chance */
   enum Exp { kNever, kMaybe, kAlways };
   std::string number(int n, int emax, Exp exp)
   {
      std::string m = digits(n, below(4) != 0);
      unsigned pt = below((unsigned)n + 2);
      if (pt <= (unsigned)n) m.insert(pt, ".");
      if (m == ".") m = "0";
      if (exp == kAlways || (exp == kMaybe && below(2))) {
         int e = (int)below(2 * (unsigned)emax + 1) - emax;
         m += below(2) ? "e" : "E";
         if (e < 0) m += "-";
         else if (below(3) == 0) m += "+";
         m += std::to_string(e < 0 ? -e : e);
      }
      return m;
   }
   double anyFinite()
   {
      for (;;) {
         ZQUINT64 b = rng();
         double d;
         memcpy(&d, &b, sizeof d);
         if (isfinite(d)) return d;
      }
   }
   double subnormal()
   {
      ZQUINT64 b = rng() & 0x000FFFFFFFFFFFFFULL;
      double d;
      memcpy(&d, &b, sizeof d);
      return d;
   }
   std::string printed(double d, int precision)
   {
      char buf[64];
      snprintf(buf, sizeof buf, "%.*g", precision, d);
      return buf;
   }
   std::string next()
   {
      std::string sign = below(8) == 0 ? "-" : (below(16) == 0 ? "+" : "");
      switch (below(11)) {
      case 0: return sign + number(1 + (int)below(6), 5, kMaybe);   /* short */
      case 1: return sign + number(15 + (int)below(3), 30, kMaybe);   /* 15-17 digits */
      case 2: return printed(anyFinite(), 17);   /* round trips */
      case 3: return printed(anyFinite(), 15 + (int)below(2));
      case 4: return sign + number(18 + (int)below(30), 300, kAlways);   /* long */
      case 5: return sign + number(50 + (int)below(800), 330, kAlways);   /* very long */
      case 6: return sign + number(1 + (int)below(19), 0, kNever) + (below(2) ? "e" : "e-") +
                     std::to_string(280 + below(70));   /* edges of the range */
      case 7: return printed(subnormal(), 1 + (int)below(17));
      case 8: return sign + std::string(below(30), '0') + "." + std::string(below(40), '0') +
                     digits(1 + (int)below(25), true) + "e" +
                     std::to_string((int)below(80) - 10);   /* leading zeros */
      case 9: return sign + number(1 + (int)below(30), 0, kNever) + (below(2) ? "e" : "e-") +
                     std::to_string(rng() >> below(64));   /* any exponent */
      default: return sign + number(1 + (int)below(19), 340, kAlways);
      }
   }
};

/* A run over n texts from one seed; stops at the first few differences. */
void compareWithStrtod(ZQUINT64 seed, int n)
{
   Gen g(seed);
   int failures = 0;
   for (int i = 0; i < n && failures < 5; i++) {
      std::string s = g.next();
      double ours = 99.0;
      int stat = parse(s, &ours);
      double ref = strtod(s.c_str(), nullptr);
      if (stat != 0 || bitsOf(ours) != bitsOf(ref)) {
         ADD_FAILURE() << "seed " << seed << " text #" << i << " \"" << s << "\": status "
                       << stat << ", ours " << ours << ", strtod " << ref;
         failures++;
      }
   }
}

/* 10^6 texts in the suite on every ABI (the emulated ARM run takes some
   seconds for them). */
TEST(StrToDoubleExact, RandomTextsMatchStrtod)
{
   compareWithStrtod(20270103, 1000000);
}

/* Round trips: %.17g of any finite double reads back as that double. */
TEST(StrToDoubleExact, SeventeenDigitsRoundTrip)
{
   Gen g(424242);
   for (int i = 0; i < 100000; i++) {
      double d = i % 4 == 0 ? g.subnormal() : g.anyFinite();
      std::string s = g.printed(d, 17);
      double v;
      ASSERT_EQ(parse(s, &v), 0) << s;
      ASSERT_EQ(bitsOf(v), bitsOf(d)) << "seed 424242: " << s;
   }
}

TEST(StrToDoubleExact, HalfwayPointsAndTheirNeighbours)
{
   Gen g(777);
   int checked = 0;
   for (int i = 0; i < 3000; i++) {
      double d;
      switch (i % 4) {
      case 0: d = fabs(g.anyFinite()); break;
      case 1: d = g.subnormal(); break;
      case 2: d = ldexp(1.0 + (double)g.below(1000) / 1024, (int)g.below(200) - 100); break;
      default: d = i < 8 ? (i == 3 ? DBL_MAX : 0.0) : fabs(g.anyFinite()); break;
      }
      double up = nextafter(d, HUGE_VAL);
      std::string m = isinf(up) ? std::string() : midpoint(exactFixed(d), exactFixed(up));
      if (m.empty()) continue;
      /* the tie, a hair above (close by, and past many zeros), a hair
         below, and the tie with its point moved into an exponent */
      bool fraction = m.find('.') != std::string::npos;
      std::string above = m + (fraction ? "" : ".") + "000001";
      std::string farAbove = above;
      farAbove.insert(farAbove.size() - 1, 900, '0');
      std::string texts[5] = { m, above, farAbove, justBelow(m), m };
      if (!fraction) m += ".0";
      size_t point = m.find('.');
      texts[4] = m.substr(0, point) + m.substr(point + 1) + "e-" +
                 std::to_string(m.size() - point - 1);
      for (auto& s : texts) {
         double v;
         ASSERT_EQ(parse(s, &v), 0) << s;
         double ref = strtod(s.c_str(), nullptr);
         ASSERT_EQ(bitsOf(v), bitsOf(ref)) << "seed 777 #" << i << ": " << s;
         checked++;
      }
   }
   EXPECT_GT(checked, 12000);
}

} // namespace
