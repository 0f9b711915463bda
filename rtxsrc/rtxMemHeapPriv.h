/*
 * rtxMemHeapPriv.h - internal: layout of the memory heap and the inline
 * navigation the heap modules share.
 *
 * Heap.  A ZQRTMemHeap holds a ring of raw blocks (rawBlkList) and a ring of
 * memory blocks reached through curMemBlk.  Blocks come from the heap's
 * allocFunc and go back through its freeFunc.
 *
 * Units.  Inside a memory block every size is a count of 8-byte units.  An
 * element of n units is its one-unit header (ZQRTMemElem) followed by n - 1
 * data units; the data pointer is header + 8 bytes.
 *
 * Memory block (H = sizeof(ZQRTMemBlk): 16 bytes on 32-bit, 24 on 64-bit):
 *
 *   [ZQRTMemBlk][unit 0][unit 1][unit 2 ... unit nunits-1][unit nunits]
 *                guard+  start   elements, back to back     end border
 *                anchor  border
 *
 *   unit 0       four 0xED bytes (the code guard), then the anchor of the
 *                free ring: nextFree, prevFree (ZQRTMemFreeLink).
 *   unit 1       start border: header with nunits 0, prevOff 0, flags 0.
 *   unit nunits  end border: header with flags 0; prevOff = size of the
 *                last element.
 *
 *   A block of S bytes has (S - H) / 8 units, so nunits = (S - H) / 8 - 1,
 *   capped at 65535 (a block of H + 524288 bytes).
 *
 * Element invariants (checked by rtxMemHeapCheck):
 *   - e + e->nunits is the next header, whose prevOff equals e->nunits;
 *   - e->beginOff is e's unit index, so the code guard lies beginOff units
 *     before e and the block header H bytes before the guard;
 *   - every element has at least 2 units; two free elements never touch
 *     (free merges with both neighbours); the borders are never free.
 *
 * Free ring.  Each free element keeps its link in its last unit (bytes 4..7:
 * nextFree, prevFree as unit indexes).  The ring is circular and includes the
 * anchor in unit 0; freeElemOff names the start link, where the next search
 * begins.  The size of the element owning a link is the prevOff of the header
 * right after the link, so the anchor's owner size is the start border's
 * prevOff, 0, and the anchor is never chosen.  maxFreeElem never under-states
 * the largest free element (0xffff = unknown) and lets a search skip blocks.
 *
 * Full blocks.  The heap record is a ZQRTMemHeapExt: after the public fields
 * it keeps, while fullHead is the current block, a count of the other blocks
 * by their maxFreeElem (exact for values below 64, a bound above).  A
 * request above the largest of them that the current block cannot serve
 * would pass over all those blocks untouched in the search, so it goes
 * straight to a new block: the first message of a fresh heap costs the same
 * per allocation at any size.  Every change of another block's maxFreeElem
 * moves that block in the count (noteMaxFree): the allocator's own (a block
 * searched, a block made current, a new block) and those of free and
 * reallocation in any block.  What moves curMemBlk outside the allocator
 * (a block given back, a reset) forgets the count (fullHead = null), and
 * the next search of the whole ring counts again.
 *
 * Segments.  While the count is kept, the ring is also cut into segments of
 * consecutive blocks (at most RTXMEM_SEGS, linked in ring order), each with
 * its first block, its length and a bound on the maxFreeElem of its blocks
 * other than the current one.  A search that some other block may serve
 * passes over every segment whose bound is below the request and visits
 * the blocks of the others in ring order, just as the walk of the whole
 * ring would visit them (a block passed over is one the walk would skip
 * untouched), so that finding a block far round the ring costs about one
 * step a segment.  A block's segment is kept in its start border's
 * beginOff, which nothing else reads.  A new block joins the segment of the
 * block it is inserted before; a segment grown to twice its length is
 * split, and when no slot is left the ring is cut anew in longer segments.
 *
 * Raw block: ZQRTMemRawBlk (link, size), padding to a multiple of 8, an
 * element header whose nunits/prevOff bytes hold the code guard, beginOff 0,
 * flags RTMEM_RAW, then the data.  A raw block serves requests of more than
 * 65532 units and every request of a heap with RTMH_USESYSALLOC.
 */
#ifndef RTXMEMHEAPPRIV_H
#define RTXMEMHEAPPRIV_H

#include <string.h>

#include "rtxMemory.h"
#include "rtxError.h"

#define RTXMEM_UNIT          8u
#define RTXMEM_CODE_GUARD    0xEDu
#define RTXMEM_MAXFREE_UNKNOWN 0xffffu
/* Largest element carved from a block, in data units; more becomes raw. */
#define RTXMEM_MAX_BLK_UNITS 65532u
/* Most units a block's element area may hold (unit 0 to the end border). */
#define RTXMEM_MAX_TOTAL_UNITS 65536u

