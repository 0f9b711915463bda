/*
 * test_memheap.cpp - the memory heap: layout of blocks and raw blocks,
 * allocation, free with merging, reallocation, reset, reference and holder
 * counts, allocation failure, the invalid-pointer hook and the dump.
 * Layout figures are computed from sizeof so that one suite holds on both
 * ABIs.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "failalloc.h"
#include "deathcapture.h"
#include "rtx.h"
#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

namespace {

const unsigned H = sizeof(ZQRTMemBlk);

/* nunits of a block of the given size. */
unsigned blkUnits(size_t size) { return (unsigned)((size - H) / 8 - 1); }

ZQRTMemElem* hdr(void* p) { return elemOfData(p); }

/* A heap on counting system functions; the destructor releases it and
 * checks that no system block is left. */
struct HeapFixture : ::testing::Test {
   FailAllocScope fa;
   void* heap = nullptr;
   void SetUp() override { ASSERT_EQ(rtxMemHeapCreate(&heap), 0); }
   void TearDown() override {
      if (heap) rtxMemHeapRelease(&heap);
      EXPECT_EQ(heap, nullptr);
      EXPECT_EQ(failAllocOutstanding(), 0);
   }
   ZQRTMemHeap* rec() { return (ZQRTMemHeap*)heap; }
   ZQRTMemBlk* blk() { return rec()->curMemBlk; }
   void check() { rtxMemHeapCheck(&heap, __FILE__, __LINE__); }
   void setFlags(ZQUINT32 f) { rtxMemHeapSetFlags(&heap, f); }
};

} // namespace

/* ---- creation, settings, properties ---- */

