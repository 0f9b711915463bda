/*
 * rtxMemHeapFree.cpp - giving elements back: merging with free neighbours,
 * the free-ring splices, empty blocks, and the invalid-pointer hook.
 */
#define RTX_MODULE "rtxsrc/rtxMemHeapFree"

#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

void rtxMemHeapInvalidPtrHook(void* ppvMemHeap, const void* mem_p)
{
   (void)ppvMemHeap;
   (void)mem_p;
   rtxErrAssertionFailed("mem pointer valid", 0, "rtxMemHeapInvalidPtrHook");
}

/* Gives block element e of heap h back: constant time apart from the ring
 * splices, since both neighbours are found through nunits and prevOff, and
 * the borders are never free, so the first and the last element always have
 * a non-free neighbour to stop at. */
static inline void freeElem(ZQRTMemHeap* h, ZQRTMemElem* e)
{
   ZQRTMemBlk* b = blkOfElem(e);
   unsigned eu = e->nunits;
   unsigned ei = e->beginOff;
   ZQRTMemElem* n = e + eu;
   ZQRTMemElem* pv = e - e->prevOff;
   unsigned total;

   if (e->flags & RTMEM_SAVED) b->nsaved--;

   if (n->flags & RTMEM_FREE) {
      total = eu + n->nunits;
      ZQRTMemElem* freed;
      if (pv->flags & RTMEM_FREE) {
         /* P, e and N become one element headed by P; N's link ends it. */
         ringUnlink(b, ei - 1);
         total += pv->nunits;
         freed = pv;
      } else {
         e->flags = RTMEM_FREE;
         freed = e;
      }
      RTXMEM_CHECK_INDEX(total);
      freed->nunits = (ZQUINT16)total;
      (freed + total)->prevOff = (ZQUINT16)total;
   } else if (pv->flags & RTMEM_FREE) {
      /* P absorbs e; P's link moves to e's last unit. */
      ringMove(b, ei - 1, ei + eu - 1);
      total = pv->nunits + eu;
      RTXMEM_CHECK_INDEX(total);
      pv->nunits = (ZQUINT16)total;
      n->prevOff = (ZQUINT16)total;
   } else {
      e->flags = RTMEM_FREE;
      ringInsertAfterStart(b, ei + eu - 1);
      total = eu;
   }

   offerMaxFree(h, b, total);

   if ((h->flags & RTMH_FREEEMPTYBLOCKS) && total == (unsigned)b->nunits - 2u) {
      blkUnlink(h, b);
      h->freeFunc(b);
   }
}

namespace zqrt_mem {

void checkHeapAndPtr(void* ppvMemHeap, ZQRTMemHeap* h, void* p,
                     const char* module, int line)
{
   if (h->flags & RTMH_CHECKHEAP) rtxMemHeapCheck(ppvMemHeap, module, line);
   if ((h->flags & RTMH_CHECKPTR) && !rtxMemHeapCheckPtr(ppvMemHeap, p))
      rtxMemHeapInvalidPtrHook(ppvMemHeap, p);
}

int unrefElem(void* ppvMemHeap, void* mem_p, const char* module, int line)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr || mem_p == nullptr) return RTXERR_NULL_POINTER;
   ZQRTMemElem* e = checkedElem(ppvMemHeap, h, mem_p, module, line);
   if (e == nullptr) return RTXERR_NO_MEMORY;
   if (e->refcnt == 0 || (e->flags & RTMEM_FREE)) return 0;
   if (e->refcnt > 1) return --e->refcnt;
   e->refcnt = 0;
   if (e->flags & RTMEM_RAW) {
      ZQRTMemRawBlk* r = rawBlkOfElem(e);
      rawUnlink(r);
      h->freeFunc(r);
   } else {
      freeElem(h, e);
   }
   return 0;
}

} // namespace zqrt_mem

int rtxMemHeapFreePtr(void* ppvMemHeap, void* mem_p)
{
   return unrefElem(ppvMemHeap, mem_p, RTX_MODULE, __LINE__);
}

void _rtxMemHeapFreeElem(void* ppvMemHeap, ZQRTMemElem* e)
{
   freeElem(heapOf(ppvMemHeap), e);
}
