// Text to values: integers, reals, booleans, hex text, named bits and
// enumeration ranges.
#include <gtest/gtest.h>

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "failalloc.h"
#include "rtx.h"
#include "scopedCtxt.h"
#include "stdoutcapture.h"

namespace {

// Only the pointer type changes. Nothing is copied or measured, so the text must outlive the call,
// and the parser forms that take no byte count rely on its terminator.
const ZQUTF8CHAR* U(const char* s) { return (const ZQUTF8CHAR*)s; }

/* A context whose heap gives back each block that empties, so that
   rtxMemHeapIsEmpty tells that everything allocated was freed. */
struct LeakCheckCtxt : Ctxt {
   // Set in the constructor, before a test body can allocate through the context; a block taken
   // without the flag could make the later emptiness check meaningless.
   LeakCheckCtxt() { rtxMemHeapSetFlags(&c, RTMH_FREEEMPTYBLOCKS); }
};

/* The bytes of s copied into a buffer of exactly their length, so that a
   parser that reads past its byte count is caught by the sanitizers. */
struct Exact {
   std::vector<ZQUTF8CHAR> bytes;
   explicit Exact(const std::string& s) : bytes(s.begin(), s.end()) {}
   // An empty vector may return a null data(), and null is a separate case for the parsers
   // (rtxUTF8StrnToDouble answers it with RTXERR_INVALID_PARAM). The literal keeps an empty text
   // an empty text.
   const ZQUTF8CHAR* p() const { return bytes.empty() ? U("") : bytes.data(); }
   size_t n() const { return bytes.size(); }
};

// value is what the output must hold after the call, on failure as well: the failing rows carry 0,
// so the parser has to overwrite the caller's variable even when it reports an error.
struct IntCase {
   const char* text;
   int stat;
   long long value;
};

} // namespace

TEST(StrToInt, Int32Table)
{
   const IntCase cases[] = {
      { "0", 0, 0 },
      { "  42\t\n", 0, 42 },
      { "+7", 0, 7 },
      { "-7", 0, -7 },
      { "2147483647", 0, 2147483647 },
      { " 2147483647 ", 0, 2147483647 },
      { "2147483648", RTXERR_TOO_BIG, 0 },
      { "-2147483647", 0, -2147483647 },
      /* the least xsd:int is valid */
      { "-2147483648", 0, INT_MIN },
      { " -2147483648\r", 0, INT_MIN },
      { "-2147483649", RTXERR_TOO_BIG, 0 },
      { "99999999999", RTXERR_TOO_BIG, 0 },
      { "0000000000002147483647", 0, 2147483647 },
      { "", RTXERR_INVALID_FORMAT, 0 },
      { " \t ", RTXERR_INVALID_FORMAT, 0 },
      { "+", RTXERR_INVALID_FORMAT, 0 },
      { "-", RTXERR_INVALID_FORMAT, 0 },
      { " - ", RTXERR_INVALID_FORMAT, 0 },
      { "12 34", RTXERR_INVALID_CHAR, 0 },
      { "--1", RTXERR_INVALID_CHAR, 0 },
      { "+-1", RTXERR_INVALID_CHAR, 0 },
      { "1.0", RTXERR_INVALID_CHAR, 0 },
      { "1e3", RTXERR_INVALID_CHAR, 0 },
      { "0x10", RTXERR_INVALID_CHAR, 0 },
      /* a stray byte is reported even after an overflowing prefix */
      { "99999999999x", RTXERR_INVALID_CHAR, 0 },
   };
   // 123 is a result no row expects, so an output left unwritten shows up. The text goes through
   // the terminated form first and then through the counted form on an exact-length copy, and both
   // must agree with the row.
   for (const IntCase& c : cases) {
      ZQINT32 v = 123;
      EXPECT_EQ(rtxUTF8StrToInt(U(c.text), &v), c.stat) << c.text;
      EXPECT_EQ(v, (ZQINT32)c.value) << c.text;
      Exact e(c.text);
      v = 123;
      EXPECT_EQ(rtxUTF8StrnToInt(e.p(), e.n(), &v), c.stat) << c.text;
      EXPECT_EQ(v, (ZQINT32)c.value) << c.text;
   }
}

