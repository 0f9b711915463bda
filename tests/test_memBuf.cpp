// Growable memory buffer: growth by segments, caller's arrays, cut, trim,
// and failed growth that leaves the buffer as it was.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>

#include "ctxTest.h"
#include "rtx.h"

namespace {

using ctxtest::g_fail;

/* A context on the counting allocator that fails on request; every block
   must be back when the context is freed. */
struct MemBufTest : ctxtest::CtxFixture {
   ZQRTMEMBUF mb;
   void SetUp() override
   {
      CtxFixture::SetUp();
      // Segment size 0 selects the default of 1024. Tests wanting another size initialise again,
      // which loses nothing as long as the buffer holds no storage.
      rtxMemBufInit(&ctxt, &mb, 0);
   }
   void TearDown() override
   {
      // Failing is switched off first so that a test that stopped half-way does not affect the
      // cleanup. The buffer is then freed before the base class takes down the context its blocks
      // came from.
      g_fail = false;
      rtxMemBufFree(&mb);
      CtxFixture::TearDown();
   }
   // Copies the contents from the start index on, with an explicit length so that zero bytes are
   // kept. A null pointer gives an empty string.
   std::string data()
   {
      ZQSIZE n = 0;
      ZQOCTET* p = rtxMemBufGetDataExt(&mb, &n);
      return p != nullptr ? std::string(reinterpret_cast<char*>(p), n) : std::string();
   }
   void append(const std::string& s)
   {
      // A fatal gtest failure in a helper returns only from the helper, so the calling test
      // carries on after it.
      ASSERT_EQ(rtxMemBufAppend(&mb, reinterpret_cast<const ZQOCTET*>(s.data()),
                                static_cast<ZQSIZE>(s.size())), 0);
   }
};

} // namespace

TEST_F(MemBufTest, InitAndGrowthByWholeSegments)
{
   // Filling the structure with junk shows that the init sets the fields checked below instead of
   // relying on zeroed memory. No storage is lost, because nothing has been appended yet.
   memset(&mb, 0x5a, sizeof(mb));
   rtxMemBufInit(&ctxt, &mb, 0);
   EXPECT_EQ(mb.pctxt, &ctxt);
   EXPECT_EQ(mb.segsize, 1024u);
   EXPECT_EQ(mb.startidx | mb.usedcnt | mb.bufsize | mb.state1 | mb.state2, 0u);
   EXPECT_EQ(mb.buffer, nullptr);
   EXPECT_TRUE(mb.isDynamic);
   EXPECT_TRUE(mb.isExpandable);
   EXPECT_FALSE(mb.useSysMem);

   // Zero bytes must not trigger the first allocation.
   EXPECT_EQ(rtxMemBufAppend(&mb, nullptr, 0), 0);
   EXPECT_EQ(mb.buffer, nullptr);
   append("a");
   EXPECT_EQ(mb.bufsize, 1024u);
   // 1 + 1024 = 1025 bytes, one over the first segment, so the size goes to two segments.
   std::string more(1024, 'b');
   append(more);
   EXPECT_EQ(mb.bufsize, 2048u);
   EXPECT_EQ(data(), "a" + more);

   /* A null data pointer only reserves room. */
   EXPECT_EQ(rtxMemBufAppend(&mb, nullptr, 2000), 0);
   // 1025 + 2000 = 3025, rounded up to three segments of 1024. The used count stays at 1025.
   EXPECT_EQ(mb.bufsize, 3072u);
   EXPECT_EQ(rtxMemBufGetDataLen(&mb), 1025u);
   EXPECT_EQ(rtxMemBufPreAllocate(&mb, 0), 0);

   EXPECT_EQ(rtxMemBufSet(&mb, 'z', 3), 0);
   EXPECT_EQ(data(), "a" + more + "zzz");
   int len = 0;
   EXPECT_EQ(rtxMemBufGetData(&mb, &len), mb.buffer);
   EXPECT_EQ(len, 1028);
   EXPECT_EQ(rtxMemBufGetData(&mb, nullptr), mb.buffer);

   mb.state1 = mb.state2 = 7;
   ZQOCTET* storage = mb.buffer;
   // Reset empties the buffer but keeps its storage for reuse. It clears state1 and leaves state2
   // alone, which is why both were set to 7.
   rtxMemBufReset(&mb);
   EXPECT_EQ(mb.usedcnt, 0u);
   EXPECT_EQ(mb.state1, 0u);
   EXPECT_EQ(mb.state2, 7u);
   EXPECT_EQ(mb.buffer, storage);
   EXPECT_EQ(mb.bufsize, 3072u);
   rtxMemBufFree(&mb);
   EXPECT_EQ(mb.buffer, nullptr);
   EXPECT_EQ(mb.bufsize, 0u);
}

