/*
 * fuzz_dateTime.cpp - every date and time parser over arbitrary text.
 *
 * The first byte picks the parser; the rest is the text, copied into a
 * block of exactly its length (no NUL after it), so that a read past the
 * end shows.  Properties: whatever parses formats without a placeholder;
 * the text formatted parses back whole to the same fields (seconds within
 * the six digits written) and formats to the same text again.  A gYear of
 * more than four digits is the one record that may not be formatted.
 */
#include "rtx.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

typedef int (*ParseFn)(const ZQUTF8CHAR*, size_t, ZQNumDateTime*);
typedef int (*FormatFn)(const ZQNumDateTime*, ZQUTF8CHAR*, size_t);

enum { Y = 1, MO = 2, D = 4, H = 8, MI = 16, S = 32, Z = 64 };

struct Kind {
   ParseFn parse;
   FormatFn format;
   int fields;
   bool returnsCount;   /* else the parser returns 0 */
};

const Kind kKinds[] = {
   { rtxParseGYearString, rtxGYearToString, Y | Z, true },
   { rtxParseGYearMonthString, rtxGYearMonthToString, Y | MO | Z, true },
   { rtxParseGMonthString, rtxGMonthToString, MO | Z, true },
   { rtxParseGMonthDayString, rtxGMonthDayToString, MO | D | Z, true },
   { rtxParseGDayString, rtxGDayToString, D | Z, true },
   { rtxParseDateString, rtxDateToString, Y | MO | D | Z, false },
   { rtxParseTimeString, rtxTimeToString, H | MI | S | Z, false },
   { rtxParseDateTimeString, rtxDateTimeToString, Y | MO | D | H | MI | S | Z, false },
   { rtxParseTimeZone, rtxTimeZoneToString, Z, true },
};

int parseExact(ParseFn fn, const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* v)
{
   std::vector<ZQUTF8CHAR> block(text, text + len);
   static const ZQUTF8CHAR none = 0;
   return fn(block.empty() ? &none : block.data(), len, v);
}

bool sameFields(const ZQNumDateTime& a, const ZQNumDateTime& b, int fields)
{
   if ((fields & Y) && a.year != b.year) return false;
   if ((fields & MO) && a.month != b.month) return false;
   if ((fields & D) && a.day != b.day) return false;
   if ((fields & H) && a.hour != b.hour) return false;
   if ((fields & MI) && a.minute != b.minute) return false;
   /* Six digits are written, rounded; a fraction of .9999995 and above
      keeps .999999. */
   if ((fields & S) && !(fabs(a.second - b.second) <= 1.000001e-6)) return false;
   if (a.tzFlag != b.tzFlag) return false;
   if (a.tzFlag && a.tzOffset != b.tzOffset) return false;
   return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1) return 0;
   const Kind& k = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
   const ZQUTF8CHAR* text = data + 1;
   size_t len = size - 1;

   ZQNumDateTime v;
   memset(&v, 0, sizeof v);
   int r = parseExact(k.parse, text, len, &v);
   if (r < 0) return 0;
   if (k.returnsCount ? (r < 1 || (size_t)r > len) : r != 0) abort();

   ZQUTF8CHAR out[64];
   int n = k.format(&v, out, sizeof out);
   if (n == RTXERR_BUFFER_OVERFLOW && k.format == rtxGYearToString && (v.year > 9999 || v.year < -9999))
      return 0;
   if (n < 0 || (size_t)n != strlen((const char*)out)) abort();

   ZQNumDateTime back;
   memset(&back, 0, sizeof back);
   r = parseExact(k.parse, out, (size_t)n, &back);
   if (k.returnsCount ? r != n : r != 0) abort();
   if (!sameFields(v, back, k.fields)) abort();

   ZQUTF8CHAR again[64];
   if (k.format(&back, again, sizeof again) != n || memcmp(out, again, (size_t)n + 1) != 0) abort();
   return 0;
}