TEST(StrToInt, UInt32AndSixtyFourBitBoundaries)
{
   // A minus sign is refused as a format error even for "-0", before the size of the number
   // matters. 42949672950 is the maximum with a 0 appended: it overflows at the eleventh digit,
   // and 32-bit wrapping would yield the plausible 4294967286.
   struct { const char* text; int stat; unsigned long long value; } u32[] = {
      { "4294967295", 0, 4294967295ULL }, { "4294967296", RTXERR_TOO_BIG, 0 },
      { "+7", 0, 7 }, { "-0", RTXERR_INVALID_FORMAT, 0 }, { "-1", RTXERR_INVALID_FORMAT, 0 },
      { " 4294967294 ", 0, 4294967294ULL }, { "42949672950", RTXERR_TOO_BIG, 0 },
   };
   for (auto& c : u32) {
      ZQUINT32 v = 9;
      EXPECT_EQ(rtxUTF8StrToUInt(U(c.text), &v), c.stat) << c.text;
      EXPECT_EQ(v, (ZQUINT32)c.value) << c.text;
   }
   // The maximum and the first value too big differ only in the last digit: 1844674407370955161 *
   // 10 leaves room for 5 but not for 6, so the range check has to take the final digit into
   // account.
   struct { const char* text; int stat; unsigned long long value; } u64[] = {
      { "18446744073709551615", 0, 18446744073709551615ULL },
      { "18446744073709551614", 0, 18446744073709551614ULL },
      { "18446744073709551616", RTXERR_TOO_BIG, 0 },
      { "-5", RTXERR_INVALID_FORMAT, 0 },
   };
   for (auto& c : u64) {
      ZQUINT64 v = 9;
      EXPECT_EQ(rtxUTF8StrToUInt64(U(c.text), &v), c.stat) << c.text;
      EXPECT_EQ(v, (ZQUINT64)c.value) << c.text;
   }
   // The signed range is lopsided: the magnitude 9223372036854775808 is too big without a sign and
   // valid with a minus, so the limit depends on the sign.
   struct { const char* text; int stat; long long value; } i64[] = {
      { "9223372036854775807", 0, LLONG_MAX },
      { "9223372036854775808", RTXERR_TOO_BIG, 0 },
      { "-9223372036854775807", 0, -LLONG_MAX },
      /* the least xsd:long is valid */
      { "-9223372036854775808", 0, LLONG_MIN },
      { "-9223372036854775809", RTXERR_TOO_BIG, 0 },
      { "\t+12 ", 0, 12 },
   };
   for (auto& c : i64) {
      ZQINT64 v = 9;
      EXPECT_EQ(rtxUTF8StrToInt64(U(c.text), &v), c.stat) << c.text;
      EXPECT_EQ(v, (ZQINT64)c.value) << c.text;
   }
}

/* A byte count that ends inside the number reads only that prefix; the
   buffer holds exactly the counted bytes. */
TEST(StrToInt, ByteCountEndsMidNumber)
{
   Exact e("12345");
   ZQINT32 v;
   // Three bytes of "12345" give 123. A count of 0 is an empty text and so a format error,
   // although the pointer is good.
   EXPECT_EQ(rtxUTF8StrnToInt(e.p(), 3, &v), 0);
   EXPECT_EQ(v, 123);
   EXPECT_EQ(rtxUTF8StrnToInt(e.p(), 0, &v), RTXERR_INVALID_FORMAT);
   Exact big("42949672951");
   ZQUINT32 u;
   // The first ten digits are 4294967295, the largest value that fits; looking at the eleventh
   // would turn success into RTXERR_TOO_BIG.
   EXPECT_EQ(rtxUTF8StrnToUInt(big.p(), 10, &u), 0);
   EXPECT_EQ(u, 4294967295u);
   // The text ends right after the sign, so a parser that fetches a digit without checking the
   // count reads past the buffer.
   Exact sp("  -");
   EXPECT_EQ(rtxUTF8StrnToInt(sp.p(), sp.n(), &v), RTXERR_INVALID_FORMAT);
   ZQINT64 w;
   Exact l("-9223372036854775808");
   // One byte less drops the final 8, leaving -922337203685477580 instead of LLONG_MIN.
   EXPECT_EQ(rtxUTF8StrnToInt64(l.p(), l.n() - 1, &w), 0);
   EXPECT_EQ(w, -922337203685477580LL);
}

/* The four integer parsers against strtoll / strtoull over generated texts,
   with the stricter rules applied here: only decimal digits after an
   optional sign, white space only around the number, a range check of the
   target type, and no minus sign in the unsigned forms. */
