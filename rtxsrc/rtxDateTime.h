/**
 * rtxDateTime.h - XML Schema dates and times (date, time, dateTime, gYear,
 * gYearMonth, gMonth, gMonthDay, gDay): parsing, validation, comparison,
 * conversion to and from the system clock, and formatting.
 *
 * Every type is held in one record, ZQNumDateTime; each parser and
 * formatter uses only the fields of its type (and the zone).  No function
 * takes a context or records an error: the result is a status, a count or
 * a length.  Nothing here keeps state, so every function may be called
 * from several threads at once (the clock conversions use the re-entrant
 * C library calls and never change the process's time zone).
 *
 * Years are signed: a leading - gives a negative year, and year 0 exists.
 * A year is a leap year when it is divisible by 4 and not by 100, or
 * divisible by 400, for negative years and year 0 alike.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXDATETIME_H
#define RTXDATETIME_H

#include <stddef.h>
#include <time.h>

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A numeric XSD date, time or date-time value; the types that use only
 * some fields (gYear, time, ...) leave the others as they are. */
typedef struct ZQNumDateTime {
   ZQINT32 year;        /**< signed year as written */
   ZQUINT8 month;       /**< 1-12 */
   ZQUINT8 day;         /**< 1-31 */
   ZQUINT8 hour;        /**< 0-23 */
   ZQUINT8 minute;      /**< 0-59 */
   ZQREAL  second;      /**< 0 to below 60, with fraction */
   ZQBOOL  tzFlag;      /**< 1 when a time zone is present */
   ZQINT32 tzOffset;    /**< zone offset from UTC in minutes, -840..840 (Z is 0) */
} ZQNumDateTime;

/** Days of January .. December in a common year. */
ZQRT_API extern const ZQINT8 gDaysInMonth[12];

/** \name Parsing
 * Each parser reads len bytes of text (no NUL needed and none looked for)
 * and stores the fields of its type, tzFlag and (with a zone) tzOffset
 * into *pvalue; other fields keep what they held.  The record is written
 * only on success.  Characters after the type's fixed part are read as a
 * zone; text after a zone is not examined.  Results:
 *
 *     >= 0                    characters consumed (g-types, zone) or 0
 *     RTXERR_NOT_INITIALIZED  null text
 *     RTXERR_INVALID_PARAM    null record
 *     RTXERR_INVALID_FORMAT   too short, or a wrong character where a digit,
 *                             -, :, T or a zone is expected
 *     RTXERR_BAD_VALUE        a well-formed field out of range, or a year
 *                             outside the 32-bit range
 *
 * A year is an optional - and a run of digits of any length. */
/**@{*/

/** [-]Y..Y [zone], at least 4 characters. */
ZQRT_API int rtxParseGYearString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** [-]Y..Y-MM [zone], at least 7 characters. */
ZQRT_API int rtxParseGYearMonthString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** `--MM` [zone], also `--MM--` when that is the whole text (4 consumed). */
ZQRT_API int rtxParseGMonthString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** `--MM-DD` [zone]; February 29 is always accepted. */
ZQRT_API int rtxParseGMonthDayString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** `---DD` [zone]. */
ZQRT_API int rtxParseGDayString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** [-]Y..Y-MM-DD [zone]; returns 0. */
ZQRT_API int rtxParseDateString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** hh:mm:ss[.f..] [zone]; returns 0. */
ZQRT_API int rtxParseTimeString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** date T time [zone]; returns 0. */
ZQRT_API int rtxParseDateTimeString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/** Z, +hh:mm or -hh:mm (at most 14:00); sets tzFlag and tzOffset and
   returns 1 or 6. */
ZQRT_API int rtxParseTimeZone(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue);
/**@}*/

/* ---- validation: 1 when valid, else 0 (also for a null record) ------------- */

/** Year 0..9999, month 1-12, day within the month of that year, zone
   offset within -840..840 when tzFlag is set. */
ZQRT_API int rtxDateIsValid(const ZQNumDateTime* pvalue);
/** Hour 0-23, minute 0-59, 0 <= second < 60, zone as above. */
ZQRT_API int rtxTimeIsValid(const ZQNumDateTime* pvalue);
/** Both the date and the time parts are valid. */
ZQRT_API int rtxDateTimeIsValid(const ZQNumDateTime* pvalue);

/* ---- comparison: -1, 0 or 1 as a is before, equal to or after b ---- */
/** Dates compare year, month, day; times compare hour, minute, and second
 * within 5e-7.  Neither looks at the zone.  Date-times compare the instants:
 * a record with tzFlag 1 is first moved to UTC; one without a zone is taken
 * as it is.  A null record comes before any record. */
/**@{*/
ZQRT_API int rtxCmpDate(const ZQNumDateTime* a, const ZQNumDateTime* b);
ZQRT_API int rtxCmpTime(const ZQNumDateTime* a, const ZQNumDateTime* b);
ZQRT_API int rtxCmpDateTime(const ZQNumDateTime* a, const ZQNumDateTime* b);
ZQRT_API int rtxCmpDate2(const ZQNumDateTime* a, ZQINT32 year, ZQUINT8 month,
                         ZQUINT8 day, ZQBOOL tzFlag, ZQINT32 tzOffset);
