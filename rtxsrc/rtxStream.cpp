/*
 * rtxStream.cpp - the generic stream operations: direction checks, dispatch
 * through the operation table, byte counts, the capture copy, and the parts
 * of skip, mark, reset, flush and close that concern the context buffer.
 */
#define RTX_MODULE "rtxsrc/rtxStream"

#include <string.h>

#include "rtxStream.h"
#include "rtxBuffer.h"
#include "rtxContext.h"
#include "rtxDiag.h"
#include "rtxErrPriv.h"
#include "rtxMemBuf.h"
#include "rtxMemory.h"
#include "rtxStreamLayerPriv.h"
#include "rtxStreamPriv.h"

int rtxStreamInit(ZQCTXT* pctxt)
{
   // The pointer is stored at once: a failure leaves the context without a
   // stream rather than with a stale one.
   pctxt->pStream = (ZQRTSTREAM*)rtxMemHeapSysAlloc(pctxt, sizeof(ZQRTSTREAM));
   if (pctxt->pStream == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   memset(pctxt->pStream, 0, sizeof(ZQRTSTREAM));
   rtxCtxtClearFlag(pctxt, RTXCTXT_SETBUFPTR);
   return 0;
}

/* Appends n bytes to the capture buffer: from p, or from the context buffer
   at the cursor when p is null.  A failure enters the error list only. */
static void captureBytes(ZQCTXT* pctxt, ZQRTSTREAM* pStream, const ZQOCTET* p, ZQSIZE n)
{
   if (pStream->captureBuf == 0 || n == 0) return;
   if (p == 0) {
      if (pctxt->buffer.data == 0) return;
      p = pctxt->buffer.data + pctxt->buffer.byteIndex;
   }
   int stat = rtxMemBufAppend(pStream->captureBuf, p, n);
   if (stat < 0) LOG_RTERR(pctxt, stat);
}

/* The generic side of a back-end read that returned result: a failure is
   recorded; bytes read are counted and captured. */
int rtxiStreamReadDone(ZQCTXT* pctxt, ZQOCTET* pbuffer, int result)
{
   if (result < 0) return LOG_RTERRNEW(pctxt, result);
   // A buffered layer may have removed itself during the call: account on
   // the record the context holds now.
   // The context-buffer layer counts and captures what it reads itself.
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream != 0 && result > 0 && pStream->kind != RTXSTREAM_CTXTBUF) {
      pStream->ioBytes += (ZQUINT32)result;
      captureBytes(pctxt, pStream, pbuffer, (ZQSIZE)result);
   }
   return result;
}

template <typename Op>
static int readVia(ZQCTXT* pctxt, Op ZQRTSTREAM::*op, ZQOCTET* pbuffer, ZQSIZE n)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || pStream->*op == 0 || (pStream->flags & RTXSTRMF_INPUT) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);
   return rtxiStreamReadCounted(pctxt, pStream, pbuffer, (pStream->*op)(pStream, pbuffer, n));
}

int rtxStreamRead(ZQCTXT* pctxt, ZQOCTET* pbuffer, ZQSIZE bufSize)
{
   return readVia(pctxt, &ZQRTSTREAM::read, pbuffer, bufSize);
}

int rtxStreamBlockingRead(ZQCTXT* pctxt, ZQOCTET* pbuffer, ZQSIZE readBytes)
{
   return readVia(pctxt, &ZQRTSTREAM::blockingRead, pbuffer, readBytes);
}

int rtxStreamWrite(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || pStream->write == 0 || (pStream->flags & RTXSTRMF_OUTPUT) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);

   int result = pStream->write(pStream, data, numocts);
   if (result < 0) return LOG_RTERRNEW(pctxt, result);

   pStream->ioBytes += numocts;
   pStream->bytesProcessed += (ZQUINT32)result;
   captureBytes(pctxt, pStream, data, numocts);
   return result;
}

int rtxiStreamWritePast(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE n)
{
   int stat = rtxStreamWrite(pctxt, data, n);
   if (stat < 0) return stat;
   if (!rtxiStreamIsBufLayer(pctxt->pStream)) pctxt->pStream->bytesProcessed += n;
   return 0;
}

