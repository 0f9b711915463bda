/*
 * rtxMemHeapReset.cpp - giving back a whole message's worth of elements at
 * once: reset (blocks kept for reuse, saved elements kept) and free-all.
 */
#define RTX_MODULE "rtxsrc/rtxMemHeapReset"

#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

/* Makes the whole element area of b one free element. */
static void resetEmptyBlk(ZQRTMemBlk* b)
{
   unsigned nunits = b->nunits;
   unsigned fs = nunits - 2;
   ZQRTMemElem* f = elemAt(b, 2);
   if (b->maxFreeElem == fs && b->freeElemOff == nunits - 1) {
      /* maxFreeElem turns 0xffff at every allocation from the block and
       * takes the size of the whole element area only when that is one free
       * element: the block is laid out as below already, with its only
       * link at unit nunits - 1 and the start link on it.  Only the count
       * may differ (an element freed by a reallocation keeps its count).
       * Most blocks that a short message left unused are skipped so,
       * without touching the far end of the block. */
      f->refcnt = 0;
      return;
   }
   f->nunits = (ZQUINT16)fs;
   f->prevOff = 1;
   f->flags = RTMEM_FREE;
   f->refcnt = 0;
   elemAt(b, nunits)->prevOff = (ZQUINT16)fs;
   ZQRTMemFreeLink* lk = linkAt(b, nunits - 1);
   lk->nextFree = lk->prevFree = 0;
   ZQRTMemFreeLink* anchor = linkAt(b, 0);
   anchor->nextFree = anchor->prevFree = (ZQUINT16)(nunits - 1);
   b->freeElemOff = (ZQUINT16)(nunits - 1);
   b->maxFreeElem = (ZQUINT16)fs;
}

/* Turns each maximal run of non-saved elements into one free element and
 * rebuilds the free ring from the runs alone, newest run first. */
static void resetSavedBlk(ZQRTMemBlk* b)
{
   unsigned end = b->nunits;
   unsigned nsaved = b->nsaved;
   unsigned seen = 0;
   unsigned start = 0;       /* start link of the ring being built */
   unsigned oldest = 0;      /* first run's link */
   unsigned longest = 0;
   unsigned i = 2;

   auto closeRun = [&](unsigned from, unsigned to) {
      unsigned len = to - from;
      if (len == 0) return;
      ZQRTMemElem* f = elemAt(b, from);
      f->nunits = (ZQUINT16)len;
      f->flags = RTMEM_FREE;
      f->refcnt = 0;
      elemAt(b, to)->prevOff = (ZQUINT16)len;
      unsigned l = to - 1;
      ZQRTMemFreeLink* lk = linkAt(b, l);
      if (start == 0) {
         oldest = l;
         lk->nextFree = 0;
      } else {
         lk->nextFree = (ZQUINT16)start;
         linkAt(b, start)->prevFree = (ZQUINT16)l;
      }
      start = l;
      if (len > longest) longest = len;
   };

   unsigned runStart = 2;
   while (i < end) {
      ZQRTMemElem* e = elemAt(b, i);
      unsigned len = e->nunits;
      if ((e->flags & RTMEM_SAVED) && !(e->flags & RTMEM_FREE)) {
         closeRun(runStart, i);
         seen++;
         runStart = i + len;
         if (seen == nsaved) break;
      }
      i += len;
   }
   closeRun(runStart, end);

   ZQRTMemFreeLink* anchor = linkAt(b, 0);
   if (start == 0) {
      anchor->nextFree = anchor->prevFree = 0;
   } else {
      anchor->nextFree = (ZQUINT16)start;
      anchor->prevFree = (ZQUINT16)oldest;
      linkAt(b, start)->prevFree = 0;
   }
   b->freeElemOff = (ZQUINT16)start;
   b->maxFreeElem = (ZQUINT16)longest;
}

void rtxMemHeapReset(void* ppvMemHeap)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr) return;
   if (h->flags & RTMH_CHECKHEAP) rtxMemHeapCheck(ppvMemHeap, RTX_MODULE, __LINE__);

   for (ZQRTMemLink* l = h->rawBlkList.pnext; l != &h->rawBlkList;) {
      ZQRTMemLink* next = l->pnext;
      ZQRTMemRawBlk* r = (ZQRTMemRawBlk*)l;
      if (!(rawElem(r)->flags & RTMEM_SAVED)) {
         rawUnlink(r);
         h->freeFunc(r);
      }
      l = next;
   }

   forgetFullBlks(h);
   ZQRTMemBlk* first = h->curMemBlk;
   if (first == nullptr) return;
   if (!(h->flags & RTMH_FREEEMPTYBLOCKS)) {
      /* No block is given back: one pass round the ring. */
      ZQRTMemBlk* b = first;
      do {
         if (b->nsaved == 0) resetEmptyBlk(b);
         else resetSavedBlk(b);
         b = (ZQRTMemBlk*)b->link.pnext;
      } while (b != first);
      return;
   }
   /* Count the blocks first: freeing some changes the ring as we walk it. */
   unsigned count = 0;
   ZQRTMemBlk* b = first;
   do { count++; b = (ZQRTMemBlk*)b->link.pnext; } while (b != first);
   b = first;
   for (unsigned k = 0; k < count; k++) {
      ZQRTMemBlk* next = (ZQRTMemBlk*)b->link.pnext;
      if (b->nsaved == 0 && (h->flags & RTMH_FREEEMPTYBLOCKS)) {
         blkUnlink(h, b);
         h->freeFunc(b);
      } else if (b->nsaved == 0) {
         resetEmptyBlk(b);
      } else {
         resetSavedBlk(b);
      }
      b = next;
   }
}

void rtxMemHeapFreeAll(void* ppvMemHeap)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr) return;
   if (h->flags & RTMH_CHECKHEAP) rtxMemHeapCheck(ppvMemHeap, RTX_MODULE, __LINE__);

   for (ZQRTMemLink* l = h->rawBlkList.pnext; l != &h->rawBlkList;) {
      ZQRTMemLink* next = l->pnext;
      h->freeFunc(l);
      l = next;
   }
   h->rawBlkList.pnext = h->rawBlkList.pprev = &h->rawBlkList;

   forgetFullBlks(h);
   ZQRTMemBlk* first = h->curMemBlk;
   if (first != nullptr) {
      ZQRTMemBlk* b = first;
      do {
         ZQRTMemBlk* next = (ZQRTMemBlk*)b->link.pnext;
         h->freeFunc(b);
         b = next;
      } while (b != first);
      h->curMemBlk = nullptr;
   }
}
