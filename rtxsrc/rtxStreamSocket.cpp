/*
 * rtxStreamSocket.cpp - the socket stream back-end.
 */
#define RTX_MODULE "rtxsrc/rtxStreamSocket"

#include <poll.h>
#include <unistd.h>

#include "rtxStreamSocket.h"
#include "rtxDiag.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"
#include "rtxSocketPriv.h"

/* Skips receive into a scratch area of this size. */
#define RTX_SOCKSKIP_CHUNK 128u

static inline ZQRTStreamSocketDesc* sockDesc(ZQRTSTREAM* pStream)
{
   return (ZQRTStreamSocketDesc*)pStream->extra;
}

// Gates the transfer operations before they touch the descriptor. The kind is tested because extra
// is cast without any check of its own, and dirFlag names a single direction, so a stream opened
// both ways passes for reads and for writes.
static inline bool sockCheck(const ZQRTSTREAM* pStream, ZQUINT16 dirFlag)
{
   return pStream->kind == RTXSTREAM_SOCKET && pStream->extra != 0 &&
      (pStream->flags & dirFlag) != 0;
}

/* One receive of up to n bytes.  With a receive time-out, it first waits
   that long at most for bytes to arrive. */
static int sockRecv(ZQRTStreamSocketDesc* d, ZQOCTET* pdata, ZQSIZE n)
{
   d->timedOut = FALSE;
   if (d->recvTimeout != 0 && n > 0) {
      int ready = rtxiSocketWait(d->socket, POLLIN, (ZQINT64)d->recvTimeout * 1000);
      if (ready == 0) {
         d->timedOut = TRUE;
         return RTXERR_SOCKET;
      }
      // A failed wait leaves it to the receive to report the socket's state.
   }
   return rtxSocketRecv(d->socket, pdata, n);
}

