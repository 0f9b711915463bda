/*
 * rtxContext.cpp - the context record: initialisation and release, the
 * message buffer set-up, copying, heap sharing, flags and the stack of
 * element names that tells error records where a failure happened.
 */
#define RTX_MODULE "rtxsrc/rtxContext"

#include "rtxContext.h"
#include "rtxCharStr.h"
#include "rtxCtxtPriv.h"
#include "rtxDiagBitTracePriv.h"
#include "rtxDList.h"
#include "rtxErrPriv.h"
#include "rtxIntToCharStr.h"
#include "rtxMemory.h"

#include <string.h>

/* ---- initialisation ------------------------------------------------------ */

void rtxPreInitContext(ZQCTXT* pctxt)
{
   memset(pctxt, 0, sizeof *pctxt);
   pctxt->buffer.bitOffset = 8;
   pctxt->initCode = RTXCTXT_INIT_CODE;
   pctxt->indent = 0;
   /* All ones means no stream mark holds a buffer index. */
   pctxt->savedByteIndex = 0xFFFFFFFFu;
}

int rtxInitContext(ZQCTXT* pctxt)
{
   rtxErrInit();
   rtxPreInitContext(pctxt);
   return rtxMemHeapCreate(pctxt);
}

int rtxInitContextExt(ZQCTXT* pctxt, void* (*malloc_func)(size_t),
                      void* (*realloc_func)(void*, size_t), void (*free_func)(void*))
{
   rtxErrInit();
   rtxPreInitContext(pctxt);
   return rtxMemHeapCreateExt(pctxt, malloc_func, realloc_func, free_func);
}

int rtxInitThreadContext(ZQCTXT* pctxt, const ZQCTXT* pSrcCtxt)
{
   int stat = rtxInitContext(pctxt);
   if (pSrcCtxt) pctxt->pSharedData = pSrcCtxt->pSharedData;
   return stat;
}

int rtxCheckContext(ZQCTXT* pctxt)
{
   return (pctxt && pctxt->initCode == RTXCTXT_INIT_CODE) ? 0 : RTXERR_NOT_INITIALIZED;
}

/* ---- message buffer ------------------------------------------------------ */

int rtxInitContextBuffer(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz)
{
   if (pctxt->initCode != RTXCTXT_INIT_CODE)
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);

   if (bufaddr) {
      pctxt->buffer.data = bufaddr;
      pctxt->buffer.size = bufsiz;
      pctxt->buffer.dynamic = FALSE;
   }
   else {
      ZQSIZE n = bufsiz ? bufsiz : 1024;
      /* A buffer that serves a stream is system memory, so that a heap
       * reset leaves it alone.  The one it replaces has already gone out
       * to the stream and nobody else holds it. */
      ZQBOOL sysMem = rtxiCtxtStreamUsesCtxtBuf(pctxt);
      if (sysMem && pctxt->buffer.dynamic && pctxt->buffer.data) {
         rtxMemHeapSysFreePtr(pctxt, pctxt->buffer.data);
         pctxt->buffer.data = 0;
      }
      /* Zeroed: bytes a cursor move passes over read as zero bits. */
      ZQOCTET* data = (ZQOCTET*)(sysMem ? rtxMemHeapSysAllocZ(pctxt, n)
                                        : rtxMemHeapAllocZ(pctxt, n));
      pctxt->buffer.data = data;
      if (!data) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      pctxt->buffer.size = n;
      pctxt->buffer.dynamic = TRUE;
   }
   pctxt->buffer.bitOffset = 8;
   pctxt->buffer.byteIndex = 0;
   return 0;
}

int rtxCtxtSetBufPtr(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz)
{
   int stat = rtxInitContextBuffer(pctxt, bufaddr, bufsiz);
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   rtxCtxtSetFlag(pctxt, RTXCTXT_SETBUFPTR);
   return 0;
}

void rtxiCtxtForgetLostBuffer(ZQCTXT* pctxt)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (!b->dynamic || !b->data || rtxiCtxtStreamUsesCtxtBuf(pctxt)) return;
   /* A buffer the caller marked saved is still a live element. */
   if (rtxMemHeapCheckPtr(pctxt, b->data)) return;
   b->data = 0;
   b->size = 0;
   b->byteIndex = 0;
   b->bitOffset = 8;
}

/* ---- release -------------------------------------------------------------- */

void rtxFreeContext(ZQCTXT* pctxt)
{
   if (!pctxt) return;

   /* Which allocator a buffer left behind came from is known only while
    * the stream is attached: releasing it detaches it. */
   ZQBOOL sysBuf = rtxiCtxtStreamUsesCtxtBuf(pctxt);

   /* The stream goes first: closing it may still flush the buffer. */
   rtxiCtxtReleaseStreams(pctxt);

   if (pctxt->buffer.dynamic && pctxt->buffer.data) {
      if (sysBuf)
         rtxMemHeapSysFreePtr(pctxt, pctxt->buffer.data);
      else if (!rtxMemHeapIsEmpty(pctxt))
         rtxMemHeapFreePtr(pctxt, pctxt->buffer.data);
      pctxt->buffer.data = 0;
   }

   rtxErrReset(pctxt);

   for (int i = 0; i < 3; i++) {
      void* obj = pctxt->extObjects[i];
      if (!obj) continue;
      ZQExtObjFreeFunc freeFunc;
      memcpy(&freeFunc, obj, sizeof freeFunc);
      if (freeFunc) freeFunc(pctxt, obj);
      rtxMemHeapSysFreePtr(pctxt, obj);
      pctxt->extObjects[i] = 0;
   }

   rtxMemHeapRelease(pctxt);

   /* The hook may dispose of the context's storage: touch nothing after. */
   if (pctxt->freeHook) {
      pctxt->freeHook(pctxt);
      return;
   }
   pctxt->initCode = 0;
}

