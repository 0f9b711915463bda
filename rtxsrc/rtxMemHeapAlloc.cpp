/*
 * rtxMemHeapAlloc.cpp - allocation from memory blocks and raw blocks, the
 * pointer check and the exported header navigation.
 */
#define RTX_MODULE "rtxsrc/rtxMemHeapAlloc"

#include <stdint.h>
#include <string.h>

#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

/* Makes a raw block of n data bytes and links it at the end of the raw ring. */
static void* allocRaw(ZQRTMemHeap* h, size_t n)
{
   if (n > (size_t)UINT32_MAX - ZQRT_MEMRAWBLK_HDRSIZE) return nullptr;
   ZQRTMemRawBlk* r = (ZQRTMemRawBlk*)h->allocFunc(ZQRT_MEMRAWBLK_HDRSIZE + n);
   if (r == nullptr) return nullptr;
   r->size = (ZQUINT32)n;
   ZQRTMemElem* e = rawElem(r);
   setGuard(e);
   e->beginOff = 0;
   e->flags = RTMEM_RAW;
   e->refcnt = 1;
   r->link.pnext = &h->rawBlkList;
   r->link.pprev = h->rawBlkList.pprev;
   h->rawBlkList.pprev->pnext = &r->link;
   h->rawBlkList.pprev = &r->link;
   return dataOf(e);
}

/* Takes need units from the front of the free element that owns link l
 * (owner size s).  Headers are written whole: one store each. */
static inline void* carve(ZQRTMemHeap* h, ZQRTMemBlk* b, unsigned l, unsigned s,
                          unsigned need)
{
   unsigned start = l + 1 - s;
   ZQRTMemElem* e = elemAt(b, start);
   unsigned r = s - need;
   RTXMEM_CHECK_INDEX(start);
   if (r >= 2) {
      /* The remainder keeps the link in its last unit: the ring is unchanged. */
      putHdr(elemAt(b, start + need), r, need, 0, RTMEM_FREE, 0);
      elemAt(b, l + 1)->prevOff = (ZQUINT16)r;
      e->nunits = (ZQUINT16)need;
   } else {
      ringUnlink(b, l);
   }
   putAllocated(e, start);
   h->curMemBlk = b;
   return dataOf(e);
}

/* Next-fit with one step of look-ahead through the block's free ring.  The
 * walk is a chain of dependent loads (each link names the next), so the loop
 * does no more than read the owner size and the next index per link. */
static inline void* allocFromBlk(ZQRTMemHeap* h, ZQRTMemBlk* b, unsigned need)
{
   const unsigned char* u0 = unitPtr(b, 0);
   const size_t start = b->freeElemOff;
   size_t l = start;
   unsigned largest = 0;
   unsigned s;
   for (;;) {
      /* Link l is in unit l, its owner size in the header of unit l + 1. */
      const unsigned char* p = u0 + l * RTXMEM_UNIT;
      s = ((const ZQRTMemElem*)(p + RTXMEM_UNIT))->prevOff;
      if (s >= need) break;
      if (s > largest) largest = s;
      l = ((const ZQRTMemFreeLink*)p)->nextFree;
      if (l == start) {
         b->maxFreeElem = (ZQUINT16)largest;
         return nullptr;
      }
   }
   unsigned m = linkAt(b, (unsigned)l)->nextFree;
   unsigned t = ownerSize(b, m);
   if (b->maxFreeElem != RTXMEM_MAXFREE_UNKNOWN) b->maxFreeElem = RTXMEM_MAXFREE_UNKNOWN;
   if (t >= need && t < s) {
      if (l != start) b->freeElemOff = (ZQUINT16)l;
      return carve(h, b, m, t, need);
   }
   return carve(h, b, (unsigned)l, s, need);
}

/* Makes a new memory block for an element of need units, inserts it before
 * the current block and returns the element's data. */