TEST(MemHeapCreate, RecordFieldsAndNullHandle)
{
   FailAllocScope fa;
   EXPECT_EQ(rtxMemHeapCreate(nullptr), RTXERR_INVALID_PARAM);
   void* heap = nullptr;
   ASSERT_EQ(rtxMemHeapCreate(&heap), 0);
   ZQRTMemHeap* h = (ZQRTMemHeap*)heap;
   EXPECT_EQ(h->rawBlkList.pnext, &h->rawBlkList);
   EXPECT_EQ(h->rawBlkList.pprev, &h->rawBlkList);
   EXPECT_EQ(h->curMemBlk, nullptr);
   EXPECT_EQ(h->defBlkSize, 4096u);
   EXPECT_EQ(h->refCnt, 1u);
   EXPECT_EQ(h->flags, RTMH_FREEHEAPREC);
   EXPECT_EQ(h->allocFunc, &failAllocMalloc);
   EXPECT_EQ(h->reallocFunc, &failAllocRealloc);
   EXPECT_EQ(h->freeFunc, &failAllocFree);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&heap));
   rtxMemHeapRelease(&heap);
   EXPECT_EQ(heap, nullptr);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST(MemHeapCreate, FailureLeavesHandleAlone)
{
   FailAllocScope fa(1);
   void* heap = nullptr;
   EXPECT_EQ(rtxMemHeapCreate(&heap), RTXERR_NO_MEMORY);
   EXPECT_EQ(heap, nullptr);
   failAllocReset(1);
   EXPECT_EQ(rtxMemHeapCreateExt(&heap, failAllocMalloc, nullptr, failAllocFree),
             RTXERR_NO_MEMORY);
   EXPECT_EQ(heap, nullptr);
   EXPECT_EQ(rtxMemHeapCreateExt(&heap, failAllocMalloc, nullptr, nullptr),
             RTXERR_INVALID_PARAM);
   EXPECT_EQ(heap, nullptr);
   failAllocReset(1);
   /* Allocation through a handle holding null creates the heap first. */
   EXPECT_EQ(rtxMemHeapAlloc(&heap, 10), nullptr);
   failAllocReset(1);
   EXPECT_EQ(rtxMemHeapSysAlloc(&heap, 10), nullptr);
   EXPECT_EQ(heap, nullptr);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST(MemHeapCreate, SettingsAreCopiedAtCreation)
{
   FailAllocScope fa;
   EXPECT_EQ(rtxMemGetDefBlkSize(), 4096u);
   rtxMemSetDefBlkSize(8192);
   void* heap = nullptr;
   ASSERT_EQ(rtxMemHeapCreateExt(&heap, failAllocMalloc, nullptr, failAllocFree), 0);
   rtxMemSetDefBlkSize(4096);
   ZQRTMemHeap* h = (ZQRTMemHeap*)heap;
   EXPECT_EQ(h->defBlkSize, 8192u);
   EXPECT_EQ(h->reallocFunc, nullptr);
   EXPECT_EQ(rtxMemHeapGetDefBlkSize(&heap), 8192u);
   EXPECT_EQ(rtxMemHeapGetDefBlkSize(nullptr), 4096u);

   ZQUINT32 v = 1024;
   rtxMemHeapSetProperty(&heap, RTMHPROP_BLOCKSIZE, &v);
   EXPECT_EQ(h->defBlkSize, 1024u);
   v = RTMH_CHECKPTR | RTMH_FREEEMPTYBLOCKS;
   rtxMemHeapSetProperty(&heap, RTMHPROP_SETFLAGS, &v);
   EXPECT_EQ(h->flags, RTMH_FREEHEAPREC | RTMH_CHECKPTR | RTMH_FREEEMPTYBLOCKS);
   v = RTMH_CHECKPTR;
   rtxMemHeapSetProperty(&heap, RTMHPROP_CLEARFLAGS, &v);
   EXPECT_EQ(h->flags, RTMH_FREEHEAPREC | RTMH_FREEEMPTYBLOCKS);
   rtxMemHeapSetProperty(&heap, 99, &v);
   rtxMemHeapSetProperty(&heap, RTMHPROP_SETFLAGS, nullptr);
   rtxMemHeapSetProperty(nullptr, RTMHPROP_SETFLAGS, &v);
   rtxMemHeapClearFlags(&heap, RTMH_FREEEMPTYBLOCKS);
   rtxMemHeapSetFlags(&heap, RTMH_CHECKHEAP);
   EXPECT_EQ(h->flags, RTMH_FREEHEAPREC | RTMH_CHECKHEAP);
   EXPECT_EQ(h->defBlkSize, 1024u);
   rtxMemHeapRelease(&heap);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

/* ---- allocation and layout ---- */

TEST_F(HeapFixture, FirstAllocationLaysOutTheBlock)
{
   char* a = (char*)rtxMemHeapAlloc(&heap, 100);
   ASSERT_NE(a, nullptr);
   EXPECT_EQ(failAllocCalls(), 2);   /* record and one block */
   ZQRTMemBlk* b = blk();
   ASSERT_NE(b, nullptr);
   EXPECT_EQ(b->link.pnext, &b->link);
   const unsigned n = blkUnits(4096);
   EXPECT_EQ(b->nunits, n);
   EXPECT_EQ(n, sizeof(void*) == 4 ? 509u : 508u);
   EXPECT_EQ(a, (char*)b + H + 2 * 8 + 8);
   EXPECT_EQ((uintptr_t)a % 8, 0u);

   EXPECT_TRUE(rtxMemHeapCheckCode(hdr(a)));
   EXPECT_EQ(memcmp(unitPtr(b, 0), "\xED\xED\xED\xED", 4), 0);
   ZQRTMemElem* sb = elemAt(b, 1);
   EXPECT_EQ(sb->nunits, 0u); EXPECT_EQ(sb->prevOff, 0u); EXPECT_EQ(sb->flags, 0u);

   ZQRTMemElem* e = hdr(a);
   EXPECT_EQ(e->nunits, 14u);
   EXPECT_EQ(e->prevOff, 1u);
   EXPECT_EQ(e->beginOff, 2u);
   EXPECT_EQ(e->flags, 0u);
   EXPECT_EQ(e->refcnt, 1u);
   ZQRTMemElem* f = nextElem(e);
   EXPECT_EQ(f, elemAt(b, 16));
   EXPECT_EQ(f->flags, RTMEM_FREE);
   EXPECT_EQ(f->nunits, n - 16);
   EXPECT_EQ(f->prevOff, 14u);
   EXPECT_EQ(elemAt(b, n)->prevOff, n - 16);
   EXPECT_EQ(b->maxFreeElem, n - 16);
   EXPECT_EQ(b->freeElemOff, n - 1);
   EXPECT_EQ(linkAt(b, 0)->nextFree, n - 1);
   EXPECT_EQ(linkAt(b, 0)->prevFree, n - 1);
   EXPECT_EQ(linkAt(b, n - 1)->nextFree, 0u);
   EXPECT_EQ(linkAt(b, n - 1)->prevFree, 0u);
   EXPECT_EQ(b->nsaved, 0u);

   /* Later allocations are carved from the front of the free element. */
   char* c = (char*)rtxMemHeapAlloc(&heap, 0);
   EXPECT_EQ(c, a + 14 * 8);
   EXPECT_EQ(hdr(c)->nunits, 2u);
   EXPECT_EQ(hdr(c)->beginOff, 16u);
   EXPECT_EQ(failAllocCalls(), 2);
   EXPECT_EQ(rtxMemHeapGetMemBlk(hdr(c)), b);
   EXPECT_EQ(rtxMemHeapGetPrevElem(hdr(c)), hdr(a));
   EXPECT_EQ(rtxMemHeapGetNextElem(hdr(a)), hdr(c));
   ZQRTMemElem* rest = nextElem(hdr(c));
   EXPECT_EQ(rtxMemHeapGetFreeLink(rest), linkAt(b, n - 1));
   EXPECT_EQ(rtxMemHeapGetFreeElem(linkAt(b, n - 1)), rest);
   EXPECT_EQ(rtxMemHeapGetFreeElem(linkAt(b, 0)), nullptr);
   EXPECT_EQ(rtxMemHeapGetNextFree(b, linkAt(b, 0)), linkAt(b, n - 1));
   EXPECT_EQ(rtxMemHeapGetPrevFree(b, linkAt(b, n - 1)), linkAt(b, 0));
   EXPECT_FALSE(rtxMemHeapIsEmpty(&heap));
   check();
}

TEST_F(HeapFixture, RequestSizesMapToUnitsOrRawBlocks)
{
   struct Case { size_t n; unsigned units; bool raw; } cases[] = {
      {0, 2, false}, {1, 2, false}, {8, 2, false}, {9, 3, false},
      {100, 14, false}, {524256, 65533, false}, {524257, 0, true},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.n);
      void* p = rtxMemHeapAlloc(&heap, c.n);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ((uintptr_t)p % 8, 0u);
      ZQRTMemElem* e = hdr(p);
      if (c.raw) {
         EXPECT_EQ(e->flags, RTMEM_RAW);
         EXPECT_EQ(e->beginOff, 0u);
         EXPECT_EQ(rtxMemHeapGetRawMemBlk(e)->size, c.n);
         EXPECT_TRUE(rtxMemHeapCheckCode(e));
      } else {
         EXPECT_EQ(e->flags, 0u);
         EXPECT_EQ(e->nunits, c.units);
      }
      memset(p, 0xA5, c.n);
      check();
      EXPECT_TRUE(rtxMemHeapCheckPtr(&heap, p));
      EXPECT_EQ(rtxMemHeapFreePtr(&heap, p), 0);
      EXPECT_FALSE(rtxMemHeapCheckPtr(&heap, p));
      check();
   }
}

TEST_F(HeapFixture, SizesThatOverflowFailCleanly)
{
   char* p = (char*)rtxMemHeapAlloc(&heap, 10);
   memcpy(p, "keep", 5);
   for (size_t n : {(size_t)-1, (size_t)UINT32_MAX, (size_t)UINT32_MAX - 8}) {
      SCOPED_TRACE(n);
      EXPECT_EQ(rtxMemHeapAlloc(&heap, n), nullptr);
      EXPECT_EQ(rtxMemHeapRealloc(&heap, p, n), nullptr);
      EXPECT_STREQ(p, "keep");
   }
   rtxMemHeapSetFlags(&heap, RTMH_USESYSALLOC);
   char* r = (char*)rtxMemHeapAlloc(&heap, 10);
   memcpy(r, "raw", 4);
   EXPECT_EQ(rtxMemHeapRealloc(&heap, r, (size_t)-1), nullptr);
   EXPECT_STREQ(r, "raw");
   check();
}

TEST_F(HeapFixture, LargeElementsGetBlocksOfRoundedOrCappedSize)
{
   /* A 5000-byte element needs more than a default block: two of them. */
   void* p = rtxMemHeapAlloc(&heap, 5000);
   ASSERT_NE(p, nullptr);
   EXPECT_EQ(blk()->nunits, blkUnits(8192));
   /* The largest carved element gets a block at the cap, with no free rest. */
   void* q = rtxMemHeapAlloc(&heap, 524256);
   ASSERT_NE(q, nullptr);
   ZQRTMemBlk* cap = blk();
   EXPECT_EQ(cap->nunits, 65535u);
   EXPECT_EQ(hdr(q)->nunits, 65533u);
   EXPECT_EQ(cap->maxFreeElem, 0u);
   EXPECT_EQ(cap->freeElemOff, 0u);
   /* The new block went in before the old current one. */
   EXPECT_EQ(cap->link.pnext, &blkOfElem(hdr(p))->link);
   EXPECT_EQ(cap->link.pprev, &blkOfElem(hdr(p))->link);
   check();
}

TEST_F(HeapFixture, BlockSizeRuleAndSpareUnit)
{
   ZQUINT32 bs = 64;
   rtxMemHeapSetProperty(&heap, RTMHPROP_BLOCKSIZE, &bs);
   /* need units + guard + two borders + one spare, rounded up to 64 bytes. */
   for (unsigned need = 2; need < 12; need++) {
      SCOPED_TRACE(need);
      size_t bytes = H + (need + 4) * 8;
      size_t size = bytes < 64 ? 64 : (bytes + 63) / 64 * 64;
      void* p = rtxMemHeapAlloc(&heap, (need - 1) * 8);
      ASSERT_NE(p, nullptr);
      ZQRTMemBlk* b = blk();
      ASSERT_EQ(b->nunits, blkUnits(size));
      unsigned r = b->nunits - need - 2;
      if (r >= 2) {
         EXPECT_EQ(hdr(p)->nunits, need);
         EXPECT_EQ(b->maxFreeElem, r);
      } else {
         /* A one-unit remainder goes with the element. */
         EXPECT_EQ(hdr(p)->nunits, need + r);
         EXPECT_EQ(b->maxFreeElem, 0u);
         EXPECT_EQ(b->freeElemOff, 0u);
      }
      check();
      rtxMemHeapFreeAll(&heap);
   }
}

TEST_F(HeapFixture, CarvingTakesAOneUnitRemainder)
{
   void* a = rtxMemHeapAlloc(&heap, 8);       /* 2 units */
   void* sep = rtxMemHeapAlloc(&heap, 8);
   void* b = rtxMemHeapAlloc(&heap, 16);      /* 3 units */
   void* sep2 = rtxMemHeapAlloc(&heap, 8);
   (void)sep; (void)sep2;
   rtxMemHeapFreePtr(&heap, b);
   /* Free 3 units, request 2: the spare unit goes with it and the link leaves
    * the ring. */
   void* c = rtxMemHeapAlloc(&heap, 8);
   EXPECT_EQ(c, b);
   EXPECT_EQ(hdr(c)->nunits, 3u);
   rtxMemHeapFreePtr(&heap, a);
   check();
}

TEST_F(HeapFixture, NextFitPrefersTheSmallerOfTwoNeighbouringFits)
{
   std::vector<char*> p;
   /* 6- and 2-unit elements alternating from unit 2: p2 at 10, p4 at 18. */
   for (int i = 0; i < 8; i++) p.push_back((char*)rtxMemHeapAlloc(&heap, i % 2 ? 8 : 40));
   ZQRTMemBlk* bl = blk();
   const unsigned rest = bl->freeElemOff;
   rtxMemHeapFreePtr(&heap, p[2]);
   rtxMemHeapFreePtr(&heap, p[4]);
   /* Ring: rest -> p4 -> p2 -> anchor -> rest. */
   EXPECT_EQ(linkAt(bl, rest)->nextFree, 23u);
   EXPECT_EQ(linkAt(bl, 23)->nextFree, 15u);
   EXPECT_EQ(linkAt(bl, 15)->nextFree, 0u);

   /* The rest fits, but p4 behind it fits and is smaller. */
   char* q = (char*)rtxMemHeapAlloc(&heap, 24);
   EXPECT_EQ(q, p[4]);
   EXPECT_EQ(hdr(q)->nunits, 4u);
   EXPECT_EQ(ownerSize(bl, 23), 2u);          /* 2 units left, link kept */
   EXPECT_EQ(bl->freeElemOff, rest);
   EXPECT_EQ(bl->maxFreeElem, RTXMEM_MAXFREE_UNKNOWN);
   check();
   /* p4's rest is too small now: the front of the rest is taken. */
   char* q2 = (char*)rtxMemHeapAlloc(&heap, 24);
   EXPECT_EQ(q2, p[7] + 16);
   check();

   /* A search that starts at the anchor moves the start link to the first
    * fitting link when it takes the smaller one behind it. */
   bl->freeElemOff = 0;
   ASSERT_EQ(linkAt(bl, 0)->nextFree, rest);
   char* q3 = (char*)rtxMemHeapAlloc(&heap, 8);   /* p4's 2-unit rest */
   EXPECT_EQ(q3, p[4] + 32);
   EXPECT_EQ(bl->freeElemOff, rest);
   EXPECT_EQ(linkAt(bl, rest)->nextFree, 15u);
   check();
}

/* Once the first blocks are full a fresh heap sends requests straight to
 * a new block; space given back in one of the full blocks must be found
 * again, whichever call gives it back. */
TEST_F(HeapFixture, SpaceFreedInAFullBlockIsFoundAgain)
{
   const struct {
      const char* how;
      void* (*giveBack)(void* heap, void* const* p);   /* returns the room */
   } cases[] = {
      {"free", [](void* h, void* const* p) {
          for (int k = 1; k <= 16; k++) rtxMemHeapFreePtr(h, p[k]);
          return p[1];
       }},
      {"unref", [](void* h, void* const* p) {
          for (int k = 1; k <= 16; k++) rtxMemHeapAutoPtrUnref(h, p[k]);
          return p[1];
       }},
      {"shrink", [](void* h, void* const* p) {
          rtxMemHeapRealloc(h, p[0], 8);
          return (void*)((char*)p[0] + 16);
       }},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.how);
      /* A 1500-byte element and 120-byte ones (16 units) over many blocks,
       * the current one left with less than a 1400-byte request needs. */
      std::vector<void*> ptrs{rtxMemHeapAlloc(&heap, 1500)};
      ZQRTMemBlk* firstBlk = blk();
      while (ptrs.size() < 200 || ownerSize(blk(), blk()->freeElemOff) >= 177)
         ptrs.push_back(rtxMemHeapAlloc(&heap, 120));
      ASSERT_NE(blk(), firstBlk);
      ASSERT_EQ(blkOfElem(hdr(ptrs[16])), firstBlk);
      void* room = c.giveBack(&heap, ptrs.data());
      long calls = failAllocCalls();
      EXPECT_EQ(rtxMemHeapAlloc(&heap, 1400), room);
      EXPECT_EQ(failAllocCalls(), calls);
      check();
      rtxMemHeapFreeAll(&heap);
   }
}