#define RTXMEM_BLKHDR_SIZE   sizeof(ZQRTMemBlk)

/* Ends the process when a unit index would not fit in 16 bits. */
#define RTXMEM_CHECK_INDEX(tmpval) \
   ((tmpval) < 65535UL ? (void)0 \
    : rtxErrAssertionFailed("tmpval < 65535UL", __LINE__, __FILE__))

/* Gives a block element back to its block, merging free neighbours. */
void _rtxMemHeapFreeElem(void* ppvMemHeap, ZQRTMemElem* pElem);

/* The dump and report lines of the check (rtxMemHeapDebug). */
void _rtxMemHeapPrint(const char* text);
void _rtxMemPrintRawMemBlk(const ZQRTMemRawBlk* pRawBlk, const char* label);
void _rtxMemPrintMemBlk(const ZQRTMemBlk* pMemBlk, const char* label);
void _rtxMemPrintMemElem(const ZQRTMemBlk* pMemBlk, const ZQRTMemElem* pElem,
                         const char* label);
void _rtxMemCheckReport(const ZQRTMemBlk* pMemBlk, const ZQRTMemElem* pElem,
                        const char* file, int line, int errNum, const char* errText);
void _rtxMemCheckReportRaw(const ZQRTMemRawBlk* pRawBlk, const char* file, int line,
                           int errNum, const char* errText);

struct ZQRTNameSlab;

/* Most segments of the ring; fewest blocks a segment is cut with. */
#define RTXMEM_SEGS     256u
#define RTXMEM_SEG_MIN  8u

/* The heap record with the library's private state after the public fields. */
struct ZQRTMemHeapExt {
   ZQRTMemHeap pub;
   ZQRTMemBlk* fullHead;        /* see "Full blocks" above; null: no count */
   ZQUINT64 fullSmall;          /* bit v: some other block has maxFreeElem v < 64 */
   ZQUINT32 fullCount[64];      /* other blocks by maxFreeElem below 64 (see fullAdd) */
   ZQUINT32 fullBig;            /* other blocks with maxFreeElem of 64 or more */
   unsigned fullBigMax;         /* a bound on those */
   /* The segments (see "Segments" above), kept while fullHead is set. */
   ZQUINT32 segLen;             /* blocks a segment is cut with */
   ZQUINT32 segUsed;            /* slots in use, 0 to segUsed - 1 */
   ZQRTMemBlk* segFirst[RTXMEM_SEGS];
   ZQUINT32 segCount[RTXMEM_SEGS];
   ZQUINT16 segMax[RTXMEM_SEGS];   /* bound on maxFreeElem but the current block's */
   ZQUINT8 segNext[RTXMEM_SEGS];
   ZQUINT8 segPrev[RTXMEM_SEGS];
   ZQRTNameSlab* nameSlab;      /* element-name nodes (rtxContext), or null */
   const void* nameOwner;       /* context whose stack uses the slab, or null */
};