int rtxStreamFlush(ZQCTXT* pctxt)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || (pStream->flags & RTXSTRMF_OUTPUT) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);

   int result = 0;
   // A buffer that the context had before the stream's first need of one
   // (rtxInitContextBuffer after the stream was attached, say) holds the
   // stream's bytes as well: in stream mode everything before the cursor is
   // output, and would be lost with the buffer if it were not written here.
   bool served = rtxiStreamBufServed(pStream) ||
      ((pStream->flags & RTXSTRMF_USECTXTBUF) == 0 && rtxiStreamMode(pctxt) &&
       pStream->kind != RTXSTREAM_DIRECTBUF && pStream->kind != RTXSTREAM_CTXTBUF);
   if (served) {
      // A partly written current byte goes out too.
      ZQUINT32 count = pctxt->buffer.byteIndex + (pctxt->buffer.bitOffset != 8 ? 1u : 0u);
      if (count != 0 && pctxt->buffer.data != 0) {
         result = rtxStreamWrite(pctxt, pctxt->buffer.data, count);
         if (result < 0) return LOG_RTERR(pctxt, result);
         // The buffer's first byte now sits count bytes further on.
         pStream->bytesProcessed += count;
         pctxt->buffer.bitOffset = 8;
         pctxt->buffer.byteIndex = 0;
         // A position held in the buffer went out with its bytes.
         pStream->flags &= (ZQUINT16)~RTXSTRMF_POSMARKED;
      }
   }
   if (pStream->flush != 0) {
      int stat = pStream->flush(pStream);
      if (stat < 0) return LOG_RTERRNEW(pctxt, stat);
      return stat;
   }
   return result;
}

/* Empties the context's message buffer; sysMem tells which allocator a
   dynamic buffer came from, and freeHeap whether a heap block is freed. */
static void dropBuffer(ZQCTXT* pctxt, bool sysMem, bool freeHeap)
{
   if (!pctxt->buffer.dynamic || pctxt->buffer.data == 0) return;
   if (sysMem)
      rtxMemHeapSysFreePtr(pctxt, pctxt->buffer.data);
   else if (freeHeap && !rtxMemHeapIsEmpty(pctxt))
      rtxMemHeapFreePtr(pctxt, pctxt->buffer.data);
   pctxt->buffer.data = 0;
   pctxt->buffer.byteIndex = 0;
   pctxt->buffer.bitOffset = 8;
   pctxt->buffer.size = 0;
}

int rtxStreamClose(ZQCTXT* pctxt)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || pStream->close == 0) {
      dropBuffer(pctxt, pStream != 0 && (pStream->flags & RTXSTRMF_USECTXTBUF) != 0, true);
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);
   }

   ZQUINT16 flags = pStream->flags;
   int flushStat = 0;
   if (flags & RTXSTRMF_OUTPUT)
      flushStat = rtxStreamFlush(pctxt);
   else if ((flags & RTXSTRMF_INPUT) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);

   int closeStat = pStream->close(pStream);

   // A heap block stays with the heap; only a stream's system block is freed.
   dropBuffer(pctxt, (flags & RTXSTRMF_USECTXTBUF) != 0, false);

   // A layer's close puts the record beneath back in place and frees its own.
   pStream = pctxt->pStream;
   if (pStream != 0) {
      pStream->flags = 0;
      rtxMemHeapSysFreePtr(pctxt, pStream);
      pctxt->pStream = 0;
   }

   if (flushStat != 0) return LOG_RTERR(pctxt, flushStat);
   if (closeStat != 0) return LOG_RTERR(pctxt, closeStat);
   return 0;
}

