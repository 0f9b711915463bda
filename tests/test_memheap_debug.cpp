/*
 * test_memheap_debug.cpp - the heap dump and the consistency check: exact
 * dump lines for fixed heaps, and a report and assertion for each broken
 * invariant.
 */
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

#include "deathcapture.h"
#include "rtx.h"
#include "rtxMemHeapPriv.h"
#include "rtxPrintStream.h"

using namespace zqrt_mem;

namespace {

// Gathers the printed text across callback calls, since a dump may arrive in several pieces. Tests
// clear it before each stretch of output they compare as a whole.
std::string g_out;

void collect(void*, const char* fmt, va_list ap)
{
   // One call contributes at most 511 characters, because vsnprintf cuts off whatever does not
   // fit. Each single print must stay below that for the exact comparisons to hold.
   char buf[512];
   vsnprintf(buf, sizeof buf, fmt, ap);
   g_out += buf;
}

/* Formats like the dump does, for the expected texts. */
std::string fmt(const char* f, ...)
{
   char buf[512];
   va_list ap;
   va_start(ap, f);
   vsnprintf(buf, sizeof buf, f, ap);
   va_end(ap);
   return buf;
}

ZQRTMemElem* hdr(void* p) { return elemOfData(p); }

// Gives each dump test a fresh heap and sends the global print stream into g_out. Expected lines
// are built from the live headers, so addresses and 32-bit or 64-bit sizes need no fixed text.
struct DumpFixture : ::testing::Test {
   void* heap = nullptr;
   void SetUp() override {
      ASSERT_EQ(rtxMemHeapCreate(&heap), 0);
      ASSERT_EQ(rtxSetGlobalPrintStream(collect, nullptr), 0);
      g_out.clear();
   }
   void TearDown() override {
      // The print stream is global and outlives the fixture, so the collector is detached before
      // the heap goes and later output no longer lands in g_out.
      g_PrintStream.callback = nullptr;
      g_PrintStream.userData = nullptr;
      rtxMemHeapRelease(&heap);
   }
   ZQRTMemBlk* blk() { return ((ZQRTMemHeap*)heap)->curMemBlk; }
   std::string blkLine(const ZQRTMemBlk* b, const char* maxFree) {
      return fmt("pMemBlk Mem block, ptr = %p, size = %u, nsaved = %u, maxFreeElem = %s\n",
                 (const void*)b, (b->nunits - 2u) * 8, (unsigned)b->nsaved, maxFree);
   }
   // An element's nunits includes one 8-byte unit for its header, so the printed size is the
   // rounded data size: 100 requested bytes take 13 data units and show as 104.
   std::string elemLine(const char* label, void* p, const char* tail) {
      ZQRTMemElem* e = hdr(p);
      return fmt("%s = %p, data = %p, size = %i%s\n", label, (void*)e, p,
                 (e->nunits - 1) * 8, tail);
   }
};

} // namespace

TEST_F(DumpFixture, OneBlockWithOneAllocation)
{
   char* a = (char*)rtxMemHeapAlloc(&heap, 100);
   ZQRTMemBlk* b = blk();
   // The 100-byte element takes 14 units with its header, and two more units of nunits lie outside
   // the elements. On 64-bit nunits is 4048 / 8 + 2 = 508, so the free rest has 492 units and
   // prints as 491 * 8 = 3928 bytes.
   const unsigned rest = b->nunits - 16;
   rtxMemHeapPrint(&heap);
   /* 4056 bytes of elements on 32-bit, 4048 on 64-bit. */
   EXPECT_EQ((b->nunits - 2u) * 8, 4096 - sizeof(ZQRTMemBlk) - 3 * 8);
   std::string want = blkLine(b, std::to_string((rest - 1) * 8).c_str()) +
                      elemLine("  pElem", a, ", refCnt = 1") +
                      elemLine("  pElem", a + 14 * 8, " free") + "\n\n";
   EXPECT_EQ(g_out, want);

   /* After a second allocation maxFreeElem is unknown. */
   g_out.clear();
   rtxMemHeapAlloc(&heap, 1);
   rtxMemHeapPrint(&heap);
   EXPECT_EQ(g_out.substr(0, g_out.find('\n') + 1), blkLine(b, "?"));
}

