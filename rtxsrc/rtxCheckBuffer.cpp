/*
 * rtxCheckBuffer.cpp - making room for output and making input available
 * in the context's message buffer: growth, flush to and refill from the
 * attached stream.
 */
#define RTX_MODULE "rtxsrc/rtxCheckBuffer"

#include <string.h>

#include "rtxBuffer.h"
#include "rtxBufferPriv.h"
#include "rtxContext.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"
#include "rtxStreamLayerPriv.h"
#include "rtxStreamPriv.h"

/* Reallocates a dynamic buffer to newCap bytes: system memory while it
   serves a stream, a heap element otherwise.  On failure pointer and
   capacity stay as they were.  Output capacity that nothing has written yet
   is zero, so that a cursor moved forward over it (rtxMoveBitCursor,
   rtxResetToPos, even a move that failed past the end) leaves zero bits in
   the gap and in the current byte, into which bit fields are ORed. */
static int resizeBuffer(ZQCTXT* pctxt, ZQUINT64 newCap, ZQUINT32* pCap, bool zeroNew)
{
   if (newCap > 0xFFFFFFFFu || (ZQUINT64)(size_t)newCap != newCap)
      return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   bool sysMem = pctxt->pStream != 0 && (pctxt->pStream->flags & RTXSTRMF_USECTXTBUF) != 0;
   void* p = sysMem ? rtxMemHeapSysRealloc(pctxt, pctxt->buffer.data, (size_t)newCap)
                    : rtxMemHeapRealloc(pctxt, pctxt->buffer.data, (size_t)newCap);
   if (p == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   pctxt->buffer.data = (ZQOCTET*)p;
   if (zeroNew && newCap > *pCap)
      memset(pctxt->buffer.data + *pCap, 0, (size_t)(newCap - *pCap));
   *pCap = (ZQUINT32)newCap;
   return 0;
}

/* Output: from now on the context buffer serves the stream, and such a
   buffer is system memory.  A heap buffer made before moves to system
   memory, so that closing the stream frees it with the right allocator. */
static int serveOutput(ZQCTXT* pctxt, ZQRTSTREAM* pStream)
{
   if (pStream->flags & RTXSTRMF_USECTXTBUF) return 0;
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->dynamic && b->data != 0 && rtxMemHeapCheckPtr(pctxt, b->data)) {
      ZQOCTET* p = (ZQOCTET*)rtxMemHeapSysAlloc(pctxt, b->size > 0 ? b->size : 1);
      if (p == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      memcpy(p, b->data, b->size);
      rtxMemHeapFreePtr(pctxt, b->data);
      b->data = p;
   }
   pStream->flags |= RTXSTRMF_USECTXTBUF;
   return 0;
}

/* Input: a buffer that was not set up for this stream (its capacity is not
   known) is given back and a fresh system buffer takes its place. */
int rtxiBufferServeInput(ZQCTXT* pctxt, ZQRTSTREAM* pStream)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->dynamic && b->data != 0) {
      if (rtxMemHeapCheckPtr(pctxt, b->data)) rtxMemHeapFreePtr(pctxt, b->data);
      else rtxMemHeapSysFreePtr(pctxt, b->data);
      b->data = 0;
   }
   pStream->flags |= RTXSTRMF_USECTXTBUF;
   int stat = rtxInitContextBuffer(pctxt, 0, 1024);
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   b->size = 0;
   pctxt->savedByteIndex = RTXSTREAM_ALLONES;
   pStream->readLimit = RTXSTREAM_ALLONES;
   pStream->bufSize = 1024;
   return 0;
}

