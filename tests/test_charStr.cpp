/*
 * Exercises the bounded string helpers against a fixed area filled with a guard character. The
 * copy, concatenate and join tests run tables of sizes and inputs, then check the returned
 * pointer, the resulting text and the bytes that had to stay untouched. A cut copy returns null
 * but leaves a terminated prefix, a refused concatenation changes nothing, and a join leaves out
 * what does not fit yet still returns its destination. The last test covers the variants that take
 * their memory from a context, including failed allocation.
 */
#include <gtest/gtest.h>
#include "stringsCtxt.h"

#include <string.h>
#include <string>

namespace {

/* A 24-byte area with a guard pattern; the function under test sees only
   the first `size` bytes. */
struct Area {
   char buf[24];
   // The guard fill must come before the copy, so that the bytes behind the terminator stay '#'.
   // The copy is unbounded, so init may have at most 23 characters.
   explicit Area(const char* init = "") { memset(buf, '#', sizeof buf); strcpy(buf, init); }
   std::string all() const { return std::string(buf, sizeof buf); }
};

} // namespace

TEST(CharStr, Copy)
{
   struct { const char* src; size_t size; size_t n; bool ok; const char* text; } cases[] = {
      { "hello", 6, 5, true, "hello" },
      { "hello", 5, 5, false, "hell" },   /* filled: cut and null */
      { "hello", 16, 3, true, "hel" },
      { "hi", 4, 4, true, "hi" },          /* stops at the NUL */
      { "", 1, 0, true, "" },
   };
   for (auto& c : cases) {
      Area a;
      char* r = rtxStrncpy(a.buf, c.size, c.src, c.n);
      EXPECT_EQ(r, c.ok ? a.buf : nullptr) << c.src << " " << c.size;
      EXPECT_STREQ(a.buf, c.text);
      // The first byte past the stated size must still be the guard. The largest size in the table
      // is 16, so this index stays inside the 24 bytes.
      EXPECT_EQ(a.buf[c.size], '#');
   }
   /* Refusals write nothing. */
   Area a;
   EXPECT_EQ(rtxStrncpy(a.buf, 4, "hello", 5), nullptr);   /* size below n */
   EXPECT_EQ(rtxStrncpy(a.buf, 0, "", 0), nullptr);
   EXPECT_EQ(rtxStrncpy(a.buf, 8, nullptr, 1), nullptr);
   EXPECT_EQ(rtxStrncpy(nullptr, 8, "x", 1), nullptr);
   // A default Area holds one NUL and 23 guards, so comparing all 24 bytes also catches a write
   // that leaves the visible text empty.
   EXPECT_EQ(a.all(), Area().all());

   /* The source need not be terminated within n bytes. */
   const char unterminated[3] = { 'a', 'b', 'c' };
   EXPECT_EQ(rtxStrncpy(a.buf, 8, unterminated, 3), a.buf);
   EXPECT_STREQ(a.buf, "abc");

   Area b;
   EXPECT_EQ(rtxStrcpy(b.buf, 5, "hello"), nullptr);
   EXPECT_STREQ(b.buf, "hell");
   EXPECT_EQ(rtxStrcpy(b.buf, 6, "hello"), b.buf);
   EXPECT_STREQ(b.buf, "hello");
   EXPECT_EQ(rtxStrcpy(b.buf, 0, "x"), nullptr);
   EXPECT_EQ(rtxStrcpy(b.buf, 5, nullptr), nullptr);
   EXPECT_EQ(rtxStrcpy(nullptr, 5, "x"), nullptr);
}

