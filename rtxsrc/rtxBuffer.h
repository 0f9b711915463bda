/**
 * rtxBuffer.h - byte access to the context's message buffer: making room
 * for output, making input available, and the byte and text copies built on
 * them.
 *
 * Without a stream (or with RTXCTXT_SETBUFPTR set) the buffer is all there
 * is: a dynamic buffer grows, a caller's buffer gives RTXERR_BUFFER_OVERFLOW
 * on output and RTXERR_END_OF_BUFFER on input.  With a stream the buffer is
 * the stream's buffer: output is written out when it fills, input is read
 * in when it runs dry (see rtxStream.h).  On input buffer.size is the
 * number of valid bytes; on output it is the capacity.
 *
 * Error locations: "rtxsrc/rtxCheckBuffer", "rtxsrc/rtxReadBytes" and
 * "rtxsrc/rtxWriteBytes".
 *
 * \file
 * \ingroup context
 */
#ifndef RTXBUFFER_H
#define RTXBUFFER_H

#include "rtxCommon.h"
#include "rtxStream.h"

#include <string.h>

ZQRT_BEGIN_DECLS

/** 0 when byteIndex + nbytes <= size afterwards. */
/**@{*/
ZQRT_API int rtxCheckBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);
ZQRT_API int rtxCheckOutputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);
/**@}*/
/** 0 when nbytes valid bytes are available at byteIndex afterwards; with a
   stream, requests up to 1023 bytes can always be met. */
ZQRT_API int rtxCheckInputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);

ZQRT_API int rtxWriteBytes(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE nocts);
/** A null pdata skips the bytes. */
ZQRT_API int rtxReadBytes(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE nocts);
/** RTXERR_BUFFER_OVERFLOW (not recorded) when nocts exceeds bufsize. */
ZQRT_API int rtxReadBytesSafe(ZQCTXT* pctxt, ZQOCTET* buffer, ZQSIZE bufsize, ZQSIZE nocts);
/** *ppdata points into the buffer (*pMemAlloc false; valid until the next
   buffer operation) or to a new heap block the caller frees (true). */
ZQRT_API int rtxReadBytesDynamic(ZQCTXT* pctxt, ZQOCTET** ppdata, ZQSIZE nocts,
                                 ZQBOOL* pMemAlloc);

/* ---- in-line fast paths ----------------------------------------------------
 * A generated codec moves most of its bytes a few at a time: requests of up
 * to 64 bytes that fit the buffer are copied here without a call; anything else (refill,
 * flush, growth, a stream that takes its bytes at once, a skip) goes to the
 * function, which gives the same result.  The functions keep their own
 * addresses.  Define ZQRT_NO_INLINE_BYTES to call them always. */

ZQRT_FAST_INLINE int rtxiReadBytesInline(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE nocts)
{
   ZQRTBuffer* b = &pctxt->buffer;
   /* nocts - 1 < avail: 1 <= nocts <= size - byteIndex */
   if (ZQRT_FAST_PATH(nocts - 1u < 64u && pdata != 0 && b->byteIndex < b->size &&
                      nocts - 1u < b->size - b->byteIndex)) {
      memcpy(pdata, b->data + b->byteIndex, nocts);
      b->byteIndex += nocts;
      pctxt->lastByte = pdata[nocts - 1];
      return 0;
   }
   return rtxReadBytes(pctxt, pdata, nocts);
}

/** Whether written bytes go into the context buffer: outside stream mode,
   to a file or socket stream (which fill the buffer before they write), or
   while a position is held.  Any other stream takes them at once. */
ZQRT_FAST_INLINE int rtxiWritesIntoBuffer(const ZQCTXT* pctxt)
{
   const ZQRTSTREAM* s = pctxt->pStream;
   return s == 0 || (pctxt->flags & RTXCTXT_SETBUFPTR) != 0 || s->kind == RTXSTREAM_FILE ||
      s->kind == RTXSTREAM_SOCKET || (s->flags & RTXSTRMF_POSMARKED) != 0;
}

ZQRT_FAST_INLINE int rtxiWriteBytesInline(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE nocts)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (ZQRT_FAST_PATH(nocts - 1u < 64u && pdata != 0 && b->byteIndex < b->size &&
                      nocts - 1u < b->size - b->byteIndex && rtxiWritesIntoBuffer(pctxt))) {
      memcpy(b->data + b->byteIndex, pdata, nocts);
      b->byteIndex += nocts;
      pctxt->lastByte = pdata[nocts - 1];
      return 0;
   }
   return rtxWriteBytes(pctxt, pdata, nocts);
}

#ifndef ZQRT_NO_INLINE_BYTES
#define rtxReadBytes(pctxt, pdata, nocts) rtxiReadBytesInline((pctxt), (pdata), (nocts))
#define rtxWriteBytes(pctxt, pdata, nocts) rtxiWriteBytesInline((pctxt), (pdata), (nocts))
#endif

ZQRT_API int rtxCopyAsciiText(ZQCTXT* pctxt, const char* text);
ZQRT_API int rtxCopyUTF8Text(ZQCTXT* pctxt, const ZQUTF8CHAR* text);

ZQRT_END_DECLS

#endif /* RTXBUFFER_H */