ZQRT_API int rtxCmpTime2(const ZQNumDateTime* a, ZQUINT8 hour, ZQUINT8 minute,
                         ZQREAL second, ZQBOOL tzFlag, ZQINT32 tzOffset);
ZQRT_API int rtxCmpDateTime2(const ZQNumDateTime* a, ZQINT32 year, ZQUINT8 month,
                             ZQUINT8 day, ZQUINT8 hour, ZQUINT8 minute,
                             ZQREAL second, ZQBOOL tzFlag, ZQINT32 tzOffset);
/**@}*/

/** \name The system clock
 * Records made from the clock have no zone (tzFlag 0).  Results 0, or
 *
 *     RTXERR_INVALID_PARAM  a null pointer
 *     RTXERR_TOO_BIG        the value does not fit the other side (a year
 *                           beyond 32 bits; a time outside time_t, which on
 *                           targets with a 32-bit time_t ends at
 *                           2038-01-19T03:14:07Z)
 *     RTXERR_BAD_VALUE      a second that is not a number or beyond 32 bits
 *     RTXERR_FAILED         the C library could not convert or read the clock
 *
 * and the output is written only on success. */
/**@{*/

/** year = tm_year + 1900, month = tm_mon + 1, day, hour, minute as they are,
   second = tm_sec. */
ZQRT_API int rtxSetDateTime(ZQNumDateTime* pvalue, const struct tm* ptm);
/** The local time of t (localtime_r). */
ZQRT_API int rtxSetLocalDateTime(ZQNumDateTime* pvalue, time_t t);
/** The UTC time of t (gmtime_r). */
ZQRT_API int rtxSetUtcDateTime(ZQNumDateTime* pvalue, time_t t);
/** The current local time. */
ZQRT_API int rtxGetCurrDateTime(ZQNumDateTime* pvalue);
/** The time_t of a record, whole seconds (the fraction dropped).  With a
   zone the fields are read in that zone, exactly; without one they are
   read as local time (mktime). */
ZQRT_API int rtxGetDateTime(const ZQNumDateTime* pvalue, time_t* pt);
/**@}*/

/* ---- formatting ---- */
/** Each writes NUL-terminated text into buffer (bufsize bytes) and returns
 * its length, or:
 *
 *     RTXERR_INVALID_PARAM    null record or buffer
 *     RTXERR_OUT_OF_BOUNDS    g-types: the buffer is below the type's
 *                             smallest size or the text does not fit
 *     RTXERR_STRING_OVERFLOW  the others: the same
 *     RTXERR_BUFFER_OVERFLOW  the year does not fit (gYear: more than four
 *                             digits)
 *     RTXERR_INVALID_FORMAT   a field out of range: the text is written with
 *                             ?? in its place
 *
 * On the other failures the buffer holds an empty text (when bufsize > 0).
 * Years have at least four digits (0800, -0044); two-digit fields are
 * zero-padded.  Seconds get their fraction rounded to at most six digits,
 * trailing zeros removed.  The g-types write the zone when tzFlag is 1,
 * the others when it is non-zero: Z for offset 0, else +hh:mm or -hh:mm.
 * Smallest buffers: gYear 5, gYearMonth 8, gMonth 5, gMonthDay 8, gDay 6,
 * time 9, zone 7. */
/**@{*/
ZQRT_API int rtxGYearToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
ZQRT_API int rtxGYearMonthToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
ZQRT_API int rtxGMonthToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
ZQRT_API int rtxGMonthDayToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
ZQRT_API int rtxGDayToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
/**@}*/
/** year-MM-DD, without the zone. */
ZQRT_API int rtxDatePartToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
/** The date, the time and the date-time, with the zone when tzFlag is set;
 * lengths and statuses as for the g-types above. */
/**@{*/
ZQRT_API int rtxDateToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
ZQRT_API int rtxTimeToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
ZQRT_API int rtxDateTimeToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);
/**@}*/
/** The zone alone; empty when tzFlag is 0. */
ZQRT_API int rtxTimeZoneToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize);

/* ---- printing to standard output ---- */
/** Print "<name>  = '<text>'" and a newline to standard output, the text
 * from the matching formatter (with its placeholders; empty when it fails
 * otherwise). */
/**@{*/
ZQRT_API void rtxPrintGYear(const char* name, const ZQNumDateTime* pvalue);
ZQRT_API void rtxPrintGYearMonth(const char* name, const ZQNumDateTime* pvalue);
ZQRT_API void rtxPrintGMonth(const char* name, const ZQNumDateTime* pvalue);
ZQRT_API void rtxPrintGMonthDay(const char* name, const ZQNumDateTime* pvalue);
ZQRT_API void rtxPrintGDay(const char* name, const ZQNumDateTime* pvalue);
ZQRT_API void rtxPrintDate(const char* name, const ZQNumDateTime* pvalue);
ZQRT_API void rtxPrintTime(const char* name, const ZQNumDateTime* pvalue);
ZQRT_API void rtxPrintDateTime(const char* name, const ZQNumDateTime* pvalue);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXDATETIME_H */