TEST_F(HeapFixture, UseSysAllocMakesEveryAllocationRaw)
{
   setFlags(RTMH_USESYSALLOC);
   void* a = rtxMemHeapAlloc(&heap, 1);
   void* b = rtxMemHeapAlloc(&heap, 0);
   ASSERT_TRUE(a && b);
   EXPECT_EQ(blk(), nullptr);
   ZQRTMemRawBlk* ra = rtxMemHeapGetRawMemBlk(hdr(a));
   ZQRTMemRawBlk* rb = rtxMemHeapGetRawMemBlk(hdr(b));
   EXPECT_EQ((char*)a, (char*)ra + ZQRT_MEMRAWBLK_HDRSIZE);
   EXPECT_EQ(ZQRT_MEMRAWBLK_HDRSIZE % 8, 0u);
   /* Linked at the end of the raw ring. */
   EXPECT_EQ(rec()->rawBlkList.pnext, &ra->link);
   EXPECT_EQ(ra->link.pnext, &rb->link);
   EXPECT_EQ(rec()->rawBlkList.pprev, &rb->link);
   EXPECT_EQ(memcmp(hdr(a), "\xED\xED\xED\xED", 4), 0);
   EXPECT_EQ(hdr(a)->refcnt, 1u);
   check();
}

TEST_F(HeapFixture, SysMemoryIsUntracked)
{
   void* p = rtxMemHeapSysAllocZ(&heap, 32);
   ASSERT_NE(p, nullptr);
   EXPECT_TRUE(rtxMemIsZero(p, 32));
   EXPECT_TRUE(rtxMemHeapIsEmpty(&heap));
   p = rtxMemHeapSysRealloc(&heap, p, 64);
   ASSERT_NE(p, nullptr);
   rtxMemHeapReset(&heap);
   rtxMemHeapFreeAll(&heap);
   EXPECT_EQ(failAllocOutstanding(), 2);
   rtxMemHeapSysFreePtr(&heap, p);
   rtxMemHeapSysFreePtr(&heap, nullptr);
   rtxMemHeapSysFreePtr(nullptr, p);
   EXPECT_EQ(rtxMemHeapSysRealloc(nullptr, p, 1), nullptr);
   EXPECT_EQ(rtxMemHeapSysAlloc(nullptr, 1), nullptr);
}