TEST(CharStr, Concatenate)
{
   struct { const char* init; size_t size; const char* src; size_t n; bool ok; } cases[] = {
      { "ab", 6, "cde", 3, true },
      { "ab", 5, "cde", 3, false },    /* room 3 is not above n */
      { "ab", 6, "cdefg", 3, true },   /* at most n bytes */
      { "ab", 6, "c", 3, true },
      { "", 2, "c", 1, true },
      { "ab", 6, "c", 0, false },
      { "abcde", 6, "x", 1, false },   /* full */
      { "ab", 3, "c", 3, false },      /* size not above n */
   };
   for (auto& c : cases) {
      Area a(c.init), before(c.init);
      char* r = rtxStrncat(a.buf, c.size, c.src, c.n);
      SCOPED_TRACE(std::string(c.init) + " + " + c.src);
      if (c.ok) {
         EXPECT_EQ(r, a.buf);
         // The expected text takes at most n bytes of src: "cdefg" with n = 3 adds "cde", and
         // "abcde" plus its NUL fills the size of 6 exactly.
         EXPECT_EQ(std::string(a.buf), std::string(c.init) + std::string(c.src).substr(0, c.n));
      }
      else {
         EXPECT_EQ(r, nullptr);
         EXPECT_EQ(a.all(), before.all());
      }
   }
   Area a("abcd");
   EXPECT_EQ(rtxStrcat(a.buf, 5, "e"), nullptr);   /* full buffer: unchanged */
   EXPECT_EQ(a.all(), Area("abcd").all());
   EXPECT_EQ(rtxStrcat(a.buf, 8, ""), nullptr);    /* empty src */
   EXPECT_EQ(rtxStrcat(a.buf, 8, "efg"), a.buf);
   EXPECT_STREQ(a.buf, "abcdefg");
   EXPECT_EQ(rtxStrcat(nullptr, 8, "x"), nullptr);
   EXPECT_EQ(rtxStrcat(a.buf, 0, "x"), nullptr);
   EXPECT_EQ(rtxStrcat(a.buf, 16, nullptr), nullptr);

   /* dest without a NUL inside destsize is never scanned past it. */
   char raw[4] = { 'w', 'x', 'y', 'z' };
   EXPECT_EQ(rtxStrncat(raw, 4, "a", 1), nullptr);
   EXPECT_EQ(memcmp(raw, "wxyz", 4), 0);
}

TEST(CharStr, Join)
{
   // A part goes in whole or not at all. Three parts of two characters need 7 bytes with the NUL,
   // so size 6 drops all of "ef" and gives "abcd".
   struct { size_t size; const char* s[5]; const char* text; } cases[] = {
      { 6, { "ab", "cd", "ef", 0, 0 }, "abcd" },
      { 7, { "ab", "cd", "ef", 0, 0 }, "abcdef" },
      { 16, { "a", "b", 0, "c", "d" }, "ab" },      /* stops at the first null */
      { 16, { "a", "b", "c", "d", "e" }, "abcde" },
      { 3, { "abc", "d", 0, 0, 0 }, "" },
      { 1, { "a", 0, 0, 0, 0 }, "" },
      { 16, { 0, "x", 0, 0, 0 }, "" },
   };
   for (auto& c : cases) {
      Area a;
      EXPECT_EQ(rtxStrJoin(a.buf, c.size, c.s[0], c.s[1], c.s[2], c.s[3], c.s[4]), a.buf);
      EXPECT_STREQ(a.buf, c.text);
      EXPECT_EQ(a.buf[c.size], '#');
   }
   EXPECT_EQ(rtxStrJoin(nullptr, 5, "a", 0, 0, 0, 0), nullptr);
}

TEST(CharStr, HeapCopyAndJoin)
{
   TestCtxt t(true);
   char* d = rtxStrdup(&t, "hello");
   ASSERT_NE(d, nullptr);
   EXPECT_STREQ(d, "hello");
   EXPECT_TRUE(rtxMemHeapCheckPtr(&t, d));
   EXPECT_EQ(rtxStrdup(&t, nullptr), nullptr);

   char* j = rtxStrDynJoin(&t, "ab", "cd", "ef", nullptr, nullptr);
   ASSERT_NE(j, nullptr);
   EXPECT_STREQ(j, "abcdef");
   /* Sized for every non-null argument, filled up to the first null one. */
   j = rtxStrDynJoin(&t, "ab", nullptr, "cdef", nullptr, "g");
   ASSERT_NE(j, nullptr);
   EXPECT_STREQ(j, "ab");
   EXPECT_EQ(rtxStrDynJoin(&t, nullptr, "x", nullptr, nullptr, nullptr), nullptr);
   // An empty first string is not the same as a null one: it yields an allocated empty string,
   // while null yields no block.
   j = rtxStrDynJoin(&t, "", nullptr, nullptr, nullptr, nullptr);
   ASSERT_NE(j, nullptr);
   EXPECT_STREQ(j, "");

   /* Allocation failure: null. */
   std::string big(100000, 'x');
   // The forced failure covers both calls below and is lifted afterwards.
   failAllocReset(1, true);
   EXPECT_EQ(rtxStrdup(&t, big.c_str()), nullptr);
   EXPECT_EQ(rtxStrDynJoin(&t, big.c_str(), "y", nullptr, nullptr, nullptr), nullptr);
   failAllocReset();
}
