/**
 * rtxMemory.h - the memory heap: blocks carved into 8-byte units, raw
 * blocks, untracked system memory, reference-counted elements.
 *
 * A heap handle is the address of the variable that holds the heap pointer.
 * The context's first member is its heap pointer, so a context pointer may
 * be passed wherever a handle is taken.  Handles are typed void* so that a
 * context pointer converts to one without a cast in C and C++.
 *
 * No heap function records an error in a context: the heap knows nothing
 * of contexts, and its functions return a status or null.  A heap is used
 * by one thread at a time, like the contexts that share it.
 *
 * \file
 * \ingroup memory
 */
#ifndef RTXMEMORY_H
#define RTXMEMORY_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/* Heap flags. */
/** A block that becomes entirely free goes back to the system at once, and
 * a reset gives blocks back instead of keeping them. */
#define RTMH_FREEEMPTYBLOCKS 0x00000001U
/** Pointers given to free, reallocation and reference-count calls are
 * checked first; an unknown one ends the process (rtxMemHeapInvalidPtrHook). */
#define RTMH_CHECKPTR        0x00000002U
/** The main operations run the consistency check rtxMemHeapCheck first. */
#define RTMH_CHECKHEAP       0x00000004U
/** The heap record came from the allocation function and is given back
 * when the last holder releases the heap (set by the creation calls). */
#define RTMH_FREEHEAPREC     0x10000000U
/** Every allocation is a raw block of system memory of its own. */
#define RTMH_USESYSALLOC     0x20000000U

/* Element flags. */
#define RTMEM_FREE  0x01   /**< element flag: the element is free */
#define RTMEM_SAVED 0x02   /**< element flag: the element survives rtxMemHeapReset */
#define RTMEM_RAW   0x04   /**< element flag: the element is a raw block */

/* Heap property codes (rtxMemHeapSetProperty). */
#define RTMHPROP_BLOCKSIZE  1   /**< property: size of new memory blocks, in bytes */
#define RTMHPROP_SETFLAGS   2   /**< property: heap flags to set */
#define RTMHPROP_CLEARFLAGS 3   /**< property: heap flags to clear */

/** System allocation functions of a heap, with the contracts of malloc,
 * realloc and free. */
/**@{*/
typedef void* (*ZQMallocFunc)(size_t size);
typedef void* (*ZQReallocFunc)(void* ptr, size_t size);
typedef void  (*ZQFreeFunc)(void* ptr);
/**@}*/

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

/** Offset of a raw block's element header from the block's start, and the
 * size of everything before the data: the data is 8-byte aligned on every
 * ABI. */
/**@{*/
#define ZQRT_MEMRAWBLK_ELEMOFF ((sizeof(ZQRTMemRawBlk) + 7u) & ~(size_t)7u)
#define ZQRT_MEMRAWBLK_HDRSIZE (ZQRT_MEMRAWBLK_ELEMOFF + sizeof(ZQRTMemElem))
/**@}*/

/** The heap record: rings of memory blocks and raw blocks, the settings and
 * the system allocation functions.  Shared by reference count between the
 * contexts that use it (rtxCtxtSetMemHeap), one thread at a time. */
typedef struct ZQRTMemHeap {
   ZQRTMemLink rawBlkList;    /**< anchor of the ring of raw blocks */
   ZQRTMemBlk* curMemBlk;     /**< current memory block, null when none */
   ZQUINT32 defBlkSize;       /**< size of new memory blocks */
   ZQUINT32 refCnt;           /**< holders of the heap */
   ZQUINT32 flags;            /**< RTMH_... */
   ZQMallocFunc  allocFunc;   /**< system allocation */
   ZQReallocFunc reallocFunc; /**< may be null */
   ZQFreeFunc    freeFunc;    /**< system release */
} ZQRTMemHeap;

/* ---- creation, settings, properties ----
 * No heap function records an error: the heap knows nothing of contexts. */

/** Creates a heap and stores it through the handle: one reference, the
 * process-wide block size and allocation functions (Ext: the given ones,
 * which also allocate the record).  0, RTXERR_INVALID_PARAM for a null
 * handle, RTXERR_NO_MEMORY when the record cannot be had. */
/**@{*/
ZQRT_API int  rtxMemHeapCreate(void* ppvMemHeap);
ZQRT_API int  rtxMemHeapCreateExt(void* ppvMemHeap, ZQMallocFunc malloc_func,
                                  ZQReallocFunc realloc_func, ZQFreeFunc free_func);
/**@}*/
/** Sets the process-wide allocation functions that later heaps use (malloc,
 * realloc and free by default).  A process-wide setting: set it at
 * start-up, before other threads use the library. */
ZQRT_API void rtxMemSetAllocFuncs(ZQMallocFunc malloc_func,
                                  ZQReallocFunc realloc_func, ZQFreeFunc free_func);
/** Sets or reads the process-wide size of new memory blocks of later heaps
 * (4096 bytes by default; set it at start-up). */
