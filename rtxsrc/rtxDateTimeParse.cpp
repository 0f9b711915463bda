/*
 * rtxDateTimeParse.cpp - XML Schema date and time texts to ZQNumDateTime.
 *
 * One cursor walks the text and every read checks the length first: the
 * text need not be NUL-terminated and nothing past len is ever looked at.
 * Each parser fills a copy of the caller's record and stores it only when
 * the whole text was accepted.
 */
#include "rtxDateTime.h"
#include "rtxDateTimePriv.h"
#include "rtxDecimalToDoublePriv.h"

/* The steps are small and the dateTime parser runs them all in a row:
   inlined, the cursor stays in registers instead of memory. */
#define DT_INLINE inline __attribute__((always_inline))

namespace {

struct Cursor {
   const ZQUTF8CHAR* p;
   size_t len;
   size_t pos;

   bool more() const { return pos < len; }
   bool isDigitAt(size_t i) const { return i < len && (unsigned)(p[i] - '0') <= 9u; }
};

/* Exactly two ASCII digits. */
DT_INLINE int twoDigits(Cursor& c, unsigned* pv)
{
   if (!c.isDigitAt(c.pos) || !c.isDigitAt(c.pos + 1)) return RTXERR_INVALID_FORMAT;
   *pv = (unsigned)(c.p[c.pos] - '0') * 10 + (unsigned)(c.p[c.pos + 1] - '0');
   c.pos += 2;
   return 0;
}

DT_INLINE int expect(Cursor& c, ZQUTF8CHAR ch)
{
   if (!c.more() || c.p[c.pos] != ch) return RTXERR_INVALID_FORMAT;
   c.pos++;
   return 0;
}

/* n dashes. */
DT_INLINE int dashes(Cursor& c, int n)
{
   for (int i = 0; i < n; i++)
      if (expect(c, '-') != 0) return RTXERR_INVALID_FORMAT;
   return 0;
}

/* An optional - and a run of digits, possibly empty; a value outside the
   32-bit range is refused. */
DT_INLINE int year(Cursor& c, ZQINT32* pyear)
{
   bool neg = c.more() && c.p[c.pos] == '-';
   if (neg) c.pos++;
   const ZQUINT64 limit = neg ? 0x80000000u : 0x7FFFFFFFu;
   ZQUINT64 v = 0;
   while (c.isDigitAt(c.pos)) {
      v = v * 10 + (ZQUINT32)(c.p[c.pos] - '0');
      if (v > limit) return RTXERR_BAD_VALUE;
      c.pos++;
   }
   /* Two's complement wraps 0x80000000 onto the most negative value. */
   *pyear = neg ? (ZQINT32)(0u - (ZQUINT32)v) : (ZQINT32)v;
   return 0;
}

/* Z, +hh:mm or -hh:mm at the start of text; returns the characters read. */
DT_INLINE int zone(const ZQUTF8CHAR* text, size_t len, ZQINT32* poffset)
{
   if (len < 1) return RTXERR_INVALID_FORMAT;
   if (text[0] == 'Z') {
      *poffset = 0;
      return 1;
   }
   if (text[0] != '+' && text[0] != '-') return RTXERR_INVALID_FORMAT;
   if (len < 6) return RTXERR_INVALID_FORMAT;
   Cursor c = { text, 6, 1 };
   unsigned hh, mm;
   int stat;
   if ((stat = twoDigits(c, &hh)) != 0) return stat;
   if ((stat = expect(c, ':')) != 0) return stat;
   if ((stat = twoDigits(c, &mm)) != 0) return stat;
   if (hh > 24 || mm > 59 || hh * 60 + mm > 840) return RTXERR_BAD_VALUE;
   int minutes = (int)(hh * 60 + mm);
   *poffset = text[0] == '-' ? -minutes : minutes;
   return 6;
}

/* The zone when characters remain (the cursor moves past it), else no
   zone: tzFlag 0 and the offset left as it was. */
DT_INLINE int optionalZone(Cursor& c, ZQNumDateTime* v)
{
   if (!c.more()) {
      v->tzFlag = 0;
      return 0;
   }
   int n = zone(c.p + c.pos, c.len - c.pos, &v->tzOffset);
   if (n < 0) return n;
   v->tzFlag = 1;
   c.pos += (size_t)n;
   return 0;
}

/* Month 1-12. */
DT_INLINE int month(Cursor& c, ZQNumDateTime* v)
{
   unsigned mm;
   int stat = twoDigits(c, &mm);
   if (stat != 0) return stat;
   if (mm < 1 || mm > 12) return RTXERR_BAD_VALUE;
   v->month = (ZQUINT8)mm;
   return 0;
}

/* Day 1..maxDay. */
DT_INLINE int day(Cursor& c, ZQNumDateTime* v, unsigned maxDay)
{
   unsigned dd;
   int stat = twoDigits(c, &dd);
   if (stat != 0) return stat;
   if (dd < 1 || dd > maxDay) return RTXERR_BAD_VALUE;
   v->day = (ZQUINT8)dd;
   return 0;
}

/* year-MM-DD, the day checked against the month in that year. */
DT_INLINE int datePart(Cursor& c, ZQNumDateTime* v)
{
   if (c.len < 10) return RTXERR_INVALID_FORMAT;
   int stat;
   if ((stat = year(c, &v->year)) != 0) return stat;
   if ((stat = expect(c, '-')) != 0) return stat;
   if ((stat = month(c, v)) != 0) return stat;
   if ((stat = expect(c, '-')) != 0) return stat;
   return day(c, v, (unsigned)rtxiDaysInMonth(v->year, v->month));
}

/* hh:mm:ss[.f...] and the optional zone. */
DT_INLINE int timePart(Cursor& c, ZQNumDateTime* v)
{
   if (c.len - c.pos < 8) return RTXERR_INVALID_FORMAT;
   unsigned hh, mm, ss;
   int stat;
   if ((stat = twoDigits(c, &hh)) != 0) return stat;
   if (hh > 23) return RTXERR_BAD_VALUE;
   if ((stat = expect(c, ':')) != 0) return stat;
   if ((stat = twoDigits(c, &mm)) != 0) return stat;
   if (mm > 59) return RTXERR_BAD_VALUE;
   if ((stat = expect(c, ':')) != 0) return stat;
   if ((stat = twoDigits(c, &ss)) != 0) return stat;
   /* The seconds and their fraction digits, as many as stand there, read
      as one decimal number: the nearest double to it. */
   const ZQUTF8CHAR* secDigits = c.p + c.pos - 2;
   const ZQUTF8CHAR* fracDigits = nullptr;
   size_t nFrac = 0;
   ZQUINT64 w = ss;
   if (c.more() && c.p[c.pos] == '.') {
      c.pos++;
      if (!c.more()) return RTXERR_INVALID_FORMAT;
      fracDigits = c.p + c.pos;
      nFrac = (size_t)(rtxiScanManyDigits(fracDigits, c.p + c.len, &w) - fracDigits);
      c.pos += nFrac;
   }
   double second = rtxiDecimalToDouble(secDigits, 2, fracDigits, nFrac, 0, w);
   if (second >= 60.0) return RTXERR_BAD_VALUE;
   v->hour = (ZQUINT8)hh;
   v->minute = (ZQUINT8)mm;
   v->second = second;
   return optionalZone(c, v);
}

/* Runs one parser over a copy of *pvalue and stores the copy on success. */
template <typename Body>
int parse(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue, size_t minLen, Body body)
{
   if (text == 0) return RTXERR_NOT_INITIALIZED;
   if (pvalue == 0) return RTXERR_INVALID_PARAM;
   if (len < minLen) return RTXERR_INVALID_FORMAT;
   Cursor c = { text, len, 0 };
   ZQNumDateTime v = *pvalue;
   int result = body(c, &v);
   if (result >= 0) *pvalue = v;
   return result;
}

/* The result of a g-type: the characters consumed. */
inline int consumed(const Cursor& c, int stat)
{
   return stat != 0 ? stat : (int)c.pos;
}

} // namespace

