// Value printers of both families, print-stream routing and indentation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctxTest.h"
#include "deathcapture.h"
#include "rtx.h"
#include "rtxMemHeapPriv.h"
#include "stdoutcapture.h"

namespace {

/* Puts the process-wide print stream back as it was, so that tests do not
   leak a global callback into each other. */
struct GlobalStreamGuard {
   // Member initialisers run before the constructor body, so the old stream is copied before it is
   // cleared.
   ZQRTPrintStream saved = g_PrintStream;
   // With both fields null a test starts on the standard output route, whatever callback was set
   // before it.
   GlobalStreamGuard() { g_PrintStream = ZQRTPrintStream{nullptr, nullptr}; }
   ~GlobalStreamGuard() { g_PrintStream = saved; }
};

/* A context (on the counting allocator, so that a print-stream record left
   behind shows) whose print stream appends to streamText. */
struct PrintTest : ctxtest::CtxFixture {
   // The callback gets the address of this string, so it must outlive every print through that
   // stream.
   std::string streamText;
   GlobalStreamGuard guard;
   void SetUp() override
   {
      CtxFixture::SetUp();
      // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
      // stream.
      ASSERT_EQ(rtxSetPrintStream(&ctxt, appendToStringCB, &streamText), 0);
   }
};

// One byte more than the hex string printer keeps on one line, so the lengths 32 and 33 select the
// inline and the dumped layout from the same data. In the dump 0x41 to 0x50 appear as letters, the
// other bytes as dots.
const ZQOCTET kBytes33[33] = {
   0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a,
   0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
   0x47, 0x48, 0x49, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e, 0x4f, 0x50, 0xff,
};

/* One printer of each family run over the same value, and the text both
   must print.  The real printers differ, so they carry two texts. */
struct PrinterCase {
   const char* what;
   // Plain function pointers: a lambda converts to one only while it captures nothing, so the
   // table's lambdas use constants and namespace-scope data.
   void (*toStdout)();
   void (*toStream)(ZQCTXT*);
   // An empty text means that the printer must write nothing at all, not even the name, as for a
   // null unicode array.
   const char* expected;
   const char* expectedStream;   /* null: same as expected */
};

// The 0 in the middle tells the two ways of ending apart: a count of -1 stops before it, while a
// count of 5 prints it as 0x0000 and goes on to C. The value 0x00e9 is outside ASCII and comes out
// as its hex code.
const ZQUINT16 kUni[] = { 'A', 0x00e9, 'B', 0, 'C' };
const ZQUTF8NVP kNvp = { reinterpret_cast<const ZQUTF8CHAR*>("n"),
                         reinterpret_cast<const ZQUTF8CHAR*>("v") };
const ZQUTF8NVP kNullNvp = { nullptr, nullptr };
// None of the three bytes is printable, hence the three dots in the hex binary case. The leading
// 0x00 shows that a zero byte is written with both digits.
const ZQOCTET kHex[] = { 0x00, 0xab, 0x10 };

// The integer cases use the limits of their types, where a wrong width or sign would show. The
// text a%sb contains a conversion specification and survives only if the value is never used as
// the format itself. For 1/3 the standard output printer gives twelve significant digits and the
// stream printer six; 0.1 and 1e20 read the same at either precision, so they need no second text.
const PrinterCase kPrinters[] = {
   { "boolean 2 is true", [] { rtxPrintBoolean("b", 2); },
     [](ZQCTXT* c) { rtxPrintToStreamBoolean(c, "b", 2); }, "b = true\n", nullptr },
   { "boolean 0", [] { rtxPrintBoolean("b", 0); },
     [](ZQCTXT* c) { rtxPrintToStreamBoolean(c, "b", 0); }, "b = false\n", nullptr },
   { "integer", [] { rtxPrintInteger("i", INT32_MIN); },
     [](ZQCTXT* c) { rtxPrintToStreamInteger(c, "i", INT32_MIN); }, "i = -2147483648\n", nullptr },
   { "int64", [] { rtxPrintInt64("i", INT64_MIN); },
     [](ZQCTXT* c) { rtxPrintToStreamInt64(c, "i", INT64_MIN); },
     "i = -9223372036854775808\n", nullptr },
   { "unsigned", [] { rtxPrintUnsigned("u", UINT32_MAX); },
     [](ZQCTXT* c) { rtxPrintToStreamUnsigned(c, "u", UINT32_MAX); }, "u = 4294967295\n", nullptr },
   { "uint64", [] { rtxPrintUInt64("u", UINT64_MAX); },
     [](ZQCTXT* c) { rtxPrintToStreamUInt64(c, "u", UINT64_MAX); },
     "u = 18446744073709551615\n", nullptr },
   { "text", [] { rtxPrintCharStr("s", "a%sb"); },
     [](ZQCTXT* c) { rtxPrintToStreamCharStr(c, "s", "a%sb"); }, "s = 'a%sb'\n", nullptr },
   { "null text", [] { rtxPrintCharStr("s", nullptr); },
     [](ZQCTXT* c) { rtxPrintToStreamCharStr(c, "s", nullptr); }, "s = '(null)'\n", nullptr },
   { "UTF-8 text", [] { rtxPrintUTF8CharStr("s", reinterpret_cast<const ZQUTF8CHAR*>("\xc3\xa9")); },
     [](ZQCTXT* c) { rtxPrintToStreamUTF8CharStr(c, "s", reinterpret_cast<const ZQUTF8CHAR*>("\xc3\xa9")); },
     "s = '\xc3\xa9'\n", nullptr },
   { "unicode, counted", [] { rtxPrintUnicodeCharStr("u", kUni, 3); },
     [](ZQCTXT* c) { rtxPrintToStreamUnicodeCharStr(c, "u", kUni, 3); }, "u = 'A0x00e9B'\n", nullptr },
   { "unicode, up to the 0", [] { rtxPrintUnicodeCharStr("u", kUni, -1); },
     [](ZQCTXT* c) { rtxPrintToStreamUnicodeCharStr(c, "u", kUni, -1); }, "u = 'A0x00e9B'\n", nullptr },
   { "unicode, past the 0", [] { rtxPrintUnicodeCharStr("u", kUni, 5); },
     [](ZQCTXT* c) { rtxPrintToStreamUnicodeCharStr(c, "u", kUni, 5); },
     "u = 'A0x00e9B0x0000C'\n", nullptr },
   { "unicode, null array", [] { rtxPrintUnicodeCharStr("u", nullptr, 3); },
     [](ZQCTXT* c) { rtxPrintToStreamUnicodeCharStr(c, "u", nullptr, 3); }, "", nullptr },
   { "hex string, empty", [] { rtxPrintHexStr("h", 0, nullptr); },
     [](ZQCTXT* c) { rtxPrintToStreamHexStr(c, "h", 0, nullptr); }, "h = 0x\n", nullptr },
   { "hex string, inline", [] { rtxPrintHexStr("h", 3, kHex); },
     [](ZQCTXT* c) { rtxPrintToStreamHexStr(c, "h", 3, kHex); }, "h = 0x00ab10\n", nullptr },
   { "hex string, 32 bytes inline", [] { rtxPrintHexStr("h", 32, kBytes33); },
     [](ZQCTXT* c) { rtxPrintToStreamHexStr(c, "h", 32, kBytes33); },
     "h = 0x000102030405060708090a0b0c0d0e0f4142434445464748494a4b4c4d4e4f50\n", nullptr },
   { "hex string, 33 bytes dumped", [] { rtxPrintHexStr("h", 33, kBytes33); },
     [](ZQCTXT* c) { rtxPrintToStreamHexStr(c, "h", 33, kBytes33); },
     "h =\n"
     "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f  ................\n"
     "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50  ABCDEFGHIJKLMNOP\n"
     "ff                                               .\n", nullptr },
   { "hex binary", [] { rtxPrintHexBinary("x", 3, kHex); },
     [](ZQCTXT* c) { rtxPrintToStreamHexBinary(c, "x", 3, kHex); },
     "x.numocts = 3\nx.data = \n00 ab 10                                         ...\n", nullptr },
   { "hex binary, empty", [] { rtxPrintHexBinary("x", 0, nullptr); },
     [](ZQCTXT* c) { rtxPrintToStreamHexBinary(c, "x", 0, nullptr); },
     "x.numocts = 0\nx.data = \n", nullptr },
   { "name/value pair", [] { rtxPrintNVP("p", &kNvp); },
     [](ZQCTXT* c) { rtxPrintToStreamNVP(c, "p", &kNvp); },
     "p.name  = 'n'\np.value = 'v'\n", nullptr },
   { "name/value pair of nulls", [] { rtxPrintNVP("p", &kNullNvp); },
     [](ZQCTXT* c) { rtxPrintToStreamNVP(c, "p", &kNullNvp); },
     "p.name  = '(null)'\np.value = '(null)'\n", nullptr },
   { "real 0.1", [] { rtxPrintReal("r", 0.1); },
     [](ZQCTXT* c) { rtxPrintToStreamReal(c, "r", 0.1); }, "r = 0.1\n", nullptr },
   { "real 1/3", [] { rtxPrintReal("r", 1.0 / 3); },
     [](ZQCTXT* c) { rtxPrintToStreamReal(c, "r", 1.0 / 3); },
     "r = 0.333333333333\n", "r = 0.333333\n" },
   { "real 1e20", [] { rtxPrintReal("r", 1e20); },
     [](ZQCTXT* c) { rtxPrintToStreamReal(c, "r", 1e20); }, "r = 1e+20\n", nullptr },
   { "null", [] { rtxPrintNull("z"); },
     [](ZQCTXT* c) { rtxPrintToStreamNull(c, "z"); }, "z = <null>\n", nullptr },
};

} // namespace