namespace zqrt_mem {

inline ZQRTMemHeapExt* extOf(ZQRTMemHeap* h) { return (ZQRTMemHeapExt*)h; }

inline void forgetFullBlks(ZQRTMemHeap* h) { extOf(h)->fullHead = nullptr; }

/* The count of the blocks other than the current one by their maxFreeElem.
 * fullCount[v] holds only while bit v of fullSmall is set (clear: none), so
 * that clearing the count is three stores. */
inline void fullClear(ZQRTMemHeapExt* x) {
   x->fullSmall = 0;
   x->fullBig = 0;
   x->fullBigMax = 0;
}
inline void fullAdd(ZQRTMemHeapExt* x, unsigned v) {
   if (v < 64) {
      const ZQUINT64 bit = (ZQUINT64)1 << v;
      if (x->fullSmall & bit) {
         x->fullCount[v]++;
      } else {
         x->fullCount[v] = 1;
         x->fullSmall |= bit;
      }
   } else {
      x->fullBig++;
      if (v > x->fullBigMax) x->fullBigMax = v;
   }
}
inline void fullRemove(ZQRTMemHeapExt* x, unsigned v) {
   if (v < 64) {
      if (--x->fullCount[v] == 0) x->fullSmall &= ~((ZQUINT64)1 << v);
   } else {
      x->fullBig--;  /* fullBigMax stays a bound */
   }
}
/* At least the largest maxFreeElem of the other blocks (0 for none). */
inline unsigned fullBound(const ZQRTMemHeapExt* x) {
   if (x->fullBig != 0) return x->fullBigMax;
   return x->fullSmall ? 63u - (unsigned)__builtin_clzll(x->fullSmall) : 0u;
}

/* The segment of block b (its start border's beginOff). */
inline unsigned segOf(const ZQRTMemBlk* b) {
   return ((const ZQRTMemElem*)((const unsigned char*)b + RTXMEM_BLKHDR_SIZE) + 1)->beginOff;
}
/* Block b, not the current one, has maxFreeElem v: its segment's bound
 * covers it. */
inline void segRaise(ZQRTMemHeapExt* x, const ZQRTMemBlk* b, unsigned v) {
   unsigned s = segOf(b);
   if (v > x->segMax[s]) x->segMax[s] = (ZQUINT16)v;
}
/* Block b stops being the current one: it joins the count. */
inline void fullJoin(ZQRTMemHeapExt* x, const ZQRTMemBlk* b) {
   fullAdd(x, b->maxFreeElem);
   segRaise(x, b, b->maxFreeElem);
}

/* Block b's maxFreeElem was `before` and may have changed: a block in the
 * count moves to its new value. */
inline void noteMaxFree(ZQRTMemHeap* h, const ZQRTMemBlk* b, unsigned before) {
   ZQRTMemHeapExt* x = extOf(h);
   if (x->fullHead != nullptr && x->fullHead != b && b->maxFreeElem != before) {
      fullRemove(x, before);
      fullJoin(x, b);
   }
}

inline ZQRTMemHeap* heapOf(void* ppvMemHeap) {
   return ppvMemHeap ? *static_cast<ZQRTMemHeap**>(ppvMemHeap) : nullptr;
}

/* Unit i of a block's element area. */
inline unsigned char* unitPtr(const ZQRTMemBlk* b, unsigned i) {
   return (unsigned char*)b + RTXMEM_BLKHDR_SIZE + (size_t)i * RTXMEM_UNIT;
}
inline ZQRTMemElem* elemAt(const ZQRTMemBlk* b, unsigned i) {
   return (ZQRTMemElem*)unitPtr(b, i);
}
inline ZQRTMemFreeLink* linkAt(const ZQRTMemBlk* b, unsigned i) {
   return (ZQRTMemFreeLink*)unitPtr(b, i);
}
inline unsigned unitIndex(const ZQRTMemBlk* b, const void* p) {
   return (unsigned)(((const unsigned char*)p - unitPtr(b, 0)) / RTXMEM_UNIT);
}

inline ZQRTMemElem* nextElem(const ZQRTMemElem* e) {
   return (ZQRTMemElem*)((unsigned char*)e + (size_t)e->nunits * RTXMEM_UNIT);
}
inline ZQRTMemElem* prevElem(const ZQRTMemElem* e) {
   return (ZQRTMemElem*)((unsigned char*)e - (size_t)e->prevOff * RTXMEM_UNIT);
}
inline ZQRTMemElem* elemOfData(const void* p) {
   return (ZQRTMemElem*)((unsigned char*)p - sizeof(ZQRTMemElem));
}
inline void* dataOf(const ZQRTMemElem* e) {
   return (unsigned char*)e + sizeof(ZQRTMemElem);
}
inline ZQRTMemBlk* blkOfElem(const ZQRTMemElem* e) {
   return (ZQRTMemBlk*)((unsigned char*)e - (size_t)e->beginOff * RTXMEM_UNIT
                        - RTXMEM_BLKHDR_SIZE);
}
inline ZQRTMemRawBlk* rawBlkOfElem(const ZQRTMemElem* e) {
   return (ZQRTMemRawBlk*)((unsigned char*)e - ZQRT_MEMRAWBLK_ELEMOFF);
}
inline ZQRTMemElem* rawElem(const ZQRTMemRawBlk* r) {
   return (ZQRTMemElem*)((unsigned char*)r + ZQRT_MEMRAWBLK_ELEMOFF);
}
inline bool codeOk(const ZQRTMemElem* e) {
   const unsigned char* g = (const unsigned char*)e - (size_t)e->beginOff * RTXMEM_UNIT;
   ZQUINT32 w;
   memcpy(&w, g, sizeof w);   /* all four bytes at once, any alignment */
   return w == 0xEDEDEDEDu;
}
/* Writes a whole header with one store. */
inline void putHdr(ZQRTMemElem* e, unsigned nunits, unsigned prevOff, unsigned beginOff,
                   unsigned flags, unsigned refcnt) {
   ZQRTMemElem t = {(ZQUINT16)nunits, (ZQUINT16)prevOff, (ZQUINT16)beginOff,
                    (ZQUINT8)flags, (ZQUINT8)refcnt};
   memcpy(e, &t, sizeof t);
}
/* Marks e allocated at unit index i with count 1; nunits and prevOff are
 * left alone (the caller sets nunits, prevOff is already right). */
inline void putAllocated(ZQRTMemElem* e, unsigned i) {
   struct { ZQUINT16 beginOff; ZQUINT8 flags, refcnt; } t = {(ZQUINT16)i, 0, 1};
   memcpy(&e->beginOff, &t, sizeof t);
}
inline void setGuard(void* p) { memset(p, RTXMEM_CODE_GUARD, 4); }

/* Size of the free element that owns the link at unit index l. */
inline unsigned ownerSize(const ZQRTMemBlk* b, unsigned l) {
   return elemAt(b, l + 1)->prevOff;
}

/* Ring splices on unit indexes. */
inline void ringUnlink(ZQRTMemBlk* b, unsigned l) {
   ZQRTMemFreeLink* lk = linkAt(b, l);
   linkAt(b, lk->prevFree)->nextFree = lk->nextFree;
   linkAt(b, lk->nextFree)->prevFree = lk->prevFree;
   if (b->freeElemOff == l) b->freeElemOff = lk->nextFree;
}
/* Inserts link l right after the start link. */
inline void ringInsertAfterStart(ZQRTMemBlk* b, unsigned l) {
   unsigned s = b->freeElemOff;
   ZQRTMemFreeLink* sl = linkAt(b, s);
   ZQRTMemFreeLink* lk = linkAt(b, l);
   lk->nextFree = sl->nextFree;
   lk->prevFree = (ZQUINT16)s;
   linkAt(b, sl->nextFree)->prevFree = (ZQUINT16)l;
   sl->nextFree = (ZQUINT16)l;
}
/* Moves link from to unit index to (same ring position). */
inline void ringMove(ZQRTMemBlk* b, unsigned from, unsigned to) {
   ZQRTMemFreeLink* f = linkAt(b, from);
   ZQRTMemFreeLink* t = linkAt(b, to);
   unsigned nx = f->nextFree, pv = f->prevFree;
   t->nextFree = (ZQUINT16)nx;
   t->prevFree = (ZQUINT16)pv;
   linkAt(b, pv)->nextFree = (ZQUINT16)to;
   linkAt(b, nx)->prevFree = (ZQUINT16)to;
   if (b->freeElemOff == from) b->freeElemOff = (ZQUINT16)to;
}

/* Offers a free element's size to the block's maxFreeElem. */
inline void offerMaxFree(ZQRTMemHeap* h, ZQRTMemBlk* b, unsigned n) {
   unsigned before = b->maxFreeElem;
   if (before != RTXMEM_MAXFREE_UNKNOWN && n > before) {
      b->maxFreeElem = (ZQUINT16)n;
      noteMaxFree(h, b, before);
   }
}

/* Block ring. */
inline void blkUnlink(ZQRTMemHeap* h, ZQRTMemBlk* b) {
   forgetFullBlks(h);
   if (b->link.pnext == &b->link) {
      h->curMemBlk = nullptr;
   } else {
      b->link.pprev->pnext = b->link.pnext;
      b->link.pnext->pprev = b->link.pprev;
      if (h->curMemBlk == b) h->curMemBlk = (ZQRTMemBlk*)b->link.pnext;
   }
}

inline void rawUnlink(ZQRTMemRawBlk* r) {
   r->link.pprev->pnext = r->link.pnext;
   r->link.pnext->pprev = r->link.pprev;
}

/* The heap check and the pointer check, for heaps with the flags set. */
void checkHeapAndPtr(void* ppvMemHeap, ZQRTMemHeap* h, void* p,
                     const char* module, int line);

/* The pointer checks that free, reallocation and the reference-count
 * functions run after the null checks: heap check, then the pointer check.
 * Returns the header, or null when the code guard fails. */
inline ZQRTMemElem* checkedElem(void* ppvMemHeap, ZQRTMemHeap* h, void* p,
                                const char* module, int line)
{
   if (h->flags & (RTMH_CHECKHEAP | RTMH_CHECKPTR))
      checkHeapAndPtr(ppvMemHeap, h, p, module, line);
   ZQRTMemElem* e = elemOfData(p);
   return codeOk(e) ? e : nullptr;
}

/* Gives up one reference of the element at mem_p (rtxMemHeapAutoPtrUnref). */
int unrefElem(void* ppvMemHeap, void* mem_p, const char* module, int line);

} // namespace zqrt_mem

#endif /* RTXMEMHEAPPRIV_H */
