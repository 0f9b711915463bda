// Date and time formatters: texts, placeholders and statuses; every text
// that is written is tried in a buffer one byte short of it, exactly its
// size and one byte more, and nothing past the buffer may be touched.
// Also the printers to standard output.
#include <gtest/gtest.h>

#include <locale.h>
#include <math.h>
#include <string>

#include "dateTimeTest.h"
#include "rtx.h"
#include "stdoutcapture.h"

using namespace dttest;

namespace {

struct FormatCase {
   FormatFn fn;
   ZQNumDateTime v;
   // The length leaves out the closing null, so "2001Z" is 5 although it needs a buffer of 6.
   int result;          /* length or status with a large buffer */
   const char* text;    /* the text written with it */
   // One byte short means room for the characters but not for the null. The status depends on
   // which step runs out. For rtxGYearToString, "2001" in 4 bytes is below the smallest size of 5,
   // giving OOB; "-0044" in 5 bytes passes that test but the year itself does not fit, giving BOV;
   // "2001Z" in 5 bytes fits the year but not the zone, giving OOB again.
   int oneShort;        /* status with a buffer one byte short of the text; 0:
                           not tried (below the smallest buffer already) */
};

// FMT stands for a field out of range, with question marks written in its place.
const int FMT = RTXERR_INVALID_FORMAT;
const int OOB = RTXERR_OUT_OF_BOUNDS;
const int SOV = RTXERR_STRING_OVERFLOW;
// BOV belongs to the year. It is not only a matter of the caller's buffer: rtxGYearToString
// returns it for 12345 even with 100 bytes, while rtxGYearMonthToString writes that year in full.
const int BOV = RTXERR_BUFFER_OVERFLOW;

/* (?\? in the texts keeps ?? from reading as a trigraph.) */

/* Runs fn with bufsize bytes inside a larger guarded block. */
int formatInto(FormatFn fn, const ZQNumDateTime& v, size_t bufsize, std::string* text)
{
   // bufsize must stay within these 128 bytes; the largest passed is 100, which leaves at least 28
   // guard bytes.
   ZQUTF8CHAR block[128];
   // The fill character occurs in none of the expected texts, so a stray write shows up, and a
   // text left without its null comes back with trailing # signs and fails the comparison.
   memset(block, '#', sizeof block);
   int r = fn(&v, block, bufsize);
   // The check starts at bufsize itself, so a null written one byte too far is caught: "2001" in 4
   // bytes would put it at block[4]. With a bufsize of 0 the whole block has to stay untouched.
   for (size_t i = bufsize; i < sizeof block; i++)
      EXPECT_EQ(block[i], '#') << "byte " << i << " past a buffer of " << bufsize;
   *text = bufsize > 0 ? std::string((const char*)block, strnlen((const char*)block, bufsize)) : "";
   return r;
}

// A row is run up to four times: with 100 bytes, then around its exact size. "2001-10" needs 8
// bytes, so it is tried with 7, 8 and 9.
void runTable(const FormatCase* cases, size_t n)
{
   for (size_t i = 0; i < n; i++) {
      const FormatCase& c = cases[i];
      // The checks sit in shared code, so a failure's line number does not tell the row; the trace
      // adds its index and record.
      SCOPED_TRACE("case " + std::to_string(i) + ": " + describe(c.v));
      std::string text;
      EXPECT_EQ(formatInto(c.fn, c.v, 100, &text), c.result);
      EXPECT_EQ(text, c.text);
      // Rows marked 0 cannot be tried at their exact size either. "Z" needs 2 bytes, but
      // rtxTimeZoneToString refuses fewer than 7, so even the exact size would fail.
      if (c.oneShort == 0) continue;
      size_t need = strlen(c.text) + 1;
      EXPECT_EQ(formatInto(c.fn, c.v, need - 1, &text), c.oneShort);
      EXPECT_EQ(text, "");
      // The exact size must be enough, and a spare byte must change nothing, which pins the size
      // test from both sides.
      for (size_t size : { need, need + 1 }) {
         EXPECT_EQ(formatInto(c.fn, c.v, size, &text), c.result) << "size " << size;
         EXPECT_EQ(text, c.text);
      }
   }
}

} // namespace

