// The library driven as a generated codec and its caller drive it: one
// context across many messages with a reset between them, streams that
// fail to open, heaps shared between contexts, lists of shared values and
// the out-of-memory record.  Each test is a sequence of public calls a user
// makes, checked for the bytes, statuses and texts the user sees, and (on
// the counting allocator) for every block given back to where it came from.
// 64-bit file offsets in the test's own stdio calls on every ABI.
#define _FILE_OFFSET_BITS 64

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ctxTest.h"
#include "rtx.h"
#include "scopedCtxt.h"
#include "streamFixture.h"

using namespace ctxtest;

namespace {

std::string errText(ZQCTXT* pctxt)
{
   char buf[512];
   const char* t = rtxErrGetTextBuf(pctxt, buf, sizeof buf);
   return t ? t : "";
}

// Message i: a few bit fields, then i-dependent bytes, long enough to make
// a dynamic buffer grow several times.
std::vector<ZQOCTET> messageBytes(unsigned i, size_t n)
{
   std::vector<ZQOCTET> v(n);
   for (size_t k = 0; k < n; k++) v[k] = (ZQOCTET)(i * 31u + k * 7u);
   return v;
}

int encodeMessage(ZQCTXT* pctxt, unsigned i, size_t n)
{
   std::vector<ZQOCTET> body = messageBytes(i, n);
   int stat = rtxEncBits(pctxt, i & 0xFu, 4);
   if (stat == 0) stat = rtxEncBits(pctxt, 0xAu, 4);
   if (stat == 0) stat = rtxWriteBytes(pctxt, body.data(), (ZQSIZE)body.size());
   return stat;
}

std::vector<ZQOCTET> expectedMessage(unsigned i, size_t n)
{
   std::vector<ZQOCTET> v = messageBytes(i, n);
   v.insert(v.begin(), (ZQOCTET)(((i & 0xFu) << 4) | 0xAu));
   return v;
}

std::vector<ZQOCTET> encoded(ZQCTXT* pctxt)
{
   return std::vector<ZQOCTET>(pctxt->buffer.data,
                               pctxt->buffer.data + pctxt->buffer.byteIndex);
}

class UserFlow : public CtxFixture {};

} // namespace

// ---- one context, many messages -------------------------------------------

TEST_F(UserFlow, EncoderKeepsOneContextAcrossResets)
{
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 0));
   for (unsigned i = 0; i < 4; i++) {
      SCOPED_TRACE(i);
      ASSERT_EQ(0, encodeMessage(&ctxt, i, 3000));
      ASSERT_EQ(expectedMessage(i, 3000), encoded(&ctxt));
      rtxMemReset(&ctxt);

      // What the next message allocates must not be shared with the
      // buffer the next message is encoded into.
      auto* other = (ZQOCTET*)rtxMemAlloc(&ctxt, 4000);
      ASSERT_NE(nullptr, other);
      memset(other, 0x5A, 4000);
      ASSERT_EQ(0, encodeMessage(&ctxt, i + 100, 200));
      EXPECT_EQ(expectedMessage(i + 100, 200), encoded(&ctxt));
      for (int k = 0; k < 4000; k++) ASSERT_EQ(0x5A, other[k]) << "byte " << k;
      rtxMemReset(&ctxt);
   }
}

TEST_F(UserFlow, DecoderAfterEncoderOnTheSameContext)
{
   // Encode into the context's own buffer, reset for the next message, then
   // decode a message from memory with the same context.
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 0));
   ASSERT_EQ(0, encodeMessage(&ctxt, 1, 1500));
   std::vector<ZQOCTET> msg = encoded(&ctxt);
   rtxMemReset(&ctxt);

   for (int round = 0; round < 2; round++) {
      ASSERT_EQ(0, rtxStreamMemoryCreateReader(&ctxt, msg.data(), (ZQSIZE)msg.size()));
      std::vector<ZQOCTET> back(msg.size());
      ASSERT_EQ(0, rtxReadBytes(&ctxt, back.data(), (ZQSIZE)back.size()));
      EXPECT_EQ(msg, back);
      ASSERT_EQ(0, rtxStreamClose(&ctxt));
      rtxMemReset(&ctxt);
   }
}

