/**
 * rtxDiag.h - diagnostic trace: messages and hex dumps that the run-time
 * prints only while tracing is on, for the context (RTXCTXT_DIAG) or for the
 * whole process (rtxSetGlobalDiag).
 *
 * A format that starts with '~' carries a level marker in its second
 * character: E/e error, W/w warning, I/i information, D/d debug.  The
 * context's diagLevel (0 errors .. 3 debug) selects the markers that pass;
 * above 3 every message passes, and calls without a context accept all four
 * levels.  An unmarked format always passes.  The marker is printed as part
 * of the message.
 *
 * \file
 * \ingroup diag
 */
#ifndef RTXDIAG_H
#define RTXDIAG_H

#include "rtxPrintStream.h"

ZQRT_BEGIN_DECLS

/* Trace levels stored in the context's diagLevel. */
#define RTXDIAG_ERROR   0   /**< trace level: errors only (messages marked ~E) */
#define RTXDIAG_WARNING 1   /**< trace level: warnings too (~W) */
#define RTXDIAG_INFO    2   /**< trace level: information too (~I) */
#define RTXDIAG_DEBUG   3   /**< trace level: everything (~D) */

/* ---- switches ---- */

/** True when the process-wide switch is on, or the context has RTXCTXT_DIAG. */
ZQRT_API ZQBOOL rtxDiagEnabled(ZQCTXT* pctxt);

/** Sets or clears the context's RTXCTXT_DIAG; returns what rtxDiagEnabled
   returned before the change.  A null context changes nothing. */
ZQRT_API ZQBOOL rtxSetDiag(ZQCTXT* pctxt, ZQBOOL value);

/** Sets the process-wide switch; returns its previous value. */
ZQRT_API ZQBOOL rtxSetGlobalDiag(ZQBOOL value);

/** Switches tracing on for the context and stores the level; returns the
   result of rtxSetDiag(pctxt, TRUE). */
ZQRT_API ZQBOOL rtxDiagSetTraceLevel(ZQCTXT* pctxt, ZQUINT8 level);

/** With diagLevel 0..2 true when level <= diagLevel, with 3 always true,
   above 3 false; true for a null context.  The switches are not looked at. */
ZQRT_API ZQBOOL rtxDiagTraceLevelEnabled(ZQCTXT* pctxt, ZQUINT8 level);

/* ---- trace output (only while tracing is on) ---- */

/** Levelled message to standard output (not flushed). */
ZQRT_API void rtxDiagPrint(ZQCTXT* pctxt, const char* fmtspec, ...) ZQRT_PRINTF_FMT(2, 3);

/** Levelled message through rtxDiagToStream. */
ZQRT_API void rtxDiagStream(ZQCTXT* pctxt, const char* fmtspec, ...) ZQRT_PRINTF_FMT(2, 3);

/** No test of the switches: the message goes through the print-stream
   routing (context, global, standard output and flush).  Returns 0. */
ZQRT_API int rtxDiagToStream(ZQCTXT* pctxt, const char* fmtspec, va_list arglist);

/** Hex dump to standard output / through the print stream (not filtered). */
/**@{*/
ZQRT_API void rtxDiagHexDump(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts);
ZQRT_API void rtxDiagStreamHexDump(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts);
/**@}*/

/** The characters one by one: to standard output followed by a newline, or
   through the print stream without one. */
/**@{*/
ZQRT_API void rtxDiagPrintChars(ZQCTXT* pctxt, const char* data, ZQSIZE nchars);
ZQRT_API void rtxDiagStreamPrintChars(ZQCTXT* pctxt, const char* data, ZQSIZE nchars);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXDIAG_H */