TEST(StrToInt, DifferentialAgainstCLibrary)
{
   // The generator's sequence is fixed by the C++ standard and is reduced with % alone, so the
   // seed and iteration in the trace reproduce a failing text on another platform.
   const unsigned seed = 20261223;
   std::mt19937 rng(seed);
   // The 11 here is repeated in the modulus that picks a piece; change both together. "00" adds
   // two characters, so a text of 11 pieces can be up to 22 long.
   const char* pieces[] = { "0", "1", "9", "5", " ", "\t", "+", "-", "x", ".", "00" };
   for (int iter = 0; iter < 4000; iter++) {
      std::string s;
      // One text in four is a random mix of pieces, often malformed. The rest are well formed with
      // 1 to 21 digits, enough to cross the 10-digit limits of 32 bits and the 19- and 20-digit
      // limits of 64 bits.
      int shape = rng() % 4;
      if (shape == 0) {
         int len = rng() % 12;
         for (int i = 0; i < len; i++) s += pieces[rng() % 11];
      }
      else {
         if (rng() % 3 == 0) s += " ";
         if (rng() % 3 == 0) s += (rng() % 2) ? "-" : "+";
         int digits = 1 + rng() % 21;
         for (int i = 0; i < digits; i++) s += (char)('0' + rng() % 10);
         if (rng() % 3 == 0) s += "\n";
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + " iteration " + std::to_string(iter) +
                   " text '" + s + "'");

      /* reference: trim, sign, digits only, then strtoull on the digits */
      size_t b = 0, e = s.size();
      // Space and the codes 9 to 13 (tab to carriage return), the same set that strtoll skips in
      // the "C" locale.
      auto ws = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
      while (b < e && ws(s[b])) b++;
      while (e > b && ws(s[e - 1])) e--;
      bool neg = false, hasSign = false;
      // Just one sign is taken off. In "+-1" the minus stays among the digits and makes the text
      // an invalid-character case.
      if (b < e && (s[b] == '+' || s[b] == '-')) {
         hasSign = true;
         neg = s[b] == '-';
         b++;
      }
      std::string digits = s.substr(b, e - b);
      // Evaluated after the sign has been stepped over, so " - " counts as empty just as "" does.
      bool empty = (b == e);
      bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
      // strtoull sets errno on overflow but does not clear it on success; without this, one
      // overflowing text would mark the later ones as overflowing too.
      errno = 0;
      unsigned long long mag = allDigits ? strtoull(digits.c_str(), nullptr, 10) : 0;
      bool magOverflow = allDigits && errno == ERANGE;
      (void)hasSign;

      // The order of these tests is the precedence the parsers must follow. A lone "-" is a format
      // error in the unsigned forms too, a minus there outranks a stray character, and a stray
      // character outranks overflow, as in "99999999999x".
      auto expectStat = [&](bool isSigned, unsigned long long maxPos, unsigned long long maxNeg) {
         if (empty && (b == s.size() || true) && digits.empty()) {
            return RTXERR_INVALID_FORMAT;
         }
         if (neg && !isSigned) return RTXERR_INVALID_FORMAT;
         if (!allDigits) return RTXERR_INVALID_CHAR;
         // On overflow strtoull returns ULLONG_MAX, which is also the unsigned 64-bit limit, so
         // the comparison below alone would accept 18446744073709551616.
         if (magOverflow) return RTXERR_TOO_BIG;
         // For the 32-bit signed form 2147483648 is above maxPos but equal to maxNeg, so it passes
         // only with a minus.
         if (mag > (neg ? maxNeg : maxPos)) return RTXERR_TOO_BIG;
         return 0;
      };

      ZQINT32 i32;
      int st = expectStat(true, INT_MAX, 2147483648ULL);
      ASSERT_EQ(rtxUTF8StrnToInt(U(s.data()), s.size(), &i32), st);
      if (st == 0) {
         // strtoll can take the untrimmed text: it skips leading white space and stops at trailing
         // white space, and a status of 0 has already ruled out overflow.
         ASSERT_EQ(i32, (ZQINT32)strtoll(s.c_str(), nullptr, 10));
      }
      ZQUINT32 u32;
      // maxNeg is unused for the unsigned forms, since a minus sign has already been refused.
      st = expectStat(false, UINT_MAX, 0);
      ASSERT_EQ(rtxUTF8StrnToUInt(U(s.data()), s.size(), &u32), st);
      if (st == 0) {
         ASSERT_EQ(u32, (ZQUINT32)mag);
      }
      ZQINT64 i64;
      st = expectStat(true, LLONG_MAX, 9223372036854775808ULL);
      ASSERT_EQ(rtxUTF8StrnToInt64(U(s.data()), s.size(), &i64), st);
      if (st == 0) {
         ASSERT_EQ(i64, (ZQINT64)strtoll(s.c_str(), nullptr, 10));
      }
      ZQUINT64 u64;
      st = expectStat(false, ULLONG_MAX, 0);
      ASSERT_EQ(rtxUTF8StrnToUInt64(U(s.data()), s.size(), &u64), st);
      if (st == 0) {
         ASSERT_EQ(u64, (ZQUINT64)mag);
      }
   }
}