TEST_F(MemBufTest, SystemMemoryAndFlags)
{
   rtxMemBufInit(&ctxt, &mb, 16);
   // The setters return the previous value, so the first call gives FALSE and the second TRUE.
   EXPECT_FALSE(rtxMemBufSetUseSysMem(&mb, TRUE));
   EXPECT_TRUE(rtxMemBufSetUseSysMem(&mb, TRUE));
   append("0123456789abcdefX");
   EXPECT_EQ(mb.bufsize, 32u);
   append(std::string(20, 'y'));
   EXPECT_EQ(mb.bufsize, 48u);
   EXPECT_EQ(data(), "0123456789abcdefX" + std::string(20, 'y'));
   EXPECT_TRUE(rtxMemBufSetExpandable(&mb, FALSE));
   EXPECT_FALSE(mb.isExpandable);
   append("grows anyway");   /* the flag is not consulted */
   // 37 + 12 = 49 bytes exceed the 48 available, so this append really did need to grow.
   EXPECT_EQ(rtxMemBufGetDataLen(&mb), 49u);
   EXPECT_FALSE(rtxMemBufSetExpandable(&mb, TRUE));
}

TEST_F(MemBufTest, CallersArray)
{
   ZQOCTET array[16];
   memcpy(array, "0123456789abcdef", 16);
   // What the array already holds does not count as used: the buffer starts empty over it, and the
   // first append overwrites its beginning.
   rtxMemBufInitBuffer(&ctxt, &mb, array, sizeof(array), 16);
   EXPECT_EQ(mb.buffer, array);
   EXPECT_EQ(mb.bufsize, 16u);
   EXPECT_FALSE(mb.isDynamic);
   EXPECT_TRUE(mb.isExpandable);

   /* Fits in the array: no growth. */
   append("ABCD");
   EXPECT_EQ(mb.buffer, array);

   /* Free releases nothing it does not own. */
   rtxMemBufFree(&mb);
   // The array stays attached with its full size and only the used count drops to 0, so the buffer
   // can be filled again without a new init.
   EXPECT_EQ(mb.buffer, array);
   EXPECT_EQ(mb.bufsize, 16u);
   EXPECT_EQ(mb.usedcnt, 0u);

   append("0123456789abcdef");
   // The first append fills the array exactly. This 17th byte moves the contents to allocated
   // storage, and isDynamic turns on so that a later free releases it.
   append("g");
   EXPECT_NE(mb.buffer, array);
   EXPECT_TRUE(mb.isDynamic);
   EXPECT_EQ(mb.bufsize, 32u);
   EXPECT_EQ(data(), "0123456789abcdefg");
   // The move copies out of the caller's array and leaves its bytes as they were.
   EXPECT_EQ(std::string(reinterpret_cast<char*>(array), 16), "0123456789abcdef");
}

TEST_F(MemBufTest, AppendingItsOwnBytesAcrossAGrowth)
{
   /* The source lies in the storage that the growth moves: the bytes are
      taken from where the growth put them. */
   for (ZQBOOL sysMem : {FALSE, TRUE}) {
      SCOPED_TRACE(sysMem ? "system memory" : "heap memory");
      rtxMemBufInit(&ctxt, &mb, 16);
      rtxMemBufSetUseSysMem(&mb, sysMem);
      append("0123456789abcdef");
      // A block allocated right after the buffer's makes it likely that the growth has to move the
      // storage instead of extending it in place.
      void* blocker = sysMem ? rtxMemHeapSysAlloc(&ctxt, 16) : rtxMemHeapAlloc(&ctxt, 16);
      // The source is bytes 4 to 11, "456789ab". 16 + 8 = 24 bytes force a growth to 32, after
      // which the pointer passed in may refer to storage already given up.
      ASSERT_EQ(rtxMemBufAppend(&mb, mb.buffer + 4, 8), 0);
      EXPECT_EQ(mb.bufsize, 32u);
      EXPECT_EQ(data(), "0123456789abcdef456789ab");
      if (sysMem) rtxMemHeapSysFreePtr(&ctxt, blocker);
      else rtxMemHeapFreePtr(&ctxt, blocker);
      rtxMemBufFree(&mb);
   }
}

