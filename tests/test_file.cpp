/*
 * Checks reading and writing whole files against real files in a scratch directory. Tests write
 * through the library and read back with plain stdio, or the other way round, so that one side
 * does not vouch for the other. Data that is read belongs to the heap of a TestCtxt, which lets
 * the tests ask whether a failed call left anything allocated. Output variables start with marker
 * values where a failure must leave them alone.
 */
#include <gtest/gtest.h>
#include "stringsCtxt.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <random>
#include <string>

namespace {

// The name is appended to a fixed prefix, so "no_such_dir/f" lies in a directory
// strings_file_no_such_dir that these tests do not create. An unset variable has to be caught,
// since a null pointer cannot be made into a std::string.
std::string scratch(const std::string& name)
{
   const char* dir = getenv("ZQRT_TEST_TMP");
   return std::string(dir ? dir : "/tmp") + "/strings_file_" + name;
}

// Returns a marker for a file that cannot be opened, so that it is not taken for an empty one.
std::string slurp(const std::string& path)
{
   std::string out;
   FILE* fp = fopen(path.c_str(), "rb");
   if (!fp) return "<missing>";
   char buf[65536];
   size_t n;
   while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
   fclose(fp);
   return out;
}

/* After a failure only the error record may remain; once the records are
   cleared the heap must be empty. */
void expectNothingLeft(TestCtxt& t)
{
   rtxErrReset(&t);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&t));
}

} // namespace

TEST(File, WriteThenReadBack)
{
   TestCtxt t;
   const std::string path = scratch("bin");
   // The length is given because the text would otherwise end at its NUL, after one byte. The CR
   // LF pair and 0xFF would show any translation of the bytes.
   const std::string bytes("a\0b\r\n\xff", 6);
   ASSERT_EQ(rtxFileWriteBinary(path.c_str(), (const ZQOCTET*)bytes.data(), bytes.size()), 0);
   EXPECT_EQ(slurp(path), bytes);
   ZQOCTET* data = nullptr;
   size_t n = 0;
   ASSERT_EQ(rtxFileReadBinary(&t, path.c_str(), &data, &n), 0);
   EXPECT_EQ(std::string((const char*)data, n), bytes);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&t, data));

   const std::string tpath = scratch("text");
   ASSERT_EQ(rtxFileWriteText(tpath.c_str(), "line 1\nline 2\n"), 0);
   EXPECT_EQ(slurp(tpath), "line 1\nline 2\n");
   ZQUTF8CHAR* text = nullptr;
   ASSERT_EQ(rtxFileReadText(&t, tpath.c_str(), &text, &n), 0);
   // Two lines of seven characters. The NUL that ends the text is there for the string comparison
   // but is not counted.
   EXPECT_EQ(n, 14u);
   EXPECT_STREQ((const char*)text, "line 1\nline 2\n");

   /* Writing replaces what was there. */
   ASSERT_EQ(rtxFileWriteText(tpath.c_str(), "x"), 0);
   EXPECT_EQ(slurp(tpath), "x");
   // A null pointer is accepted together with length 0 and empties the file.
   ASSERT_EQ(rtxFileWriteBinary(tpath.c_str(), nullptr, 0), 0);
   EXPECT_EQ(slurp(tpath), "");
   EXPECT_EQ(rtxErrGetErrorCnt(&t), 0u);
}

TEST(File, EmptyFile)
{
   TestCtxt t;
   const std::string path = scratch("empty");
   ASSERT_EQ(rtxFileWriteText(path.c_str(), ""), 0);
   ZQUTF8CHAR* text = nullptr;
   // Starts at 99 so that a 0 below proves the size was written.
   size_t n = 99;
   ASSERT_EQ(rtxFileReadText(&t, path.c_str(), &text, &n), 0);
   EXPECT_EQ(n, 0u);
   ASSERT_NE(text, nullptr);
   EXPECT_EQ(text[0], 0);
   ZQOCTET* data = nullptr;
   ASSERT_EQ(rtxFileReadBinary(&t, path.c_str(), &data, &n), 0);
   EXPECT_EQ(n, 0u);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&t, data));
}

TEST(File, LargeFile)
{
   TestCtxt t;
   const std::string path = scratch("large");
   const size_t size = 24u * 1024u * 1024u + 7u;
   std::string bytes(size, '\0');
   std::mt19937 rng(7);
   // Sets every fourth byte from a fixed seed, so a part read twice or put in the wrong place
   // would show. The size, 25165831, is odd and so no multiple of a usual block size.
   for (size_t i = 0; i < size; i += 4) bytes[i] = (char)rng();
   ASSERT_EQ(rtxFileWriteBinary(path.c_str(), (const ZQOCTET*)bytes.data(), size), 0);
   ZQOCTET* data = nullptr;
   size_t n = 0;
   ASSERT_EQ(rtxFileReadBinary(&t, path.c_str(), &data, &n), 0);
   ASSERT_EQ(n, size);
   EXPECT_EQ(memcmp(data, bytes.data(), size), 0);
   // Once the data is freed nothing else may remain, such as a buffer used while reading.
   rtxMemHeapFreePtr(&t, data);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&t));
   remove(path.c_str());
}

