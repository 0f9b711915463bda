/*
 * rtxPrintStream.cpp - print streams, their routing, and the value printers
 * that write through them.
 */
#include "rtxPrintStreamPriv.h"

#include <stdio.h>

#include "rtxFilePriv.h"
#include "rtxHexDump.h"
#include "rtxMemory.h"

#define RTX_MODULE "rtxsrc/rtxPrintStream"
#include "rtxErrPriv.h"

// The null callback is what sends rtxPrintStreamVPrint on to standard output. The record is shared
// by the whole process and is read and written here without a lock.
ZQRTPrintStream g_PrintStream = { nullptr, nullptr };

/* Indentation of the stream printers for calls without a context. */
static ZQUINT32 g_streamIndent = 0;

/* ---- print streams ---------------------------------------------------- */

int rtxSetPrintStream(ZQCTXT* pctxt, ZQPrintCallback myCallback, void* pStrmInfo)
{
   // A null context is answered with the bare code, since there is no context to log the error in;
   // a null callback is logged.
   if (pctxt == nullptr) return RTXERR_INVALID_PARAM;
   if (myCallback == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);

   /* The new record is taken before the old one is let go, so that a failed
      allocation leaves the context with the print stream it had. */
   ZQRTPrintStream* pstrm =
      static_cast<ZQRTPrintStream*>(rtxMemHeapSysAlloc(pctxt, sizeof(ZQRTPrintStream)));
   if (pstrm == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);

   // From here nothing can fail. The release frees only the old record, and the indentation
   // restarts at 0 so that output to the new stream does not inherit the depth reached on the old
   // one.
   rtxPrintStreamRelease(pctxt);
   pstrm->callback = myCallback;
   pstrm->userData = pStrmInfo;
   pctxt->pPrintStream = pstrm;
   pctxt->indent = 0;
   return 0;
}

int rtxSetGlobalPrintStream(ZQPrintCallback myCallback, void* pStrmInfo)
{
   // A null callback is refused because rtxPrintStreamVPrint reads it as "no global stream"; once
   // set, the global stream therefore cannot be cleared through this function.
   if (myCallback == nullptr) return RTXERR_INVALID_PARAM;
   g_PrintStream.callback = myCallback;
   g_PrintStream.userData = pStrmInfo;
   return 0;
}

// Only the record is freed; userData stays with whoever supplied it. Clearing the pointer makes a
// second release harmless and sends later output of this context to the global stream or standard
// output. A context without a record also returns 0.
int rtxPrintStreamRelease(ZQCTXT* pctxt)
{
   if (pctxt == nullptr) return RTXERR_INVALID_PARAM;
   if (pctxt->pPrintStream != nullptr) {
      rtxMemHeapSysFreePtr(pctxt, pctxt->pPrintStream);
      pctxt->pPrintStream = nullptr;
   }
   return 0;
}

void rtxPrintStreamToStdoutCB(void*, const char* fmtspec, va_list arglist)
{
   vprintf(fmtspec, arglist);
}

// The user data must be an open FILE. It is neither flushed nor closed here, so the caller must
// keep it open for as long as the stream is installed.
void rtxPrintStreamToFileCB(void* pPrntStrmInfo, const char* fmtspec, va_list arglist)
{
   vfprintf(static_cast<FILE*>(pPrntStrmInfo), fmtspec, arglist);
}

void rtxPrintStreamVPrint(ZQCTXT* pctxt, const char* fmtspec, va_list arglist)
{
   // A null format is dropped silently before any routing. Past this point exactly one branch uses
   // arglist, which matters because a va_list cannot be walked twice without a copy.
   if (fmtspec == nullptr) return;
   if (pctxt != nullptr && pctxt->pPrintStream != nullptr) {
      pctxt->pPrintStream->callback(pctxt->pPrintStream->userData, fmtspec, arglist);
   }
   else if (g_PrintStream.callback != nullptr) {
      g_PrintStream.callback(g_PrintStream.userData, fmtspec, arglist);
   }
   else {
      // Only this fallback flushes; a callback decides for itself when its output is written out.
      vfprintf(stdout, fmtspec, arglist);
      fflush(stdout);
   }
}

