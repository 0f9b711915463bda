/**
 * rtxMemory.h - the memory heap: blocks carved into 8-byte units, raw
 * blocks, untracked system memory, reference-counted elements.
 *
 * A heap handle is the address of the variable that holds the heap pointer.
 * The context's first member is its heap pointer, so a context pointer may
 * be passed wherever a handle is taken.  Handles are typed void* so that a
 * context pointer converts to one without a cast in C and C++.
 *
 * \file
 * \ingroup memory
 */
#ifndef RTXMEMORY_H
#define RTXMEMORY_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Heap flags. */
/**@{*/
#define RTMH_FREEEMPTYBLOCKS 0x00000001U
#define RTMH_CHECKPTR        0x00000002U
#define RTMH_CHECKHEAP       0x00000004U
#define RTMH_FREEHEAPREC     0x10000000U
#define RTMH_USESYSALLOC     0x20000000U
/**@}*/

/** Element flags. */
/**@{*/
#define RTMEM_FREE  0x01
#define RTMEM_SAVED 0x02
#define RTMEM_RAW   0x04
/**@}*/

/** Heap property codes. */
/**@{*/
#define RTMHPROP_BLOCKSIZE  1
#define RTMHPROP_SETFLAGS   2
#define RTMHPROP_CLEARFLAGS 3
/**@}*/

typedef void* (*ZQMallocFunc)(size_t size);
typedef void* (*ZQReallocFunc)(void* ptr, size_t size);
typedef void  (*ZQFreeFunc)(void* ptr);

/* ---- records ----
 * Sizes inside a memory block are counted in 8-byte units; rtxMemHeapPriv.h
 * explains the block, element and free-ring layout in full. */

/** Link of a circular, doubly linked ring; an empty ring's anchor points to
 * itself. */
typedef struct ZQRTMemLink {
   struct ZQRTMemLink* pnext;
   struct ZQRTMemLink* pprev;
} ZQRTMemLink;

/** Header of a memory block.  The element area (unit 0 to unit nunits)
 * follows it directly. */
typedef struct ZQRTMemBlk {
   ZQRTMemLink link;      /**< in the ring of memory blocks */
   ZQUINT16 freeElemOff;  /**< unit index of the free ring's start link */
   ZQUINT16 maxFreeElem;  /**< largest free element in units, 0xffff: unknown */
   ZQUINT16 nunits;       /**< unit index of the end border element */
   ZQUINT16 nsaved;       /**< elements carrying RTMEM_SAVED */
} ZQRTMemBlk;

/** Element header: one unit right before the element's data. */
typedef struct ZQRTMemElem {
   ZQUINT16 nunits;       /**< size in units, header included */
   ZQUINT16 prevOff;      /**< size in units of the previous element */
   ZQUINT16 beginOff;     /**< unit index of this header (0 in a raw block) */
   ZQUINT8  flags;        /**< RTMEM_FREE, RTMEM_SAVED, RTMEM_RAW */
   ZQUINT8  refcnt;       /**< owners of the element, 1..255 */
} ZQRTMemElem;

/** A link of a block's free ring: the last unit of a free element (or unit 0,
 * the anchor, whose first four bytes are the code guard). */
typedef struct ZQRTMemFreeLink {
   ZQOCTET  reserved[4];
   ZQUINT16 nextFree;     /**< unit index of the next link */
   ZQUINT16 prevFree;     /**< unit index of the previous link */
} ZQRTMemFreeLink;

/** Header of a raw block.  The element header follows at the next multiple
 * of 8 bytes (ZQRT_MEMRAWBLK_HDRSIZE) and the data right after it. */
typedef struct ZQRTMemRawBlk {
   ZQRTMemLink link;      /**< in the heap's ring of raw blocks */
   ZQUINT32 size;         /**< data bytes requested */
} ZQRTMemRawBlk;

#define ZQRT_MEMRAWBLK_ELEMOFF ((sizeof(ZQRTMemRawBlk) + 7u) & ~(size_t)7u)
#define ZQRT_MEMRAWBLK_HDRSIZE (ZQRT_MEMRAWBLK_ELEMOFF + sizeof(ZQRTMemElem))

/** The heap record. */
typedef struct ZQRTMemHeap {
   ZQRTMemLink rawBlkList;    /**< anchor of the ring of raw blocks */
   ZQRTMemBlk* curMemBlk;     /**< current memory block, null when none */
   ZQUINT32 defBlkSize;       /**< size of new memory blocks */
   ZQUINT32 refCnt;           /**< holders of the heap */
   ZQUINT32 flags;            /**< RTMH_... */
   ZQMallocFunc  allocFunc;
   ZQReallocFunc reallocFunc; /**< may be null */
   ZQFreeFunc    freeFunc;
} ZQRTMemHeap;

/* ---- creation, settings, properties ---- */
ZQRT_API int  rtxMemHeapCreate(void* ppvMemHeap);
ZQRT_API int  rtxMemHeapCreateExt(void* ppvMemHeap, ZQMallocFunc malloc_func,
                                  ZQReallocFunc realloc_func, ZQFreeFunc free_func);
