/*
 * test_streamBuffered.cpp - the buffered layer: buffer growth and moves,
 * marks within and past the read-ahead limit, auto-release, prepended and
 * pre-read bytes, and what a refused or failing call leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rtx.h"
#include "failalloc.h"
#include "streamFixture.h"

using zqtest::Context;
using zqtest::FakeBackend;

namespace {

const ZQUINT32 kNoMark = 0xFFFFFFFFu;

/* A context reading `bytes` from a scripted stream that cannot mark (like
   a socket), under a buffered layer. */
struct Layered {
   Context c;
   FakeBackend f;
   ZQRTSTREAM* under = nullptr;
   explicit Layered(const std::string& bytes, ZQUINT32 options = 0, bool canReset = false)
   {
      f.source = bytes;
      f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
      under = c.get()->pStream;
      under->mark = nullptr;
      if (!canReset) under->reset = nullptr;
      EXPECT_EQ(rtxStreamBufferedCreate(c.get(), options), 0);
   }
   ZQCTXT* ctxt() { return c.get(); }
   ZQRTSTREAM* layer() { return c.get()->pStream; }
   ZQRTStreamBufferedDesc* desc() { return (ZQRTStreamBufferedDesc*)layer()->extra; }
   std::string read(ZQSIZE n) { return zqtest::readStream(ctxt(), n); }
};

TEST(StreamBuffered, CreateMovesTheRecordBeneathAndReleasePutsItBack)
{
   Layered l(zqtest::patternBytes(100, 1));
   EXPECT_NE(l.layer(), l.under);
   EXPECT_EQ(l.layer()->kind, RTXSTREAM_BUFFERED);
   EXPECT_EQ(l.layer()->flags, RTXSTRMF_INPUT);
   EXPECT_EQ(l.layer()->write, nullptr);
   EXPECT_EQ(l.layer()->getPos, nullptr);
   EXPECT_EQ(l.desc()->underStream, l.under);
   EXPECT_EQ(l.desc()->buf, nullptr);
   EXPECT_EQ(l.desc()->markIndex, kNoMark);

   EXPECT_EQ(rtxStreamBufferedRelease(l.ctxt()), 0);
   EXPECT_EQ(l.ctxt()->pStream, l.under);
   EXPECT_EQ(l.f.closes, 0);  // the stream beneath stays open
   EXPECT_EQ(rtxStreamBufferedRelease(l.ctxt()), RTXERR_INVALID_PARAM);
}

TEST(StreamBuffered, FirstReadAllocates512BytesAndAsksFor512)
{
   std::string src = zqtest::patternBytes(2000, 2);
   Layered l(src);
   EXPECT_EQ(l.read(10), src.substr(0, 10));
   EXPECT_EQ(l.desc()->bufSize, 512u);
   EXPECT_EQ(l.f.lastRead, 512u);
   EXPECT_EQ(l.desc()->dataLength, 512u);
   EXPECT_EQ(l.desc()->readIndex, 10u);
   // A read that finds bytes held delivers only those, without a call beneath.
   EXPECT_EQ(l.read(600), src.substr(10, 502));
   EXPECT_EQ(l.f.reads, 1);
   ZQUINT32 io = 0;
   rtxStreamGetIOBytes(l.ctxt(), &io);
   EXPECT_EQ(io, 512u);
   EXPECT_EQ(l.under->ioBytes, 0u);  // the record beneath counts nothing
}

TEST(StreamBuffered, MarkedRefillGrowsTo1024AndMovesTheBytesFromTheMark)
{
   std::string src = zqtest::patternBytes(3000, 3);
   Layered l(src);
   EXPECT_EQ(l.read(300), src.substr(0, 300));
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 1000), 0);
   EXPECT_EQ(l.read(212), src.substr(300, 212));
   EXPECT_EQ(l.desc()->readIndex, 512u);

   // 500 more from index 512 need 712 bytes from the mark on.
   EXPECT_EQ(l.read(500), src.substr(512, 500));
   EXPECT_EQ(l.desc()->bufSize, 1024u);
   EXPECT_EQ(l.desc()->markIndex, 0u);
   EXPECT_EQ(l.f.lastRead, 812u);
   EXPECT_EQ(l.desc()->readIndex, 712u);
   EXPECT_EQ(l.layer()->bytesProcessed, 300u);
   EXPECT_EQ(l.layer()->markedBytesProcessed, 300u);

   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   EXPECT_EQ(l.read(712), src.substr(300, 712));
}

