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

namespace zqrt_mem {

ZQRTMemElem* checkedElem(void* ppvMemHeap, ZQRTMemHeap* h, void* p,
                         const char* module, int line)
{
   if (h->flags & RTMH_CHECKHEAP) rtxMemHeapCheck(ppvMemHeap, module, line);
   if ((h->flags & RTMH_CHECKPTR) && !rtxMemHeapCheckPtr(ppvMemHeap, p))
      rtxMemHeapInvalidPtrHook(ppvMemHeap, p);
   ZQRTMemElem* e = elemOfData(p);
   return codeOk(e) ? e : nullptr;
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
      _rtxMemHeapFreeElem(ppvMemHeap, e);
   }
   return 0;
}

} // namespace zqrt_mem

int rtxMemHeapFreePtr(void* ppvMemHeap, void* mem_p)
{
   return unrefElem(ppvMemHeap, mem_p, RTX_MODULE, __LINE__);
}

/* Constant time apart from the ring splices: both neighbours are found
 * through nunits and prevOff, and the borders are never free, so the first
 * and the last element always have a non-free neighbour to stop at. */
void _rtxMemHeapFreeElem(void* ppvMemHeap, ZQRTMemElem* e)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   ZQRTMemBlk* b = blkOfElem(e);
   ZQRTMemElem* n = nextElem(e);
   ZQRTMemElem* pv = prevElem(e);
   bool nfree = (n->flags & RTMEM_FREE) != 0;
   bool pfree = (pv->flags & RTMEM_FREE) != 0;
   unsigned ei = e->beginOff;
   ZQRTMemElem* freed;

   if (e->flags & RTMEM_SAVED) b->nsaved--;

   if (nfree && pfree) {
      /* P, e and N become one element headed by P; N's link ends it. */
      unsigned pi = ei - e->prevOff;
      ringUnlink(b, pi + pv->nunits - 1);
      unsigned total = pv->nunits + e->nunits + n->nunits;
      RTXMEM_CHECK_INDEX(total);
      pv->nunits = (ZQUINT16)total;
      nextElem(pv)->prevOff = (ZQUINT16)total;
      freed = pv;
   } else if (nfree) {
      unsigned total = e->nunits + n->nunits;
      RTXMEM_CHECK_INDEX(total);
      e->flags = RTMEM_FREE;
      e->nunits = (ZQUINT16)total;
      nextElem(e)->prevOff = (ZQUINT16)total;
      freed = e;
   } else if (pfree) {
      /* P absorbs e; P's link moves to e's last unit. */
      unsigned pi = ei - e->prevOff;
      ringMove(b, pi + pv->nunits - 1, ei + e->nunits - 1);
      unsigned total = pv->nunits + e->nunits;
      RTXMEM_CHECK_INDEX(total);
      pv->nunits = (ZQUINT16)total;
      n->prevOff = (ZQUINT16)total;
      freed = pv;
   } else {
      e->flags = RTMEM_FREE;
      ringInsertAfterStart(b, ei + e->nunits - 1);
      freed = e;
   }

   offerMaxFree(b, freed->nunits);

   if ((unsigned)freed->nunits == (unsigned)b->nunits - 2u &&
       (h->flags & RTMH_FREEEMPTYBLOCKS)) {
      blkUnlink(h, b);
      h->freeFunc(b);
   }
}
