/*
 * rtxWriteBytes.cpp - writing bytes and text into the message buffer,
 * flushed to the attached stream as it fills; streams without a buffer of
 * their own are written directly.
 */
#define RTX_MODULE "rtxsrc/rtxWriteBytes"

#include <string.h>

#include "rtxBuffer.h"
#include "rtxBufferPriv.h"
#include "rtxErrPriv.h"
#include "rtxStreamLayerPriv.h"
#include "rtxStreamPriv.h"
#include "rtxUTF8.h"

static inline void putBytes(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE n)
{
   ZQRTBuffer* b = &pctxt->buffer;
   memcpy(b->data + b->byteIndex, pdata, n);
   b->byteIndex += n;
   pctxt->lastByte = b->data[b->byteIndex - 1];
}

int (rtxWriteBytes)(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE nocts)
{
   if (nocts == 0) return 0;
   if (pdata == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQRTSTREAM* pStream = rtxiStreamMode(pctxt) ? pctxt->pStream : 0;
   bool direct = !rtxiWritesIntoBuffer(pctxt);

   // Fast path: room in the buffer.
   if (!direct && rtxiBufferFits(pctxt, nocts)) {
      putBytes(pctxt, pdata, nocts);
      return 0;
   }
   ZQRTBuffer* b = &pctxt->buffer;
   if (direct) {
      // What the buffer holds goes first, a partly written byte included.
      // A layer that works in the buffer holds those bytes itself, and its
      // write puts these after them.
      if (b->data != 0 && !rtxiStreamIsBufLayer(pStream)) {
         ZQUINT32 count = b->byteIndex + (b->bitOffset != 8 ? 1u : 0u);
         if (count > 0) {
            int stat = rtxiStreamWritePast(pctxt, b->data, count);
            if (stat != 0) return LOG_RTERR(pctxt, stat);
         }
         b->byteIndex = 0;
         b->bitOffset = 8;
      }
      int stat = rtxiStreamWritePast(pctxt, pdata, nocts);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
      pctxt->lastByte = pdata[nocts - 1];
      return 0;
   }
   if (pStream == 0 || (pStream->flags & RTXSTRMF_POSMARKED) != 0) {
      // No stream: grow or overflow.  A held position: the buffer keeps
      // its bytes and grows.
      int stat = rtxCheckOutputBuffer(pctxt, nocts);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
      putBytes(pctxt, pdata, nocts);
      return 0;
   }

   // File or socket: fill the buffer, write it out, then either write a
   // large rest straight through or start the buffer again with it.
   ZQUINT32 room = b->size > b->byteIndex ? b->size - b->byteIndex : 0;
   if (room > 0) {
      putBytes(pctxt, pdata, room);
      pdata += room;
      nocts -= room;
   }
   int stat = rtxCheckOutputBuffer(pctxt, b->size > 0 ? b->size : 1);
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   if (nocts == 0) return 0;
   if (b->byteIndex == 0 && nocts >= b->size) {
      stat = rtxiStreamWritePast(pctxt, pdata, nocts);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
      pctxt->lastByte = pdata[nocts - 1];
      return 0;
   }
   if (!rtxiBufferFits(pctxt, nocts)) {
      stat = rtxCheckOutputBuffer(pctxt, nocts);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   putBytes(pctxt, pdata, nocts);
   return 0;
}

int rtxCopyAsciiText(ZQCTXT* pctxt, const char* text)
{
   if (text == 0 || *text == '\0') return 0;
   return rtxWriteBytes(pctxt, (const ZQOCTET*)text, (ZQSIZE)strlen(text));
}

int rtxCopyUTF8Text(ZQCTXT* pctxt, const ZQUTF8CHAR* text)
{
   if (text == 0 || *text == 0) return 0;
   return rtxWriteBytes(pctxt, text, rtxUTF8LenBytes(text));
}