TEST(File, TooLargeToHold)
{
   // 4 GiB (sparse): its size does not fit a heap block's 32 bits, on every
   // ABI, the 32-bit ones included, whose stdio cannot tell a size past
   // 2 GiB.  Refused before anything is allocated or read.
   const std::string path = scratch("huge");
   FILE* fp = fopen(path.c_str(), "wb");
   ASSERT_NE(fp, nullptr);
   fclose(fp);
   // 0x100000000 is 2 to the 32nd, one more than 32 bits can hold.
   if (truncate64(path.c_str(), 0x100000000LL) != 0) {
      remove(path.c_str());
      GTEST_SKIP() << "no sparse file of 4 GiB here";
   }
   TestCtxt t;
   // The address of t is just a marker that no read would produce; it is compared and not
   // followed.
   ZQOCTET* data = (ZQOCTET*)&t;
   size_t n = 42;
   EXPECT_EQ(rtxFileReadBinary(&t, path.c_str(), &data, &n), RTXERR_NO_MEMORY);
   EXPECT_EQ(data, (ZQOCTET*)&t);
   EXPECT_EQ(n, 42u);
   expectNothingLeft(t);
   remove(path.c_str());
}

TEST(File, AllocationFailureLeavesNothing)
{
   const std::string path = scratch("nomem");
   std::string bytes(1u << 20, 'q');
   ASSERT_EQ(rtxFileWriteBinary(path.c_str(), (const ZQOCTET*)bytes.data(), bytes.size()), 0);
   for (bool text : { false, true }) {
      TestCtxt t(true);
      // Armed after the context exists, so its own set-up does not use up the failure, and
      // disarmed before the checks.
      failAllocReset(1, true);
      ZQOCTET* data = nullptr;
      size_t n = 0;
      int stat = text ? rtxFileReadText(&t, path.c_str(), (ZQUTF8CHAR**)&data, &n)
                      : rtxFileReadBinary(&t, path.c_str(), &data, &n);
      failAllocReset();
      EXPECT_EQ(stat, RTXERR_NO_MEMORY);
      EXPECT_EQ(data, nullptr);
      expectNothingLeft(t);
   }
   remove(path.c_str());
}

TEST(File, ReadFailures)
{
   const std::string missing = scratch("no_such_file");
   // Removes what an earlier run may have left under this name.
   remove(missing.c_str());
   for (bool text : { false, true }) {
      TestCtxt t;
      ZQOCTET* data = (ZQOCTET*)&t;
      size_t n = 42;
      int stat = text ? rtxFileReadText(&t, missing.c_str(), (ZQUTF8CHAR**)&data, &n)
                      : rtxFileReadBinary(&t, missing.c_str(), &data, &n);
      EXPECT_EQ(stat, RTXERR_FILE_NOT_FOUND);
      EXPECT_EQ(t.lastStatus(), RTXERR_FILE_NOT_FOUND);
      EXPECT_EQ(t.lastModule(), "rtxsrc/rtxFile");
      EXPECT_EQ(data, (ZQOCTET*)&t);      /* outputs untouched */
      EXPECT_EQ(n, 42u);
      expectNothingLeft(t);
   }

   /* A directory opens but cannot be read whole. */
   const char* dir = getenv("ZQRT_TEST_TMP");
   TestCtxt t;
   ZQOCTET* data = nullptr;
   size_t n = 0;
   int stat = rtxFileReadBinary(&t, dir ? dir : "/tmp", &data, &n);
   // Whether opening, sizing or reading a directory fails depends on the platform, so three
   // statuses are accepted.
   EXPECT_TRUE(stat == RTXERR_READ || stat == RTXERR_NO_MEMORY || stat == RTXERR_FILE_NOT_FOUND)
      << stat;
   EXPECT_EQ(data, nullptr);
   expectNothingLeft(t);

   EXPECT_EQ(rtxFileReadBinary(&t, nullptr, &data, &n), RTXERR_NULL_POINTER);
   // The file does not exist either, yet the null output is what gets reported: arguments are
   // checked before the file is opened.
   EXPECT_EQ(rtxFileReadText(&t, missing.c_str(), nullptr, &n), RTXERR_NULL_POINTER);
}

TEST(File, WriteFailures)
{
   const std::string nodir = scratch("no_such_dir/f");
   EXPECT_EQ(rtxFileWriteBinary(nodir.c_str(), (const ZQOCTET*)"x", 1), RTXERR_WRITE);
   EXPECT_EQ(rtxFileWriteText(nodir.c_str(), "x"), RTXERR_WRITE);
   /* A device that is always full: the lost bytes are reported. */
   EXPECT_EQ(rtxFileWriteBinary("/dev/full", (const ZQOCTET*)"x", 1), RTXERR_WRITE);
   // A single byte can wait in a stdio buffer until the file is closed, so this needs the outcome
   // of the flush or close to be reported too.
   EXPECT_EQ(rtxFileWriteText("/dev/full", "x"), RTXERR_WRITE);
   EXPECT_EQ(rtxFileWriteText(nodir.c_str(), nullptr), RTXERR_NULL_POINTER);
   EXPECT_EQ(rtxFileWriteBinary(nullptr, (const ZQOCTET*)"x", 1), RTXERR_NULL_POINTER);
}

TEST(File, Open)
{
   const std::string path = scratch("open");
   FILE* fp = nullptr;
   ASSERT_EQ(rtxFileOpen(&fp, path.c_str(), "w"), 0);
   ASSERT_NE(fp, nullptr);
   fclose(fp);
   EXPECT_EQ(rtxFileOpen(&fp, scratch("no_such_dir/f").c_str(), "r"), RTXERR_FAILED);
   // fp still held the closed stream from above, so a failed open must set it to null. The read
   // functions, by contrast, leave their outputs as they were.
   EXPECT_EQ(fp, nullptr);
   EXPECT_EQ(rtxFileOpen(nullptr, path.c_str(), "r"), RTXERR_NULL_POINTER);
}
