// dateTimeTest.h - helpers of the date and time suites: records written as
// one line, parsing from a buffer of exactly the text's length (no NUL
// after it, so that a read past the end shows under AddressSanitizer), and
// a record made from dateTime text.
#ifndef DATETIMETEST_H
#define DATETIMETEST_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "rtx.h"

namespace dttest {

typedef int (*ParseFn)(const ZQUTF8CHAR*, size_t, ZQNumDateTime*);
typedef int (*FormatFn)(const ZQNumDateTime*, ZQUTF8CHAR*, size_t);

/* Every field, so that a table can show what a parser left alone. */
inline std::string describe(const ZQNumDateTime& v)
{
   char s[96];
   snprintf(s, sizeof s, "%d/%u/%u %u:%u:%.9g z%u,%d", (int)v.year, (unsigned)v.month,
            (unsigned)v.day, (unsigned)v.hour, (unsigned)v.minute, v.second,
            (unsigned)v.tzFlag, (int)v.tzOffset);
   return s;
}

/* Fields no parser would produce, to show which ones it stored. */
inline ZQNumDateTime sentinel()
{
   ZQNumDateTime v;
   v.year = 7777;
   v.month = 77;
   v.day = 77;
   v.hour = 77;
   v.minute = 77;
   v.second = 77;
   v.tzFlag = 7;
   v.tzOffset = 7777;
   return v;
}

/* Parses len bytes copied into a block of exactly that size. */
inline int parseExact(ParseFn fn, const std::string& text, ZQNumDateTime* v)
{
   std::vector<ZQUTF8CHAR> bytes(text.begin(), text.end());
   /* A vector of no bytes may have no block at all; the parsers still need
      a text pointer. */
   static const ZQUTF8CHAR none = 0;
   return fn(bytes.empty() ? &none : bytes.data(), bytes.size(), v);
}

/* The record of a dateTime text (which must parse). */
inline ZQNumDateTime dt(const char* text)
{
   ZQNumDateTime v = sentinel();
   EXPECT_EQ(rtxParseDateTimeString((const ZQUTF8CHAR*)text, strlen(text), &v), 0) << text;
   return v;
}

inline ZQNumDateTime record(ZQINT32 year, unsigned month, unsigned day, unsigned hour = 0,
                            unsigned minute = 0, double second = 0, unsigned tzFlag = 0,
                            ZQINT32 tzOffset = 0)
{
   ZQNumDateTime v;
   v.year = year;
   v.month = (ZQUINT8)month;
   v.day = (ZQUINT8)day;
   v.hour = (ZQUINT8)hour;
   v.minute = (ZQUINT8)minute;
   v.second = second;
   v.tzFlag = (ZQBOOL)tzFlag;
   v.tzOffset = tzOffset;
   return v;
}

} // namespace dttest

#endif
