/*
 * test_memheap_placement.cpp - the heap places elements exactly as before:
 * a fixed sequence of allocations, frees, reallocations, reference counts
 * and resets must leave every block in the same state after every step
 * (element sizes and flags, free-ring order, start link, maxFreeElem) and
 * return data at the same unit of the same block.  The dump and the check
 * read these fields, and next-fit placement depends on all of them, so a
 * faster code path that chooses differently shows here first.
 *
 * The block size is the block header plus a whole number of units, so the
 * unit layout, and with it the digests below, is the same on 32-bit and
 * 64-bit targets.  Elements stay smaller than a block (larger ones get
 * blocks whose unit count depends on the header size).
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <vector>

#include "rtx.h"
#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

namespace {

const unsigned kBlkUnits = 512;
const unsigned kStepsPerCheckpoint = 1000;

struct Digest {
   uint64_t h = 1469598103934665603ull;
   void add(uint64_t v) {
      for (int i = 0; i < 8; i++) {
         h ^= (v >> (8 * i)) & 0xff;
         h *= 1099511628211ull;
      }
   }
};

/* Sequences: the mix of allocations, frees, reallocations, references,
 * saves and resets; or allocations alone, a first message of a fresh heap.
 * Plain: the heap is made to search the whole ring for every allocation,
 * as the placement rule reads, instead of passing over full blocks. */
enum class Ops { MIX, ALLOC_ONLY };

class Placement {
public:
   explicit Placement(unsigned seed, Ops ops = Ops::MIX, bool plain = false,
                      unsigned blkUnits = kBlkUnits)
      : rng_(seed), ops_(ops), plain_(plain) {
      EXPECT_EQ(rtxMemHeapCreate(&heap_), 0);
      ZQUINT32 v = (ZQUINT32)(sizeof(ZQRTMemBlk) + blkUnits * RTXMEM_UNIT);
      rtxMemHeapSetProperty(&heap_, RTMHPROP_BLOCKSIZE, &v);
   }
   ~Placement() { rtxMemHeapRelease(&heap_); }

   /* Runs the steps and returns the digest after every checkpoint. */
   std::vector<uint64_t> run(unsigned steps) {
      std::vector<uint64_t> out;
      for (unsigned i = 1; i <= steps; i++) {
         step();
         checkFullCount();
         if (::testing::Test::HasFatalFailure()) return out;
         state();
         if (i % kStepsPerCheckpoint == 0) out.push_back(d_.h);
      }
      return out;
   }

private:
   std::mt19937 rng_;
   Ops ops_;
   bool plain_;
   void* heap_ = nullptr;
   std::vector<void*> live_;
   Digest d_;

   unsigned rnd(unsigned n) { return (unsigned)(rng_() % n); }
   ZQRTMemHeap* heap() const { return (ZQRTMemHeap*)heap_; }

   size_t size() {
      unsigned k = rnd(100);
      if (k < 70) return 8 + rnd(57);
      if (k < 80) return rnd(8);
      if (k < 95) return 65 + rnd(200);
      return 265 + rnd(2500);
   }

   /* While the heap keeps its count of the blocks other than the current
    * one, it is the count of their maxFreeElem as they stand. */
   void checkFullCount() {
      const ZQRTMemHeapExt* x = extOf(heap());
      const ZQRTMemBlk* cur = heap()->curMemBlk;
      if (cur == nullptr || x->fullHead != cur) return;
      unsigned small[64] = {0}, big = 0, bigMax = 0;
      for (const ZQRTMemBlk* b = (const ZQRTMemBlk*)cur->link.pnext; b != cur;
           b = (const ZQRTMemBlk*)b->link.pnext) {
         if (b->maxFreeElem < 64) small[b->maxFreeElem]++;
         else { big++; if (b->maxFreeElem > bigMax) bigMax = b->maxFreeElem; }
      }
      for (unsigned v = 0; v < 64; v++) {
         bool set = (x->fullSmall >> v) & 1;
         ASSERT_EQ(small[v], set ? x->fullCount[v] : 0u) << "blocks with maxFreeElem " << v;
      }
      ASSERT_EQ(big, x->fullBig);
      ASSERT_GE(x->fullBigMax, bigMax);
      checkSegments();
   }