TEST(StreamBuffered, MarkWithinTheLimitResetsAndRestoresBytesProcessed)
{
   std::string src = zqtest::patternBytes(1500, 4);
   Layered l(src);
   l.read(600);  // two fills: bytesProcessed moves to 512
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 100), 0);
   ZQUINT32 markedAt = l.layer()->bytesProcessed;
   EXPECT_EQ(l.read(60), src.substr(600, 60));
   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   EXPECT_EQ(l.layer()->bytesProcessed, markedAt);
   EXPECT_EQ(l.desc()->markIndex, kNoMark);
   EXPECT_EQ(l.read(60), src.substr(600, 60));
}

TEST(StreamBuffered, MarkLapsesPastTheLimitAndResetFallsThrough)
{
   std::string src = zqtest::patternBytes(1000, 5);
   {
      Layered l(src);
      ASSERT_EQ(rtxStreamMark(l.ctxt(), 100), 0);
      l.read(150);
      EXPECT_EQ(l.desc()->markIndex, kNoMark);
      EXPECT_EQ(l.layer()->readAheadLimit, 0u);
      // A stream beneath that cannot reset: the reset is refused.
      EXPECT_EQ(rtxStreamReset(l.ctxt()), RTXERR_MARK_NOT_SUPPORTED);
      EXPECT_EQ(l.read(10), src.substr(150, 10));
   }
   {
      Layered l(src, 0, /*canReset*/ true);
      ASSERT_EQ(rtxStreamMark(l.ctxt(), 100), 0);
      l.read(150);
      l.f.at = 0;  // the scripted stream goes back to its start on reset
      ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
      EXPECT_EQ(l.f.resets, 1);
      // The bytes held belonged to the old place: none of them comes back.
      EXPECT_EQ(l.read(20), src.substr(0, 20));
      EXPECT_EQ(l.layer()->kind, RTXSTREAM_BUFFERED);
   }
}

TEST(StreamBuffered, AutoReleaseAfterTheLastBufferedByte)
{
   std::string src = zqtest::patternBytes(700, 6);
   Layered l(src, RTXSTRMBUF_AUTORELEASE);
   EXPECT_EQ(l.read(500), src.substr(0, 500));
   EXPECT_EQ(l.layer()->kind, RTXSTREAM_BUFFERED);
   // A mark keeps the layer even when drained.
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 50), 0);
   EXPECT_EQ(l.read(12), src.substr(500, 12));
   EXPECT_EQ(l.layer()->kind, RTXSTREAM_BUFFERED);
   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   EXPECT_EQ(l.read(12), src.substr(500, 12));
   EXPECT_EQ(l.ctxt()->pStream, l.under);
   // The next read goes to the stream beneath, and counts there.
   int reads = l.f.reads;
   EXPECT_EQ(l.read(20), src.substr(512, 20));
   EXPECT_EQ(l.f.reads, reads + 1);
   EXPECT_EQ(l.under->ioBytes, 20u + 12u);
}

TEST(StreamBuffered, PrependReusesTheBufferOrGrowsIt)
{
   std::string src = zqtest::patternBytes(600, 7);
   {
      Layered l(src);
      l.read(5);
      ASSERT_EQ(rtxStreamBufferedPrependReadBuf(l.ctxt(), (const ZQOCTET*)"abc", 3), 0);
      EXPECT_EQ(l.desc()->readIndex, 2u);
      EXPECT_EQ(l.desc()->bufSize, 512u);
      EXPECT_EQ(l.read(10), "abc" + src.substr(5, 7));
   }
   {
      Layered l(src);
      std::string block = src.substr(0, 25);
      ASSERT_EQ(rtxStreamBufferedSetPreReadBuf(l.ctxt(), (const ZQOCTET*)block.data(), 25), 0);
      l.read(5);
      ASSERT_EQ(rtxStreamBufferedPrependReadBuf(l.ctxt(), (const ZQOCTET*)"12345678", 8), 0);
      EXPECT_EQ(l.desc()->dataLength, 28u);
      EXPECT_EQ(l.desc()->bufSize, 28u);
      EXPECT_EQ(l.desc()->readIndex, 0u);
      EXPECT_EQ(l.read(100), "12345678" + src.substr(5, 20));
      EXPECT_EQ(l.f.reads, 0);
   }
}

TEST(StreamBuffered, PrependNeverLeavesAMarkOnOtherBytes)
{
   std::string src = zqtest::patternBytes(600, 8);
   for (ZQSIZE n : {3u, 40u}) {  // reuse, growth
      SCOPED_TRACE(n);
      std::string extra(n, 'x');
      // A mark at the cursor stays on its byte.
      {
         Layered l(src);
         l.read(10);
         ASSERT_EQ(rtxStreamMark(l.ctxt(), 100), 0);
         ASSERT_EQ(rtxStreamBufferedPrependReadBuf(l.ctxt(), (const ZQOCTET*)extra.data(), n), 0);
         EXPECT_EQ(l.read(n), extra);
         EXPECT_EQ(l.read(5), src.substr(10, 5));
         ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
         EXPECT_EQ(l.read(5), src.substr(10, 5));
      }
      // A mark behind the cursor would come back to other bytes: it ends.
      {
         Layered l(src);
         l.read(10);
         ASSERT_EQ(rtxStreamMark(l.ctxt(), 100), 0);
         l.read(5);
         ASSERT_EQ(rtxStreamBufferedPrependReadBuf(l.ctxt(), (const ZQOCTET*)extra.data(), n), 0);
         EXPECT_EQ(l.desc()->markIndex, kNoMark);
         EXPECT_EQ(rtxStreamReset(l.ctxt()), RTXERR_MARK_NOT_SUPPORTED);
         EXPECT_EQ(l.read(n + 5), extra + src.substr(15, 5));
      }
   }
}

