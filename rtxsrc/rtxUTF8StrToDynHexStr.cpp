/*
 * rtxUTF8StrToDynHexStr.cpp - hex text to an octet string on the context
 * heap.
 */
#define RTX_MODULE "rtxsrc/rtxUTF8StrToDynHexStr"

#include "rtxUTF8StrToValue.h"

#include "rtxCharClassPriv.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"

int rtxUTF8StrnToDynHexStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text, size_t nbytes,
                           ZQRTDynOctStr* pvalue)
{
   if (pvalue == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   pvalue->numocts = 0;
   pvalue->data = nullptr;
   if (nbytes == 0) return 0;               /* an empty string, no storage */
   if (text == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);

   /* (n + 1) / 2 without overflow; the count must fit the record's field. */
   size_t numocts = nbytes / 2 + (nbytes & 1);
   if (numocts > 0xFFFFFFFFu) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   ZQOCTET* data = (ZQOCTET*)rtxMemAlloc(pctxt, numocts);
   if (data == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);

   /* Character i is the high half of byte i / 2 when i is even.  An odd
      count is read as if a 0 stood in front: the first digit alone makes
      byte 0, the rest follow in pairs. */
   size_t odd = nbytes & 1;
   if (odd) data[0] = 0;
   for (size_t i = 0; i < nbytes; i++) {
      int v = rtxiHexValue(text[i]);
      if (v < 0) {
         rtxMemFreePtr(pctxt, data);
         return LOG_RTERRNEW(pctxt, RTXERR_INVALID_HEX);
      }
      size_t pos = i + odd;                /* position in the padded text */
      if (pos & 1) data[pos / 2] = (ZQOCTET)(data[pos / 2] | v);
      else data[pos / 2] = (ZQOCTET)(v << 4);
   }

   pvalue->numocts = (ZQUINT32)numocts;
   pvalue->data = data;
   return 0;
}

int rtxUTF8StrToDynHexStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text, ZQRTDynOctStr* pvalue)
{
   return rtxUTF8StrnToDynHexStr(pctxt, text, rtxUTF8LenBytes(text), pvalue);
}
