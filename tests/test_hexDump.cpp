// Hex dump layouts through every variant, the buffer variant's checks and
// cut-off, and the file variants.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "rtx.h"
#include "stdoutcapture.h"

namespace {

/* A dump line spelled out: the hex area padded to 48 columns, one blank,
   the character area (padded to 16 on a full line), a newline. */
std::string line(const std::string& hex, const std::string& chars, bool full)
{
   std::string s = hex;
   // Sixteen one-byte units take 32 digits and 15 blanks, 47 columns, so this resize pads every
   // hex text in these tests and cuts none.
   s.resize(48, ' ');
   s += ' ';
   s += chars;
   // A full line keeps 16 character columns even when it holds fewer characters: 48 + 1 + 16 = 65
   // columns, 66 with the newline. The eight-byte unit cases rely on this, since their full lines
   // show 8 characters. A partial line ends right after its last character.
   if (full) s.resize(48 + 1 + 16, ' ');
   return s + "\n";
}

std::vector<ZQOCTET> bytes(std::initializer_list<int> list)
{
   std::vector<ZQOCTET> v;
   for (int b : list) v.push_back(static_cast<ZQOCTET>(b));
   return v;
}

// Values step up by one from `from`, so the default start gives 41, 42, ... and the letters A, B,
// ... in the character area; 16 bytes end at 0x50, 'P'.
std::vector<ZQOCTET> counting(size_t n, int from = 0x41)
{
   std::vector<ZQOCTET> v(n);
   for (size_t i = 0; i < n; i++) v[i] = static_cast<ZQOCTET>(from + i);
   return v;
}

// Dumps into a temporary file and reads the text back, so that the layout and the returned status
// can be checked from one call. The status goes out through `result`, the text is the return
// value.
std::string fileDump(const std::vector<ZQOCTET>& data, int bpu, int* result)
{
   FILE* fp = tmpfile();
   EXPECT_NE(fp, nullptr);
   *result = rtxHexDumpToFileEx(fp, data.data(), static_cast<ZQSIZE>(data.size()), bpu);
   // The dump leaves the position at the end of the text, and C requires a repositioning call
   // between writing and reading the same stream.
   rewind(fp);
   std::string text;
   // Must be an int: in a char, a byte 0xff could not be told from EOF.
   int c;
   while ((c = fgetc(fp)) != EOF) text += static_cast<char>(c);
   fclose(fp);
   return text;
}

// One input with the text that all variants should give for it. The buffer variant gets its own
// flag because it turns down input that the others dump in part or as nothing: empty data, or a
// length that is not a multiple of the unit.
struct DumpCase {
   const char* what;
   std::vector<ZQOCTET> data;
   int bpu;
   std::string expected;     /* file, standard output and stream variants */
   bool stringDumps;         /* the buffer variant dumps it too (else 0) */
};

std::vector<DumpCase> dumpCases()
{
   std::vector<ZQOCTET> sixteen = counting(16);
   std::vector<ZQOCTET> seventeen = counting(17);
   // Bytes 0x20 to 0x7e appear as themselves, others as a dot. Trailing blanks of a partial line's
   // character area are dropped, but the separating blank stays: two 0x20 bytes give 48 + 1 + 0 +
   // 1 = 50 characters. Leftover bytes that fill no unit are skipped, so 5 bytes in units of 2
   // show 4. Unit 8 prints four-byte groups, which is why 12 bytes still give a full line of 8 and
   // a partial one of 4.
   return {
      { "empty", {}, 1, "", false },
      { "partial line, cut character area", bytes({0x41, 0x00, 0x7e}), 1,
        line("41 00 7e", "A.~", false), true },
      { "exactly one full line", sixteen, 1,
        line("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", "ABCDEFGHIJKLMNOP", true), true },
      { "full line then one byte", seventeen, 1,
        line("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", "ABCDEFGHIJKLMNOP", true) +
        line("51", "Q", false), true },
      { "character classes and trailing blanks cut", bytes({0x1f, 0x20, 0x7e, 0x7f, 0x80, 0x61, 0x20, 0x20}), 1,
        line("1f 20 7e 7f 80 61 20 20", ". ~..a", false), true },
      { "blank bytes only", bytes({0x20, 0x20}), 1, line("20 20", "", false), true },
      { "two-byte units", bytes({0xab, 0xcd, 0xef, 0x01}), 2, line("abcd ef01", "....", false), true },
      { "two-byte units, odd byte left out", bytes({0xab, 0xcd, 0xef, 0x01, 0x41}), 2,
        line("abcd ef01", "....", false), false },
      { "two-byte units, full line", sixteen, 2,
        line("4142 4344 4546 4748 494a 4b4c 4d4e 4f50", "ABCDEFGHIJKLMNOP", true), true },
      { "four-byte units", counting(20, 0x30), 4,
        line("30313233 34353637 38393a3b 3c3d3e3f", "0123456789:;<=>?", true) +
        line("40414243", "@ABC", false), true },
      { "one byte short of a four-byte unit", bytes({1, 2, 3}), 4, "", false },
      { "eight bytes a unit: two four-byte units a line", sixteen, 8,
        line("41424344 45464748", "ABCDEFGH", true) + line("494a4b4c 4d4e4f50", "IJKLMNOP", true), true },
      { "eight bytes a unit, partial", counting(12), 8,
        line("41424344 45464748", "ABCDEFGH", true) + line("494a4b4c", "IJKL", false), false },
   };
}

} // namespace

