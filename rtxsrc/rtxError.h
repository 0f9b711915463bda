/**
 * rtxError.h - error records, status staging, status texts and reports.
 *
 * \file
 * \ingroup context
 */
#ifndef RTXERROR_H
#define RTXERROR_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Status-text tables the process-wide registry holds. */
#define ZQ_K_MAXERRTABLES 5

/** One registered table of status texts: entry k is the text of status
 * start - k ("%s" takes the next parameter; a null entry has no text); it
 * serves the statuses s with end < s <= start. */
typedef struct ZQRTErrTableEntry {
   const char* const* texts;   /**< the texts (not copied: they live as long as the process) */
   ZQINT32 start;              /**< first (highest) status, e.g. -1 */
   ZQINT32 end;                /**< bound of the range, exclusive */
} ZQRTErrTableEntry;

/* ---- records ---- */

/** Registers the built-in status texts (-1 to -98) once per process; every
 * context initialisation calls it.  TRUE when it registered them, FALSE
 * when they were there already.  The registry is not locked: the first
 * context is initialised before other threads use the library. */
ZQRT_API ZQBOOL rtxErrInit(void);

/** Registers a table of status texts (see ZQRTErrTableEntry) for the
 * encoding-rule libraries' own statuses.  FALSE when ZQ_K_MAXERRTABLES
 * tables are registered already or this texts array is; the first table
 * whose range holds a status serves it.  Register before other threads
 * start. */
ZQRT_API ZQBOOL rtxErrAddErrorTableEntry(const char* const* texts, ZQINT32 start, ZQINT32 end);

/** Passes a failure up: adds the location (module, lineno) to the current
 * record, or starts one when the list has none.  The record keeps its first
 * status (status is only taken when it has none yet), takes over the
 * staged parameters, and the element path when it has none.  Locations
 * beyond ZQ_K_MAXERRSTKX are dropped.  Returns status, so that a call site
 * reads return rtxErrSetData(...).  module is not copied. */
ZQRT_API int  rtxErrSetData(ZQCTXT* pctxt, int status, const char* module, int lineno);

/** Records a new failure where it is detected: starts a record with status,
 * the staged parameters, the location and the element path.  Returns
 * status, or RTXERR_NO_MEMORY when no record can be had; the first such
 * failure of a run is still recorded in the record the list keeps in
 * reserve, later ones are returned unrecorded. */
ZQRT_API int  rtxErrSetNewData(ZQCTXT* pctxt, int status, const char* module, int lineno);

/** Appends a new zeroed record, from the heap, to the error list and
 * returns it; null when no memory is left. */
ZQRT_API ZQRTErrInfo* rtxErrNewNode(ZQCTXT* pctxt);

/** Stage a parameter for the text of the next recorded status: a heap copy
 * of the text ("(null)" for a null one; at most len bytes for the Strn
 * form), of the unread part of the message buffer (CtxtBuf), of a number in
 * decimal (%E for the double), or of the element path joined with "."
 * ("?" when the name stack is empty).  FALSE, staging nothing, when
 * ZQ_K_MAXERRPARMS parameters are staged already or no memory is left; the
 * text then shows "?" for the missing parameter. */
