/*
 * rtxContextPos.cpp - the stream-aware parts of the context: the cursor's
 * absolute bit position, the I/O byte count, position mark and reset, and
 * the release of the attached stream and print stream.
 */
#define RTX_MODULE "rtxsrc/rtxContextPos"

#include "rtxContext.h"
#include "rtxCtxtPriv.h"
#include "rtxErrPriv.h"
#include "rtxPrintStream.h"
#include "rtxStream.h"
#include "rtxStreamPriv.h"

ZQBOOL rtxiCtxtStreamUsesCtxtBuf(const ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 && (pctxt->pStream->flags & RTXSTRMF_USECTXTBUF) != 0;
}

void rtxiCtxtReleaseStreams(ZQCTXT* pctxt)
{
   rtxStreamRelease(pctxt);
   rtxPrintStreamRelease(pctxt);
}

ZQUINT32 rtxCtxtGetBitOffset(ZQCTXT* pctxt)
{
   ZQUINT32 base = rtxiStreamMode(pctxt) ? pctxt->pStream->bytesProcessed : 0;
   return (pctxt->buffer.byteIndex + base) * 8u + (ZQUINT32)(8 - pctxt->buffer.bitOffset);
}

ZQUINT32 rtxCtxtGetIOByteCount(ZQCTXT* pctxt)
{
   return pctxt->pStream ? pctxt->pStream->ioBytes : pctxt->buffer.byteIndex;
}

/* True when positions are the stream's own: the stream keeps no bytes in
 * the context buffer, or it is a layer that manages that buffer itself. */
static inline ZQBOOL streamOwnsPosition(const ZQRTSTREAM* s)
{
   return (s->flags & RTXSTRMF_USECTXTBUF) == 0 || s->kind == RTXSTREAM_DIRECTBUF ||
          s->kind == RTXSTREAM_CTXTBUF;
}

static int streamGetPos(ZQCTXT* pctxt, ZQRTSTREAM* s, ZQUINT32* ppos)
{
   if (!s->getPos) {
      rtxErrAddStrParm(pctxt, "stream get position");
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
   }
   int stat = s->getPos(s, ppos);
   return stat < 0 ? LOG_RTERR(pctxt, stat) : 0;
}

static int streamSetPos(ZQCTXT* pctxt, ZQRTSTREAM* s, ZQUINT32 pos)
{
   if (!s->setPos) {
      rtxErrAddStrParm(pctxt, "stream set position");
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
   }
   int stat = s->setPos(s, pos);
   return stat < 0 ? LOG_RTERR(pctxt, stat) : 0;
}

int rtxMarkPos(ZQCTXT* pctxt, ZQUINT32* ppos)
{
   if (!rtxiStreamMode(pctxt)) {
      *ppos = pctxt->buffer.byteIndex;
      return 0;
   }
   ZQRTSTREAM* s = pctxt->pStream;
   if (streamOwnsPosition(s) || (s->getPos && s->setPos)) return streamGetPos(pctxt, s, ppos);

   /* The mark is held in the context buffer: from the marked index on, the
    * buffer keeps its bytes until the mark ends. */
   if ((s->flags & RTXSTRMF_POSMARKED) == 0) {
      s->flags |= RTXSTRMF_POSMARKED;
      s->markedBytesProcessed = pctxt->buffer.byteIndex;
   }
   *ppos = pctxt->buffer.byteIndex - s->markedBytesProcessed;
   return 0;
}

int rtxResetToPos(ZQCTXT* pctxt, ZQUINT32 pos)
{
   if (!rtxiStreamMode(pctxt)) {
      pctxt->buffer.byteIndex = pos;
      return 0;
   }
   ZQRTSTREAM* s = pctxt->pStream;
   if (streamOwnsPosition(s)) return streamSetPos(pctxt, s, pos);

   if (s->getPos && s->setPos) {
      if (s->bytesProcessed < pos && pos - s->bytesProcessed <= pctxt->buffer.size) {
         /* The position lies in the bytes the buffer holds. */
         pctxt->buffer.byteIndex = pos - s->bytesProcessed;
         return 0;
      }
      int stat = streamSetPos(pctxt, s, pos);
      if (stat != 0) return stat;
      pctxt->buffer.byteIndex = 0;
      pctxt->buffer.size = 0;
      /* The buffer was bypassed: a stream mark's index no longer holds. */
      pctxt->savedByteIndex = 0xFFFFFFFFu;
      return 0;
   }

   if ((s->flags & RTXSTRMF_POSMARKED) == 0 || s->markedBytesProcessed > pctxt->buffer.size ||
       pos > pctxt->buffer.size - s->markedBytesProcessed)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   /* A reset to the mark itself ends the mark. */
   if (pos == 0) s->flags &= (ZQUINT16)~RTXSTRMF_POSMARKED;
   pctxt->buffer.byteIndex = s->markedBytesProcessed + pos;
   return 0;
}
