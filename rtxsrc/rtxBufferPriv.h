/*
 * rtxBufferPriv.h - internal: the bounds test of the message buffer, shared
 * by the buffer functions and their inline fast paths, and the set-up of the
 * buffer as a stream's input buffer.
 */
#ifndef RTXBUFFERPRIV_H
#define RTXBUFFERPRIV_H

#include "rtxCommon.h"
#include "rtxStream.h"

/* byteIndex + n <= size, without 32-bit wrap-around. */
static inline bool rtxiBufferFits(const ZQCTXT* pctxt, ZQSIZE n)
{
   return pctxt->buffer.byteIndex <= pctxt->buffer.size &&
      n <= pctxt->buffer.size - pctxt->buffer.byteIndex;
}

/* The context buffer is already the stream's input buffer. */
static inline bool rtxiBufferServesInput(const ZQCTXT* pctxt, const ZQRTSTREAM* pStream)
{
   return pctxt->buffer.data != 0 && pStream->bufSize != 0 &&
      (pStream->flags & RTXSTRMF_USECTXTBUF) != 0;
}

/* Makes the context buffer the stream's input buffer: sets
   RTXSTRMF_USECTXTBUF and gives the context a fresh, empty 1024-byte system
   buffer, after giving back a dynamic buffer made for other use (whose
   allocator would otherwise be mistaken when the stream lets go of it).
   Failures are recorded. */
int rtxiBufferServeInput(ZQCTXT* pctxt, ZQRTSTREAM* pStream);

#endif /* RTXBUFFERPRIV_H */
