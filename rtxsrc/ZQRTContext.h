/**
 * ZQRTContext.h - a context record owned by a reference-counted object, the
 * counted pointer to it, and allocation of objects on a context's heap.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTCONTEXT_H
#define ZQRTCONTEXT_H

#ifndef __cplusplus
#error "ZQRTContext.h declares C++ classes; a C program includes rtx.h"
#endif

#include <stddef.h>

#include "rtxContext.h"

/** Owns one context record.  A context made by a holder (ZQRTCtxtHolder) is
 * shared by counted pointers and deletes itself with the last of them; the
 * delete frees the record (heap, buffer, stream) when it was initialised. */
class ZQRT_API ZQRTContext {
protected:
   ZQCTXT   ctxt;
   ZQUINT32 refCount;     /**< counted references; 0 after construction */
   ZQBOOL   initialized;  /**< ctxt holds an initialised context */
   ZQINT32  status;       /**< reported in place of the last error when non-zero */

public:
   /** A fresh context; isInitialized() tells whether rtxInitContext worked. */
   ZQRTContext();
   /** Takes over an initialised record (its heap, buffer and stream): the
      caller must not free the record it passed. */
   explicit ZQRTContext(ZQCTXT* pctxt);
   virtual ~ZQRTContext();

   ZQRTContext(const ZQRTContext&) = delete;
   ZQRTContext& operator=(const ZQRTContext&) = delete;

   /** The context record, for the C functions. */
   ZQCTXT* getPtr() { return &ctxt; }
   /** Whether the record holds an initialised context. */
   ZQBOOL isInitialized() const { return initialized; }
   /** A status of the object itself (RTXERR_NO_MEMORY from construction),
       reported in place of the last error when non-zero. */
   ZQINT32 getStatus() const { return status; }

   /** Adds one reference (ZQRTCtxtPtr does this). */
   void _ref();
   /** Drops one reference; the object deletes itself when none is left (also
      when it never had one, so that an uncounted owner can release it). */
   void _unref();
   /** The number of counted references. */
   ZQUINT32 getRefCount() const { return refCount; }

   /** The formatted error list (rtxErrGetTextBuf) in a new array (release
      it with delete[]), its length through size when size is not null; null
      without memory. */
   /**@{*/
   char* getErrorInfo(unsigned int* size);
   char* getErrorInfo();
   /**@}*/
   /** With buf: the list formatted into buf[size]; size is left as is.
      Without: as getErrorInfo(&size). */
   char* getErrorInfo(char* buf, unsigned int& size);
};

/** Counted pointer to a ZQRTContext.  Copies add a reference, destruction
 * drops one.  Built or assigned from a plain pointer it takes that pointer
 * as it is, without adding a reference. */
class ZQRT_API ZQRTCtxtPtr {
protected:
   ZQRTContext* mPointer;

public:
   /** Takes p as it is (no reference added); null holds nothing. */
   ZQRTCtxtPtr(ZQRTContext* p = nullptr);
   /** Shares the other pointer's context: one more reference. */
   ZQRTCtxtPtr(const ZQRTCtxtPtr& other);
   virtual ~ZQRTCtxtPtr();

   /** Drops the reference held, then shares other's context (one more
       reference) or takes p as it is (none added). */
   /**@{*/
   ZQRTCtxtPtr& operator=(const ZQRTCtxtPtr& other);
   ZQRTCtxtPtr& operator=(ZQRTContext* p);
   /**@}*/

   /** The context object, or null. */
   /**@{*/
   ZQRTContext* get() const { return mPointer; }
   ZQRTContext* operator->() const { return mPointer; }
   ZQRTContext& operator*() const { return *mPointer; }
   operator ZQRTContext*() const { return mPointer; }
   /**@}*/
};

/** Objects on a context's heap: new (pctxt) T(...) allocates from the heap
 * (null when it has no room, and then no constructor runs).  Such objects
 * go with the heap; to end one earlier, call its destructor and then
 * operator delete(p, pctxt). */
/**@{*/
ZQRT_API void* operator new(size_t nbytes, ZQCTXT* pctxt) noexcept;
ZQRT_API void operator delete(void* pmem, ZQCTXT* pctxt) noexcept;
/**@}*/

#endif /* ZQRTCONTEXT_H */