TEST(StrToDouble, Table)
{
   // Digits may be missing around the point or before the exponent: "." and "E5" are zero, "+3."
   // is 3. An exponent marker must be followed by a digit, and a lone sign fails. INF is matched
   // in capitals only. Failing rows expect 0.0, not the preset 99.
   struct { const char* text; int stat; double value; } cases[] = {
      { "0", 0, 0.0 },
      { "1.5E+2", 0, 150.0 },
      { " 1.5e2 ", 0, 150.0 },
      { "2.5e-1", 0, 0.25 },
      { "12", 0, 12.0 },
      { "+3.", 0, 3.0 },
      { ".", 0, 0.0 },
      { "E5", 0, 0.0 },
      { ".5", 0, 0.5 },
      { "INF", 0, HUGE_VAL },
      { "+INF", 0, HUGE_VAL },
      { "-INF", 0, -HUGE_VAL },
      { "inf", RTXERR_INVALID_REAL, 0.0 },
      { "Infinity", RTXERR_INVALID_REAL, 0.0 },
      { "1e", RTXERR_INVALID_REAL, 0.0 },
      { "1e+", RTXERR_INVALID_REAL, 0.0 },
      { "1e5x", RTXERR_INVALID_REAL, 0.0 },
      { "1.2.3", RTXERR_INVALID_REAL, 0.0 },
      { "1 2", RTXERR_INVALID_REAL, 0.0 },
      { "-", RTXERR_INVALID_REAL, 0.0 },
      { "  ", RTXERR_INVALID_REAL, 0.0 },
      { "", RTXERR_INVALID_REAL, 0.0 },
      { "0x1p3", RTXERR_INVALID_REAL, 0.0 },
   };
   for (auto& c : cases) {
      ZQREAL v = 99.0;
      Exact e(c.text);
      EXPECT_EQ(rtxUTF8StrnToDouble(e.p(), e.n(), &v), c.stat) << c.text;
      EXPECT_EQ(v, c.value) << c.text;
      // Only the status of the terminated form is compared; v has already been checked for the
      // counted form.
      EXPECT_EQ(rtxUTF8StrToDouble(U(c.text), &v), c.stat) << c.text;
   }
}

TEST(StrToDouble, SignsSpecialsAndLargeExponents)
{
   ZQREAL v;
   /* the nearest double to 0.3, not 3 * 0.1 */
   ASSERT_EQ(rtxUTF8StrToDouble(U("0.3"), &v), 0);
   // The comparison is exact: 3 * 0.1 computed in doubles gives 0.30000000000000004 and would fail
   // here.
   EXPECT_EQ(v, 0.3);
   ASSERT_EQ(rtxUTF8StrToDouble(U("-0"), &v), 0);
   // -0.0 compares equal to 0.0, so an equality check could not see a lost sign.
   EXPECT_TRUE(rtxIsMinusZero(v));
   ASSERT_EQ(rtxUTF8StrToDouble(U("-0.0e7"), &v), 0);
   EXPECT_TRUE(rtxIsMinusZero(v));
   ASSERT_EQ(rtxUTF8StrToDouble(U("-2.5"), &v), 0);
   EXPECT_EQ(v, -2.5);
   // NaN is unequal to itself and cannot be a row of the table above. A sign in front is accepted,
   // but lower case is not.
   for (const char* nan : { "NaN", "-NaN", "+NaN", " NaN " }) {
      ASSERT_EQ(rtxUTF8StrToDouble(U(nan), &v), 0) << nan;
      EXPECT_TRUE(rtxIsNaN(v)) << nan;
   }
   EXPECT_EQ(rtxUTF8StrToDouble(U("nan"), &v), RTXERR_INVALID_REAL);
   /* exponents past the 32-bit range saturate rather than wrap:
      4294967297 is not 1 */
   ASSERT_EQ(rtxUTF8StrToDouble(U("2e4294967297"), &v), 0);
   // An exponent wrapped to 1 would give 20 here.
   EXPECT_TRUE(rtxIsPlusInfinity(v));
   ASSERT_EQ(rtxUTF8StrToDouble(U("1e400"), &v), 0);
   EXPECT_TRUE(rtxIsPlusInfinity(v));
   /* zero with an exponent past the double range is still zero, not
      0 * infinity */
   for (const char* zero : { "0e400", "0.0E999999", "E400", "-0e400", "-E309" }) {
      ASSERT_EQ(rtxUTF8StrToDouble(U(zero), &v), 0) << zero;
      // This holds for both zeros; the next check compares the sign with the first character of
      // the text. "E400" has no digits at all and still counts as zero.
      EXPECT_EQ(v, 0.0) << zero;
      EXPECT_EQ(rtxIsMinusZero(v), zero[0] == '-') << zero;
   }

   /* a count that ends inside the text: the exponent is cut to its sign */
   Exact e("1.5e+2");
   // Five bytes are "1.5e+", an exponent without a digit; three are "1.5", a complete number.
   EXPECT_EQ(rtxUTF8StrnToDouble(e.p(), 5, &v), RTXERR_INVALID_REAL);
   ASSERT_EQ(rtxUTF8StrnToDouble(e.p(), 3, &v), 0);
   EXPECT_EQ(v, 1.5);
   Exact inf("INFX");
   ASSERT_EQ(rtxUTF8StrnToDouble(inf.p(), 3, &v), 0);
   EXPECT_TRUE(rtxIsPlusInfinity(v));

   EXPECT_EQ(rtxUTF8StrnToDouble(nullptr, 3, &v), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxUTF8StrToDouble(U("1"), nullptr), RTXERR_INVALID_PARAM);
}

