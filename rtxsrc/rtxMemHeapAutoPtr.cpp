/*
 * rtxMemHeapAutoPtr.cpp - reference counts of heap elements: one allocation
 * shared by several owners and given back when the last one lets go.
 */
#define RTX_MODULE "rtxsrc/rtxMemHeapAutoPtr"

#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

int rtxMemHeapAutoPtrUnref(void* ppvMemHeap, void* mem_p)
{
   return unrefElem(ppvMemHeap, mem_p, RTX_MODULE, __LINE__);
}

void* rtxMemHeapAutoPtrRef(void* ppvMemHeap, void* mem_p)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr || mem_p == nullptr) return nullptr;
   ZQRTMemElem* e = checkedElem(ppvMemHeap, h, mem_p, RTX_MODULE, __LINE__);
   if (e == nullptr) rtxMemHeapInvalidPtrHook(ppvMemHeap, mem_p);
   if ((e->flags & RTMEM_FREE) || e->refcnt == 0 || e->refcnt == 255) return nullptr;
   e->refcnt++;
   return mem_p;
}

int rtxMemHeapAutoPtrGetRefCount(void* ppvMemHeap, void* mem_p)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr || mem_p == nullptr) return RTXERR_NULL_POINTER;
   ZQRTMemElem* e = checkedElem(ppvMemHeap, h, mem_p, RTX_MODULE, __LINE__);
   if (e == nullptr) rtxMemHeapInvalidPtrHook(ppvMemHeap, mem_p);
   return e->refcnt;
}