TEST_F(MemBufTest, ZeroSegmentSizeCannotGrow)
{
   ZQOCTET array[4];
   rtxMemBufInitBuffer(&ctxt, &mb, array, sizeof(array), 0);
   append("abcd");
   // The four bytes filled the array without growth. The fifth needs it, and with a segment size
   // of 0 there is no size to round up to, so the append is refused with the buffer unchanged.
   EXPECT_EQ(rtxMemBufAppend(&mb, reinterpret_cast<const ZQOCTET*>("e"), 1), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxErrGetStatus(&ctxt), RTXERR_INVALID_PARAM);
   EXPECT_EQ(mb.buffer, array);
   EXPECT_EQ(mb.bufsize, 4u);
   EXPECT_EQ(data(), "abcd");
}

TEST_F(MemBufTest, FailedGrowthLeavesTheBufferAsItWas)
{
   for (ZQBOOL sysMem : {FALSE, TRUE}) {
      SCOPED_TRACE(sysMem ? "system memory" : "heap memory");
      rtxMemBufInit(&ctxt, &mb, 1024);
      rtxMemBufSetUseSysMem(&mb, sysMem);

      /* First growth fails: still no storage. */
      g_fail = true;
      EXPECT_EQ(rtxMemBufAppend(&mb, reinterpret_cast<const ZQOCTET*>("x"), 1), RTXERR_NO_MEMORY);
      EXPECT_EQ(rtxErrGetStatus(&ctxt), RTXERR_NO_MEMORY);
      EXPECT_EQ(mb.buffer, nullptr);
      EXPECT_EQ(mb.bufsize, 0u);
      EXPECT_EQ(mb.usedcnt, 0u);
      // The error list is emptied here so that the count of 1 checked further down covers only the
      // failed set.
      rtxErrReset(&ctxt);

      g_fail = false;
      append("kept");
      ZQOCTET* storage = mb.buffer;

      /* A resize beyond what the heap holds fails. */
      g_fail = true;
      // 4 + 65536 bytes cannot fit the 1024 held, so a growth is attempted while the allocator
      // refuses.
      EXPECT_EQ(rtxMemBufSet(&mb, 0, 64 * 1024), RTXERR_NO_MEMORY);
      EXPECT_EQ(rtxErrGetStatus(&ctxt), RTXERR_NO_MEMORY);
      /* Recorded where growth failed, and passed up by the set. */
      ASSERT_EQ(ctxt.errInfo.list.count, 1u);
      const ZQRTErrInfo* rec = static_cast<const ZQRTErrInfo*>(ctxt.errInfo.list.head->data);
      // Two stack entries: the first from the place where growth failed, the second added by the
      // set as it returned the status.
      EXPECT_EQ(rec->stkx, 2);
      EXPECT_STREQ(rec->stack[0].module, "rtxsrc/rtxMemBuf");
      rtxErrReset(&ctxt);
      EXPECT_EQ(rtxMemBufPreAllocate(&mb, 64 * 1024), RTXERR_NO_MEMORY);
      EXPECT_EQ(rtxErrGetStatus(&ctxt), RTXERR_NO_MEMORY);
      // Same pointer, size and contents after both failures: the old storage may only be given up
      // once the new one is obtained.
      EXPECT_EQ(mb.buffer, storage);
      EXPECT_EQ(mb.bufsize, 1024u);
      EXPECT_EQ(data(), "kept");
      // Allocation must work again for the second round, which starts with a fresh buffer in
      // system memory.
      g_fail = false;
      rtxErrReset(&ctxt);
      rtxMemBufFree(&mb);
   }
}