TEST_F(DumpFixture, RawBlocksAndSavedElements)
{
   // While this flag is set even a 3-byte request becomes a raw block. Raw blocks print their
   // exact byte size, 3 here, where block elements print a rounded one.
   rtxMemHeapSetFlags(&heap, RTMH_USESYSALLOC);
   char* r1 = (char*)rtxMemHeapAlloc(&heap, 3);
   char* r2 = (char*)rtxMemHeapAlloc(&heap, 70000);
   rtxMemHeapClearFlags(&heap, RTMH_USESYSALLOC);
   hdr(r2)->flags |= RTMEM_SAVED;
   rtxMemHeapAutoPtrRef(&heap, r2);
   char* a = (char*)rtxMemHeapAlloc(&heap, 16);
   char* s = (char*)rtxMemHeapAlloc(&heap, 8);
   char* c = (char*)rtxMemHeapAlloc(&heap, 8);
   // The live element s separates a from the free tail, so a stays a free element of its own and
   // gets its own line in the dump.
   rtxMemHeapFreePtr(&heap, a);
   hdr(s)->flags |= RTMEM_SAVED;
   // Setting RTMEM_SAVED by hand bypasses the block's count, so nsaved is adjusted to match;
   // otherwise the check on the next line would stop with error 14. The saved raw block r2 is not
   // counted here.
   blk()->nsaved = 1;
   rtxMemHeapCheck(&heap, "t", 1);
   rtxMemHeapPrint(&heap);
   ZQRTMemBlk* b = blk();
   std::string want =
      fmt("pRawBlk Raw mem block, ptr = %p, size = 3, refCnt = 1 \n", (void*)r1) +
      fmt("pRawBlk Raw mem block, ptr = %p, size = 70000, refCnt = 2 , saved\n", (void*)r2) +
      "\n" + blkLine(b, "?") +
      elemLine("  pElem", a, " free") +
      elemLine("  pElem", s, ", refCnt = 1, saved") +
      elemLine("  pElem", c, ", refCnt = 1") +
      elemLine("  pElem", c + 16, " free") + "\n\n";
   EXPECT_EQ(g_out, want);

   /* The null forms of the line helpers. */
   g_out.clear();
   _rtxMemPrintRawMemBlk(nullptr, "x");
   _rtxMemPrintMemBlk(nullptr, "y");
   _rtxMemPrintMemElem(b, nullptr, "z");
   _rtxMemHeapPrint("text");
   EXPECT_EQ(g_out, "x Raw mem block = NULL\ny pMemBlk = NULL\n" +
                    fmt("pMemBlk = %p: z = NULL\n", (void*)b) + "text\n");
}

TEST_F(DumpFixture, FullBlockReportsNoFreeSpace)
{
   // Leaves so little room after the block header that one 8-byte allocation fills the block. A
   // full block prints 0 for maxFreeElem, unlike the question mark for an unknown value.
   ZQUINT32 bs = (ZQUINT32)(sizeof(ZQRTMemBlk) + 6 * 8);
   rtxMemHeapSetProperty(&heap, RTMHPROP_BLOCKSIZE, &bs);
   rtxMemHeapAlloc(&heap, 8);
   _rtxMemPrintMemBlk(blk(), "pMemBlk");
   EXPECT_EQ(g_out, blkLine(blk(), "0"));
}

/* ---- the check ---- */

static const char kBroken[] =
   "Run-time assertion 'memory heap broken' failed.  Line 0, File rtxMemHeapDebug.c\n";

// Starts every check test from a known heap: three neighbouring 16-byte elements of 3 units each,
// a free tail, and one raw block. Tests damage one part of it and expect that damage to be the
// first thing reported.
struct CheckFixture : ::testing::Test {
   void* heap = nullptr;
   char *a = nullptr, *b = nullptr, *c = nullptr, *raw = nullptr;
   void SetUp() override {
      ASSERT_EQ(rtxMemHeapCreate(&heap), 0);
      a = (char*)rtxMemHeapAlloc(&heap, 16);
      b = (char*)rtxMemHeapAlloc(&heap, 16);
      c = (char*)rtxMemHeapAlloc(&heap, 16);
      // This size is above the raw-block threshold, so the element gets a raw block without
      // RTMH_USESYSALLOC.
      raw = (char*)rtxMemHeapAlloc(&heap, 600000);
      // Proves the heap consistent before any damage, so a later report can only come from what
      // the test changed.
      rtxMemHeapCheck(&heap, "t", 1);
   }
   void TearDown() override { rtxMemHeapRelease(&heap); }
   ZQRTMemBlk* blk() { return ((ZQRTMemHeap*)heap)->curMemBlk; }
   DeathResult check() {
      return runToDeath([&] { rtxMemHeapCheck(&heap, "rtxsrc/rtxTest", 42); });
   }
   std::string blkLine() {
      ZQRTMemBlk* bl = blk();
      // 0xffff marks the largest free element as unknown. Other values are units including the
      // header, so 3 would print as 16.
      std::string mf = bl->maxFreeElem == 0xffff ? "?"
                                                 : std::to_string((bl->maxFreeElem - 1u) * 8);
      return fmt("pMemBlk Mem block, ptr = %p, size = %u, nsaved = %u, maxFreeElem = %s\n",
                 (void*)bl, (bl->nunits - 2u) * 8, (unsigned)bl->nsaved, mf.c_str());
   }
};