TEST_F(UserFlow, FreeOfTheHeapForgetsTheBuffer)
{
   // rtxMemFree takes everything, the buffer too; the context goes on.
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 16));
   ASSERT_EQ(0, encodeMessage(&ctxt, 2, 100));
   rtxMemFree(&ctxt);
   ASSERT_EQ(0, encodeMessage(&ctxt, 3, 100));
   EXPECT_EQ(expectedMessage(3, 100), encoded(&ctxt));
}

TEST_F(UserFlow, ErrorResetAfterTheHeapWasFreedUnderIt)
{
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"msg");
   rtxErrAddStrParm(&ctxt, "RED");
   rtxErrSetNewData(&ctxt, RTXERR_INVALID_ENUM, "m", 1);
   rtxErrSetNewData(&ctxt, RTXERR_READ, "m", 2);
   rtxErrAddStrParm(&ctxt, "staged");
   rtxMemHeapFreeAll(&ctxt);

   rtxErrReset(&ctxt);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(0u, ctxt.elemNameStack.count);
   EXPECT_EQ(RTXERR_WRITE, rtxErrSetNewData(&ctxt, RTXERR_WRITE, "m", 3));
   EXPECT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(0, rtxErrResetLastErrors(&ctxt, 1));
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
}

TEST_F(UserFlow, NewBufferForAStreamGivesTheOldOneBack)
{
   // The context buffer serves a memory writer (system memory); setting up
   // a new one gives the old one back.  TearDown counts the blocks.
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctxt, nullptr, 0));
   ASSERT_EQ(0, encodeMessage(&ctxt, 5, 3000));
   ASSERT_EQ(0, rtxStreamFlush(&ctxt));
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 256));
   ASSERT_EQ(0, encodeMessage(&ctxt, 6, 10));
   ASSERT_EQ(0, rtxStreamFlush(&ctxt));
   ZQSIZE n = 0;
   const ZQOCTET* out = rtxStreamMemoryGetBuffer(&ctxt, &n);
   std::vector<ZQOCTET> want = expectedMessage(5, 3000), second = expectedMessage(6, 10);
   want.insert(want.end(), second.begin(), second.end());
   ASSERT_EQ(want.size(), n);
   EXPECT_EQ(want, std::vector<ZQOCTET>(out, out + n));
   EXPECT_EQ(0, rtxStreamClose(&ctxt));
}

// ---- streams that never opened ----------------------------------------------

TEST_F(UserFlow, ReleaseAfterAReadOnAStreamThatFailedToOpen)
{
   EXPECT_NE(0, rtxStreamFileCreateReader(&ctxt, "/nonexistent/zqrt/input.bin"));
   ZQOCTET b[4];
   EXPECT_NE(0, rtxReadBytes(&ctxt, b, sizeof b));
   EXPECT_EQ(0, rtxStreamRelease(&ctxt));
   EXPECT_EQ(nullptr, ctxt.pStream);
   // The context still encodes into a buffer of its own.
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 0));
   ASSERT_EQ(0, encodeMessage(&ctxt, 7, 10));
   EXPECT_EQ(expectedMessage(7, 10), encoded(&ctxt));
   // TearDown: rtxFreeContext, every block back.
}

// ---- heaps of different allocators ------------------------------------------

