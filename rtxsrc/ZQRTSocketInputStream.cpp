/*
 * ZQRTSocketInputStream.cpp - the socket input stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTSocketInputStream"

#include "ZQRTSocketInputStream.h"

#include "ZQRTSocketStreamPriv.h"
#include "ZQRTStreamPriv.h"

// Makes a socket the input side of a context's stream. Construction runs in a fixed order: the
// base sets up the stream record, mSocket takes the handle, and only then is the handle attached,
// with the result kept as initStatus. The constructors without a context delegate with null.
ZQRTSocketInputStream::ZQRTSocketInputStream(ZQRTSocket& socket)
   : ZQRTSocketInputStream(nullptr, socket)
{
}

ZQRTSocketInputStream::ZQRTSocketInputStream(ZQRTSOCKET socket, ZQUINT8 ownership)
   : ZQRTSocketInputStream(nullptr, socket, ownership)
{
}

ZQRTSocketInputStream::ZQRTSocketInputStream(ZQRTContext* pContext, ZQRTSocket& socket)
   : ZQRTInputStream(pContext, 0), mSocket(socket)
{
   ZQRT_OPEN_BACKEND(zqrtiSocketStreamAttach(pctxt, mSocket, RTXSTRMF_INPUT));
}

ZQRTSocketInputStream::ZQRTSocketInputStream(ZQRTContext* pContext, ZQRTSOCKET socket,
                                             ZQUINT8 ownership)
   : ZQRTInputStream(pContext, 0), mSocket(socket, ownership)
{
   ZQRT_OPEN_BACKEND(zqrtiSocketStreamAttach(pctxt, mSocket, RTXSTRMF_INPUT));
}

// Closing cannot be left to the base destructor, since mSocket is destroyed before it runs and may
// have closed the handle by then. attached starts at 0 and is set by close(), so an earlier
// close() makes this a no-op.
ZQRTSocketInputStream::~ZQRTSocketInputStream()
{
   // The stream goes before the handle: closing it may still write.
   if (!attached && ZQRTStream::isOpened()) ZQRTStream::close();
}

int ZQRTSocketInputStream::close()
{
   ZQRT_SOCKET_STREAM_CLOSE(ZQRTInputStream);
}

ZQBOOL ZQRTSocketInputStream::isA(int type)
{
   return type == SocketStream;
}