TEST_F(CheckFixture, UnjoinedFreeElementsGiveError12)
{
   rtxMemHeapFreePtr(&heap, a);
   // Only the flag changes, so b is not merged with its free neighbour a as a real free would do.
   // The report names a, the first of the pair.
   hdr(b)->flags = RTMEM_FREE;
   DeathResult r = check();
   EXPECT_TRUE(r.exited);
   EXPECT_EQ(r.status, 255);
   EXPECT_EQ(r.out, "Memory report at rtxsrc/rtxTest, line 42\n"
                    "Error 12: free elems is not joined.\n" + blkLine() +
                    fmt("pElem = %p, data = %p, size = 16 free\n", (void*)hdr(a), (void*)a) +
                    "\n" + kBroken);
}

TEST_F(CheckFixture, WrongBeginOffGivesError13)
{
   hdr(b)->beginOff = 7;
   DeathResult r = check();
   EXPECT_TRUE(r.exited);
   EXPECT_EQ(r.status, 255);
   EXPECT_EQ(r.out, "Memory report at rtxsrc/rtxTest, line 42\n"
                    "Error 13: invalid beginOff field.\n" + blkLine() +
                    fmt("pElem = %p, data = %p, size = 16, refCnt = 1\n",
                        (void*)hdr(b), (void*)b) +
                    "\n" + kBroken);
}

TEST_F(CheckFixture, EveryBrokenInvariantHasItsError)
{
   struct Case {
      int num;
      const char* text;
      std::function<void(CheckFixture&)> corrupt;
   };
   // Each change must get past the checks that run before its own, because the first error ends
   // the run. The unit number 7 in the free-list cases is the position of b's links once b is
   // freed.
   const Case cases[] = {
      {1, "invalid MemLink", [](CheckFixture& f) {
          ZQRTMemRawBlk* r = rawBlkOfElem(hdr(f.raw));
          r->link.pnext = &r->link; }},
      {2, "absent raw block type flag", [](CheckFixture& f) { hdr(f.raw)->flags = 0; }},
      {3, "invalid code guard value", [](CheckFixture& f) { ((char*)hdr(f.raw))[2] = 0; }},
      {4, "invalid MemLink", [](CheckFixture& f) {
          f.blk()->link.pprev = (ZQRTMemLink*)f.a; }},
      {5, "invalid code guard value", [](CheckFixture& f) { unitPtr(f.blk(), 0)[3] = 1; }},
      {6, "invalid mem block size", [](CheckFixture& f) { f.blk()->nunits = 2; }},
      {7, "invalid start border elem", [](CheckFixture& f) {
          elemAt(f.blk(), 1)->flags = RTMEM_FREE; }},
      {8, "invalid end border elem", [](CheckFixture& f) {
          elemAt(f.blk(), f.blk()->nunits)->flags = RTMEM_FREE; }},
      {9, "raw flag on", [](CheckFixture& f) { hdr(f.b)->flags |= RTMEM_RAW; }},
      {10, "invalid mem elem size", [](CheckFixture& f) { hdr(f.b)->nunits = 1; }},
      {11, "pElem->nunits != pNextElem->prevOff", [](CheckFixture& f) {
          // The preceding element b has 3 units, so a prevOff of 2 disagrees with it. These two
          // numbers appear in the extra line expected for error 11.
          hdr(f.c)->prevOff = 2; }},
      {14, "invalid nsaved field", [](CheckFixture& f) { f.blk()->nsaved = 1; }},
      {15, "invalid maxFreeElem field", [](CheckFixture& f) { f.blk()->maxFreeElem = 3; }},
      {16, "broken free list", [](CheckFixture& f) {
          rtxMemHeapFreePtr(&f.heap, f.b);
          linkAt(f.blk(), 7)->nextFree = 60000; }},
      /* A consistent ring with one link more than there are free elements:
       * unit 3 (a's data) made to look like a second anchor. */
      {16, "broken free list", [](CheckFixture& f) {
          ZQRTMemBlk* bl = f.blk();
          // With b still allocated the free tail is the only free element, so the ring is just
          // anchor 0 and rest. The lines below make it 0, rest, 3, 0 with matching back links, so
          // only the number of links is wrong.
          const unsigned rest = bl->freeElemOff;
          elemAt(bl, 4)->prevOff = 0;
          linkAt(bl, 3)->nextFree = 0;
          linkAt(bl, 3)->prevFree = (ZQUINT16)rest;
          linkAt(bl, rest)->nextFree = 3;
          linkAt(bl, 0)->prevFree = 3; }},
      {17, "free list contains allocated elem", [](CheckFixture& f) {
          rtxMemHeapFreePtr(&f.heap, f.b);
          hdr(f.b)->flags = 0;
          // With its flags cleared b counts as allocated, so its beginOff is examined too. A
          // proper value is put back here, or error 13 would come before error 17.
          hdr(f.b)->beginOff = 5; }},
      {18, "invalid prevFree/nextFree", [](CheckFixture& f) {
          rtxMemHeapFreePtr(&f.heap, f.b);
          linkAt(f.blk(), 7)->prevFree = 9; }},
      {19, "free list contains not all free elems", [](CheckFixture& f) {
          rtxMemHeapFreePtr(&f.heap, f.b);
          // Takes b out of the ring while its header still says free, so the walk over the
          // elements finds one more free element than the list holds.
          ringUnlink(f.blk(), 7); }},
   };
   for (const Case& k : cases) {
      SCOPED_TRACE(k.num);
      // Rebuilds the heap by hand for every case, because the framework calls SetUp only once per
      // test. The last heap is left to the framework's own TearDown.
      TearDown();
      SetUp();
      DeathResult r = runToDeath([&] {
         // The damage is done inside the callable, together with the check that must detect it.
         k.corrupt(*this);
         rtxMemHeapCheck(&heap, "rtxsrc/rtxTest", 42);
      });
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.status, 255);
      std::string head = k.num == 11 ? "pElem->nunits = 3, pNextElem->prevOff = 2\n" : "";
      head += "Memory report at rtxsrc/rtxTest, line 42\n";
      head += fmt("Error %d: %s.\n", k.num, k.text);
      // Only the start and the end of the output are compared; the dump between them varies with
      // the case and its addresses.
      EXPECT_EQ(r.out.substr(0, head.size()), head);
      EXPECT_EQ(r.out.substr(r.out.size() - strlen(kBroken)), kBroken);
   }
}

