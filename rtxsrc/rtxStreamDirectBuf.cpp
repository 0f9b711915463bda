/*
 * rtxStreamDirectBuf.cpp - the direct-buffer layer: the context's message
 * buffer as a growing buffer over the stream beneath, with mark and reset
 * inside it.
 *
 * bytesProcessed is the stream offset of buffer.data[0], so the cursor
 * stands at bytesProcessed + buffer.byteIndex.  The mark is
 * pctxt->savedByteIndex (all ones = none) with readAheadLimit; while it
 * holds, the bytes from it on stay in the buffer, which grows for them.
 */
#define RTX_MODULE "rtxsrc/rtxStreamDirectBuf"

#include <string.h>

#include "rtxStreamDirectBuf.h"
#include "rtxBuffer.h"
#include "rtxDiag.h"
#include "rtxDiagPriv.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"
#include "rtxStreamLayerPriv.h"
#include "rtxStreamPriv.h"

static inline bool dirCheck(const ZQRTSTREAM* pStream)
{
   return pStream->kind == RTXSTREAM_DIRECTBUF && pStream->extra != 0 &&
      (pStream->flags & RTXSTRMF_INPUT) != 0;
}

static inline ZQCTXT* ctxtOf(ZQRTSTREAM* pStream)
{
   return rtxiStreamLayerHead(pStream)->pctxt;
}

static inline bool markHeld(const ZQCTXT* pctxt)
{
   return pctxt->savedByteIndex != RTXSTREAM_ALLONES;
}

static inline void dropMark(ZQCTXT* pctxt, ZQRTSTREAM* pStream)
{
   pctxt->savedByteIndex = RTXSTREAM_ALLONES;
   pStream->readAheadLimit = 0;
}

static inline ZQUINT32 heldBytes(const ZQRTBuffer* b)
{
   return b->size > b->byteIndex ? b->size - b->byteIndex : 0;
}

/* Brings the bytes up to buffer.byteIndex + n into the buffer, keeping
   those from the mark on while it holds.  With exact set the stream beneath
   must deliver them all (RTXERR_END_OF_FILE when it ends first); without,
   its end stops the fill quietly.  Plain statuses; a failed growth changes
   nothing, and what has come in stays. */
static int fill(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQSIZE n, bool exact)
{
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT64 end = (ZQUINT64)b->byteIndex + n;
   ZQUINT32 keep = b->byteIndex;
   if (markHeld(pctxt)) {
      ZQUINT32 mark = pctxt->savedByteIndex;
      if (end > mark && end - mark > pStream->readAheadLimit) dropMark(pctxt, pStream);
      else if (mark < keep) keep = mark;
   }
   if (end <= b->size) return 0;
   if (keep > b->size) keep = b->size;
   ZQUINT64 shortfall = end - b->size;

   if (end >= pStream->bufSize) {
      ZQUINT64 need = end - keep;
      if (need > pStream->bufSize) {
         if (!b->dynamic) return RTXERR_BUFFER_OVERFLOW;
         if (need > 0xFFFFFFFFu || (ZQUINT64)(size_t)need != need) return RTXERR_NO_MEMORY;
         void* p = rtxMemHeapSysRealloc(pctxt, b->data, (size_t)need);
         if (p == 0) return RTXERR_NO_MEMORY;
         b->data = (ZQOCTET*)p;
         pStream->bufSize = (ZQUINT32)need;
      }
      if (keep > 0) {
         memmove(b->data, b->data + keep, b->size - keep);
         pStream->bytesProcessed += keep;
         b->byteIndex -= keep;
         b->size -= keep;
         if (markHeld(pctxt)) {
            pctxt->savedByteIndex -= keep;
            pStream->markedBytesProcessed = pStream->bytesProcessed;
         }
      }
   }

   ZQRTSTREAM* pUnder = rtxiStreamLayerHead(pStream)->underStream;
   while (shortfall > 0 && b->size < pStream->bufSize) {
      ZQUINT32 room = pStream->bufSize - b->size;
      int r = pUnder->read(pUnder, b->data + b->size, room);
      if (r < 1) {
         if (exact) return RTXERR_END_OF_FILE;
         return r < 0 ? r : 0;
      }
      ZQUINT32 got = (ZQUINT32)r <= room ? (ZQUINT32)r : room;
      b->size += got;
      shortfall = got < shortfall ? shortfall - got : 0;
   }
   rtxDiagPrint(pctxt, "rtxStreamDirectBufPreRead > context buffer:\n");
   rtxDiagHexDump(pctxt, b->data, b->size);
   return 0;
}