int rtxParseTimeZone(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 1, [](Cursor& c, ZQNumDateTime* v) {
      int n = zone(c.p, c.len, &v->tzOffset);
      if (n > 0) v->tzFlag = 1;
      return n;
   });
}

int rtxParseGYearString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 4, [](Cursor& c, ZQNumDateTime* v) {
      int stat = year(c, &v->year);
      if (stat == 0) stat = optionalZone(c, v);
      return consumed(c, stat);
   });
}

int rtxParseGYearMonthString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 7, [](Cursor& c, ZQNumDateTime* v) {
      int stat = year(c, &v->year);
      if (stat == 0) stat = expect(c, '-');
      if (stat == 0) stat = month(c, v);
      if (stat == 0) stat = optionalZone(c, v);
      return consumed(c, stat);
   });
}

int rtxParseGMonthString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 4, [](Cursor& c, ZQNumDateTime* v) {
      int stat = dashes(c, 2);
      if (stat == 0) stat = month(c, v);
      if (stat != 0) return stat;
      /* --MM-- as the whole text: the old form of gMonth, without a zone. */
      if (c.len == 6 && c.p[4] == '-' && c.p[5] == '-') {
         v->tzFlag = 0;
         return 4;
      }
      return consumed(c, optionalZone(c, v));
   });
}

int rtxParseGMonthDayString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 7, [](Cursor& c, ZQNumDateTime* v) {
      int stat = dashes(c, 2);
      if (stat == 0) stat = month(c, v);
      if (stat == 0) stat = expect(c, '-');
      if (stat == 0) stat = day(c, v, (unsigned)rtxiDaysInMonthAnyYear(v->month));
      if (stat == 0) stat = optionalZone(c, v);
      return consumed(c, stat);
   });
}

int rtxParseGDayString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 5, [](Cursor& c, ZQNumDateTime* v) {
      int stat = dashes(c, 3);
      if (stat == 0) stat = day(c, v, 31);
      if (stat == 0) stat = optionalZone(c, v);
      return consumed(c, stat);
   });
}

int rtxParseDateString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 10, [](Cursor& c, ZQNumDateTime* v) {
      int stat = datePart(c, v);
      return stat != 0 ? stat : optionalZone(c, v);
   });
}

int rtxParseTimeString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 8, timePart);
}

int rtxParseDateTimeString(const ZQUTF8CHAR* text, size_t len, ZQNumDateTime* pvalue)
{
   return parse(text, len, pvalue, 10, [](Cursor& c, ZQNumDateTime* v) {
      int stat = datePart(c, v);
      if (stat == 0) stat = expect(c, 'T');
      return stat != 0 ? stat : timePart(c, v);
   });
}