/**@{*/
ZQRT_API void rtxMemSetDefBlkSize(ZQUINT32 blkSize);
ZQRT_API ZQUINT32 rtxMemGetDefBlkSize(void);
/**@}*/
/** The heap's block size; the process-wide one for a null handle or heap. */
ZQRT_API ZQUINT32 rtxMemHeapGetDefBlkSize(void* ppvMemHeap);
/** Sets a heap property (RTMHPROP_...) from the unsigned 32-bit value at
 * pProp; nothing for a null handle, heap or pProp, or another code. */
ZQRT_API void rtxMemHeapSetProperty(void* ppvMemHeap, ZQUINT32 propId, void* pProp);
/** Sets or clears heap flags (RTMH_...); the heap must exist. */
/**@{*/
ZQRT_API void rtxMemHeapSetFlags(void* ppvMemHeap, ZQUINT32 flags);
ZQRT_API void rtxMemHeapClearFlags(void* ppvMemHeap, ZQUINT32 flags);
/**@}*/

/* ---- allocation ---- */
/** Allocates nbytes bytes (8-byte aligned; Z: zeroed) from the heap,
 * creating the heap when the handle holds none.  Small requests are carved
 * from memory blocks, large ones (over 65532 units) get a raw block.  The
 * element lives until it is freed (rtxMemHeapFreePtr), the heap is reset
 * or the heap is released.  Null when no memory is left (nothing recorded).
 * rtxMemAlloc is the in-line form on a context. */
/**@{*/
ZQRT_API void* rtxMemHeapAlloc(void* ppvMemHeap, size_t nbytes);
ZQRT_API void* rtxMemHeapAllocZ(void* ppvMemHeap, size_t nbytes);
/**@}*/
/** Untracked system memory from the heap's allocation functions (Z:
 * zeroed), for records that must survive a heap reset (stream and
 * print-stream records, a stream's buffer).  Not freed by a reset or a
 * release: give it back with rtxMemHeapSysFreePtr.  Null for a null handle
 * or when no memory is left; the heap is created when missing. */
/**@{*/
ZQRT_API void* rtxMemHeapSysAlloc(void* ppvMemHeap, size_t nbytes);
ZQRT_API void* rtxMemHeapSysAllocZ(void* ppvMemHeap, size_t nbytes);
/**@}*/
/** Resizes system memory with the heap's reallocation function; null when
 * the handle, the heap or that function is null, or no memory is left (the
 * old memory then stays). */
ZQRT_API void* rtxMemHeapSysRealloc(void* ppvMemHeap, void* mem_p, size_t nbytes);
/** Gives back system memory; nothing for a null handle, heap or pointer. */
ZQRT_API void  rtxMemHeapSysFreePtr(void* ppvMemHeap, void* mem_p);
/** TRUE when the heap does not exist or holds no block at all (a block
 * kept for reuse after everything was freed still counts). */
ZQRT_API ZQBOOL rtxMemHeapIsEmpty(void* ppvMemHeap);
/** TRUE when mem_p is the data pointer of a live element of this heap (a
 * raw block or an allocated element of one of its blocks); FALSE for null
 * arguments. */
ZQRT_API ZQBOOL rtxMemHeapCheckPtr(void* ppvMemHeap, const void* mem_p);
/** TRUE when all memsiz bytes at pmem are 0 (TRUE for 0 bytes). */
ZQRT_API ZQBOOL rtxMemIsZero(const void* pmem, size_t memsiz);
/** Accepted for compatibility and ignored: heap reports go through the
 * global print stream. */
ZQRT_API void rtxMemSetDebugPrintStream(struct ZQRTPrintStream* pPrintStream);

/* ---- free, reallocation, reset, reference counts ---- */
/** Gives up one reference to an element (the two names are one call): the
 * last one gives the element back, merging it with free neighbours.
 * Returns the references left (0 when given back, or when the element was
 * free already), RTXERR_NULL_POINTER for a null handle, heap or pointer,
 * RTXERR_NO_MEMORY for a pointer that is not an element (with
 * RTMH_CHECKPTR the process ends instead).  Nothing is recorded. */
/**@{*/
ZQRT_API int   rtxMemHeapFreePtr(void* ppvMemHeap, void* mem_p);
ZQRT_API int   rtxMemHeapAutoPtrUnref(void* ppvMemHeap, void* mem_p);
/**@}*/
/** Adds a reference to an element shared by several owners (at most 255)
 * and returns mem_p; null for null arguments, a free element or a count at
 * its limit.  Each owner gives its reference up with rtxMemHeapFreePtr. */
