/*
 * rtxDuration.cpp - milliseconds to duration text and back.
 */
#include "rtxDuration.h"

#include <string.h>

#include "rtxCharClassPriv.h"
#include "rtxCharStr.h"
#include "rtxIntToCharStr.h"

namespace {

const double kSecond = 1000.0;
const double kMinute = 60.0 * kSecond;
const double kHour = 60.0 * kMinute;
const double kDay = 24.0 * kHour;
const double kMonth = 30.0 * kDay;
const double kYear = 12.0 * kMonth;

/* Appends the number and then the designator; a piece that does not fit is
   left out. */
void appendNumber(char* buffer, size_t bufsize, ZQUINT32 value, const char* designator)
{
   char digits[16];
   rtxIntToCharStr((ZQINT32)value, digits, sizeof(digits), 0);
   rtxStrcat(buffer, bufsize, digits);
   if (designator != nullptr) rtxStrcat(buffer, bufsize, designator);
}

} // namespace

int rtxMSecsToDuration(ZQINT32 msecs, char* buffer, size_t bufsize)
{
   if (buffer == nullptr) return RTXERR_NOT_INITIALIZED;

   /* |msecs| taken unsigned: -2147483648 has no positive int. */
   ZQUINT32 a = msecs < 0 ? 0u - (ZQUINT32)msecs : (ZQUINT32)msecs;
   ZQUINT32 wholeSecs = a / 1000;
   ZQUINT32 ms = a - 1000 * wholeSecs;
   ZQUINT32 seconds = wholeSecs % 60;
   ZQUINT32 minutes = (wholeSecs / 60) % 60;
   ZQUINT32 totalHours = wholeSecs / 3600;
   ZQUINT32 hours = totalHours % 24;
   ZQUINT32 totalDays = totalHours / 24;
   ZQUINT32 days = totalDays % 30;
   ZQUINT32 totalMonths = totalDays / 30;
   ZQUINT32 months = totalMonths % 12;
   ZQUINT32 years = totalMonths / 12;

   const char* prefix;
   if (ms == 0) prefix = (msecs == 0) ? "0" : "";
   else if (ms <= 9) prefix = (seconds == 0) ? "0.00" : ".00";
   else if (ms <= 99) prefix = (seconds == 0) ? "0.0" : ".0";
   else prefix = (seconds == 0) ? "0." : ".";

   /* The text is built whole in local storage (the longest is
      -P24DT20H31M23.648S) and copied only when it fits with its NUL, so
      the caller never receives a cut-down text that reads as a value. */
   char text[48];
   const size_t size = sizeof(text);
   text[0] = 0;
   if (msecs < 0) rtxStrcat(text, size, "-");
   rtxStrcat(text, size, "P");
   if (years > 0) appendNumber(text, size, years, "Y");
   if (months > 0) appendNumber(text, size, months, "M");
   if (days > 0) appendNumber(text, size, days, "D");
   if (!(hours == 0 && minutes == 0 && seconds == 0 && ms == 0 && msecs != 0)) {
      rtxStrcat(text, size, "T");
      if (hours > 0) appendNumber(text, size, hours, "H");
      if (minutes > 0) appendNumber(text, size, minutes, "M");
      if (seconds > 0) appendNumber(text, size, seconds, nullptr);
      rtxStrcat(text, size, prefix);
      if (ms > 0) appendNumber(text, size, ms, nullptr);
      if (ms > 0 || seconds > 0 || msecs == 0) rtxStrcat(text, size, "S");
   }
   const size_t len = strlen(text);
   if (len >= bufsize) {
      if (bufsize > 0) buffer[0] = 0;
      return RTXERR_BUFFER_OVERFLOW;
   }
   memcpy(buffer, text, len + 1);
   return 0;
}