TEST_F(PrintTest, EachPrinterWritesItsLayoutInBothFamilies)
{
   for (const PrinterCase& pc : kPrinters) {
      SCOPED_TRACE(pc.what);
      std::string out;
      {
         // The capture is confined to this block, so that it covers the standard output printer
         // alone and is over before anything is compared.
         StdoutCapture cap;
         pc.toStdout();
         out = cap.take();
      }
      EXPECT_EQ(out, pc.expected);
      // Every case appends to the same string, so the text of the case before has to go first.
      streamText.clear();
      pc.toStream(&ctxt);
      EXPECT_EQ(streamText, pc.expectedStream != nullptr ? pc.expectedStream : pc.expected);
   }
}

TEST_F(PrintTest, RoutingPrefersContextThenGlobalThenStdout)
{
   // A context that never gets a stream of its own, unlike ctxt, which got one in SetUp.
   ZQCTXT bare;
   ASSERT_EQ(rtxInitContext(&bare), 0);

   /* Nothing installed anywhere: standard output, flushed by the call. */
   {
      StdoutCapture cap;
      rtxPrintToStream(nullptr, "a%d\n", 1);
      // Reading the pending text does not consume it: the next check still finds a1 in front of
      // b2.
      EXPECT_EQ(cap.pending(), "a1\n");
      rtxPrintToStream(&bare, "b%d\n", 2);
      EXPECT_EQ(cap.pending(), "a1\nb2\n");
   }

   std::string globalText;
   EXPECT_EQ(rtxSetGlobalPrintStream(appendToStringCB, &globalText), 0);
   // The refused null callback must not disturb the one just set, which is why c and d still
   // arrive in globalText below.
   EXPECT_EQ(rtxSetGlobalPrintStream(nullptr, nullptr), RTXERR_INVALID_PARAM);
   {
      StdoutCapture cap;
      rtxPrintToStream(nullptr, "c");
      rtxPrintToStream(&bare, "d");
      rtxPrintToStream(&ctxt, "e");
      // Both fallbacks now end at the global callback and ctxt uses its own, so nothing is left
      // for standard output.
      EXPECT_EQ(cap.take(), "");
   }
   EXPECT_EQ(globalText, "cd");
   EXPECT_EQ(streamText, "e");
   rtxFreeContext(&bare);
}

