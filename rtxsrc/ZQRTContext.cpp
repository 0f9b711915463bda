/*
 * ZQRTContext.cpp - the reference-counted context object, its counted
 * pointer and allocation on a context heap.
 */
#include "ZQRTContext.h"

#include <new>
#include <string.h>

#include "rtxCharStr.h"
#include "rtxDiagBitTrace.h"
#include "rtxMemBuf.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxStreamBuffered.h"
#include "rtxStreamCtxtBuf.h"
#include "rtxStreamDirectBuf.h"
#include "rtxStreamFile.h"
#include "rtxStreamMemory.h"
#include "rtxStreamSocket.h"

ZQRTContext::ZQRTContext() : refCount(0), initialized(FALSE), status(0)
{
   initialized = (rtxInitContext(&ctxt) == 0) ? TRUE : FALSE;
}

/* Points a descriptor's context at `to` when it names `from`; returns the
   record beneath for a layer, else null. */
template <typename Desc>
static ZQRTSTREAM* rebindDesc(void* extra, ZQCTXT* from, ZQCTXT* to)
{
   Desc* d = (Desc*)extra;
   if (d->pctxt == from) d->pctxt = to;
   return nullptr;
}

template <typename Desc>
static ZQRTSTREAM* rebindLayer(void* extra, ZQCTXT* from, ZQCTXT* to)
{
   rebindDesc<Desc>(extra, from, to);
   return ((Desc*)extra)->underStream;
}

/* A memory buffer on the moved record's heap takes its storage from the
   new place. */
static void rebindMemBuf(ZQRTMEMBUF* pMemBuf, ZQCTXT* from, ZQCTXT* to)
{
   if (pMemBuf != nullptr && pMemBuf->pctxt == from) pMemBuf->pctxt = to;
}

/* The bit-field list of the context allocates its fields and its capture of
   the input through the context. */
static void rebindBitFields(ZQCTXT* from, ZQCTXT* to)
{
   ZQRTDiagBitFieldList* list = (ZQRTDiagBitFieldList*)to->pBitFieldList;
   if (list == nullptr) return;
   if (list->fieldList.pctxt == from) list->fieldList.pctxt = to;
   rebindMemBuf(list->pCaptureBuf, from, to);
}

/* Every stream descriptor keeps the address of its context, which moves here
   with the record.  The back-ends and layers this library knows are pointed
   at the new place, down the whole stack, so that their operations do not
   reach the caller's old record. */
static void rebindStream(ZQCTXT* from, ZQCTXT* to)
{
   ZQRTSTREAM* pStream = to->pStream;
   // A stack is a few records deep; the bound only guards against a cycle.
   for (int depth = 0; depth < 16 && pStream != nullptr && pStream->extra != nullptr; depth++) {
      rebindMemBuf(pStream->captureBuf, from, to);
      void* extra = pStream->extra;
      switch (pStream->kind) {
      case RTXSTREAM_FILE:      pStream = rebindDesc<ZQRTStreamFileDesc>(extra, from, to); break;
      case RTXSTREAM_MEMORY:    pStream = rebindDesc<ZQRTStreamMemDesc>(extra, from, to); break;
      case RTXSTREAM_SOCKET:    pStream = rebindDesc<ZQRTStreamSocketDesc>(extra, from, to); break;
      case RTXSTREAM_BUFFERED:  pStream = rebindLayer<ZQRTStreamBufferedDesc>(extra, from, to); break;
      case RTXSTREAM_CTXTBUF:   pStream = rebindLayer<ZQRTStreamCtxtBufDesc>(extra, from, to); break;
      case RTXSTREAM_DIRECTBUF: pStream = rebindLayer<ZQRTStreamDirectBufDesc>(extra, from, to); break;
      default:                  pStream = nullptr; break;  // a caller's own back-end
      }
   }
}

/* The record kept for an out-of-memory failure is part of the context
   record itself; when it is in the error list, the copied list still links
   the old one.  It is linked in again as the new record's own. */
