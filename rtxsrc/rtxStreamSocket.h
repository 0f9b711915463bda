/**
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
 *
 * \file
 * \ingroup streams
 */
#ifndef RTXSTREAMSOCKET_H
#define RTXSTREAMSOCKET_H

#include "rtxSocket.h"
#include "rtxStream.h"

ZQRT_BEGIN_DECLS

/** The socket stream's descriptor (ZQRTSTREAM.extra). */
typedef struct ZQRTStreamSocketDesc {
   ZQCTXT*    pctxt;      /**< the context the stream belongs to */
   ZQRTSOCKET socket;     /**< the connected socket */
   ZQBOOL     ownSocket;  /**< closing the stream closes the socket */
   ZQUINT32   recvTimeout; /**< seconds one receive may wait for bytes; 0 = without end */
   ZQBOOL     timedOut;   /**< the last receive failed because that time passed */
} ZQRTStreamSocketDesc;

/** Attaches a connected socket; flags holds RTXSTRMF_INPUT, RTXSTRMF_OUTPUT
   or both and is stored as the stream's flags.  The stream owns the socket
   (closes it with the stream) unless rtxStreamSocketSetOwnership says
   otherwise.  0, or a recorded RTXERR_SOCKET (handle -1) or
   RTXERR_NO_MEMORY. */
ZQRT_API int rtxStreamSocketAttach(ZQCTXT* pctxt, ZQRTSOCKET socket, ZQUINT16 flags);
/** Creates a socket, connects it to host and port (three attempts) and
   attaches it as an output stream.  0, or RTXERR_STREAM_IN_USE while the
   context has a stream, or the socket's status after the third failed
   attempt; recorded. */
ZQRT_API int rtxStreamSocketCreateWriter(ZQCTXT* pctxt, const char* host, int port);
/** Waits two seconds (so that the peer can read what was sent), then closes
 * the stream as rtxStreamClose does: 0 or a status. */
ZQRT_API int rtxStreamSocketClose(ZQCTXT* pctxt);
/** own 0: closing the stream leaves the socket open.  0, or
 * RTXERR_NOT_INITIALIZED (recorded) when the context has no socket stream. */
ZQRT_API int rtxStreamSocketSetOwnership(ZQCTXT* pctxt, ZQBOOL ownSocket);

ZQRT_END_DECLS

#endif /* RTXSTREAMSOCKET_H */