/* ---- copying, heap sharing, flags ---------------------------------------- */

void rtxCopyContext(ZQCTXT* pdest, ZQCTXT* psrc)
{
   pdest->buffer = psrc->buffer;
   pdest->flags = psrc->flags;
   pdest->pStream = psrc->pStream;
}

/* True when the context holds records of its heap's system allocator:
 * they are given back through that heap's free function later on. */
static ZQBOOL holdsSysMemory(const ZQCTXT* pctxt)
{
   return pctxt->pStream || pctxt->pPrintStream || pctxt->extObjects[0] ||
          pctxt->extObjects[1] || pctxt->extObjects[2];
}

static ZQBOOL sameSysFuncs(const ZQRTMemHeap* a, const ZQRTMemHeap* b)
{
   return a->allocFunc == b->allocFunc && a->reallocFunc == b->reallocFunc &&
          a->freeFunc == b->freeFunc;
}

void rtxCtxtSetMemHeap(ZQCTXT* pctxt, ZQCTXT* pSrcCtxt)
{
   if (!pctxt || !pSrcCtxt || pctxt->pMemHeap == pSrcCtxt->pMemHeap) return;
   /* System memory goes back to the allocator that made it: while the
    * context holds some (a stream, a print stream, extension records), it
    * does not move to a heap whose allocation functions differ. */
   if (pctxt->pMemHeap && pSrcCtxt->pMemHeap && holdsSysMemory(pctxt) &&
       !sameSysFuncs(pctxt->pMemHeap, pSrcCtxt->pMemHeap)) {
      rtxErrAddStrParm(pctxt, "heap with other allocation functions while system memory is held");
      LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
      return;
   }
   /* A dynamic message buffer taken from the heap being dropped moves to
    * the new heap, so that it neither dangles nor is later given back to
    * the wrong heap.  Without memory for the move it is given up. */
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->dynamic && b->data && rtxMemHeapCheckPtr(pctxt, b->data)) {
      ZQOCTET* moved = (ZQOCTET*)rtxMemHeapAlloc(pSrcCtxt, b->size ? b->size : 1);
      if (moved) memcpy(moved, b->data, b->size);
      rtxMemHeapFreePtr(pctxt, b->data);
      b->data = moved;
      if (!moved) {
         b->size = 0;
         b->byteIndex = 0;
         b->bitOffset = 8;
      }
   }
   /* Error records and name-stack nodes live in the heap being dropped;
    * they are given back to it before it goes.  The bit-field trace's own
    * list and a capture buffer from that heap are let go as on a reset. */
   rtxiDiagBitTraceHeapReset(pctxt);
   rtxErrReset(pctxt);
   rtxMemHeapRelease(pctxt);
   pctxt->pMemHeap = pSrcCtxt->pMemHeap;
   rtxMemHeapAddRef(pctxt);
}

void rtxCtxtSetFlag(ZQCTXT* pctxt, ZQUINT32 mask)
{
   pctxt->flags |= mask;
}

void rtxCtxtClearFlag(ZQCTXT* pctxt, ZQUINT32 mask)
{
   pctxt->flags &= ~mask;
}

/* ---- element-name stack (tail = top) ------------------------------------- */

int rtxCtxtPushElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName)
{
   return rtxDListAppend(pctxt, &pctxt->elemNameStack, (void*)elemName)
             ? 0 : RTXERR_NO_MEMORY;
}

const ZQUTF8CHAR* rtxCtxtPopElemName(ZQCTXT* pctxt)
{
   ZQRTDListNode* top = pctxt->elemNameStack.tail;
   if (!top) return 0;
   const ZQUTF8CHAR* name = (const ZQUTF8CHAR*)top->data;
   rtxDListFreeNode(pctxt, &pctxt->elemNameStack, top);
   return name;
}

int rtxCtxtPushArrayElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName, ZQSIZE idx)
{
   char digits[32];
   int stat = rtxSizeToCharStr(idx, digits, sizeof digits, 0);
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   char* text = rtxStrDynJoin(pctxt, (const char*)elemName, "[", digits, "]", 0);
   if (!text) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   stat = rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)text);
   if (stat != 0) {
      rtxMemHeapFreePtr(pctxt, text);
      return LOG_RTERRNEW(pctxt, stat);
   }
   return 0;
}

ZQBOOL rtxCtxtPopArrayElemName(ZQCTXT* pctxt)
{
   if (!pctxt->elemNameStack.tail) return FALSE;
   const ZQUTF8CHAR* name = rtxCtxtPopElemName(pctxt);
   rtxMemHeapFreePtr(pctxt, (void*)name);
   return TRUE;
}

int rtxCtxtPushTypeName(ZQCTXT* pctxt, const ZQUTF8CHAR* typeName)
{
   return pctxt->elemNameStack.count == 0 ? rtxCtxtPushElemName(pctxt, typeName) : 0;
}

const ZQUTF8CHAR* rtxCtxtPopTypeName(ZQCTXT* pctxt)
{
   return pctxt->elemNameStack.count == 1 ? rtxCtxtPopElemName(pctxt) : 0;
}
