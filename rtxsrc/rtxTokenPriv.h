/*
 * rtxTokenPriv.h - internal: the steps both tokenizers share.
 */
#ifndef RTXTOKENPRIV_H
#define RTXTOKENPRIV_H

#include "rtxToken.h"

/* Starts the state over a text; a null text gives a null end, so that
   nothing is left to read. */
void rtxTokInit(ZQRTTokenCtxt* pTokCtxt, const char* pStr, ZQSIZE nbytes,
                const char* delimiters, ZQSIZE delimSize);

/* Skips delimiters and finds the extent of the next token: its start is
   returned and *pTokEnd is set to the first delimiter after it, or to the
   end.  Null when nothing is left. */
const char* rtxTokScan(ZQRTTokenCtxt* pTokCtxt, const char** pTokEnd);

/* Sets and returns "no token". */
inline const char* rtxTokNone(ZQRTTokenCtxt* pTokCtxt)
{
   pTokCtxt->pLastToken = 0;
   pTokCtxt->lastTokenSize = 0;
   return 0;
}

#endif /* RTXTOKENPRIV_H */