static void rebindErrors(ZQCTXT* from, ZQCTXT* to)
{
   ZQRTDListNode* oldNode = &from->errInfo.reservedNode;
   ZQRTDListNode* newNode = &to->errInfo.reservedNode;
   ZQRTDList* list = &to->errInfo.list;
   if (list->head == oldNode) list->head = newNode;
   if (list->tail == oldNode) list->tail = newNode;
   for (ZQRTDListNode* n = list->head; n != nullptr; n = n->next) {
      if (n->next == oldNode) n->next = newNode;
      if (n->prev == oldNode) n->prev = newNode;
      if (n->data == &from->errInfo.reserved) n->data = &to->errInfo.reserved;
   }
}

ZQRTContext::ZQRTContext(ZQCTXT* pctxt) : refCount(0), initialized(TRUE), status(0)
{
   memcpy(&ctxt, pctxt, sizeof ctxt);
   rebindErrors(pctxt, &ctxt);
   rebindStream(pctxt, &ctxt);
   rebindBitFields(pctxt, &ctxt);
}

ZQRTContext::~ZQRTContext()
{
   if (initialized) rtxFreeContext(&ctxt);
}

void ZQRTContext::_ref()
{
   refCount++;
}

void ZQRTContext::_unref()
{
   if (refCount == 0 || --refCount == 0) delete this;
}

char* ZQRTContext::getErrorInfo(unsigned int* size)
{
   if (size != nullptr) *size = 0;
   if (!initialized) return nullptr;
   char* text = rtxErrGetText(&ctxt, nullptr, nullptr);
   if (text == nullptr) return nullptr;
   size_t len = strlen(text);
   char* copy = new (std::nothrow) char[len + 1];
   if (copy != nullptr) {
      rtxStrncpy(copy, len + 1, text, len);
      if (size != nullptr) *size = (unsigned int)len;
   }
   rtxMemHeapFreePtr(&ctxt, text);
   return copy;
}

char* ZQRTContext::getErrorInfo()
{
   return getErrorInfo((unsigned int*)nullptr);
}

char* ZQRTContext::getErrorInfo(char* buf, unsigned int& size)
{
   if (buf == nullptr) return getErrorInfo(&size);
   size_t bufsize = size;
   return rtxErrGetText(&ctxt, buf, &bufsize);
}

/* ---- counted pointer ----------------------------------------------------- */

ZQRTCtxtPtr::ZQRTCtxtPtr(ZQRTContext* p) : mPointer(p) {}

ZQRTCtxtPtr::ZQRTCtxtPtr(const ZQRTCtxtPtr& other) : mPointer(other.mPointer)
{
   if (mPointer != nullptr) mPointer->_ref();
}

ZQRTCtxtPtr::~ZQRTCtxtPtr()
{
   if (mPointer != nullptr) mPointer->_unref();
}

ZQRTCtxtPtr& ZQRTCtxtPtr::operator=(const ZQRTCtxtPtr& other)
{
   // Reference the new target first: other may hold the last reference to
   // the old one (or be this very pointer).
   if (other.mPointer != nullptr) other.mPointer->_ref();
   ZQRTContext* old = mPointer;
   mPointer = other.mPointer;
   if (old != nullptr) old->_unref();
   return *this;
}

ZQRTCtxtPtr& ZQRTCtxtPtr::operator=(ZQRTContext* p)
{
   ZQRTContext* old = mPointer;
   mPointer = p;
   if (old != nullptr && old != p) old->_unref();
   return *this;
}

/* ---- allocation on a context heap ------------------------------------------ */

void* operator new(size_t nbytes, ZQCTXT* pctxt) noexcept
{
   return pctxt != nullptr ? rtxMemHeapAlloc(pctxt, nbytes) : nullptr;
}

void operator delete(void* pmem, ZQCTXT* pctxt) noexcept
{
   if (pmem != nullptr && pctxt != nullptr) rtxMemHeapFreePtr(pctxt, pmem);
}
