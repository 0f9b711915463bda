// Validation and comparison of date and time records, the move to UTC
// across month, year and leap-day ends, and two fixed-seed properties:
// date-time order agrees with a day-counting model, and valid records
// come back from their text equal.
#include <gtest/gtest.h>

#include <math.h>
#include <random>
#include <string>
#include <vector>

#include "dateTimeTest.h"
#include "rtx.h"

using namespace dttest;

TEST(DateTimeValid, Table)
{
   struct { ZQNumDateTime v; int date, time; } cases[] = {
      { record(2001, 10, 26, 21, 32, 52.5), 1, 1 },
      { record(0, 1, 1), 1, 1 },
      { record(9999, 12, 31, 23, 59, 59.999999), 1, 1 },
      { record(10000, 1, 1), 0, 1 },
      { record(-1, 1, 1), 0, 1 },
      { record(2001, 0, 1), 0, 1 },
      { record(2001, 13, 1), 0, 1 },
      { record(2001, 1, 0), 0, 1 },
      { record(2001, 1, 32), 0, 1 },
      { record(2001, 4, 31), 0, 1 },
      { record(2000, 2, 29), 1, 1 },
      { record(2004, 2, 29), 1, 1 },
      { record(1900, 2, 29), 0, 1 },
      { record(2001, 2, 29), 0, 1 },
      { record(2001, 1, 1, 0, 0, 0, 1, 840), 1, 1 },
      { record(2001, 1, 1, 0, 0, 0, 1, -840), 1, 1 },
      { record(2001, 1, 1, 0, 0, 0, 1, 841), 0, 0 },
      { record(2001, 1, 1, 0, 0, 0, 1, -841), 0, 0 },
      { record(2001, 1, 1, 0, 0, 0, 0, 99999), 1, 1 },    /* no zone: offset unused */
      { record(2001, 1, 1, 24, 0, 0), 1, 0 },
      { record(2001, 1, 1, 0, 60, 0), 1, 0 },
      { record(2001, 1, 1, 0, 0, 60.0), 1, 0 },
      { record(2001, 1, 1, 0, 0, -0.001), 1, 0 },
      { record(2001, 1, 1, 0, 0, NAN), 1, 0 },
   };
   for (auto& c : cases) {
      SCOPED_TRACE(describe(c.v));
      EXPECT_EQ(rtxDateIsValid(&c.v), c.date);
      EXPECT_EQ(rtxTimeIsValid(&c.v), c.time);
      EXPECT_EQ(rtxDateTimeIsValid(&c.v), c.date && c.time ? 1 : 0);
   }
   EXPECT_EQ(rtxDateIsValid(nullptr), 0);
   EXPECT_EQ(rtxTimeIsValid(nullptr), 0);
   EXPECT_EQ(rtxDateTimeIsValid(nullptr), 0);
}

TEST(DateTimeCompare, DatesAndTimesIgnoreTheZone)
{
   ZQNumDateTime a = record(2001, 10, 26, 10, 30, 10.0000001, 1, 120);
   ZQNumDateTime b = record(2001, 10, 26, 10, 30, 10.0, 1, -300);
   EXPECT_EQ(rtxCmpDate(&a, &b), 0);
   EXPECT_EQ(rtxCmpTime(&a, &b), 0);      /* within 5e-7 */
   struct { ZQNumDateTime x; int date, time; } cases[] = {
      { record(-2001, 10, 26, 10, 30, 10), -1, 0 },
      { record(2002, 1, 1, 9, 0, 0), 1, -1 },
      { record(2001, 11, 1, 10, 31, 0), 1, 1 },
      { record(2001, 10, 25, 10, 30, 10.000001), -1, 1 },
      { record(2001, 10, 27, 10, 30, 9.999999), 1, -1 },
   };
   for (auto& c : cases) {
      SCOPED_TRACE(describe(c.x));
      EXPECT_EQ(rtxCmpDate(&c.x, &b), c.date);
      EXPECT_EQ(rtxCmpDate(&b, &c.x), -c.date);
      EXPECT_EQ(rtxCmpTime(&c.x, &b), c.time);
      EXPECT_EQ(rtxCmpTime(&b, &c.x), -c.time);
      EXPECT_EQ(rtxCmpDate2(&c.x, b.year, b.month, b.day, 1, 0), c.date);
      EXPECT_EQ(rtxCmpTime2(&c.x, b.hour, b.minute, b.second, 0, 0), c.time);
   }
   EXPECT_EQ(rtxCmpDate(nullptr, &b), -1);
   EXPECT_EQ(rtxCmpTime(&b, nullptr), 1);
   EXPECT_EQ(rtxCmpDateTime(nullptr, nullptr), 0);
}