int rtxPrintToStream(ZQCTXT* pctxt, const char* fmtspec, ...)
{
   // The list is started and ended here, around the routing call, so a callback must not keep
   // arglist after it returns. The result is 0 whatever the callback did, since callbacks return
   // nothing.
   va_list arglist;
   va_start(arglist, fmtspec);
   rtxPrintStreamVPrint(pctxt, fmtspec, arglist);
   va_end(arglist);
   return 0;
}

/* ---- value printers ------------------------------------------------------ */

void rtxPrintToStreamBoolean(ZQCTXT* pctxt, const char* name, ZQBOOL value)
{
   rtxPrintToStream(pctxt, "%s = %s\n", name, value ? "true" : "false");
}

// Like the other value printers, this one makes a line through rtxPrintToStream and adds no
// indentation; callers that want it call rtxPrintToStreamIndent first.
void rtxPrintToStreamInteger(ZQCTXT* pctxt, const char* name, ZQINT32 value)
{
   rtxPrintToStream(pctxt, "%s = %d\n", name, static_cast<int>(value));
}

void rtxPrintToStreamInt64(ZQCTXT* pctxt, const char* name, ZQINT64 value)
{
   rtxPrintToStream(pctxt, "%s = %lld\n", name, static_cast<long long>(value));
}

void rtxPrintToStreamUnsigned(ZQCTXT* pctxt, const char* name, ZQUINT32 value)
{
   rtxPrintToStream(pctxt, "%s = %u\n", name, static_cast<unsigned>(value));
}

void rtxPrintToStreamUInt64(ZQCTXT* pctxt, const char* name, ZQUINT64 value)
{
   rtxPrintToStream(pctxt, "%s = %llu\n", name, static_cast<unsigned long long>(value));
}

void rtxPrintToStreamCharStr(ZQCTXT* pctxt, const char* name, const char* cstring)
{
   rtxPrintToStream(pctxt, "%s = '%s'\n", name, cstring != nullptr ? cstring : "(null)");
}

void rtxPrintToStreamUTF8CharStr(ZQCTXT* pctxt, const char* name, const ZQUTF8CHAR* cstring)
{
   rtxPrintToStreamCharStr(pctxt, name, reinterpret_cast<const char*>(cstring));
}

void rtxPrintToStreamUnicodeCharStr(ZQCTXT* pctxt, const char* name,
                                    const ZQUINT16* str, int nchars)
{
   // The null test comes before the counting loop, which would otherwise read through the pointer.
   // A negative nchars requires a terminating 0 character in the array.
   if (str == nullptr) return;
   if (nchars < 0) {
      nchars = 0;
      while (str[nchars] != 0) nchars++;
   }
   rtxPrintToStream(pctxt, "%s = '", name);
   // Each character is a separate trip through the routing, so a callback gets the line in many
   // pieces and must not treat one call as one line. The characters 0x41, 0xE9 arrive as "A" and
   // "0x00e9".
   for (int i = 0; i < nchars; i++) {
      if (str[i] >= 0x20 && str[i] <= 0x7e)
         rtxPrintToStream(pctxt, "%c", static_cast<char>(str[i]));
      else
         rtxPrintToStream(pctxt, "0x%04x", static_cast<unsigned>(str[i]));
   }
   rtxPrintToStream(pctxt, "'\n");
}

void rtxPrintToStreamHexStr(ZQCTXT* pctxt, const char* name, ZQUINT32 numocts,
                            const ZQOCTET* data)
{
   // The limit is inclusive: 32 bytes still go inline as 64 hex digits, 33 go to the dump.
   if (numocts > 32) {
      rtxPrintToStream(pctxt, "%s =\n", name);
      rtxHexDumpToStream(pctxt, data, numocts);
      return;
   }
   rtxPrintToStream(pctxt, "%s = 0x", name);
   // Null data skips the loop, leaving the bare 0x.
   for (ZQUINT32 i = 0; data != nullptr && i < numocts; i++)
      rtxPrintToStream(pctxt, "%02x", static_cast<unsigned>(data[i]));
   rtxPrintToStream(pctxt, "\n");
}