TEST(MemHeapMisc, NullHandlesAndZeroTest)
{
   EXPECT_EQ(rtxMemHeapAlloc(nullptr, 1), nullptr);
   EXPECT_TRUE(rtxMemHeapIsEmpty(nullptr));
   EXPECT_FALSE(rtxMemHeapCheckPtr(nullptr, "x"));
   void* none = nullptr;
   EXPECT_EQ(rtxMemHeapFreePtr(&none, (void*)"x"), RTXERR_NULL_POINTER);
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(nullptr, (void*)"x"), RTXERR_NULL_POINTER);
   EXPECT_EQ(rtxMemHeapAutoPtrRef(&none, (void*)"x"), nullptr);
   EXPECT_EQ(rtxMemHeapRealloc(&none, nullptr, 4), nullptr);
   rtxMemHeapReset(&none);
   rtxMemHeapFreeAll(nullptr);
   rtxMemHeapAddRef(&none);
   rtxMemHeapRelease(&none);
   rtxMemHeapCheck(&none, "m", 1);
   rtxMemHeapPrint(nullptr);
   rtxMemSetDebugPrintStream(nullptr);
   const unsigned char z[3] = {0, 0, 0}, nz[3] = {0, 0, 1};
   EXPECT_TRUE(rtxMemIsZero(z, 3));
   EXPECT_TRUE(rtxMemIsZero(nz, 0));
   EXPECT_FALSE(rtxMemIsZero(nz, 3));
}

TEST(MemHeapMisc, AllocationThroughAContextCreatesTheHeap)
{
   FailAllocScope fa;
   ZQCTXT ctxt;
   memset(&ctxt, 0, sizeof ctxt);
   char* p = (char*)rtxMemAllocZ(&ctxt, 20);
   ASSERT_NE(p, nullptr);
   ASSERT_NE(ctxt.pMemHeap, nullptr);
   EXPECT_TRUE(rtxMemIsZero(p, 20));
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, p));
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, p + 8));
   rtxMemFreePtr(&ctxt, p);
   EXPECT_FALSE(rtxMemHeapIsEmpty(&ctxt));
   rtxMemHeapRelease(&ctxt);
   EXPECT_EQ(ctxt.pMemHeap, nullptr);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

/* ---- free and merging ---- */

TEST_F(HeapFixture, FreeMergesWithBothNeighbours)
{
   char* a = (char*)rtxMemHeapAlloc(&heap, 24);   /* 4 units at 2 */
   char* b = (char*)rtxMemHeapAlloc(&heap, 40);   /* 6 units at 6 */
   char* c = (char*)rtxMemHeapAlloc(&heap, 8);    /* 2 units at 12 */
   ZQRTMemBlk* bl = blk();
   const unsigned n = bl->nunits;
   const unsigned rest = n - 14;
   unsigned startLink = bl->freeElemOff;
   EXPECT_EQ(startLink, n - 1);
   /* Allocation leaves maxFreeElem unknown; make it exact to watch it. */
   EXPECT_EQ(bl->maxFreeElem, RTXMEM_MAXFREE_UNKNOWN);
   bl->maxFreeElem = (ZQUINT16)rest;

   /* b: no free neighbour, its link goes in right after the start link. */
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, b), 0);
   EXPECT_EQ(hdr(b)->flags, RTMEM_FREE);
   EXPECT_EQ(linkAt(bl, startLink)->nextFree, 11u);
   EXPECT_EQ(linkAt(bl, 11)->prevFree, startLink);
   EXPECT_EQ(linkAt(bl, 11)->nextFree, 0u);
   EXPECT_EQ(bl->maxFreeElem, rest);   /* 6 is smaller than the rest */
   check();

   /* a: absorbs b, the link stays in b's last unit. */
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, a), 0);
   EXPECT_EQ(hdr(a)->nunits, 10u);
   EXPECT_EQ(hdr(a)->flags, RTMEM_FREE);
   EXPECT_EQ(hdr(c)->prevOff, 10u);
   EXPECT_EQ(linkAt(bl, startLink)->nextFree, 11u);
   check();

   /* c: joins a+b before and the rest after into one free element. */
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, c), 0);
   EXPECT_EQ(hdr(a)->nunits, n - 2);
   EXPECT_EQ(elemAt(bl, n)->prevOff, n - 2);
   EXPECT_EQ(bl->freeElemOff, n - 1);
   EXPECT_EQ(linkAt(bl, 0)->nextFree, n - 1);
   EXPECT_EQ(bl->maxFreeElem, n - 2);
   check();
   EXPECT_FALSE(rtxMemHeapIsEmpty(&heap));
}