TEST(StreamBuffered, PreReadBlockReplacesTheBufferAndEmptyOneRefills)
{
   std::string src = zqtest::patternBytes(600, 9);
   Layered l(src);
   l.read(20);
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 100), 0);
   ASSERT_EQ(rtxStreamBufferedSetPreReadBuf(l.ctxt(), (const ZQOCTET*)"hello", 5), 0);
   EXPECT_EQ(l.desc()->bufSize, 5u);
   EXPECT_EQ(l.desc()->markIndex, kNoMark);
   EXPECT_EQ(l.read(10), "hello");

   ASSERT_EQ(rtxStreamBufferedSetPreReadBuf(l.ctxt(), nullptr, 0), 0);
   EXPECT_EQ(l.desc()->buf, nullptr);
   EXPECT_EQ(l.desc()->bufSize, 0u);
   EXPECT_EQ(l.read(10), src.substr(512, 10));
}

TEST(StreamBuffered, SkipKeepsMarkedBytesAndPassesTheRestBeneath)
{
   std::string src = zqtest::patternBytes(3000, 10);
   Layered l(src);
   l.read(100);
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 1500), 0);
   // Within the limit the skipped bytes stay for the reset.
   ASSERT_EQ(rtxStreamSkip(l.ctxt(), 1000), 0);
   EXPECT_EQ(l.f.skips, 0);
   EXPECT_EQ(l.read(10), src.substr(1100, 10));
   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   EXPECT_EQ(l.read(1010), src.substr(100, 1010));
   // Without a mark the stream beneath skips what the buffer does not hold.
   ZQUINT32 before = l.layer()->bytesProcessed;
   ZQUINT32 held = l.desc()->dataLength - l.desc()->readIndex;
   ASSERT_EQ(rtxStreamSkip(l.ctxt(), held + 300), 0);
   EXPECT_EQ(l.f.lastSkip, 300u);
   EXPECT_EQ(l.layer()->bytesProcessed, before + 300);
   size_t at = l.f.at;
   EXPECT_EQ(l.read(10), src.substr(at, 10));
   // A failed skip beneath moves nothing.
   l.f.failSkip = RTXERR_READ;
   ZQUINT32 index = l.desc()->readIndex;
   held = l.desc()->dataLength - index;
   EXPECT_EQ(rtxStreamSkip(l.ctxt(), held + 5), RTXERR_READ);
   EXPECT_EQ(l.desc()->readIndex, index);
}

