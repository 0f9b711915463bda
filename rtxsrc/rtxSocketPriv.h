/*
 * rtxSocketPriv.h - internal: the platform error number to status mapping
 * that every socket function uses, and a bounded wait on one socket.
 */
#ifndef RTXSOCKETPRIV_H
#define RTXSOCKETPRIV_H

#include "rtxSocket.h"

/* The status of platform error number e. */
int rtxiSocketMapError(int e);

/* Waits at most millis milliseconds (0: only looks) until the socket is
   ready for the poll events given (POLLIN, POLLOUT); a signal does not
   lengthen the wait.  1 when ready (or in error: the next call on the
   socket reports it), 0 when the time passed, -1 when the wait itself
   failed.  poll serves, so a handle beyond FD_SETSIZE is safe. */
int rtxiSocketWait(ZQRTSOCKET h, short events, ZQINT64 millis);

#endif
