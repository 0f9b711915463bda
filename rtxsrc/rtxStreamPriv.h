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

/* The record's side of a back-end mark: the read-ahead limit, and the
   offset the mark stands at (the context buffer's cursor counts when the
   buffer serves the stream). */
static inline void rtxiStreamNoteMark(ZQRTSTREAM* pStream, const ZQCTXT* pctxt,
                                      ZQSIZE readAheadLimit)
{
   pStream->readAheadLimit = readAheadLimit;
   pStream->markedBytesProcessed = pStream->bytesProcessed;
   if (pStream->flags & RTXSTRMF_USECTXTBUF)
      pStream->markedBytesProcessed += pctxt->buffer.byteIndex;
}

/* The record's side of a back-end reset: the offset goes back to the mark.
   The mark is used up: a second reset goes back to the start, and the
   offset it restores must say so (the back-end zeroes its own mark). */
static inline void rtxiStreamMarkUsed(ZQRTSTREAM* pStream)
{
   pStream->bytesProcessed = pStream->markedBytesProcessed;
   pStream->markedBytesProcessed = 0;
   pStream->readAheadLimit = 0x7FFFFFFFu;
   pStream->flags |= RTXSTRMF_MARKVALID;
}

/* Writes n bytes to the context's stream past the message buffer, whose
   first byte then stands n bytes further on (the two layers that work in
   the buffer count their offsets themselves).  0 or a status, recorded as
   rtxStreamWrite records it. */
int rtxiStreamWritePast(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE n);

/* The generic side of a back-end read that returned result: failures,
   counts, the capture copy. */
int rtxiStreamReadDone(ZQCTXT* pctxt, ZQOCTET* pbuffer, int result);

/* The same after a read of pStream's: the usual outcome (bytes read,
   nothing to capture, the record still the context's and not one that
   counts for itself) is counted here, in line.  rtxStreamRead is the
   check, the call and this; a caller that calls the back-end itself ends
   with it too. */
static inline int rtxiStreamReadCounted(ZQCTXT* pctxt, ZQRTSTREAM* pStream,
                                        ZQOCTET* pbuffer, int result)
{
   if (result > 0 && pctxt->pStream == pStream && pStream->captureBuf == 0 &&
       pStream->kind != RTXSTREAM_CTXTBUF) {
      pStream->ioBytes += (ZQUINT32)result;
      return result;
   }
   return rtxiStreamReadDone(pctxt, pbuffer, result);
}

#endif /* RTXSTREAMPRIV_H */