TEST_F(PrintTest, SetAndReleaseOfTheContextStream)
{
   /* A refused callback keeps the stream and is recorded. */
   EXPECT_EQ(rtxSetPrintStream(&ctxt, nullptr, nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxErrGetStatus(&ctxt), RTXERR_INVALID_PARAM);
   // Cleared so that the status read after the failed allocation below can only come from that
   // failure.
   rtxErrReset(&ctxt);
   rtxPrintToStream(&ctxt, "kept");
   EXPECT_EQ(streamText, "kept");

   /* Replacing the stream resets the context's indentation. */
   rtxPrintToStreamIncrIndent(&ctxt);
   // One level of indentation is three columns.
   ASSERT_EQ(ctxt.indent, 3);
   std::string other;
   ASSERT_EQ(rtxSetPrintStream(&ctxt, appendToStringCB, &other), 0);
   EXPECT_EQ(ctxt.indent, 0);
   rtxPrintToStream(&ctxt, "new");
   EXPECT_EQ(other, "new");
   EXPECT_EQ(streamText, "kept");

   /* A record that cannot be allocated is recorded, and the stream in
      place stays with its indentation. */
   rtxPrintToStreamIncrIndent(&ctxt);
   // Switched on just around the one call, since the context's other allocations have to succeed.
   ctxtest::g_fail = true;
   std::string lost;
   EXPECT_EQ(rtxSetPrintStream(&ctxt, appendToStringCB, &lost), RTXERR_NO_MEMORY);
   ctxtest::g_fail = false;
   EXPECT_EQ(rtxErrGetStatus(&ctxt), RTXERR_NO_MEMORY);
   rtxErrReset(&ctxt);
   // The replacement above had set the counter to 0, so this 3 comes from the increment made just
   // before the failed call.
   EXPECT_EQ(ctxt.indent, 3);
   rtxPrintToStream(&ctxt, "+");
   EXPECT_EQ(other, "new+");
   EXPECT_EQ(lost, "");

   EXPECT_EQ(rtxPrintStreamRelease(nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxPrintStreamRelease(&ctxt), 0);
   EXPECT_EQ(ctxt.pPrintStream, nullptr);
   // Releasing when no stream is set succeeds too, so a caller may release twice; only a null
   // context is an error.
   EXPECT_EQ(rtxPrintStreamRelease(&ctxt), 0);
   EXPECT_EQ(rtxSetPrintStream(nullptr, appendToStringCB, &other), RTXERR_INVALID_PARAM);
}

TEST_F(PrintTest, ReadyMadeCallbacks)
{
   FILE* fp = tmpfile();
   ASSERT_NE(fp, nullptr);
   ASSERT_EQ(rtxSetPrintStream(&ctxt, rtxPrintStreamToFileCB, fp), 0);
   rtxPrintToStreamInteger(&ctxt, "n", 7);
   // C requires a repositioning between writing and reading the same file; rewind does that, and
   // also writes out what is still buffered.
   rewind(fp);
   char line[32] = {0};
   ASSERT_NE(fgets(line, sizeof(line), fp), nullptr);
   EXPECT_STREQ(line, "n = 7\n");
   // The context's stream still refers to fp after this, so nothing may print through ctxt until
   // the next call has replaced the stream.
   fclose(fp);

   ASSERT_EQ(rtxSetPrintStream(&ctxt, rtxPrintStreamToStdoutCB, nullptr), 0);
   StdoutCapture cap;
   rtxPrintToStreamNull(&ctxt, "z");
   EXPECT_EQ(cap.take(), "z = <null>\n");
}

TEST_F(PrintTest, BracesIndentAndTheThreeCountersAreIndependent)
{
   std::string globalText;
   ASSERT_EQ(rtxSetGlobalPrintStream(appendToStringCB, &globalText), 0);

   /* The context's counter: two levels deep. */
   rtxPrintToStreamOpenBrace(&ctxt, "outer");
   // The brace printers write their own indentation: inner comes out three columns in without a
   // call to rtxPrintToStreamIndent. The value printers do not, so they need that call before
   // them.
   rtxPrintToStreamOpenBrace(&ctxt, "inner");
   /* The context-less counter moves alone. */
   rtxPrintToStreamOpenBrace(nullptr, "free");
   rtxPrintToStreamIndent(nullptr);
   rtxPrintToStreamInteger(nullptr, "g", 1);
   rtxPrintToStreamCloseBrace(nullptr);
   rtxPrintToStreamCloseBrace(nullptr);   /* at 0: stays at 0 */
   rtxPrintToStreamIndent(nullptr);
   rtxPrintToStreamNull(nullptr, "after");

   std::string out;
   {
      // The context's counter stands at 6 here, yet this family starts at column 0. Its second
      // closing brace finds the counter at 0 and leaves it there, so the last line is not
      // indented.
      StdoutCapture cap;
      rtxPrintOpenBrace("std");
      rtxPrintIndent();
      rtxPrintBoolean("v", 1);
      rtxPrintCloseBrace();
      rtxPrintCloseBrace();
      rtxPrintIndent();
      rtxPrintNull("after");
      out = cap.take();
   }

   // Writes six columns, the two levels opened at the start: the braces of the other two counters
   // have not moved this one.
   rtxPrintToStreamIndent(&ctxt);
   rtxPrintToStreamInteger(&ctxt, "x", 5);
   rtxPrintToStreamCloseBrace(&ctxt);
   rtxPrintToStreamCloseBrace(&ctxt);
   // The two closing braces have brought the counter from 6 to 0, so this call must leave it at 0
   // and not make it negative.
   rtxPrintToStreamDecrIndent(&ctxt);
   EXPECT_EQ(ctxt.indent, 0);

   EXPECT_EQ(streamText, "outer {\n   inner {\n      x = 5\n   }\n}\n");
   EXPECT_EQ(globalText, "free {\n   g = 1\n}\n}\nafter = <null>\n");
   EXPECT_EQ(out, "std {\n   v = true\n}\n}\nafter = <null>\n");
}

TEST_F(PrintTest, FileCopies)
{
   // Longer than one piece of 1023 characters, so this line is handled in two parts: 1023 + 477 =
   // 1500.
   std::string longLine(1500, 'x');
   // The percent sign shows that file text is not taken as a format, and the last line has no
   // newline, to cover a file that ends in the middle of a line.
   std::string text = "100% sure\n" + longLine + "\nlast";
   std::string path = writeScratchFile("print_copy.txt", text);

   EXPECT_EQ(rtxPrintToStreamFile(&ctxt, path.c_str()), 0);
   EXPECT_EQ(streamText, text);

   /* puts adds a newline after each piece of at most 1023 characters. */
   std::string out;
   {
      StdoutCapture cap;
      EXPECT_EQ(rtxPrintFile(path.c_str()), 0);
      out = cap.take();
   }
   // The first line has its own newline plus the one from puts. The long line is broken after 1023
   // characters, where only the newline from puts appears, and its remaining 477 are followed by
   // both. The last line gets just the one from puts.
   EXPECT_EQ(out, "100% sure\n\n" + std::string(1023, 'x') + "\n" + std::string(477, 'x') +
                     "\n\nlast\n");

   // The directory does not exist, so opening the file must fail. A null path is reported with the
   // same error.
   std::string missing = scratchPath("no_such_dir/none.txt");
   EXPECT_EQ(rtxPrintToStreamFile(&ctxt, missing.c_str()), RTXERR_FILE_NOT_FOUND);
   EXPECT_EQ(rtxPrintFile(missing.c_str()), RTXERR_FILE_NOT_FOUND);
   EXPECT_EQ(rtxPrintToStreamFile(&ctxt, nullptr), RTXERR_FILE_NOT_FOUND);
   EXPECT_EQ(rtxPrintFile(nullptr), RTXERR_FILE_NOT_FOUND);
}

TEST_F(PrintTest, HeapDumpGoesThroughTheGlobalRouteOnly)
{
   /* The heap dump prints without a context: standard output when no global
      print stream is set, else the global callback; the context's own print
      stream is never used for it. */
   void* p = rtxMemAlloc(&ctxt, 40);
   // A live element makes sure that the heap has a block to print.
   ASSERT_NE(p, nullptr);
   std::string out;
   {
      StdoutCapture cap;
      rtxMemHeapPrint(&ctxt);
      out = cap.pending();
   }
   EXPECT_NE(out.find("Mem block"), std::string::npos) << out;

   std::string globalText;
   ASSERT_EQ(rtxSetGlobalPrintStream(appendToStringCB, &globalText), 0);
   {
      StdoutCapture cap;
      rtxMemHeapPrint(&ctxt);
      EXPECT_EQ(cap.take(), "");
   }
   // Nothing is allocated or freed on the context between the two dumps, which is why their texts
   // can be compared whole.
   EXPECT_EQ(globalText, out);
   EXPECT_EQ(streamText, "");
   rtxMemFreePtr(&ctxt, p);
}

namespace {
/* Writes each formatted piece to standard output between brackets, so that
   text that came through the global stream can be told from direct output. */
void bracketToStdoutCB(void*, const char* fmtspec, va_list arglist)
{
   // Each call of the callback gives one pair of brackets, so the output also shows where one
   // piece ends and the next begins.
   fputs("[", stdout);
   vprintf(fmtspec, arglist);
   fputs("]", stdout);
}
} // namespace

TEST_F(PrintTest, HeapCheckReportGoesThroughTheGlobalStream)
{
   /* The report of a broken heap is written through the global print stream;
      the assertion that ends the process prints directly. */
   void* heap = nullptr;
   ASSERT_EQ(rtxMemHeapCreate(&heap), 0);
   ASSERT_NE(rtxMemHeapAlloc(&heap, 16), nullptr);
   // The element to be damaged is allocated between two others, so it is not the only one the
   // check has to walk over.
   void* b = rtxMemHeapAlloc(&heap, 16);
   ASSERT_NE(rtxMemHeapAlloc(&heap, 16), nullptr);
   // Both the callback and the damage are set up inside the lambda, so neither is in place before
   // runToDeath runs it.
   DeathResult r = runToDeath([&] {
      rtxSetGlobalPrintStream(bracketToStdoutCB, nullptr);
      // One unit is too small a size for an element, and the check reports it as error 10.
      zqrt_mem::elemOfData(b)->nunits = 1;
      rtxMemHeapCheck(&heap, "rtxsrc/rtxTest", 7);
   });
   EXPECT_TRUE(r.exited);
   const std::string head = "[Memory report at rtxsrc/rtxTest, line 7\n]";
   EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
   EXPECT_NE(r.out.find("[Error 10: invalid mem elem size.\n]"), std::string::npos) << r.out;
   // The text starts with the closing bracket of the last piece of the report and has no bracket
   // after its own newline. That is what shows that the assertion bypassed the callback.
   const std::string tail =
      "]Run-time assertion 'memory heap broken' failed.  Line 0, File rtxMemHeapDebug.c\n";
   // Must come before the subtraction below, which is unsigned and would wrap around for a shorter
   // output.
   ASSERT_GE(r.out.size(), tail.size());
   EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
   EXPECT_EQ(streamText, "");
   rtxMemHeapRelease(&heap);
}