/* Read and skip: a request that passes the mark's limit ends the mark;
   one within it first brings its bytes into the buffer for a reset. */
static int keepForMark(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQSIZE n)
{
   if (!markHeld(pctxt)) return 0;
   ZQRTBuffer* b = &pctxt->buffer;
   if ((ZQUINT64)pctxt->savedByteIndex + pStream->readAheadLimit < (ZQUINT64)b->byteIndex + n) {
      dropMark(pctxt, pStream);
      return 0;
   }
   return fill(pctxt, pStream, n, false);
}

static int dirbufRead(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   if (!dirCheck(pStream)) return RTXERR_INVALID_PARAM;
   ZQCTXT* pctxt = ctxtOf(pStream);
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 held = heldBytes(b);
   // Fast path: the bytes are held, no mark is to be looked after and
   // nobody traces.
   if (pdata != 0 && n - 1 < held && !markHeld(pctxt) && !rtxiDiagOn(pctxt)) {
      memcpy(pdata, b->data + b->byteIndex, n);
      b->byteIndex += n;
      return (int)n;
   }
   if (n == 0) return 0;
   if (n > 0x7FFFFFFFu) n = 0x7FFFFFFFu;
   int stat = keepForMark(pctxt, pStream, n);
   if (stat < 0) return stat;
   held = heldBytes(b);
   // Requests smaller than the buffer go through it: one read beneath
   // serves many of them.
   if (n > held && (pdata == 0 || n < pStream->bufSize)) {
      stat = fill(pctxt, pStream, n, false);
      if (stat < 0) return stat;
      held = heldBytes(b);
   }
   if (pdata == 0) return (int)(n < held ? n : held);

   ZQUINT32 count;
   if (n > held) {
      memcpy(pdata, b->data + b->byteIndex, held);
      // The rest comes straight from the stream beneath, past the buffer,
      // which starts afresh after them: its bytes would stand at offsets
      // they no longer have.  A mark that still holds has had its bytes
      // brought in already (the stream beneath had no more); the buffer
      // keeps them for a reset.
      ZQRTSTREAM* pUnder = rtxiStreamLayerHead(pStream)->underStream;
      count = held;
      if (markHeld(pctxt)) {
         b->byteIndex = b->size;
      }
      else {
         pStream->bytesProcessed += b->byteIndex > b->size ? b->byteIndex : b->size;
         b->byteIndex = b->size = 0;
      }
      while (count < n && !markHeld(pctxt)) {
         int r = pUnder->read(pUnder, pdata + count, n - count);
         if (r < 1) break;
         ZQUINT32 got = (ZQUINT32)r <= n - count ? (ZQUINT32)r : n - count;
         count += got;
         pStream->bytesProcessed += got;
      }
      rtxDiagPrint(pctxt, "dirbufRead: direct read of %d bytes\n", (int)(count - held));
      // Delivered bytes are never taken back by a status; only a read that
      // delivers nothing at all reports the end.
      if (count == 0) return RTXERR_END_OF_BUFFER;
   }
   else {
      rtxDiagPrint(pctxt, "dirbufRead: copied %d bytes from index %d\n", (int)n, (int)b->byteIndex);
      memcpy(pdata, b->data + b->byteIndex, n);
      b->byteIndex += n;
      count = n;
   }
   rtxDiagPrint(pctxt, "dirbufRead - data read:\n");
   rtxDiagHexDump(pctxt, pdata, count);
   return (int)count;
}

static int dirbufSkip(ZQRTSTREAM* pStream, ZQSIZE n)
{
   if (!rtxiStreamIsBufLayer(pStream)) return RTXERR_INVALID_PARAM;
   int stat = keepForMark(ctxtOf(pStream), pStream, n);
   if (stat < 0) return stat;
   return rtxiStreamBufLayerSkipOn(pStream, n);
}

static int dirbufMark(ZQRTSTREAM* pStream, ZQSIZE readAheadLimit)
{
   if (!dirCheck(pStream)) return RTXERR_INVALID_PARAM;
   ZQCTXT* pctxt = ctxtOf(pStream);
   pctxt->savedByteIndex = pctxt->buffer.byteIndex;
   pctxt->savedFlags = pctxt->flags;
   pStream->readAheadLimit = readAheadLimit;
   pStream->markedBytesProcessed = pStream->bytesProcessed;
   return 0;
}

