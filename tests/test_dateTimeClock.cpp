// Date and time records to and from the system clock, in a process whose
// local time is Europe/Berlin (set here, before any test runs), so that
// both halves of the daylight-saving year are seen: records with a zone
// convert exactly whatever the season today, records without one follow
// the local rules.  Also the 32-bit time_t limit and threads converting at
// once.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <thread>
#include <vector>

#include "dateTimeTest.h"
#include "rtx.h"

using namespace dttest;

namespace {

/* The test sets its own zone; the library never does. */
const bool kBerlin = [] {
   setenv("TZ", "Europe/Berlin", 1);
   tzset();
   return true;
}();

/* Seconds since 1970 of a few UTC instants. */
const time_t kWinterNoonUtc = 979560000;   /* 2001-01-15T12:00:00Z */
const time_t kSummerNoonUtc = 995198400;   /* 2001-07-15T12:00:00Z */

void requireBerlin()
{
   ASSERT_TRUE(kBerlin);
   struct tm tm;
   ASSERT_NE(localtime_r(&kSummerNoonUtc, &tm), nullptr);
   ASSERT_EQ(tm.tm_hour, 14) << "Europe/Berlin is not installed (tzdata)";
   ASSERT_NE(localtime_r(&kWinterNoonUtc, &tm), nullptr);
   ASSERT_EQ(tm.tm_hour, 13);
}

} // namespace

