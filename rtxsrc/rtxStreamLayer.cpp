/*
 * rtxStreamLayer.cpp - internal: what the stream layers share, stacking a
 * fresh record on the context's stream and taking the context buffer over.
 */
#include <string.h>

#include "rtxStreamLayerPriv.h"
#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxStreamPriv.h"

int rtxiStreamLayerPush(ZQCTXT* pctxt, ZQRTSTREAM** ppUnder)
{
   ZQRTSTREAM* pUnder = pctxt->pStream;
   pctxt->pStream = 0;
   int stat = rtxStreamInit(pctxt);
   if (stat != 0) {
      // rtxStreamInit leaves no record on failure: the old one goes back.
      pctxt->pStream = pUnder;
      return stat;
   }
   *ppUnder = pUnder;
   return 0;
}

void rtxiStreamLayerPop(ZQCTXT* pctxt, ZQRTSTREAM* pUnder)
{
   rtxMemHeapSysFreePtr(pctxt, pctxt->pStream);
   pctxt->pStream = pUnder;
}

int rtxiStreamLayerTakeBuffer(ZQCTXT* pctxt, ZQRTSTREAM* pUnder, bool input,
                              ZQUINT32 minRoom, ZQUINT32* pRoom, ZQUINT32* pHeld,
                              ZQUINT32* pOffset)
{
   ZQRTBuffer* b = &pctxt->buffer;
   *pHeld = 0;
   *pOffset = 0;

   // While a stream reads through the buffer, size counts the valid bytes
   // and the record beneath knows the room; otherwise size is the room.
   bool served = (pUnder->flags & RTXSTRMF_USECTXTBUF) != 0;
   ZQUINT32 room = b->size;
   ZQUINT32 from = 0, held = 0;
   if (input && served && pUnder->bufSize != 0) {
      room = pUnder->bufSize;
      ZQUINT32 valid = b->size < room ? b->size : room;
      if (valid > b->byteIndex) {
         from = b->byteIndex;
         held = valid - from;
      }
   }

   ZQOCTET* data = b->data;
   ZQUINT32 start = from;
   if (b->dynamic) {
      ZQUINT32 want = room < minRoom ? minRoom : room;
      if (rtxMemHeapCheckPtr(pctxt, data)) {
         // A heap block would go with the next heap reset.
         data = (ZQOCTET*)rtxMemHeapSysAlloc(pctxt, want);
         if (data == 0) return RTXERR_NO_MEMORY;
         memcpy(data, b->data + from, held);
         rtxMemHeapFreePtr(pctxt, b->data);
         start = 0;
      }
      else if (want > room) {
         data = (ZQOCTET*)rtxMemHeapSysRealloc(pctxt, data, want);
         if (data == 0) return RTXERR_NO_MEMORY;
      }
      room = want;
   }
   else if (room == 0) {
      return RTXERR_BUFFER_OVERFLOW;
   }

   if (held != 0 && start != 0) memmove(data, data + start, held);
   b->data = data;
   b->byteIndex = 0;
   // A partly read current byte stays partly read.
   if (held == 0) b->bitOffset = 8;
   *pRoom = room;
   *pHeld = held;
   if (served) *pOffset = pUnder->bytesProcessed + from;
   return 0;
}

void rtxiStreamLayerDropBuffer(ZQCTXT* pctxt)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->dynamic && b->data != 0) {
      if (rtxMemHeapCheckPtr(pctxt, b->data)) rtxMemHeapFreePtr(pctxt, b->data);
      else rtxMemHeapSysFreePtr(pctxt, b->data);
   }
   if (b->dynamic) {
      b->data = 0;
      b->size = 0;
   }
   b->byteIndex = 0;
   b->bitOffset = 8;
}

/* ---- the two layers that work in the context buffer ---------------------- */

bool rtxiStreamIsBufLayer(const ZQRTSTREAM* pStream)
{
   return pStream->extra != 0 &&
      (pStream->kind == RTXSTREAM_CTXTBUF || pStream->kind == RTXSTREAM_DIRECTBUF);
}