TEST_F(MemBufTest, SizesPastThirtyTwoBitsAreRefused)
{
   /* The counts are set by hand: growth must refuse before it touches any
      storage, so the array's real size does not matter. */
   ZQOCTET array[8];
   struct Case { ZQUINT32 used; ZQUINT32 seg; ZQSIZE request; };
   // In 32 bits, 0xfffffff0 + 0x20 becomes 0x10, which would look like a small request. In the
   // second row the sum 0xffffff10 still fits, but the next multiple of 0x1000 is 0x100000000. In
   // the third, rounding 0xffffffff up to a multiple of 16 gives that same value.
   const Case cases[] = {
      { 0xfffffff0u, 16, 0x20 },          /* used + request wraps */
      { 0xffffff00u, 0x1000, 0x10 },      /* rounding up to a segment wraps */
      { 0, 16, 0xffffffffu },             /* rounds past the top */
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << c.used << " + " << c.request);
      rtxMemBufInitBuffer(&ctxt, &mb, array, c.used, c.seg);
      // Used count and size are equal, so the buffer claims to be full and every request has to go
      // through the growth check.
      mb.usedcnt = c.used;
      EXPECT_EQ(rtxMemBufPreAllocate(&mb, c.request), RTXERR_NO_MEMORY);
      // The null source means that no bytes would be copied.
      EXPECT_EQ(rtxMemBufAppend(&mb, nullptr, c.request), RTXERR_NO_MEMORY);
      EXPECT_EQ(mb.buffer, array);
      EXPECT_EQ(mb.bufsize, c.used);
      EXPECT_EQ(mb.usedcnt, c.used);
      EXPECT_FALSE(mb.isDynamic);
      rtxErrReset(&ctxt);
   }
   // Drops the pointer to the local array and the invented counts before TearDown works on the
   // buffer.
   rtxMemBufInit(&ctxt, &mb, 0);
}

TEST_F(MemBufTest, Cut)
{
   struct Case { ZQSIZE start; ZQSIZE offset; ZQSIZE n; int stat; const char* left; };
   // Offsets count from the start index: with start 2 the contents are "cdef", and cutting 2 at
   // offset 1 leaves "cf". Cutting 3 at offset 2 would end at 2 + 2 + 3 = 7, past the 6 used. In
   // the wrapping row 0xffffffff + 2 becomes 1, which a check on the plain sum would accept.
   const Case cases[] = {
      { 0, 1, 2, 0, "adef" },
      { 0, 0, 6, 0, "" },
      { 0, 6, 0, 0, "abcdef" },
      { 0, 4, 2, 0, "abcd" },
      { 0, 4, 3, RTXERR_INVALID_PARAM, "abcdef" },
      { 0, 0xffffffffu, 2, RTXERR_INVALID_PARAM, "abcdef" },   /* sum wraps */
      { 2, 1, 2, 0, "cf" },                                     /* offset from the start index */
      { 2, 2, 3, RTXERR_INVALID_PARAM, "cdef" },                /* would pass the used count */
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.start << "+" << c.offset << " n=" << c.n);
      rtxMemBufInit(&ctxt, &mb, 8);
      append("abcdef");
      // Set by hand after the append, so the used count still includes the two bytes skipped.
      mb.startidx = c.start;
      EXPECT_EQ(rtxMemBufCut(&mb, c.offset, c.n), c.stat);
      EXPECT_EQ(data(), c.left);
      // For the rows that succeed this also checks that no error was recorded.
      EXPECT_EQ(rtxErrGetStatus(&ctxt), c.stat);
      rtxErrReset(&ctxt);
      rtxMemBufFree(&mb);
   }
}

TEST_F(MemBufTest, TrimWideWhiteSpace)
{
   struct Case { std::string bytes; std::string left; };
   // Characters are byte pairs, high byte first. A pair is white when the high byte is 0 and the
   // low byte is 9 to 13 or 32. The lengths are explicit because the literals contain NULs.
   const Case cases[] = {
      { std::string("\0 \0a\0 ", 6), std::string("\0a", 2) },
      { std::string("\0\t\0\n\0\x0b\0\x0c\0\r\0 \0b\0\r", 16), std::string("\0b", 2) },
      { std::string("\0 \0 ", 4), "" },
      { "", "" },
      { std::string("\x01 \0a", 4), std::string("\x01 \0a", 4) },   /* high byte not 0 */
      { std::string("\0\x0e\0a", 4), std::string("\0\x0e\0a", 4) }, /* 0x0e is not white */
      { std::string("\0 \0", 3), std::string("\0", 1) },             /* odd last byte stays */
      { std::string("\0 ", 2), "" },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.bytes));
      rtxMemBufInit(&ctxt, &mb, 8);
      if (!c.bytes.empty()) append(c.bytes);
      // The return value is the length left after trimming, not a status.
      EXPECT_EQ(rtxMemBufTrimW(&mb), c.left.size());
      EXPECT_EQ(data(), c.left);
      rtxMemBufFree(&mb);
   }
}