// Runs the whole table through the file, standard output, stream and buffer variants in turn,
// comparing them all with the same expected text, then repeats a small dump through the short
// forms that take no unit width.
TEST(HexDump, LayoutIsTheSameThroughEveryVariant)
{
   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContext(&ctxt), 0);
   std::string streamText;
   // The callback gets the address of streamText, so the string must outlive the stream dumps
   // below, and it has to be cleared before each one because the callback appends.
   ASSERT_EQ(rtxSetPrintStream(&ctxt, appendToStringCB, &streamText), 0);

   for (const DumpCase& dc : dumpCases()) {
      SCOPED_TRACE(dc.what);
      ZQSIZE n = static_cast<ZQSIZE>(dc.data.size());

      int result = 0;
      EXPECT_EQ(fileDump(dc.data, dc.bpu, &result), dc.expected);
      /* 1 after empty data or a full last line, else the last line's length. */
      size_t lastLen = 0;
      if (!dc.expected.empty()) {
         // The search starts before the final newline, so it finds the end of the line before the
         // last. For 17 bytes the text is 66 + 51 = 117 characters, the newline found is at 65,
         // and 117 - 65 - 1 gives 51. With a single line nothing is found and the whole size
         // counts.
         size_t prev = dc.expected.rfind('\n', dc.expected.size() - 2);
         lastLen = prev == std::string::npos ? dc.expected.size() : dc.expected.size() - prev - 1;
      }
      // 66 is the length of a full line, 48 + 1 + 16 + 1.
      EXPECT_EQ(result, lastLen == 0 || lastLen == 66 ? 1 : static_cast<int>(lastLen));

      {
         StdoutCapture cap;
         rtxHexDumpEx(dc.data.data(), n, dc.bpu);
         EXPECT_EQ(cap.take(), dc.expected);
      }
      streamText.clear();
      rtxHexDumpToStreamEx(&ctxt, dc.data.data(), n, dc.bpu);
      EXPECT_EQ(streamText, dc.expected);

      char buf[400];
      // The NUL at the front makes the buffer an empty text to append to at index 0; the '#'
      // behind it reveals any write in the cases that must be turned down. The longest expected
      // text is two full lines, 132 characters, so 400 bytes leave ample room.
      memset(buf, '#', sizeof(buf));
      buf[0] = '\0';
      int len = rtxHexDumpToStringEx(dc.data.data(), n, buf, 0, sizeof(buf), dc.bpu);
      if (dc.stringDumps) {
         EXPECT_EQ(len, static_cast<int>(dc.expected.size()));
         EXPECT_EQ(std::string(buf), dc.expected);
      }
      else {
         // Here 0 means that nothing was dumped, and the untouched second byte confirms it.
         EXPECT_EQ(len, 0);
         EXPECT_EQ(buf[1], '#');
      }
   }

   /* The one-byte-a-unit short forms. */
   std::vector<ZQOCTET> abc = bytes({0x61, 0x62, 0x63});
   std::string abcLine = line("61 62 63", "abc", false);
   {
      StdoutCapture cap;
      rtxHexDump(abc.data(), 3);
      EXPECT_EQ(cap.take(), abcLine);
   }
   streamText.clear();
   rtxHexDumpToStream(&ctxt, abc.data(), 3);
   EXPECT_EQ(streamText, abcLine);
   char buf[100] = "";
   EXPECT_EQ(rtxHexDumpToString(abc.data(), 3, buf, 0, sizeof(buf)), static_cast<int>(abcLine.size()));
   EXPECT_EQ(std::string(buf), abcLine);
   rtxFreeContext(&ctxt);
}