TEST_F(CheckFixture, CheckHeapFlagRunsTheCheckFirst)
{
   rtxMemHeapSetFlags(&heap, RTMH_CHECKHEAP);
   rtxMemHeapFreePtr(&heap, b);   /* consistent heap: runs normally */
   b = (char*)rtxMemHeapAlloc(&heap, 16);
   rtxMemHeapReset(&heap);
   // After the reset a no longer points to a live element. The operations may still be given it
   // because the check fails before they use the pointer. rtxMemHeapFreeAll is expected to report
   // under the reset module's name.
   struct Op { const char* module; std::function<void()> run; } ops[] = {
      {"rtxsrc/rtxMemHeapAlloc", [&] { rtxMemHeapAlloc(&heap, 1); }},
      {"rtxsrc/rtxMemHeapFree", [&] { rtxMemHeapFreePtr(&heap, a); }},
      {"rtxsrc/rtxMemHeapRealloc", [&] { rtxMemHeapRealloc(&heap, a, 3); }},
      {"rtxsrc/rtxMemHeapReset", [&] { rtxMemHeapReset(&heap); }},
      {"rtxsrc/rtxMemHeapReset", [&] { rtxMemHeapFreeAll(&heap); }},
      {"rtxsrc/rtxMemHeapAutoPtr", [&] { rtxMemHeapAutoPtrRef(&heap, a); }},
   };
   /* The raw block was reset away; break a fresh one. */
   raw = (char*)rtxMemHeapAlloc(&heap, 600000);
   // The allocation above still had to pass the check, so the damage comes after it. From here
   // until the flag is restored, heap calls are made only through runToDeath.
   hdr(raw)->flags = 0;
   for (const Op& op : ops) {
      SCOPED_TRACE(op.module);
      DeathResult r = runToDeath(op.run);
      EXPECT_TRUE(r.exited);
      // The text stops before the line number, so edits to the library sources do not break the
      // test.
      std::string head = std::string("Memory report at ") + op.module + ", line ";
      EXPECT_EQ(r.out.substr(0, head.size()), head);
      EXPECT_NE(r.out.find("Error 2: absent raw block type flag.\n"), std::string::npos);
   }
   // Repairs the raw block first, so that clearing the flag and the release in TearDown work on a
   // consistent heap.
   hdr(raw)->flags = RTMEM_RAW;
   rtxMemHeapClearFlags(&heap, RTMH_CHECKHEAP);
}