TEST_F(UserFlow, HeapSwitchKeepsSystemMemoryWithItsAllocator)
{
   // ctxt runs on the counting allocator, other on malloc.
   ZQCTXT other;
   ASSERT_EQ(0, rtxInitContext(&other));
   ZQRTMemHeap* own = ctxt.pMemHeap;
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctxt, nullptr, 0));
   ASSERT_EQ(0, rtxSetPrintStream(&ctxt, [](void*, const char*, va_list) {}, nullptr));
   ASSERT_EQ(0, encodeMessage(&ctxt, 8, 2000));

   rtxCtxtSetMemHeap(&ctxt, &other);
   EXPECT_EQ(own, ctxt.pMemHeap);
   EXPECT_EQ(RTXERR_NOT_SUPPORTED, rtxErrGetLastError(&ctxt));
   rtxErrReset(&ctxt);

   // The stream still works and its bytes are all there.
   ASSERT_EQ(0, rtxStreamFlush(&ctxt));
   ZQSIZE n = 0;
   const ZQOCTET* out = rtxStreamMemoryGetBuffer(&ctxt, &n);
   EXPECT_EQ(expectedMessage(8, 2000), std::vector<ZQOCTET>(out, out + n));
   EXPECT_EQ(0, rtxStreamClose(&ctxt));
   rtxPrintStreamRelease(&ctxt);

   // Holding no system memory, the context moves to the other heap; what it
   // allocates later comes from there.
   rtxCtxtSetMemHeap(&ctxt, &other);
   EXPECT_EQ(other.pMemHeap, ctxt.pMemHeap);
   long live = g_live;
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctxt, nullptr, 0));
   ASSERT_EQ(0, encodeMessage(&ctxt, 9, 2000));
   EXPECT_EQ(0, rtxStreamClose(&ctxt));
   EXPECT_EQ(live, g_live);
   rtxFreeContext(&ctxt);
   rtxFreeContext(&other);
   EXPECT_EQ(0, g_live);
   ASSERT_EQ(0, rtxInitContextExt(&ctxt, testMalloc, testRealloc, testFree));
}

TEST_F(UserFlow, HeapSwitchBetweenLikeAllocatorsKeepsTheStream)
{
   ZQCTXT other;
   ASSERT_EQ(0, rtxInitContextExt(&other, testMalloc, testRealloc, testFree));
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctxt, nullptr, 0));
   ASSERT_EQ(0, encodeMessage(&ctxt, 10, 500));
   rtxCtxtSetMemHeap(&ctxt, &other);
   EXPECT_EQ(other.pMemHeap, ctxt.pMemHeap);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
   ASSERT_EQ(0, rtxStreamFlush(&ctxt));
   ZQSIZE n = 0;
   const ZQOCTET* out = rtxStreamMemoryGetBuffer(&ctxt, &n);
   EXPECT_EQ(expectedMessage(10, 500), std::vector<ZQOCTET>(out, out + n));
   EXPECT_EQ(0, rtxStreamClose(&ctxt));
   rtxFreeContext(&other);  // ctxt still holds the heap; TearDown frees it
}

// ---- a cursor moved past the end of a growing buffer -------------------------

TEST_F(UserFlow, EncodeAfterAFailedCursorMoveWritesZeroGapBits)
{
   // Leave stale bytes where the buffer will grow.
   void* junk = rtxMemAlloc(&ctxt, 256);
   ASSERT_NE(nullptr, junk);
   memset(junk, 0xFF, 256);
   rtxMemFreePtr(&ctxt, junk);

   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 2));
   ASSERT_EQ(0, rtxEncBits(&ctxt, 0x81, 8));
   EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxMoveBitCursor(&ctxt, 8 * 20 + 3));
   ASSERT_EQ(0, rtxEncBits(&ctxt, 0x5, 3));
   std::vector<ZQOCTET> want(22, 0);
   want[0] = 0x81;
   want[21] = 0x5 << 2;  // three bits after the three skipped
   ASSERT_EQ(21u, ctxt.buffer.byteIndex);
   EXPECT_EQ(2, ctxt.buffer.bitOffset);
   EXPECT_EQ(want, std::vector<ZQOCTET>(ctxt.buffer.data, ctxt.buffer.data + 22));
}

// ---- the out-of-memory record ------------------------------------------------