TEST(HexDump, FileVariantResultsAndRefusals)
{
   int result = 0;
   EXPECT_EQ(fileDump(counting(16), 1, &result), line("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", "ABCDEFGHIJKLMNOP", true));
   EXPECT_EQ(result, 1);
   fileDump(bytes({0x41, 0x00, 0x7e}), 1, &result);
   // Hex area, separating blank, three characters and newline: 53.
   EXPECT_EQ(result, 48 + 1 + 3 + 1);
   fileDump({}, 1, &result);
   EXPECT_EQ(result, 1);
   // Widths other than 1, 2, 4 and 8. The file variant reports them as an error and writes
   // nothing, while the buffer variant answers 0 for an unknown width.
   for (int bpu : {0, 3, 5, 16, -1}) {
      SCOPED_TRACE(bpu);
      EXPECT_EQ(fileDump(counting(16), bpu, &result), "");
      EXPECT_EQ(result, RTXERR_INVALID_PARAM);
   }
   // The temporary vector lives until the end of the full expression, so its data pointer is valid
   // during the call.
   EXPECT_EQ(rtxHexDumpToFile(nullptr, counting(4).data(), 4), RTXERR_INVALID_PARAM);
}

TEST(HexDump, StringVariantChecksAndCutOff)
{
   // 40 bytes make two full lines and one of 8 bytes: 66 + 66 + 58 = 190 characters, which fits
   // the 200-byte buffer with its NUL.
   std::vector<ZQOCTET> data40 = counting(40);
   std::string full1 = line("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", "ABCDEFGHIJKLMNOP", true);
   std::string full2 = line("51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e 5f 60", "QRSTUVWXYZ[\\]^_`", true);
   std::string part = line("61 62 63 64 65 66 67 68", "abcdefgh", false);

   char buf[200];
   buf[0] = '\0';
   EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), 40, buf, 0, sizeof(buf), 1),
             static_cast<int>(full1.size() + full2.size() + part.size()));
   EXPECT_EQ(std::string(buf), full1 + full2 + part);

   /* Appending after text already in the buffer. */
   strcpy(buf, "pre:");
   // The index is where the existing text's NUL stands, and the result counts that text too: 4 +
   // 66 = 70.
   EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), 16, buf, 4, sizeof(buf), 1), 4 + 66);
   EXPECT_EQ(std::string(buf), "pre:" + full1);

   /* A 66-character line needs 67 bytes with its NUL: one byte short fails,
      as does the 60-byte buffer; nothing is written. */
   for (ZQSIZE size : {60u, 66u}) {
      SCOPED_TRACE(size);
      memset(buf, '#', sizeof(buf));
      buf[0] = '\0';
      EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), 16, buf, 0, size, 1), -1);
      EXPECT_EQ(buf[0], '\0');
      EXPECT_EQ(buf[1], '#');
   }
   buf[0] = '\0';
   EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), 16, buf, 0, 67, 1), 66);
   EXPECT_EQ(std::string(buf), full1);

   /* The partial line must fit as well: one byte short of it fails, and the
      full lines appended before it stay. */
   ZQSIZE exact = static_cast<ZQSIZE>(full1.size() + full2.size() + part.size() + 1);
   buf[0] = '\0';
   EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), 40, buf, 0, exact - 1, 1), -1);
   EXPECT_EQ(std::string(buf), full1 + full2);
   buf[0] = '\0';
   EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), 40, buf, 0, exact, 1), static_cast<int>(exact - 1));

   /* Cut-off between full lines. */
   buf[0] = '\0';
   // The first line leaves 34 of the 100 bytes, too few for another, so the call fails yet the
   // first line stays in the buffer.
   EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), 40, buf, 0, 100, 1), -1);
   EXPECT_EQ(std::string(buf), full1);

   /* Refusals that leave the buffer untouched. */
   struct Refusal { ZQSIZE n; ZQSIZE index; ZQSIZE size; int bpu; int result; };
   // The last row has no data and an index at the end. Its result is -1, not the 0 of plain empty
   // data, so the index check comes before the data check.
   const Refusal refusals[] = {
      { 16, 0, 200, 3, 0 },     /* unknown unit width */
      { 10, 0, 200, 4, 0 },     /* not a multiple of the unit */
      { 12, 0, 200, 8, 0 },
      { 0, 0, 200, 1, 0 },      /* no data */
      { 16, 200, 200, 1, -1 },  /* index at the end of the buffer */
      { 16, 201, 200, 1, -1 },
      { 0, 200, 200, 1, -1 },
   };
   for (const Refusal& r : refusals) {
      SCOPED_TRACE(testing::Message() << r.n << " bytes, index " << r.index << ", unit " << r.bpu);
      // No NUL is placed this time: a refused call must not even terminate the buffer, hence the
      // comparison of all 200 bytes with an explicit length.
      memset(buf, '#', sizeof(buf));
      EXPECT_EQ(rtxHexDumpToStringEx(data40.data(), r.n, buf, r.index, r.size, r.bpu), r.result);
      EXPECT_EQ(std::string(buf, sizeof(buf)), std::string(sizeof(buf), '#'));
   }
}

