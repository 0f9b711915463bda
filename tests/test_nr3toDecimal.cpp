/*
 * Checks the rewriting of number text with an exponent as plain decimal text, and who owns the
 * text afterwards. A successful conversion returns a new heap string and frees the input, text
 * without an exponent comes back as the same pointer, and a failed call returns null and leaves
 * the input with the caller. The tests therefore put their input on the heap of a local context
 * and examine that heap after the call.
 */
#include <gtest/gtest.h>
#include "stringsCtxt.h"

#include <string.h>

TEST(NR3toDecimal, Table)
{
   // The expected texts fix the exact spelling, not just the value. In 123.456E5 three of the five
   // places use up the fraction and the other two become zeros, giving 12345600.
   struct { const char* in; const char* out; } cases[] = {
      { "1.5E1", "15" }, { "15E1", "150" }, { "1.5E-1", "0.15" }, { "15E-3", "0.015" },
      { "-2.50E0", "-2.50" }, { "1.5e+1", "15" }, { "+1.5E1", "15" },
      { "123.456E2", "12345.6" }, { "123.456E3", "123456" }, { "123.456E5", "12345600" },
      { "123.456E-2", "1.23456" }, { "123.456E-3", "0.123456" },
      { "0.05E1", "0.5" }, { "0.05E2", "05" }, { "00012E-1", "1.2" },
      { " - 1 2 . 5 E - 0 1", "-1.25" },   /* spaces ignored */
      { "1E00003", "1000" },               /* exponent's leading zeros */
      { "0E0", "0." }, { "0.0E0", "0.0" },
      { "1.5Exyz", "1.5" },                /* exponent without digits is 0 */
   };
   for (auto& c : cases) {
      TestCtxt t;
      char* in = t.heapText(c.in);
      char* out = rtxNR3toDecimal(&t, in);
      ASSERT_NE(out, nullptr) << c.in;
      EXPECT_STREQ(out, c.out) << c.in;
      EXPECT_NE(out, in);
      /* The result is sized exactly and the input given back. */
      EXPECT_TRUE(rtxMemHeapCheckPtr(&t, out));
      EXPECT_EQ(rtxMemHeapFreePtr(&t, out), 0);
      EXPECT_TRUE(rtxMemHeapIsEmpty(&t)) << c.in;
   }
}

TEST(NR3toDecimal, WithoutExponentReturnsTheInput)
{
   for (const char* s : { "12.5", "", "-3", "12.5 x" }) {
      TestCtxt t;
      char* in = t.heapText(s);
      EXPECT_EQ(rtxNR3toDecimal(&t, in), in);
      EXPECT_STREQ(in, s);
   }
   TestCtxt t;
   EXPECT_EQ(rtxNR3toDecimal(&t, nullptr), nullptr);
}

TEST(NR3toDecimal, HugeExponentsFailAndKeepTheInput)
{
   /* Results beyond a 32-bit size are refused before any allocation; the
      exponent's accumulation does not overflow. */
   for (const char* s : { "1E99999999999999999999999", "1E-99999999999999999999999",
                          "1E4294967295" }) {
      TestCtxt t;
      char* in = t.heapText(s);
      EXPECT_EQ(rtxNR3toDecimal(&t, in), nullptr) << s;
      EXPECT_STREQ(in, s);
      EXPECT_TRUE(rtxMemHeapCheckPtr(&t, in));
   }
   /* A large but possible result is written whole. */
   TestCtxt t;
   char* out = rtxNR3toDecimal(&t, t.heapText("-1.5E100000"));
   ASSERT_NE(out, nullptr);
   // One sign, the digits 15 and 99999 zeros make 100002 characters: one of the 100000 places is
   // used up by the digit after the point.
   EXPECT_EQ(strlen(out), 100002u);
   EXPECT_EQ(strncmp(out, "-15000", 6), 0);
   EXPECT_EQ(strspn(out + 3, "0"), 100000u - 1u);
}

TEST(NR3toDecimal, AllocationFailureKeepsTheInput)
{
   TestCtxt t(true);
   char* in = t.heapText("1.5E100000");
   // Armed only after heapText has made the input, so that the failure falls on the conversion.
   failAllocReset(1, true);
   EXPECT_EQ(rtxNR3toDecimal(&t, in), nullptr);
   failAllocReset();
   EXPECT_STREQ(in, "1.5E100000");
   EXPECT_TRUE(rtxMemHeapCheckPtr(&t, in));
}