/* Records with a zone compare as instants: each pair below names the same
   instant, one step before and after it compare -1 and 1. */
TEST(DateTimeCompare, ZonesMoveToUtc)
{
   struct { const char* a; const char* b; } same[] = {
      { "2001-10-26T21:32:52+02:00", "2001-10-26T19:32:52Z" },
      { "2000-03-01T01:00:00+02:00", "2000-02-29T23:00:00Z" },     /* back over a leap day */
      { "2001-03-01T01:00:00+02:00", "2001-02-28T23:00:00Z" },
      { "1900-03-01T00:00:00+00:01", "1900-02-28T23:59:00Z" },
      { "2004-02-28T23:00:00-02:00", "2004-02-29T01:00:00Z" },     /* forward onto it */
      { "2004-02-29T23:00:00-02:00", "2004-03-01T01:00:00Z" },
      { "2001-01-01T00:30:00+01:00", "2000-12-31T23:30:00Z" },     /* year ends */
      { "2000-12-31T23:30:00-01:00", "2001-01-01T00:30:00Z" },
      { "2001-01-01T00:00:00+14:00", "2000-12-31T10:00:00Z" },
      { "2001-12-31T23:59:00-14:00", "2002-01-01T13:59:00Z" },
      { "0000-03-01T00:30:00+01:00", "0000-02-29T23:30:00Z" },     /* year 0 is a leap year */
      { "0000-01-01T00:00:00+00:01", "-0001-12-31T23:59:00Z" },
      { "2001-10-26T21:32:52+02:00", "2001-10-26T17:32:52-02:00" },
      { "2001-10-26T19:32:52", "2001-10-26T21:32:52+02:00" },      /* no zone: as it stands */
   };
   for (auto& c : same) {
      SCOPED_TRACE(std::string(c.a) + " / " + c.b);
      ZQNumDateTime a = dt(c.a), b = dt(c.b);
      EXPECT_EQ(rtxCmpDateTime(&a, &b), 0);
      EXPECT_EQ(rtxCmpDateTime(&b, &a), 0);
      ZQNumDateTime later = a;
      later.second += 1e-6;
      EXPECT_EQ(rtxCmpDateTime(&later, &b), 1);
      EXPECT_EQ(rtxCmpDateTime(&b, &later), -1);
      EXPECT_EQ(rtxCmpDateTime2(&later, b.year, b.month, b.day, b.hour, b.minute, b.second,
                                b.tzFlag, b.tzOffset), 1);
   }
   /* The copies are moved, not the records. */
   ZQNumDateTime a = dt("2000-03-01T01:00:00+02:00"), b = dt("2000-02-29T23:00:00Z");
   rtxCmpDateTime(&a, &b);
   EXPECT_EQ(describe(a), "2000/3/1 1:0:0 z1,120");
}

/* No overflow at the ends of the year range or with any offset, whatever
   the fields hold. */