static void* allocNewBlk(ZQRTMemHeap* h, unsigned need)
{
   /* Header, guard, both borders and the element; one spare unit keeps a
    * block sized exactly to its element from ending in a 0-unit remainder. */
   size_t bytes = RTXMEM_BLKHDR_SIZE + ((size_t)need + 4) * RTXMEM_UNIT;
   size_t size;
   ZQUINT32 d = h->defBlkSize;
   if (bytes < d) size = d;
   else if (d == 0) size = bytes;
   else size = ((bytes + d - 1) / d) * d;
   size_t total = (size - RTXMEM_BLKHDR_SIZE) / RTXMEM_UNIT;
   if (total > RTXMEM_MAX_TOTAL_UNITS) {
      size = RTXMEM_BLKHDR_SIZE + (size_t)RTXMEM_MAX_TOTAL_UNITS * RTXMEM_UNIT;
      total = RTXMEM_MAX_TOTAL_UNITS;
   }
   ZQRTMemBlk* b = (ZQRTMemBlk*)h->allocFunc(size);
   if (b == nullptr) return nullptr;
   if (h->curMemBlk == nullptr) {
      b->link.pnext = b->link.pprev = &b->link;
   } else {
      ZQRTMemLink* cur = &h->curMemBlk->link;
      b->link.pnext = cur;
      b->link.pprev = cur->pprev;
      cur->pprev->pnext = &b->link;
      cur->pprev = &b->link;
   }
   h->curMemBlk = b;

   unsigned nunits = (unsigned)total - 1;
   b->nunits = (ZQUINT16)nunits;
   b->nsaved = 0;
   ZQRTMemFreeLink* anchor = linkAt(b, 0);
   setGuard(anchor);
   ZQRTMemElem* sb = elemAt(b, 1);
   sb->nunits = 0; sb->prevOff = 0; sb->beginOff = 0; sb->flags = 0; sb->refcnt = 0;
   ZQRTMemElem* e = elemAt(b, 2);
   e->nunits = (ZQUINT16)need;
   e->prevOff = 1;
   e->beginOff = 2;
   e->flags = 0;
   e->refcnt = 1;
   ZQRTMemElem* eb = elemAt(b, nunits);
   eb->nunits = 0; eb->beginOff = 0; eb->flags = 0; eb->refcnt = 0;
   unsigned r = nunits - need - 2;
   if (r >= 2) {
      ZQRTMemElem* f = elemAt(b, 2 + need);
      f->nunits = (ZQUINT16)r;
      f->prevOff = (ZQUINT16)need;
      f->beginOff = 0;
      f->flags = RTMEM_FREE;
      f->refcnt = 0;
      ZQRTMemFreeLink* lk = linkAt(b, nunits - 1);
      lk->nextFree = lk->prevFree = 0;
      anchor->nextFree = anchor->prevFree = (ZQUINT16)(nunits - 1);
      b->freeElemOff = (ZQUINT16)(nunits - 1);
      b->maxFreeElem = (ZQUINT16)r;
      eb->prevOff = (ZQUINT16)r;
   } else {
      if (r == 1) e->nunits = (ZQUINT16)(need + 1);
      b->maxFreeElem = 0;
      b->freeElemOff = 0;
      anchor->nextFree = anchor->prevFree = 0;
      eb->prevOff = e->nunits;
   }
   return dataOf(e);
}

/* ---- segments of the ring (see rtxMemHeapPriv.h) ---- */

inline ZQRTMemBlk* nextBlk(const ZQRTMemBlk* b) { return (ZQRTMemBlk*)b->link.pnext; }
inline void setSeg(ZQRTMemBlk* b, unsigned s) { elemAt(b, 1)->beginOff = (ZQUINT16)s; }

/* Cuts the ring of n blocks into segments, the first starting at cur, the
 * current block, whose maxFreeElem no bound covers. */
