/**
 * rtxPrintStream.h - print streams: a caller's callback that receives every
 * formatted output, per context or for the whole process, and the value
 * printers that write through them.
 *
 * Routing of rtxPrintToStream (and of rtxDiagToStream): the context's print
 * stream when the context has one, else the global g_PrintStream when it has
 * a callback, else standard output, flushed after each call.
 *
 * Value lines have the form "name = value"; nested structures sit between
 * "name {" and "}" lines, indented three blanks per level.  The indentation
 * of the stream printers is the context's `indent`, or a process-wide counter
 * for calls without a context.
 *
 * \file
 * \ingroup diag
 */
#ifndef RTXPRINTSTREAM_H
#define RTXPRINTSTREAM_H

#include <stdio.h>
#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Lets the compiler check the format and arguments of a printf-like
 * function: the format is argument fmtArg, the values start at firstArg. */
#if defined(__GNUC__)
#  define ZQRT_PRINTF_FMT(fmtArg, firstArg) \
      __attribute__((format(printf, fmtArg, firstArg)))
#else
#  define ZQRT_PRINTF_FMT(fmtArg, firstArg)
#endif

/** A print callback formats the argument list itself. */
typedef void (*ZQPrintCallback)(void* userData, const char* fmtspec, va_list arglist);

/** A print stream: the callback and the user data it receives.  A
 * context's record is allocated from the heap's system memory (it survives
 * a heap reset) and freed with the context. */
typedef struct ZQRTPrintStream {
   ZQPrintCallback callback;   /**< receives every formatted output */
   void* userData;             /**< passed to the callback as it is */
} ZQRTPrintStream;

/** A name/value pair of UTF-8 texts. */
typedef struct ZQUTF8NVP {
   const ZQUTF8CHAR* name;
   const ZQUTF8CHAR* value;
} ZQUTF8NVP;

/** The print stream used by calls without a context (or whose context has
   none).  Its callback is null until rtxSetGlobalPrintStream sets it. */
extern ZQRT_API ZQRTPrintStream g_PrintStream;

/* ---- print streams ---- */

/** Installs a print stream on the context (replacing one it had) and resets
   the context's indentation.  RTXERR_INVALID_PARAM for a null callback or
   context, RTXERR_NO_MEMORY when the record cannot be allocated; in both
   cases the previous print stream stays. */
ZQRT_API int rtxSetPrintStream(ZQCTXT* pctxt, ZQPrintCallback myCallback, void* pStrmInfo);

/** Sets the global print stream; a null callback is refused with
   RTXERR_INVALID_PARAM and changes nothing. */
ZQRT_API int rtxSetGlobalPrintStream(ZQPrintCallback myCallback, void* pStrmInfo);

/** Frees the context's print-stream record; RTXERR_INVALID_PARAM for a null
   context. */
ZQRT_API int rtxPrintStreamRelease(ZQCTXT* pctxt);

/** Ready-made callbacks: to standard output (user data ignored), and to the
   stdio FILE given as user data. */
/**@{*/
ZQRT_API void rtxPrintStreamToStdoutCB(void* pPrntStrmInfo, const char* fmtspec, va_list arglist);
ZQRT_API void rtxPrintStreamToFileCB(void* pPrntStrmInfo, const char* fmtspec, va_list arglist);
/**@}*/

/** Formats through the routing above; returns 0. */
ZQRT_API int rtxPrintToStream(ZQCTXT* pctxt, const char* fmtspec, ...) ZQRT_PRINTF_FMT(2, 3);

/* ---- value printers (the context may be null) ---- */

/** Print the indentation, then "name = value" and a newline: true or
 * false, the number in decimal, or the text between single quotes ('(null)'
 * for a null text). */
/**@{*/
ZQRT_API void rtxPrintToStreamBoolean(ZQCTXT* pctxt, const char* name, ZQBOOL value);
ZQRT_API void rtxPrintToStreamInteger(ZQCTXT* pctxt, const char* name, ZQINT32 value);
ZQRT_API void rtxPrintToStreamInt64(ZQCTXT* pctxt, const char* name, ZQINT64 value);
ZQRT_API void rtxPrintToStreamUnsigned(ZQCTXT* pctxt, const char* name, ZQUINT32 value);
ZQRT_API void rtxPrintToStreamUInt64(ZQCTXT* pctxt, const char* name, ZQUINT64 value);
ZQRT_API void rtxPrintToStreamCharStr(ZQCTXT* pctxt, const char* name, const char* cstring);
ZQRT_API void rtxPrintToStreamUTF8CharStr(ZQCTXT* pctxt, const char* name, const ZQUTF8CHAR* cstring);
/**@}*/
/** A negative nchars counts the characters up to the first 0 character;
   a null array prints nothing. */
ZQRT_API void rtxPrintToStreamUnicodeCharStr(ZQCTXT* pctxt, const char* name,
                                             const ZQUINT16* str, int nchars);
/** Up to 32 bytes inline as 0x..., more as a hex dump below the name. */
ZQRT_API void rtxPrintToStreamHexStr(ZQCTXT* pctxt, const char* name, ZQUINT32 numocts,
                                     const ZQOCTET* data);
/** "name.numocts = N", "name.data = " and a hex dump of the bytes below. */
ZQRT_API void rtxPrintToStreamHexBinary(ZQCTXT* pctxt, const char* name, ZQUINT32 numocts,
                                        const ZQOCTET* data);
/** Two lines, "name.name  = '...'" and "name.value = '...'" ('(null)' for a
 * null pair or text). */
ZQRT_API void rtxPrintToStreamNVP(ZQCTXT* pctxt, const char* name, const ZQUTF8NVP* pnvp);
/** Six significant digits ("%g"). */
ZQRT_API void rtxPrintToStreamReal(ZQCTXT* pctxt, const char* name, ZQREAL value);
/** "name = <null>". */
ZQRT_API void rtxPrintToStreamNull(ZQCTXT* pctxt, const char* name);
/** Copies a text file through the print stream; RTXERR_FILE_NOT_FOUND when
   it cannot be opened, else 0. */
ZQRT_API int rtxPrintToStreamFile(ZQCTXT* pctxt, const char* filename);

/* ---- structure and indentation ---- */

/** Prints the current indentation (blanks, no newline): the context's
 * indent, or the process-wide counter for a null context. */
ZQRT_API void rtxPrintToStreamIndent(ZQCTXT* pctxt);
/** Raise or lower that indentation by one level (three blanks; not below
 * 0). */
/**@{*/
ZQRT_API void rtxPrintToStreamIncrIndent(ZQCTXT* pctxt);
ZQRT_API void rtxPrintToStreamDecrIndent(ZQCTXT* pctxt);
/**@}*/
/** Prints the indentation, "name {" and a newline, then indents one level
 * more; CloseBrace indents one level less and prints "}". */
/**@{*/
ZQRT_API void rtxPrintToStreamOpenBrace(ZQCTXT* pctxt, const char* name);
ZQRT_API void rtxPrintToStreamCloseBrace(ZQCTXT* pctxt);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXPRINTSTREAM_H */