TEST(DateTimeCompare, ExtremesDoNotOverflow)
{
   ZQNumDateTime top = dt("2147483647-12-31T23:59:59-14:00");
   ZQNumDateTime bottom = dt("-2147483648-01-01T00:00:00+14:00");
   EXPECT_EQ(rtxCmpDateTime(&top, &bottom), 1);
   EXPECT_EQ(rtxCmpDateTime(&bottom, &top), -1);
   ZQNumDateTime wild = record(2001, 1, 1, 0, 0, 0, 1, -2147483647 - 1);   /* about +4083 years */
   ZQNumDateTime y6000 = dt("6000-01-01T00:00:00Z");
   EXPECT_EQ(rtxCmpDateTime(&wild, &y6000), 1);
   wild.tzOffset = 2147483647;
   EXPECT_EQ(rtxCmpDateTime(&wild, &y6000), -1);
   /* Out-of-range fields are carried like any other: 2001-14-40 is
      2002-03-12. */
   ZQNumDateTime odd = record(2001, 14, 40, 48, 0, 0, 1, 0);
   ZQNumDateTime even = dt("2002-03-14T00:00:00Z");
   EXPECT_EQ(rtxCmpDateTime(&odd, &even), 0);
}

namespace {

/* Days from 0000-01-01 by counting whole years and months, the slow way. */
struct DayModel {
   std::vector<long long> yearStart;   /* index: year + 1 */
   DayModel()
   {
      long long d = -365;               /* year -1 has 365 days */
      for (int y = -1; y <= 10000; y++) {
         yearStart.push_back(d);
         bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
         d += leap ? 366 : 365;
      }
   }
   long long days(int y, int m, int d) const
   {
      long long n = yearStart[y + 1];
      for (int k = 1; k < m; k++) {
         bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
         n += (k == 2 && leap) ? 29 : gDaysInMonth[k - 1];
      }
      return n + d - 1;
   }
   /* Seconds in UTC, whole seconds of the record. */
   long long utc(const ZQNumDateTime& v) const
   {
      return days(v.year, v.month, v.day) * 86400 + v.hour * 3600 + v.minute * 60
         + (long long)v.second - (v.tzFlag ? v.tzOffset * 60 : 0);
   }
};

ZQNumDateTime randomValid(std::mt19937& rng)
{
   ZQNumDateTime v;
   v.year = (ZQINT32)(rng() % 10000);
   v.month = (ZQUINT8)(1 + rng() % 12);
   bool leap = (v.year % 4 == 0 && v.year % 100 != 0) || v.year % 400 == 0;
   int dim = v.month == 2 && leap ? 29 : gDaysInMonth[v.month - 1];
   /* Month ends are where the carries happen: favour them. */
   v.day = (ZQUINT8)((rng() & 1) ? dim - rng() % 2 : 1 + rng() % dim);
   v.hour = (ZQUINT8)(rng() % 24);
   v.minute = (ZQUINT8)(rng() % 60);
   /* Whole microseconds, as text carries them. */
   v.second = (double)(rng() % 60000000) / 1e6;
   v.tzFlag = (ZQBOOL)(rng() % 3 != 0);
   v.tzOffset = v.tzFlag ? (ZQINT32)(rng() % 1681) - 840 : 0;
   return v;
}

} // namespace

TEST(DateTimeCompare, OrderAgreesWithDayCountingModel)
{
   const unsigned seed = 20011026;
   SCOPED_TRACE("seed " + std::to_string(seed));
   std::mt19937 rng(seed);
   DayModel model;
   for (int i = 0; i < 3000 && !HasFailure(); i++) {
      ZQNumDateTime a = randomValid(rng), b = randomValid(rng);
      a.tzFlag = b.tzFlag = 1;
      if (i % 2) {
         /* Near each other: the same instant seen from another zone, give
            or take a second. */
         b = a;
         b.tzOffset = (ZQINT32)(rng() % 1681) - 840;
         long long t = model.utc(a) + b.tzOffset * 60 + (long long)(rng() % 3) - 1;
         long long d = t / 86400 - (t % 86400 < 0), s = t - d * 86400;
         if (d < 0 || d >= model.yearStart[10001]) continue;
         /* Back to fields: find the date of day d in the model. */
         int y = (int)(d / 366);
         while (y < 9999 && model.yearStart[y + 2] <= d) y++;
         int m = 1;
         while (m < 12 && model.days(y, m + 1, 1) <= d) m++;
         b.year = y;
         b.month = (ZQUINT8)m;
         b.day = (ZQUINT8)(d - model.days(y, m, 1) + 1);
         b.hour = (ZQUINT8)(s / 3600);
         b.minute = (ZQUINT8)(s / 60 % 60);
         b.second = (double)(s % 60) + (a.second - floor(a.second));
      }
      long long ta = model.utc(a), tb = model.utc(b);
      int want = ta < tb ? -1 : (ta > tb ? 1 : 0);
      if (want == 0) want = a.second - floor(a.second) < b.second - floor(b.second) - 5e-7 ? -1
                          : (a.second - floor(a.second) > b.second - floor(b.second) + 5e-7 ? 1 : 0);
      ASSERT_EQ(rtxCmpDateTime(&a, &b), want) << describe(a) << " vs " << describe(b);
   }
}

