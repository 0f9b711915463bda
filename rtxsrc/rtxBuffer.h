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

/** Makes room for nbytes bytes of output at byteIndex: 0 when byteIndex +
 * nbytes <= size afterwards.  A dynamic buffer grows (RTXERR_NO_MEMORY when
 * it cannot), a stream's buffer is flushed to the stream (the stream's
 * failure), a caller's buffer fails with RTXERR_BUFFER_OVERFLOW.  Failures
 * are recorded.  The two names are one function. */
/**@{*/
ZQRT_API int rtxCheckBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);
ZQRT_API int rtxCheckOutputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);
/**@}*/
/** Makes nbytes valid bytes of input available at byteIndex: 0 when they
 * are there afterwards.  In stream mode the buffer (1024 bytes, made on
 * first need) keeps the current byte and the one before it, and is refilled
 * from the stream, so that requests of up to 1023 bytes can always be met;
 * RTXERR_END_OF_FILE when the stream ends first.  Outside stream mode
 * RTXERR_END_OF_BUFFER.  Failures are recorded. */
ZQRT_API int rtxCheckInputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);

/** Writes nocts bytes at buffer.byteIndex (byte-wise: the bit offset is not
 * consulted) and moves it past them; 0 bytes do nothing, a null pdata gives
 * RTXERR_INVALID_PARAM.  Other statuses as rtxCheckOutputBuffer, recorded;
 * in stream mode bytes that do not fit the buffer may go to the stream at
 * once.  Also an in-line macro for short writes: the function keeps its
 * address. */
ZQRT_API int rtxWriteBytes(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE nocts);
/** Reads nocts bytes at the cursor into pdata and moves past them; a null
 * pdata skips the bytes, 0 bytes do nothing.  Statuses as
 * rtxCheckInputBuffer (RTXERR_END_OF_BUFFER outside stream mode), recorded.
 * Also an in-line macro for short reads: the function keeps its address. */
ZQRT_API int rtxReadBytes(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE nocts);
/** rtxReadBytes into a destination of bufsize bytes: RTXERR_BUFFER_OVERFLOW
 * (not recorded) when nocts exceeds bufsize, nothing read. */
ZQRT_API int rtxReadBytesSafe(ZQCTXT* pctxt, ZQOCTET* buffer, ZQSIZE bufsize, ZQSIZE nocts);
/** Delivers nocts bytes without a copy where it can: *ppdata points into
 * the buffer (*pMemAlloc FALSE; valid until the next buffer operation) or to
 * a new heap block the caller frees with rtxMemFreePtr (TRUE).  0 or a
 * recorded status as rtxReadBytes, RTXERR_NO_MEMORY for the block. */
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

/** Write a text without its NUL, as rtxWriteBytes does; a null or empty
 * text writes nothing and gives 0. */
/**@{*/
ZQRT_API int rtxCopyAsciiText(ZQCTXT* pctxt, const char* text);
ZQRT_API int rtxCopyUTF8Text(ZQCTXT* pctxt, const ZQUTF8CHAR* text);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXBUFFER_H */
