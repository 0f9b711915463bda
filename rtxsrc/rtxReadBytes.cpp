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

/* A large rest may go straight from the stream: the context buffer serves
   it as an input with nothing held (no mark, no read limit), and no layer
   of its own manages the buffer. */
static inline bool directReady(const ZQCTXT* pctxt, const ZQRTSTREAM* pStream)
{
   const ZQUINT16 need = RTXSTRMF_INPUT | RTXSTRMF_USECTXTBUF;
   return (pStream->flags & (need | RTXSTRMF_POSMARKED)) == need &&
      pctxt->buffer.data != 0 && pStream->bufSize != 0 &&
      pStream->readLimit == RTXSTREAM_ALLONES && pStream->kind != RTXSTREAM_DIRECTBUF &&
      pStream->read != 0;
}

/* The buffer after a direct read: the request's last byte alone. */
static inline void keepLastByte(ZQCTXT* pctxt, ZQOCTET last)
{
   ZQRTBuffer* b = &pctxt->buffer;
   b->data[0] = last;
   b->size = b->byteIndex = 1;
   pctxt->lastByte = last;
}

/* The rest of a direct read whose first call, counted, returned r: further
   calls until all n bytes are in. */
__attribute__((noinline)) static int readDirectRest(ZQCTXT* pctxt, ZQOCTET* pdata,
                                                    ZQSIZE nocts, int r)
{
   ZQSIZE done = 0;
   for (;;) {
      if (r == 0) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_FILE);
      if (r < 0) return LOG_RTERR(pctxt, r);
      done += (ZQSIZE)r;
      if (done == nocts) break;
      r = rtxStreamRead(pctxt, pdata + done, nocts - done);
   }
   keepLastByte(pctxt, pdata[nocts - 1]);
   return 0;
}

/* Large rest: straight from the stream, in one piece.  The buffer then
   holds the request's last byte alone, as the byte before the next one:
   reading ahead into it would only copy those bytes twice for a caller
   that reads in large pieces.  The buffer is the stream's (directReady),
   so the back-end leaves bytesProcessed alone, and whatever happens to the
   read, the buffer is the one the stream gives back when it closes. */
ZQRT_FAST_INLINE int readDirect(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE nocts)
{
   ZQRTBuffer* b = &pctxt->buffer;
   pStream->bytesProcessed += b->byteIndex + nocts - 1;
   pctxt->savedByteIndex = RTXSTREAM_ALLONES;
   b->size = b->byteIndex = 0;

   // Usually one call brings all of it.
   int r = rtxiStreamReadCounted(pctxt, pStream, pdata, pStream->read(pStream, pdata, nocts));
   if (r > 0 && (ZQSIZE)r == nocts) {
      keepLastByte(pctxt, pdata[nocts - 1]);
      return 0;
   }
   return readDirectRest(pctxt, pdata, nocts, r);
}

/* rtxReadBytes past its fast path: the buffer's bytes first, then the rest
   through the buffer or straight from the stream. */
__attribute__((noinline)) static int readRest(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE nocts)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->size > b->byteIndex) {
      ZQUINT32 avail = b->size - b->byteIndex;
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

   // The buffer must be the stream's before the stream is read around it.
   if (!rtxiBufferServesInput(pctxt, pStream)) {
      int stat = rtxiBufferServeInput(pctxt, pStream);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   if (pStream->read == 0 || (pStream->flags & RTXSTRMF_INPUT) == 0)
      return LOG_RTERR(pctxt, rtxStreamRead(pctxt, pdata, nocts));  // its failure
   return readDirect(pctxt, pStream, pdata, nocts);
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
   // A large request with the buffer used up, the usual case of a caller
   // that reads in large pieces, goes straight to the stream.
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pctxt->buffer.size <= pctxt->buffer.byteIndex && nocts >= RTX_DIRECT_READ_MIN &&
       pdata != 0 && directReady(pctxt, pStream))
      return readDirect(pctxt, pStream, pdata, nocts);
   return readRest(pctxt, pdata, nocts);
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
