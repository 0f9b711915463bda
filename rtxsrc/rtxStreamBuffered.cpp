/*
 * rtxStreamBuffered.cpp - the buffered layer: a read buffer over the stream
 * beneath, with mark and reset inside it, prepended and pre-read bytes, and
 * removal of itself once drained (RTXSTRMBUF_AUTORELEASE).
 *
 * The buffer is refilled only when every byte in it has been delivered.  A
 * refill that would pass the end of the buffer first moves the bytes still
 * needed (from the mark, or none) to the front, growing the buffer in steps
 * of 512 bytes when they and the request do not fit.  bytesProcessed is the
 * stream offset of buf[0], so the cursor stands at bytesProcessed +
 * readIndex; when the context buffer serves this record as well, the
 * message-buffer functions own bytesProcessed and the layer leaves it be.
 */
#define RTX_MODULE "rtxsrc/rtxStreamBuffered"

#include <string.h>

#include "rtxStreamBuffered.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"
#include "rtxStreamLayerPriv.h"
#include "rtxStreamPriv.h"

#define NO_MARK RTXSTREAM_ALLONES
#define GROW_STEP 512u

/* The part of a record's flags that follows the context buffer. */
#define CTXTBUF_FLAGS (RTXSTRMF_USECTXTBUF | RTXSTRMF_POSMARKED)

static inline ZQRTStreamBufferedDesc* bufDesc(ZQRTSTREAM* pStream)
{
   return (ZQRTStreamBufferedDesc*)pStream->extra;
}

static inline bool bufCheck(const ZQRTSTREAM* pStream)
{
   return pStream->kind == RTXSTREAM_BUFFERED && pStream->extra != 0 &&
      (pStream->flags & RTXSTRMF_INPUT) != 0;
}

static inline bool ownsOffsets(const ZQRTSTREAM* pStream)
{
   return (pStream->flags & RTXSTRMF_USECTXTBUF) == 0;
}

static inline void endMark(ZQRTSTREAM* pStream, ZQRTStreamBufferedDesc* d)
{
   d->markIndex = NO_MARK;
   pStream->readAheadLimit = 0;
}

/* Moves the context buffer's service from one record to the other, so
   that only the top record carries it (see rtxStreamLayerPriv.h). */
static void handOver(ZQRTSTREAM* from, ZQRTSTREAM* to)
{
   if ((from->flags & RTXSTRMF_USECTXTBUF) == 0) return;
   to->flags = (ZQUINT16)(to->flags | (from->flags & CTXTBUF_FLAGS));
   from->flags = (ZQUINT16)(from->flags & ~CTXTBUF_FLAGS);
   to->bufSize = from->bufSize;
   to->readLimit = from->readLimit;
   to->bytesProcessed = from->bytesProcessed;
   if (to->flags & RTXSTRMF_POSMARKED) to->markedBytesProcessed = from->markedBytesProcessed;
}

static void releaseLayer(ZQCTXT* pctxt, ZQRTSTREAM* pStream)
{
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);
   ZQRTSTREAM* pUnder = d->underStream;
   handOver(pStream, pUnder);
   rtxMemHeapSysFreePtr(pctxt, d->buf);
   rtxMemHeapSysFreePtr(pctxt, d);
   pStream->extra = 0;
   rtxiStreamLayerPop(pctxt, pUnder);
}

/* Auto-release once drained with no mark held; only the context's own
   stream can be taken off it. */
static void autoRelease(ZQRTSTREAM* pStream, ZQRTStreamBufferedDesc* d)
{
   if ((d->options & RTXSTRMBUF_AUTORELEASE) && d->readIndex == d->dataLength &&
       d->markIndex == NO_MARK && d->pctxt->pStream == pStream)
      releaseLayer(d->pctxt, pStream);
}

/* Refills the drained buffer for a request ending at index end, keeping
   the bytes from index keep on.  Returns 0 or a plain status; a failed
   growth changes nothing. */