TEST_F(UserFlow, RecordsAfterOutOfMemoryShowOnlyTheirOwnParameters)
{
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "old"));
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, "m", 1));
   ASSERT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ((void*)&ctxt.errInfo.reserved, ctxt.errInfo.list.tail->data);

   // Memory comes back; the next failure has a parameter of its own.
   g_fail = false;
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "RED"));
   rtxErrSetNewData(&ctxt, RTXERR_INVALID_ENUM, "m", 2);
   ASSERT_EQ(2u, rtxErrGetErrorCnt(&ctxt));
   // The out-of-memory record shows what was staged for it, the new one
   // only its own.
   char msg[200];
   EXPECT_STREQ("No dynamic memory available old",
                rtxErrFmtMsg((ZQRTErrInfo*)ctxt.errInfo.list.head->data, msg, sizeof msg));
   EXPECT_STREQ("Enumerated value RED not in defined set",
                rtxErrFmtMsg((ZQRTErrInfo*)ctxt.errInfo.list.tail->data, msg, sizeof msg));

   // A parameter staged for a failure that could not be recorded does not
   // reach the next record either.
   g_fail = true;
   ASSERT_TRUE(exhaustHeap(&ctxt));
   g_fail = false;
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "lost"));
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_INVALID_ENUM, "m", 3));
   g_fail = false;
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "BLUE"));
   rtxErrSetNewData(&ctxt, RTXERR_INVALID_ENUM, "m", 4);
   EXPECT_NE(std::string::npos, errText(&ctxt).find("Enumerated value BLUE not in defined set"))
      << errText(&ctxt);
   EXPECT_EQ(std::string::npos, errText(&ctxt).find("lost")) << errText(&ctxt);
}

// ---- lists ------------------------------------------------------------------

TEST_F(UserFlow, ListHoldingTheSameValueTwiceFreesItOnce)
{
   struct Case { size_t sizeA, sizeB; };
   // Small values live in heap blocks; 600000 bytes is a raw block of its own.
   const Case cases[] = {{16, 24}, {600000, 16}, {16, 600000}, {600000, 700000}};
   for (const Case& c : cases) {
      SCOPED_TRACE(c.sizeA);
      long before = g_live;
      void* a = rtxMemAlloc(&ctxt, c.sizeA);
      void* b = rtxMemAlloc(&ctxt, c.sizeB);
      ASSERT_TRUE(a && b);
      ZQRTDList list;
      rtxDListInit(&list);
      for (void* p : {a, b, a, (void*)nullptr, b, a}) ASSERT_NE(nullptr, rtxDListAppend(&ctxt, &list, p));
      rtxDListFreeAll(&ctxt, &list);
      EXPECT_EQ(0u, list.count);
      EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, a));
      EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, b));
      // The heap is whole: its raw blocks went back once each.
      rtxMemHeapCheck(&ctxt, "test", __LINE__);
      void* again = rtxMemAlloc(&ctxt, c.sizeA);
      ASSERT_NE(nullptr, again);
      rtxMemFreePtr(&ctxt, again);
      if (c.sizeA > 100000 && c.sizeB > 100000) {
         EXPECT_EQ(before, g_live);
      }
   }
}

TEST_F(UserFlow, GrowthBufferWithNoElementGivesAnEmptyArray)
{
   int* data = nullptr;
   ZQRTDListBuf buf;
   rtxDListBufInit(&buf, 4, (void**)&data, sizeof(int));
   ASSERT_EQ(0, rtxDListBufExpand(&ctxt, &buf));
   ASSERT_EQ(0, rtxDListBufExpand(&ctxt, &buf));
   EXPECT_EQ(0, rtxDListBufToArray(&ctxt, &buf));
   EXPECT_EQ(nullptr, data);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(0u, buf.segments.count);
}

// ---- files: lost writes, positions after the caller's header, large files ---

namespace {

// Output through a file stream, named or attached, to a device that is full.
struct FullDevice {
   bool attached;
   FILE* fp = nullptr;
   int open(ZQCTXT* pctxt)
   {
      if (!attached) return rtxStreamFileCreateWriter(pctxt, "/dev/full");
      fp = fopen("/dev/full", "wb");
      return fp ? rtxStreamFileAttach(pctxt, fp, RTXSTRMF_OUTPUT) : RTXERR_FAILED;
   }
   ~FullDevice()
   {
      if (fp) fclose(fp);
   }
};

std::string scratchFile(const char* name, const std::string& bytes)
{
   std::string path = zqtest::scratchPath(name);
   zqtest::writeFile(path, bytes);
   return path;
}

} // namespace