ZQRT_API void rtxMemSetAllocFuncs(ZQMallocFunc malloc_func,
                                  ZQReallocFunc realloc_func, ZQFreeFunc free_func);
ZQRT_API void rtxMemSetDefBlkSize(ZQUINT32 blkSize);
ZQRT_API ZQUINT32 rtxMemGetDefBlkSize(void);
ZQRT_API ZQUINT32 rtxMemHeapGetDefBlkSize(void* ppvMemHeap);
ZQRT_API void rtxMemHeapSetProperty(void* ppvMemHeap, ZQUINT32 propId, void* pProp);
ZQRT_API void rtxMemHeapSetFlags(void* ppvMemHeap, ZQUINT32 flags);
ZQRT_API void rtxMemHeapClearFlags(void* ppvMemHeap, ZQUINT32 flags);

/* ---- allocation ---- */
ZQRT_API void* rtxMemHeapAlloc(void* ppvMemHeap, size_t nbytes);
ZQRT_API void* rtxMemHeapAllocZ(void* ppvMemHeap, size_t nbytes);
ZQRT_API void* rtxMemHeapSysAlloc(void* ppvMemHeap, size_t nbytes);
ZQRT_API void* rtxMemHeapSysAllocZ(void* ppvMemHeap, size_t nbytes);
ZQRT_API void* rtxMemHeapSysRealloc(void* ppvMemHeap, void* mem_p, size_t nbytes);
ZQRT_API void  rtxMemHeapSysFreePtr(void* ppvMemHeap, void* mem_p);
ZQRT_API ZQBOOL rtxMemHeapIsEmpty(void* ppvMemHeap);
ZQRT_API ZQBOOL rtxMemHeapCheckPtr(void* ppvMemHeap, const void* mem_p);
ZQRT_API ZQBOOL rtxMemIsZero(const void* pmem, size_t memsiz);
ZQRT_API void rtxMemSetDebugPrintStream(struct ZQRTPrintStream* pPrintStream);

/* ---- free, reallocation, reset, reference counts ---- */
ZQRT_API int   rtxMemHeapFreePtr(void* ppvMemHeap, void* mem_p);
ZQRT_API int   rtxMemHeapAutoPtrUnref(void* ppvMemHeap, void* mem_p);
ZQRT_API void* rtxMemHeapAutoPtrRef(void* ppvMemHeap, void* mem_p);
ZQRT_API int   rtxMemHeapAutoPtrGetRefCount(void* ppvMemHeap, void* mem_p);
ZQRT_API void* rtxMemHeapRealloc(void* ppvMemHeap, void* mem_p, size_t nbytes);
ZQRT_API void  rtxMemHeapReset(void* ppvMemHeap);
ZQRT_API void  rtxMemHeapFreeAll(void* ppvMemHeap);
ZQRT_API void  rtxMemHeapAddRef(void* ppvMemHeap);
ZQRT_API void  rtxMemHeapRelease(void* ppvMemHeap);
ZQRT_API void  rtxMemFree(ZQCTXT* pctxt);
ZQRT_API void  rtxMemReset(ZQCTXT* pctxt);
ZQRT_API int   rtxMemFreeOpenSeqExt(ZQCTXT* pctxt, ZQRTDList* pElemList);
#if defined(__GNUC__)
__attribute__((noreturn))
#endif
ZQRT_API void  rtxMemHeapInvalidPtrHook(void* ppvMemHeap, const void* mem_p);