/**@{*/
ZQRT_API ZQBOOL rtxErrAddStrParm(ZQCTXT* pctxt, const char* errprm_p);
ZQRT_API ZQBOOL rtxErrAddStrnParm(ZQCTXT* pctxt, const char* errprm_p, size_t len);
ZQRT_API ZQBOOL rtxErrAddCtxtBufParm(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxErrAddIntParm(ZQCTXT* pctxt, ZQINT32 errParm);
ZQRT_API ZQBOOL rtxErrAddUIntParm(ZQCTXT* pctxt, ZQUINT32 errParm);
ZQRT_API ZQBOOL rtxErrAddInt64Parm(ZQCTXT* pctxt, ZQINT64 errParm);
ZQRT_API ZQBOOL rtxErrAddUInt64Parm(ZQCTXT* pctxt, ZQUINT64 errParm);
ZQRT_API ZQBOOL rtxErrAddDoubleParm(ZQCTXT* pctxt, ZQREAL errParm);
ZQRT_API ZQBOOL rtxErrAddElemNameParm(ZQCTXT* pctxt);
/**@}*/

/** Frees the parameter texts of one record and clears its parameter count
 * and status. */
ZQRT_API void rtxErrFreeNodeParms(ZQCTXT* pctxt, ZQRTErrInfo* pErrInfo);

/** rtxErrFreeNodeParms on every record and on the staged parameters. */
ZQRT_API void rtxErrFreeParms(ZQCTXT* pctxt);

/** Empties the error list: frees every record with its texts, the staged
 * parameters and the nodes of the name stack (not the names).  Call it
 * before a heap reset that would take the records away (rtxMemReset does
 * both). */
ZQRT_API void rtxErrReset(ZQCTXT* pctxt);

/** Removes the last errorsToReset records (the most recent first), with
 * their texts; 0 or less changes nothing.  Returns 0. */
ZQRT_API int  rtxErrResetLastErrors(ZQCTXT* pctxt, int errorsToReset);

/** Replaces the error list of pDestCtxt with copies of the records of
 * pSrcCtxt (statuses, locations, parameters and element paths; texts copied
 * into the destination's heap).  0, or RTXERR_NO_MEMORY (not recorded) with
 * the destination's list left empty. */
ZQRT_API int  rtxErrCopy(ZQCTXT* pDestCtxt, const ZQCTXT* pSrcCtxt);

/** The status of the first or of the last (current) record; 0 when the
 * list is empty. */
/**@{*/
ZQRT_API int  rtxErrGetFirstError(const ZQCTXT* pctxt);
ZQRT_API int  rtxErrGetLastError(const ZQCTXT* pctxt);
/**@}*/

/** Number of records in the error list. */
ZQRT_API ZQUINT32 rtxErrGetErrorCnt(const ZQCTXT* pctxt);

/** The context's status: 0 without records, the record's status with one,
 * RTXERR_MULTIPLE with two or more. */
ZQRT_API int  rtxErrGetStatus(const ZQCTXT* pctxt);

/** The run-time assertion's failure: prints "Run-time assertion '%s'
 * failed.  Line %d, File %s" and a new line to standard output and ends the
 * process with exit status -1.  Reserved for programming errors, never for
 * bad input. */
#if defined(__GNUC__)
__attribute__((noreturn))
#endif
ZQRT_API void rtxErrAssertionFailed(const char* conditionText, int lineNo, const char* fileName);

/* ---- texts and reports ---- */

/** Receives the error report of rtxErrLogUsingCB; its result is ignored. */
typedef int (*ZQErrLogCallback)(const char* text, void* cbArg_p);

/** Writes one record's message into bufp (bufsiz bytes, always
 * NUL-terminated when bufsiz is not 0): its status text with the parameters
 * in place of the "%s" placeholders ("?" where one is missing, extra ones
 * after the text), "normal completion status" for a status of 0 or more,
 * "unrecognized completion status" for one without text.  Text that does
 * not fit is cut.  Returns bufp. */
ZQRT_API char* rtxErrFmtMsg(ZQRTErrInfo* pErrInfo, char* bufp, size_t bufsiz);

/** Writes the report of all records into pbuf: per record "ERROR: Status
 * N", its message, "Element name: ..." when it has a path and "Stack
 * trace:" with one "  Module: M Line L" line per location, the most recent
 * first, each line ending in a new line.  A part that does not fit is left
 * out whole and ends the report.
 * Returns pbuf; null when pbuf is null or bufsiz is 0. */
ZQRT_API char* rtxErrGetTextBuf(ZQCTXT* pctxt, char* pbuf, size_t bufsiz);

/** The report of rtxErrGetTextBuf.  With pbuf and pbufsize given it is
 * written into pbuf (*pbufsize bytes).  Otherwise it is written into a new
 * heap block of 200 bytes plus, for each record, 100 times (its
 * locations + 2) and, with an element path, 20 plus the path's length;
 * its size is stored in *pbufsize when pbufsize is not null.  The caller
 * frees the block with rtxMemFreePtr (or leaves it to the heap).  Null when
 * no memory is left. */
ZQRT_API char* rtxErrGetText(ZQCTXT* pctxt, char* pbuf, size_t* pbufsize);

/** Prints one record to standard output: "ERROR: Status N", its message,
 * "Element name: ..." when it has a path, then "Stack trace:" followed on
 * the same line by the first of its "  Module: M, Line L" lines, the most
 * recent location first. */
ZQRT_API void rtxErrPrintElement(ZQRTErrInfo* pErrInfo);

/** rtxErrPrintElement for every record, the oldest first. */
ZQRT_API void rtxErrPrint(ZQCTXT* pctxt);

/** Calls cb with the report of rtxErrGetText (or "ERROR : no memory
 * available" when it cannot be built) and cbArg_p, then frees the records'
 * parameter texts and clears their statuses (the records stay).  The report stays in the heap until the next reset. */
ZQRT_API void rtxErrLogUsingCB(ZQCTXT* pctxt, ZQErrLogCallback cb, void* cbArg_p);

ZQRT_END_DECLS

#endif /* RTXERROR_H */