TEST_F(UserFlow, WritesToAFullDeviceFail)
{
   for (bool attached : {false, true}) {
      SCOPED_TRACE(attached ? "attached" : "named");
      {
         // A short message stays in stdio's buffer: the flush reports it.
         FullDevice dev{attached};
         ASSERT_EQ(0, dev.open(&ctxt));
         ASSERT_EQ(0, encodeMessage(&ctxt, 11, 100));
         EXPECT_EQ(RTXERR_WRITE, rtxStreamFlush(&ctxt));
         EXPECT_EQ(RTXERR_WRITE, rtxErrGetLastError(&ctxt));
         EXPECT_EQ(RTXERR_WRITE, rtxStreamClose(&ctxt));
         rtxErrReset(&ctxt);
      }
      {
         // Bits only, then close: the close flushes and reports.
         FullDevice dev{attached};
         ASSERT_EQ(0, dev.open(&ctxt));
         ASSERT_EQ(0, rtxEncBits(&ctxt, 0x5, 3));
         EXPECT_EQ(RTXERR_WRITE, rtxStreamClose(&ctxt));
         EXPECT_EQ(RTXERR_WRITE, rtxErrGetFirstError(&ctxt));
         rtxErrReset(&ctxt);
      }
      {
         // A message larger than stdio's buffer fails while it is written,
         // through the message buffer and the bit coder.
         FullDevice dev{attached};
         ASSERT_EQ(0, dev.open(&ctxt));
         int stat = 0;
         for (unsigned i = 0; i < 100 && stat == 0; i++) stat = encodeMessage(&ctxt, i, 4000);
         EXPECT_EQ(RTXERR_WRITE, stat);
         EXPECT_EQ(RTXERR_WRITE, rtxErrGetFirstError(&ctxt));
         rtxStreamClose(&ctxt);
         rtxErrReset(&ctxt);
      }
   }
}

TEST(FileFaults, DumpsAndPrintsReportReadAndWriteFailures)
{
   const ZQOCTET data[3] = {1, 2, 3};
   std::string in = scratchFile("dumpin.bin", "abc\n");
   std::string dir = "/";
   Ctxt ctxt;
   struct Case { const char* what; int got; int want; };
   const Case cases[] = {
      {"dump to a full device", rtxHexDumpToNamedFile("/dev/full", data, 3), RTXERR_WRITE},
      {"file dump to a full device", rtxHexDumpFileContentsToFile(in.c_str(), "/dev/full"),
       RTXERR_WRITE},
      {"dump of a directory", rtxHexDumpFileContentsToFile(dir.c_str(), zqtest::scratchPath("o").c_str()),
       RTXERR_READ},
      {"print of a directory", rtxPrintToStreamFile(&ctxt, dir.c_str()), RTXERR_READ},
      {"binary read of a directory",
       [&] { ZQOCTET* p; size_t n; return rtxFileReadBinary(&ctxt, dir.c_str(), &p, &n); }(),
       RTXERR_READ},
      {"file write to a full device", rtxFileWriteBinary("/dev/full", data, 3), RTXERR_WRITE},
      {"dump to a file that is fine", rtxHexDumpToNamedFile(zqtest::scratchPath("ok").c_str(), data, 3), 0},
   };
   for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
}

