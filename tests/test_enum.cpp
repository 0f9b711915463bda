#include <gtest/gtest.h>
#include "rtx.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

#define ITEM(s, v) { (const ZQUTF8CHAR*)s, v, (ZQUINT16)(sizeof(s) - 1) }

const ZQRTEnumItem kColours[] = { ITEM("blue", 0), ITEM("green", 1), ITEM("red", 2) };

int lookup(const char* s, const ZQRTEnumItem* table, ZQSIZE count)
{
   return rtxLookupEnum((const ZQUTF8CHAR*)s, (ZQSIZE)strlen(s), table, count);
}

} // namespace

TEST(Enum, LookupByName)
{
   EXPECT_EQ(lookup("green", kColours, 3), 1);
   EXPECT_EQ(lookup("blue", kColours, 3), 0);
   EXPECT_EQ(lookup("red", kColours, 3), 2);
   for (const char* miss : { "gree", "greens", "", "a", "zzz", "bluf", "re" })
      EXPECT_EQ(lookup(miss, kColours, 3), RTXERR_INVALID_ENUM) << miss;
   EXPECT_EQ(lookup("blue", kColours, 0), RTXERR_INVALID_ENUM);
   EXPECT_EQ(lookup("blue", kColours, 1), 0);
   EXPECT_EQ(lookup("green", kColours, 1), RTXERR_INVALID_ENUM);

   /* Length with all bits set: the text is NUL-terminated. */
   EXPECT_EQ(rtxLookupEnum((const ZQUTF8CHAR*)"red", 0xFFFFFFFFU, kColours, 3), 2);
   /* An explicit length takes a prefix of a longer text. */
   EXPECT_EQ(rtxLookupEnum((const ZQUTF8CHAR*)"redder", 3, kColours, 3), 2);
   /* A name that matches up to its NUL, against a length beyond an int:
      a longer text, so no match (and no overflowing length difference). */
   EXPECT_EQ(rtxLookupEnum((const ZQUTF8CHAR*)"blue", 0x80000000U, kColours, 2),
             RTXERR_INVALID_ENUM);
}

/* Every name of tables of every size is found, and near misses are not:
   covers the prefix ordering (a before ab) and both ends of the search. */
TEST(Enum, EveryEntryOfSortedTables)
{
   const std::vector<std::string> names = { "", "a", "ab", "abc", "abd", "b", "ba",
                                            "c", "ca", "cab", "d", "dz", "e" };
   for (size_t n = 1; n <= names.size(); n++) {
      std::vector<ZQRTEnumItem> table;
      for (size_t i = 0; i < n; i++)
         table.push_back({ (const ZQUTF8CHAR*)names[i].c_str(), (ZQINT32)i,
                           (ZQUINT16)names[i].size() });
      for (size_t i = 0; i < n; i++) {
         EXPECT_EQ(lookup(names[i].c_str(), table.data(), (ZQSIZE)n), (int)i)
            << "n " << n << " name '" << names[i] << "'";
         std::string miss = names[i] + "~";
         EXPECT_EQ(lookup(miss.c_str(), table.data(), (ZQSIZE)n), RTXERR_INVALID_ENUM) << miss;
      }
   }
}

TEST(Enum, LookupByValue)
{
   const ZQRTEnumItem table[] = { ITEM("x", 7), ITEM("y", 3), ITEM("z", 3), ITEM("w", -1) };
   EXPECT_EQ(rtxLookupEnumByValue(3, table, 4), 1);   /* the first of two */
   EXPECT_EQ(rtxLookupEnumByValue(7, table, 4), 0);
   EXPECT_EQ(rtxLookupEnumByValue(-1, table, 4), 3);
   EXPECT_EQ(rtxLookupEnumByValue(-1, table, 3), RTXERR_INVALID_ENUM);
   EXPECT_EQ(rtxLookupEnumByValue(5, table, 4), RTXERR_INVALID_ENUM);
   EXPECT_EQ(rtxLookupEnumByValue(7, table, 0), RTXERR_INVALID_ENUM);
}
