/*
 * rtxStreamCtxtBuf.cpp - the context-buffer layer: the context's message
 * buffer (1024 bytes) as the working buffer of the stream beneath, read
 * ahead at creation and refilled on request, with every step traced.
 *
 * The layer counts what it reads from the stream beneath in ioBytes and
 * copies it into the capture buffer itself (readData); the generic read
 * leaves both to it.
 */
#define RTX_MODULE "rtxsrc/rtxStreamCtxtBuf"

#include <stdint.h>
#include <string.h>

#include "rtxStreamCtxtBuf.h"
#include "rtxDiag.h"
#include "rtxErrPriv.h"
#include "rtxMemBuf.h"
#include "rtxMemory.h"
#include "rtxStreamLayerPriv.h"
#include "rtxStreamPriv.h"

#define CTXTBUF_SIZE 1024u

/* Trace texts print addresses as their low 32 bits. */
static inline unsigned addrOf(const void* p)
{
   return (unsigned)(uintptr_t)p;
}

/* Reads up to nbytes from the stream beneath into pbuffer, calling it until
   they have all come or it has no more; counts them, traces and captures
   them.  Returns the count or the status of the stream beneath. */
static int readData(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQOCTET* pbuffer, ZQSIZE nbytes)
{
   RTX_ASSERT(0 != pbuffer);
   RTX_ASSERT(nbytes > 0);
   ZQRTSTREAM* pUnder = rtxiStreamLayerHead(pStream)->underStream;
   ZQUINT32 count = 0;
   while (count < nbytes) {
      int r = pUnder->read(pUnder, pbuffer + count, nbytes - count);
      if (r < 0) return r;
      if (r == 0) break;
      ZQUINT32 got = (ZQUINT32)r <= nbytes - count ? (ZQUINT32)r : nbytes - count;
      count += got;
      pStream->ioBytes += got;
   }
   rtxDiagPrint(pctxt, "readData: read %d bytes to context buffer:\n", (int)count);
   rtxDiagHexDump(pctxt, pbuffer, count);
   if (pStream->captureBuf != 0 && count > 0) {
      int stat = rtxMemBufAppend(pStream->captureBuf, pbuffer, count);
      if (stat < 0) LOG_RTERRNEW(pctxt, stat);
   }
   return (int)count;
}

static int ctxtbufRead(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   if (pStream->kind != RTXSTREAM_CTXTBUF || pStream->extra == 0 ||
       (pStream->flags & RTXSTRMF_INPUT) == 0)
      return RTXERR_INVALID_PARAM;
   ZQCTXT* pctxt = rtxiStreamLayerHead(pStream)->pctxt;
   ZQRTBuffer* b = &pctxt->buffer;

   rtxDiagPrint(pctxt, "ctxtbufRead: start, size = %d\n", (int)n);
   if (b->bitOffset == 0) {
      // The current byte is used up.
      b->bitOffset = 8;
      b->byteIndex++;
   }
   else if (b->bitOffset != 8 && pdata != 0) {
      rtxDiagPrint(pctxt, "Reading unaligned bytes\n");
   }

   if ((ZQUINT64)b->byteIndex + n <= b->size) {
      if (pdata != 0) {
         memcpy(pdata, b->data + b->byteIndex, n);
         b->byteIndex += n;
         rtxDiagPrint(pctxt, "Moved %d bytes to buffer %x\n", (int)n, addrOf(pdata));
         rtxDiagHexDump(pctxt, pdata, n);
         rtxDiagPrint(pctxt, "buffer.byteIndex = %d\n", (int)b->byteIndex);
      }
      rtxDiagPrint(pctxt, "ctxtbufRead: end, returning size %d\n", (int)n);
      return (int)n;
   }

   // The held bytes do not cover the request: they go first (to the
   // destination, or to the front of the buffer), then the stream beneath.
   ZQUINT32 index = b->byteIndex < b->size ? b->byteIndex : b->size;
   pStream->bytesProcessed += index;
   ZQUINT32 unread = b->size - index;
   if (unread == 0) {
      b->size = 0;
      rtxDiagPrint(pctxt, "Context buffer is now empty\n");
   }
   else if (pdata != 0) {
      memcpy(pdata, b->data + index, unread);
      b->size = 0;
      // They have left the buffer: its first byte is the one after them.
      pStream->bytesProcessed += unread;
      rtxDiagPrint(pctxt, "Moved %d bytes to given buffer\n", (int)unread);
      rtxDiagPrint(pctxt, "Context buffer is now empty\n");
      rtxDiagPrint(pctxt, "Output buffer contents:\n");
      rtxDiagHexDump(pctxt, pdata, unread);
   }
   else {
      memmove(b->data, b->data + index, unread);
      rtxDiagPrint(pctxt, "Moved %d bytes up in context buffer\n", (int)unread);
      rtxDiagPrint(pctxt, "Context buffer contents:\n");
      rtxDiagHexDump(pctxt, b->data, unread);
   }
   b->byteIndex = 0;

   // At the end of the data a read delivers what there was: the bytes
   // already moved out of the buffer count, and none is dropped.
   int result;
   ZQUINT32 room = pStream->bufSize > unread ? pStream->bufSize - unread : 0;
   if (pdata != 0) {
      ZQUINT32 want = n - unread;
      if (want < room) {
         int count = readData(pctxt, pStream, b->data, room);
         if (count > 0) b->size = (ZQUINT32)count;
         rtxDiagPrint(pctxt, "Read %d bytes into ctxt buf @ index %d:\n", count, (int)unread);
         if (count < 0) {
            result = count;
         }
         else {
            if (b->size < want) {
               rtxDiagPrint(pctxt, "ERROR: not enough bytes available for read\n");
               rtxDiagPrint(pctxt, "nbytesToRead adjusted to %d\n", (int)b->size);
               want = b->size;
            }
            memcpy(pdata + unread, b->data, want);
            b->byteIndex += want;
            rtxDiagPrint(pctxt, "Copied %d bytes from context buffer to buffer %x:\n",
                         (int)want, addrOf(pdata + unread));
            rtxDiagHexDump(pctxt, pdata + unread, want);
            result = (int)(unread + want);
         }
      }
      else {
         int count = readData(pctxt, pStream, pdata + unread, want);
         result = count >= 0 ? count + (int)unread : count;
         // Read past the buffer, which now starts after them.
         if (count > 0) pStream->bytesProcessed += (ZQUINT32)count;
         rtxDiagPrint(pctxt, "Read %d bytes into buffer %x:\n", count, addrOf(pdata + unread));
         if (count > 0) rtxDiagHexDump(pctxt, pdata + unread, (ZQUINT32)count);
      }
   }
   else if (room == 0) {
      b->size = unread;
      result = (int)(n < unread ? n : unread);
   }
   else {
      rtxDiagPrint(pctxt, "Read %d bytes into ctxt buf @ index %d\n", (int)room, (int)unread);
      int count = readData(pctxt, pStream, b->data + unread, room);
      rtxDiagPrint(pctxt, "Number of actual bytes read = %d\n", count);
      b->size = unread + (count > 0 ? (ZQUINT32)count : 0);
      if (count < 0) result = count;
      else result = (int)(n < b->size ? n : b->size);
   }

   rtxDiagPrint(pctxt, "Current contents of context buffer:\n");
   rtxDiagHexDump(pctxt, b->data, b->size);
   rtxDiagPrint(pctxt, "ctxtbufRead: end, returning len %d\n", result);
   return result;
}

