/**
 * ZQRTSocketInputStream.h - an input stream object over a connected TCP
 * socket.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTSOCKETINPUTSTREAM_H
#define ZQRTSOCKETINPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTSocketInputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTInputStream.h"
#include "ZQRTSocket.h"

/** The stream works on the object's socket member and never closes the
 * handle itself: the member does, when it owns it.  Built from a
 * ZQRTSocket the member is a copy, so the handle stays the caller's; built
 * from a handle with ownership non-zero the handle is closed with the
 * stream (close() or destruction), otherwise it stays open. */
class ZQRT_API ZQRTSocketInputStream : public ZQRTInputStream {
protected:
   ZQRTSocket mSocket;

public:
   /** A stream over a copy of socket (the handle stays the caller's), or
       over a handle (closed with the stream when ownership is non-zero), on
       a context of its own; getInitStatus() tells whether it opened. */
   /**@{*/
   explicit ZQRTSocketInputStream(ZQRTSocket& socket);
   ZQRTSocketInputStream(ZQRTSOCKET socket, ZQUINT8 ownership);
   /**@}*/
   /** The same on the given context object (a new one when null). */
   /**@{*/
   ZQRTSocketInputStream(ZQRTContext* pContext, ZQRTSocket& socket);
   ZQRTSocketInputStream(ZQRTContext* pContext, ZQRTSOCKET socket, ZQUINT8 ownership);
   /**@}*/
   /** Closes the stream, then the member closes an owned handle. */
   virtual ~ZQRTSocketInputStream();

   /** Closes the stream and an owned handle. */
   virtual int close() override;
   virtual ZQBOOL isA(int type) override;

   ZQRTSocket& getSocket() { return mSocket; }
};

#endif /* ZQRTSOCKETINPUTSTREAM_H */