TEST_F(UserFlow, BacktrackingOnAFileWhoseHeaderTheCallerRead)
{
   std::string bytes = zqtest::patternBytes(5000, 3);
   std::string path = scratchFile("backtrack.bin", bytes);
   struct Case { size_t header, before, after; };
   // Marks before the first read, inside the first buffer, and a reset that
   // goes back further than the buffer holds.
   const Case cases[] = {{10, 0, 5}, {10, 3, 5}, {0, 3, 5}, {100, 7, 3000}, {1, 1500, 2000}};
   for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.header << "/" << c.before << "/" << c.after);
      FILE* fp = fopen(path.c_str(), "rb");
      ASSERT_NE(nullptr, fp);
      std::vector<char> header(c.header + 1);
      ASSERT_EQ(c.header, fread(header.data(), 1, c.header, fp));
      ASSERT_EQ(0, rtxStreamFileAttach(&ctxt, fp, RTXSTRMF_INPUT));

      std::vector<ZQOCTET> got(c.after);
      std::vector<ZQOCTET> skipped(c.before + 1);
      ASSERT_EQ(0, rtxReadBytes(&ctxt, skipped.data(), (ZQSIZE)c.before));
      ZQUINT32 pos = 0;
      ASSERT_EQ(0, rtxMarkPos(&ctxt, &pos));
      EXPECT_EQ(c.before, pos);
      ASSERT_EQ(0, rtxReadBytes(&ctxt, got.data(), (ZQSIZE)c.after));
      ASSERT_EQ(0, rtxResetToPos(&ctxt, pos));
      std::fill(got.begin(), got.end(), 0);
      ASSERT_EQ(0, rtxReadBytes(&ctxt, got.data(), (ZQSIZE)c.after));
      size_t from = c.header + c.before;
      EXPECT_EQ(bytes.substr(from, c.after), std::string(got.begin(), got.end()));

      // The stream's own mark and reset agree.
      ASSERT_EQ(0, rtxStreamMark(&ctxt, 100));
      ZQOCTET two[2], again[2];
      ASSERT_EQ(0, rtxReadBytes(&ctxt, two, 2));
      ASSERT_EQ(0, rtxStreamReset(&ctxt));
      ASSERT_EQ(0, rtxReadBytes(&ctxt, again, 2));
      EXPECT_EQ(0, memcmp(two, again, 2));
      EXPECT_EQ(bytes.substr(from + c.after, 2), std::string((char*)again, 2));

      EXPECT_EQ(0, rtxStreamClose(&ctxt));
      fclose(fp);
   }
}

TEST_F(UserFlow, SkipsNearTheEndOfThirtyTwoBitPositions)
{
   std::string path = scratchFile("skip.bin", "0123456789");
   ZQOCTET b[2];
   ASSERT_EQ(0, rtxStreamFileCreateReader(&ctxt, path.c_str()));
   // All ones is no position: refused, nothing moves.
   EXPECT_EQ(RTXERR_TOO_BIG, rtxStreamSkip(&ctxt, 0xFFFFFFFFu));
   ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 2));
   EXPECT_EQ(0, memcmp(b, "01", 2));
   // From 2 on, the buffer holds the rest of the file: a skip past it must
   // still end on a 32-bit position.
   EXPECT_EQ(RTXERR_TOO_BIG, rtxStreamSkip(&ctxt, 0xFFFFFFFDu));
   ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 2));
   EXPECT_EQ(0, memcmp(b, "23", 2));
   // A skip that fits goes past the end of the file: the next read says so.
   rtxErrReset(&ctxt);
   EXPECT_EQ(0, rtxStreamSkip(&ctxt, 0xFFFFFF00u));
   EXPECT_EQ(RTXERR_END_OF_FILE, rtxReadBytes(&ctxt, b, 1));
   EXPECT_EQ(0, rtxStreamClose(&ctxt));
}

// A sparse file with a few bytes at its start, across 2 GiB, just past it
// and past 3 GiB; false where the file system cannot hold one.
const off_t kAtEdge = (off_t)0x80000000LL - 8, kAt2 = (off_t)0x80000000LL + 16,
            kAt3 = (off_t)0xC0000000LL;

bool makeLargeFile(const std::string& path)
{
   FILE* w = fopen(path.c_str(), "wb");
   if (w == nullptr) return false;
   bool ok = fputs("head", w) >= 0 && fseeko(w, kAtEdge, SEEK_SET) == 0 &&
      fputs("across-the-edge!", w) >= 0 && fseeko(w, kAt2, SEEK_SET) == 0 &&
      fputs("beyond", w) >= 0 && fseeko(w, kAt3, SEEK_SET) == 0 && fputs("further", w) >= 0;
   if (fclose(w) != 0) ok = false;
   if (!ok) remove(path.c_str());
   return ok;
}