// Each g-type checks only the fields it writes: the rows put 0 in the others, such as month and
// day for a year, and still expect success.
TEST(DateTimeFormat, GTypes)
{
   // The arguments of record are year, month, day, hour, minute, second, zone flag and offset in
   // minutes, so 330 is 5 * 60 + 30 and prints as +05:30. A month and day carry no year, so
   // February is allowed 29 days even though day 30 is refused. The lowest year is written as a
   // difference because 2147483648 does not fit an int.
   const FormatCase cases[] = {
      { rtxGYearToString, record(2001, 0, 0), 4, "2001", OOB },
      { rtxGYearToString, record(800, 0, 0), 4, "0800", OOB },
      { rtxGYearToString, record(0, 0, 0), 4, "0000", OOB },
      { rtxGYearToString, record(-44, 0, 0), 5, "-0044", BOV },
      { rtxGYearToString, record(2001, 0, 0, 0, 0, 0, 1, 0), 5, "2001Z", OOB },
      { rtxGYearToString, record(2001, 0, 0, 0, 0, 0, 1, -300), 10, "2001-05:00", OOB },
      { rtxGYearToString, record(2001, 0, 0, 0, 0, 0, 2, -300), 4, "2001", OOB },   /* g-types: tzFlag 1 only */
      { rtxGYearToString, record(2001, 0, 0, 0, 0, 0, 1, 841), FMT, "2001+??:??", OOB },
      { rtxGYearToString, record(12345, 0, 0), BOV, "", 0 },
      { rtxGYearToString, record(-10000, 0, 0), BOV, "", 0 },

      { rtxGYearMonthToString, record(2001, 10, 0), 7, "2001-10", OOB },
      { rtxGYearMonthToString, record(12345, 1, 0, 0, 0, 0, 1, 60), 14, "12345-01+01:00", OOB },
      { rtxGYearMonthToString, record(-2147483647 - 1, 12, 0), 14, "-2147483648-12", OOB },
      { rtxGYearMonthToString, record(2001, 13, 0), FMT, "2001-??", OOB },
      { rtxGYearMonthToString, record(2001, 0, 0, 0, 0, 0, 1, 0), FMT, "2001-??Z", OOB },

      { rtxGMonthToString, record(0, 12, 0), 4, "--12", OOB },
      { rtxGMonthToString, record(0, 1, 0, 0, 0, 0, 1, 0), 5, "--01Z", OOB },
      { rtxGMonthToString, record(0, 0, 0), FMT, "--??", OOB },

      { rtxGMonthDayToString, record(0, 2, 29), 7, "--02-29", OOB },
      { rtxGMonthDayToString, record(0, 12, 31, 0, 0, 0, 1, 330), 13, "--12-31+05:30", OOB },
      { rtxGMonthDayToString, record(0, 2, 30), FMT, "--02-??", OOB },
      { rtxGMonthDayToString, record(0, 4, 0), FMT, "--04-??", OOB },
      { rtxGMonthDayToString, record(0, 13, 1), FMT, "--?\?-??", OOB },

      { rtxGDayToString, record(0, 0, 5), 5, "---05", OOB },
      { rtxGDayToString, record(0, 0, 31, 0, 0, 0, 1, -840), 11, "---31-14:00", OOB },
      { rtxGDayToString, record(0, 0, 0), FMT, "---??", OOB },
      { rtxGDayToString, record(0, 0, 32), FMT, "---??", OOB },
   };
   // The count must be taken here, where cases is still an array; inside runTable it is a pointer
   // and sizeof would give the pointer's size.
   runTable(cases, sizeof cases / sizeof cases[0]);
}

// rtxDatePartToString leaves the zone out even when the flag is set, while rtxDateToString writes
// it, and for flag 2 as well, unlike the g-types.
TEST(DateTimeFormat, Dates)
{
   // A day is judged against its month where the month is valid, so 1900-02-29 loses its day. With
   // month 0 there is no such limit, and day 31 is kept while 32 is not. An offset of -900 is past
   // -840: the sign stays and only the digits are replaced.
   const FormatCase cases[] = {
      { rtxDatePartToString, record(2001, 10, 26, 0, 0, 0, 1, 0), 10, "2001-10-26", SOV },
      { rtxDatePartToString, record(2000, 2, 29), 10, "2000-02-29", SOV },
      { rtxDatePartToString, record(1900, 2, 29), FMT, "1900-02-??", SOV },
      { rtxDatePartToString, record(2001, 0, 31), FMT, "2001-?\?-31", SOV },
      { rtxDatePartToString, record(2001, 13, 32), FMT, "2001-?\?-??", SOV },

      { rtxDateToString, record(2001, 10, 26, 0, 0, 0, 1, 0), 11, "2001-10-26Z", SOV },
      { rtxDateToString, record(-1, 1, 1, 0, 0, 0, 1, -300), 17, "-0001-01-01-05:00", SOV },
      { rtxDateToString, record(2001, 10, 26, 0, 0, 0, 2, 90), 16, "2001-10-26+01:30", SOV },
      { rtxDateToString, record(2001, 10, 26, 0, 0, 0, 1, -900), FMT, "2001-10-26-??:??", SOV },
      { rtxDateToString, record(2001, 10, 26), 10, "2001-10-26", SOV },
   };
   runTable(cases, sizeof cases / sizeof cases[0]);
}

