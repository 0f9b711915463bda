// Durations: milliseconds to duration text and back.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <random>
#include <string>

#include "rtx.h"

namespace {

std::string toText(ZQINT32 ms)
{
   char buf[64];
   // The filler shows up in the result if the call forgets the terminator or leaves a gap, because
   // the returned string runs to the first zero byte.
   memset(buf, 'Z', sizeof(buf));
   EXPECT_EQ(rtxMSecsToDuration(ms, buf, sizeof(buf)), 0);
   return buf;
}

} // namespace

TEST(Duration, MSecsToText)
{
   struct { ZQINT32 ms; const char* text; } cases[] = {
      { 0, "PT0S" },
      { 1500, "PT1.500S" },
      { 5, "PT0.005S" },
      { 50, "PT0.050S" },
      { 100, "PT0.100S" },
      { 1005, "PT1.005S" },
      { 1050, "PT1.050S" },
      { 1000, "PT1S" },
      { -61000, "-PT1M1S" },
      { 60000, "PT1M" },
      { 3600000, "PT1H" },
      { 3601001, "PT1H1.001S" },
      { 3600001, "PT1H0.001S" },
      { 86400000, "P1D" },
      { 90000000, "P1DT1H" },
      { -86400001, "-P1DT0.001S" },
      { INT_MAX, "P24DT20H31M23.647S" },
      { INT_MIN, "-P24DT20H31M23.648S" },
   };
   for (auto& c : cases) EXPECT_EQ(toText(c.ms), c.text) << c.ms;

   EXPECT_EQ(rtxMSecsToDuration(5, nullptr, 10), RTXERR_NOT_INITIALIZED);
}

/* A buffer one byte short of the text and its NUL gets a status and an
   empty text, never a shortened duration; an exact fit succeeds.  Nothing
   past bufsize is touched. */
TEST(Duration, MSecsToTextBufferTooSmall)
{
   for (ZQINT32 ms : { 0, 1500, -2147483647, INT_MIN, 86400000 }) {
      const std::string full = toText(ms);
      char buf[64];
      for (size_t size : { (size_t)1, full.size() / 2, full.size() }) {
         memset(buf, 'Z', sizeof(buf));
         EXPECT_EQ(rtxMSecsToDuration(ms, buf, size), RTXERR_BUFFER_OVERFLOW) << ms << " " << size;
         EXPECT_EQ(buf[0], 0) << ms << " " << size;
         EXPECT_EQ(buf[size], 'Z') << ms << " " << size;
      }
      memset(buf, 'Z', sizeof(buf));
      EXPECT_EQ(rtxMSecsToDuration(ms, buf, 0), RTXERR_BUFFER_OVERFLOW);
      EXPECT_EQ(buf[0], 'Z');
      EXPECT_EQ(rtxMSecsToDuration(ms, buf, full.size() + 1), 0);
      EXPECT_EQ(std::string(buf), full);
   }
}