static void segBuild(ZQRTMemHeapExt* x, ZQRTMemBlk* cur, size_t n)
{
   size_t len = (2 * n + RTXMEM_SEGS - 1) / RTXMEM_SEGS;
   if (len < RTXMEM_SEG_MIN) len = RTXMEM_SEG_MIN;
   x->segLen = (ZQUINT32)len;
   ZQRTMemBlk* b = cur;
   unsigned s = 0;
   for (size_t k = 0; k < n; s++) {
      size_t c = n - k < len ? n - k : len;
      unsigned m = 0;
      x->segFirst[s] = b;
      x->segCount[s] = (ZQUINT32)c;
      for (size_t i = 0; i < c; i++, b = nextBlk(b)) {
         setSeg(b, s);
         if (b != cur && b->maxFreeElem > m) m = b->maxFreeElem;
      }
      x->segMax[s] = (ZQUINT16)m;
      k += c;
   }
   for (unsigned i = 0; i < s; i++) {
      x->segNext[i] = (ZQUINT8)(i + 1 == s ? 0 : i + 1);
      x->segPrev[i] = (ZQUINT8)(i == 0 ? s - 1 : i - 1);
   }
   x->segUsed = s;
}

/* Splits segment s in two halves, or cuts the ring anew when no slot is
 * left; cur is the current block. */
static void segSplit(ZQRTMemHeapExt* x, unsigned s, ZQRTMemBlk* cur)
{
   if (x->segUsed == RTXMEM_SEGS) {
      size_t n = 1;
      for (ZQRTMemBlk* b = nextBlk(cur); b != cur; b = nextBlk(b)) n++;
      segBuild(x, cur, n);
      return;
   }
   unsigned c = x->segCount[s], keep = c / 2;
   ZQRTMemBlk* b = x->segFirst[s];
   for (unsigned i = 0; i < keep; i++) b = nextBlk(b);
   unsigned t = x->segUsed++;
   x->segFirst[t] = b;
   x->segCount[t] = c - keep;
   x->segCount[s] = keep;
   x->segMax[t] = x->segMax[s];
   for (unsigned i = keep; i < c; i++, b = nextBlk(b)) setSeg(b, t);
   x->segNext[t] = x->segNext[s];
   x->segPrev[t] = (ZQUINT8)s;
   x->segPrev[x->segNext[s]] = (ZQUINT8)t;
   x->segNext[s] = (ZQUINT8)t;
}

/* The new current block nb was inserted right before block before (null:
 * nb is the only block): it joins before's segment. */
static void segInsert(ZQRTMemHeapExt* x, ZQRTMemBlk* nb, ZQRTMemBlk* before)
{
   if (before == nullptr) {
      x->segLen = RTXMEM_SEG_MIN;
      x->segUsed = 1;
      x->segFirst[0] = nb;
      x->segCount[0] = 1;
      x->segMax[0] = 0;
      x->segNext[0] = x->segPrev[0] = 0;
      setSeg(nb, 0);
      return;
   }
   unsigned s = segOf(before);
   setSeg(nb, s);
   if (x->segFirst[s] == before) x->segFirst[s] = nb;
   if (++x->segCount[s] > 2 * x->segLen) segSplit(x, s, nb);
}

/* Tries block b, not the current block first, for need units as the walk
 * of the ring does, keeping the count; on success b is the current block. */
static inline void* tryBlk(ZQRTMemHeap* h, ZQRTMemHeapExt* x, ZQRTMemBlk* b,
                           ZQRTMemBlk* first, unsigned need)
{
   const unsigned before = b->maxFreeElem;
   if (before < need) return nullptr;
   void* p = allocFromBlk(h, b, need);
   fullRemove(x, before);
   if (p) {
      /* b is the current block now: the block the search began with
       * joins the count. */
      fullJoin(x, first);
      x->fullHead = b;
      return p;
   }
   /* The search made b's maxFreeElem exact. */
   fullAdd(x, b->maxFreeElem);
   return nullptr;
}

/* The search of the blocks after first, the current block, in ring order,
 * passing over the segments that cannot serve need units.  *bigMax gets a
 * bound on the maxFreeElem of the blocks other than first. */