// Fractions are rounded to six digits and trailing zeros dropped: 10.1234567 gives .123457, and
// 10.0000004 gives no fraction at all. Nothing is carried upwards, so 59.9999996 does not turn
// into second 60 or the next minute.
TEST(DateTimeFormat, TimesAndZones)
{
   const FormatCase cases[] = {
      { rtxTimeToString, record(0, 0, 0, 9, 5, 7.25, 1, 90), 17, "09:05:07.25+01:30", SOV },
      { rtxTimeToString, record(0, 0, 0, 9, 5, 7.0000000001), 8, "09:05:07", SOV },
      { rtxTimeToString, record(0, 0, 0, 0, 0, 0.5), 10, "00:00:00.5", SOV },
      { rtxTimeToString, record(0, 0, 0, 23, 59, 10.000001), 15, "23:59:10.000001", SOV },
      { rtxTimeToString, record(0, 0, 0, 23, 59, 10.0000004), 8, "23:59:10", SOV },
      { rtxTimeToString, record(0, 0, 0, 23, 59, 10.1234567), 15, "23:59:10.123457", SOV },
      /* A fraction that rounds to a whole second keeps the digits below. */
      { rtxTimeToString, record(0, 0, 0, 23, 59, 59.9999996), 15, "23:59:59.999999", SOV },
      { rtxTimeToString, record(0, 0, 0, 24, 5, 7), FMT, "??:05:07", SOV },
      { rtxTimeToString, record(0, 0, 0, 9, 60, 7), FMT, "09:??:07", SOV },
      { rtxTimeToString, record(0, 0, 0, 9, 5, 60.0), FMT, "09:05:??:??", SOV },
      { rtxTimeToString, record(0, 0, 0, 9, 5, -0.5), FMT, "09:05:??:??", SOV },
      { rtxTimeToString, record(0, 0, 0, 9, 5, NAN), FMT, "09:05:??:??", SOV },
      { rtxTimeToString, record(0, 0, 0, 9, 5, 7, 1, 841), FMT, "09:05:07+??:??", SOV },

      { rtxDateTimeToString, record(2001, 10, 26, 21, 32, 52), 19, "2001-10-26T21:32:52", SOV },
      { rtxDateTimeToString, record(2001, 10, 26, 21, 32, 52.5, 1, -300), 27,
        "2001-10-26T21:32:52.5-05:00", SOV },
      { rtxDateTimeToString, record(-2147483647 - 1, 12, 31, 23, 59, 59.999999, 1, -840), 39,
        "-2147483648-12-31T23:59:59.999999-14:00", SOV },
      { rtxDateTimeToString, record(2001, 13, 26, 21, 32, 52), FMT, "2001-?\?-26T21:32:52", SOV },
      { rtxDateTimeToString, record(2001, 10, 26, 25, 32, 52), FMT, "2001-10-26T??:32:52", SOV },

      { rtxTimeZoneToString, record(0, 0, 0, 0, 0, 0, 1, 0), 1, "Z", 0 },
      { rtxTimeZoneToString, record(0, 0, 0, 0, 0, 0, 1, 840), 6, "+14:00", SOV },
      { rtxTimeZoneToString, record(0, 0, 0, 0, 0, 0, 1, -1), 6, "-00:01", SOV },
      { rtxTimeZoneToString, record(0, 0, 0, 0, 0, 0, 1, -2147483647 - 1), FMT, "-??:??", SOV },
   };
   runTable(cases, sizeof cases / sizeof cases[0]);
}

/* The fraction is XSD text whatever the process's locale: Pashto writes
   its decimal point as U+066B, two bytes in UTF-8. */
TEST(DateTimeFormat, FractionIgnoresTheLocale)
{
   // Two spellings of one locale, since systems differ in how they name the encoding.
   const char* names[] = { "ps_AF.UTF-8", "ps_AF.utf8" };
   const char* found = nullptr;
   for (const char* n : names)
      if ((found = setlocale(LC_NUMERIC, n)) != nullptr) break;
   // The null test must come first: without a new locale the decimal point read next would be that
   // of the old one. A point of a single byte would not exercise the multi-byte case, so it skips
   // too.
   if (found == nullptr || strlen(localeconv()->decimal_point) < 2) {
      // The locale belongs to the whole process and would otherwise carry over into later tests.
      setlocale(LC_NUMERIC, "C");
      GTEST_SKIP() << "no locale with a multi-byte decimal point (localedef -i ps_AF -f UTF-8)";
   }
   std::string text;
   int r1 = formatInto(rtxTimeToString, record(0, 0, 0, 9, 5, 7.25, 1, 90), 100, &text);
   // The next call overwrites text, so the first result is kept aside.
   std::string t1 = text;
   // The rounding case is repeated here because it must find the fraction's digits behind a point
   // of two bytes.
   int r2 = formatInto(rtxDateTimeToString, record(2001, 10, 26, 21, 32, 59.9999996), 100, &text);
   // Restored before the checks, so that they and later tests run in the plain locale whatever the
   // outcome.
   setlocale(LC_NUMERIC, "C");
   EXPECT_EQ(r1, 17);
   EXPECT_EQ(t1, "09:05:07.25+01:30");
   EXPECT_EQ(r2, 26);
   EXPECT_EQ(text, "2001-10-26T21:32:59.999999");
}