TEST(StreamBuffered, RefusalsAndFailures)
{
   Context c;
   EXPECT_EQ(rtxStreamBufferedCreate(c.get(), 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxStreamBufferedSetPreReadBuf(c.get(), (const ZQOCTET*)"a", 1), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxStreamBufferedPrependReadBuf(c.get(), (const ZQOCTET*)"a", 1), RTXERR_INVALID_PARAM);

   // Over a stream that is not readable the context keeps its record.
   FakeBackend out;
   out.attach(c.get(), RTXSTREAM_FILE, RTXSTRMF_OUTPUT);
   ZQRTSTREAM* before = c.get()->pStream;
   EXPECT_EQ(rtxStreamBufferedCreate(c.get(), 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(c.get()->pStream, before);
   EXPECT_EQ(c.get()->pStream->flags, RTXSTRMF_OUTPUT);
   EXPECT_EQ(zqtest::errorModules(c.get()).at(0), "rtxsrc/rtxStreamBuffered");
   c.get()->pStream->close = nullptr;
   rtxStreamRelease(c.get());

   // A failing read beneath is reported as the end of the buffer.
   Layered l("abc");
   l.f.failRead = RTXERR_CONN_RESET;
   ZQOCTET b[4];
   EXPECT_EQ(rtxStreamRead(l.ctxt(), b, 4), RTXERR_END_OF_BUFFER);
   l.f.failRead = 0;
   EXPECT_EQ(l.read(4), "abc");
   EXPECT_EQ(l.read(4), "");
}

TEST(StreamBuffered, CloseClosesTheStreamBeneathAndFreesBothRecords)
{
   Layered l(zqtest::patternBytes(100, 11));
   l.read(10);
   l.f.failClose = RTXERR_READ;
   EXPECT_EQ(rtxStreamClose(l.ctxt()), RTXERR_READ);
   EXPECT_EQ(l.f.closes, 1);
   EXPECT_EQ(l.ctxt()->pStream, nullptr);
}

/* Two layers stacked on a file: a close, or freeing the context, closes
   the file and gives back every record and buffer of every depth. */
TEST(StreamBuffered, CloseOfStackedLayersFreesEveryRecord)
{
   std::string path = zqtest::scratchPath("stacked.bin");
   std::string src = zqtest::patternBytes(3000, 12);
   zqtest::writeFile(path, src);
   for (bool byFree : {false, true}) {
      SCOPED_TRACE(byFree ? "rtxFreeContext" : "rtxStreamClose");
      FailAllocScope fa;
      ZQCTXT ctxt;
      ASSERT_EQ(rtxInitContext(&ctxt), 0);
      ASSERT_EQ(rtxStreamFileCreateReader(&ctxt, path.c_str()), 0);
      ASSERT_EQ(rtxStreamBufferedCreate(&ctxt, 0), 0);
      ASSERT_EQ(rtxStreamBufferedCreate(&ctxt, 0), 0);
      EXPECT_EQ(zqtest::readStream(&ctxt, 700), src.substr(0, 700));
      if (!byFree) {
         EXPECT_EQ(rtxStreamClose(&ctxt), 0);
         EXPECT_EQ(ctxt.pStream, nullptr);
      }
      rtxFreeContext(&ctxt);
      EXPECT_EQ(failAllocOutstanding(), 0);
   }
   std::remove(path.c_str());
}

TEST(StreamBuffered, MessageBufferReadsThroughTheLayerAcrossAutoRelease)
{
   // A decoder reading with rtxReadBytes: the buffer serves the layer, then
   // the stream beneath once the layer has gone; no byte is lost or doubled.
   std::string src = zqtest::patternBytes(5000, 12);
   std::string path = zqtest::scratchPath("buffered_file.bin");
   zqtest::writeFile(path, src);
   Context c;
   ASSERT_EQ(rtxStreamFileCreateReader(c.get(), path.c_str()), 0);
   std::string got(src.size(), '\0');
   ASSERT_EQ(rtxReadBytes(c.get(), (ZQOCTET*)&got[0], 100), 0);
   ASSERT_EQ(rtxStreamBufferedCreate(c.get(), RTXSTRMBUF_AUTORELEASE), 0);
   ASSERT_EQ(rtxStreamBufferedSetPreReadBuf(c.get(), (const ZQOCTET*)"", 0), 0);
   size_t at = 100;
   for (ZQSIZE n : {7u, 900u, 3u, 2000u, 1u, 500u}) {
      ASSERT_EQ(rtxReadBytes(c.get(), (ZQOCTET*)&got[at], n), 0) << at;
      at += n;
   }
   EXPECT_EQ(got.substr(0, at), src.substr(0, at));
   EXPECT_EQ(c.get()->pStream->kind, RTXSTREAM_FILE);
   ASSERT_EQ(rtxReadBytes(c.get(), (ZQOCTET*)&got[at], src.size() - at), 0);
   EXPECT_EQ(got, src);
   EXPECT_EQ(rtxStreamClose(c.get()), 0);
   std::remove(path.c_str());
}

}  // namespace

namespace {

TEST(StreamBuffered, CreateRefusesALayerThatWorksInTheContextBuffer)
{
   // Both would own the one message buffer: a decoder reading through the
   // buffered layer got the lower layer's buffer overwritten under it.
   std::string src = zqtest::patternBytes(3000, 7);
   for (auto create : {rtxStreamDirectBufCreate, rtxStreamCtxtBufCreate}) {
      Context c;
      FakeBackend f;
      f.source = src;
      f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
      ASSERT_EQ(create(c.get()), 0);
      ZQRTSTREAM* lower = c.get()->pStream;
      ZQRTBuffer before = c.get()->buffer;
      EXPECT_EQ(rtxStreamBufferedCreate(c.get(), 0), RTXERR_INVALID_PARAM);
      EXPECT_EQ(c.get()->pStream, lower);
      EXPECT_EQ(c.get()->buffer.data, before.data);
      EXPECT_EQ(c.get()->buffer.size, before.size);
      std::string out(1500, '\0');
      ASSERT_EQ(rtxReadBytes(c.get(), (ZQOCTET*)&out[0], 1500), 0);
      EXPECT_TRUE(out == src.substr(0, 1500));
      EXPECT_EQ(rtxStreamClose(c.get()), 0);
   }
}

}  // namespace
