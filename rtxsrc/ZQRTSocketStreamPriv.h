/*
 * ZQRTSocketStreamPriv.h - internal: attaching a socket stream object's
 * socket to its context.
 */
#ifndef ZQRTSOCKETSTREAMPRIV_H
#define ZQRTSOCKETSTREAMPRIV_H

#include "ZQRTSocket.h"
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

#endif /* ZQRTSOCKETSTREAMPRIV_H */