/* Valid records of every type are written and read back: the fields of
   the type and the zone come back equal, and the text read back writes
   the same text again. */
TEST(DateTimeCompare, ValidRecordsRoundTrip)
{
   struct Pair { FormatFn fmt; ParseFn parse; bool date, time; const char* name; };
   const Pair pairs[] = {
      { rtxGYearToString, rtxParseGYearString, false, false, "gYear" },
      { rtxGYearMonthToString, rtxParseGYearMonthString, false, false, "gYearMonth" },
      { rtxGMonthToString, rtxParseGMonthString, false, false, "gMonth" },
      { rtxGMonthDayToString, rtxParseGMonthDayString, false, false, "gMonthDay" },
      { rtxGDayToString, rtxParseGDayString, false, false, "gDay" },
      { rtxDateToString, rtxParseDateString, true, false, "date" },
      { rtxTimeToString, rtxParseTimeString, false, true, "time" },
      { rtxDateTimeToString, rtxParseDateTimeString, true, true, "dateTime" },
   };
   const unsigned seed = 4242;
   SCOPED_TRACE("seed " + std::to_string(seed));
   std::mt19937 rng(seed);
   for (int i = 0; i < 2000 && !HasFailure(); i++) {
      ZQNumDateTime v = randomValid(rng);
      ASSERT_EQ(rtxDateTimeIsValid(&v), 1) << describe(v);
      for (const Pair& p : pairs) {
         SCOPED_TRACE(std::string(p.name) + " " + describe(v));
         ZQUTF8CHAR text[64], again[64];
         int n = p.fmt(&v, text, sizeof text);
         ASSERT_GT(n, 0);
         ZQNumDateTime back = sentinel();
         int r = p.parse(text, (size_t)n, &back);
         ASSERT_GE(r, 0) << (const char*)text;
         if (r > 0) { EXPECT_EQ(r, n); }
         EXPECT_EQ(back.tzFlag, v.tzFlag);
         if (v.tzFlag) { EXPECT_EQ(back.tzOffset, v.tzOffset); }
         if (p.date) { EXPECT_EQ(rtxCmpDate(&back, &v), 0); }
         if (p.time) { EXPECT_EQ(rtxCmpTime(&back, &v), 0); }
         if (p.date && p.time) { EXPECT_EQ(rtxCmpDateTime(&back, &v), 0); }
         bool year = p.fmt == rtxGYearToString || p.fmt == rtxGYearMonthToString;
         bool month = p.fmt == rtxGYearMonthToString || p.fmt == rtxGMonthToString
            || p.fmt == rtxGMonthDayToString;
         bool day = p.fmt == rtxGMonthDayToString || p.fmt == rtxGDayToString;
         if (year) { EXPECT_EQ(back.year, v.year); }
         if (month) { EXPECT_EQ(back.month, v.month); }
         if (day) { EXPECT_EQ(back.day, v.day); }
         ASSERT_EQ(p.fmt(&back, again, sizeof again), n);
         EXPECT_STREQ((const char*)again, (const char*)text);
      }
   }
}