TEST_F(UserFlow, FilesLargerThanTwoGigabytes)
{
   // A reader opened by name reaches every 32-bit position on every ABI,
   // Android's included: its descriptor has 64-bit offsets.
   const off_t at2 = kAt2, at3 = kAt3;
   std::string path = zqtest::scratchPath("large.bin");
   if (!makeLargeFile(path)) GTEST_SKIP() << "no sparse file of 3 GiB here";

   ZQOCTET b[8] = {0};
   ASSERT_EQ(0, rtxStreamFileCreateReader(&ctxt, path.c_str()));
   ASSERT_EQ(0, rtxStreamSkip(&ctxt, (ZQSIZE)at2));
   ZQUINT32 pos = 0;
   ASSERT_EQ(0, rtxMarkPos(&ctxt, &pos));
   EXPECT_EQ((ZQUINT32)at2, pos);
   ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 6));
   EXPECT_EQ(0, memcmp(b, "beyond", 6));
   ASSERT_EQ(0, rtxResetToPos(&ctxt, (ZQUINT32)at3));
   ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 7));
   EXPECT_EQ(0, memcmp(b, "further", 7));
   ASSERT_EQ(0, rtxResetToPos(&ctxt, pos));
   ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 6));
   EXPECT_EQ(0, memcmp(b, "beyond", 6));
   EXPECT_EQ(0, rtxStreamClose(&ctxt));
   remove(path.c_str());
}

TEST_F(UserFlow, AttachedHandlesPastTwoGigabytes)
{
   // A caller's handle is positioned with the library's fseeko/ftello.  The
   // library is built without 64-bit stdio offsets (Android before API 24
   // has none), so on a 32-bit ABI, the ARM build and its Android mode
   // alike, they end at 2 GiB - 1 from the file's start: past it, skip,
   // mark, get and set position fail with RTXERR_TOO_BIG and leave the
   // handle where it was, and reading goes on.  On a 64-bit host they reach
   // every position.
   const bool reaches = sizeof(long) >= 8;
   const int past = reaches ? 0 : RTXERR_TOO_BIG;
   std::string path = zqtest::scratchPath("large-attached.bin");
   if (!makeLargeFile(path)) GTEST_SKIP() << "no sparse file of 3 GiB here";
   FILE* fp = fopen(path.c_str(), "rb");
   ASSERT_NE(nullptr, fp);
   ZQOCTET b[16] = {0};
   ZQUINT32 pos = 1;

   {  // From the start: positions below the limit work, a skip or a reset
      // past it is refused and the next read is where it was.
      SCOPED_TRACE("attached at 0");
      ASSERT_EQ(0, rtxStreamFileAttach(&ctxt, fp, RTXSTRMF_INPUT));
      ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 2));
      EXPECT_EQ(0, memcmp(b, "he", 2));
      EXPECT_EQ(past, rtxResetToPos(&ctxt, (ZQUINT32)kAt3));
      if (!reaches) {
         ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 2));
         EXPECT_EQ(0, memcmp(b, "ad", 2));
         ASSERT_EQ(0, rtxResetToPos(&ctxt, 2));
         rtxErrReset(&ctxt);
      }
      EXPECT_EQ(0, rtxResetToPos(&ctxt, 0));
      ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 1));  // the buffer holds the rest
      EXPECT_EQ(past, rtxStreamSkip(&ctxt, (ZQSIZE)kAt2 - 1));
      EXPECT_EQ(0, rtxStreamGetPos(&ctxt, &pos));
      EXPECT_EQ(reaches ? (ZQUINT32)kAt2 : 1u, pos);
      ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 3));
      EXPECT_EQ(0, memcmp(b, reaches ? "bey" : "ead", 3));
      rtxErrReset(&ctxt);
      EXPECT_EQ(0, rtxStreamClose(&ctxt));
   }
   {  // Attached 8 bytes before 2 GiB: reading runs across it; the position
      // past it can be told only where the offsets reach.
      SCOPED_TRACE("attached at 2 GiB - 8");
      ASSERT_EQ(0, fseeko(fp, kAtEdge, SEEK_SET));
      ASSERT_EQ(0, rtxStreamFileAttach(&ctxt, fp, RTXSTRMF_INPUT));
      ASSERT_EQ(0, rtxMarkPos(&ctxt, &pos));
      EXPECT_EQ(0u, pos);
      ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 16));
      EXPECT_EQ(0, memcmp(b, "across-the-edge!", 16));
      EXPECT_EQ(past, rtxMarkPos(&ctxt, &pos));
      if (reaches) {
         EXPECT_EQ(16u, pos);
      }
      EXPECT_EQ(0, rtxResetToPos(&ctxt, 0));
      ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 6));
      EXPECT_EQ(0, memcmp(b, "across", 6));
      rtxErrReset(&ctxt);
      EXPECT_EQ(0, rtxStreamClose(&ctxt));
   }
   {  // Attached past 3 GiB: the reads work on every ABI; positions only
      // where the offsets reach.
      SCOPED_TRACE("attached at 3 GiB");
      ASSERT_EQ(0, fseeko(fp, kAt3, SEEK_SET));
      ASSERT_EQ(0, rtxStreamFileAttach(&ctxt, fp, RTXSTRMF_INPUT));
      ASSERT_EQ(0, rtxReadBytes(&ctxt, b, 7));
      EXPECT_EQ(0, memcmp(b, "further", 7));
      EXPECT_EQ(past, rtxStreamGetPos(&ctxt, &pos));
      if (reaches) {
         EXPECT_EQ(7u, pos);
      }
      EXPECT_EQ(past, rtxResetToPos(&ctxt, 0));
      EXPECT_EQ(reaches ? 0 : RTXERR_END_OF_FILE, rtxReadBytes(&ctxt, b, 1));
      EXPECT_EQ('f', b[0]);
      rtxErrReset(&ctxt);
      EXPECT_EQ(0, rtxStreamClose(&ctxt));
   }
   fclose(fp);
   remove(path.c_str());
}

