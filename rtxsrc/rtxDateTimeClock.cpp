/*
 * rtxDateTimeClock.cpp - date and time records to and from the system
 * clock.
 *
 * Only the re-entrant C library calls are used (localtime_r, gmtime_r,
 * mktime), and the process's environment and time zone are never touched,
 * so that contexts on several threads may convert at once.  A record with a
 * zone names its instant exactly, so it is converted by day-number
 * arithmetic in UTC; only a record without a zone needs the local rules
 * of mktime.
 */
#include "rtxDateTime.h"
#include "rtxDateTimePriv.h"

#include <limits.h>

namespace {

/* A time_t holding exactly secs (32 bits on some targets). */
inline bool fitsTimeT(ZQINT64 secs)
{
   return (ZQINT64)(time_t)secs == secs;
}

/* Whole seconds, truncated towards zero, when they fit an int. */
inline bool wholeSeconds(double second, int* psec)
{
   if (!(second > (double)INT_MIN - 1.0 && second < (double)INT_MAX + 1.0)) return false;
   *psec = (int)second;
   return true;
}

} // namespace

int rtxSetDateTime(ZQNumDateTime* pvalue, const struct tm* ptm)
{
   if (pvalue == 0 || ptm == 0) return RTXERR_INVALID_PARAM;
   ZQINT64 year = (ZQINT64)ptm->tm_year + 1900;
   if (year > INT32_MAX) return RTXERR_TOO_BIG;
   pvalue->year = (ZQINT32)year;
   pvalue->month = (ZQUINT8)((unsigned)ptm->tm_mon + 1u);   /* no overflow at INT_MAX */
   pvalue->day = (ZQUINT8)ptm->tm_mday;
   pvalue->hour = (ZQUINT8)ptm->tm_hour;
   pvalue->minute = (ZQUINT8)ptm->tm_min;
   pvalue->second = (ZQREAL)ptm->tm_sec;
   pvalue->tzFlag = 0;
   pvalue->tzOffset = 0;
   return 0;
}

int rtxSetLocalDateTime(ZQNumDateTime* pvalue, time_t t)
{
   if (pvalue == 0) return RTXERR_INVALID_PARAM;
   struct tm tm;
   /* The only failure is a year beyond the range of tm_year. */
   if (localtime_r(&t, &tm) == 0) return RTXERR_TOO_BIG;
   return rtxSetDateTime(pvalue, &tm);
}

int rtxSetUtcDateTime(ZQNumDateTime* pvalue, time_t t)
{
   if (pvalue == 0) return RTXERR_INVALID_PARAM;
   struct tm tm;
   if (gmtime_r(&t, &tm) == 0) return RTXERR_TOO_BIG;
   return rtxSetDateTime(pvalue, &tm);
}

int rtxGetCurrDateTime(ZQNumDateTime* pvalue)
{
   if (pvalue == 0) return RTXERR_INVALID_PARAM;
   /* A 32-bit time_t cannot hold the time after 2038: time() then fails. */
   time_t now = time(0);
   if (now == (time_t)-1) return RTXERR_FAILED;
   return rtxSetLocalDateTime(pvalue, now);
}

int rtxGetDateTime(const ZQNumDateTime* pvalue, time_t* pt)
{
   if (pvalue == 0 || pt == 0) return RTXERR_INVALID_PARAM;
   int sec;
   if (!wholeSeconds(pvalue->second, &sec)) return RTXERR_BAD_VALUE;

   if (pvalue->tzFlag) {
      ZQINT64 secs = rtxiDaysFromCivil(pvalue->year, pvalue->month, pvalue->day) * 86400
         + (ZQINT64)pvalue->hour * 3600 + (ZQINT64)pvalue->minute * 60 + sec
         - (ZQINT64)pvalue->tzOffset * 60;
      if (!fitsTimeT(secs)) return RTXERR_TOO_BIG;
      *pt = (time_t)secs;
      return 0;
   }

   ZQINT64 tmYear = (ZQINT64)pvalue->year - 1900;
   if (tmYear < INT_MIN) return RTXERR_TOO_BIG;
   struct tm tm = {};
   tm.tm_sec = sec;
   tm.tm_min = pvalue->minute;
   tm.tm_hour = pvalue->hour;
   tm.tm_mday = pvalue->day;
   tm.tm_mon = pvalue->month - 1;
   tm.tm_year = (int)tmYear;
   tm.tm_isdst = -1;
   /* mktime leaves the record alone when it fails, and a result of -1 is
      also a real second: a week day still at -1 tells the two apart. */
   tm.tm_wday = -1;
   time_t t = mktime(&tm);
   if (tm.tm_wday == -1) return RTXERR_TOO_BIG;
   *pt = t;
   return 0;
}