static void* searchSegs(ZQRTMemHeap* h, ZQRTMemHeapExt* x, ZQRTMemBlk* first,
                        unsigned need, unsigned* bigMax)
{
   unsigned big = 0;
   const unsigned s0 = segOf(first);
   /* The rest of first's segment. */
   ZQRTMemBlk* end = x->segFirst[x->segNext[s0]];
   ZQRTMemBlk* b;
   for (b = nextBlk(first); b != end && b != first; b = nextBlk(b)) {
      void* p = tryBlk(h, x, b, first, need);
      if (p) return p;
      if (b->maxFreeElem > big) big = b->maxFreeElem;
   }
   /* The other segments. */
   for (unsigned t = x->segNext[s0]; t != s0; t = x->segNext[t]) {
      if (x->segMax[t] < need) {
         if (x->segMax[t] > big) big = x->segMax[t];
         continue;
      }
      unsigned m = 0;
      b = x->segFirst[t];
      end = x->segFirst[x->segNext[t]];
      do {
         void* p = tryBlk(h, x, b, first, need);
         if (p) return p;
         if (b->maxFreeElem > m) m = b->maxFreeElem;
         b = nextBlk(b);
      } while (b != end);
      x->segMax[t] = (ZQUINT16)m;   /* exact again */
      if (m > big) big = m;
   }
   /* The blocks of first's segment before it. */
   for (b = x->segFirst[s0]; b != first; b = nextBlk(b)) {
      void* p = tryBlk(h, x, b, first, need);
      if (p) return p;
      if (b->maxFreeElem > big) big = b->maxFreeElem;
   }
   *bigMax = big;
   return nullptr;
}

/* The whole allocation: heap creation, the check, raw blocks and the search
 * through every block, new blocks. */
static void* __attribute__((noinline)) allocSlow(void* ppvMemHeap, size_t nbytes)
{
   if (ppvMemHeap == nullptr) return nullptr;
   ZQRTMemHeap* h = *(ZQRTMemHeap**)ppvMemHeap;
   if (h == nullptr) {
      if (rtxMemHeapCreate(ppvMemHeap) != 0) return nullptr;
      h = *(ZQRTMemHeap**)ppvMemHeap;
   }
   if (h->flags & RTMH_CHECKHEAP) rtxMemHeapCheck(ppvMemHeap, RTX_MODULE, __LINE__);

   size_t u = nbytes / RTXMEM_UNIT + ((nbytes % RTXMEM_UNIT) != 0);
   if ((h->flags & RTMH_USESYSALLOC) || u > RTXMEM_MAX_BLK_UNITS)
      return allocRaw(h, nbytes);
   unsigned need = nbytes == 0 ? 2u : (unsigned)u + 1;

   ZQRTMemHeapExt* x = extOf(h);
   ZQRTMemBlk* first = h->curMemBlk;
   if (first != nullptr) {
      if (first->maxFreeElem >= need) {
         void* p = allocFromBlk(h, first, need);
         if (p) return p;
      }
      if (x->fullHead == first) {
         /* Counted: no other block can serve a request above the bound. */
         if (need <= fullBound(x)) {
            unsigned bigMax;
            void* p = searchSegs(h, x, first, need, &bigMax);
            if (p) return p;
            /* The bound on the large ones is exact again, so that one
             * block noted as unknown (0xffff) costs one search, not one a
             * block. */
            x->fullBigMax = bigMax;
         }
         fullJoin(x, first);
      } else {
         /* The walk of the whole ring, then the count and the segments
          * anew from what it saw. */
         size_t n = 1;
         for (ZQRTMemBlk* b = nextBlk(first); b != first; b = nextBlk(b), n++) {
            if (b->maxFreeElem >= need) {
               void* p = allocFromBlk(h, b, need);
               if (p) {
                  x->fullHead = nullptr;   /* still not counted */
                  return p;
               }
            }
         }
         fullClear(x);
         for (ZQRTMemBlk* b = nextBlk(first); b != first; b = nextBlk(b))
            fullAdd(x, b->maxFreeElem);
         segBuild(x, first, n);
         fullJoin(x, first);
      }
   } else {
      fullClear(x);
   }
   void* p = allocNewBlk(h, need);
   if (p == nullptr) {
      x->fullHead = nullptr;
      return nullptr;
   }
   x->fullHead = h->curMemBlk;
   segInsert(x, h->curMemBlk, first);
   return p;
}

