/*
 * rtxContextPos.cpp - the stream-aware parts of the context: the cursor's
 * absolute bit position, the I/O byte count, position mark and reset, and
 * the release of the attached stream and print stream.
 */
#define RTX_MODULE "rtxsrc/rtxContextPos"

#include "rtxContext.h"
#include "rtxCtxtPriv.h"
#include "rtxErrPriv.h"

ZQBOOL rtxiCtxtInStreamMode(const ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 && (pctxt->flags & RTXCTXT_SETBUFPTR) == 0;
}

ZQBOOL rtxiCtxtStreamUsesCtxtBuf(const ZQCTXT* pctxt)
{
   (void)pctxt;
   return FALSE;
}

void rtxiCtxtReleaseStreams(ZQCTXT* pctxt)
{
   (void)pctxt;
}

ZQUINT32 rtxCtxtGetBitOffset(ZQCTXT* pctxt)
{
   ZQUINT32 base = 0;
   return (pctxt->buffer.byteIndex + base) * 8u + (ZQUINT32)(8 - pctxt->buffer.bitOffset);
}

ZQUINT32 rtxCtxtGetIOByteCount(ZQCTXT* pctxt)
{
   return pctxt->buffer.byteIndex;
}

int rtxMarkPos(ZQCTXT* pctxt, ZQUINT32* ppos)
{
   if (!rtxiCtxtInStreamMode(pctxt)) {
      *ppos = pctxt->buffer.byteIndex;
      return 0;
   }
   return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
}

int rtxResetToPos(ZQCTXT* pctxt, ZQUINT32 pos)
{
   if (!rtxiCtxtInStreamMode(pctxt)) {
      pctxt->buffer.byteIndex = pos;
      return 0;
   }
   return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
}