/* ---- header navigation (element pointers are header pointers) ---- */
ZQRT_API ZQBOOL rtxMemHeapCheckCode(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemBlk* rtxMemHeapGetMemBlk(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemRawBlk* rtxMemHeapGetRawMemBlk(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemElem* rtxMemHeapGetNextElem(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemElem* rtxMemHeapGetPrevElem(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemFreeLink* rtxMemHeapGetFreeLink(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemElem* rtxMemHeapGetFreeElem(const ZQRTMemFreeLink* pLink);
ZQRT_API ZQRTMemFreeLink* rtxMemHeapGetNextFree(const ZQRTMemBlk* pMemBlk,
                                                const ZQRTMemFreeLink* pLink);
ZQRT_API ZQRTMemFreeLink* rtxMemHeapGetPrevFree(const ZQRTMemBlk* pMemBlk,
                                                const ZQRTMemFreeLink* pLink);

/* ---- consistency check and dump ---- */
ZQRT_API void rtxMemHeapCheck(void* ppvMemHeap, const char* file, int line);
ZQRT_API void rtxMemHeapPrint(void* ppvMemHeap);

/** In-line fast path of rtxMemHeapAlloc for requests carved from a block:
 * the first step of its search, taken when the current block's start link
 * fits, its successor in the free ring offers no smaller fit and the rest
 * after carving is a free element of 2 units or more (the rest keeps the free
 * link, so the ring is untouched).  Returns null when the step does not
 * apply (the flags that change allocation are set, no current block, ...);
 * rtxMemHeapAlloc then makes the same choice the long way.
 *
 * Kept short on purpose, since it is expanded at every call site:
 *   - maxFreeElem is not compared with the request: it never under-states
 *     the largest free element, so a start link that fits implies a block
 *     that passes; it is only written when it changes (a store into the
 *     block header on every call stalls the next call's loads from it);
 *   - the successor's owner size is read even when it is the anchor, whose
 *     owner size is the start border's prevOff, always 0;
 *   - sizes and unit indexes are below 65536, so int arithmetic on them
 *     cannot overflow, and one unsigned compare, t - need >= s - need,
 *     tells that the successor's size t is no smaller fit (need <= t < s). */
static inline void* rtxMemHeapAllocFastPath(void* ppvMemHeap, size_t nbytes)
{
   ZQRTMemHeap* h;
   ZQRTMemBlk* b;
   if (ppvMemHeap != NULL && (h = *(ZQRTMemHeap**)ppvMemHeap) != NULL &&
       (b = h->curMemBlk) != NULL &&
       !(h->flags & (RTMH_CHECKHEAP | RTMH_USESYSALLOC)) &&
       nbytes <= (size_t)65532u * 8u) {
      /* Units with the header; a request of 0 bytes gets 2 like one of 1. */
      int need = (int)((nbytes + (nbytes == 0) + 15u) >> 3);
      ZQRTMemElem* u1 = (ZQRTMemElem*)((unsigned char*)b + sizeof(ZQRTMemBlk)) + 1;
      int l = b->freeElemOff;
      ZQRTMemElem* after = u1 + l;
      int r = (int)after->prevOff - need;
      if (r >= 2) {
         int m = ((ZQRTMemFreeLink*)(after - 1))->nextFree;
         if ((unsigned)((int)u1[m].prevOff - need) >= (unsigned)r) {
            int start = l - r - need + 1;
            ZQRTMemElem* e = u1 + (start - 1);
            ZQRTMemElem* rest = e + need;
            if (b->maxFreeElem != 0xffffu) b->maxFreeElem = 0xffffu;
            rest->nunits = (ZQUINT16)r;
            rest->prevOff = (ZQUINT16)need;
            rest->beginOff = 0;
            rest->flags = RTMEM_FREE;
            rest->refcnt = 0;
            after->prevOff = (ZQUINT16)r;
            e->nunits = (ZQUINT16)need;
            e->beginOff = (ZQUINT16)start;
            e->flags = 0;
            e->refcnt = 1;
            return e + 1;
         }
      }
   }
   return NULL;
}

/** rtxMemHeapAlloc with its fast path in line. */
static inline void* rtxMemHeapAllocFast(void* ppvMemHeap, size_t nbytes)
{
   void* p = rtxMemHeapAllocFastPath(ppvMemHeap, nbytes);
   return p != NULL ? p : rtxMemHeapAlloc(ppvMemHeap, nbytes);
}

/** Short forms on a context. */
/**@{*/
#define rtxMemAlloc(pctxt, nbytes)    rtxMemHeapAllocFast(pctxt, nbytes)
#define rtxMemAllocZ(pctxt, nbytes)   rtxMemHeapAllocZ(pctxt, nbytes)
#define rtxMemSysAlloc(pctxt, nbytes) rtxMemHeapSysAlloc(pctxt, nbytes)
#define rtxMemSysAllocZ(pctxt, nbytes) rtxMemHeapSysAllocZ(pctxt, nbytes)
#define rtxMemSysRealloc(pctxt, p, n) rtxMemHeapSysRealloc(pctxt, p, n)
#define rtxMemSysFreePtr(pctxt, p)    rtxMemHeapSysFreePtr(pctxt, p)
#define rtxMemCheckPtr(pctxt, p)      rtxMemHeapCheckPtr(pctxt, p)
#define rtxMemAutoPtrRef(pctxt, p)    rtxMemHeapAutoPtrRef(pctxt, (void*)(p))
#define rtxMemAutoPtrUnref(pctxt, p)  rtxMemHeapAutoPtrUnref(pctxt, (void*)(p))
#define rtxMemAutoPtrGetRefCount(pctxt, p) rtxMemHeapAutoPtrGetRefCount(pctxt, (void*)(p))
#define rtxMemRealloc(pctxt, p, n)    rtxMemHeapRealloc(pctxt, p, n)
#define rtxMemFreePtr(pctxt, p)       rtxMemHeapFreePtr(pctxt, (void*)(p))
#define rtxMemAllocType(pctxt, type)  ((type*)rtxMemHeapAllocFast(pctxt, sizeof(type)))
#define rtxMemAllocTypeZ(pctxt, type) ((type*)rtxMemHeapAllocZ(pctxt, sizeof(type)))
/**@}*/

ZQRT_END_DECLS

#endif /* RTXMEMORY_H */
