/*
 * rtxDateTimePriv.h - calendar arithmetic shared by the date and time
 * modules: leap years, month lengths and day numbers.
 *
 * Day numbers count days from 1970-01-01 in the proleptic Gregorian
 * calendar with a year 0, in 64 bits, so that every 32-bit year and every
 * carry from out-of-range fields stays exact on both ABIs.
 */
#ifndef RTXDATETIMEPRIV_H
#define RTXDATETIMEPRIV_H

#include "rtxDateTime.h"

static inline bool rtxiIsLeapYear(ZQINT64 year)
{
   /* C's remainder keeps the sign, so a zero test holds for negative years. */
   return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/* Days of month (1-12) in year. */
static inline int rtxiDaysInMonth(ZQINT64 year, unsigned month)
{
   return (month == 2 && rtxiIsLeapYear(year)) ? 29 : gDaysInMonth[month - 1];
}

/* Days of month (1-12) when no year is given: February has its leap day. */
static inline int rtxiDaysInMonthAnyYear(unsigned month)
{
   return month == 2 ? 29 : gDaysInMonth[month - 1];
}

/* Rounds towards minus infinity; b > 0. */
static inline ZQINT64 rtxiFloorDiv(ZQINT64 a, ZQINT64 b)
{
   ZQINT64 q = a / b;
   return (a % b != 0 && a < 0) ? q - 1 : q;
}

/* Day number of year-month-day.  month and day may lie outside their
   ranges: month 13 is January of the next year, day 0 the last day of the
   month before. */
static inline ZQINT64 rtxiDaysFromCivil(ZQINT64 year, ZQINT64 month, ZQINT64 day)
{
   ZQINT64 c = rtxiFloorDiv(month - 1, 12);
   year += c;
   ZQINT64 m = month - 1 - 12 * c + 1;     /* 1..12 */
   /* Years start in March here, so that the leap day ends a year. */
   ZQINT64 y = year - (m <= 2);
   ZQINT64 era = rtxiFloorDiv(y, 400);
   ZQINT64 yoe = y - era * 400;                               /* 0..399 */
   ZQINT64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;     /* 0..365 */
   ZQINT64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;       /* 0..146096 */
   return era * 146097 + doe - 719468 + (day - 1);
}

struct ZQRTCivilDate {
   ZQINT64 year;
   unsigned month;   /* 1..12 */
   unsigned day;     /* 1..31 */
};

static inline ZQRTCivilDate rtxiCivilFromDays(ZQINT64 z)
{
   z += 719468;
   ZQINT64 era = rtxiFloorDiv(z, 146097);
   ZQINT64 doe = z - era * 146097;                                     /* 0..146096 */
   ZQINT64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; /* 0..399 */
   ZQINT64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);               /* 0..365 */
   ZQINT64 mp = (5 * doy + 2) / 153;                                    /* 0..11 */
   ZQRTCivilDate d;
   d.day = (unsigned)(doy - (153 * mp + 2) / 5 + 1);
   d.month = (unsigned)(mp < 10 ? mp + 3 : mp - 9);
   d.year = yoe + era * 400 + (d.month <= 2);
   return d;
}

#endif /* RTXDATETIMEPRIV_H */
