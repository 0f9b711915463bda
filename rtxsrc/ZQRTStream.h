/**
 * ZQRTStream.h - the stream object base: a context holder whose context
 * carries the stream.
 *
 * Status convention of every stream object: initStatus is the result of
 * construction, and while it is non-zero every operation returns it at once
 * and does nothing; status is that of the last forwarded operation.
 * Failures are recorded in the holder's context (getErrorInfo,
 * printErrorInfo) and returned.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTSTREAM_H
#define ZQRTSTREAM_H

#ifndef __cplusplus
#error "ZQRTStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTCtxtHolder.h"
#include "rtxStream.h"

/** The operations every stream object has. */
class ZQRT_API ZQRTStreamIF {
public:
   /** Type numbers answered by isA. */
   enum TypeNumber { PlainStream = 0, FileStream = 1, MemoryStream = 2, SocketStream = 3 };

   /** Flushes and closes the context's stream (rtxStreamClose): 0 or a
       status, also kept for getStatus(). */
   virtual int close() = 0;
   /** Writes out what the stream holds (rtxStreamFlush): 0 or a status. */
   virtual int flush() = 0;
   /** A counted pointer to the shared context (one more reference). */
   virtual ZQRTCtxtPtr getContext() = 0;
   /** The shared context's record. */
   virtual ZQCTXT* getCtxtPtr() = 0;
   /** Whether the context's stream is open (rtxStreamIsOpened). */
   virtual ZQBOOL isOpened() = 0;
   virtual ~ZQRTStreamIF() {}
};

/** A stream object: the context's stream (ZQCTXT.pStream), opened by a
 * derived class's constructor and closed at destruction unless attached.
 * No operation throws: a failure is returned, kept for getStatus() and
 * recorded in the context's error list. */
class ZQRT_API ZQRTStream : public ZQRTStreamIF, public ZQRTCtxtHolder {
protected:
   ZQUINT8 attached;    /**< works on a stream the context already had (or its own is closed) */
   ZQINT32 status;      /**< last read, write, skip, close, flush or currentPos */
   ZQINT32 initStatus;  /**< result of construction */

   /** Stores the result of opening the back-end as the construction status
      (the caller has recorded a failure). */
   void setInitStatus(int stat);
   /** close and flush: op on the context unless construction failed; the
      result kept in status, a failure passed up. */
   int forward(int (*op)(ZQCTXT*));

public:
   /** A stream record on a new context. */
   ZQRTStream();
   /** On the given context object (a new one when null).  attached: use the
      stream the context has, and leave it open at destruction; otherwise a
      new stream record (RTXERR_STREAM_IN_USE while the context has an open
      stream). */
   ZQRTStream(ZQRTContext* pContext, ZQUINT8 attached);
   /** Shares the other object's context and copies its state. */
   ZQRTStream(ZQRTStream& other);
   /** Closes the stream unless it was attached. */
   virtual ~ZQRTStream();

   virtual int close() override;
   virtual int flush() override;
   virtual ZQRTCtxtPtr getContext() override;
   virtual ZQCTXT* getCtxtPtr() override;
   virtual ZQBOOL isOpened() override;
   /** The context's error report, as ZQRTCtxtHolder gives it. */
   /**@{*/
   virtual char* getErrorInfo() override;
   virtual char* getErrorInfo(char* buf, unsigned int& size) override;
   /**@}*/

   /** The result of construction: 0 when the stream opened. */
   int getInitStatus() const { return initStatus; }
};

#endif /* ZQRTSTREAM_H */