TEST(DateTimeClock, FromClock)
{
   requireBerlin();
   ZQNumDateTime v = sentinel();
   EXPECT_EQ(rtxSetUtcDateTime(&v, kSummerNoonUtc + 1), 0);
   EXPECT_EQ(describe(v), "2001/7/15 12:0:1 z0,0");
   EXPECT_EQ(rtxSetLocalDateTime(&v, kSummerNoonUtc), 0);
   EXPECT_EQ(describe(v), "2001/7/15 14:0:0 z0,0");
   EXPECT_EQ(rtxSetLocalDateTime(&v, kWinterNoonUtc), 0);
   EXPECT_EQ(describe(v), "2001/1/15 13:0:0 z0,0");
   EXPECT_EQ(rtxSetUtcDateTime(&v, (time_t)-1), 0);
   EXPECT_EQ(describe(v), "1969/12/31 23:59:59 z0,0");

   struct tm tm = {};
   tm.tm_year = 101;
   tm.tm_mon = 9;
   tm.tm_mday = 26;
   tm.tm_hour = 21;
   tm.tm_min = 32;
   tm.tm_sec = 52;
   v = sentinel();
   EXPECT_EQ(rtxSetDateTime(&v, &tm), 0);
   EXPECT_EQ(describe(v), "2001/10/26 21:32:52 z0,0");
   /* A caller's fields are taken as they are, even at the ends of int. */
   tm.tm_mon = INT_MAX;
   EXPECT_EQ(rtxSetDateTime(&v, &tm), 0);
   EXPECT_EQ(v.month, 0);

   /* The current time: the local time between two readings of time(). */
   time_t before = time(nullptr);
   EXPECT_EQ(rtxGetCurrDateTime(&v), 0);
   time_t after = time(nullptr);
   ZQNumDateTime lo, hi;
   ASSERT_EQ(rtxSetLocalDateTime(&lo, before), 0);
   ASSERT_EQ(rtxSetLocalDateTime(&hi, after), 0);
   EXPECT_EQ(rtxDateTimeIsValid(&v), 1);
   EXPECT_LE(rtxCmpDateTime(&lo, &v), 0) << describe(v);
   EXPECT_LE(rtxCmpDateTime(&v, &hi), 0) << describe(v);

   EXPECT_EQ(rtxSetDateTime(nullptr, &tm), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxSetDateTime(&v, nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxSetLocalDateTime(nullptr, 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxSetUtcDateTime(nullptr, 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxGetCurrDateTime(nullptr), RTXERR_INVALID_PARAM);
}

/* With a zone the instant is exact in winter and in summer alike; without
   one the fields are Berlin's local time of that season. */
TEST(DateTimeClock, ToClockInBothSeasons)
{
   requireBerlin();
   struct { const char* text; time_t t; } cases[] = {
      { "2001-01-15T12:00:00Z", kWinterNoonUtc },
      { "2001-01-15T14:00:00+02:00", kWinterNoonUtc },
      { "2001-01-15T07:00:00.9-05:00", kWinterNoonUtc },
      { "2001-07-15T12:00:00Z", kSummerNoonUtc },
      { "2001-07-15T12:00:00+00:00", kSummerNoonUtc },
      { "2001-07-15T02:00:00-10:00", kSummerNoonUtc },
      { "2001-07-16T02:00:00+14:00", kSummerNoonUtc },
      { "1970-01-01T00:00:00Z", 0 },
      { "1969-12-31T23:59:59Z", -1 },
      { "2001-01-15T13:00:00", kWinterNoonUtc },     /* CET */
      { "2001-07-15T14:00:00", kSummerNoonUtc },     /* CEST */
   };
   for (auto& c : cases) {
      SCOPED_TRACE(c.text);
      ZQNumDateTime v = dt(c.text);
      time_t t = 12345;
      EXPECT_EQ(rtxGetDateTime(&v, &t), 0);
      EXPECT_EQ(t, c.t);
   }
   ZQNumDateTime v = dt("2001-01-15T12:00:00Z");
   time_t t = 12345;
   EXPECT_EQ(rtxGetDateTime(nullptr, &t), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxGetDateTime(&v, nullptr), RTXERR_INVALID_PARAM);
   v.second = NAN;
   EXPECT_EQ(rtxGetDateTime(&v, &t), RTXERR_BAD_VALUE);
   EXPECT_EQ(t, 12345);
}

/* A time_t of 32 bits ends at 2038-01-19T03:14:07Z (and starts at
   1901-12-13T20:45:52Z); beyond, the conversion is refused and the
   result left alone.  A 64-bit time_t holds every 32-bit year, but a year
   from a far time_t may still not fit the record's 32 bits. */
TEST(DateTimeClock, TimeTLimits)
{
   requireBerlin();
   const bool narrow = sizeof(time_t) == 4;
   struct { const char* text; long long t; bool fits32; } cases[] = {
      { "2038-01-19T03:14:07Z", 2147483647LL, true },
      { "2038-01-19T03:14:08Z", 2147483648LL, false },
      { "2038-01-19T04:14:08+01:00", 2147483648LL, false },
      { "1901-12-13T20:45:52Z", -2147483647LL - 1, true },
      { "1901-12-13T20:45:51Z", -2147483649LL, false },
      { "2100-01-01T00:00:00Z", 4102444800LL, false },
      { "2100-01-01T01:00:00", 4102444800LL, false },        /* local, CET */
      { "9999-12-31T23:59:59Z", 253402300799LL, false },
   };
   for (auto& c : cases) {
      SCOPED_TRACE(c.text);
      ZQNumDateTime v = dt(c.text);
      time_t t = 12345;
      if (narrow && !c.fits32) {
         EXPECT_EQ(rtxGetDateTime(&v, &t), RTXERR_TOO_BIG);
         EXPECT_EQ(t, 12345);
      }
      else {
         EXPECT_EQ(rtxGetDateTime(&v, &t), 0);
         EXPECT_EQ((long long)t, c.t);
         if (!v.tzFlag) continue;
         /* And back from the clock to the same instant. */
         ZQNumDateTime u = sentinel();
         EXPECT_EQ(rtxSetUtcDateTime(&u, t), 0);
         u.tzFlag = 1;
         u.tzOffset = 0;
         EXPECT_EQ(rtxCmpDateTime(&u, &v), 0) << describe(u);
      }
   }
   if (!narrow) {
      /* The year 2^31 still fits tm_year, but not the record. */
      ZQNumDateTime v = record(2147483647, 12, 31, 23, 59, 59, 1, 0);
      time_t t;
      ASSERT_EQ(rtxGetDateTime(&v, &t), 0);
      ZQNumDateTime u = sentinel();
      EXPECT_EQ(rtxSetUtcDateTime(&u, t), 0);
      EXPECT_EQ(describe(u), "2147483647/12/31 23:59:59 z0,0");
      EXPECT_EQ(rtxSetUtcDateTime(&u, t + 1), RTXERR_TOO_BIG);
      EXPECT_EQ(describe(u), "2147483647/12/31 23:59:59 z0,0");
   }
   /* The most negative year is beyond every time_t's reach through the
      local rules: refused, not wrapped. */
   ZQNumDateTime low = record(-2147483647 - 1, 1, 1);
   time_t t = 12345;
   EXPECT_EQ(rtxGetDateTime(&low, &t), RTXERR_TOO_BIG);
   EXPECT_EQ(t, 12345);
}

/* Several threads convert at once, each its own times: every result is
   its own, with no buffer shared between the calls. */
TEST(DateTimeClock, ThreadsConvertAtOnce)
{
   requireBerlin();
   const int kThreads = 4, kRounds = 300;
   std::vector<int> wrong(kThreads, 0);
   std::vector<std::thread> threads;
   for (int k = 0; k < kThreads; k++) {
      threads.emplace_back([k, &wrong] {
         for (int i = 0; i < kRounds; i++) {
            /* Spread over the seasons and the threads, 2001 to 2026: within
               a 32-bit time_t. */
            time_t t = kWinterNoonUtc + (time_t)(k * 3001 + i) * 86399;
            ZQNumDateTime local, utc;
            time_t back1 = 0, back2 = 0;
            if (rtxSetLocalDateTime(&local, t) != 0 || rtxSetUtcDateTime(&utc, t) != 0) {
               wrong[k]++;
               continue;
            }
            utc.tzFlag = 1;
            utc.tzOffset = 0;
            if (rtxGetDateTime(&local, &back1) != 0 || rtxGetDateTime(&utc, &back2) != 0
                || back1 != t || back2 != t)
               wrong[k]++;
         }
      });
   }
   for (auto& th : threads) th.join();
   for (int k = 0; k < kThreads; k++) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}
