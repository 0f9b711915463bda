// Date and time parsers: every type against a table of texts, results and
// the fields stored, each text read from a block of exactly its length.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "dateTimeTest.h"
#include "rtx.h"

using namespace dttest;

namespace {

// One row of a table. The text must not be null, because runTable builds a std::string from it,
// and it ends at its first NUL, so a row cannot hold an embedded zero byte.
struct ParseCase {
   ParseFn fn;
   const char* text;
   // On success this is the number of bytes used for the parsers that can stop inside a text (the
   // g-types and the zone), and 0 for date, time and dateTime. On failure it is the error code.
   int result;
   // Fields that a parser does not store keep the sentinel's 77 or 7777, so "2001/77/77 77:77:77
   // z0,7777" says that the year was set and that month, day, time and zone offset were not
   // touched.
   const char* fields;   /* describe() of the record; null: left as it was */
};

// The text has the wrong shape: a missing digit, a wrong separator or a stray character, as in
// "2001-1-01".
const int FMT = RTXERR_INVALID_FORMAT;
// The shape is right but a number is out of range, as month 13 in "2001-13-01". Keeping the two
// codes apart in the tables also pins down which check comes first.
const int BAD = RTXERR_BAD_VALUE;

// Runs each row on its own record. The checks are EXPECTs, so a failing row does not hide the rows
// after it.
void runTable(const ParseCase* cases, size_t n)
{
   for (size_t i = 0; i < n; i++) {
      const ParseCase& c = cases[i];
      // The rows share the same two check lines, so only this trace tells which text failed.
      SCOPED_TRACE(std::string("text '") + c.text + "'");
      // A fresh record for each row, so that nothing stored by an earlier row can pass for a
      // result of this one.
      ZQNumDateTime v = sentinel();
      EXPECT_EQ(parseExact(c.fn, c.text, &v), c.result);
      // A null in the table demands an untouched record, not just an error code: "2001+15:00" has
      // a good year before its bad zone, and even that year must not be stored.
      EXPECT_EQ(describe(v), c.fields ? c.fields : describe(sentinel()));
   }
}

} // namespace