TEST(StrToBool, Table)
{
   // Unlike the number parsers, a failure here leaves the caller's variable as it was: failing
   // rows expect the preset 7, which no successful row gives. White space around the word is
   // accepted, but case and spelling are strict, so "01" fails.
   struct { const char* text; int stat; ZQBOOL value; } cases[] = {
      { "true", 0, 1 }, { " 1 ", 0, 1 }, { "\tfalse\n", 0, 0 }, { "0", 0, 0 },
      { "TRUE", RTXERR_BAD_VALUE, 7 }, { "yes", RTXERR_BAD_VALUE, 7 },
      { "01", RTXERR_BAD_VALUE, 7 }, { "", RTXERR_BAD_VALUE, 7 },
      { "tru e", RTXERR_BAD_VALUE, 7 },
   };
   for (auto& c : cases) {
      ZQBOOL v = 7;
      Exact e(c.text);
      EXPECT_EQ(rtxUTF8StrnToBool(e.p(), e.n(), &v), c.stat) << c.text;
      EXPECT_EQ(v, c.value) << c.text;
   }
   ZQBOOL v = 7;
   EXPECT_EQ(rtxUTF8StrToBool(nullptr, &v), RTXERR_INVALID_PARAM);
   Exact e("truex");
   EXPECT_EQ(rtxUTF8StrnToBool(e.p(), 4, &v), 0);
   EXPECT_EQ(v, 1);
}

