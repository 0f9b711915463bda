/*
 * rtxMemHeapRealloc.cpp - resizing heap elements: in place where the next
 * element allows it, else by moving the data to a new element.
 */
#define RTX_MODULE "rtxsrc/rtxMemHeapRealloc"

#include <string.h>

#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

/* Largest size a block element may be resized to in place; beyond it the
 * data moves to a raw block. */
#define RTXMEM_MAX_INPLACE_BYTES 524271u

/* Copies the element's data to a new element of n bytes; the old element
 * is left to the caller.  The saved mark goes with the data. */
static void* moveElem(void* ppvMemHeap, ZQRTMemElem* e, void* p, size_t n)
{
   void* q = rtxMemHeapAlloc(ppvMemHeap, n);
   if (q == nullptr) return nullptr;
   size_t oldSize = (e->flags & RTMEM_RAW) ? rawBlkOfElem(e)->size
                                           : ((size_t)e->nunits - 1) * RTXMEM_UNIT;
   memcpy(q, p, oldSize < n ? oldSize : n);
   if (e->flags & RTMEM_SAVED) {
      ZQRTMemElem* qe = elemOfData(q);
      qe->flags |= RTMEM_SAVED;
      if (!(qe->flags & RTMEM_RAW)) blkOfElem(qe)->nsaved++;
   }
   return q;
}

/* Makes element e (at unit ei of block b) need units long and gives the fs
 * units after it the header of a free element, which is returned.  The
 * free element's successor and its ring link are left to the caller. */
static ZQRTMemElem* splitAt(ZQRTMemBlk* b, ZQRTMemElem* e, unsigned ei, unsigned need,
                            unsigned fs)
{
   e->nunits = (ZQUINT16)need;
   ZQRTMemElem* f = elemAt(b, ei + need);
   f->nunits = (ZQUINT16)fs;
   f->prevOff = (ZQUINT16)need;
   f->flags = RTMEM_FREE;
   return f;
}

void* rtxMemHeapRealloc(void* ppvMemHeap, void* mem_p, size_t nbytes)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr) return nullptr;
   if (mem_p == nullptr) return rtxMemHeapAlloc(ppvMemHeap, nbytes);
   if (nbytes == 0) {
      rtxMemHeapFreePtr(ppvMemHeap, mem_p);
      return nullptr;
   }
   ZQRTMemElem* e = checkedElem(ppvMemHeap, h, mem_p, RTX_MODULE, __LINE__);
   if (e == nullptr) rtxMemHeapInvalidPtrHook(ppvMemHeap, mem_p);
   if (e->refcnt == 0 || (e->flags & RTMEM_FREE)) return nullptr;

   if (e->refcnt > 1) {
      /* The other owners keep the old element; the caller's reference moves
       * to the copy, and stays with the old element when there is none. */
      void* q = moveElem(ppvMemHeap, e, mem_p, nbytes);
      if (q != nullptr) e->refcnt--;
      return q;
   }

   if (e->flags & RTMEM_RAW) {
      ZQRTMemRawBlk* r = rawBlkOfElem(e);
      if (h->reallocFunc != nullptr) {
         if (nbytes > (size_t)UINT32_MAX - ZQRT_MEMRAWBLK_HDRSIZE) return nullptr;
         ZQRTMemRawBlk* nr =
            (ZQRTMemRawBlk*)h->reallocFunc(r, ZQRT_MEMRAWBLK_HDRSIZE + nbytes);
         if (nr == nullptr) return nullptr;
         nr->size = (ZQUINT32)nbytes;
         if (nr != r) {
            nr->link.pnext->pprev = &nr->link;
            nr->link.pprev->pnext = &nr->link;
         }
         return dataOf(rawElem(nr));
      }
      /* Moved like any other element, so that a saved block stays saved. */
      void* q = moveElem(ppvMemHeap, e, mem_p, nbytes);
      if (q == nullptr) return nullptr;
      rawUnlink(r);
      h->freeFunc(r);
      return q;
   }

   if (nbytes > RTXMEM_MAX_INPLACE_BYTES) {
      void* q = moveElem(ppvMemHeap, e, mem_p, nbytes);
      if (q != nullptr) rtxMemHeapFreePtr(ppvMemHeap, mem_p);
      return q;
   }

   ZQRTMemBlk* b = blkOfElem(e);
   ZQRTMemElem* n = nextElem(e);
   unsigned o = e->nunits;
   unsigned need = (unsigned)(nbytes / RTXMEM_UNIT + ((nbytes % RTXMEM_UNIT) != 0)) + 1;
   unsigned ei = e->beginOff;
   if (need == o) return mem_p;

   if (need < o) {
      if (n->flags & RTMEM_FREE) {
         /* The freed tail joins N, which keeps its link. */
         unsigned fs = n->nunits + o - need;
         ZQRTMemElem* f = splitAt(b, e, ei, need, fs);
         nextElem(f)->prevOff = (ZQUINT16)fs;
         offerMaxFree(h, b, fs);
      } else if (o - need >= 2) {
         unsigned fs = o - need;
         splitAt(b, e, ei, need, fs);
         ringInsertAfterStart(b, ei + o - 1);
         n->prevOff = (ZQUINT16)fs;
         offerMaxFree(h, b, fs);
      }
      return mem_p;
   }

   /* Noted at once: the move below may search b. */
   unsigned before = b->maxFreeElem;
   b->maxFreeElem = RTXMEM_MAXFREE_UNKNOWN;
   noteMaxFree(h, b, before);
   if ((n->flags & RTMEM_FREE) && o + n->nunits > need) {
      unsigned ns = n->nunits;
      unsigned r = o + ns - need;
      if (r >= 2) {
         /* N shrinks from the front and keeps its link. */
         ZQRTMemElem* f = splitAt(b, e, ei, need, r);
         nextElem(f)->prevOff = (ZQUINT16)r;
      } else {
         ringUnlink(b, ei + o + ns - 1);
         e->nunits = (ZQUINT16)(o + ns);
         nextElem(e)->prevOff = e->nunits;
      }
      return mem_p;
   }
   void* q = moveElem(ppvMemHeap, e, mem_p, nbytes);
   if (q != nullptr) _rtxMemHeapFreeElem(ppvMemHeap, e);
   return q;
}
