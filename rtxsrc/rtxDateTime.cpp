/*
 * rtxDateTime.cpp - the days-in-month table, validation and comparison of
 * date and time records.
 *
 * Date-times with a zone are compared in UTC.  The move to UTC carries
 * the minutes into hours and the hours into days, and then adds the days
 * as day numbers, in 64 bits: a single step for any offset, and no year
 * can overflow, whatever a caller left in the record.
 */
#include "rtxDateTime.h"
#include "rtxDateTimePriv.h"

const ZQINT8 gDaysInMonth[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

namespace {

inline bool zoneIsValid(const ZQNumDateTime* v)
{
   return !v->tzFlag || (v->tzOffset >= -840 && v->tzOffset <= 840);
}

template <typename T> inline int order(T a, T b)
{
   return a < b ? -1 : (a > b ? 1 : 0);
}

/* A null record comes first; 2 means both are there. */
inline int nullOrder(const void* a, const void* b)
{
   if (a == 0) return b == 0 ? 0 : -1;
   return b == 0 ? 1 : 2;
}

/* The fields a date-time comparison looks at, with a wide year. */
struct Instant {
   ZQINT64 year;
   unsigned month, day, hour, minute;
   double second;
};

int cmpDateFields(ZQINT64 ya, unsigned ma, unsigned da, ZQINT64 yb, unsigned mb, unsigned db)
{
   if (ya != yb) return order(ya, yb);
   if (ma != mb) return order(ma, mb);
   return order(da, db);
}

int cmpTimeFields(unsigned ha, unsigned mina, double sa, unsigned hb, unsigned minb, double sb)
{
   if (ha != hb) return order(ha, hb);
   if (mina != minb) return order(mina, minb);
   if (sa > sb + 5e-7) return 1;
   if (sa < sb - 5e-7) return -1;
   return 0;
}

/* The record's fields; with tzFlag 1 moved to UTC.  The second is never
   touched. */
Instant instantOf(const ZQNumDateTime* v)
{
   Instant r = { v->year, v->month, v->day, v->hour, v->minute, v->second };
   if (v->tzFlag != 1) return r;
   ZQINT64 m = (ZQINT64)v->minute - v->tzOffset;
   ZQINT64 carry = rtxiFloorDiv(m, 60);
   r.minute = (unsigned)(m - 60 * carry);
   ZQINT64 h = v->hour + carry;
   carry = rtxiFloorDiv(h, 24);
   r.hour = (unsigned)(h - 24 * carry);
   ZQRTCivilDate d = rtxiCivilFromDays(rtxiDaysFromCivil(v->year, v->month, v->day) + carry);
   r.year = d.year;
   r.month = d.month;
   r.day = d.day;
   return r;
}

} // namespace

int rtxDateIsValid(const ZQNumDateTime* v)
{
   if (v == 0) return 0;
   if (v->year < 0 || v->year > 9999) return 0;
   if (v->month < 1 || v->month > 12) return 0;
   if (v->day < 1 || v->day > rtxiDaysInMonth(v->year, v->month)) return 0;
   return zoneIsValid(v) ? 1 : 0;
}

int rtxTimeIsValid(const ZQNumDateTime* v)
{
   if (v == 0) return 0;
   if (v->hour > 23 || v->minute > 59) return 0;
   if (!(v->second >= 0.0 && v->second < 60.0)) return 0;   /* NaN too */
   return zoneIsValid(v) ? 1 : 0;
}

int rtxDateTimeIsValid(const ZQNumDateTime* v)
{
   return rtxDateIsValid(v) && rtxTimeIsValid(v);
}

int rtxCmpDate(const ZQNumDateTime* a, const ZQNumDateTime* b)
{
   int n = nullOrder(a, b);
   if (n != 2) return n;
   return cmpDateFields(a->year, a->month, a->day, b->year, b->month, b->day);
}

int rtxCmpTime(const ZQNumDateTime* a, const ZQNumDateTime* b)
{
   int n = nullOrder(a, b);
   if (n != 2) return n;
   return cmpTimeFields(a->hour, a->minute, a->second, b->hour, b->minute, b->second);
}

int rtxCmpDateTime(const ZQNumDateTime* a, const ZQNumDateTime* b)
{
   int n = nullOrder(a, b);
   if (n != 2) return n;
   Instant x = instantOf(a), y = instantOf(b);
   int r = cmpDateFields(x.year, x.month, x.day, y.year, y.month, y.day);
   return r != 0 ? r : cmpTimeFields(x.hour, x.minute, x.second, y.hour, y.minute, y.second);
}

namespace {

ZQNumDateTime makeRecord(ZQINT32 year, ZQUINT8 month, ZQUINT8 day, ZQUINT8 hour,
                         ZQUINT8 minute, ZQREAL second, ZQBOOL tzFlag, ZQINT32 tzOffset)
{
   ZQNumDateTime v;
   v.year = year;
   v.month = month;
   v.day = day;
   v.hour = hour;
   v.minute = minute;
   v.second = second;
   v.tzFlag = tzFlag;
   v.tzOffset = tzOffset;
   return v;
}

} // namespace

int rtxCmpDate2(const ZQNumDateTime* a, ZQINT32 year, ZQUINT8 month, ZQUINT8 day,
                ZQBOOL tzFlag, ZQINT32 tzOffset)
{
   ZQNumDateTime b = makeRecord(year, month, day, 0, 0, 0.0, tzFlag, tzOffset);
   return rtxCmpDate(a, &b);
}

int rtxCmpTime2(const ZQNumDateTime* a, ZQUINT8 hour, ZQUINT8 minute, ZQREAL second,
                ZQBOOL tzFlag, ZQINT32 tzOffset)
{
   ZQNumDateTime b = makeRecord(0, 1, 1, hour, minute, second, tzFlag, tzOffset);
   return rtxCmpTime(a, &b);
}

int rtxCmpDateTime2(const ZQNumDateTime* a, ZQINT32 year, ZQUINT8 month, ZQUINT8 day,
                    ZQUINT8 hour, ZQUINT8 minute, ZQREAL second, ZQBOOL tzFlag,
                    ZQINT32 tzOffset)
{
   ZQNumDateTime b = makeRecord(year, month, day, hour, minute, second, tzFlag, tzOffset);
   return rtxCmpDateTime(a, &b);
}