int rtxiStreamBufLayerCreate(ZQCTXT* pctxt, const ZQRTStreamBufLayerSpec* spec,
                             ZQUINT32* pHeld, int line)
{
   const char* module = spec->module;
   ZQRTSTREAM* pUnder = pctxt->pStream;
   *pHeld = 0;
   if (pUnder == 0) return rtxErrSetNewData(pctxt, RTXERR_INVALID_PARAM, module, line);
   // Output wins when the stream beneath has both directions.  A record
   // without the operations of its direction has nothing to layer on.
   bool output = (pUnder->flags & RTXSTRMF_OUTPUT) != 0;
   bool input = !output && (pUnder->flags & RTXSTRMF_INPUT) != 0;
   if ((output && pUnder->write == 0) || (input && pUnder->read == 0) || (!output && !input))
      return rtxErrSetNewData(pctxt, RTXERR_INVALID_PARAM, module, line);
   // The context buffer serves one layer: over another such layer, each
   // would take the other's bytes for its own.
   if (rtxiStreamIsBufLayer(pUnder))
      return rtxErrSetNewData(pctxt, RTXERR_INVALID_PARAM, module, line);

   // Output the buffer holds for the stream beneath goes out first: the
   // layer starts its buffer afresh.
   ZQRTBuffer* b = &pctxt->buffer;
   if (output && rtxiStreamBufServed(pUnder) && b->data != 0 &&
       (b->byteIndex != 0 || b->bitOffset != 8)) {
      int stat = rtxStreamFlush(pctxt);
      if (stat < 0) return rtxErrSetData(pctxt, stat, module, line);
   }

   ZQRTStreamLayerHead* d =
      (ZQRTStreamLayerHead*)rtxMemHeapSysAlloc(pctxt, sizeof(ZQRTStreamLayerHead));
   if (d == 0) return rtxErrSetNewData(pctxt, RTXERR_NO_MEMORY, module, line);
   int stat = rtxiStreamLayerPush(pctxt, &pUnder);
   if (stat != 0) {
      rtxMemHeapSysFreePtr(pctxt, d);
      return rtxErrSetData(pctxt, stat, module, line);
   }
   ZQRTSTREAM* pStream = pctxt->pStream;
   pStream->flags = RTXSTRMF_USECTXTBUF;

   ZQUINT32 room = 0, held = 0, offset = 0;
   if (b->data == 0) {
      stat = rtxInitContextBuffer(pctxt, 0, spec->minRoom > 1024 ? spec->minRoom : 1024);
      if (stat == 0) room = b->size;
      else stat = rtxErrSetData(pctxt, stat, module, line);
   }
   else {
      stat = rtxiStreamLayerTakeBuffer(pctxt, pUnder, input, spec->minRoom, &room, &held, &offset);
      if (stat != 0) stat = rtxErrSetNewData(pctxt, stat, module, line);
   }
   if (stat != 0) {
      rtxiStreamLayerPop(pctxt, pUnder);
      rtxMemHeapSysFreePtr(pctxt, d);
      return stat;
   }
   if (spec->maxRoom != 0 && room > spec->maxRoom) room = spec->maxRoom;
   pStream->bufSize = room;
   if (input) b->size = held;
   else b->size = spec->emptyOutput ? 0 : room;
   pctxt->savedByteIndex = RTXSTREAM_ALLONES;

   if (output) {
      pStream->write = rtxiStreamBufLayerWrite;
      pStream->flush = rtxiStreamBufLayerFlush;
   }
   else {
      pStream->read = spec->read;
      pStream->blockingRead = spec->read;
   }
   pStream->skip = spec->skip;
   pStream->mark = spec->mark;
   pStream->reset = spec->reset;
   pStream->getPos = spec->getPos;
   pStream->setPos = spec->setPos;
   pStream->close = rtxiStreamBufLayerClose;

   d->pctxt = pctxt;
   d->underStream = pUnder;
   pStream->extra = d;
   pStream->kind = spec->kind;
   pStream->flags = (ZQUINT16)((pUnder->flags & ~RTXSTRMF_USECTXTBUF) | RTXSTRMF_USECTXTBUF);
   pStream->flags = (ZQUINT16)(pStream->flags & ~RTXSTRMF_POSMARKED);
   if (spec->takeCapture) pStream->captureBuf = pUnder->captureBuf;
   pStream->bytesProcessed = offset;
   pStream->readLimit = RTXSTREAM_ALLONES;
   // The buffer is the layer's now: the record beneath reads and counts
   // as a stream of its own.
   pUnder->flags = (ZQUINT16)(pUnder->flags & ~(RTXSTRMF_USECTXTBUF | RTXSTRMF_POSMARKED));
   *pHeld = held;
   return 0;
}

int rtxiStreamBufLayerNeeded(const ZQCTXT* pctxt, ZQUINT32 kind, ZQUINT32 alsoKind)
{
   const ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || (pctxt->flags & RTXCTXT_SETBUFPTR) != 0) return RTXERR_NOT_INITIALIZED;
   if (pStream->kind == kind || (alsoKind != 0 && pStream->kind == alsoKind)) return 0;
   return 1;
}

/* A partly written current byte is complete once whole bytes follow it. */
static inline void completeByte(ZQRTBuffer* b)
{
   if (b->bitOffset != 8 && b->byteIndex < b->size) {
      b->byteIndex++;
      b->bitOffset = 8;
   }
}

/* Writes the held bytes to the stream beneath; a partly written current
   byte moves to the front, where the bit writer goes on with it. */