TEST_F(HeapFixture, FreeIntoAPreviousFreeElementMovesItsLink)
{
   void* a = rtxMemHeapAlloc(&heap, 24);
   void* b = rtxMemHeapAlloc(&heap, 24);
   void* c = rtxMemHeapAlloc(&heap, 24);
   (void)c;
   ZQRTMemBlk* bl = blk();
   rtxMemHeapFreePtr(&heap, a);
   /* a's link (unit 5) is the only one besides the rest. */
   EXPECT_EQ(linkAt(bl, bl->freeElemOff)->nextFree, 5u);
   rtxMemHeapFreePtr(&heap, b);
   EXPECT_EQ(hdr(a)->nunits, 8u);
   EXPECT_EQ(linkAt(bl, bl->freeElemOff)->nextFree, 9u);
   EXPECT_EQ(linkAt(bl, 9)->prevFree, bl->freeElemOff);
   EXPECT_EQ(linkAt(bl, 0)->prevFree, 9u);
   check();
}

TEST_F(HeapFixture, FreeEmptyBlocksGivesTheLastBlockBack)
{
   setFlags(RTMH_FREEEMPTYBLOCKS);
   void* a = rtxMemHeapAlloc(&heap, 24);
   void* b = rtxMemHeapAlloc(&heap, 40);
   void* c = rtxMemHeapAlloc(&heap, 8);
   rtxMemHeapFreePtr(&heap, b);
   rtxMemHeapFreePtr(&heap, a);
   EXPECT_NE(blk(), nullptr);
   rtxMemHeapFreePtr(&heap, c);
   EXPECT_EQ(blk(), nullptr);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&heap));
   EXPECT_EQ(failAllocOutstanding(), 1);   /* the record */

   /* With two blocks, freeing the current one makes its successor current. */
   void* big1 = rtxMemHeapAlloc(&heap, 4000);
   void* big2 = rtxMemHeapAlloc(&heap, 4000);
   ZQRTMemBlk* b1 = blkOfElem(hdr(big1));
   EXPECT_EQ(blk(), blkOfElem(hdr(big2)));
   rtxMemHeapFreePtr(&heap, big2);
   EXPECT_EQ(blk(), b1);
   EXPECT_EQ(b1->link.pnext, &b1->link);
   check();
}

TEST_F(HeapFixture, DoubleFreeIsHarmless)
{
   void* a = rtxMemHeapAlloc(&heap, 16);
   void* keep = rtxMemHeapAlloc(&heap, 16);
   (void)keep;
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, a), 0);
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, a), 0);
   check();
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, nullptr), RTXERR_NULL_POINTER);
}

/* ---- reference counts ---- */

TEST_F(HeapFixture, AutoPtrCounts)
{
   for (ZQUINT32 sys : {0u, (unsigned)RTMH_USESYSALLOC}) {
      SCOPED_TRACE(sys);
      rtxMemHeapSetFlags(&heap, sys);
      char* p = (char*)rtxMemHeapAlloc(&heap, 30);
      strcpy(p, "shared");
      EXPECT_EQ(rtxMemHeapAutoPtrRef(&heap, p), p);
      EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&heap, p), 2);
      EXPECT_EQ(rtxMemHeapFreePtr(&heap, p), 1);
      EXPECT_STREQ(p, "shared");
      EXPECT_TRUE(rtxMemHeapCheckPtr(&heap, p));
      EXPECT_EQ(rtxMemHeapAutoPtrUnref(&heap, p), 0);
      EXPECT_FALSE(rtxMemHeapCheckPtr(&heap, p));
      rtxMemHeapClearFlags(&heap, sys);
   }
   char* q = (char*)rtxMemHeapAlloc(&heap, 8);
   void* keep = rtxMemHeapAlloc(&heap, 8);
   (void)keep;
   for (int i = 1; i < 255; i++) ASSERT_EQ(rtxMemHeapAutoPtrRef(&heap, q), q);
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&heap, q), 255);
   EXPECT_EQ(rtxMemHeapAutoPtrRef(&heap, q), nullptr);
   for (int i = 254; i >= 0; i--) ASSERT_EQ(rtxMemHeapFreePtr(&heap, q), i);
   /* A free element cannot be referenced again. */
   EXPECT_EQ(rtxMemHeapAutoPtrRef(&heap, q), nullptr);
   check();
}

/* ---- reallocation ---- */

TEST_F(HeapFixture, ReallocInPlace)
{
   char* a = (char*)rtxMemHeapAlloc(&heap, 40);   /* 6 units */
   char* b = (char*)rtxMemHeapAlloc(&heap, 8);
   memcpy(a, "0123456789", 10);
   /* Same unit count. */
   EXPECT_EQ(rtxMemHeapRealloc(&heap, a, 33), a);
   EXPECT_EQ(hdr(a)->nunits, 6u);
   /* One unit less with a non-free neighbour: nothing changes. */
   EXPECT_EQ(rtxMemHeapRealloc(&heap, a, 32), a);
   EXPECT_EQ(hdr(a)->nunits, 6u);
   /* Two units less: the tail becomes free, after the start link. */
   ZQRTMemBlk* bl = blk();
   unsigned start = bl->freeElemOff;
   EXPECT_EQ(rtxMemHeapRealloc(&heap, a, 24), a);
   EXPECT_EQ(hdr(a)->nunits, 4u);
   EXPECT_EQ(nextElem(hdr(a))->flags, RTMEM_FREE);
   EXPECT_EQ(linkAt(bl, start)->nextFree, 7u);
   EXPECT_EQ(hdr(b)->prevOff, 2u);
   check();
   /* Grow back into the free tail: it is used up whole (r = 0 not possible:
    * o + 2 > need only for need 5, leaving a one-unit rest taken along). */
   EXPECT_EQ(rtxMemHeapRealloc(&heap, a, 32), a);
   EXPECT_EQ(hdr(a)->nunits, 6u);
   EXPECT_EQ(hdr(b)->prevOff, 6u);
   check();
   /* Grow b into the big rest after it, which shrinks from the front. */
   unsigned restBefore = nextElem(hdr(b))->nunits;
   EXPECT_EQ(rtxMemHeapRealloc(&heap, b, 800), b);
   EXPECT_EQ(hdr(b)->nunits, 101u);
   EXPECT_EQ(nextElem(hdr(b))->nunits, restBefore + 2 - 101);
   /* Shrink b with a free next element: the tail joins it. */
   EXPECT_EQ(rtxMemHeapRealloc(&heap, b, 8), b);
   EXPECT_EQ(hdr(b)->nunits, 2u);
   EXPECT_EQ(nextElem(hdr(b))->nunits, restBefore);
   EXPECT_EQ(memcmp(a, "0123456789", 10), 0);
   check();
}

