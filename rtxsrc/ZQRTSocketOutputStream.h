/**
 * ZQRTSocketOutputStream.h - an output stream object over a connected TCP
 * socket.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTSOCKETOUTPUTSTREAM_H
#define ZQRTSOCKETOUTPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTSocketOutputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTOutputStream.h"
#include "ZQRTSocket.h"

/** The stream works on the object's socket member and never closes the
 * handle itself: the member does, when it owns it.  Built from a
 * ZQRTSocket the member is a copy, so the handle stays the caller's; built
 * from a handle with ownership non-zero the handle is closed with the
 * stream (close() or destruction), otherwise it stays open. */
class ZQRT_API ZQRTSocketOutputStream : public ZQRTOutputStream {
protected:
   ZQRTSocket mSocket;

public:
   /** A stream over a copy of socket (the handle stays the caller's), or
       over a handle (closed with the stream when ownership is non-zero), on
       a context of its own; getInitStatus() tells whether it opened. */
   /**@{*/
   explicit ZQRTSocketOutputStream(ZQRTSocket& socket);
   ZQRTSocketOutputStream(ZQRTSOCKET socket, ZQUINT8 ownership);
   /**@}*/
   /** The same on the given context object (a new one when null). */
   /**@{*/
   ZQRTSocketOutputStream(ZQRTContext* pContext, ZQRTSocket& socket);
   ZQRTSocketOutputStream(ZQRTContext* pContext, ZQRTSOCKET socket, ZQUINT8 ownership);
   /**@}*/
   /** Closes the stream, then the member closes an owned handle. */
   virtual ~ZQRTSocketOutputStream();

   /** Closes the stream and an owned handle. */
   virtual int close() override;
   virtual ZQBOOL isA(int type) override;

   ZQRTSocket& getSocket() { return mSocket; }
};

#endif /* ZQRTSOCKETOUTPUTSTREAM_H */
