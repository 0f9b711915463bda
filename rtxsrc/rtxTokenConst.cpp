/*
 * rtxTokenConst.cpp - the tokenizer that leaves its text unchanged.
 */
#include "rtxTokenPriv.h"

// Steps through a read-only text, reporting each token by start and length. Setup clears
// lastTokenAtEnd, so the caller's choice is stored after it and before the first scan. Every later
// call resumes from the saved cursor.
const char* rtxTokGetFirstConst(ZQRTTokenCtxt* pTokCtxt, const char* pStr,
                                ZQSIZE nbytes, const char* delimiters,
                                ZQSIZE delimSize, ZQSIZE* pTokLen,
                                ZQBOOL lastTokenAtEnd)
{
   rtxTokInit(pTokCtxt, pStr, nbytes, delimiters, delimSize);
   pTokCtxt->lastTokenAtEnd = lastTokenAtEnd;
   return rtxTokGetNextConst(pTokCtxt, pTokLen);
}

const char* rtxTokGetNextConst(ZQRTTokenCtxt* pTokCtxt, ZQSIZE* pTokLen)
{
   if (pTokLen != 0) *pTokLen = 0;
   if (pTokCtxt == 0) return 0;
   const char* end;
   const char* start = rtxTokScan(pTokCtxt, &end);
   if (start == 0 || (end == pTokCtxt->pEnd && !pTokCtxt->lastTokenAtEnd))
      return rtxTokNone(pTokCtxt);

   // The next scan skips this delimiter. For "a,,b" with a comma and lastTokenAtEnd set, the
   // cursor goes to 1, then to 4, and the third call finds nothing.
   pTokCtxt->pStr = end;                 /* stays on the delimiter */
   pTokCtxt->pLastToken = start;
   pTokCtxt->lastTokenSize = (ZQSIZE)(end - start);
   if (pTokLen != 0) *pTokLen = pTokCtxt->lastTokenSize;
   return start;
}
