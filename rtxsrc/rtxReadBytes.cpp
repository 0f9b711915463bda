/*
 * rtxReadBytes.cpp - reading bytes from the message buffer, refilled from
 * the attached stream; large reads go straight from the stream.
 */
#define RTX_MODULE "rtxsrc/rtxReadBytes"

#include <string.h>

#include "rtxBuffer.h"
#include "rtxBufferPriv.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"
#include "rtxStreamPriv.h"

/* Requests from this size on bypass the buffer. */
#define RTX_DIRECT_READ_MIN 1024u

/* Takes n bytes that are known to be in the buffer. */
static inline void takeBytes(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE n)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (pdata != 0) memcpy(pdata, b->data + b->byteIndex, n);
   b->byteIndex += n;
   pctxt->lastByte = b->data[b->byteIndex - 1];
}

/* Through the buffer in pieces it can always hold: to skip, or to honour
   a read limit. */
static int readInPieces(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE n)
{
   while (n > 0) {
      ZQSIZE piece = n < RTX_DIRECT_READ_MIN ? n : RTX_DIRECT_READ_MIN - 1;
      int stat = rtxCheckInputBuffer(pctxt, piece);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
      takeBytes(pctxt, pdata, piece);
      if (pdata != 0) pdata += piece;
      n -= piece;
   }
   return 0;
}

int (rtxReadBytes)(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE nocts)
{
   if (nocts == 0) return 0;
   // Fast path: the bytes are in the buffer.
   if (rtxiBufferFits(pctxt, nocts)) {
      takeBytes(pctxt, pdata, nocts);
      return 0;
   }
   if (!rtxiStreamMode(pctxt)) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);

   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 avail = b->size > b->byteIndex ? b->size - b->byteIndex : 0;
   if (avail > 0) {
      takeBytes(pctxt, pdata, avail);
      if (pdata != 0) pdata += avail;
      nocts -= avail;
   }

   ZQRTSTREAM* pStream = pctxt->pStream;
   if (nocts < RTX_DIRECT_READ_MIN || (pStream->flags & RTXSTRMF_POSMARKED) != 0) {
      // A held position keeps its bytes in the buffer, which grows for them.
      int stat = rtxCheckInputBuffer(pctxt, nocts);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
      takeBytes(pctxt, pdata, nocts);
      return 0;
   }
   // (A fresh record's limit of 0 is not in effect until its buffer exists.)
   bool limited = pStream->bufSize != 0 && pStream->readLimit != RTXSTREAM_ALLONES;
   // A direct-buffer layer reads around its buffer by itself.
   if (pdata == 0 || limited || pStream->kind == RTXSTREAM_DIRECTBUF)
      return readInPieces(pctxt, pdata, nocts);

   // Large rest: straight from the stream, in one piece.  The buffer then
   // holds the request's last byte alone, as the byte before the next one:
   // reading ahead into it would only copy those bytes twice for a caller
   // that reads in large pieces.
   // The buffer must be the stream's before the stream is read around it:
   // then the back-end leaves bytesProcessed alone, and whatever happens to
   // the read, the buffer is the one the stream gives back when it closes.
   if (!rtxiBufferServesInput(pctxt, pStream)) {
      int stat = rtxiBufferServeInput(pctxt, pStream);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   pStream->bytesProcessed += b->byteIndex + nocts - 1;
   pctxt->savedByteIndex = RTXSTREAM_ALLONES;
   b->size = b->byteIndex = 0;

   ZQSIZE remaining = nocts;
   ZQOCTET* dest = pdata;
   while (remaining > 0) {
      int r = rtxStreamRead(pctxt, dest, remaining);
      if (r == 0) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_FILE);
      if (r < 0) return LOG_RTERR(pctxt, r);
      dest += r;
      remaining -= (ZQSIZE)r;
   }
   b->data[0] = pdata[nocts - 1];
   b->size = b->byteIndex = 1;
   pctxt->lastByte = b->data[0];
   return 0;
}

int rtxReadBytesSafe(ZQCTXT* pctxt, ZQOCTET* buffer, ZQSIZE bufsize, ZQSIZE nocts)
{
   if (nocts > bufsize) return RTXERR_BUFFER_OVERFLOW;
   return rtxReadBytes(pctxt, buffer, nocts);
}

int rtxReadBytesDynamic(ZQCTXT* pctxt, ZQOCTET** ppdata, ZQSIZE nocts, ZQBOOL* pMemAlloc)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (ppdata == 0 || pMemAlloc == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   *pMemAlloc = FALSE;
   if (!rtxiBufferFits(pctxt, nocts)) {
      if (!rtxiStreamMode(pctxt)) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);
      if (nocts >= RTX_DIRECT_READ_MIN) {
         ZQOCTET* p = (ZQOCTET*)rtxMemHeapAlloc(pctxt, nocts);
         if (p == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
         int stat = rtxReadBytes(pctxt, p, nocts);
         if (stat != 0) {
            rtxMemHeapFreePtr(pctxt, p);
            return LOG_RTERR(pctxt, stat);
         }
         *ppdata = p;
         *pMemAlloc = TRUE;
         return 0;
      }
      int stat = rtxCheckInputBuffer(pctxt, nocts);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   *ppdata = b->data + b->byteIndex;
   b->byteIndex += nocts;
   return 0;
}