static int drainHeld(ZQRTSTREAM* pStream, ZQRTSTREAM* pUnder, ZQRTBuffer* b)
{
   if (b->byteIndex == 0) return 0;
   if (pUnder->write == 0) return RTXERR_NOT_INITIALIZED;
   int stat = pUnder->write(pUnder, b->data, b->byteIndex);
   if (stat < 0) return stat;
   pStream->bytesProcessed += b->byteIndex;
   if (b->bitOffset != 8 && b->byteIndex < b->size) b->data[0] = b->data[b->byteIndex];
   b->byteIndex = 0;
   return 0;
}

int rtxiStreamBufLayerWrite(ZQRTSTREAM* pStream, const ZQOCTET* pdata, ZQSIZE n)
{
   if (!rtxiStreamIsBufLayer(pStream) || (pStream->flags & RTXSTRMF_OUTPUT) == 0 ||
       (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   ZQRTStreamLayerHead* d = rtxiStreamLayerHead(pStream);
   ZQRTSTREAM* pUnder = d->underStream;
   ZQRTBuffer* b = &d->pctxt->buffer;
   if (n == 0) return 0;
   // Whole bytes follow the bytes held, after a partly written one.
   completeByte(b);
   if ((ZQUINT64)b->byteIndex + n > b->size) {
      int stat = drainHeld(pStream, pUnder, b);
      if (stat < 0) return stat;
   }
   if (b->size > n) {
      memcpy(b->data + b->byteIndex, pdata, n);
      b->byteIndex += n;
      return 0;
   }
   int stat = pUnder->write(pUnder, pdata, n);
   if (stat < 0) return stat;
   pStream->bytesProcessed += n;
   return 0;
}

int rtxiStreamBufLayerFlush(ZQRTSTREAM* pStream)
{
   if (!rtxiStreamIsBufLayer(pStream) || (pStream->flags & RTXSTRMF_OUTPUT) == 0)
      return RTXERR_INVALID_PARAM;
   ZQRTStreamLayerHead* d = rtxiStreamLayerHead(pStream);
   ZQRTSTREAM* pUnder = d->underStream;
   // A partly written byte stays until it is whole.
   int stat = drainHeld(pStream, pUnder, &d->pctxt->buffer);
   if (stat < 0) return stat;
   return pUnder->flush != 0 ? pUnder->flush(pUnder) : 0;
}

int rtxiStreamBufLayerSkipOn(ZQRTSTREAM* pStream, ZQSIZE n)
{
   ZQRTStreamLayerHead* d = rtxiStreamLayerHead(pStream);
   ZQRTSTREAM* pUnder = d->underStream;
   ZQRTBuffer* b = &d->pctxt->buffer;
   ZQUINT32 held = b->size > b->byteIndex ? b->size - b->byteIndex : 0;
   if (n <= held) {
      b->byteIndex += n;
      return 0;
   }
   if (pUnder->skip == 0) return RTXERR_NOT_SUPPORTED;
   ZQSIZE rest = n - held;
   int stat = pUnder->skip(pUnder, rest);
   if (stat != 0) return stat;
   // The buffer starts afresh at the new offset (its bytes are behind it).
   // A mark goes with them: a skip passes the bytes held only when a mark
   // could not keep the skipped bytes in the buffer.
   pStream->bytesProcessed += (b->byteIndex > b->size ? b->byteIndex : b->size) + rest;
   b->byteIndex = b->size = 0;
   d->pctxt->savedByteIndex = RTXSTREAM_ALLONES;
   pStream->readAheadLimit = 0;
   return 0;
}

int rtxiStreamBufLayerClose(ZQRTSTREAM* pStream)
{
   if (!rtxiStreamIsBufLayer(pStream)) return RTXERR_INVALID_PARAM;
   ZQRTStreamLayerHead* d = rtxiStreamLayerHead(pStream);
   ZQCTXT* pctxt = d->pctxt;
   ZQRTSTREAM* pUnder = d->underStream;
   // The last, partly written byte goes out too: nothing follows it.
   if (pStream->flags & RTXSTRMF_OUTPUT) completeByte(&pctxt->buffer);
   int flushStat = (pStream->flags & RTXSTRMF_OUTPUT) ? rtxiStreamBufLayerFlush(pStream)
      : (pStream->flags & RTXSTRMF_INPUT) ? 0 : RTXERR_NOT_INITIALIZED;
   rtxiStreamLayerDropBuffer(pctxt);
   int closeStat = pUnder->close != 0 ? pUnder->close(pUnder) : 0;
   // The record beneath ends with the layer: nothing else refers to it.
   rtxMemHeapSysFreePtr(pctxt, pUnder);
   rtxMemHeapSysFreePtr(pctxt, d);
   pStream->extra = 0;
   return flushStat != 0 ? flushStat : closeStat;
}