static int ctxtbufSkip(ZQRTSTREAM* pStream, ZQSIZE n)
{
   if (!rtxiStreamIsBufLayer(pStream)) return RTXERR_INVALID_PARAM;
   return rtxiStreamBufLayerSkipOn(pStream, n);
}

static int ctxtbufMark(ZQRTSTREAM*, ZQSIZE)
{
   return RTXERR_MARK_NOT_SUPPORTED;
}

static int ctxtbufReset(ZQRTSTREAM*)
{
   return RTXERR_MARK_NOT_SUPPORTED;
}

static const ZQRTStreamBufLayerSpec kCtxtBufLayer = {
   RTXSTREAM_CTXTBUF, RTX_MODULE, CTXTBUF_SIZE, CTXTBUF_SIZE,
   /* takeCapture */ true, /* emptyOutput */ true,
   ctxtbufRead, ctxtbufSkip, ctxtbufMark, ctxtbufReset, 0, 0
};

int rtxStreamCtxtBufCreate(ZQCTXT* pctxt)
{
   ZQUINT32 held;
   int stat = rtxiStreamBufLayerCreate(pctxt, &kCtxtBufLayer, &held, __LINE__);
   if (stat != 0) return stat;

   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream->read != 0) {
      // Read ahead behind the bytes the stream beneath had brought in.
      ZQRTBuffer* b = &pctxt->buffer;
      if (pStream->bufSize > held) {
         int count = readData(pctxt, pStream, b->data + held, pStream->bufSize - held);
         if (count < 0) return LOG_RTERRNEW(pctxt, count);
         b->size = held + (ZQUINT32)count;
      }
      b->byteIndex = 0;
      if (held == 0) b->bitOffset = 8;
   }
   return 0;
}

int rtxStreamCtxtBufCheck(ZQCTXT* pctxt)
{
   int need = rtxiStreamBufLayerNeeded(pctxt, RTXSTREAM_CTXTBUF, 0);
   if (need <= 0) return need;
   int stat = rtxStreamCtxtBufCreate(pctxt);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

int rtxStreamCtxtBufFree(ZQCTXT* pctxt)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || pStream->kind != RTXSTREAM_CTXTBUF || pStream->extra == 0)
      return RTXERR_INVALID_PARAM;
   int stat = (pStream->flags & RTXSTRMF_OUTPUT) ? rtxiStreamBufLayerFlush(pStream)
      : (pStream->flags & RTXSTRMF_INPUT) ? 0 : RTXERR_NOT_INITIALIZED;
   ZQRTStreamLayerHead* d = rtxiStreamLayerHead(pStream);
   rtxiStreamLayerPop(pctxt, d->underStream);
   rtxMemHeapSysFreePtr(pctxt, d);
   rtxiStreamLayerDropBuffer(pctxt);
   return stat != 0 ? LOG_RTERRNEW(pctxt, stat) : 0;
}