int rtxDurationToMSecs(const char* text, size_t bufsize, ZQINT32* pmsecs)
{
   if (text == nullptr || pmsecs == nullptr) return RTXERR_NOT_INITIALIZED;
   /* The text must end within the buffer; nothing past it is read. */
   if (strnlen(text, bufsize) >= bufsize) return RTXERR_BUFFER_OVERFLOW;

   const char* p = text;
   bool negative = false;
   if (*p == '-' || *p == '+') {
      negative = (*p == '-');
      p++;
   }
   if (*p != 'P' || p[1] == 0) return RTXERR_INVALID_FORMAT;
   p++;
   if (!rtxiIsDigit(*p) && *p != 'T') return RTXERR_INVALID_FORMAT;

   const double limit = negative ? 2147483648.0 : 2147483647.0;
   double total = 0.0;

   auto add = [&](double num, double factor) {
      double value = num * factor;
      if (value > limit) return RTXERR_TOO_BIG;
      total += value;
      return total > limit ? RTXERR_TOO_BIG : 0;
   };

   /* Date part: Y, then M (months), then D, each at most once. */
   int lastDate = 0;   /* 0 none, 1 Y, 2 M, 3 D */
   while (rtxiIsDigit(*p)) {
      double num = 0.0;
      for (; rtxiIsDigit(*p); p++) {
         num = num * 10.0 + (*p - '0');
         if (num > limit) return RTXERR_TOO_BIG;
      }
      int field;
      double factor;
      switch (*p) {
      case 'Y': field = 1; factor = kYear; break;
      case 'M': field = 2; factor = kMonth; break;
      case 'D': field = 3; factor = kDay; break;
      default: return RTXERR_INVALID_FORMAT;   /* the end of the text too */
      }
      if (field <= lastDate) return RTXERR_INVALID_FORMAT;
      lastDate = field;
      int stat = add(num, factor);
      if (stat != 0) return stat;
      p++;
      if (*p != 0 && *p != 'T' && !rtxiIsDigit(*p)) return RTXERR_INVALID_FORMAT;
   }

   /* Time part: H, then M (minutes), then seconds with an optional
      fraction, each at most once. */
   bool hasTime = (*p == 'T');
   int lastTime = 0;   /* 0 none, 1 H, 2 M, 3 S */
   if (hasTime) {
      p++;
      if (*p == 0) return RTXERR_INVALID_FORMAT;
      while (*p != 0) {
         if (!rtxiIsDigit(*p)) return RTXERR_INVALID_FORMAT;
         double num = 0.0;
         for (; rtxiIsDigit(*p); p++) {
            num = num * 10.0 + (*p - '0');
            if (num > limit) return RTXERR_TOO_BIG;
         }
         int field;
         double factor = kSecond;
         double fractionMs = 0.0;
         bool belowMs = false;   /* a non-zero digit past the third */
         switch (*p) {
         case 'H': field = 1; factor = kHour; break;
         case 'M': field = 2; factor = kMinute; break;
         case 'S': field = 3; break;
         case '.': {
            /* Whole seconds, then the fraction's first three digits as
               milliseconds; further digits are below a millisecond and are
               truncated away. */
            field = 3;
            if (num * kSecond > limit) return RTXERR_TOO_BIG;
            p++;
            if (!rtxiIsDigit(*p)) return RTXERR_INVALID_FORMAT;
            int scale = 100;
            for (; rtxiIsDigit(*p); p++) {
               fractionMs += (*p - '0') * scale;
               if (scale == 0 && *p != '0') belowMs = true;
               scale /= 10;
            }
            if (*p != 'S') return RTXERR_INVALID_FORMAT;
            break;
         }
         default: return RTXERR_INVALID_FORMAT;   /* the end of the text too */
         }
         if (field <= lastTime) return RTXERR_INVALID_FORMAT;
         lastTime = field;
         int stat = add(num, factor);
         if (stat == 0 && fractionMs > 0.0) stat = add(fractionMs, 1.0);
         /* The part below a millisecond is dropped only at the end: a total
            at the limit plus such a part is past it. */
         if (stat == 0 && belowMs && total >= limit) stat = RTXERR_TOO_BIG;
         if (stat != 0) return stat;
         p++;
      }
   }

   if (hasTime ? lastTime == 0 : lastDate == 0) return RTXERR_INVALID_FORMAT;
   ZQINT64 value = (ZQINT64)total;
   *pmsecs = (ZQINT32)(negative ? -value : value);
   return 0;
}
