/*
 * Checks the conversion of signed and unsigned 32-bit and 64-bit integers to decimal text in a
 * caller's buffer. Tables of cases go through one shared checker, which calls the conversion by
 * way of a small lambda and then inspects the whole buffer, including the bytes that must stay as
 * they were. The 64-bit limits are checked by direct calls, since the largest unsigned values do
 * not fit the table's signed value type. A final loop compares random values with snprintf.
 */
#include <gtest/gtest.h>
#include "rtx.h"

#include <string.h>
#include <limits>
#include <random>
#include <string>

namespace {

// The value is a long long so that one table type holds both negative and large unsigned 32-bit
// numbers. The size counts the NUL, so the text has at most size - 1 characters. With a pad
// character the text is filled to exactly that length; pad 0 means no filling.
struct Case {
   long long value;
   size_t size;
   char pad;
   int result;          /* length or status */
   const char* text;    /* expected text when result >= 0 */
};

/* The buffer beyond the size given must never be touched, and on failure
   nothing must be written at all. */
template <typename F>
void check(F fn, const Case& c)
{
   // Larger than any size in the tables, so there are marker bytes behind the stated end to
   // inspect.
   char buf[40];
   memset(buf, '#', sizeof buf);
   int r = fn(c.value, buf, c.size, c.pad);
   SCOPED_TRACE("value " + std::to_string(c.value) + " size " + std::to_string(c.size)
                + " pad " + std::to_string((int)c.pad));
   EXPECT_EQ(r, c.result);
   if (c.result >= 0) {
      EXPECT_STREQ(buf, c.text);
      for (size_t i = c.size; i < sizeof buf; i++) ASSERT_EQ(buf[i], '#') << i;
   }
   else {
      for (size_t i = 0; i < sizeof buf; i++) ASSERT_EQ(buf[i], '#') << i;
   }
}

} // namespace

TEST(IntToCharStr, Int32Table)
{
   // A '0' pad goes between sign and digits, while another pad character goes before the sign: -5
   // in 4 bytes gives "-05" or " -5". Sizes 0 and 1 are invalid parameters rather than overflows,
   // as they leave no room for a digit. The smallest 32-bit value needs 11 characters and the NUL,
   // so 12 bytes succeed and 11 fail.
   const Case cases[] = {
      { 0, 2, 0, 1, "0" },
      { 5, 3, '0', 2, "05" },
      { -5, 4, '0', 3, "-05" },
      { -5, 4, ' ', 3, " -5" },
      { -5, 4, 0, 2, "-5" },
      { 2001, 5, 0, 4, "2001" },
      { 2001, 5, '0', 4, "2001" },
      { 2001, 8, '*', 7, "***2001" },
      { 12345, 5, 0, RTXERR_BUFFER_OVERFLOW, 0 },
      { -1234, 5, 0, RTXERR_BUFFER_OVERFLOW, 0 },  /* the sign counts */
      { -1234, 6, 0, 5, "-1234" },
      { 7, 1, 0, RTXERR_INVALID_PARAM, 0 },
      { 7, 0, '0', RTXERR_INVALID_PARAM, 0 },
      { 2147483647, 11, 0, 10, "2147483647" },
      { -2147483647 - 1, 12, 0, 11, "-2147483648" },
      { -2147483647 - 1, 11, 0, RTXERR_BUFFER_OVERFLOW, 0 },
      { -2147483647 - 1, 14, '0', 13, "-002147483648" },
      { 99, 3, 0, 2, "99" }, { 100, 4, 0, 3, "100" }, { 10, 3, 0, 2, "10" },
   };
   // The lambda narrows the table's value to the function's own type, which gives the checker one
   // signature for all conversions.
   for (const Case& c : cases)
      check([](long long v, char* b, size_t s, char p) {
         return rtxIntToCharStr((ZQINT32)v, b, s, p); }, c);
   EXPECT_EQ(rtxIntToCharStr(1, 0, 10, 0), RTXERR_INVALID_PARAM);

   /* A padded text as long as the buffer must have an int length; the
      buffer is never touched when it would not (only the digits are needed
      without a pad character). */
   char small[4] = { '#', '#', '#', '#' };
   // Padding would produce huge - 1 characters, one more than the largest int.
   const size_t huge = (size_t)std::numeric_limits<int>::max() + 2;
   EXPECT_EQ(rtxIntToCharStr(7, small, huge, ' '), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxUInt64ToCharStr(7, small, huge, '0'), RTXERR_INVALID_PARAM);
   EXPECT_EQ(memcmp(small, "####", 4), 0);
   // The size claimed is far beyond the real array, which works only because an unpadded "-7" and
   // its NUL write just 3 bytes.
   EXPECT_EQ(rtxIntToCharStr(-7, small, huge, 0), 2);
   EXPECT_STREQ(small, "-7");
}