   /* The segments cut the ring into runs of consecutive blocks, linked in
    * ring order; each block's segment is the run it lies in, and each
    * bound covers every block of its run but the current one. */
   void checkSegments() {
      const ZQRTMemHeapExt* x = extOf(heap());
      const ZQRTMemBlk* cur = heap()->curMemBlk;
      ASSERT_GE(x->segUsed, 1u);
      ASSERT_LE(x->segUsed, RTXMEM_SEGS);
      size_t ring = 0;
      const ZQRTMemBlk* b = cur;
      do { ring++; b = (const ZQRTMemBlk*)b->link.pnext; } while (b != cur);
      const unsigned s0 = segOf(cur);
      ASSERT_LT(s0, x->segUsed);
      unsigned t = s0, segs = 0;
      size_t seen = 0;
      b = x->segFirst[s0];
      do {
         ASSERT_LT(segs++, x->segUsed) << "segment list is not a ring of the slots";
         ASSERT_EQ(x->segPrev[x->segNext[t]], t);
         ASSERT_EQ(b, x->segFirst[t]) << "segment " << t << " does not start where the last ended";
         ASSERT_GE(x->segCount[t], 1u);
         for (unsigned i = 0; i < x->segCount[t]; i++) {
            ASSERT_EQ(segOf(b), t);
            if (b != cur) {
               ASSERT_GE(x->segMax[t], b->maxFreeElem) << "segment " << t;
            }
            b = (const ZQRTMemBlk*)b->link.pnext;
            seen++;
         }
         t = x->segNext[t];
      } while (t != s0);
      ASSERT_EQ(segs, x->segUsed);
      ASSERT_EQ(seen, ring);
   }

   /* Position of b in the block ring, counted from curMemBlk. */
   unsigned blkPos(const ZQRTMemBlk* b) const {
      const ZQRTMemBlk* c = heap()->curMemBlk;
      unsigned i = 0;
      while (c != b) { c = (const ZQRTMemBlk*)c->link.pnext; i++; }
      return i;
   }

   /* Where a returned pointer lies: block position and unit index. */
   void where(const void* p) {
      if (p == nullptr) { d_.add(~0ull); return; }
      const ZQRTMemElem* e = elemOfData(p);
      ASSERT_FALSE(e->flags & RTMEM_RAW);
      const ZQRTMemBlk* b = blkOfElem(e);
      d_.add(blkPos(b));
      d_.add(unitIndex(b, e));
   }

   void state() {
      const ZQRTMemBlk* first = heap()->curMemBlk;
      if (first == nullptr) { d_.add(0); return; }
      const ZQRTMemBlk* b = first;
      do {
         d_.add(((uint64_t)b->freeElemOff << 48) | ((uint64_t)b->maxFreeElem << 32) |
                ((uint64_t)b->nunits << 16) | b->nsaved);
         for (unsigned i = 2; i < b->nunits;) {
            const ZQRTMemElem* e = elemAt(b, i);
            bool isFree = (e->flags & RTMEM_FREE) != 0;
            d_.add(((uint64_t)e->nunits << 32) | ((uint64_t)e->prevOff << 16) |
                   ((uint64_t)e->flags << 8) | (isFree ? 0 : e->refcnt));
            i += e->nunits;
         }
         unsigned l = 0;
         do {
            l = linkAt(b, l)->nextFree;
            d_.add(l);
         } while (l != 0);
         b = (const ZQRTMemBlk*)b->link.pnext;
      } while (b != first);
   }

   void step() {
      unsigned k = rnd(1000);
      if (ops_ == Ops::ALLOC_ONLY || live_.empty() || (k < 450 && live_.size() < 300)) {
         size_t n = size();
         if (plain_ && heap() != nullptr) extOf(heap())->fullHead = nullptr;
         void* p = rnd(2) ? rtxMemAlloc(&heap_, n) : rtxMemHeapAlloc(&heap_, n);
         where(p);
         live_.push_back(p);
         return;
      }
      unsigned i = rnd((unsigned)live_.size());
      void* p = live_[i];
      if (k < 800) {
         d_.add((uint64_t)rtxMemHeapFreePtr(&heap_, p));
         live_[i] = live_.back();
         live_.pop_back();
      } else if (k < 940) {
         size_t n = 1 + (rnd(4) == 0 ? size() : rnd(200));
         void* q = rtxMemHeapRealloc(&heap_, p, n);
         where(q);
         live_[i] = q;
      } else if (k < 990) {
         if (rtxMemHeapAutoPtrRef(&heap_, p) != nullptr) live_.push_back(p);
      } else if (k < 994) {
         /* No exported call saves an element: mark it as reset expects. */
         ZQRTMemElem* e = elemOfData(p);
         if (!(e->flags & RTMEM_SAVED)) {
            e->flags |= RTMEM_SAVED;
            blkOfElem(e)->nsaved++;
         }
      } else if (k < 997) {
         if (heap()->flags & RTMH_FREEEMPTYBLOCKS) rtxMemHeapClearFlags(&heap_, RTMH_FREEEMPTYBLOCKS);
         else rtxMemHeapSetFlags(&heap_, RTMH_FREEEMPTYBLOCKS);
      } else {
         std::vector<void*> kept;
         for (void* q : live_)
            if (elemOfData(q)->flags & RTMEM_SAVED) kept.push_back(q);
         rtxMemHeapReset(&heap_);
         live_ = kept;
      }
   }
};

