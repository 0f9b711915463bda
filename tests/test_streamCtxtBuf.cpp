/*
 * test_streamCtxtBuf.cpp - the context-buffer layer: read-ahead at
 * creation, reads with and without a destination, its trace lines, the end
 * of the data, buffers that existed before the layer, capture and release.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rtx.h"
#include "failalloc.h"
#include "stdoutcapture.h"
#include "streamFixture.h"

using zqtest::Context;
using zqtest::FakeBackend;

namespace {

// A scripted input stream with the context-buffer layer on top. With create set to false the layer
// is left out, so a test can first give the context a buffer of its own. The pointer to the record
// beneath is taken before the layer is created, for comparison later.
struct Layered {
   Context c;
   FakeBackend f;
   ZQRTSTREAM* under = nullptr;
   explicit Layered(const std::string& bytes, bool create = true)
   {
      f.source = bytes;
      f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
      under = c.get()->pStream;
      if (create) {
         EXPECT_EQ(rtxStreamCtxtBufCreate(c.get()), 0);
      }
   }
   ZQCTXT* ctxt() { return c.get(); }
   ZQRTBuffer& buf() { return c.get()->buffer; }
   // Returns the whole buffer from index 0, including bytes already consumed, not just those from
   // byteIndex on.
   std::string held() { return std::string((const char*)buf().data, buf().size); }
};

using zqtest::hexDumpText;

TEST(StreamCtxtBuf, CreateOverA300ByteFileReadsAhead)
{
   std::string src = zqtest::patternBytes(300, 1);
   std::string path = zqtest::scratchPath("ctxtbuf300.bin");
   zqtest::writeFile(path, src);
   Context c;
   ASSERT_EQ(rtxStreamFileCreateReader(c.get(), path.c_str()), 0);
   ZQRTSTREAM* under = c.get()->pStream;
   ASSERT_EQ(rtxStreamCtxtBufCreate(c.get()), 0);
   ZQRTSTREAM* s = c.get()->pStream;
   EXPECT_NE(s, under);
   EXPECT_EQ(s->kind, RTXSTREAM_CTXTBUF);
   EXPECT_EQ(s->flags, RTXSTRMF_INPUT | RTXSTRMF_MARKVALID | RTXSTRMF_USECTXTBUF);
   EXPECT_EQ(s->bufSize, 1024u);
   // The layer has room for 1024 bytes but the file ends after 300, so size counts the bytes held,
   // not the capacity.
   EXPECT_EQ(c.get()->buffer.size, 300u);
   EXPECT_EQ(c.get()->buffer.byteIndex, 0u);
   EXPECT_EQ(c.get()->buffer.bitOffset, 8);
   EXPECT_EQ(std::string((const char*)c.get()->buffer.data, 300), src);
   ZQUINT32 io = 0;
   rtxStreamGetIOBytes(c.get(), &io);
   EXPECT_EQ(io, 300u);
   // No mark on this layer, though the operations are there.
   EXPECT_TRUE(rtxStreamMarkSupported(c.get()));
   EXPECT_EQ(rtxStreamMark(c.get(), 10), RTXERR_MARK_NOT_SUPPORTED);
   EXPECT_EQ(rtxStreamReset(c.get()), RTXERR_MARK_NOT_SUPPORTED);
   EXPECT_EQ(rtxStreamClose(c.get()), 0);
   EXPECT_EQ(c.get()->pStream, nullptr);
   // Closing also detaches the buffer from the context, so pointers into it are no longer valid.
   EXPECT_EQ(c.get()->buffer.data, nullptr);
   std::remove(path.c_str());
}

TEST(StreamCtxtBuf, ReadWithADestinationTakesTheHeldBytesFirst)
{
   std::string src = zqtest::patternBytes(300, 2);
   Layered l(src.substr(0, 100));
   ASSERT_EQ(l.buf().size, 100u);
   // Moving the index by hand stands in for a decoder that has consumed 40 bytes, which leaves 60
   // unread.
   l.buf().byteIndex = 40;
   l.f.source += src.substr(100);  // more arrives
   std::string out(100, '\0');
   // The 60 unread bytes go out first. The refill then brings in the 200 that arrived later, and
   // 40 of those complete the request, which leaves byteIndex at 40.
   EXPECT_EQ(rtxStreamRead(l.ctxt(), (ZQOCTET*)&out[0], 100), 100);
   EXPECT_EQ(out, src.substr(40, 100));
   // The refill kept the rest of what came in.
   EXPECT_EQ(l.ctxt()->pStream->bytesProcessed, 100u);
   EXPECT_TRUE(l.held() == src.substr(100));
   EXPECT_EQ(l.buf().byteIndex, 40u);

   // Within the held bytes: a plain copy.
   EXPECT_EQ(rtxStreamRead(l.ctxt(), (ZQOCTET*)&out[0], 10), 10);
   // Buffer index 40 is source offset 140, because the buffer now starts at offset 100.
   EXPECT_EQ(out.substr(0, 10), src.substr(140, 10));
}

TEST(StreamCtxtBuf, ReadWithoutADestinationMovesTheUnreadBytesUpAndRefills)
{
   std::string src = zqtest::patternBytes(3000, 3);
   Layered l(src);
   ASSERT_EQ(l.buf().size, 1024u);
   l.buf().byteIndex = 1000;
   // Only 24 bytes are unread, fewer than the 100 wanted. They move to the front and 1000 more
   // fill the buffer up. The result is the 100 asked for, not the 1024 held, and the index stays
   // at 0 because nothing is consumed.
   EXPECT_EQ(rtxStreamRead(l.ctxt(), nullptr, 100), 100);
   EXPECT_EQ(l.buf().byteIndex, 0u);
   EXPECT_EQ(l.buf().size, 1024u);
   EXPECT_TRUE(l.held() == src.substr(1000, 1024));
   EXPECT_EQ(l.ctxt()->pStream->bytesProcessed, 1000u);
   ZQUINT32 io = 0;
   rtxStreamGetIOBytes(l.ctxt(), &io);
   // 1024 bytes from the read-ahead plus 1000 from the refill; the 24 moved bytes are not counted
   // twice.
   EXPECT_EQ(io, 2024u);
}

TEST(StreamCtxtBuf, AtTheEndOfTheDataNoHeldByteIsDropped)
{
   std::string src = zqtest::patternBytes(50, 4);
   Layered l(src);
   l.buf().byteIndex = 30;
   std::string out(100, '\0');
   // 20 held bytes, nothing more to come: the read delivers the 20.
   EXPECT_EQ(rtxStreamRead(l.ctxt(), (ZQOCTET*)&out[0], 100), 20);
   EXPECT_EQ(out.substr(0, 20), src.substr(30));
   // With the held bytes delivered, 0 now reports the end of the data.
   EXPECT_EQ(rtxStreamRead(l.ctxt(), (ZQOCTET*)&out[0], 100), 0);

   Layered m(src);
   m.buf().byteIndex = 45;
   // Without a destination the result tells how many bytes are available, which may be fewer than
   // requested.
   EXPECT_EQ(rtxStreamRead(m.ctxt(), nullptr, 100), 5);
   EXPECT_TRUE(m.held() == src.substr(45));
}

TEST(StreamCtxtBuf, ReadTraceLines)
{
   std::string src = zqtest::patternBytes(20, 5);
   Layered l(src);
   // Tracing is switched on after the layer exists, so the lines of the read-ahead at creation are
   // not part of the expected text.
   rtxSetDiag(l.ctxt(), TRUE);
   l.buf().byteIndex = 16;
   std::string out(8, '\0');
   std::string got;
   {
      StdoutCapture cap;
      // Of the 20 bytes 4 are unread. They are delivered, the refill finds nothing for the other
      // 4, and the read returns 4 without an error status, despite the ERROR line in the trace.
      EXPECT_EQ(rtxStreamRead(l.ctxt(), (ZQOCTET*)&out[0], 8), 4);
      got = cap.take();
   }
   std::string expect = "ctxtbufRead: start, size = 8\n"
      "Moved 4 bytes to given buffer\n"
      "Context buffer is now empty\n"
      "Output buffer contents:\n" + hexDumpText(src.substr(16)) +
      "readData: read 0 bytes to context buffer:\n" + hexDumpText("") +
      "Read 0 bytes into ctxt buf @ index 4:\n"
      "ERROR: not enough bytes available for read\n"
      "nbytesToRead adjusted to 0\n";
   char addr[64];
   // The second copy would go behind the 4 bytes already delivered, hence the offset. The address
   // is cut to an unsigned int to match the printed form.
   std::snprintf(addr, sizeof addr, "%x", (unsigned)(uintptr_t)(out.data() + 4));
   expect += std::string("Copied 0 bytes from context buffer to buffer ") + addr + ":\n" +
      hexDumpText("") + "Current contents of context buffer:\n" + hexDumpText("") +
      "ctxtbufRead: end, returning len 4\n";
   EXPECT_EQ(got, expect);
   rtxSetDiag(l.ctxt(), FALSE);
}

TEST(StreamCtxtBuf, ExistingBuffersAreNeverOverrunAndSurviveAHeapReset)
{
   std::string src = zqtest::patternBytes(3000, 6);
   // A caller's fixed buffer smaller than 1024: the layer keeps within it.
   {
      Layered l(src, false);
      ZQOCTET fixed[100];
      ASSERT_EQ(rtxInitContextBuffer(l.ctxt(), fixed, sizeof fixed), 0);
      ASSERT_EQ(rtxStreamCtxtBufCreate(l.ctxt()), 0);
      // A caller's buffer cannot be enlarged, so its 100 bytes become the limit in place of 1024.
      EXPECT_EQ(l.ctxt()->pStream->bufSize, 100u);
      EXPECT_TRUE(l.held() == src.substr(0, 100));
      l.buf().byteIndex = 100;
      // With everything consumed, the refill replaces all 100 bytes even though only 50 were
      // requested.
      EXPECT_EQ(rtxStreamRead(l.ctxt(), nullptr, 50), 50);
      EXPECT_TRUE(l.held() == src.substr(100, 100));
      EXPECT_EQ(rtxStreamCtxtBufFree(l.ctxt()), 0);
      EXPECT_EQ(l.buf().data, fixed);  // a caller's buffer stays theirs
      // The array is declared after the fixture and so ends before it; clearing the pointer keeps
      // the context's teardown from meeting a buffer that no longer exists.
      l.ctxt()->buffer.data = nullptr;
   }
   // A heap buffer made before moves out of the heap: a reset between
   // messages leaves the layer's buffer alone.
   {
      Layered l(src, false);
      ASSERT_EQ(rtxInitContextBuffer(l.ctxt(), nullptr, 64), 0);
      ASSERT_EQ(rtxStreamCtxtBufCreate(l.ctxt()), 0);
      EXPECT_EQ(l.ctxt()->pStream->bufSize, 1024u);
      // After the reset, the 2000-byte allocation would be likely to reuse and overwrite the
      // buffer's memory if it still lay in the heap.
      rtxMemReset(l.ctxt());
      (void)rtxMemAlloc(l.ctxt(), 2000);
      EXPECT_TRUE(l.held() == src.substr(0, 1024));
      EXPECT_EQ(rtxStreamClose(l.ctxt()), 0);
   }
}

TEST(StreamCtxtBuf, FreeRestoresTheStreamBeneathAndCloseLeaksNothing)
{
   std::string src = zqtest::patternBytes(2000, 7);
   for (bool viaClose : {false, true}) {
      // A new scope for each pass, so that the count at its end covers either the close or the
      // free alone.
      FailAllocScope fa;
      {
         Layered l(src);
         ZQRTMEMBUF cap;
         rtxMemBufInit(l.ctxt(), &cap, 0);
         // Attached after creation, so the 1024 bytes read ahead are not captured. The next refill
         // fetches the remaining 976 of the 2000 and captures them all, though only 10 were
         // requested.
         l.ctxt()->pStream->captureBuf = &cap;
         l.buf().byteIndex = 1024;
         EXPECT_EQ(rtxStreamRead(l.ctxt(), nullptr, 10), 10);
         // Captured once each, as read from the stream beneath.
         EXPECT_EQ(rtxMemBufGetDataLen(&cap), 976u);
         EXPECT_TRUE(std::string((const char*)rtxMemBufGetData(&cap, nullptr), 976) ==
                     src.substr(1024));
         if (viaClose) {
            EXPECT_EQ(rtxStreamClose(l.ctxt()), 0);
            EXPECT_EQ(l.f.closes, 1);
         }
         else {
            EXPECT_EQ(rtxStreamCtxtBufFree(l.ctxt()), 0);
            // Free removes just the layer and puts the record beneath back in place, whereas close
            // also closes the stream beneath.
            EXPECT_EQ(l.ctxt()->pStream, l.under);
            EXPECT_EQ(l.buf().data, nullptr);
            // The top record is now the plain stream, so a second free finds no layer to remove
            // and is refused.
            EXPECT_EQ(rtxStreamCtxtBufFree(l.ctxt()), RTXERR_INVALID_PARAM);
         }
         rtxMemBufFree(&cap);
      }
      EXPECT_EQ(failAllocOutstanding(), 0) << viaClose;
   }
}

TEST(StreamCtxtBuf, CheckCreatesALayerOnlyWhereNeeded)
{
   Context c;
   EXPECT_EQ(rtxStreamCtxtBufCheck(c.get()), RTXERR_NOT_INITIALIZED);
   // The missing stream is reported by the return value alone; no error is recorded in the
   // context.
   EXPECT_EQ(zqtest::lastError(c.get()), nullptr);
   Layered l("abc", false);
   EXPECT_EQ(rtxStreamCtxtBufCheck(l.ctxt()), 0);
   ZQRTSTREAM* s = l.ctxt()->pStream;
   EXPECT_EQ(s->kind, RTXSTREAM_CTXTBUF);
   EXPECT_EQ(rtxStreamCtxtBufCheck(l.ctxt()), 0);
   // The same record as before: a repeated check does not stack a second layer on the first.
   EXPECT_EQ(l.ctxt()->pStream, s);
   // The direct-buffer flag means the buffer is all there is.
   rtxCtxtSetFlag(l.ctxt(), RTXCTXT_SETBUFPTR);
   // The flag takes precedence even though a layer is already in place, which is why this case
   // comes last.
   EXPECT_EQ(rtxStreamCtxtBufCheck(l.ctxt()), RTXERR_NOT_INITIALIZED);
}

TEST(StreamCtxtBuf, OutputGoesToTheStreamBeneath)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_OUTPUT);
   ASSERT_EQ(rtxStreamCtxtBufCreate(c.get()), 0);
   // No data is read ahead on an output stream; the layer hands written bytes and the flush on to
   // the stream beneath.
   ASSERT_EQ(rtxStreamWrite(c.get(), (const ZQOCTET*)"hello", 5), 0);
   ASSERT_EQ(rtxStreamFlush(c.get()), 0);
   EXPECT_EQ(f.sink, "hello");
   EXPECT_EQ(f.flushes, 1);
   EXPECT_EQ(rtxStreamCtxtBufFree(c.get()), 0);
   EXPECT_EQ(c.get()->pStream->kind, RTXSTREAM_SOCKET);
}

}  // namespace