TEST(IntToCharStr, UnsignedAndSizeTable)
{
   const Case cases[] = {
      { 4294967295LL, 11, 0, 10, "4294967295" },
      { 4294967295LL, 10, 0, RTXERR_BUFFER_OVERFLOW, 0 },
      { 0, 4, '0', 3, "000" },
      { 42, 5, ' ', 4, "  42" },
      { 1000000000, 11, 0, 10, "1000000000" },
   };
   // Both functions must agree on every row, so each row runs through the two of them.
   for (const Case& c : cases) {
      check([](long long v, char* b, size_t s, char p) {
         return rtxSizeToCharStr((ZQSIZE)v, b, s, p); }, c);
      check([](long long v, char* b, size_t s, char p) {
         return rtxUIntToCharStr((ZQUINT32)v, b, s, p); }, c);
   }
}

TEST(IntToCharStr, SixtyFourBit)
{
   char buf[32];
   // 19 digits and the sign make 20 characters, so 21 bytes are the least that work. The magnitude
   // of this value has no positive counterpart in the signed type.
   EXPECT_EQ(rtxInt64ToCharStr(std::numeric_limits<ZQINT64>::min(), buf, 21, 0), 20);
   EXPECT_STREQ(buf, "-9223372036854775808");
   EXPECT_EQ(rtxInt64ToCharStr(std::numeric_limits<ZQINT64>::min(), buf, 20, 0),
             RTXERR_BUFFER_OVERFLOW);
   EXPECT_EQ(rtxInt64ToCharStr(-42, buf, 6, '0'), 5);
   EXPECT_STREQ(buf, "-0042");
   EXPECT_EQ(rtxUInt64ToCharStr(0, buf, 2, 0), 1);
   EXPECT_STREQ(buf, "0");
   EXPECT_EQ(rtxUInt64ToCharStr(std::numeric_limits<ZQUINT64>::max(), buf, 21, 0), 20);
   EXPECT_STREQ(buf, "18446744073709551615");
   EXPECT_EQ(rtxUInt64ToCharStr(std::numeric_limits<ZQUINT64>::max(), buf, 20, 0),
             RTXERR_BUFFER_OVERFLOW);
   // A 20-digit value above the signed range; 24 bytes leave 23 characters, hence three blanks in
   // front.
   EXPECT_EQ(rtxUInt64ToCharStr(10000000000000000000ULL, buf, 24, ' '), 23);
   EXPECT_STREQ(buf, "   10000000000000000000");
   /* Values just above 32 bits, where the 8-digit pieces start. */
   EXPECT_EQ(rtxUInt64ToCharStr(4294967296ULL, buf, 32, 0), 10);
   EXPECT_STREQ(buf, "4294967296");
   // Zeros inside the number must survive: in 8-digit pieces this is 10, 00000000 and 00000001,
   // and dropping leading zeros of the lower pieces would shorten the text.
   EXPECT_EQ(rtxUInt64ToCharStr(100000000000000001ULL, buf, 32, 0), 18);
   EXPECT_STREQ(buf, "100000000000000001");
   EXPECT_EQ(rtxUInt64ToCharStr(5, 0, 32, 0), RTXERR_INVALID_PARAM);
}

/* Every function against snprintf over random values of all magnitudes. */
TEST(IntToCharStr, RandomAgainstSnprintf)
{
   // A fixed seed makes a failure repeatable, and the messages print it.
   const unsigned seed = 20261222;
   std::mt19937_64 rng(seed);
   char got[32], want[32];
   for (int i = 0; i < 20000; i++) {
      // The random shift of 0 to 63 bits spreads the values over all lengths; unshifted ones would
      // almost all have 19 or 20 digits.
      ZQUINT64 u = rng() >> (rng() % 64);
      ZQINT64 s = (ZQINT64)u * ((rng() & 1) ? -1 : 1);
      snprintf(want, sizeof want, "%llu", (unsigned long long)u);
      ASSERT_EQ(rtxUInt64ToCharStr(u, got, sizeof got, 0), (int)strlen(want)) << "seed " << seed;
      ASSERT_STREQ(got, want) << "seed " << seed;
      snprintf(want, sizeof want, "%lld", (long long)s);
      ASSERT_EQ(rtxInt64ToCharStr(s, got, sizeof got, 0), (int)strlen(want)) << "seed " << seed;
      ASSERT_STREQ(got, want) << "seed " << seed;
      ZQINT32 s32 = (ZQINT32)s;
      snprintf(want, sizeof want, "%011d", (int)s32);
      // Size 12 with a '0' pad fills 11 characters, the counterpart of %011d, where the width also
      // includes the sign. Even the smallest 32-bit value fits exactly.
      ASSERT_EQ(rtxIntToCharStr(s32, got, 12, '0'), 11) << "seed " << seed;
      ASSERT_STREQ(got, want) << "seed " << seed;
      ZQUINT32 u32 = (ZQUINT32)u;
      snprintf(want, sizeof want, "%12u", (unsigned)u32);
      // Likewise 13 bytes with a blank pad match %12u.
      ASSERT_EQ(rtxSizeToCharStr(u32, got, 13, ' '), 12) << "seed " << seed;
      ASSERT_STREQ(got, want) << "seed " << seed;
   }
}