int rtxStreamRelease(ZQCTXT* pctxt)
{
   if (pctxt->pStream == 0) return 0;
   if (rtxStreamIsOpened(pctxt)) rtxStreamClose(pctxt);
   // A record that could not be closed (never opened, or no close
   // operation) is freed all the same: the context is letting go of it.  A
   // buffer made for it is system memory and goes back there, not to the
   // heap once the record no longer says so.
   if (pctxt->pStream != 0) {
      dropBuffer(pctxt, (pctxt->pStream->flags & RTXSTRMF_USECTXTBUF) != 0, false);
      rtxMemHeapSysFreePtr(pctxt, pctxt->pStream);
      pctxt->pStream = 0;
   }
   return 0;
}

int rtxStreamSkip(ZQCTXT* pctxt, ZQSIZE skipBytes)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || (pStream->flags & RTXSTRMF_INPUT) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (pStream->skip == 0) return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);

   ZQUINT32 oldIndex = pctxt->buffer.byteIndex;
   ZQUINT32 oldSaved = pctxt->savedByteIndex;
   if (rtxiStreamBufServed(pStream)) {
      ZQUINT32 avail = pctxt->buffer.size > oldIndex ? pctxt->buffer.size - oldIndex : 0;
      if (skipBytes <= avail) {
         pctxt->buffer.byteIndex += skipBytes;
         pStream->ioBytes += skipBytes;
         return 0;
      }
      if (pStream->flags & RTXSTRMF_POSMARKED) {
         // rtxMarkPos holds a position: the bytes after it must stay in the
         // buffer, so they are read rather than skipped in the stream.
         int stat = rtxReadBytes(pctxt, 0, skipBytes);
         return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
      }
      pctxt->buffer.byteIndex = pctxt->buffer.size;
      skipBytes -= avail;
      // The stream moves past the buffer: a stream mark's index no longer
      // matches what the buffer will hold.
      pctxt->savedByteIndex = RTXSTREAM_ALLONES;
   }
   int result = pStream->skip(pStream, skipBytes);
   if (result < 0) {
      pctxt->buffer.byteIndex = oldIndex;  // a failed skip moves nothing
      pctxt->savedByteIndex = oldSaved;
      return LOG_RTERRNEW(pctxt, result);
   }
   pStream->ioBytes += skipBytes;
   return result;
}

static int markResetMissing(ZQCTXT* pctxt, ZQRTSTREAM** ppStream, int line)
{
   *ppStream = pctxt->pStream;
   if (*ppStream == 0)
      return rtxErrSetNewData(pctxt, RTXERR_INVALID_PARAM, RTX_MODULE, line);
   if ((*ppStream)->mark == 0 || (*ppStream)->reset == 0) {
      rtxErrAddStrParm(pctxt, "stream mark/reset");
      return rtxErrSetNewData(pctxt, RTXERR_NOT_SUPPORTED, RTX_MODULE, line);
   }
   return 0;
}

int rtxStreamMark(ZQCTXT* pctxt, ZQSIZE readAheadLimit)
{
   ZQRTSTREAM* pStream;
   int stat = markResetMissing(pctxt, &pStream, __LINE__);
   if (stat != 0) return stat;

   if (pStream->nextMarkOffset != 0) {
      pStream->reset(pStream);
      if (pStream->skip != 0) pStream->skip(pStream, pStream->nextMarkOffset);
   }
   // The mark's place in the buffer, or none while the buffer does not
   // serve the stream.
   ZQUINT32 oldSaved = pctxt->savedByteIndex;
   pctxt->savedByteIndex = rtxiStreamBufServed(pStream)
      ? pctxt->buffer.byteIndex : RTXSTREAM_ALLONES;

   stat = pStream->mark(pStream, readAheadLimit);
   if (stat < 0) {
      pctxt->savedByteIndex = oldSaved;  // the old mark, if any, still holds
      return LOG_RTERRNEW(pctxt, stat);
   }

   pStream->nextMarkOffset = 0;
   pStream->flags |= RTXSTRMF_MARKVALID;
   return 0;
}