/* Below the smallest size a formatter writes nothing but the empty text,
   even when the text itself would fit (a zone absent is an empty text). */
TEST(DateTimeFormat, SmallestBuffers)
{
   // Each smallest size is the shortest full text plus its null: 4 + 1 for a year, 8 + 1 for
   // hh:mm:ss, 6 + 1 for a numeric zone.
   struct { FormatFn fn; size_t smallest; int status; } cases[] = {
      { rtxGYearToString, 5, OOB }, { rtxGYearMonthToString, 8, OOB },
      { rtxGMonthToString, 5, OOB }, { rtxGMonthDayToString, 8, OOB },
      { rtxGDayToString, 6, OOB }, { rtxTimeToString, 9, SOV },
      { rtxTimeZoneToString, 7, SOV },
   };
   // The record has no zone, so each text takes its shortest form and fits the smallest size
   // exactly.
   ZQNumDateTime v = record(2001, 10, 26, 21, 32, 52);
   std::string text;
   for (auto& c : cases) {
      EXPECT_EQ(formatInto(c.fn, v, c.smallest - 1, &text), c.status) << c.smallest;
      EXPECT_EQ(text, "");
      // The test is for 0 or more because the absent zone is a success of length 0.
      EXPECT_GE(formatInto(c.fn, v, c.smallest, &text), 0) << c.smallest;
   }
   /* Date types: a year that does not fit stops them before anything else. */
   EXPECT_EQ(formatInto(rtxDateTimeToString, v, 4, &text), BOV);
   // Five bytes hold "2001" and its null, so the year passes and the part after it fails with the
   // other status.
   EXPECT_EQ(formatInto(rtxDateTimeToString, v, 5, &text), SOV);
   EXPECT_EQ(formatInto(rtxDateToString, v, 0, &text), BOV);
}

TEST(DateTimeFormat, NullArguments)
{
   // All formatters share one signature, so a single loop can hold them to the same rule.
   const FormatFn all[] = {
      rtxGYearToString, rtxGYearMonthToString, rtxGMonthToString, rtxGMonthDayToString,
      rtxGDayToString, rtxDatePartToString, rtxDateToString, rtxTimeToString,
      rtxDateTimeToString, rtxTimeZoneToString,
   };
   ZQNumDateTime v = record(2001, 10, 26);
   ZQUTF8CHAR buf[40] = "old";
   for (FormatFn fn : all) {
      EXPECT_EQ(fn(nullptr, buf, sizeof buf), RTXERR_INVALID_PARAM);
      // A size of 40 is claimed for the null buffer, enough for any of these texts, so the refusal
      // can only come from the pointer.
      EXPECT_EQ(fn(&v, nullptr, 40), RTXERR_INVALID_PARAM);
   }
}

TEST(DateTimeFormat, Printers)
{
   ZQNumDateTime v = record(2001, 10, 26, 21, 32, 52.5, 1, 60);
   ZQNumDateTime bad = record(2001, 13, 26, 21, 32, 52);
   // Capture has to start before the first print. No check stands between the prints, since gtest
   // writes its failure messages to standard output as well.
   StdoutCapture cap;
   rtxPrintGYear("y", &v);
   rtxPrintGYearMonth("ym", &v);
   rtxPrintGMonth("m", &v);
   rtxPrintGMonthDay("md", &v);
   rtxPrintGDay("d", &v);
   rtxPrintDate("date", &v);
   rtxPrintTime("time", &v);
   rtxPrintDateTime("dateTime", &v);
   // The printers ignore the formatter's error status and show the text with its question marks.
   rtxPrintDateTime("bad", &bad);
   // A null record still prints its name, with an empty value between the quotes.
   rtxPrintDate("none", nullptr);
   EXPECT_EQ(cap.take(),
             "y  = '2001+01:00'\n"
             "ym  = '2001-10+01:00'\n"
             "m  = '--10+01:00'\n"
             "md  = '--10-26+01:00'\n"
             "d  = '---26+01:00'\n"
             "date  = '2001-10-26+01:00'\n"
             "time  = '21:32:52.5+01:00'\n"
             "dateTime  = '2001-10-26T21:32:52.5+01:00'\n"
             "bad  = '2001-?\?-26T21:32:52'\n"
             "none  = ''\n");
}
