/*
 * rtxToken.cpp - the tokenizer that cuts its text in place, and the state
 * handling both tokenizers share.
 */
#include "rtxTokenPriv.h"

// Walks a text with a cursor, pStr, that moves toward pEnd while the state remembers the last
// token. Each step skips a run of delimiters, then scans to the next delimiter or the end, so
// adjacent delimiters give no empty tokens. The state must be started over a text before tokens
// are asked for, and the text and delimiter set must outlive it, as only their pointers are kept.
#define RTX_MODULE "rtxsrc/rtxToken"
#include "rtxErrPriv.h"

#include <string.h>

void rtxTokInit(ZQRTTokenCtxt* pTokCtxt, const char* pStr, ZQSIZE nbytes,
                const char* delimiters, ZQSIZE delimSize)
{
   RTX_ASSERT(pTokCtxt != 0 && delimiters != 0 && delimSize != 0);
   pTokCtxt->pStr = pStr;
   pTokCtxt->pEnd = pStr ? pStr + nbytes : 0;
   pTokCtxt->delimiters = delimiters;
   pTokCtxt->delimSize = delimSize;
   pTokCtxt->pLastToken = 0;
   pTokCtxt->lastTokenSize = 0;
   pTokCtxt->lastTokenAtEnd = FALSE;
}

ZQBOOL rtxTokIsWhiteSpace(ZQRTTokenCtxt* pTokCtxt, char ch)
{
   // The set is searched by length, so it needs no terminator and may contain a NUL byte.
   return memchr(pTokCtxt->delimiters, ch, pTokCtxt->delimSize) != 0;
}

const char* rtxTokSkipWhiteSpaces(ZQRTTokenCtxt* pTokCtxt)
{
   const char* p = pTokCtxt->pStr;
   if (p != 0)
      while (p < pTokCtxt->pEnd && rtxTokIsWhiteSpace(pTokCtxt, *p)) p++;
   pTokCtxt->pStr = p;
   return p;
}

const char* rtxTokScan(ZQRTTokenCtxt* pTokCtxt, const char** pTokEnd)
{
   const char* start = rtxTokSkipWhiteSpaces(pTokCtxt);
   if (start == 0 || start >= pTokCtxt->pEnd) return 0;
   const char* p = start;
   while (p < pTokCtxt->pEnd && !rtxTokIsWhiteSpace(pTokCtxt, *p)) p++;
   *pTokEnd = p;
   return start;
}

char* rtxTokGetFirst(ZQRTTokenCtxt* pTokCtxt, char* pStr, ZQSIZE nbytes,
                     const char* delimiters, ZQSIZE delimSize)
{
   rtxTokInit(pTokCtxt, pStr, nbytes, delimiters, delimSize);
   return rtxTokGetNext(pTokCtxt);
}

char* rtxTokGetNext(ZQRTTokenCtxt* pTokCtxt)
{
   if (pTokCtxt == 0) return 0;
   const char* end;
   const char* start = rtxTokScan(pTokCtxt, &end);
   // A token that reaches pEnd is refused because its terminator would be written outside the
   // text. With "a,b" and a comma, "a" is returned, then null; the cursor stays on "b", so further
   // calls give null again.
   if (start == 0 || end == pTokCtxt->pEnd) return (char*)rtxTokNone(pTokCtxt);

   /* The text came in writable through rtxTokGetFirst. */
   char* delim = (char*)end;
   *delim = '\0';
   pTokCtxt->pStr = end + 1;
   pTokCtxt->pLastToken = start;
   pTokCtxt->lastTokenSize = (ZQSIZE)(end - start);
   return (char*)start;
}