TEST_F(UserFlow, ManyMessagesThroughOneFileAndOneContext)
{
   // One context writes the messages to a file, another decodes them back
   // from it, each with a heap reset after every message.  The bodies are
   // short, around the 1024-byte large-read threshold and past the size a
   // file reads straight into the destination, so the reads mix the buffer,
   // the large-read path and the file's own buffer.
   const size_t sizes[] = {3, 1023, 1024, 5000, 40000, 1, 70000, 2047, 0, 33000};
   std::string path = zqtest::scratchPath("many.bin");
   {
      Ctxt out;
      ASSERT_EQ(0, rtxStreamFileCreateWriter(&out, path.c_str()));
      for (unsigned i = 0; i < 10; i++) {
         ASSERT_EQ(0, encodeMessage(&out, i, sizes[i])) << i;
         rtxMemReset(&out);
      }
      ASSERT_EQ(0, rtxStreamClose(&out));
   }
   ASSERT_EQ(0, rtxStreamFileCreateReader(&ctxt, path.c_str()));
   for (unsigned i = 0; i < 10; i++) {
      SCOPED_TRACE(i);
      ZQUINT32 tag = 0, mark = 0;
      ASSERT_EQ(0, rtxDecBits(&ctxt, &tag, 4));
      ASSERT_EQ(0, rtxDecBits(&ctxt, &mark, 4));
      EXPECT_EQ(i & 0xFu, tag);
      EXPECT_EQ(0xAu, mark);
      std::vector<ZQOCTET> want = messageBytes(i, sizes[i]);
      ZQOCTET* body = 0;
      ZQBOOL onHeap = FALSE;
      ASSERT_EQ(0, rtxReadBytesDynamic(&ctxt, &body, (ZQSIZE)sizes[i], &onHeap));
      ASSERT_TRUE(sizes[i] == 0 || std::equal(want.begin(), want.end(), body));
      if (onHeap) {  // the large read sets it
         EXPECT_EQ(want.back(), ctxt.lastByte);
      }
      rtxMemReset(&ctxt);
   }
   ZQOCTET extra;
   EXPECT_EQ(RTXERR_END_OF_FILE, rtxReadBytes(&ctxt, &extra, 1));
   EXPECT_EQ(0, rtxStreamClose(&ctxt));
   std::remove(path.c_str());
}