TEST_F(MemBufTest, RandomOperationsAgainstAModel)
{
   const unsigned seed = 20261222;
   SCOPED_TRACE(testing::Message() << "seed " << seed);
   srand(seed);
   // Reads the byte after i, so callers must make sure that two bytes remain.
   auto wideWhite = [](const std::string& s, size_t i) {
      unsigned char lo = static_cast<unsigned char>(s[i + 1]);
      return s[i] == 0 && ((lo >= 9 && lo <= 13) || lo == 32);
   };
   for (ZQBOOL sysMem : {FALSE, TRUE}) {
      const ZQUINT32 seg = 48;
      rtxMemBufInit(&ctxt, &mb, seg);
      rtxMemBufSetUseSysMem(&mb, sysMem);
      // A plain string receives the same operations as the buffer, and the two are compared after
      // every step. The size history restarts with each kind of memory.
      std::string model;
      ZQUINT32 lastSize = 0;
      for (int step = 0; step < 3000; step++) {
         SCOPED_TRACE(step);
         int op = rand() % 100;
         if (op < 40) {
            std::string piece(static_cast<size_t>(rand() % 120), '\0');
            // About a quarter of the bytes are forced to zero and the rest come mostly from white
            // characters, so that wide white space turns up often enough at the ends for the trim
            // to have work.
            for (char& c : piece) c = static_cast<char>(rand() % 4 == 0 ? 0 : " a\t\r"[rand() % 4]);
            append(piece);
            model += piece;
         }
         else if (op < 50) {
            ZQSIZE n = static_cast<ZQSIZE>(rand() % 60);
            ZQOCTET v = static_cast<ZQOCTET>(rand());
            ASSERT_EQ(rtxMemBufSet(&mb, v, n), 0);
            model.append(n, static_cast<char>(v));
         }
         else if (op < 55) {
            // Reserving changes the capacity only, so the model stays as it is.
            ASSERT_EQ(rtxMemBufAppend(&mb, nullptr, static_cast<ZQSIZE>(rand() % 200)), 0);
         }
         else if (op < 80) {
            size_t len = model.size();
            // The offset reaches up to 2 past the end and the count may overshoot as well, which
            // mixes valid cuts with refused ones. The + 3 also keeps the divisor above zero for an
            // empty model.
            ZQSIZE off = static_cast<ZQSIZE>(rand() % (len + 3));
            ZQSIZE n = static_cast<ZQSIZE>(rand() % (len / 2 + 3));
            int expect = off + n > len ? RTXERR_INVALID_PARAM : 0;
            ASSERT_EQ(rtxMemBufCut(&mb, off, n), expect);
            if (expect == 0) model.erase(off, n);
            // A refused cut records an error in the context; it is cleared so that errors do not
            // pile up over the steps.
            rtxErrReset(&ctxt);
         }
         else if (op < 95) {
            // The front is trimmed first, then pairs are taken from the current end. With an odd
            // length those pairs are shifted by one byte against the front's.
            size_t front = 0, back = model.size();
            while (back - front >= 2 && wideWhite(model, front)) front += 2;
            while (back - front >= 2 && wideWhite(model, back - 2)) back -= 2;
            model = model.substr(front, back - front);
            ASSERT_EQ(rtxMemBufTrimW(&mb), model.size());
         }
         else {
            rtxMemBufReset(&mb);
            model.clear();
         }
         ASSERT_EQ(data(), model);
         ASSERT_LE(mb.usedcnt, mb.bufsize);
         // Also holds before the first growth, when the size is 0.
         ASSERT_EQ(mb.bufsize % seg, 0u);
         // No operation in the loop shrinks the storage, not even the reset; only the free after
         // the loop gives it up.
         ASSERT_GE(mb.bufsize, lastSize);
         lastSize = mb.bufsize;
      }
      rtxMemBufFree(&mb);
   }
}