TEST(StrToDynHexStr, ValuesAndFailures)
{
   Ctxt ctx;
   // An odd number of digits is read as if a 0 stood in front: "ABC" becomes 0A BC, not AB C0.
   // Empty text succeeds with no bytes.
   struct { const char* text; std::vector<ZQOCTET> bytes; } ok[] = {
      { "0aFF", { 0x0A, 0xFF } }, { "ABC", { 0x0A, 0xBC } }, { "7", { 0x07 } },
      { "0123456789abcdefABCDEF", { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF } },
      { "", {} },
   };
   for (auto& c : ok) {
      ZQRTDynOctStr s;
      ASSERT_EQ(rtxUTF8StrToDynHexStr(&ctx, U(c.text), &s), 0) << c.text;
      ASSERT_EQ(s.numocts, c.bytes.size()) << c.text;
      EXPECT_EQ(std::vector<ZQOCTET>(s.data, s.data + s.numocts), c.bytes) << c.text;
   }
   // This parser allows neither white space nor a 0x prefix, in contrast to rtxHexCharsToBin
   // below.
   for (const char* bad : { "0a F", " 0a", "0x12", "g" }) {
      // The record starts out filled, so the checks prove that a failure clears it and does not
      // merely leave it alone.
      ZQRTDynOctStr s = { 5, U("x") };
      EXPECT_EQ(rtxUTF8StrToDynHexStr(&ctx, U(bad), &s), RTXERR_INVALID_HEX) << bad;
      EXPECT_EQ(s.numocts, 0u);
      EXPECT_EQ(s.data, nullptr);
      EXPECT_EQ(rtxErrGetStatus(&ctx), RTXERR_INVALID_HEX);
      // The status stays recorded in the context; resetting it makes the next check see its own
      // error.
      rtxErrReset(&ctx);
   }
   EXPECT_EQ(rtxUTF8StrToDynHexStr(&ctx, U("12"), nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxErrGetStatus(&ctx), RTXERR_INVALID_PARAM);
   rtxErrReset(&ctx);

   /* a count that ends mid-text takes that many digits */
   Exact e("ABCD");
   ZQRTDynOctStr s;
   // Three digits of "ABCD" are "ABC", so the odd-length rule applies to the counted digits: 0A
   // BC.
   ASSERT_EQ(rtxUTF8StrnToDynHexStr(&ctx, e.p(), 3, &s), 0);
   ASSERT_EQ(s.numocts, 2u);
   EXPECT_EQ(s.data[0], 0x0A);
   EXPECT_EQ(s.data[1], 0xBC);
}

/* The block of a failed conversion goes back to the heap, and an allocation
   failure is recorded and leaves the record empty. */
TEST(StrToDynHexStr, FailuresLeaveNothingBehind)
{
   LeakCheckCtxt ctx;
   std::string big(3000, 'a');
   // The bad digit comes last, after 2999 good ones, so the failure is found when nearly all of
   // the conversion is done and an output block may already be held.
   big[2999] = 'z';
   for (int i = 0; i < 50; i++) {
      ZQRTDynOctStr s;
      ASSERT_EQ(rtxUTF8StrToDynHexStr(&ctx, U(big.c_str()), &s), RTXERR_INVALID_HEX);
      rtxErrReset(&ctx);
   }
   EXPECT_TRUE(rtxMemHeapIsEmpty(&ctx));

   FailAllocScope fa;
   ZQCTXT c;
   ASSERT_EQ(rtxInitContext(&c), 0);
   std::string huge(20000, 'b');
   // Armed after the context and the long text exist, so the failure hits the conversion, whose
   // 20000 digits need 10000 bytes.
   failAllocReset(1, true);
   ZQRTDynOctStr s = { 1, U("x") };
   EXPECT_EQ(rtxUTF8StrToDynHexStr(&c, U(huge.c_str()), &s), RTXERR_NO_MEMORY);
   EXPECT_EQ(s.numocts, 0u);
   EXPECT_EQ(s.data, nullptr);
   EXPECT_EQ(rtxErrGetStatus(&c), RTXERR_NO_MEMORY);
   // Allocation is restored before the context is freed.
   failAllocReset(0);
   rtxFreeContext(&c);
}

TEST(HexCharsToBin, CountAndConvert)
{
   // A positive stat is also the number of bytes produced, and n = 0 means up to the terminator.
   // White space and 0x prefixes are skipped wherever they stand, and the remaining digits are
   // paired from the right: "12 0" leaves 1, 2, 0 and gives 01 20. An x that does not follow a 0
   // is an error.
   struct { const char* text; size_t n; int stat; std::vector<ZQOCTET> bytes; } cases[] = {
      { "0x12 0x34", 0, 2, { 0x12, 0x34 } },
      { "0x123", 0, 2, { 0x01, 0x23 } },
      { " 1 2\t3 ", 0, 2, { 0x01, 0x23 } },
      { "0X0aBc", 0, 2, { 0x0A, 0xBC } },
      { "ff", 0, 1, { 0xFF } },
      { "12345678", 4, 2, { 0x12, 0x34 } },   /* only the first four characters */
      { "12 0", 4, 2, { 0x01, 0x20 } },      /* "0x" cut by the count is a digit */
      { "12 0x", 4, 2, { 0x01, 0x20 } },
      { "1g", 0, RTXERR_INVALID_HEX, {} },
      { "x1", 0, RTXERR_INVALID_HEX, {} },
   };
   for (auto& c : cases) {
      ZQOCTET buf[8];
      memset(buf, 0xEE, sizeof(buf));
      // The counting call must return the same number or error as the conversion, so that a caller
      // can size its buffer by it.
      int count = rtxHexCharsToBinCount(c.text, c.n);
      EXPECT_EQ(count, c.stat) << c.text;
      EXPECT_EQ(rtxHexCharsToBin(c.text, c.n, buf, sizeof(buf)), c.stat) << c.text;
      if (c.stat > 0) {
         EXPECT_EQ(std::vector<ZQOCTET>(buf, buf + c.stat), c.bytes) << c.text;
      }
   }
   ZQOCTET one[1];
   // The capacity is compared with the rounded-up byte count: "1234" and "123" both need two bytes
   // and fail for one, while "12" fits.
   EXPECT_EQ(rtxHexCharsToBin("1234", 0, one, 1), RTXERR_STRING_OVERFLOW);
   EXPECT_EQ(rtxHexCharsToBin("123", 0, one, 1), RTXERR_STRING_OVERFLOW);
   EXPECT_EQ(rtxHexCharsToBin("12", 0, one, 1), 1);
   EXPECT_EQ(one[0], 0x12);
   // Text without digits is not an error; it yields 0 bytes, as does a null pointer even with a
   // count of 4.
   EXPECT_EQ(rtxHexCharsToBin("", 0, one, 1), 0);
   EXPECT_EQ(rtxHexCharsToBin(nullptr, 4, one, 1), 0);
   EXPECT_EQ(rtxHexCharsToBin("12", 0, one, 0), RTXERR_STRING_OVERFLOW);
   EXPECT_EQ(rtxHexCharsToBinCount("", 0), 0);
}

namespace {

// Use with string literals only: sizeof gives the array size including the terminator, whereas for
// a pointer it would give the pointer's size.
#define BIT(s, n) { U(s), n, (ZQUINT16)(sizeof(s) - 1) }

// The entry with a null name ends the table, because the calls pass no length. Bit 0 is the top
// bit of the first octet, so bit 1 is 0x40, bit 5 is 0x04 and bit 9 is 0x40 in the second octet.
const ZQRTBitMapItem kBits[] = {
   BIT("a", 1), BIT("c", 5), BIT("bit-seventy", 70),
   BIT("a-name-that-is-longer-than-thirty-two-bytes", 9), { nullptr, 0, 0 },
};

} // namespace

TEST(NamedBits, SetsBitsAndCount)
{
   LeakCheckCtxt ctx;
   // The count is the highest bit set plus one, whatever the order of the names: bits 1 and 5 give
   // 0x44 and 6. With no bit set it is 1, not 0. An unknown name such as "zz" is skipped without
   // an error.
   struct { const char* text; ZQUINT32 nbits; std::vector<ZQOCTET> bytes; } cases[] = {
      { "a c", 6, { 0x44, 0x00 } },
      { "c a", 6, { 0x44, 0x00 } },
      { "a", 2, { 0x40, 0x00 } },
      { "a  c", 6, { 0x44, 0x00 } },
      { "a-name-that-is-longer-than-thirty-two-bytes c", 10, { 0x04, 0x40 } },
      { "zz a", 2, { 0x40, 0x00 } },
      { "", 1, { 0x00, 0x00 } },
      /* only a space separates: a tab is part of the name */
      { "a\tc", 1, { 0x00, 0x00 } },
   };
   for (auto& c : cases) {
      // Starting from all ones shows that the parser clears the buffer itself before setting bits.
      ZQOCTET bits[2] = { 0xFF, 0xFF };
      ZQUINT32 nbits = 77;
      ASSERT_EQ(rtxUTF8StrToNamedBits(&ctx, U(c.text), kBits, bits, &nbits, 2), 0) << c.text;
      EXPECT_EQ(nbits, c.nbits) << c.text;
      EXPECT_EQ(std::vector<ZQOCTET>(bits, bits + 2), c.bytes) << c.text;
   }
   EXPECT_TRUE(rtxMemHeapIsEmpty(&ctx));
   ZQUINT32 n;
   ZQOCTET b[1];
   EXPECT_EQ(rtxUTF8StrToNamedBits(&ctx, U("a"), nullptr, b, &n, 1), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxUTF8StrToNamedBits(&ctx, U("a"), kBits, nullptr, &n, 1), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxUTF8StrToNamedBits(&ctx, U("a"), kBits, b, nullptr, 1), RTXERR_INVALID_PARAM);
   // The errors are not reset in between, so the three null arguments add up to three recorded
   // errors.
   EXPECT_EQ(rtxErrGetErrorCnt(&ctx), 3u);
}

/* A name whose bit lies past the caller's buffer is refused: the count
   would lead the caller past its buffer.  The buffer is left cleared,
   the bytes after it untouched and the count 0; the last bit inside the
   buffer is still accepted. */
TEST(NamedBits, BitPastTheBuffer)
{
   // Two octets hold bits 0 to 15, so "last" is the highest that fits and "next" the first that
   // does not.
   const ZQRTBitMapItem table[] = {
      BIT("a", 1), BIT("last", 15), BIT("next", 16), BIT("far", 1000), { nullptr, 0, 0 },
   };
   // "a next" sets a valid bit before the refusal, which must then be cleared; in "far a" the
   // valid name that follows must not hide the error.
   for (const char* text : { "next", "a next", "far a", "a far" }) {
      Ctxt ctx;
      // The third octet is a guard: the call is told of two, so 0xEE has to survive.
      ZQOCTET bits[3] = { 0xFF, 0xFF, 0xEE };
      ZQUINT32 nbits = 77;
      EXPECT_EQ(rtxUTF8StrToNamedBits(&ctx, U(text), table, bits, &nbits, 2),
                RTXERR_OUT_OF_BOUNDS) << text;
      EXPECT_EQ(rtxErrGetStatus(&ctx), RTXERR_OUT_OF_BOUNDS) << text;
      EXPECT_EQ(nbits, 0u) << text;
      EXPECT_EQ(std::vector<ZQOCTET>(bits, bits + 3), (std::vector<ZQOCTET>{ 0, 0, 0xEE })) << text;
   }
   Ctxt ctx;
   ZQOCTET bits[2];
   ZQUINT32 nbits = 0;
   ASSERT_EQ(rtxUTF8StrToNamedBits(&ctx, U("a last"), table, bits, &nbits, 2), 0);
   EXPECT_EQ(nbits, 16u);
   EXPECT_EQ(bits[0], 0x40);
   EXPECT_EQ(bits[1], 0x01);
}

/* Names missing from the table write one trace line each, showing the
   name's bytes whole (a long one too); the last item has its own text. */
TEST(NamedBits, TraceLinesForMissingNames)
{
   Ctxt ctx;
   rtxSetDiag(&ctx, 1);
   const std::string longName(40, 'q');
   // "a" is in the table and prints nothing. The two spaces before "y" enclose an empty item,
   // which is reported as ''. That makes four lines, with "y" in the other wording because it ends
   // the text.
   const std::string text = "x " + longName + " a  y";
   ZQOCTET bits[1];
   ZQUINT32 nbits;
   StdoutCapture cap;
   ASSERT_EQ(rtxUTF8StrToNamedBits(&ctx, U(text.c_str()), kBits, bits, &nbits, 1), 0);
   std::string out = cap.take();
   EXPECT_EQ(out, "rtXmlpDecNamedBits: BitMapItem = 'x' not found\n"
                  "rtXmlpDecNamedBits: BitMapItem = '" + longName + "' not found\n"
                  "rtXmlpDecNamedBits: BitMapItem = '' not found\n"
                  "rtxUTF8StrToNamedBits: BitMapItem = 'y' not found\n");
   EXPECT_EQ(nbits, 2u);
   EXPECT_EQ(bits[0], 0x40);
}

/* A name too long for the item buffer's first storage needs the heap; when
   that growth fails the status is recorded and nothing is left allocated. */
TEST(NamedBits, GrowthFailure)
{
   FailAllocScope fa;
   ZQCTXT c;
   ASSERT_EQ(rtxInitContext(&c), 0);
   rtxMemHeapSetFlags(&c, RTMH_FREEEMPTYBLOCKS);
   const std::string name(9000, 'n');
   failAllocReset(1, true);
   ZQOCTET bits[2];
   ZQUINT32 nbits = 3;
   EXPECT_EQ(rtxUTF8StrToNamedBits(&c, U(name.c_str()), kBits, bits, &nbits, 2),
             RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxErrGetStatus(&c), RTXERR_NO_MEMORY);
   EXPECT_EQ(nbits, 0u);
   failAllocReset(0);
   rtxErrReset(&c);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&c));
   // The same context works again once allocation does: the 9000-character name is merely unknown
   // and skipped, and "c" at bit 5 gives a count of 6.
   EXPECT_EQ(rtxUTF8StrToNamedBits(&c, U((name + " c").c_str()), kBits, bits, &nbits, 2), 0);
   EXPECT_EQ(nbits, 6u);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&c));
   rtxFreeContext(&c);
}