TEST(DateTimeParse, GYearAndGYearMonth)
{
   // The result counts the zone too: "2001+14:00 and more" gives 4 + 6 = 10 and leaves the rest
   // unread. What follows the year directly must still be a zone, so "2001X" is refused. Offsets
   // are signed minutes, so -05:00 is -(5 * 60) = -300.
   const ParseCase cases[] = {
      { rtxParseGYearString, "2001", 4, "2001/77/77 77:77:77 z0,7777" },
      { rtxParseGYearString, "2001Z", 5, "2001/77/77 77:77:77 z1,0" },
      { rtxParseGYearString, "2001-05:00", 10, "2001/77/77 77:77:77 z1,-300" },
      { rtxParseGYearString, "2001+14:00 and more", 10, "2001/77/77 77:77:77 z1,840" },
      { rtxParseGYearString, "-0044", 5, "-44/77/77 77:77:77 z0,7777" },
      { rtxParseGYearString, "0000", 4, "0/77/77 77:77:77 z0,7777" },
      { rtxParseGYearString, "200", FMT, 0 },
      { rtxParseGYearString, "2001X", FMT, 0 },
      { rtxParseGYearString, "2001+1:00", FMT, 0 },
      { rtxParseGYearString, "2001+15:00", BAD, 0 },
      /* The 32-bit range, and one past it either way. */
      { rtxParseGYearString, "2147483647", 10, "2147483647/77/77 77:77:77 z0,7777" },
      { rtxParseGYearString, "-2147483648", 11, "-2147483648/77/77 77:77:77 z0,7777" },
      { rtxParseGYearString, "2147483648", BAD, 0 },
      { rtxParseGYearString, "-2147483649", BAD, 0 },
      { rtxParseGYearString, "99999999999999999999Z", BAD, 0 },
      { rtxParseGYearString, "0000000000002001", 16, "2001/77/77 77:77:77 z0,7777" },

      { rtxParseGYearMonthString, "2001-10", 7, "2001/10/77 77:77:77 z0,7777" },
      { rtxParseGYearMonthString, "2001-12+01:00", 13, "2001/12/77 77:77:77 z1,60" },
      { rtxParseGYearMonthString, "-12345-01Z", 10, "-12345/1/77 77:77:77 z1,0" },
      { rtxParseGYearMonthString, "2001-13", BAD, 0 },
      { rtxParseGYearMonthString, "2001-00", BAD, 0 },
      { rtxParseGYearMonthString, "2001/10", FMT, 0 },
      { rtxParseGYearMonthString, "2001-1Z", FMT, 0 },
      { rtxParseGYearMonthString, "123456-1", FMT, 0 },    /* text ends inside MM */
      { rtxParseGYearMonthString, "2001-1", FMT, 0 },
   };
   // The row count comes from the array itself, so a new row needs no other change.
   runTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(DateTimeParse, GMonthGMonthDayGDay)
{
   // Without a year, February may have 29 days but not 30. "--12--" is accepted with 4, so the two
   // closing hyphens are not counted. In "--01-03:30" the part after the month is a zone, -(3 * 60
   // + 30) = -210, not a day.
   const ParseCase cases[] = {
      { rtxParseGMonthString, "--12", 4, "7777/12/77 77:77:77 z0,7777" },
      { rtxParseGMonthString, "--12--", 4, "7777/12/77 77:77:77 z0,7777" },
      { rtxParseGMonthString, "--12Z", 5, "7777/12/77 77:77:77 z1,0" },
      { rtxParseGMonthString, "--01-03:30", 10, "7777/1/77 77:77:77 z1,-210" },
      { rtxParseGMonthString, "--12--Z", FMT, 0 },         /* --MM-- only as the whole text */
      { rtxParseGMonthString, "--13", BAD, 0 },
      { rtxParseGMonthString, "--00", BAD, 0 },
      { rtxParseGMonthString, "-+12", FMT, 0 },
      { rtxParseGMonthString, "--1", FMT, 0 },

      { rtxParseGMonthDayString, "--02-29", 7, "7777/2/29 77:77:77 z0,7777" },
      { rtxParseGMonthDayString, "--12-31-05:00", 13, "7777/12/31 77:77:77 z1,-300" },
      { rtxParseGMonthDayString, "--02-30", BAD, 0 },
      { rtxParseGMonthDayString, "--04-31", BAD, 0 },
      { rtxParseGMonthDayString, "--01-00", BAD, 0 },
      { rtxParseGMonthDayString, "--13-x1", BAD, 0 },      /* the month is tested first */
      { rtxParseGMonthDayString, "--12/31", FMT, 0 },
      { rtxParseGMonthDayString, "--12-3", FMT, 0 },

      { rtxParseGDayString, "---01", 5, "7777/77/1 77:77:77 z0,7777" },
      { rtxParseGDayString, "---31Z", 6, "7777/77/31 77:77:77 z1,0" },
      { rtxParseGDayString, "---32", BAD, 0 },
      { rtxParseGDayString, "---00", BAD, 0 },
      { rtxParseGDayString, "---1a", FMT, 0 },
      { rtxParseGDayString, "--01", FMT, 0 },
      { rtxParseGDayString, "-+-01", FMT, 0 },
   };
   runTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(DateTimeParse, Date)
{
   // The day is checked against its month and year: 1900 divides by 100 but not by 400, so it has
   // no 29 February, while 2000 has one. A space after the date is a format error.
   const ParseCase cases[] = {
      { rtxParseDateString, "2001-10-26", 0, "2001/10/26 77:77:77 z0,7777" },
      { rtxParseDateString, "2001-10-26Z", 0, "2001/10/26 77:77:77 z1,0" },
      { rtxParseDateString, "2001-10-26+05:30", 0, "2001/10/26 77:77:77 z1,330" },
      { rtxParseDateString, "-0001-12-31", 0, "-1/12/31 77:77:77 z0,7777" },
      /* Leap years: every 4th, not every 100th, every 400th (year 0 too). */
      { rtxParseDateString, "2000-02-29", 0, "2000/2/29 77:77:77 z0,7777" },
      { rtxParseDateString, "2004-02-29", 0, "2004/2/29 77:77:77 z0,7777" },
      { rtxParseDateString, "0000-02-29", 0, "0/2/29 77:77:77 z0,7777" },
      { rtxParseDateString, "1900-02-29", BAD, 0 },
      { rtxParseDateString, "2001-02-29", BAD, 0 },
      { rtxParseDateString, "-0001-02-29", BAD, 0 },
      { rtxParseDateString, "2001-04-31", BAD, 0 },
      { rtxParseDateString, "2001-13-01", BAD, 0 },
      { rtxParseDateString, "2001-1-01", FMT, 0 },
      { rtxParseDateString, "2001-10-2", FMT, 0 },
      { rtxParseDateString, "2001-10-26 ", FMT, 0 },
      { rtxParseDateString, "2001.10.26", FMT, 0 },
   };
   runTable(cases, sizeof cases / sizeof cases[0]);
}

TEST(DateTimeParse, TimeAndZone)
{
   // A zone may be at most 14 hours either way, 14 * 60 = 840 minutes, so +14:01 fails although
   // its digits are well formed. A point with no digits passes before a zone ("12:00:00.Z") but
   // not at the end of the text. Text after a complete zone is ignored.
   const ParseCase cases[] = {
      { rtxParseTimeString, "23:59:59.5", 0, "7777/77/77 23:59:59.5 z0,7777" },
      { rtxParseTimeString, "00:00:00", 0, "7777/77/77 0:0:0 z0,7777" },
      { rtxParseTimeString, "09:05:07.25+01:30", 0, "7777/77/77 9:5:7.25 z1,90" },
      { rtxParseTimeString, "12:00:00.Z", 0, "7777/77/77 12:0:0 z1,0" },
      { rtxParseTimeString, "12:00:00Z and more", 0, "7777/77/77 12:0:0 z1,0" },
      { rtxParseTimeString, "24:00:00", BAD, 0 },
      { rtxParseTimeString, "12:60:00", BAD, 0 },
      { rtxParseTimeString, "12:00:75", BAD, 0 },
      { rtxParseTimeString, "12:00:60", BAD, 0 },
      { rtxParseTimeString, "12:00:00.", FMT, 0 },
      { rtxParseTimeString, "12:00", FMT, 0 },
      { rtxParseTimeString, "12-00-00", FMT, 0 },
      { rtxParseTimeString, "1a:00:00", FMT, 0 },
      /* Zone limits. */
      { rtxParseTimeString, "12:00:00+14:00", 0, "7777/77/77 12:0:0 z1,840" },
      { rtxParseTimeString, "12:00:00-14:00", 0, "7777/77/77 12:0:0 z1,-840" },
      { rtxParseTimeString, "12:00:00-00:00", 0, "7777/77/77 12:0:0 z1,0" },
      { rtxParseTimeString, "12:00:00+14:01", BAD, 0 },
      { rtxParseTimeString, "12:00:00+24:00", BAD, 0 },
      { rtxParseTimeString, "12:00:00+25:00", BAD, 0 },
      { rtxParseTimeString, "12:00:00+00:60", BAD, 0 },
      { rtxParseTimeString, "12:00:00+5:00", FMT, 0 },
      { rtxParseTimeString, "12:00:00+05-00", FMT, 0 },
      { rtxParseTimeString, "12:00:00 ", FMT, 0 },

      { rtxParseTimeZone, "Z", 1, "7777/77/77 77:77:77 z1,0" },
      { rtxParseTimeZone, "Zulu", 1, "7777/77/77 77:77:77 z1,0" },
      { rtxParseTimeZone, "-05:00", 6, "7777/77/77 77:77:77 z1,-300" },
      { rtxParseTimeZone, "+13:59x", 6, "7777/77/77 77:77:77 z1,839" },
      { rtxParseTimeZone, "", FMT, 0 },
      { rtxParseTimeZone, "z", FMT, 0 },
      { rtxParseTimeZone, "+05:3", FMT, 0 },
      { rtxParseTimeZone, "+14:01", BAD, 0 },
   };
   runTable(cases, sizeof cases / sizeof cases[0]);
}

/* Seconds with a fraction are the nearest double to the decimal text, as
   strtod reads it, however many digits the fraction has. */
TEST(DateTimeParse, SecondsAreTheNearestDouble)
{
   // These include the exact decimal expansion of the double 0.1, a value just below 60 that must
   // not round up to it, and a tail too small to move 1.
   const char* seconds[] = {
      "01.7", "00.95", "12.806", "56.965771", "27.66014861105487",
      "00.98495955578365980", "12.345678901234567890123456789",
      "00.1000000000000000055511151231257827021181583404541015625",
      "59.99999999999999", "01.00000000000000000000000000000000000000000001",
   };
   for (const char* sec : seconds) {
      ZQNumDateTime v = sentinel();
      // An ASSERT, since after a failed parse the seconds compared below would mean nothing.
      ASSERT_EQ(parseExact(rtxParseTimeString, std::string("10:20:") + sec, &v), 0) << sec;
      // Exact equality on purpose: a tolerance would hide an error in the last bit.
      EXPECT_EQ(v.second, strtod(sec, nullptr)) << sec;
   }
}

TEST(DateTimeParse, DateTime)
{
   // Both halves keep their own checks: 29 February 2001 fails in the date, hour 24 in the time,
   // and +14:30 (870 minutes) in the zone. The T between them is required; a space is a format
   // error.
   const ParseCase cases[] = {
      { rtxParseDateTimeString, "2001-10-26T21:32:52", 0, "2001/10/26 21:32:52 z0,7777" },
      { rtxParseDateTimeString, "2001-10-26T21:32:52.125-05:00", 0, "2001/10/26 21:32:52.125 z1,-300" },
      { rtxParseDateTimeString, "-12345-01-01T00:00:00Z", 0, "-12345/1/1 0:0:0 z1,0" },
      { rtxParseDateTimeString, "2001-10-26 21:32:52", FMT, 0 },
      { rtxParseDateTimeString, "2001-10-26", FMT, 0 },
      { rtxParseDateTimeString, "2001-10-26T21:32", FMT, 0 },
      { rtxParseDateTimeString, "2001-10-26T24:00:00", BAD, 0 },
      { rtxParseDateTimeString, "2001-02-29T00:00:00", BAD, 0 },
      { rtxParseDateTimeString, "2001-10-26T21:32:52+14:30", BAD, 0 },
   };
   runTable(cases, sizeof cases / sizeof cases[0]);
}

/* Only len bytes are read: a zone or fraction beyond it is not seen. */
TEST(DateTimeParse, LengthBoundsTheText)
{
   // The lengths below cut this one text at different places: 4 keeps the year, 19 stops before
   // the point, 20 includes it and 21 adds the digit 5. The Z is never within the length.
   const ZQUTF8CHAR* text = (const ZQUTF8CHAR*)"2001-10-26T21:32:52.5Z";
   ZQNumDateTime v = sentinel();
   EXPECT_EQ(rtxParseGYearString(text, 4, &v), 4);
   EXPECT_EQ(describe(v), "2001/77/77 77:77:77 z0,7777");
   // The record is not reset between calls, so the month, day and time seen next come from this
   // call, on top of the year stored above.
   EXPECT_EQ(rtxParseDateTimeString(text, 19, &v), 0);
   EXPECT_EQ(describe(v), "2001/10/26 21:32:52 z0,7777");
   EXPECT_EQ(rtxParseDateTimeString(text, 20, &v), RTXERR_INVALID_FORMAT);   /* ends at the point */
   EXPECT_EQ(rtxParseDateTimeString(text, 21, &v), 0);
   EXPECT_EQ(describe(v), "2001/10/26 21:32:52.5 z0,7777");
}

TEST(DateTimeParse, NullArguments)
{
   const ParseFn all[] = {
      rtxParseGYearString, rtxParseGYearMonthString, rtxParseGMonthString,
      rtxParseGMonthDayString, rtxParseGDayString, rtxParseDateString,
      rtxParseTimeString, rtxParseDateTimeString, rtxParseTimeZone,
   };
   // Exactly 20 bytes, the length passed below.
   const ZQUTF8CHAR* text = (const ZQUTF8CHAR*)"2001-10-26T21:32:52Z";
   for (ParseFn fn : all) {
      ZQNumDateTime v = sentinel();
      // The length stays 20, so it is the null pointer that is refused, not an empty text.
      EXPECT_EQ(fn(nullptr, 20, &v), RTXERR_NOT_INITIALIZED);
      // This text is no valid month, day or bare zone, yet those parsers must also report the null
      // record, so that check comes before the format is looked at.
      EXPECT_EQ(fn(text, 20, nullptr), RTXERR_INVALID_PARAM);
      // Only the null-text call was given this record, and it must have left it alone.
      EXPECT_EQ(describe(v), describe(sentinel()));
   }
}
