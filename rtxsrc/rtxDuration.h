/**
 * rtxDuration.h - durations: a signed count of milliseconds to and from the
 * XML Schema duration text (-P1DT2H3M4.005S).
 *
 * The calendar factors are fixed: a day is 24 hours, a month 30 days and a
 * year 12 months, so Y and M convert exactly only within those factors.
 * Values must fit 32 bits: at most 2147483647 ms, 2147483648 ms when
 * negative.  Neither function takes a context; both return their status.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXDURATION_H
#define RTXDURATION_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Writes the duration text of msecs and its NUL into buffer (every text
   fits in 20 bytes).  0; RTXERR_NOT_INITIALIZED for a null buffer;
   RTXERR_BUFFER_OVERFLOW when the text and its NUL do not fit bufsize,
   leaving an empty text (when bufsize is not 0) and never a part of one. */
ZQRT_API int rtxMSecsToDuration(ZQINT32 msecs, char* buffer, size_t bufsize);

/** Parses the NUL-terminated duration text in a buffer of bufsize bytes and
   stores its milliseconds, truncated toward zero, in *pmsecs (written only
   on success).  RTXERR_NOT_INITIALIZED for a null pointer,
   RTXERR_BUFFER_OVERFLOW when the text is not NUL-terminated within
   bufsize, RTXERR_INVALID_FORMAT for the syntax, the order of the fields or
   a field given twice, RTXERR_TOO_BIG when a value passes the limit. */
ZQRT_API int rtxDurationToMSecs(const char* text, size_t bufsize, ZQINT32* pmsecs);

ZQRT_END_DECLS

#endif /* RTXDURATION_H */
