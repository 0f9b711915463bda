/*
 * rtxMemory.h - the memory heap: blocks carved into 8-byte units, raw
 * blocks, untracked system memory, reference-counted elements.
 *
 * A heap handle is the address of the variable that holds the heap pointer.
 * The context's first member is its heap pointer, so a context pointer may
 * be passed wherever a handle is taken.  Handles are typed void* so that a
 * context pointer converts to one without a cast in C and C++.
 */
#ifndef RTXMEMORY_H
#define RTXMEMORY_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/* Heap flags. */
#define RTMH_FREEEMPTYBLOCKS 0x00000001U
#define RTMH_CHECKPTR        0x00000002U
#define RTMH_CHECKHEAP       0x00000004U
#define RTMH_FREEHEAPREC     0x10000000U
#define RTMH_USESYSALLOC     0x20000000U

/* Element flags. */
#define RTMEM_FREE  0x01
#define RTMEM_SAVED 0x02
#define RTMEM_RAW   0x04

/* Heap property codes. */
#define RTMHPROP_BLOCKSIZE  1
#define RTMHPROP_SETFLAGS   2
#define RTMHPROP_CLEARFLAGS 3

typedef void* (*ZQMallocFunc)(size_t size);
typedef void* (*ZQReallocFunc)(void* ptr, size_t size);
typedef void  (*ZQFreeFunc)(void* ptr);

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
ZQRT_API void  rtxMemHeapInvalidPtrHook(void* ppvMemHeap, const void* mem_p);

/* ---- consistency check and dump ---- */
ZQRT_API void rtxMemHeapCheck(void* ppvMemHeap, const char* file, int line);
ZQRT_API void rtxMemHeapPrint(void* ppvMemHeap);

/* Short forms on a context. */
#define rtxMemAlloc(pctxt, nbytes)    rtxMemHeapAlloc(pctxt, nbytes)
#define rtxMemAllocZ(pctxt, nbytes)   rtxMemHeapAllocZ(pctxt, nbytes)
#define rtxMemSysAlloc(pctxt, nbytes) rtxMemHeapSysAlloc(pctxt, nbytes)
#define rtxMemSysFreePtr(pctxt, p)    rtxMemHeapSysFreePtr(pctxt, p)
#define rtxMemRealloc(pctxt, p, n)    rtxMemHeapRealloc(pctxt, p, n)
#define rtxMemFreePtr(pctxt, p)       rtxMemHeapFreePtr(pctxt, (void*)(p))
#define rtxMemAllocType(pctxt, type)  ((type*)rtxMemHeapAlloc(pctxt, sizeof(type)))
#define rtxMemAllocTypeZ(pctxt, type) ((type*)rtxMemHeapAllocZ(pctxt, sizeof(type)))

ZQRT_END_DECLS

#endif /* RTXMEMORY_H */
