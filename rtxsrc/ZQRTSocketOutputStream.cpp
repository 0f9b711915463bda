/*
 * ZQRTSocketOutputStream.cpp - the socket output stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTSocketOutputStream"

#include "ZQRTSocketOutputStream.h"

#include "ZQRTSocketStreamPriv.h"
#include "ZQRTStreamPriv.h"

// Makes a socket the output side of a context's stream, so that the inherited write calls send to
// it. The handle lives in mSocket, and the stream record only borrows it. Closing therefore has
// two steps, first the stream and then the handle if mSocket owns it.
ZQRTSocketOutputStream::ZQRTSocketOutputStream(ZQRTSocket& socket)
   : ZQRTSocketOutputStream(nullptr, socket)
{
}

ZQRTSocketOutputStream::ZQRTSocketOutputStream(ZQRTSOCKET socket, ZQUINT8 ownership)
   : ZQRTSocketOutputStream(nullptr, socket, ownership)
{
}

ZQRTSocketOutputStream::ZQRTSocketOutputStream(ZQRTContext* pContext, ZQRTSocket& socket)
   : ZQRTOutputStream(pContext, 0), mSocket(socket)
{
   // Skipped when the base constructor failed, for instance because the context already has an
   // open stream; that first error then remains in initStatus.
   ZQRT_OPEN_BACKEND(zqrtiSocketStreamAttach(pctxt, mSocket, RTXSTRMF_OUTPUT));
}

ZQRTSocketOutputStream::ZQRTSocketOutputStream(ZQRTContext* pContext, ZQRTSOCKET socket,
                                             ZQUINT8 ownership)
   : ZQRTOutputStream(pContext, 0), mSocket(socket, ownership)
{
   ZQRT_OPEN_BACKEND(zqrtiSocketStreamAttach(pctxt, mSocket, RTXSTRMF_OUTPUT));
}

ZQRTSocketOutputStream::~ZQRTSocketOutputStream()
{
   // The stream goes before the handle: closing it may still write.
   if (!attached && ZQRTStream::isOpened()) ZQRTStream::close();
}

int ZQRTSocketOutputStream::close()
{
   // mSocket forgets its handle here, so its destructor finds -1 and does not close it again.
   ZQRT_SOCKET_STREAM_CLOSE(ZQRTOutputStream);
}

ZQBOOL ZQRTSocketOutputStream::isA(int type)
{
   return type == SocketStream;
}