TEST(NumericEnum, RangesOfEveryType)
{
   // Both ends of a range belong to it, and { 7, 7 } is a single value. The values tried sit on
   // the ends, inside the ranges and in the gaps between them.
   const ZQINT32 r32[][2] = { { 1, 3 }, { 7, 7 }, { 10, 20 } };
   for (ZQINT32 v : { 1, 2, 3, 7, 10, 15, 20 }) EXPECT_EQ(rtxTestNumericEnum(v, r32, 3), 0) << v;
   for (ZQINT32 v : { 0, 5, 8, 9, 21, -1, INT_MIN, INT_MAX })
      EXPECT_EQ(rtxTestNumericEnum(v, r32, 3), RTXERR_INVALID_ENUM) << v;
   // The count alone limits the search: with 0 nothing matches, and with 1 the 7 of the second
   // range is not found.
   EXPECT_EQ(rtxTestNumericEnum(7, r32, 0), RTXERR_INVALID_ENUM);
   EXPECT_EQ(rtxTestNumericEnum(2, r32, 1), 0);
   EXPECT_EQ(rtxTestNumericEnum(7, r32, 1), RTXERR_INVALID_ENUM);

   // With the extremes of the type as range ends, a comparison made by subtracting could overflow.
   const ZQINT64 r64[][2] = { { LLONG_MIN, -5 }, { 0, 0 }, { 4, LLONG_MAX } };
   for (ZQINT64 v : { LLONG_MIN, -5LL, 0LL, 4LL, LLONG_MAX })
      EXPECT_EQ(rtxTestNumericEnum64(v, r64, 3), 0) << v;
   for (ZQINT64 v : { -4LL, 1LL, 3LL }) EXPECT_EQ(rtxTestNumericEnum64(v, r64, 3), RTXERR_INVALID_ENUM);

   // The upper range would be negative if compared as signed numbers; the 1ULL << 63 entry below
   // tests the same for 64 bits.
   const ZQUINT32 ru32[][2] = { { 0, 0 }, { 0x80000000u, 0xFFFFFFFFu } };
   EXPECT_EQ(rtxTestNumericEnumU32(0, ru32, 2), 0);
   EXPECT_EQ(rtxTestNumericEnumU32(0xFFFFFFFFu, ru32, 2), 0);
   EXPECT_EQ(rtxTestNumericEnumU32(1, ru32, 2), RTXERR_INVALID_ENUM);

   const ZQUINT64 ru64[][2] = { { 5, 6 }, { 1ULL << 63, 1ULL << 63 } };
   EXPECT_EQ(rtxTestNumericEnumU64(1ULL << 63, ru64, 2), 0);
   EXPECT_EQ(rtxTestNumericEnumU64(4, ru64, 2), RTXERR_INVALID_ENUM);

   /* every value of a larger table against a linear scan */
   std::vector<ZQINT32> ends;
   // The ends rise by 6, 6, 3 in turn (0, 6, 12, 15, 21, 27, ...), so taken in pairs they form
   // sorted ranges that do not touch: [0,6], [12,15], [21,27].
   for (int i = 0; i < 40; i++) ends.push_back(i * 5 + (i % 3));
   std::vector<ZQINT32> flat;
   // Sizes from 0 to 19 cover the empty table and both odd and even counts, which matters to a
   // search that halves the table.
   for (size_t n = 0; n <= 19; n++) {
      ZQINT32 t[20][2];
      for (size_t i = 0; i < n; i++) {
         t[i][0] = ends[2 * i];
         t[i][1] = ends[2 * i + 1];
      }
      // The last end in use is 37 * 5 + 1 = 186, so -2 to 199 also tries values below the first
      // range and above the last.
      for (ZQINT32 v = -2; v < 200; v++) {
         bool in = false;
         for (size_t i = 0; i < n; i++) in = in || (v >= t[i][0] && v <= t[i][1]);
         ASSERT_EQ(rtxTestNumericEnum(v, t, (ZQUINT32)n), in ? 0 : RTXERR_INVALID_ENUM)
            << "n " << n << " v " << v;
      }
   }
}