static int sockRead(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   if (!sockCheck(pStream, RTXSTRMF_INPUT) || (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   int count = sockRecv(sockDesc(pStream), pdata, n);
   if (count > 0 && (pStream->flags & RTXSTRMF_USECTXTBUF) == 0)
      pStream->bytesProcessed += (ZQUINT32)count;
   return count;
}

static int sockBlockingRead(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   if (!sockCheck(pStream, RTXSTRMF_INPUT) || (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   // The count travels back as an int.
   if (n > 0x7FFFFFFFu) return RTXERR_INVALID_PARAM;
   ZQRTStreamSocketDesc* d = sockDesc(pStream);
   ZQSIZE done = 0;
   while (done < n) {
      int count = sockRecv(d, pdata + done, n - done);
      if (count < 0) return count;
      if (count == 0) return RTXERR_READ;  // the peer closed first
      done += (ZQSIZE)count;
   }
   if ((pStream->flags & RTXSTRMF_USECTXTBUF) == 0) pStream->bytesProcessed += n;
   return (int)n;
}

static int sockSkip(ZQRTSTREAM* pStream, ZQSIZE n)
{
   if (!sockCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   ZQRTStreamSocketDesc* d = sockDesc(pStream);
   ZQOCTET scratch[RTX_SOCKSKIP_CHUNK];
   ZQSIZE left = n;
   while (left > 0) {
      ZQSIZE want = left < RTX_SOCKSKIP_CHUNK ? left : RTX_SOCKSKIP_CHUNK;
      int count = sockRecv(d, scratch, want);
      if (count < 0) return count;
      if (count == 0) return RTXERR_READ;
      left -= (ZQSIZE)count;
   }
   pStream->bytesProcessed += n;
   return 0;
}

static int sockWrite(ZQRTSTREAM* pStream, const ZQOCTET* pdata, ZQSIZE n)
{
   if (!sockCheck(pStream, RTXSTRMF_OUTPUT) || (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   return rtxSocketSend(sockDesc(pStream)->socket, pdata, n);
}

static int sockFlush(ZQRTSTREAM*)
{
   // Nothing to push out: sockWrite hands its bytes straight to the socket.
   return 0;
}

// Releases the descriptor, and the socket too if the stream owns it. Clearing extra makes a
// repeated close return 0 without closing or freeing twice.
static int sockClose(ZQRTSTREAM* pStream)
{
   if (pStream->kind != RTXSTREAM_SOCKET) return RTXERR_INVALID_PARAM;
   ZQRTStreamSocketDesc* d = sockDesc(pStream);
   if (d == 0) return 0;
   // The status is kept for the end, so a failed socket close still frees the descriptor.
   int stat = d->ownSocket ? rtxSocketClose(d->socket) : 0;
   rtxMemHeapSysFreePtr(d->pctxt, d);
   pStream->extra = 0;
   return stat;
}

int rtxStreamSocketAttach(ZQCTXT* pctxt, ZQRTSOCKET socket, ZQUINT16 flags)
{
   if (pctxt->pStream == 0) {
      int stat = rtxStreamInit(pctxt);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   if (socket == ZQRTSOCKET_INVALID) return LOG_RTERRNEW(pctxt, RTXERR_SOCKET);
   ZQRTStreamSocketDesc* d =
      (ZQRTStreamSocketDesc*)rtxMemHeapSysAlloc(pctxt, sizeof(ZQRTStreamSocketDesc));
   if (d == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   d->pctxt = pctxt;
   d->socket = socket;
   d->ownSocket = TRUE;
   d->recvTimeout = 0;
   d->timedOut = FALSE;

   // A record used before keeps no operation of its earlier back-end.
   ZQRTSTREAM* pStream = pctxt->pStream;
   pStream->read = 0;
   pStream->blockingRead = 0;
   pStream->write = 0;
   pStream->flush = 0;
   pStream->skip = 0;
   pStream->mark = 0;
   pStream->reset = 0;
   pStream->getPos = 0;
   pStream->setPos = 0;
   if (flags & RTXSTRMF_INPUT) {
      pStream->read = sockRead;
      pStream->blockingRead = sockBlockingRead;
      pStream->skip = sockSkip;
   }
   if (flags & RTXSTRMF_OUTPUT) {
      pStream->write = sockWrite;
      pStream->flush = sockFlush;
   }
   pStream->extra = d;
   pStream->flags = flags;
   pStream->kind = RTXSTREAM_SOCKET;
   pStream->close = sockClose;
   return 0;
}

int rtxStreamSocketCreateWriter(ZQCTXT* pctxt, const char* host, int port)
{
   if (pctxt->pStream != 0) return LOG_RTERRNEW(pctxt, RTXERR_STREAM_IN_USE);
   // The socket functions record nothing: their failures start a record.
   ZQRTSOCKET h;
   int stat = rtxSocketCreate(&h);
   if (stat != 0) return LOG_RTERRNEW(pctxt, stat);

   rtxDiagPrint(pctxt, "Connecting to %s:%i..", host, port);
   // Retries on the same socket and stops at the first success; after three failures stat holds
   // the last attempt's status.
   for (int attempt = 0; attempt < 3; attempt++) {
      stat = rtxSocketConnect(h, host, (ZQIPPORT)port);
      if (stat == 0) break;
   }
   if (stat != 0) {
      rtxDiagPrint(pctxt, "\nConnection failed, error code is %i\n", stat);
      // The socket was never handed over: it is this call's to close.
      rtxSocketClose(h);
      return LOG_RTERRNEW(pctxt, stat);
   }
   rtxDiagPrint(pctxt, "\nConnection established.\n");
   rtxStreamInit(pctxt);
   stat = rtxStreamSocketAttach(pctxt, h, RTXSTRMF_OUTPUT);
   if (stat != 0) {
      // A failed attach has not taken the socket over, so it is closed here.
      rtxSocketClose(h);
      return LOG_RTERR(pctxt, stat);
   }
   return 0;
}

int rtxStreamSocketClose(ZQCTXT* pctxt)
{
   // Gives the peer time to take what was sent before the socket goes.
   sleep(2);
   int stat = rtxStreamClose(pctxt);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

int rtxStreamSocketSetOwnership(ZQCTXT* pctxt, ZQBOOL ownSocket)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || pStream->extra == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);
   // Another kind's descriptor has another layout.
   if (pStream->kind != RTXSTREAM_SOCKET) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   // Takes effect when sockClose runs; after FALSE the caller has to close the socket.
   sockDesc(pStream)->ownSocket = ownSocket;
   return 0;
}
