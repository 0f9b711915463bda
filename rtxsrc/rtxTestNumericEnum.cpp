/*
 * rtxTestNumericEnum.cpp - is a value in one of an enumeration's value
 * ranges?  A binary search over sorted, disjoint (lowest, highest) pairs.
 */
#include "rtxUTF8StrToValue.h"

namespace {

template <typename T>
int testRanges(T value, const T ranges[][2], ZQUINT32 count)
{
   if (ranges == nullptr) return RTXERR_INVALID_ENUM;
   /* high may step below low; a count of 0 makes it all ones at once. */
   const ZQUINT32 none = 0xFFFFFFFFu;
   ZQUINT32 low = 0, high = count - 1;
   while (low < high && high != none) {
      ZQUINT32 mid = (ZQUINT32)(((ZQUINT64)low + high) / 2);
      if (value < ranges[mid][0]) high = mid - 1;
      else if (!(value > ranges[mid][1])) return 0;
      else low = mid + 1;
   }
   if (low == high && high != none && !(value < ranges[low][0]) &&
       !(value > ranges[low][1]))
      return 0;
   return RTXERR_INVALID_ENUM;
}

} // namespace

int rtxTestNumericEnum(ZQINT32 value, const ZQINT32 ranges[][2], ZQUINT32 count)
{
   return testRanges<ZQINT32>(value, ranges, count);
}

int rtxTestNumericEnum64(ZQINT64 value, const ZQINT64 ranges[][2], ZQUINT32 count)
{
   return testRanges<ZQINT64>(value, ranges, count);
}

int rtxTestNumericEnumU32(ZQUINT32 value, const ZQUINT32 ranges[][2], ZQUINT32 count)
{
   return testRanges<ZQUINT32>(value, ranges, count);
}

int rtxTestNumericEnumU64(ZQUINT64 value, const ZQUINT64 ranges[][2], ZQUINT32 count)
{
   return testRanges<ZQUINT64>(value, ranges, count);
}
