/*
 * rtxUTF8StrToNamedBits.cpp - a space-separated list of bit names to a bit
 * string, through a table of the names and their bit numbers.
 */
#define RTX_MODULE "rtxsrc/rtxUTF8StrToNamedBits"

#include "rtxUTF8StrToValue.h"

#include <string.h>

#include "rtxBitString.h"
#include "rtxDiag.h"
#include "rtxErrPriv.h"
#include "rtxMemBuf.h"

namespace {

/* The table entry whose name is exactly the len bytes at item, or null. */
const ZQRTBitMapItem* findName(const ZQRTBitMapItem* table, const ZQOCTET* item, ZQSIZE len)
{
   for (const ZQRTBitMapItem* e = table; e->name != nullptr; e++)
      if (e->namelen == len && memcmp(e->name, item, len) == 0) return e;
   return nullptr;
}

/* Looks up the gathered item and sets its bit; a name that is not in the
   table is only traced, with the item's bytes shown whole (the buffer is
   NUL-terminated for the trace, past the item's length). */
int applyItem(ZQCTXT* pctxt, ZQRTMEMBUF* item, const ZQRTBitMapItem* table,
              ZQOCTET* pbits, ZQUINT32 numbits, ZQUINT32* highest, const char* traceFmt)
{
   ZQSIZE len = rtxMemBufGetDataLen(item);
   const ZQOCTET* data = rtxMemBufGetData(item, nullptr);
   const ZQRTBitMapItem* e = findName(table, data, len);
   if (e != nullptr) {
      /* A bit beyond the caller's buffer cannot be given: the count would
         send the caller past its buffer. */
      if (e->bitno >= numbits) {
         rtxErrAddUIntParm(pctxt, e->bitno);
         return LOG_RTERRNEW(pctxt, RTXERR_OUT_OF_BOUNDS);
      }
      rtxSetBit(pbits, numbits, e->bitno);
      if (e->bitno > *highest) *highest = e->bitno;
      return 0;
   }
   if (rtxDiagEnabled(pctxt)) {
      int stat = rtxMemBufAppend(item, (const ZQOCTET*)"", 1);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
      rtxDiagPrint(pctxt, traceFmt, (int)len, (const char*)rtxMemBufGetData(item, nullptr));
   }
   return 0;
}

} // namespace

int rtxUTF8StrToNamedBits(ZQCTXT* pctxt, const ZQUTF8CHAR* text, const ZQRTBitMapItem* table,
                          ZQOCTET* pbits, ZQUINT32* pnbits, ZQUINT32 bufsize)
{
   if (pbits == nullptr || pnbits == nullptr || table == nullptr)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   *pnbits = 0;
   memset(pbits, 0, bufsize);
   if (text == nullptr) text = (const ZQUTF8CHAR*)"";

   /* Bits over the whole buffer; bit numbers are 16-bit, so the count is
      capped where bufsize * 8 would pass 32 bits. */
   const ZQUINT32 numbits = (bufsize > 0x1FFFFFFFu) ? 0xFFFFFFFFu : bufsize * 8u;

   ZQOCTET local[32];
   ZQRTMEMBUF item;
   rtxMemBufInitBuffer(pctxt, &item, local, sizeof(local), 1);

   ZQUINT32 highest = 0;
   int stat = 0;
   for (const ZQUTF8CHAR* p = text;; p++) {
      if (*p == ' ' || *p == 0) {
         /* A space ends an item, an empty one too; the text's end ends only
            a non-empty one. */
         if (*p == ' ' || rtxMemBufGetDataLen(&item) > 0) {
            stat = applyItem(pctxt, &item, table, pbits, numbits, &highest,
                             *p == ' ' ? "rtXmlpDecNamedBits: BitMapItem = '%*s' not found\n"
                                       : "rtxUTF8StrToNamedBits: BitMapItem = '%*s' not found\n");
            if (stat != 0) break;
            rtxMemBufReset(&item);
         }
         if (*p == 0) break;
         continue;
      }
      /* The item's storage doubles whenever the item fills it. */
      if (item.usedcnt == item.bufsize) {
         stat = rtxMemBufPreAllocate(&item, item.bufsize);
         if (stat != 0) {
            LOG_RTERR(pctxt, stat);
            break;
         }
      }
      stat = rtxMemBufAppend(&item, p, 1);
      if (stat != 0) {
         LOG_RTERR(pctxt, stat);
         break;
      }
   }
   rtxMemBufFree(&item);
   if (stat != 0) {
      memset(pbits, 0, bufsize);
      return stat;
   }
   *pnbits = highest + 1;
   return 0;
}