ZQRT_API void* rtxMemHeapAutoPtrRef(void* ppvMemHeap, void* mem_p);
/** The element's reference count; RTXERR_NULL_POINTER for null arguments. */
ZQRT_API int   rtxMemHeapAutoPtrGetRefCount(void* ppvMemHeap, void* mem_p);
/** Resizes an element to nbytes, in place where its neighbours allow, else
 * by a move to a new element (the old one is given back and a saved element
 * stays saved).  A null mem_p allocates; a size of 0 frees mem_p and gives
 * null.  Returns the data pointer, or null when no memory is left; the old
 * element is then unchanged. */
ZQRT_API void* rtxMemHeapRealloc(void* ppvMemHeap, void* mem_p, size_t nbytes);
/** Gives back every element except those flagged RTMEM_SAVED; memory
 * blocks are kept for reuse (unless RTMH_FREEEMPTYBLOCKS), raw blocks given
 * back.  Every pointer into the heap is then invalid.  Nothing for a null
 * handle or heap. */
ZQRT_API void  rtxMemHeapReset(void* ppvMemHeap);
/** Gives every block back to the system, saved elements included; the heap
 * record stays, empty, with its references and settings. */
ZQRT_API void  rtxMemHeapFreeAll(void* ppvMemHeap);
/** Counts one more holder of the heap; nothing for a null handle or heap. */
ZQRT_API void  rtxMemHeapAddRef(void* ppvMemHeap);
/** Drops one holder; the last one frees all blocks and the record (when
 * RTMH_FREEHEAPREC is set) and sets the handle's heap pointer to null. */
ZQRT_API void  rtxMemHeapRelease(void* ppvMemHeap);
/** On a context: rtxErrReset, then rtxMemHeapFreeAll (Free) or
 * rtxMemHeapReset (Reset).  Between messages, rtxMemReset gives back at
 * once everything the last message took: decoded values, the context's
 * dynamic buffer and the error records. */
/**@{*/
ZQRT_API void  rtxMemFree(ZQCTXT* pctxt);
ZQRT_API void  rtxMemReset(ZQCTXT* pctxt);
/**@}*/
/** Frees the extension records listed in pElemList (each node's data a
 * record of a length and a data pointer: the data, the record and the node
 * are freed) and leaves the list empty.  Returns the status of the last
 * free, 0 when nothing was freed. */
ZQRT_API int   rtxMemFreeOpenSeqExt(ZQCTXT* pctxt, ZQRTDList* pElemList);
/** Ends the process through the run-time assertion ("mem pointer valid"):
 * called for a pointer that is not the heap's. */
#if defined(__GNUC__)
__attribute__((noreturn))
#endif
ZQRT_API void  rtxMemHeapInvalidPtrHook(void* ppvMemHeap, const void* mem_p);

/* ---- header navigation (element pointers are header pointers) ----
 * For debugging tools and the heap's own checks; they trust the header. */
/** TRUE when the code guard of the element's block (four bytes of 0xED
 * beginOff units before the header) is intact. */
ZQRT_API ZQBOOL rtxMemHeapCheckCode(const ZQRTMemElem* pElem);
/** The memory block of an element, or the raw block of a raw element. */
/**@{*/
ZQRT_API ZQRTMemBlk* rtxMemHeapGetMemBlk(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemRawBlk* rtxMemHeapGetRawMemBlk(const ZQRTMemElem* pElem);
/**@}*/
/** The element after (header + nunits units) or before (header - prevOff
 * units) this one in its block. */
/**@{*/
ZQRT_API ZQRTMemElem* rtxMemHeapGetNextElem(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemElem* rtxMemHeapGetPrevElem(const ZQRTMemElem* pElem);
/**@}*/
/** The free-ring link of a free element (its last unit), and the free
 * element that owns a link; null for a size of 0. */
/**@{*/
ZQRT_API ZQRTMemFreeLink* rtxMemHeapGetFreeLink(const ZQRTMemElem* pElem);
ZQRT_API ZQRTMemElem* rtxMemHeapGetFreeElem(const ZQRTMemFreeLink* pLink);
/**@}*/
/** The next or previous link of a block's free ring. */
/**@{*/
ZQRT_API ZQRTMemFreeLink* rtxMemHeapGetNextFree(const ZQRTMemBlk* pMemBlk,
                                                const ZQRTMemFreeLink* pLink);
ZQRT_API ZQRTMemFreeLink* rtxMemHeapGetPrevFree(const ZQRTMemBlk* pMemBlk,
                                                const ZQRTMemFreeLink* pLink);
/**@}*/

/* ---- consistency check and dump ---- */
/** Walks every block, element and free ring of the heap and returns when
 * all is consistent (or the handle or heap is null); at the first fault it
 * prints a report naming file and line (the caller's) through the global
 * print stream and ends the process.  A debugging aid: it takes time in
 * proportion to the heap. */
ZQRT_API void rtxMemHeapCheck(void* ppvMemHeap, const char* file, int line);
/** Lists the heap's blocks and elements through the global print stream
 * (standard output when none); nothing for a null handle or heap. */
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

/** Short forms on a context, whose first member is its heap pointer: each
 * is the rtxMemHeap... call of the same name. */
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
