/*
 * rtxErrPriv.h - internal: short forms for recording failures.
 *
 * A source file defines RTX_MODULE as its location text, e.g.
 *   #define RTX_MODULE "rtxsrc/rtxStream"
 * before it includes this header.  Then
 *   return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);   -- start a new record
 *   return LOG_RTERR(pctxt, stat);                  -- pass a failure up
 */
#ifndef RTXERRPRIV_H
#define RTXERRPRIV_H

#include "rtxError.h"

/* Texts of the statuses -1 .. -98: entry k is the text of status -(k + 1);
 * null where a status has no text. */
extern const char* const rtxiBuiltinStatusTexts[98];

/* The text that the first registered table serving status holds for it;
 * null when no table serves it or its entry is empty. */
const char* rtxiErrLookupText(int status);

/* The element-name stack joined with '.', in a new heap text; null when the
 * stack is empty or memory is short.  Records nothing. */
ZQUTF8CHAR* rtxiJoinElemNames(ZQCTXT* pctxt);

#define LOG_RTERR(pctxt, stat)    rtxErrSetData(pctxt, stat, RTX_MODULE, __LINE__)
#define LOG_RTERRNEW(pctxt, stat) rtxErrSetNewData(pctxt, stat, RTX_MODULE, __LINE__)

/* Run-time assertion: ends the process with the standard report. */
#define RTX_ASSERT(cond) \
   ((cond) ? (void)0 : rtxErrAssertionFailed(#cond, __LINE__, __FILE__))

#endif /* RTXERRPRIV_H */