int rtxCheckBuffer(ZQCTXT* pctxt, ZQSIZE nbytes)
{
   if (rtxiBufferFits(pctxt, nbytes)) return 0;

   if (rtxiStreamMode(pctxt)) {
      int stat = rtxStreamFlush(pctxt);
      if (stat < 0) return LOG_RTERR(pctxt, stat);
      if (rtxiBufferFits(pctxt, nbytes)) return 0;
   }
   if (pctxt->buffer.dynamic) {
      ZQUINT64 size = pctxt->buffer.size;
      ZQUINT64 newCap = (nbytes > size ? nbytes : size) + 2 * size;
      // A cursor set beyond the end (rtxResetToPos) must fit as well.
      if (newCap < (ZQUINT64)pctxt->buffer.byteIndex + nbytes)
         newCap = (ZQUINT64)pctxt->buffer.byteIndex + nbytes;
      return resizeBuffer(pctxt, newCap, &pctxt->buffer.size, true);
   }
   return LOG_RTERRNEW(pctxt, RTXERR_BUFFER_OVERFLOW);
}

int rtxCheckOutputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes)
{
   if (rtxiBufferFits(pctxt, nbytes)) return 0;

   if (rtxiStreamMode(pctxt)) {
      ZQRTSTREAM* pStream = pctxt->pStream;
      // The two layers that work in the buffer write it out themselves
      // (their write would take held bytes for new ones).
      if (rtxiStreamIsBufLayer(pStream)) {
         int stat = rtxStreamFlush(pctxt);
         if (stat < 0) return LOG_RTERR(pctxt, stat);
      }
      else {
         int stat = serveOutput(pctxt, pStream);
         if (stat == 0 && pctxt->buffer.data == 0) stat = rtxInitContextBuffer(pctxt, 0, 1024);
         if (stat != 0) return LOG_RTERR(pctxt, stat);
         ZQRTBuffer* b = &pctxt->buffer;
         // Write out the finished bytes; a partly written current byte moves
         // to the front.  A held position keeps everything.
         if ((pStream->flags & RTXSTRMF_POSMARKED) == 0 && b->byteIndex > 0) {
            ZQUINT32 done = b->byteIndex;
            stat = rtxStreamWrite(pctxt, b->data, done);
            if (stat < 0) return LOG_RTERR(pctxt, stat);
            if (done < b->size) b->data[0] = b->data[done];
            pStream->bytesProcessed += done;
            b->byteIndex = 0;
         }
      }
      if (rtxiBufferFits(pctxt, nbytes)) return 0;
   }

   if (pctxt->buffer.dynamic) {
      // byteIndex <= size, so either rule leaves room for nbytes.
      ZQUINT64 size = pctxt->buffer.size;
      ZQUINT64 newCap = nbytes >= size ? size + nbytes : 2 * size;
      if (newCap < (ZQUINT64)pctxt->buffer.byteIndex + nbytes)
         newCap = (ZQUINT64)pctxt->buffer.byteIndex + nbytes;
      return resizeBuffer(pctxt, newCap, &pctxt->buffer.size, true);
   }
   return LOG_RTERRNEW(pctxt, RTXERR_BUFFER_OVERFLOW);
}

/* The refill over a context-buffer layer: its read without a destination
   moves the unread bytes to the front and fills the rest from the stream
   beneath (the layer holds no positions: rtxMarkPos is refused on it). */
static int fillCtxtBuf(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQSIZE nbytes)
{
   ZQRTBuffer* b = &pctxt->buffer;
   while (!rtxiBufferFits(pctxt, nbytes)) {
      if (nbytes > pStream->bufSize) return LOG_RTERRNEW(pctxt, RTXERR_BUFFER_OVERFLOW);
      ZQUINT32 base = pStream->bytesProcessed;
      ZQUINT64 end = (ZQUINT64)base + b->size;
      int r = pStream->read(pStream, 0, nbytes);
      if (r < 0) return LOG_RTERRNEW(pctxt, r);
      // Nothing came in: the stream beneath has ended.
      if ((ZQUINT64)pStream->bytesProcessed + b->size <= end)
         return LOG_RTERRNEW(pctxt, RTXERR_END_OF_FILE);
   }
   return 0;
}

