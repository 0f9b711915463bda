/**
 * rtxStreamDirectBuf.h - the direct-buffer layer (kind RTXSTREAM_DIRECTBUF):
 * the context's message buffer as the growing working buffer of the stream
 * beneath.
 *
 * A decoder works on pctxt->buffer directly; the layer keeps it filled
 * (rtxStreamDirectBufPreRead, and rtxCheckInputBuffer through it) or drains
 * it to the stream beneath on output.  Mark and reset work inside the
 * buffer within the read-ahead limit and save and restore the context's
 * flags word with the position; positions are bytesProcessed +
 * buffer.byteIndex.  Closing the layer closes and frees the stream beneath.
 * Errors are recorded with "rtxsrc/rtxStreamDirectBuf".
 *
 * \file
 * \ingroup streams
 */
#ifndef RTXSTREAMDIRECTBUF_H
#define RTXSTREAMDIRECTBUF_H

#include "rtxStream.h"

ZQRT_BEGIN_DECLS

/** The layer's descriptor (ZQRTSTREAM.extra). */
typedef struct ZQRTStreamDirectBufDesc {
   ZQCTXT*     pctxt;
   ZQRTSTREAM* underStream;  /**< the record of the stream beneath */
} ZQRTStreamDirectBufDesc;

/** Stacks the layer on the context's stream: reads and writes then go
 * through the context buffer, which keeps what a mark needs.  0, or
 * RTXERR_INVALID_PARAM (no stream) or RTXERR_NO_MEMORY, recorded. */
ZQRT_API int rtxStreamDirectBufCreate(ZQCTXT* pctxt);
/** Creates the layer unless the context's stream already is one or is a
   memory stream; RTXERR_NOT_INITIALIZED (not recorded) without a stream or
   with RTXCTXT_SETBUFPTR set. */
ZQRT_API int rtxStreamDirectBufCheck(ZQCTXT* pctxt);
/** Makes sure that the n bytes from buffer.byteIndex on are in the buffer,
 * reading from the stream beneath as needed.  0, or RTXERR_END_OF_BUFFER
 * when the stream ends first, or the stream's failure. */
ZQRT_API int rtxStreamDirectBufPreRead(ZQCTXT* pctxt, ZQSIZE n);

ZQRT_END_DECLS

#endif /* RTXSTREAMDIRECTBUF_H */
