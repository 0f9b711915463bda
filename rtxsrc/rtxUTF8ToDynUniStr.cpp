// rtxUTF8ToDynUniStr.cpp - UTF-8 text to a new array of 16-bit units on the
// context heap.
#define RTX_MODULE "rtxsrc/rtxUTF8ToDynUniStr"

#include "rtxUTF8.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"

#include <stdint.h>

extern "C" int rtxUTF8ToDynUniStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text,
                                  const ZQUINT16** punits, ZQUINT32* pnunits) {
   if (pctxt == nullptr) return RTXERR_INVALID_PARAM;
   if (text == nullptr || punits == nullptr || pnunits == nullptr)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   *punits = nullptr;
   *pnunits = 0;
   ZQSIZE nchars = rtxUTF8Len(text);
   if (nchars == 0 && text[0] != 0) {
      // The count is 0 only because a lead byte is invalid: let the
      // conversion name that byte rather than report a full array.
      int stat = rtxValidateUTF8(pctxt, text);
      if (stat < 0) return LOG_RTERR(pctxt, stat);
   }
   // At least one unit, so that an empty text still gets an array.
   size_t nalloc = (nchars > 0) ? nchars : 1;
   if (nalloc > SIZE_MAX / sizeof(ZQUINT16)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   ZQUINT16* units = (ZQUINT16*)rtxMemAlloc(pctxt, nalloc * sizeof(ZQUINT16));
   if (units == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   int stat = rtxUTF8ToUnicode(pctxt, text, units, nchars);
   if (stat < 0) {
      rtxMemFreePtr(pctxt, units);
      return LOG_RTERR(pctxt, stat);
   }
   *punits = units;
   *pnunits = (ZQUINT32)stat;
   return 0;
}