static int refill(ZQRTSTREAM* pStream, ZQRTStreamBufferedDesc* d, ZQUINT64 end, ZQUINT32 keep)
{
   if (end >= d->bufSize) {
      ZQUINT64 need = end - keep;
      if (need > d->bufSize) {
         ZQUINT64 cap = (need + GROW_STEP - 1) / GROW_STEP * GROW_STEP;
         if (cap > 0xFFFFFFFFu || (ZQUINT64)(size_t)cap != cap) return RTXERR_NO_MEMORY;
         void* p = rtxMemHeapSysRealloc(d->pctxt, d->buf, (size_t)cap);
         if (p == 0) return RTXERR_NO_MEMORY;
         d->buf = (ZQOCTET*)p;
         d->bufSize = (ZQUINT32)cap;
      }
      if (keep > 0) {
         memmove(d->buf, d->buf + keep, d->dataLength - keep);
         if (ownsOffsets(pStream)) pStream->bytesProcessed += keep;
         d->readIndex -= keep;
         d->dataLength -= keep;
         if (d->markIndex != NO_MARK) {
            d->markIndex = 0;
            if (ownsOffsets(pStream)) pStream->markedBytesProcessed = pStream->bytesProcessed;
         }
      }
   }
   ZQRTSTREAM* pUnder = d->underStream;
   ZQUINT32 room = d->bufSize - d->dataLength;
   int r = pUnder->read(pUnder, d->buf + d->dataLength, room);
   // The status from beneath is not passed on.
   if (r < 0) return RTXERR_END_OF_BUFFER;
   d->dataLength += (ZQUINT32)r <= room ? (ZQUINT32)r : room;
   return 0;
}

/* The lapse test of read and skip for a request of n bytes, and the index
   from which bytes must be kept. */
static ZQUINT32 keepFrom(ZQRTSTREAM* pStream, ZQRTStreamBufferedDesc* d, ZQSIZE n)
{
   if (d->markIndex == NO_MARK) return d->readIndex;
   // (A prepend leaves a mark made at the cursor ahead of it.)
   ZQUINT64 end = (ZQUINT64)d->readIndex + n;
   if (end > d->markIndex && end - d->markIndex > pStream->readAheadLimit) {
      endMark(pStream, d);
      return d->readIndex;
   }
   return d->markIndex < d->readIndex ? d->markIndex : d->readIndex;
}

/* A request at least as large as the buffer, with the buffer drained and
   no mark to keep, goes straight into the destination: a copy through the
   buffer would gain nothing. */
static int readPast(ZQRTSTREAM* pStream, ZQRTStreamBufferedDesc* d, ZQOCTET* pdata, ZQSIZE n)
{
   if (ownsOffsets(pStream)) pStream->bytesProcessed += d->readIndex;
   d->readIndex = d->dataLength = 0;
   if (n > 0x7FFFFFFFu) n = 0x7FFFFFFFu;
   ZQRTSTREAM* pUnder = d->underStream;
   int r = pUnder->read(pUnder, pdata, n);
   if (r < 0) return RTXERR_END_OF_BUFFER;
   if ((ZQUINT32)r > n) r = (int)n;
   if (ownsOffsets(pStream)) pStream->bytesProcessed += (ZQUINT32)r;
   autoRelease(pStream, d);
   return r;
}

static int bufRead(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   if (!bufCheck(pStream) || (pdata == 0 && n > 0)) return RTXERR_INVALID_PARAM;
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);
   if (n == 0) return 0;

   // Fast path: the bytes are held and no mark is to be looked after.
   if (d->markIndex == NO_MARK && n < d->dataLength - d->readIndex) {
      memcpy(pdata, d->buf + d->readIndex, n);
      d->readIndex += n;
      return (int)n;
   }
   ZQUINT32 keep = keepFrom(pStream, d, n);
   if (d->readIndex >= d->dataLength && d->markIndex == NO_MARK &&
       n >= (d->bufSize > GROW_STEP ? d->bufSize : GROW_STEP))
      return readPast(pStream, d, pdata, n);
   if (d->readIndex >= d->dataLength) {
      int stat = refill(pStream, d, (ZQUINT64)d->readIndex + n, keep);
      if (stat < 0) return stat;
   }
   // Only the bytes held are delivered, even when fewer than n.
   ZQUINT32 count = d->dataLength - d->readIndex;
   if (count > n) count = n;
   if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
   memcpy(pdata, d->buf + d->readIndex, count);
   d->readIndex += count;
   autoRelease(pStream, d);
   return (int)count;
}

/* Skips n bytes by taking them through the buffer: while a mark holds they
   must stay for a reset, and a stream beneath without a skip has no other
   way.  A failure leaves the cursor where it was. */
