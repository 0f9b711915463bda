/*
 * rtxStreamPriv.h - internal: tests shared by the generic stream operations,
 * the message-buffer functions and the back-ends.
 */
#ifndef RTXSTREAMPRIV_H
#define RTXSTREAMPRIV_H

#include "rtxStream.h"

#define RTXSTREAM_ALLONES 0xFFFFFFFFU

/* Stream mode: a stream is attached and RTXCTXT_SETBUFPTR is clear. */
static inline bool rtxiStreamMode(const ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 && (pctxt->flags & RTXCTXT_SETBUFPTR) == 0;
}

/* The context buffer serves the stream and the generic operations must
   account for it; the direct-buffer and context-buffer layers manage the
   buffer themselves. */
static inline bool rtxiStreamBufServed(const ZQRTSTREAM* pStream)
{
   return (pStream->flags & RTXSTRMF_USECTXTBUF) != 0 &&
      pStream->kind != RTXSTREAM_DIRECTBUF && pStream->kind != RTXSTREAM_CTXTBUF;
}

/* Bytes read into the context buffer but not yet consumed: a back-end's
   own position is ahead of the logical one by this much. */
static inline ZQUINT32 rtxiStreamPending(const ZQCTXT* pctxt, const ZQRTSTREAM* pStream)
{
   if ((pStream->flags & RTXSTRMF_USECTXTBUF) == 0) return 0;
   return pctxt->buffer.size > pctxt->buffer.byteIndex
      ? pctxt->buffer.size - pctxt->buffer.byteIndex : 0;
}

#endif /* RTXSTREAMPRIV_H */