/* One pass of the refill loop; failures are recorded where found. */
static int fillInput(ZQCTXT* pctxt, ZQSIZE nbytes)
{
   ZQRTBuffer* b = &pctxt->buffer;
   for (;;) {
      if (rtxiBufferFits(pctxt, nbytes)) return 0;
      if (!rtxiStreamMode(pctxt)) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);

      ZQRTSTREAM* pStream = pctxt->pStream;
      // The direct-buffer layer keeps its own buffer: it grows for the bytes
      // of a held mark where the refill below would drop them.
      if (pStream->kind == RTXSTREAM_DIRECTBUF && pStream->extra != 0) {
         int stat = rtxiStreamDirectBufFill(pctxt, nbytes);
         return stat != 0 ? LOG_RTERRNEW(pctxt, stat) : 0;
      }
      // The context-buffer layer refills its fixed buffer itself (the refill
      // below would have it read into the buffer it is refilling).
      if (pStream->kind == RTXSTREAM_CTXTBUF && pStream->extra != 0)
         return fillCtxtBuf(pctxt, pStream, nbytes);
      if (!rtxiBufferServesInput(pctxt, pStream)) {
         int stat = rtxiBufferServeInput(pctxt, pStream);
         if (stat != 0) return stat;
      }
      // Reached or passed (a skip or a position may go beyond it): reading
      // on would pass the limit, and cutting the buffer back to it would
      // wrap its size.  Without a limit, the end is where 32-bit stream
      // positions end (all ones means none).
      if ((ZQUINT64)pStream->bytesProcessed + b->size >= pStream->readLimit)
         return LOG_RTERRNEW(pctxt, pStream->readLimit == RTXSTREAM_ALLONES
                                       ? RTXERR_TOO_BIG : RTXERR_END_OF_BUFFER);

      if ((ZQUINT64)b->byteIndex + nbytes > pStream->bufSize) {
         if (pStream->flags & RTXSTRMF_POSMARKED) {
            // Keep everything from the held position on.
            // (The held index never lies past the cursor; a stream mark of
            // the back-end that overwrote it must not move the cursor
            // before the buffer.)
            ZQUINT32 m = pStream->markedBytesProcessed;
            if (m > b->byteIndex) m = b->byteIndex;
            if (m > b->size) m = b->size;
            if (m > 0) {
               memmove(b->data, b->data + m, b->size - m);
               b->byteIndex -= m;
               b->size -= m;
               pStream->bytesProcessed += m;
               pStream->markedBytesProcessed = 0;
               pctxt->savedByteIndex = RTXSTREAM_ALLONES;
            }
         }
         else {
            // Keep the current byte and the one before it.
            ZQUINT32 drop = b->byteIndex > 0 ? b->byteIndex - 1 : 0;
            if (drop > b->size) drop = b->size;
            if (drop > 0) {
               memmove(b->data, b->data + drop, b->size - drop);
               pStream->bytesProcessed += drop;
               b->size -= drop;
               b->byteIndex -= drop;
            }
            pctxt->savedByteIndex = RTXSTREAM_ALLONES;
         }
         if ((ZQUINT64)b->byteIndex + nbytes > pStream->bufSize) {
            // Only a request too large for the buffer gets here: grow a
            // dynamic buffer so that it can be met.
            if (!b->dynamic) return LOG_RTERRNEW(pctxt, RTXERR_BUFFER_OVERFLOW);
            ZQUINT64 cap = pStream->bufSize;
            ZQUINT64 newCap = nbytes >= cap ? cap + nbytes : 2 * cap;
            if (newCap < (ZQUINT64)b->byteIndex + nbytes) newCap = (ZQUINT64)b->byteIndex + nbytes;
            int stat = resizeBuffer(pctxt, newCap, &pStream->bufSize, false);
            if (stat != 0) return stat;
         }
      }

      int r = rtxStreamRead(pctxt, b->data + b->size, pStream->bufSize - b->size);
      if (r == 0) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_FILE);
      if (r < 0) return LOG_RTERR(pctxt, r);
      b->size += (ZQUINT32)r;
      pStream = pctxt->pStream;
      if (pStream != 0 && (ZQUINT64)pStream->bytesProcessed + b->size > pStream->readLimit)
         b->size = pStream->readLimit - pStream->bytesProcessed;
   }
}

int rtxCheckInputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes)
{
   if (rtxiBufferFits(pctxt, nbytes)) return 0;
   int stat = fillInput(pctxt, nbytes);
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   return 0;
}