int rtxStreamReset(ZQCTXT* pctxt)
{
   ZQRTSTREAM* pStream;
   int stat = markResetMissing(pctxt, &pStream, __LINE__);
   if (stat != 0) return stat;

   pStream->flags &= (ZQUINT16)~RTXSTRMF_MARKVALID;
   if (rtxiStreamBufServed(pStream)) {
      // The mark's bytes are still in the buffer: just go back to them.
      if (pctxt->savedByteIndex != RTXSTREAM_ALLONES &&
          pctxt->savedByteIndex <= pctxt->buffer.size) {
         pctxt->buffer.byteIndex = pctxt->savedByteIndex;
         return 0;
      }
      pctxt->buffer.byteIndex = 0;
      pctxt->buffer.size = 0;
      // A position held in the buffer went with its bytes.
      pStream->flags &= (ZQUINT16)~RTXSTRMF_POSMARKED;
   }
   stat = pStream->reset(pStream);
   if (stat < 0) return LOG_RTERRNEW(pctxt, stat);

   if (pctxt->pStream != 0) pctxt->pStream->nextMarkOffset = 0;
   return 0;
}

ZQBOOL rtxStreamMarkSupported(ZQCTXT* pctxt)
{
   const ZQRTSTREAM* pStream = pctxt->pStream;
   return pStream != 0 && pStream->mark != 0 && pStream->reset != 0;
}

int rtxiStreamGetPos(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQUINT32* ppos)
{
   if (pStream == 0 || ppos == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (pStream->getPos == 0) {
      rtxErrAddStrParm(pctxt, "stream get position");
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
   }
   if (pStream->nextMarkOffset != 0) {
      rtxDiagPrint(pctxt, "~I rtxStreamGetPos: set pos to nextMarkOffset\n");
      *ppos = pStream->nextMarkOffset;
   }
   else {
      int stat = pStream->getPos(pStream, ppos);
      if (stat < 0) return LOG_RTERRNEW(pctxt, stat);
   }
   rtxDiagPrint(pctxt, "~I rtxStreamGetPos: position set to %ld\n", (long)*ppos);
   return 0;
}

int rtxStreamGetPos(ZQCTXT* pctxt, ZQUINT32* ppos)
{
   if (pctxt->pStream == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   return rtxiStreamGetPos(pctxt, pctxt->pStream, ppos);
}

int rtxiStreamSetPos(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQUINT32 pos)
{
   if (pStream == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (pStream->setPos == 0) {
      rtxErrAddStrParm(pctxt, "stream set position");
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
   }
   int stat = pStream->setPos(pStream, pos);
   if (stat < 0) return LOG_RTERRNEW(pctxt, stat);
   if (pStream->nextMarkOffset != 0) pStream->nextMarkOffset = pos;
   return 0;
}

int rtxStreamSetPos(ZQCTXT* pctxt, ZQUINT32 pos)
{
   if (pctxt->pStream == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   return rtxiStreamSetPos(pctxt, pctxt->pStream, pos);
}

int rtxStreamGetIOBytes(ZQCTXT* pctxt, ZQUINT32* pvalue)
{
   if (pctxt->pStream == 0) return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);
   if (pvalue != 0) *pvalue = pctxt->pStream->ioBytes;
   return 0;
}

ZQBOOL rtxStreamIsOpened(ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 &&
      (pctxt->pStream->flags & (RTXSTRMF_INPUT | RTXSTRMF_OUTPUT)) != 0;
}

ZQBOOL rtxStreamIsReadable(ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 && (pctxt->pStream->flags & RTXSTRMF_INPUT) != 0;
}

ZQBOOL rtxStreamIsWritable(ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 && (pctxt->pStream->flags & RTXSTRMF_OUTPUT) != 0;
}

void rtxStreamSetCapture(ZQCTXT* pctxt, ZQRTMEMBUF* pmembuf)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0) return;
   pStream->captureBuf = pmembuf;
   // The context-buffer layer has read ahead: those bytes count as read.
   if (pStream->kind == RTXSTREAM_CTXTBUF && pmembuf != 0 &&
       pctxt->buffer.size != 0 && pctxt->buffer.data != 0)
      rtxMemBufAppend(pmembuf, pctxt->buffer.data, pctxt->buffer.size);
}

ZQRTMEMBUF* rtxStreamGetCapture(ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 ? pctxt->pStream->captureBuf : 0;
}
