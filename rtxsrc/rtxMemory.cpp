/*
 * rtxMemory.cpp - process-wide heap settings, heap creation and properties,
 * untracked system memory and the context-level wrappers.
 */
#include <stdlib.h>
#include <string.h>

#include "rtxCtxtPriv.h"
#include "rtxDiagBitTracePriv.h"
#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

/* Process-wide settings, copied by every heap at creation. */
static ZQUINT32 g_defBlkSize = 4096;
static ZQMallocFunc g_malloc = malloc;
static ZQReallocFunc g_realloc = realloc;
static ZQFreeFunc g_free = free;

// The new functions serve heaps that rtxMemHeapCreate makes from now on. A living heap keeps the
// three pointers it was created with, so its memory goes back through the free function that
// matches its allocator. Nothing is checked here: a null malloc_func or free_func shows up as an
// error code at the next rtxMemHeapCreate, while a null realloc_func is accepted.
void rtxMemSetAllocFuncs(ZQMallocFunc malloc_func, ZQReallocFunc realloc_func,
                         ZQFreeFunc free_func)
{
   g_malloc = malloc_func;
   g_realloc = realloc_func;
   g_free = free_func;
}

void rtxMemSetDefBlkSize(ZQUINT32 blkSize) { g_defBlkSize = blkSize; }

ZQUINT32 rtxMemGetDefBlkSize(void) { return g_defBlkSize; }

// The handle is written only on success; each error return leaves the caller's variable as it was.
int rtxMemHeapCreateExt(void* ppvMemHeap, ZQMallocFunc malloc_func,
                        ZQReallocFunc realloc_func, ZQFreeFunc free_func)
{
   if (ppvMemHeap == nullptr) return RTXERR_INVALID_PARAM;
   /* Without a free function nothing could ever be given back. */
   if (free_func == nullptr) return RTXERR_INVALID_PARAM;
   if (malloc_func == nullptr) return RTXERR_NO_MEMORY;
   ZQRTMemHeapExt* x = (ZQRTMemHeapExt*)malloc_func(sizeof(ZQRTMemHeapExt));
   if (x == nullptr) return RTXERR_NO_MEMORY;
   x->fullHead = nullptr;
   fullClear(x);
   x->nameSlab = nullptr;
   x->nameOwner = nullptr;
   // The handle receives the address of pub, and rtxMemHeapRelease passes that same address to
   // freeFunc, so pub has to stay at the very start of the extended record.
   ZQRTMemHeap* h = &x->pub;
   // The anchor points into the record itself, so a heap record must not be copied or moved in
   // memory.
   h->rawBlkList.pnext = h->rawBlkList.pprev = &h->rawBlkList;
   h->curMemBlk = nullptr;
   h->defBlkSize = g_defBlkSize;
   // The creator counts as the first holder and owes one rtxMemHeapRelease.
   h->refCnt = 1;
   h->flags = RTMH_FREEHEAPREC;
   h->allocFunc = malloc_func;
   h->reallocFunc = realloc_func;
   h->freeFunc = free_func;
   *(ZQRTMemHeap**)ppvMemHeap = h;
   return 0;
}

int rtxMemHeapCreate(void* ppvMemHeap)
{
   return rtxMemHeapCreateExt(ppvMemHeap, g_malloc, g_realloc, g_free);
}

ZQUINT32 rtxMemHeapGetDefBlkSize(void* ppvMemHeap)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   return h ? h->defBlkSize : g_defBlkSize;
}

void rtxMemHeapSetProperty(void* ppvMemHeap, ZQUINT32 propId, void* pProp)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr || pProp == nullptr) return;
   // The value is read as a ZQUINT32 before propId is looked at, so pProp must point to one even
   // for a code that is then ignored.
   ZQUINT32 v = *(const ZQUINT32*)pProp;
   switch (propId) {
   case RTMHPROP_BLOCKSIZE:  h->defBlkSize = v; break;
   case RTMHPROP_SETFLAGS:   h->flags |= v; break;
   case RTMHPROP_CLEARFLAGS: h->flags &= ~v; break;
   default: break;
   }
}

void rtxMemHeapSetFlags(void* ppvMemHeap, ZQUINT32 flags)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h) h->flags |= flags;
}

void rtxMemHeapClearFlags(void* ppvMemHeap, ZQUINT32 flags)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h) h->flags &= ~flags;
}

/* ---- untracked system memory ---- */

void* rtxMemHeapSysAlloc(void* ppvMemHeap, size_t nbytes)
{
   if (ppvMemHeap == nullptr) return nullptr;
   // A null heap pointer is filled in on first use, so the handle's variable must be initialised
   // before this call.
   if (heapOf(ppvMemHeap) == nullptr && rtxMemHeapCreate(ppvMemHeap) != 0)
      return nullptr;
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   // The memory enters none of the heap's rings, so reset and free-all pass it by. Give it back
   // before the last release, because rtxMemHeapSysFreePtr does nothing once the heap pointer is
   // null.
   return h->allocFunc ? h->allocFunc(nbytes) : nullptr;
}

