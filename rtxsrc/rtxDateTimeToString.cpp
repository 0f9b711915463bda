/*
 * rtxDateTimeToString.cpp - date and time records to XML Schema text, and
 * the printers to standard output.
 *
 * Each formatter builds its whole text in a small local buffer first (the
 * longest, a date-time with an 11-character year, is 39 characters), then
 * copies it out when it fits with its NUL.  So a text is either written
 * whole or the buffer is left empty with a status: never cut short and
 * reported as a success.  A field out of range is written as ?? and makes
 * the result RTXERR_INVALID_FORMAT.
 */
#include "rtxDateTime.h"
#include "rtxDateTimePriv.h"

#include <stdio.h>
#include <string.h>

namespace {

struct Text {
   char s[48];
   size_t n = 0;
   bool badField = false;

   void put(char c) { s[n++] = c; }
   void put(const char* str)
   {
      size_t k = strlen(str);
      memcpy(s + n, str, k);
      n += k;
   }
   void put2(unsigned v)
   {
      s[n++] = (char)('0' + v / 10);
      s[n++] = (char)('0' + v % 10);
   }
   void placeholder(const char* str)
   {
      put(str);
      badField = true;
   }
};

inline bool monthOk(unsigned m) { return m >= 1 && m <= 12; }

/* MM, or ?? out of range. */
inline void putMonth(Text& t, unsigned month)
{
   if (monthOk(month)) t.put2(month);
   else t.placeholder("??");
}

/* The year with at least four digits and a - when negative; returns its
   number of digits. */
int putYear(Text& t, ZQINT32 year)
{
   ZQUINT32 v = year < 0 ? 0u - (ZQUINT32)year : (ZQUINT32)year;
   char digits[10];
   int k = 0;
   do {
      digits[k++] = (char)('0' + v % 10);
      v /= 10;
   } while (v != 0);
   if (year < 0) t.put('-');
   for (int i = k; i < 4; i++) t.put('0');
   int ndigits = k < 4 ? 4 : k;
   while (k > 0) t.put(digits[--k]);
   return ndigits;
}

/* Z, +hh:mm or -hh:mm; ??:?? after the sign beyond 14 hours. */
void putZone(Text& t, ZQINT32 offset)
{
   if (offset == 0) {
      t.put('Z');
      return;
   }
   t.put(offset < 0 ? '-' : '+');
   ZQINT64 mag = offset < 0 ? -(ZQINT64)offset : offset;
   if (mag > 840) {
      t.placeholder("??:??");
      return;
   }
   t.put2((unsigned)(mag / 60));
   t.put(':');
   t.put2((unsigned)(mag % 60));
}

/* ss and up to six fraction digits, rounded, trailing zeros dropped. */
void putSeconds(Text& t, double second)
{
   if (!(second >= 0.0 && second < 60.0)) {
      t.placeholder("??:??");
      return;
   }
   unsigned whole = (unsigned)second;
   t.put2(whole);
   double fraction = second - whole;
   if (!(fraction > 1e-8)) return;
   /* The decimal point is the locale's and may take several bytes: the six
      digits are the last six characters whatever it is. */
   char f[32];
   int len = snprintf(f, sizeof f, "%.6f", fraction);
   if (len < 8 || len >= (int)sizeof f) return;
   /* A fraction of .9999995 and above rounds up to 1.000000; it cannot
      carry into the seconds here, so it keeps the closest digits below. */
   const char* digits = f[0] == '1' ? "999999" : f + len - 6;
   size_t k = strlen(digits);
   while (k > 0 && digits[k - 1] == '0') k--;
   if (k == 0) return;
   t.put('.');
   memcpy(t.s + t.n, digits, k);
   t.n += k;
}

/* -MM-DD after the year; month and day out of range as ??. */
void putMonthDay(Text& t, const ZQNumDateTime* v)
{
   t.put('-');
   unsigned maxDay = 31;
   if (monthOk(v->month)) {
      t.put2(v->month);
      maxDay = (unsigned)rtxiDaysInMonth(v->year, v->month);
   }
   else t.placeholder("??");
   t.put('-');
   if (v->day >= 1 && v->day <= maxDay) t.put2(v->day);
   else t.placeholder("??");
}

/* hh:mm:ss[.fraction] and the zone when tzFlag is non-zero. */
void putTime(Text& t, const ZQNumDateTime* v)
{
   if (v->hour <= 23) t.put2(v->hour);
   else t.placeholder("??");
   t.put(':');
   if (v->minute <= 59) t.put2(v->minute);
   else t.placeholder("??");
   t.put(':');
   putSeconds(t, v->second);
   if (v->tzFlag) putZone(t, v->tzOffset);
}

/* Runs one formatter: the checks on the arguments, the buffer's smallest
   size and the year, then the text copied out whole or not at all. */
template <typename Body>
int format(const ZQNumDateTime* v, ZQUTF8CHAR* buffer, size_t bufsize, size_t minSize,
           int tooSmall, Body body)
{
   if (buffer != 0 && bufsize > 0) buffer[0] = 0;
   if (v == 0 || buffer == 0) return RTXERR_INVALID_PARAM;
   if (bufsize < minSize) return tooSmall;
   Text t;
   int stat = body(t, v, bufsize);
   if (stat != 0) return stat;
   if (t.n >= bufsize) return tooSmall;
   memcpy(buffer, t.s, t.n);
   buffer[t.n] = 0;
   return t.badField ? RTXERR_INVALID_FORMAT : (int)t.n;
}

/* The year first, alone: when it cannot be written the formatter stops
   there.  maxDigits 0 means no limit. */
inline int yearFirst(Text& t, ZQINT32 year, size_t bufsize, int maxDigits)
{
   int ndigits = putYear(t, year);
   if ((maxDigits != 0 && ndigits > maxDigits) || t.n >= bufsize) return RTXERR_BUFFER_OVERFLOW;
   return 0;
}

/* The date part: the year, stopping there when it does not fit, then
   -MM-DD; with the zone (when tzFlag is non-zero) for a date. */
template <bool withZone>
int dateBody(Text& t, const ZQNumDateTime* v, size_t bufsize)
{
   int stat = yearFirst(t, v->year, bufsize, 0);
   if (stat != 0) return stat;
   putMonthDay(t, v);
   if (withZone && v->tzFlag) putZone(t, v->tzOffset);
   return 0;
}

inline void gZone(Text& t, const ZQNumDateTime* v)
{
   if (v->tzFlag == 1) putZone(t, v->tzOffset);
}

} // namespace

int rtxGYearToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 5, RTXERR_OUT_OF_BOUNDS,
                 [](Text& t, const ZQNumDateTime* v, size_t size) {
      int stat = yearFirst(t, v->year, size, 4);
      if (stat == 0) gZone(t, v);
      return stat;
   });
}

int rtxGYearMonthToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 8, RTXERR_OUT_OF_BOUNDS,
                 [](Text& t, const ZQNumDateTime* v, size_t size) {
      int stat = yearFirst(t, v->year, size, 0);
      if (stat != 0) return stat;
      t.put('-');
      putMonth(t, v->month);
      gZone(t, v);
      return 0;
   });
}

int rtxGMonthToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 5, RTXERR_OUT_OF_BOUNDS,
                 [](Text& t, const ZQNumDateTime* v, size_t) {
      t.put("--");
      putMonth(t, v->month);
      gZone(t, v);
      return 0;
   });
}

int rtxGMonthDayToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 8, RTXERR_OUT_OF_BOUNDS,
                 [](Text& t, const ZQNumDateTime* v, size_t) {
      if (!monthOk(v->month)) t.placeholder("--?\?-??");   /* ?\? keeps ??- from reading as a trigraph */
      else {
         t.put("--");
         t.put2(v->month);
         if (v->day >= 1 && v->day <= (unsigned)rtxiDaysInMonthAnyYear(v->month)) {
            t.put('-');
            t.put2(v->day);
         }
         else t.placeholder("-??");
      }
      gZone(t, v);
      return 0;
   });
}

int rtxGDayToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 6, RTXERR_OUT_OF_BOUNDS,
                 [](Text& t, const ZQNumDateTime* v, size_t) {
      if (v->day >= 1 && v->day <= 31) {
         t.put("---");
         t.put2(v->day);
      }
      else t.placeholder("---??");
      gZone(t, v);
      return 0;
   });
}

int rtxDatePartToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 0, RTXERR_STRING_OVERFLOW, dateBody<false>);
}

int rtxDateToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 0, RTXERR_STRING_OVERFLOW, dateBody<true>);
}

int rtxTimeToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 9, RTXERR_STRING_OVERFLOW,
                 [](Text& t, const ZQNumDateTime* v, size_t) {
      putTime(t, v);
      return 0;
   });
}

int rtxDateTimeToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 0, RTXERR_STRING_OVERFLOW,
                 [](Text& t, const ZQNumDateTime* v, size_t size) {
      int stat = dateBody<false>(t, v, size);
      if (stat == 0) {
         t.put('T');
         putTime(t, v);
      }
      return stat;
   });
}

int rtxTimeZoneToString(const ZQNumDateTime* pvalue, ZQUTF8CHAR* buffer, size_t bufsize)
{
   return format(pvalue, buffer, bufsize, 7, RTXERR_STRING_OVERFLOW,
                 [](Text& t, const ZQNumDateTime* v, size_t) {
      if (v->tzFlag) putZone(t, v->tzOffset);
      return 0;
   });
}

/* ---- printers ------------------------------------------------------------ */

namespace {

void print(const char* name, const ZQNumDateTime* v,
           int (*toString)(const ZQNumDateTime*, ZQUTF8CHAR*, size_t))
{
   ZQUTF8CHAR text[100];
   text[0] = 0;
   toString(v, text, sizeof text);
   printf("%s  = '%s'\n", name != 0 ? name : "", (const char*)text);
}

} // namespace

void rtxPrintGYear(const char* name, const ZQNumDateTime* v) { print(name, v, rtxGYearToString); }
void rtxPrintGYearMonth(const char* name, const ZQNumDateTime* v) { print(name, v, rtxGYearMonthToString); }
void rtxPrintGMonth(const char* name, const ZQNumDateTime* v) { print(name, v, rtxGMonthToString); }
void rtxPrintGMonthDay(const char* name, const ZQNumDateTime* v) { print(name, v, rtxGMonthDayToString); }
void rtxPrintGDay(const char* name, const ZQNumDateTime* v) { print(name, v, rtxGDayToString); }
void rtxPrintDate(const char* name, const ZQNumDateTime* v) { print(name, v, rtxDateToString); }
void rtxPrintTime(const char* name, const ZQNumDateTime* v) { print(name, v, rtxTimeToString); }
void rtxPrintDateTime(const char* name, const ZQNumDateTime* v) { print(name, v, rtxDateTimeToString); }
