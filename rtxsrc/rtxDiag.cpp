/*
 * rtxDiag.cpp - diagnostic trace switches, the level filter and the trace
 * functions.
 */
#include "rtxDiag.h"

#include <stdio.h>
#include <string.h>

#include "rtxDiagPriv.h"
#include "rtxHexDump.h"
#include "rtxPrintStreamPriv.h"

ZQBOOL rtxiDiagGlobal = FALSE;

ZQBOOL rtxDiagEnabled(ZQCTXT* pctxt)
{
   if (rtxiDiagGlobal) return TRUE;
   return (pctxt != nullptr && (pctxt->flags & RTXCTXT_DIAG) != 0) ? TRUE : FALSE;
}

ZQBOOL rtxSetDiag(ZQCTXT* pctxt, ZQBOOL value)
{
   ZQBOOL prev = rtxDiagEnabled(pctxt);
   if (pctxt != nullptr) {
      if (value) pctxt->flags |= RTXCTXT_DIAG;
      else pctxt->flags &= ~RTXCTXT_DIAG;
   }
   return prev;
}

ZQBOOL rtxSetGlobalDiag(ZQBOOL value)
{
   ZQBOOL prev = rtxiDiagGlobal;
   rtxiDiagGlobal = value ? TRUE : FALSE;
   return prev;
}

ZQBOOL rtxDiagSetTraceLevel(ZQCTXT* pctxt, ZQUINT8 level)
{
   ZQBOOL prev = rtxSetDiag(pctxt, TRUE);
   if (pctxt != nullptr) pctxt->diagLevel = level;
   return prev;
}

ZQBOOL rtxDiagTraceLevelEnabled(ZQCTXT* pctxt, ZQUINT8 level)
{
   if (pctxt == nullptr) return TRUE;
   if (pctxt->diagLevel > RTXDIAG_DEBUG) return FALSE;
   if (pctxt->diagLevel == RTXDIAG_DEBUG) return TRUE;
   return level <= pctxt->diagLevel ? TRUE : FALSE;
}

/* Level filter: a format that starts with '~' passes when its second
   character is one of the markers the level accepts.  The sets grow by one
   letter pair per level, so a level's set is a prefix of the debug set.
   A lone '~' passes: strchr finds the terminating NUL in any set. */
static bool diagPasses(ZQCTXT* pctxt, const char* fmtspec)
{
   if (fmtspec == nullptr) return false;
   if (fmtspec[0] != '~') return true;
   static const char kMarkers[] = "EeWwIiDd";
   unsigned level = pctxt != nullptr ? pctxt->diagLevel : RTXDIAG_DEBUG;
   if (level > RTXDIAG_DEBUG) return true;
   char accepted[sizeof(kMarkers)];
   size_t n = 2 * (level + 1);
   memcpy(accepted, kMarkers, n);
   accepted[n] = '\0';
   return strchr(accepted, fmtspec[1]) != nullptr;
}

void rtxDiagPrint(ZQCTXT* pctxt, const char* fmtspec, ...)
{
   if (!rtxDiagEnabled(pctxt) || !diagPasses(pctxt, fmtspec)) return;
   va_list arglist;
   va_start(arglist, fmtspec);
   vprintf(fmtspec, arglist);
   va_end(arglist);
}

void rtxDiagStream(ZQCTXT* pctxt, const char* fmtspec, ...)
{
   if (!rtxDiagEnabled(pctxt) || !diagPasses(pctxt, fmtspec)) return;
   va_list arglist;
   va_start(arglist, fmtspec);
   rtxDiagToStream(pctxt, fmtspec, arglist);
   va_end(arglist);
}

int rtxDiagToStream(ZQCTXT* pctxt, const char* fmtspec, va_list arglist)
{
   rtxPrintStreamVPrint(pctxt, fmtspec, arglist);
   return 0;
}

void rtxDiagHexDump(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts)
{
   if (rtxDiagEnabled(pctxt)) rtxHexDumpToFile(stdout, data, numocts);
}

void rtxDiagStreamHexDump(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts)
{
   if (rtxDiagEnabled(pctxt)) rtxHexDumpToStream(pctxt, data, numocts);
}

void rtxDiagPrintChars(ZQCTXT* pctxt, const char* data, ZQSIZE nchars)
{
   if (!rtxDiagEnabled(pctxt)) return;
   for (ZQSIZE i = 0; data != nullptr && i < nchars; i++) putchar(data[i]);
   putchar('\n');
}

void rtxDiagStreamPrintChars(ZQCTXT* pctxt, const char* data, ZQSIZE nchars)
{
   if (!rtxDiagEnabled(pctxt) || data == nullptr) return;
   for (ZQSIZE i = 0; i < nchars; i++) rtxPrintToStream(pctxt, "%c", data[i]);
}