void* rtxMemHeapAlloc(void* ppvMemHeap, size_t nbytes)
{
   /* Nearly every allocation of a message takes the fast path. */
   void* p = rtxMemHeapAllocFastPath(ppvMemHeap, nbytes);
   return p != nullptr ? p : allocSlow(ppvMemHeap, nbytes);
}

void* rtxMemHeapAllocZ(void* ppvMemHeap, size_t nbytes)
{
   void* p = rtxMemHeapAlloc(ppvMemHeap, nbytes);
   if (p) memset(p, 0, nbytes);
   return p;
}

ZQBOOL rtxMemHeapCheckPtr(void* ppvMemHeap, const void* mem_p)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr || mem_p == nullptr) return FALSE;
   for (ZQRTMemLink* l = h->rawBlkList.pnext; l != &h->rawBlkList; l = l->pnext) {
      if (dataOf(rawElem((ZQRTMemRawBlk*)l)) == mem_p) return TRUE;
   }
   ZQRTMemBlk* first = h->curMemBlk;
   if (first == nullptr) return FALSE;
   const unsigned char* p = (const unsigned char*)mem_p;
   ZQRTMemBlk* b = first;
   do {
      const unsigned char* lo = (const unsigned char*)elemAt(b, 2);
      const unsigned char* hi = (const unsigned char*)elemAt(b, b->nunits);
      if (p >= lo && p <= hi) {
         for (ZQRTMemElem* e = elemAt(b, 2); e < (ZQRTMemElem*)hi; e = nextElem(e)) {
            if (e->nunits == 0) break;
            if (!(e->flags & RTMEM_FREE) && dataOf(e) == mem_p) return TRUE;
         }
      }
      b = (ZQRTMemBlk*)b->link.pnext;
   } while (b != first);
   return FALSE;
}

/* ---- exported header navigation ---- */

ZQBOOL rtxMemHeapCheckCode(const ZQRTMemElem* pElem)
{
   return codeOk(pElem) ? TRUE : FALSE;
}

ZQRTMemBlk* rtxMemHeapGetMemBlk(const ZQRTMemElem* pElem) { return blkOfElem(pElem); }

ZQRTMemRawBlk* rtxMemHeapGetRawMemBlk(const ZQRTMemElem* pElem)
{
   return rawBlkOfElem(pElem);
}

ZQRTMemElem* rtxMemHeapGetNextElem(const ZQRTMemElem* pElem) { return nextElem(pElem); }

ZQRTMemElem* rtxMemHeapGetPrevElem(const ZQRTMemElem* pElem) { return prevElem(pElem); }

ZQRTMemFreeLink* rtxMemHeapGetFreeLink(const ZQRTMemElem* pElem)
{
   if (pElem->nunits == 0) return nullptr;
   return (ZQRTMemFreeLink*)((unsigned char*)pElem
                             + (size_t)(pElem->nunits - 1) * RTXMEM_UNIT);
}

ZQRTMemElem* rtxMemHeapGetFreeElem(const ZQRTMemFreeLink* pLink)
{
   unsigned s = ((const ZQRTMemElem*)(pLink + 1))->prevOff;
   if (s == 0) return nullptr;
   return (ZQRTMemElem*)((unsigned char*)pLink - (size_t)(s - 1) * RTXMEM_UNIT);
}

ZQRTMemFreeLink* rtxMemHeapGetNextFree(const ZQRTMemBlk* pMemBlk,
                                       const ZQRTMemFreeLink* pLink)
{
   return linkAt(pMemBlk, pLink->nextFree);
}

ZQRTMemFreeLink* rtxMemHeapGetPrevFree(const ZQRTMemBlk* pMemBlk,
                                       const ZQRTMemFreeLink* pLink)
{
   return linkAt(pMemBlk, pLink->prevFree);
}