TEST_F(HeapFixture, ReallocMovesAndCopies)
{
   char* a = (char*)rtxMemHeapAlloc(&heap, 16);
   char* b = (char*)rtxMemHeapAlloc(&heap, 16);
   memcpy(a, "abcdefghijklmnop", 16);
   char* a2 = (char*)rtxMemHeapRealloc(&heap, a, 64);
   ASSERT_NE(a2, nullptr);
   EXPECT_NE(a2, a);
   EXPECT_EQ(memcmp(a2, "abcdefghijklmnop", 16), 0);
   EXPECT_EQ(hdr(a)->flags, RTMEM_FREE);
   check();

   /* A shared element moves; the old one keeps the other owner's data. */
   rtxMemHeapAutoPtrRef(&heap, b);
   memcpy(b, "shared", 7);
   char* b2 = (char*)rtxMemHeapRealloc(&heap, b, 8);
   ASSERT_NE(b2, nullptr);
   EXPECT_NE(b2, b);
   EXPECT_STREQ(b2, "shared");
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&heap, b), 1);
   EXPECT_STREQ(b, "shared");
   check();

   /* Beyond the in-place limit the data moves to a raw block, and back. */
   char* big = (char*)rtxMemHeapRealloc(&heap, a2, 600000);
   ASSERT_NE(big, nullptr);
   EXPECT_EQ(hdr(big)->flags, RTMEM_RAW);
   EXPECT_EQ(memcmp(big, "abcdefghijklmnop", 16), 0);
   char* big2 = (char*)rtxMemHeapRealloc(&heap, big, 700000);
   ASSERT_NE(big2, nullptr);
   EXPECT_EQ(rtxMemHeapGetRawMemBlk(hdr(big2))->size, 700000u);
   EXPECT_EQ(memcmp(big2, "abcdefghijklmnop", 16), 0);
   check();

   /* Null pointer allocates; size 0 frees. */
   void* n = rtxMemHeapRealloc(&heap, nullptr, 10);
   ASSERT_NE(n, nullptr);
   EXPECT_EQ(rtxMemHeapRealloc(&heap, n, 0), nullptr);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&heap, n));
   check();
}

TEST(MemHeapRealloc, RawWithoutReallocFunction)
{
   FailAllocScope fa;
   void* heap = nullptr;
   ASSERT_EQ(rtxMemHeapCreateExt(&heap, failAllocMalloc, nullptr, failAllocFree), 0);
   rtxMemHeapSetFlags(&heap, RTMH_USESYSALLOC);
   char* p = (char*)rtxMemHeapAlloc(&heap, 5);
   memcpy(p, "hello", 5);
   hdr(p)->flags |= RTMEM_SAVED;
   char* q = (char*)rtxMemHeapRealloc(&heap, p, 3000);
   ASSERT_NE(q, nullptr);
   EXPECT_EQ(memcmp(q, "hello", 5), 0);
   /* The copy is saved too and outlives a reset. */
   EXPECT_EQ(hdr(q)->flags, RTMEM_RAW | RTMEM_SAVED);
   ZQRTMemHeap* h = (ZQRTMemHeap*)heap;
   EXPECT_EQ(h->rawBlkList.pnext, &rtxMemHeapGetRawMemBlk(hdr(q))->link);
   EXPECT_EQ(h->rawBlkList.pnext->pnext, &h->rawBlkList);
   rtxMemHeapCheck(&heap, "t", 1);
   rtxMemHeapReset(&heap);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&heap, q));
   EXPECT_EQ(memcmp(q, "hello", 5), 0);
   EXPECT_EQ(rtxMemHeapSysRealloc(&heap, q, 4), nullptr);
   rtxMemHeapRelease(&heap);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST_F(HeapFixture, ReallocCarriesTheSavedMark)
{
   char* a = (char*)rtxMemHeapAlloc(&heap, 16);
   void* b = rtxMemHeapAlloc(&heap, 16);
   (void)b;
   hdr(a)->flags |= RTMEM_SAVED;
   blk()->nsaved++;
   char* a2 = (char*)rtxMemHeapRealloc(&heap, a, 100);
   ASSERT_NE(a2, a);
   EXPECT_EQ(hdr(a2)->flags & RTMEM_SAVED, RTMEM_SAVED);
   EXPECT_EQ(blk()->nsaved, 1u);
   check();
   char* a3 = (char*)rtxMemHeapRealloc(&heap, a2, 600000);
   ASSERT_NE(a3, nullptr);
   EXPECT_EQ(hdr(a3)->flags, RTMEM_RAW | RTMEM_SAVED);
   EXPECT_EQ(blk()->nsaved, 0u);
   check();
   rtxMemHeapReset(&heap);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&heap, a3));
   check();
}

/* ---- reset and free-all ---- */

TEST_F(HeapFixture, ResetKeepsBlocksForTheNextMessage)
{
   /* A one-block message: the next one starts where it started. */
   void* first = rtxMemHeapAlloc(&heap, 50);
   for (int i = 0; i < 20; i++) rtxMemHeapAlloc(&heap, 40);
   rtxMemHeapReset(&heap);
   long calls = failAllocCalls();
   EXPECT_EQ(rtxMemHeapAlloc(&heap, 50), first);
   EXPECT_EQ(failAllocCalls(), calls);
   check();

   /* A message of many blocks and a raw block: the raw block goes, the
    * blocks serve the next message without system calls. */
   for (int i = 0; i < 200; i++) rtxMemHeapAlloc(&heap, 40);
   void* raw = rtxMemHeapAlloc(&heap, 600000);
   ASSERT_NE(raw, nullptr);
   calls = failAllocCalls();
   long blocks = failAllocOutstanding();
   rtxMemHeapReset(&heap);
   EXPECT_EQ(failAllocOutstanding(), blocks - 1);
   check();
   for (int i = 0; i < 200; i++) rtxMemHeapAlloc(&heap, 40);
   EXPECT_EQ(failAllocCalls(), calls);
   check();

   /* With RTMH_FREEEMPTYBLOCKS a reset gives the blocks back. */
   setFlags(RTMH_FREEEMPTYBLOCKS);
   rtxMemHeapReset(&heap);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&heap));
   EXPECT_EQ(failAllocOutstanding(), 1);
}