static int skipThrough(ZQRTSTREAM* pStream, ZQRTStreamBufferedDesc* d, ZQSIZE n)
{
   ZQUINT32 taken = 0;
   for (;;) {
      ZQUINT32 avail = d->dataLength - d->readIndex;
      ZQUINT32 k = n < avail ? n : avail;
      d->readIndex += k;
      taken += k;
      n -= k;
      if (n == 0) return 0;
      bool marked = d->markIndex != NO_MARK;
      int stat = refill(pStream, d, (ZQUINT64)d->readIndex + n, marked ? d->markIndex : d->readIndex);
      if (stat == 0 && d->readIndex == d->dataLength) stat = RTXERR_END_OF_BUFFER;
      if (stat != 0) {
         // With a mark every byte taken is still in the buffer.
         if (marked) d->readIndex -= taken;
         return stat;
      }
   }
}

static int bufSkip(ZQRTSTREAM* pStream, ZQSIZE n)
{
   if (!bufCheck(pStream)) return RTXERR_INVALID_PARAM;
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);
   keepFrom(pStream, d, n);
   ZQUINT32 avail = d->dataLength - d->readIndex;
   if (n <= avail) {
      d->readIndex += n;
      return 0;
   }
   ZQRTSTREAM* pUnder = d->underStream;
   if (d->markIndex != NO_MARK || pUnder->skip == 0) return skipThrough(pStream, d, n);

   ZQSIZE rest = n - avail;
   int stat = pUnder->skip(pUnder, rest);
   if (stat != 0) return stat;
   d->readIndex = d->dataLength;
   pStream->bytesProcessed += rest;
   return 0;
}

static int bufMark(ZQRTSTREAM* pStream, ZQSIZE readAheadLimit)
{
   if (!bufCheck(pStream)) return RTXERR_INVALID_PARAM;
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);
   d->markIndex = d->readIndex;
   pStream->readAheadLimit = readAheadLimit;
   pStream->markedBytesProcessed = pStream->bytesProcessed;
   if (pStream->flags & RTXSTRMF_USECTXTBUF)
      pStream->markedBytesProcessed += d->pctxt->buffer.byteIndex;
   return 0;
}

static int bufReset(ZQRTSTREAM* pStream)
{
   if (pStream->kind != RTXSTREAM_BUFFERED || pStream->extra == 0) return RTXERR_INVALID_PARAM;
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);
   if (d->markIndex != NO_MARK && d->markIndex <= d->dataLength &&
       (d->readIndex <= d->markIndex || d->readIndex - d->markIndex <= pStream->readAheadLimit)) {
      d->readIndex = d->markIndex;
      pStream->bytesProcessed = pStream->markedBytesProcessed;
      endMark(pStream, d);
      return 0;
   }
   ZQRTSTREAM* pUnder = d->underStream;
   if (pUnder->reset == 0) return RTXERR_MARK_NOT_SUPPORTED;
   int stat = pUnder->reset(pUnder);
   if (stat != 0) return stat;
   // The stream beneath went back to its own mark: the bytes held here
   // follow another place and must not be delivered.
   d->readIndex = d->dataLength = 0;
   endMark(pStream, d);
   if (ownsOffsets(pStream)) pStream->bytesProcessed = pUnder->bytesProcessed;
   if ((d->options & RTXSTRMBUF_AUTORELEASE) && d->pctxt->pStream == pStream)
      releaseLayer(d->pctxt, pStream);
   return 0;
}

static int bufClose(ZQRTSTREAM* pStream)
{
   if (pStream->kind != RTXSTREAM_BUFFERED || pStream->extra == 0) return RTXERR_INVALID_PARAM;
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);
   ZQRTSTREAM* pUnder = d->underStream;
   int stat = pUnder->close != 0 ? pUnder->close(pUnder) : 0;
   pUnder->flags = 0;
   ZQCTXT* pctxt = d->pctxt;
   if (pctxt->pStream == pStream) {
      // The closed record beneath goes back to the context, where
      // rtxStreamClose frees it.
      releaseLayer(pctxt, pStream);
   }
   else {
      // Beneath another layer, which frees this record: the record beneath
      // and what this layer holds end here.
      rtxMemHeapSysFreePtr(pctxt, pUnder);
      rtxMemHeapSysFreePtr(pctxt, d->buf);
      rtxMemHeapSysFreePtr(pctxt, d);
      pStream->extra = 0;
   }
   return stat;
}