void rtxPrintToStreamHexBinary(ZQCTXT* pctxt, const char* name, ZQUINT32 numocts,
                               const ZQOCTET* data)
{
   rtxPrintToStream(pctxt, "%s.numocts = %u\n", name, static_cast<unsigned>(numocts));
   rtxPrintToStream(pctxt, "%s.data = \n", name);
   rtxHexDumpToStream(pctxt, data, numocts);
}

void rtxPrintToStreamNVP(ZQCTXT* pctxt, const char* name, const ZQUTF8NVP* pnvp)
{
   // The pair itself and each of its members may be null; every such case ends up as '(null)'.
   const char* nvpName = pnvp != nullptr ? reinterpret_cast<const char*>(pnvp->name) : nullptr;
   const char* nvpValue = pnvp != nullptr ? reinterpret_cast<const char*>(pnvp->value) : nullptr;
   rtxPrintToStream(pctxt, "%s.name  = '%s'\n", name, nvpName != nullptr ? nvpName : "(null)");
   rtxPrintToStream(pctxt, "%s.value = '%s'\n", name, nvpValue != nullptr ? nvpValue : "(null)");
}

void rtxPrintToStreamReal(ZQCTXT* pctxt, const char* name, ZQREAL value)
{
   // Rounds more coarsely than rtxPrintReal: 1234567 prints as 1.23457e+06 here and as 1234567
   // there.
   rtxPrintToStream(pctxt, "%s = %g\n", name, value);
}

void rtxPrintToStreamNull(ZQCTXT* pctxt, const char* name)
{
   rtxPrintToStream(pctxt, "%s = <null>\n", name);
}

int rtxPrintToStreamFile(ZQCTXT* pctxt, const char* filename)
{
   // A null filename is reported in the same way as a file that does not open.
   FILE* fp = filename != nullptr ? fopen(filename, "r") : nullptr;
   if (fp == nullptr) return RTXERR_FILE_NOT_FOUND;
   char piece[1024];
   // fgets keeps the newline and nothing is added to it, so a line longer than 1023 characters is
   // rejoined in the output. Passing the piece through "%s" keeps percent signs in the file from
   // being taken as format directives.
   while (fgets(piece, sizeof(piece), fp) != nullptr)
      rtxPrintToStream(pctxt, "%s", piece);
   // The status is read from the stream and so must come before fclose.
   int stat = rtxiFileReadStat(fp);
   fclose(fp);
   return stat;
}

/* ---- structure and indentation ----------------------------------------- */

void rtxPrintToStreamIndent(ZQCTXT* pctxt)
{
   // The counter chosen here must match the one the increment and decrement functions change: the
   // context's own when there is a context, even if its output goes to the global stream.
   ZQUINT32 n = pctxt != nullptr ? pctxt->indent : g_streamIndent;
   for (ZQUINT32 i = 0; i < n; i++) rtxPrintToStream(pctxt, " ");
}

void rtxPrintToStreamIncrIndent(ZQCTXT* pctxt)
{
   if (pctxt != nullptr) rtxPrintIndentUp(pctxt->indent);
   else rtxPrintIndentUp(g_streamIndent);
}

void rtxPrintToStreamDecrIndent(ZQCTXT* pctxt)
{
   if (pctxt != nullptr) rtxPrintIndentDown(pctxt->indent);
   else rtxPrintIndentDown(g_streamIndent);
}

// Pairs with rtxPrintToStreamCloseBrace on the same context; mixing null and non-null contexts
// would move two different counters.
void rtxPrintToStreamOpenBrace(ZQCTXT* pctxt, const char* name)
{
   rtxPrintToStreamIndent(pctxt);
   rtxPrintToStream(pctxt, "%s {\n", name);
   rtxPrintToStreamIncrIndent(pctxt);
}

void rtxPrintToStreamCloseBrace(ZQCTXT* pctxt)
{
   // The step back comes first so that the brace aligns with its opening line: opened at 3,
   // contents at 6, closed at 3.
   rtxPrintToStreamDecrIndent(pctxt);
   rtxPrintToStreamIndent(pctxt);
   rtxPrintToStream(pctxt, "}\n");
}