void* rtxMemHeapSysAllocZ(void* ppvMemHeap, size_t nbytes)
{
   void* p = rtxMemHeapSysAlloc(ppvMemHeap, nbytes);
   if (p) memset(p, 0, nbytes);
   return p;
}

void* rtxMemHeapSysRealloc(void* ppvMemHeap, void* mem_p, size_t nbytes)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   // No heap is created here, unlike in rtxMemHeapSysAlloc. On this return mem_p is untouched and
   // still belongs to the caller.
   if (h == nullptr || h->reallocFunc == nullptr) return nullptr;
   return h->reallocFunc(mem_p, nbytes);
}

void rtxMemHeapSysFreePtr(void* ppvMemHeap, void* mem_p)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr || mem_p == nullptr || h->freeFunc == nullptr) return;
   h->freeFunc(mem_p);
}

/* ---- queries ---- */

ZQBOOL rtxMemHeapIsEmpty(void* ppvMemHeap)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr) return TRUE;
   // Blocks count even when all their elements are free, so a heap that kept its blocks through
   // rtxMemHeapReset is not empty.
   return (h->rawBlkList.pnext == &h->rawBlkList && h->curMemBlk == nullptr)
      ? TRUE : FALSE;
}

ZQBOOL rtxMemIsZero(const void* pmem, size_t memsiz)
{
   /* A zero first byte equal to every following byte means all are zero. */
   const unsigned char* p = (const unsigned char*)pmem;
   // Must come first: memsiz - 1 would wrap round for 0.
   if (memsiz == 0) return TRUE;
   // For 00 00 05 the compare sets 00 00 against 00 05 and fails; for a single byte it covers
   // nothing and p[0] decides.
   return (p[0] == 0 && memcmp(p, p + 1, memsiz - 1) == 0) ? TRUE : FALSE;
}

void rtxMemSetDebugPrintStream(struct ZQRTPrintStream* pPrintStream)
{
   (void)pPrintStream;
}

/* ---- context-level wrappers ---- */

void rtxMemFree(ZQCTXT* pctxt)
{
   if (pctxt == nullptr) return;
   rtxErrReset(pctxt);
   rtxiDiagBitTraceHeapReset(pctxt);
   // Saved elements go too, but the heap record and its holders' count stay, so the context can
   // allocate again.
   rtxMemHeapFreeAll(pctxt);
   rtxiCtxtForgetLostBuffer(pctxt);
}

void rtxMemReset(ZQCTXT* pctxt)
{
   if (pctxt == nullptr) return;
   rtxErrReset(pctxt);
   rtxiDiagBitTraceHeapReset(pctxt);
   rtxMemHeapReset(pctxt);
   rtxiCtxtForgetLostBuffer(pctxt);
}

/* An open-type extension record: a length and the data it counts. */
struct ZQRTOpenExtRec {
   ZQUINT32 numocts;
   void* data;
};

int rtxMemFreeOpenSeqExt(ZQCTXT* pctxt, ZQRTDList* pElemList)
{
   int stat = 0;
   if (pElemList == nullptr) return 0;
   // An empty heap holds no elements, so the nodes cannot be its own any more, as after
   // rtxMemFree; they are not read and the list is merely cleared.
   if (pctxt != nullptr && !rtxMemHeapIsEmpty(pctxt)) {
      ZQRTDListNode* node = pElemList->head;
      while (node != nullptr) {
         // Read before the node is freed below.
         ZQRTDListNode* next = node->next;
         ZQRTOpenExtRec* rec = (ZQRTOpenExtRec*)node->data;
         if (rec != nullptr) {
            if (rec->data != nullptr) stat = rtxMemHeapFreePtr(pctxt, rec->data);
            stat = rtxMemHeapFreePtr(pctxt, rec);
         }
         stat = rtxMemHeapFreePtr(pctxt, node);
         node = next;
      }
   }
   pElemList->count = 0;
   pElemList->head = pElemList->tail = nullptr;
   return stat;
}

/* ---- holders of the heap ---- */

void rtxMemHeapAddRef(void* ppvMemHeap)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h) h->refCnt++;
}

void rtxMemHeapRelease(void* ppvMemHeap)
{
   ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr) return;
   // With two holders the first release takes the count from 2 to 1 and returns; the second takes
   // it to 0 and goes on to tear the heap down.
   if (h->refCnt > 0 && --h->refCnt > 0) return;
   // Runs while the record still exists, since the rings and freeFunc are read from it.
   rtxMemHeapFreeAll(ppvMemHeap);
   ZQRTMemHeapExt* x = extOf(h);
   if (x->nameSlab) {
      h->freeFunc(x->nameSlab);
      x->nameSlab = nullptr;
      x->nameOwner = nullptr;
   }
   // With the flag cleared the record stays allocated and is left to its owner.
   if (h->flags & RTMH_FREEHEAPREC) h->freeFunc(h);
   *(ZQRTMemHeap**)ppvMemHeap = nullptr;
}