static int dirbufReset(ZQRTSTREAM* pStream)
{
   if (!dirCheck(pStream)) return RTXERR_INVALID_PARAM;
   ZQCTXT* pctxt = ctxtOf(pStream);
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 mark = pctxt->savedByteIndex;
   if (mark == RTXSTREAM_ALLONES || mark > b->size ||
       (b->byteIndex > mark && b->byteIndex - mark > pStream->readAheadLimit))
      return RTXERR_INVALID_PARAM;
   // The mark stays held: a decoder may come back to it again.
   b->byteIndex = mark;
   pctxt->flags = pctxt->savedFlags;
   pStream->bytesProcessed = pStream->markedBytesProcessed;
   return 0;
}

static int dirbufGetPos(ZQRTSTREAM* pStream, ZQUINT32* ppos)
{
   if (!rtxiStreamIsBufLayer(pStream)) return RTXERR_INVALID_PARAM;
   *ppos = pStream->bytesProcessed + ctxtOf(pStream)->buffer.byteIndex;
   return 0;
}

static int dirbufSetPos(ZQRTSTREAM* pStream, ZQUINT32 pos)
{
   if (!rtxiStreamIsBufLayer(pStream)) return RTXERR_INVALID_PARAM;
   ZQCTXT* pctxt = ctxtOf(pStream);
   ZQRTBuffer* b = &pctxt->buffer;
   if (pos >= pStream->bytesProcessed && pos - pStream->bytesProcessed <= b->size) {
      b->byteIndex = pos - pStream->bytesProcessed;
      return 0;
   }
   // Outside the bytes held (behind them, or beyond, where a cursor would
   // point past the buffer): the stream beneath moves there and the buffer
   // starts afresh.  A refusal beneath leaves everything as it was.
   ZQRTSTREAM* pUnder = rtxiStreamLayerHead(pStream)->underStream;
   if (pUnder->setPos == 0) {
      // Refused: what the caller's status text says is the reason.
      rtxErrAddStrParm(pctxt, "stream set position");
      return RTXERR_NOT_SUPPORTED;
   }
   int stat = pUnder->setPos(pUnder, pos);
   if (stat != 0) return stat;
   b->byteIndex = b->size = 0;
   dropMark(pctxt, pStream);
   pStream->bytesProcessed = pUnder->bytesProcessed;
   return 0;
}

static const ZQRTStreamBufLayerSpec kDirectBufLayer = {
   RTXSTREAM_DIRECTBUF, RTX_MODULE, /* minRoom */ 1, /* maxRoom */ 0,
   /* takeCapture */ false, /* emptyOutput */ false,
   dirbufRead, dirbufSkip, dirbufMark, dirbufReset, dirbufGetPos, dirbufSetPos
};

int rtxStreamDirectBufCreate(ZQCTXT* pctxt)
{
   ZQUINT32 held;
   return rtxiStreamBufLayerCreate(pctxt, &kDirectBufLayer, &held, __LINE__);
}

int rtxStreamDirectBufCheck(ZQCTXT* pctxt)
{
   int need = rtxiStreamBufLayerNeeded(pctxt, RTXSTREAM_DIRECTBUF, RTXSTREAM_MEMORY);
   if (need <= 0) return need;
   int stat = rtxStreamDirectBufCreate(pctxt);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

int rtxiStreamDirectBufFill(ZQCTXT* pctxt, ZQSIZE n)
{
   return fill(pctxt, pctxt->pStream, n, true);
}

int rtxStreamDirectBufPreRead(ZQCTXT* pctxt, ZQSIZE n)
{
   int stat = rtxStreamDirectBufCheck(pctxt);
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream->kind != RTXSTREAM_DIRECTBUF) {
      // A memory stream takes no layer: its bytes come into the buffer
      // through the message buffer's own refill.
      if ((pStream->flags & RTXSTRMF_INPUT) == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
      stat = rtxCheckInputBuffer(pctxt, n);
      return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
   }
   if (!dirCheck(pStream)) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   stat = fill(pctxt, pStream, n, true);
   if (stat == RTXERR_END_OF_FILE) stat = RTXERR_END_OF_BUFFER;
   return stat != 0 ? LOG_RTERRNEW(pctxt, stat) : 0;
}
