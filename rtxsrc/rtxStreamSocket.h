/*
 * rtxStreamSocket.h - socket streams over a connected TCP socket (kind
 * RTXSTREAM_SOCKET).
 *
 * One socket stream may be readable and writable at once.  It has no mark
 * and no positions.  Reads deliver what one receive brings; blocking reads
 * and skips wait for every byte asked for, and a peer that closes first
 * gives RTXERR_READ.  The stream owns the socket unless ownership is given
 * back with rtxStreamSocketSetOwnership.  Errors are recorded with the
 * module "rtxsrc/rtxStreamSocket"; the statuses of the socket functions
 * (rtxSocket.h) pass through unchanged.
 *
 * A descriptor's recvTimeout (0 after attach) bounds each wait for bytes:
 * a receive that gets none in that many seconds fails with RTXERR_SOCKET
 * (the status a platform time-out has) and sets timedOut; the connection
 * stays usable and can be closed as usual.
 */
#ifndef RTXSTREAMSOCKET_H
#define RTXSTREAMSOCKET_H

#include "rtxSocket.h"
#include "rtxStream.h"

ZQRT_BEGIN_DECLS

/* The socket stream's descriptor (ZQRTSTREAM.extra). */
typedef struct ZQRTStreamSocketDesc {
   ZQCTXT*    pctxt;
   ZQRTSOCKET socket;
   ZQBOOL     ownSocket;  /* closing the stream closes the socket */
   ZQUINT32   recvTimeout; /* seconds one receive may wait for bytes; 0 = without end */
   ZQBOOL     timedOut;   /* the last receive failed because that time passed */
} ZQRTStreamSocketDesc;

/* Attaches a connected socket; flags holds RTXSTRMF_INPUT, RTXSTRMF_OUTPUT
   or both and is stored as the stream's flags. */
ZQRT_API int rtxStreamSocketAttach(ZQCTXT* pctxt, ZQRTSOCKET socket, ZQUINT16 flags);
/* Creates a socket, connects it to host and port (three attempts) and
   attaches it as an output stream. */
ZQRT_API int rtxStreamSocketCreateWriter(ZQCTXT* pctxt, const char* host, int port);
/* Waits two seconds, then closes the stream. */
ZQRT_API int rtxStreamSocketClose(ZQCTXT* pctxt);
/* own 0: closing the stream leaves the socket open. */
ZQRT_API int rtxStreamSocketSetOwnership(ZQCTXT* pctxt, ZQBOOL ownSocket);

ZQRT_END_DECLS

#endif /* RTXSTREAMSOCKET_H */