TEST(Duration, TextToMSecs)
{
   // The range ends at 2147483.647 s, just under 25 days, so a single year or month is well formed
   // but too big. Units must come in falling order and once each, a fraction is allowed only on
   // seconds, and T must be followed by at least one part.
   struct { const char* text; int stat; ZQINT32 ms; } cases[] = {
      { "P1D", 0, 86400000 },
      { "PT1.5S", 0, 1500 },
      { "-PT1M", 0, -60000 },
      { "+PT1M", 0, 60000 },
      { "PT0S", 0, 0 },
      { "P1DT1H", 0, 90000000 },
      { "PT1H2M3.004S", 0, 3723004 },
      { "PT0.0005S", 0, 0 },
      { "PT0.9999S", 0, 999 },
      { "-PT0.0019S", 0, -1 },
      { "PT2147483.647S", 0, INT_MAX },
      { "-PT2147483.648S", 0, INT_MIN },
      { "PT2147483.648S", RTXERR_TOO_BIG, 0 },
      /* the part below a millisecond counts against the limit, and is
         dropped only from a total within it */
      { "PT2147483.6470S", 0, INT_MAX },
      { "PT2147483.6469S", 0, INT_MAX - 1 },
      { "PT2147483.6471S", RTXERR_TOO_BIG, 0 },
      { "-PT2147483.6481S", RTXERR_TOO_BIG, 0 },
      { "-PT2147483.64799S", 0, INT_MIN + 1 },
      { "PT2147483647S", RTXERR_TOO_BIG, 0 },
      { "P24DT21H", RTXERR_TOO_BIG, 0 },
      { "P1Y", RTXERR_TOO_BIG, 0 },
      { "P1M", RTXERR_TOO_BIG, 0 },
      { "PT99999999999999999999H", RTXERR_TOO_BIG, 0 },
      { "P", RTXERR_INVALID_FORMAT, 0 },
      { "PT", RTXERR_INVALID_FORMAT, 0 },
      { "P1", RTXERR_INVALID_FORMAT, 0 },
      { "PT1", RTXERR_INVALID_FORMAT, 0 },
      { "P1H", RTXERR_INVALID_FORMAT, 0 },
      { "P1D1Y", RTXERR_INVALID_FORMAT, 0 },
      { "P1D1D", RTXERR_INVALID_FORMAT, 0 },
      { "PT1S1M", RTXERR_INVALID_FORMAT, 0 },
      { "PT1M1H", RTXERR_INVALID_FORMAT, 0 },
      { "PT1.5S1S", RTXERR_INVALID_FORMAT, 0 },
      { "PT1S2.5S", RTXERR_INVALID_FORMAT, 0 },
      { "PT1.S", RTXERR_INVALID_FORMAT, 0 },
      { "PT1.5", RTXERR_INVALID_FORMAT, 0 },
      { "PT1.5M", RTXERR_INVALID_FORMAT, 0 },
      { "P1DT", RTXERR_INVALID_FORMAT, 0 },
      { "PTS", RTXERR_INVALID_FORMAT, 0 },
      { "P1DX", RTXERR_INVALID_FORMAT, 0 },
      { "PT1HX", RTXERR_INVALID_FORMAT, 0 },
      { "-1D", RTXERR_INVALID_FORMAT, 0 },
      { "1D", RTXERR_INVALID_FORMAT, 0 },
      { "", RTXERR_INVALID_FORMAT, 0 },
      { "- P1D", RTXERR_INVALID_FORMAT, 0 },
      { "P-1D", RTXERR_INVALID_FORMAT, 0 },
      { " P1D", RTXERR_INVALID_FORMAT, 0 },
   };
   for (auto& c : cases) {
      ZQINT32 ms = 77;
      // The size passed counts the terminating zero, hence the + 1. The 77 set beforehand shows
      // that a failed parse leaves the result alone.
      EXPECT_EQ(rtxDurationToMSecs(c.text, strlen(c.text) + 1, &ms), c.stat) << c.text;
      EXPECT_EQ(ms, c.stat == 0 ? c.ms : 77) << c.text;
   }

   ZQINT32 ms = 77;
   EXPECT_EQ(rtxDurationToMSecs(nullptr, 10, &ms), RTXERR_NOT_INITIALIZED);
   EXPECT_EQ(rtxDurationToMSecs("PT1S", 10, nullptr), RTXERR_NOT_INITIALIZED);
   /* the text must end inside the buffer: five characters need six bytes,
      and nothing past the given size is read */
   const char five[5] = { 'P', 'T', '1', '0', 'S' };
   EXPECT_EQ(rtxDurationToMSecs(five, 5, &ms), RTXERR_BUFFER_OVERFLOW);
   EXPECT_EQ(rtxDurationToMSecs("PT10S", 5, &ms), RTXERR_BUFFER_OVERFLOW);
   EXPECT_EQ(rtxDurationToMSecs("PT10S", 0, &ms), RTXERR_BUFFER_OVERFLOW);
   EXPECT_EQ(ms, 77);
   // The sixth byte is the terminator, so this is the smallest size that works for PT10S.
   EXPECT_EQ(rtxDurationToMSecs("PT10S", 6, &ms), 0);
   EXPECT_EQ(ms, 10000);
}

/* Every text written for a millisecond count parses back to that count. */
TEST(Duration, RoundTrip)
{
   const unsigned seed = 1223;
   std::mt19937 rng(seed);
   for (int i = 0; i < 20000; i++) {
      ZQINT32 ms;
      switch (i % 4) {
      // The four draws cover different shapes of text: the full 32-bit range, up to 100 seconds
      // either side of zero with milliseconds, whole seconds without a fraction, and whole minutes
      // of both signs where the seconds part drops out.
      case 0: ms = (ZQINT32)rng(); break;
      case 1: ms = (ZQINT32)(rng() % 200000) - 100000; break;
      case 2: ms = (ZQINT32)(rng() % 1000) * 1000; break;
      default: ms = (ZQINT32)(rng() % 100) * 60000 * ((rng() % 2) ? 1 : -1); break;
      }
      std::string text = toText(ms);
      ZQINT32 back = 0;
      ASSERT_EQ(rtxDurationToMSecs(text.c_str(), text.size() + 1, &back), 0)
         << "seed " << seed << " ms " << ms << " text " << text;
      ASSERT_EQ(back, ms) << "seed " << seed << " text " << text;
   }
}
