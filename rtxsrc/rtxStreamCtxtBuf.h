/**
 * rtxStreamCtxtBuf.h - the context-buffer layer (kind RTXSTREAM_CTXTBUF):
 * the context's message buffer, 1024 bytes, as the working buffer of the
 * stream beneath.
 *
 * On input the layer reads ahead into the buffer when it is created; a
 * decoder works on pctxt->buffer and calls rtxStreamRead with a null
 * destination to have the unread bytes moved to the front and the rest of
 * the buffer filled.  Every step of a read is traced (rtxDiagPrint).  The
 * layer has no mark or reset.  Errors are recorded with
 * "rtxsrc/rtxStreamCtxtBuf".
 *
 * \file
 * \ingroup streams
 */
#ifndef RTXSTREAMCTXTBUF_H
#define RTXSTREAMCTXTBUF_H

#include "rtxStream.h"

ZQRT_BEGIN_DECLS

/** The layer's descriptor (ZQRTSTREAM.extra). */
typedef struct ZQRTStreamCtxtBufDesc {
   ZQCTXT*     pctxt;
   ZQRTSTREAM* underStream;  /**< the record of the stream beneath */
} ZQRTStreamCtxtBufDesc;

/** Stacks the layer on the context's stream: the context buffer (from the
 * heap's system memory) then holds the stream's bytes, and for input the
 * layer reads ahead into it.  0, or RTXERR_INVALID_PARAM (no stream),
 * RTXERR_NO_MEMORY or the stream's failure, recorded. */
ZQRT_API int rtxStreamCtxtBufCreate(ZQCTXT* pctxt);
/** Creates the layer unless the context's stream already is one;
   RTXERR_NOT_INITIALIZED (not recorded) without a stream or with
   RTXCTXT_SETBUFPTR set. */
ZQRT_API int rtxStreamCtxtBufCheck(ZQCTXT* pctxt);
/** Flushes (output), removes the layer, puts the stream beneath back in the
   context and gives the context buffer back.  0 or the flush's status. */
ZQRT_API int rtxStreamCtxtBufFree(ZQCTXT* pctxt);

ZQRT_END_DECLS

#endif /* RTXSTREAMCTXTBUF_H */
