/*
 * ZQRTSocketStreamPriv.h - internal: attaching a socket stream object's
 * socket to its context.
 */
#ifndef ZQRTSOCKETSTREAMPRIV_H
#define ZQRTSOCKETSTREAMPRIV_H

#include "ZQRTSocket.h"
#include "rtxErrPriv.h"
#include "rtxStreamSocket.h"

/* Attaches the socket's handle as the context's stream in direction dir.
 * The stream record is told not to own the handle: the socket object alone
 * decides whether it is closed, so that it is closed once, and never when
 * the caller kept it. */
inline int zqrtiSocketStreamAttach(ZQCTXT* pctxt, const ZQRTSocket& socket, ZQUINT16 dir)
{
   int stat = rtxStreamSocketAttach(pctxt, socket.getHandle(), dir);
   if (stat == 0) stat = rtxStreamSocketSetOwnership(pctxt, FALSE);
   return stat;
}

/* The body of a socket stream object's close(): the stream through the
 * base class's close, then the member's handle when it owns it; a failure
 * of the handle's close is recorded and kept when the stream's was fine. */
#define ZQRT_SOCKET_STREAM_CLOSE(Base)                                   \
   do {                                                                  \
      int stat = Base::close();                                          \
      if (initStatus != 0) return stat;                                  \
      int closeStat = mSocket.isOwner() ? mSocket.close() : 0;          \
      if (stat == 0 && closeStat != 0)                                   \
         stat = status = LOG_RTERRNEW(getCtxtPtr(), closeStat);          \
      return stat;                                                       \
   } while (0)

#endif /* ZQRTSOCKETSTREAMPRIV_H */