// Two lower-case digits and a NUL need 3 bytes. A smaller size is refused before the first digit
// is written, and a value below 0x10 keeps its leading zero.
TEST(HexDump, ByteToHexChar)
{
   char buf[4] = {'#', '#', '#', '#'};
   EXPECT_EQ(rtxByteToHexChar(0xAB, buf, 3), 0);
   // The explicit length is needed because the literal holds a NUL; the fourth byte shows that
   // nothing is written past the terminator.
   EXPECT_EQ(std::string(buf, 4), std::string("ab\0#", 4));
   EXPECT_EQ(rtxByteToHexChar(0x05, buf, 3), 0);
   EXPECT_STREQ(buf, "05");
   memset(buf, '#', sizeof(buf));
   EXPECT_EQ(rtxByteToHexChar(0xAB, buf, 2), -1);
   EXPECT_EQ(buf[0], '#');
}

TEST(HexDump, NamedFileAndFileContents)
{
   std::vector<ZQOCTET> data = counting(20);
   std::string expected =
      line("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", "ABCDEFGHIJKLMNOP", true) +
      line("51 52 53 54", "QRST", false);

   std::string out = scratchPath("hexdump_named.txt");
   // Success is 0 here although the last line is partial, unlike the open-file variant, which
   // would return that line's length, 54.
   EXPECT_EQ(rtxHexDumpToNamedFile(out.c_str(), data.data(), 20), 0);
   EXPECT_EQ(readWholeFile(out), expected);

   // The path lies in a directory that does not exist, so it serves both as an output that cannot
   // be created and as an input that cannot be opened.
   std::string bad = scratchPath("no_such_dir/dump.txt");
   EXPECT_EQ(rtxHexDumpToNamedFile(bad.c_str(), data.data(), 20), RTXERR_FAILED);

   /* The contents of a file, byte by byte: the same layout. */
   std::string in = writeScratchFile("hexdump_in.bin", std::string(data.begin(), data.end()));
   {
      StdoutCapture cap;
      EXPECT_EQ(rtxHexDumpFileContents(in.c_str()), 0);
      EXPECT_EQ(cap.take(), expected);
   }
   // Sixteen bytes end exactly on a line boundary, so no empty line may follow the full one.
   std::string sixteen = writeScratchFile("hexdump_16.bin", std::string(data.begin(), data.begin() + 16));
   std::string empty = writeScratchFile("hexdump_0.bin", "");
   {
      StdoutCapture cap;
      EXPECT_EQ(rtxHexDumpFileContents(sixteen.c_str()), 0);
      EXPECT_EQ(rtxHexDumpFileContents(empty.c_str()), 0);
      EXPECT_EQ(rtxHexDumpFileContents(bad.c_str()), RTXERR_FAILED);
      // One capture spans three calls, and only the 16-byte file may leave output: the empty file
      // prints nothing and succeeds, the missing one prints nothing and fails.
      EXPECT_EQ(cap.take(), line("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", "ABCDEFGHIJKLMNOP", true));
   }

   std::string outFile = scratchPath("hexdump_contents.txt");
   EXPECT_EQ(rtxHexDumpFileContentsToFile(in.c_str(), outFile.c_str()), 0);
   EXPECT_EQ(readWholeFile(outFile), expected);
   EXPECT_EQ(rtxHexDumpFileContentsToFile(in.c_str(), bad.c_str()), RTXERR_FAILED);
   EXPECT_EQ(rtxHexDumpFileContentsToFile(bad.c_str(), outFile.c_str()), RTXERR_FAILED);
}
