/*
 * rtxEnum.cpp - lookups in the name tables of enumerated types.
 */
#include "rtxEnum.h"
#include "rtxUTF8.h"

namespace {

/* Order of an entry's name against the text: first the bytes over the
   text's length, then the lengths (a prefix sorts first). */
inline int compareName(const ZQRTEnumItem& item, const ZQUTF8CHAR* text,
                       ZQSIZE length)
{
   int c = rtxUTF8Strncmp(item.name, text, length);
   /* Only the sign counts: a length beyond an int must not overflow the
      difference. */
   if (c == 0) c = (item.namelen > length) - (item.namelen < length);
   return c;
}

} // namespace

int rtxLookupEnum(const ZQUTF8CHAR* text, ZQSIZE length,
                  const ZQRTEnumItem* table, ZQSIZE count)
{
   if (text == 0 || table == 0 || count == 0) return RTXERR_INVALID_ENUM;
   if (length == RTX_ENUM_NULTERM) length = rtxUTF8LenBytes(text);

   /* Signed bounds: high may step below low (to -1). */
   ZQINT64 low = 0, high = (ZQINT64)count - 1;
   while (low < high) {
      ZQINT64 mid = (low + high) / 2;
      int c = compareName(table[mid], text, length);
      if (c == 0) return (int)mid;
      if (c < 0) low = mid + 1;
      else high = mid - 1;
   }
   if (low == high && table[low].namelen == length &&
       rtxUTF8Strncmp(table[low].name, text, length) == 0)
      return (int)low;
   return RTXERR_INVALID_ENUM;
}

int rtxLookupEnumByValue(ZQINT32 value, const ZQRTEnumItem* table, ZQSIZE count)
{
   if (table == 0) return RTXERR_INVALID_ENUM;
   for (ZQSIZE i = 0; i < count; i++)
      if (table[i].value == value) return (int)i;
   return RTXERR_INVALID_ENUM;
}