int rtxStreamBufferedCreate(ZQCTXT* pctxt, ZQUINT32 options)
{
   ZQRTSTREAM* pUnder = pctxt->pStream;
   if (pUnder == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   // Refused before anything moves: the context keeps its record.  A layer
   // that works in the context buffer cannot lie beneath: the buffer would
   // serve this layer's reads as well and be overwritten under it.
   if ((pUnder->flags & RTXSTRMF_INPUT) == 0 || pUnder->read == 0 ||
       rtxiStreamIsBufLayer(pUnder))
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);

   ZQRTStreamBufferedDesc* d =
      (ZQRTStreamBufferedDesc*)rtxMemHeapSysAlloc(pctxt, sizeof(ZQRTStreamBufferedDesc));
   if (d == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   int stat = rtxiStreamLayerPush(pctxt, &pUnder);
   if (stat != 0) {
      rtxMemHeapSysFreePtr(pctxt, d);
      return LOG_RTERR(pctxt, stat);
   }

   ZQRTSTREAM* pStream = pctxt->pStream;
   pStream->read = bufRead;
   pStream->blockingRead = bufRead;
   pStream->skip = bufSkip;
   pStream->mark = bufMark;
   pStream->reset = bufReset;
   pStream->close = bufClose;

   d->pctxt = pctxt;
   d->underStream = pUnder;
   d->buf = 0;
   d->readIndex = 0;
   d->dataLength = 0;
   d->markIndex = NO_MARK;
   d->bufSize = 0;
   d->options = options;

   pStream->extra = d;
   pStream->flags = RTXSTRMF_INPUT;
   pStream->kind = RTXSTREAM_BUFFERED;
   handOver(pUnder, pStream);
   return 0;
}

/* The context's stream when it is a buffered layer, else null. */
static ZQRTSTREAM* layerOf(ZQCTXT* pctxt)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   return pStream != 0 && pStream->kind == RTXSTREAM_BUFFERED && pStream->extra != 0
      ? pStream : 0;
}

int rtxStreamBufferedRelease(ZQCTXT* pctxt)
{
   ZQRTSTREAM* pStream = layerOf(pctxt);
   if (pStream == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   releaseLayer(pctxt, pStream);
   return 0;
}

int rtxStreamBufferedSetPreReadBuf(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE n)
{
   ZQRTSTREAM* pStream = layerOf(pctxt);
   if (pStream == 0 || (pdata == 0 && n > 0)) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);
   if (n > 0) {
      // A fresh block: the bytes may lie in the old one.
      ZQOCTET* p = (ZQOCTET*)rtxMemHeapSysAlloc(pctxt, n);
      if (p == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      memcpy(p, pdata, n);
      rtxMemHeapSysFreePtr(pctxt, d->buf);
      d->buf = p;
   }
   else {
      rtxMemHeapSysFreePtr(pctxt, d->buf);
      d->buf = 0;
   }
   d->bufSize = d->dataLength = n;
   d->readIndex = 0;
   endMark(pStream, d);
   return 0;
}

int rtxStreamBufferedPrependReadBuf(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE n)
{
   ZQRTSTREAM* pStream = layerOf(pctxt);
   if (pStream == 0) return LOG_RTERR(pctxt, RTXERR_INVALID_PARAM);
   if (n == 0) return 0;
   if (pdata == 0) return LOG_RTERR(pctxt, RTXERR_INVALID_PARAM);
   ZQRTStreamBufferedDesc* d = bufDesc(pStream);

   // Bytes already read after the mark are overwritten or dropped below: a
   // mark behind the cursor would come back to other bytes, so it ends.  A
   // mark at the cursor stays on the byte it marks.
   if (d->markIndex != NO_MARK && d->markIndex < d->readIndex) endMark(pStream, d);

   if (n <= d->readIndex) {
      d->readIndex -= n;
      memmove(d->buf + d->readIndex, pdata, n);
      return 0;
   }
   ZQUINT32 unread = d->dataLength - d->readIndex;
   ZQUINT64 total = (ZQUINT64)unread + n;
   if (total > 0xFFFFFFFFu || (ZQUINT64)(size_t)total != total)
      return LOG_RTERR(pctxt, RTXERR_NO_MEMORY);
   ZQOCTET* p = (ZQOCTET*)rtxMemHeapSysAlloc(pctxt, (size_t)total);
   if (p == 0) return LOG_RTERR(pctxt, RTXERR_NO_MEMORY);
   memcpy(p, pdata, n);
   if (unread > 0) memcpy(p + n, d->buf + d->readIndex, unread);
   rtxMemHeapSysFreePtr(pctxt, d->buf);
   d->buf = p;
   if (d->markIndex != NO_MARK) d->markIndex = d->markIndex - d->readIndex + n;
   d->readIndex = 0;
   d->dataLength = d->bufSize = (ZQUINT32)total;
   return 0;
}