TEST_F(HeapFixture, ResetWithSavedElementsRebuildsTheRing)
{
   std::vector<char*> p;
   for (int i = 0; i < 6; i++) p.push_back((char*)rtxMemHeapAlloc(&heap, 16));
   ZQRTMemBlk* bl = blk();
   /* Save p1 and p4; free p3 so that a run mixes free and allocated. */
   for (int i : {1, 4}) {
      hdr(p[i])->flags |= RTMEM_SAVED;
      bl->nsaved++;
      strcpy(p[i], "saved");
   }
   rtxMemHeapFreePtr(&heap, p[3]);
   rtxMemHeapReset(&heap);
   check();
   /* Runs: [2,5) before p1 (unit 5), [8,14) between, rest after p4 (14). */
   const unsigned n = bl->nunits;
   EXPECT_EQ(hdr(p[0])->flags, RTMEM_FREE);
   EXPECT_EQ(hdr(p[0])->nunits, 3u);
   EXPECT_EQ(hdr(p[2])->nunits, 6u);
   EXPECT_EQ(nextElem(hdr(p[4]))->nunits, n - 17);
   EXPECT_EQ(bl->maxFreeElem, n - 17);
   EXPECT_EQ(bl->nsaved, 2u);
   EXPECT_STREQ(p[1], "saved");
   EXPECT_STREQ(p[4], "saved");
   /* Newest run first: anchor -> last run -> middle -> first -> anchor. */
   EXPECT_EQ(bl->freeElemOff, n - 1);
   EXPECT_EQ(linkAt(bl, 0)->nextFree, n - 1);
   EXPECT_EQ(linkAt(bl, n - 1)->nextFree, 13u);
   EXPECT_EQ(linkAt(bl, 13)->nextFree, 4u);
   EXPECT_EQ(linkAt(bl, 4)->nextFree, 0u);
   EXPECT_EQ(linkAt(bl, 0)->prevFree, 4u);
   /* The saved elements die with free-all only. */
   rtxMemHeapFreeAll(&heap);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&heap));
   EXPECT_EQ(failAllocOutstanding(), 1);
}

TEST_F(HeapFixture, ResetOfAFullySavedBlockLeavesAnEmptyRing)
{
   ZQUINT32 bs = (ZQUINT32)(H + 6 * 8);   /* 6 units: one 2-unit element */
   rtxMemHeapSetProperty(&heap, RTMHPROP_BLOCKSIZE, &bs);
   char* p = (char*)rtxMemHeapAlloc(&heap, 8);
   ZQRTMemBlk* bl = blk();
   ASSERT_EQ(bl->maxFreeElem, 0u);
   hdr(p)->flags |= RTMEM_SAVED;
   bl->nsaved = 1;
   rtxMemHeapReset(&heap);
   EXPECT_EQ(bl->freeElemOff, 0u);
   EXPECT_EQ(bl->maxFreeElem, 0u);
   EXPECT_EQ(linkAt(bl, 0)->nextFree, 0u);
   check();
}

/* ---- holders ---- */

TEST(MemHeapHolders, SharedHeapLivesUntilTheLastRelease)
{
   FailAllocScope fa;
   ZQCTXT c1, c2;
   memset(&c1, 0, sizeof c1);
   memset(&c2, 0, sizeof c2);
   ASSERT_EQ(rtxMemHeapCreate(&c1), 0);
   void* p = rtxMemAlloc(&c1, 10);
   c2.pMemHeap = c1.pMemHeap;
   rtxMemHeapAddRef(&c2);
   EXPECT_EQ(c1.pMemHeap->refCnt, 2u);
   rtxMemHeapRelease(&c1);
   EXPECT_EQ(c2.pMemHeap->refCnt, 1u);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&c2, p));
   rtxMemHeapRelease(&c2);
   EXPECT_EQ(c2.pMemHeap, nullptr);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST(MemHeapHolders, RecordWithoutFreeFlagIsKept)
{
   FailAllocScope fa;
   void* heap = nullptr;
   ASSERT_EQ(rtxMemHeapCreate(&heap), 0);
   rtxMemHeapAlloc(&heap, 10);
   rtxMemHeapClearFlags(&heap, RTMH_FREEHEAPREC);
   ZQRTMemHeap* rec = (ZQRTMemHeap*)heap;
   rtxMemHeapRelease(&heap);
   EXPECT_EQ(heap, nullptr);
   EXPECT_EQ(failAllocOutstanding(), 1);
   failAllocFree(rec);
}

TEST(MemHeapHolders, ContextWrappers)
{
   FailAllocScope fa;
   ZQCTXT ctxt;
   memset(&ctxt, 0, sizeof ctxt);
   ASSERT_NE(rtxMemAlloc(&ctxt, 10), nullptr);
   ASSERT_NE(rtxMemAlloc(&ctxt, 600000), nullptr);
   rtxMemReset(&ctxt);
   EXPECT_FALSE(rtxMemHeapIsEmpty(&ctxt));
   EXPECT_EQ(failAllocOutstanding(), 2);
   rtxMemFree(&ctxt);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&ctxt));
   EXPECT_NE(ctxt.pMemHeap, nullptr);
   rtxMemHeapRelease(&ctxt);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST(MemHeapHolders, FreeOpenSeqExtFreesRecordsDataAndNodes)
{
   FailAllocScope fa;
   ZQCTXT ctxt;
   memset(&ctxt, 0, sizeof ctxt);
   struct Ext { ZQUINT32 numocts; void* data; };
   ZQRTDList list = {0, nullptr, nullptr};
   std::vector<void*> all;
   ZQRTDListNode* prev = nullptr;
   for (int i = 0; i < 2; i++) {
      Ext* rec = (Ext*)rtxMemAlloc(&ctxt, sizeof(Ext));
      rec->numocts = 4;
      rec->data = i == 0 ? rtxMemAlloc(&ctxt, 4) : nullptr;
      ZQRTDListNode* node = (ZQRTDListNode*)rtxMemAlloc(&ctxt, sizeof(ZQRTDListNode));
      node->data = rec;
      node->next = nullptr;
      node->prev = prev;
      if (prev) prev->next = node; else list.head = node;
      list.tail = prev = node;
      list.count++;
      all.push_back(rec);
      all.push_back(node);
      if (rec->data) all.push_back(rec->data);
   }
   void* keep = rtxMemAlloc(&ctxt, 8);
   EXPECT_EQ(rtxMemFreeOpenSeqExt(&ctxt, &list), 0);
   EXPECT_EQ(list.count, 0u);
   EXPECT_EQ(list.head, nullptr);
   EXPECT_EQ(list.tail, nullptr);
   for (void* p : all) EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, p));
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, keep));
   rtxMemHeapCheck(&ctxt, "t", 1);
   rtxMemHeapRelease(&ctxt);
   EXPECT_EQ(failAllocOutstanding(), 0);
}

/* ---- allocation failure at every point ---- */

