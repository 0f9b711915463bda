/*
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
 */
#ifndef RTXBUFFER_H
#define RTXBUFFER_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/* 0 when byteIndex + nbytes <= size afterwards. */
ZQRT_API int rtxCheckBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);
ZQRT_API int rtxCheckOutputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);
/* 0 when nbytes valid bytes are available at byteIndex afterwards; with a
   stream, requests up to 1023 bytes can always be met. */
ZQRT_API int rtxCheckInputBuffer(ZQCTXT* pctxt, ZQSIZE nbytes);

ZQRT_API int rtxWriteBytes(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE nocts);
/* A null pdata skips the bytes. */
ZQRT_API int rtxReadBytes(ZQCTXT* pctxt, ZQOCTET* pdata, ZQSIZE nocts);
/* RTXERR_BUFFER_OVERFLOW (not recorded) when nocts exceeds bufsize. */
ZQRT_API int rtxReadBytesSafe(ZQCTXT* pctxt, ZQOCTET* buffer, ZQSIZE bufsize, ZQSIZE nocts);
/* *ppdata points into the buffer (*pMemAlloc false; valid until the next
   buffer operation) or to a new heap block the caller frees (true). */
ZQRT_API int rtxReadBytesDynamic(ZQCTXT* pctxt, ZQOCTET** ppdata, ZQSIZE nocts,
                                 ZQBOOL* pMemAlloc);

ZQRT_API int rtxCopyAsciiText(ZQCTXT* pctxt, const char* text);
ZQRT_API int rtxCopyUTF8Text(ZQCTXT* pctxt, const ZQUTF8CHAR* text);

ZQRT_END_DECLS

#endif /* RTXBUFFER_H */