/* Each entry of live_ is one reference: a referenced pointer is listed once
 * per reference and freed once per entry.  The digests were taken from the
 * heap as it places elements today; a change here is a change of observable
 * placement, never a matter of updating the table. */
TEST(MemHeapPlacement, FixedSequencesPlaceAsBefore)
{
   struct Run { unsigned seed; std::vector<uint64_t> expected; };
   const Run runs[] = {
      {1,
       {
          0xf38a7eb7c9d0ad77ull, 0xe68e6cc35078b6e4ull, 0x5dd3152d19d7d908ull, 0x96f5acc7c43bb91aull,
          0x38f47f6b6ba7d477ull, 0x8182fa4ed6eb77c3ull, 0x88a129fe4efc827dull, 0x616f46cd8bda3f0bull,
          0xae34558e9c8f4c7bull, 0xd2fca5cbdcd6bc41ull, 0xe21159ab3ffd5bf6ull, 0xfbbe6607a75ba31bull,
          0xc559d84493dcbd73ull, 0xfd39e9e9a13e05f4ull, 0x7ad2973f57052be7ull, 0x1990d4204d009e8bull,
          0x479e211379d46497ull, 0xd8935bcc754e7bd0ull, 0x6b7843b2308bff5bull, 0x395d246aa54488cdull
       }},
      {2,
       {
          0x307e633e532b9dc6ull, 0x331b2a2ffc760603ull, 0x1093bf7c49ab69cfull, 0x037bf1fa5fd497fcull,
          0xa18ec4fb5f555cffull, 0x667181102ae4efa4ull, 0x38e3e1ff24697777ull, 0x24f0116890dcccf5ull,
          0x15b592e1b2cf1e58ull, 0x7742d64bbc2ce4d2ull, 0x222cc94576fd914eull, 0x21ecf8879cc63b5eull,
          0x85b0cda02a3590b6ull, 0xbb3fdd6fcc2f5e7eull, 0x5e382de8efdfc58full, 0x0b5118ebd59b1c75ull,
          0x21fee6142eea527cull, 0xb53ae0175d31a2e4ull, 0xa55796e65c76aba3ull, 0x3ebdf3b5e063a47cull
       }},
   };
   for (const Run& r : runs) {
      SCOPED_TRACE(r.seed);
      Placement pl(r.seed);
      std::vector<uint64_t> got = pl.run(20 * kStepsPerCheckpoint);
      ASSERT_EQ(got.size(), r.expected.size());
      for (size_t c = 0; c < got.size(); c++)
         ASSERT_EQ(got[c], r.expected[c]) << "first difference before step "
                                          << (c + 1) * kStepsPerCheckpoint;
   }
}

/* A search passes over full blocks when no block can serve, and over the
 * segments of the ring whose bound is below the request; it must place
 * every element where the search of the whole ring would.  Small blocks
 * make heaps of hundreds (mix) to thousands (a first message) of blocks,
 * whose segments are split and cut anew. */
TEST(MemHeapPlacement, PassingOverBlocksPlacesAsTheWholeSearch)
{
   struct Case { unsigned seed; Ops ops; unsigned blkUnits; unsigned steps; };
   const Case cases[] = {
      {3, Ops::ALLOC_ONLY, kBlkUnits, 4000},
      {4, Ops::ALLOC_ONLY, kBlkUnits, 4000},
      {5, Ops::ALLOC_ONLY, kBlkUnits, 4000},
      {6, Ops::ALLOC_ONLY, 8, 6000},
      {7, Ops::MIX, 24, 8000},
      {8, Ops::MIX, 40, 8000},
   };
   for (const Case& k : cases) {
      SCOPED_TRACE(k.seed);
      Placement fast(k.seed, k.ops, false, k.blkUnits), plain(k.seed, k.ops, true, k.blkUnits);
      std::vector<uint64_t> a = fast.run(k.steps);
      std::vector<uint64_t> b = plain.run(k.steps);
      ASSERT_EQ(a.size(), b.size());
      for (size_t c = 0; c < a.size(); c++)
         ASSERT_EQ(a[c], b[c]) << "first difference before step " << (c + 1) * kStepsPerCheckpoint;
   }
}

} // namespace