/* A scripted sequence of heap operations; returns after the first failed
 * call of each kind having checked what the heap promises. */
static void scriptedSequence(bool sysRealloc)
{
   void* heap = nullptr;
   int stat = sysRealloc ? rtxMemHeapCreate(&heap)
                         : rtxMemHeapCreateExt(&heap, failAllocMalloc, nullptr, failAllocFree);
   if (stat != 0) {
      EXPECT_EQ(heap, nullptr);
      return;
   }
   std::vector<char*> live;
   auto alloc = [&](size_t n) {
      char* p = (char*)rtxMemHeapAlloc(&heap, n);
      if (p) { memset(p, (int)(n & 0x7f), n); live.push_back(p); }
   };
   alloc(100);
   alloc(5000);
   alloc(600000);
   for (int i = 0; i < 40; i++) alloc(200);
   rtxMemHeapSetFlags(&heap, RTMH_USESYSALLOC);
   alloc(10);
   rtxMemHeapClearFlags(&heap, RTMH_USESYSALLOC);
   /* Reallocations, every raw block among them: failure keeps the old data. */
   for (size_t i = 0; i < live.size(); i++) {
      char* p = live[i];
      ZQRTMemElem* e = hdr(p);
      if (i % 3 != 0 && !(e->flags & RTMEM_RAW)) continue;
      size_t old = (e->flags & RTMEM_RAW) ? rtxMemHeapGetRawMemBlk(e)->size
                                          : (size_t)(e->nunits - 1) * 8;
      size_t want = old * 3 + 600;
      unsigned char first = (unsigned char)p[0];
      char* q = (char*)rtxMemHeapRealloc(&heap, p, want);
      if (q == nullptr) {
         EXPECT_TRUE(failAllocFailed());
         EXPECT_TRUE(rtxMemHeapCheckPtr(&heap, p));
         EXPECT_EQ((unsigned char)p[0], first);
      } else {
         EXPECT_EQ((unsigned char)q[0], first);
         live[i] = q;
      }
      rtxMemHeapCheck(&heap, "script", __LINE__);
   }
   /* A shared element: a failed move keeps the caller's reference. */
   char* sh = (char*)rtxMemHeapAlloc(&heap, 24);
   if (sh != nullptr) {
      rtxMemHeapAutoPtrRef(&heap, sh);
      char* moved = (char*)rtxMemHeapRealloc(&heap, sh, 5000);
      EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&heap, sh), moved ? 1 : 2);
      if (moved) rtxMemHeapFreePtr(&heap, moved);
      else rtxMemHeapFreePtr(&heap, sh);
      EXPECT_EQ(rtxMemHeapFreePtr(&heap, sh), 0);
   }
   void* sys = rtxMemHeapSysAlloc(&heap, 64);
   rtxMemHeapSysFreePtr(&heap, sys);
   for (size_t i = 0; i < live.size(); i += 2) EXPECT_GE(rtxMemHeapFreePtr(&heap, live[i]), 0);
   rtxMemHeapReset(&heap);
   for (int i = 0; i < 40; i++) rtxMemHeapAlloc(&heap, 300);
   rtxMemHeapCheck(&heap, "script", __LINE__);
   rtxMemHeapRelease(&heap);
   EXPECT_EQ(heap, nullptr);
}

TEST(MemHeapFailure, EveryAllocationCallMayFail)
{
   FailAllocScope fa;
   for (bool sysRealloc : {true, false}) {
      failAllocReset();
      scriptedSequence(sysRealloc);
      const long total = failAllocCalls();
      ASSERT_GT(total, 10);
      EXPECT_EQ(failAllocOutstanding(), 0);
      for (long k = 1; k <= total + 1; k++) {
         for (bool sticky : {false, true}) {
            SCOPED_TRACE(testing::Message() << "k = " << k << " sticky = " << sticky
                                            << " reallocFunc = " << sysRealloc);
            failAllocReset(k, sticky);
            scriptedSequence(sysRealloc);
            EXPECT_EQ(failAllocOutstanding(), 0);
            if (k <= total) {
               EXPECT_TRUE(failAllocFailed());
            }
         }
      }
   }
}

/* ---- invalid pointers ---- */

class MemHeapDeath : public ::testing::Test {};

/* The code must end the process with status -1 (255) after writing out. */
static void expectDeath(const std::function<void()>& fn, const std::string& out)
{
   DeathResult r = runToDeath(fn);
   EXPECT_TRUE(r.exited);
   EXPECT_EQ(r.status, 255);
   EXPECT_EQ(r.out, out);
}

static const char kHookLine[] =
   "Run-time assertion 'mem pointer valid' failed.  Line 0, File rtxMemHeapInvalidPtrHook\n";

TEST_F(MemHeapDeath, CheckPtrSendsUnknownPointersToTheHook)
{
   void* heap = nullptr;
   ASSERT_EQ(rtxMemHeapCreate(&heap), 0);
   char* p = (char*)rtxMemHeapAlloc(&heap, 32);
   rtxMemHeapSetFlags(&heap, RTMH_CHECKPTR);
   EXPECT_EQ(rtxMemHeapAutoPtrRef(&heap, p), p);   /* a valid pointer passes */
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, p), 1);
   EXPECT_EXIT(rtxMemHeapFreePtr(&heap, p + 8), ::testing::ExitedWithCode(255), "");
   expectDeath([&] { rtxMemHeapFreePtr(&heap, p + 8); }, kHookLine);
   expectDeath([&] { rtxMemHeapRealloc(&heap, p + 16, 8); }, kHookLine);
   expectDeath([&] { rtxMemHeapAutoPtrGetRefCount(&heap, p + 24); }, kHookLine);
   rtxMemHeapRelease(&heap);
}

TEST_F(MemHeapDeath, FailingCodeGuard)
{
   void* heap = nullptr;
   ASSERT_EQ(rtxMemHeapCreate(&heap), 0);
   char* p = (char*)rtxMemHeapAlloc(&heap, 32);
   /* p + 16 has a "header" of data bytes whose guard fails. */
   memset(p, 0, 32);
   EXPECT_EQ(rtxMemHeapFreePtr(&heap, p + 16), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxMemHeapAutoPtrUnref(&heap, p + 16), RTXERR_NO_MEMORY);
   expectDeath([&] { rtxMemHeapAutoPtrRef(&heap, p + 16); }, kHookLine);
   expectDeath([&] { rtxMemHeapAutoPtrGetRefCount(&heap, p + 16); }, kHookLine);
   expectDeath([&] { rtxMemHeapRealloc(&heap, p + 16, 64); }, kHookLine);
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&heap, p), 1);
   rtxMemHeapRelease(&heap);
}
