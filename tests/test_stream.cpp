// Generic stream operations over a scripted back-end: dispatch, direction
// checks, counters, capture, the context-buffer cases of flush, skip, mark,
// reset and close, positions with their trace lines, and the failure table.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "rtx.h"
#include "rtxMemBuf.h"
#include "streamFixture.h"

using zqtest::Context;
using zqtest::FakeBackend;

namespace {

const ZQUINT16 IN = RTXSTRMF_INPUT, OUT = RTXSTRMF_OUTPUT;

std::string parm0(const ZQCTXT* pctxt)
{
   const ZQRTErrInfo* e = zqtest::lastError(pctxt);
   return e && e->parmcnt > 0 ? (const char*)e->parms[0] : "";
}

/* Gives the context a 1024-byte system buffer that serves the stream and
   holds `bytes` as valid input. */
void serveBuffer(ZQCTXT* pctxt, const std::string& bytes, ZQUINT32 byteIndex)
{
   pctxt->pStream->flags |= RTXSTRMF_USECTXTBUF;
   ASSERT_EQ(0, rtxInitContextBuffer(pctxt, 0, 1024));
   std::memcpy(pctxt->buffer.data, bytes.data(), bytes.size());
   pctxt->buffer.size = (ZQUINT32)bytes.size();
   pctxt->buffer.byteIndex = byteIndex;
   pctxt->pStream->bufSize = 1024;
}

} // namespace

TEST(StreamInit, FreshRecordClearsDirectBufferFlag)
{
   Context c;
   rtxCtxtSetFlag(c.get(), RTXCTXT_SETBUFPTR | 0x4);
   ASSERT_EQ(0, rtxStreamInit(c.get()));
   ZQRTSTREAM zero;
   std::memset(&zero, 0, sizeof zero);
   EXPECT_EQ(0, std::memcmp(c.get()->pStream, &zero, sizeof zero));
   EXPECT_EQ(0x4u, c.get()->flags);
   EXPECT_FALSE(rtxStreamIsOpened(c.get()));
}

// Every status of the failure table, with the location of this module and
// the parameter that completes "Feature not supported: %s".
TEST(StreamFailures, StatusesWithoutStreamOperationOrDirection)
{
   struct Case {
      const char* what;
      int setup;  // 0 no stream, 1 fake reader, 2 fake writer, 3 reader without the op
      std::function<int(ZQCTXT*)> call;
      int status;
      const char* parm;
   };
   ZQOCTET buf[4] = {1, 2, 3, 4};
   ZQUINT32 pos = 0;
   auto nullOp = [](ZQCTXT* p, const char* what) {
      ZQRTSTREAM* s = p->pStream;
      if (!std::strcmp(what, "read")) s->read = 0;
      if (!std::strcmp(what, "blocking")) s->blockingRead = 0;
      if (!std::strcmp(what, "write")) s->write = 0;
      if (!std::strcmp(what, "skip")) s->skip = 0;
      if (!std::strcmp(what, "mark")) s->mark = 0;
      if (!std::strcmp(what, "reset")) s->reset = 0;
      if (!std::strcmp(what, "getpos")) s->getPos = 0;
      if (!std::strcmp(what, "setpos")) s->setPos = 0;
   };
   const Case cases[] = {
      {"read", 0, [&](ZQCTXT* p) { return rtxStreamRead(p, buf, 4); }, RTXERR_NOT_INITIALIZED, ""},
      {"read", 2, [&](ZQCTXT* p) { return rtxStreamRead(p, buf, 4); }, RTXERR_NOT_INITIALIZED, ""},
      {"read", 3, [&](ZQCTXT* p) { return rtxStreamRead(p, buf, 4); }, RTXERR_NOT_INITIALIZED, ""},
      {"blocking", 0, [&](ZQCTXT* p) { return rtxStreamBlockingRead(p, buf, 4); }, RTXERR_NOT_INITIALIZED, ""},
      {"blocking", 3, [&](ZQCTXT* p) { return rtxStreamBlockingRead(p, buf, 4); }, RTXERR_NOT_INITIALIZED, ""},
      {"write", 0, [&](ZQCTXT* p) { return rtxStreamWrite(p, buf, 4); }, RTXERR_NOT_INITIALIZED, ""},
      {"write", 1, [&](ZQCTXT* p) { return rtxStreamWrite(p, buf, 4); }, RTXERR_NOT_INITIALIZED, ""},
      {"flush", 0, [&](ZQCTXT* p) { return rtxStreamFlush(p); }, RTXERR_INVALID_PARAM, ""},
      {"flush", 1, [&](ZQCTXT* p) { return rtxStreamFlush(p); }, RTXERR_INVALID_PARAM, ""},
      {"close", 0, [&](ZQCTXT* p) { return rtxStreamClose(p); }, RTXERR_NOT_INITIALIZED, ""},
      {"skip", 0, [&](ZQCTXT* p) { return rtxStreamSkip(p, 1); }, RTXERR_INVALID_PARAM, ""},
      {"skip", 2, [&](ZQCTXT* p) { return rtxStreamSkip(p, 1); }, RTXERR_INVALID_PARAM, ""},
      {"skip", 3, [&](ZQCTXT* p) { return rtxStreamSkip(p, 1); }, RTXERR_NOT_INITIALIZED, ""},
      {"mark", 0, [&](ZQCTXT* p) { return rtxStreamMark(p, 10); }, RTXERR_INVALID_PARAM, ""},
      {"mark", 3, [&](ZQCTXT* p) { return rtxStreamMark(p, 10); }, RTXERR_NOT_SUPPORTED, "stream mark/reset"},
      {"reset", 3, [&](ZQCTXT* p) { return rtxStreamMark(p, 10); }, RTXERR_NOT_SUPPORTED, "stream mark/reset"},
      {"reset", 0, [&](ZQCTXT* p) { return rtxStreamReset(p); }, RTXERR_INVALID_PARAM, ""},
      {"mark", 3, [&](ZQCTXT* p) { return rtxStreamReset(p); }, RTXERR_NOT_SUPPORTED, "stream mark/reset"},
      {"getpos", 0, [&](ZQCTXT* p) { return rtxStreamGetPos(p, &pos); }, RTXERR_INVALID_PARAM, ""},
      {"getpos", 3, [&](ZQCTXT* p) { return rtxStreamGetPos(p, &pos); }, RTXERR_NOT_SUPPORTED, "stream get position"},
      {"setpos", 0, [&](ZQCTXT* p) { return rtxStreamSetPos(p, 1); }, RTXERR_INVALID_PARAM, ""},
      {"setpos", 3, [&](ZQCTXT* p) { return rtxStreamSetPos(p, 1); }, RTXERR_NOT_SUPPORTED, "stream set position"},
      {"getpos", 3, [&](ZQCTXT* p) { return rtxiStreamGetPos(p, p->pStream, &pos); }, RTXERR_NOT_SUPPORTED, "stream get position"},
      {"setpos", 3, [&](ZQCTXT* p) { return rtxiStreamSetPos(p, p->pStream, 1); }, RTXERR_NOT_SUPPORTED, "stream set position"},
      {"io", 0, [&](ZQCTXT* p) { return rtxStreamGetIOBytes(p, &pos); }, RTXERR_NOT_INITIALIZED, ""},
   };
   for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.what) + " setup " + std::to_string(k.setup));
      Context c;
      FakeBackend f;
      if (k.setup == 1 || k.setup == 3) f.attach(c.get(), RTXSTREAM_SOCKET, IN);
      if (k.setup == 2) f.attach(c.get(), RTXSTREAM_SOCKET, OUT);
      if (k.setup == 3) nullOp(c.get(), k.what);
      EXPECT_EQ(k.status, k.call(c.get()));
      ASSERT_EQ(1u, rtxErrGetErrorCnt(c.get()));
      EXPECT_EQ(k.status, rtxErrGetStatus(c.get()));
      ASSERT_FALSE(zqtest::errorModules(c.get()).empty());
      EXPECT_EQ("rtxsrc/rtxStream", zqtest::errorModules(c.get())[0]);
      EXPECT_EQ(k.parm, parm0(c.get()));
      EXPECT_EQ(0, f.reads + f.writes + f.skips + f.marks + f.resets + f.getPoss + f.setPoss);
   }
}

TEST(StreamFailures, NotSupportedTextNamesTheFeature)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, IN);
   c.get()->pStream->mark = 0;
   c.get()->pStream->reset = 0;
   EXPECT_EQ(RTXERR_NOT_SUPPORTED, rtxStreamMark(c.get(), 1));
   EXPECT_NE(std::string::npos,
             zqtest::errorText(c.get()).find("Feature not supported: stream mark/reset"));
   EXPECT_FALSE(rtxStreamMarkSupported(c.get()));
}

TEST(StreamFailures, FailingOperationIsReportedAndCountsNothing)
{
   Context c;
   FakeBackend f;
   f.source = "abcdef";
   f.failRead = RTXERR_READ;
   f.failWrite = RTXERR_WRITE;
   f.attach(c.get(), RTXSTREAM_SOCKET, IN | OUT);
   ZQOCTET buf[8];
   EXPECT_EQ(RTXERR_READ, rtxStreamRead(c.get(), buf, 4));
   EXPECT_EQ(RTXERR_WRITE, rtxStreamWrite(c.get(), buf, 4));
   EXPECT_EQ(0u, c.get()->pStream->ioBytes);
   EXPECT_EQ(2u, rtxErrGetErrorCnt(c.get()));
   EXPECT_EQ("rtxsrc/rtxStream", zqtest::errorModules(c.get()).at(0));
}

TEST(StreamReadWrite, CountsAndCapturesDeliveredBytes)
{
   Context c;
   FakeBackend f;
   f.source = "0123456789";
   f.chunk = 3;
   f.attach(c.get(), RTXSTREAM_SOCKET, IN | OUT);
   ZQRTMEMBUF cap;
   rtxMemBufInit(c.get(), &cap, 0);
   rtxStreamSetCapture(c.get(), &cap);
   EXPECT_EQ(&cap, rtxStreamGetCapture(c.get()));

   ZQOCTET buf[10];
   EXPECT_EQ(3, rtxStreamRead(c.get(), buf, 10));
   EXPECT_EQ(3, rtxStreamBlockingRead(c.get(), buf + 3, 7));
   EXPECT_EQ(0, rtxStreamWrite(c.get(), (const ZQOCTET*)"XY", 2));
   ZQUINT32 io = 0;
   EXPECT_EQ(0, rtxStreamGetIOBytes(c.get(), &io));
   EXPECT_EQ(8u, io);
   EXPECT_EQ(8u, rtxCtxtGetIOByteCount(c.get()));
   EXPECT_EQ(0, rtxStreamGetIOBytes(c.get(), 0));
   EXPECT_EQ("XY", f.sink);
   EXPECT_EQ("012345XY", std::string((const char*)rtxMemBufGetData(&cap, 0),
                                     rtxMemBufGetDataLen(&cap)));

   // A null destination or data pointer takes the captured bytes from the
   // context buffer at the cursor.
   ASSERT_EQ(0, rtxInitContextBuffer(c.get(), 0, 16));
   std::memcpy(c.get()->buffer.data, "..ghij", 6);
   c.get()->buffer.byteIndex = 2;
   EXPECT_EQ(3, rtxStreamRead(c.get(), 0, 3));
   EXPECT_EQ(0, rtxStreamWrite(c.get(), 0, 4));
   EXPECT_EQ("012345XYghighij", std::string((const char*)rtxMemBufGetData(&cap, 0),
                                            rtxMemBufGetDataLen(&cap)));
   rtxStreamSetCapture(c.get(), 0);
   rtxMemBufFree(&cap);
}

TEST(StreamReadWrite, ContextBufferLayerCountsItsOwnBytes)
{
   Context c;
   FakeBackend f;
   f.source = "abcd";
   f.attach(c.get(), RTXSTREAM_CTXTBUF, IN);
   ZQOCTET buf[4];
   EXPECT_EQ(4, rtxStreamRead(c.get(), buf, 4));
   EXPECT_EQ(0u, c.get()->pStream->ioBytes);
   // Its mark and reset exist, so mark is reported as supported.
   EXPECT_TRUE(rtxStreamMarkSupported(c.get()));

   // Attaching a capture buffer takes the bytes it has read ahead.
   ASSERT_EQ(0, rtxInitContextBuffer(c.get(), 0, 8));
   std::memcpy(c.get()->buffer.data, "pqr", 3);
   c.get()->buffer.size = 3;
   ZQRTMEMBUF cap;
   rtxMemBufInit(c.get(), &cap, 0);
   rtxStreamSetCapture(c.get(), &cap);
   EXPECT_EQ(3u, rtxMemBufGetDataLen(&cap));
   rtxStreamSetCapture(c.get(), 0);
   rtxMemBufFree(&cap);
}

TEST(StreamFlush, WritesBufferedBytesWithPartialByte)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, OUT);
   ZQCTXT* p = c.get();
   p->pStream->flags |= RTXSTRMF_USECTXTBUF;
   ASSERT_EQ(0, rtxInitContextBuffer(p, 0, 16));
   std::memcpy(p->buffer.data, "abcde", 5);
   p->buffer.byteIndex = 4;
   p->buffer.bitOffset = 3;
   EXPECT_EQ(0, rtxStreamFlush(p));
   EXPECT_EQ("abcde", f.sink);
   EXPECT_EQ(0u, p->buffer.byteIndex);
   EXPECT_EQ(8, p->buffer.bitOffset);
   EXPECT_EQ(1, f.flushes);
   // The flushed bytes now lie before the buffer.
   EXPECT_EQ(5u * 8, rtxCtxtGetBitOffset(p));

   // A position held in the buffer goes out with the bytes: going back to
   // it afterwards is refused, not a rewrite of bytes already written.
   p->pStream->getPos = 0;
   p->pStream->setPos = 0;
   ASSERT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"fg", 2));
   ZQUINT32 pos = 9;
   ASSERT_EQ(0, rtxMarkPos(p, &pos));
   EXPECT_EQ(0u, pos);
   ASSERT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"hi", 2));
   EXPECT_EQ(0, rtxStreamFlush(p));
   EXPECT_EQ("abcdefghi", f.sink);
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxResetToPos(p, 0));
   rtxErrReset(p);
   f.writes = 1;
   f.flushes = 1;

   // Nothing buffered: only the back-end's flush; its failure is reported.
   f.failFlush = RTXERR_WRITE;
   EXPECT_EQ(RTXERR_WRITE, rtxStreamFlush(p));
   EXPECT_EQ(1, f.writes);
   EXPECT_EQ(2, f.flushes);

   // A buffer made after the stream was attached, before the stream first
   // needed one, holds output too: it is written, not lost with the buffer.
   // A caller's buffer set with rtxCtxtSetBufPtr is not the stream's.
   for (bool direct : {false, true}) {
      SCOPED_TRACE(direct ? "direct buffer" : "buffer made after the stream");
      Context e;
      FakeBackend h;
      h.attach(e.get(), RTXSTREAM_SOCKET, OUT);
      ZQOCTET own[16];
      if (direct) {
         ASSERT_EQ(0, rtxCtxtSetBufPtr(e.get(), own, sizeof own));
      }
      else {
         ASSERT_EQ(0, rtxInitContextBuffer(e.get(), 0, 64));
      }
      ASSERT_EQ(0, rtxWriteBytes(e.get(), (const ZQOCTET*)"abc", 3));
      EXPECT_FALSE(e.get()->pStream->flags & RTXSTRMF_USECTXTBUF);
      EXPECT_EQ(0, rtxStreamClose(e.get()));
      EXPECT_EQ(direct ? "" : "abc", h.sink);
   }

   // Layers that manage the buffer themselves are not written from here.
   Context d;
   FakeBackend g;
   g.attach(d.get(), RTXSTREAM_DIRECTBUF, OUT | RTXSTRMF_USECTXTBUF);
   ASSERT_EQ(0, rtxInitContextBuffer(d.get(), 0, 16));
   d.get()->buffer.byteIndex = 3;
   EXPECT_EQ(0, rtxStreamFlush(d.get()));
   EXPECT_EQ(0, g.writes);
   EXPECT_EQ(3u, d.get()->buffer.byteIndex);
}

TEST(StreamClose, InputIsNotFlushedAndBufferIsGivenBack)
{
   Context c;
   FakeBackend f;
   f.source = std::string(50, 'x');
   f.attach(c.get(), RTXSTREAM_SOCKET, IN);
   ZQOCTET b;
   ASSERT_EQ(0, rtxReadBytes(c.get(), &b, 1));  // creates the system buffer
   ASSERT_TRUE(c.get()->pStream->flags & RTXSTRMF_USECTXTBUF);
   EXPECT_EQ(0, rtxStreamClose(c.get()));
   EXPECT_EQ(0, f.flushes);
   EXPECT_EQ(1, f.closes);
   EXPECT_EQ(nullptr, c.get()->pStream);
   EXPECT_EQ(nullptr, c.get()->buffer.data);
   EXPECT_EQ(0u, c.get()->buffer.size);
   EXPECT_EQ(8, c.get()->buffer.bitOffset);
}

TEST(StreamClose, FailingFlushStillFreesAndReturnsFlushStatus)
{
   Context c;
   FakeBackend f;
   f.failFlush = RTXERR_WRITE;
   f.failClose = RTXERR_FAILED;
   f.attach(c.get(), RTXSTREAM_SOCKET, OUT);
   EXPECT_EQ(RTXERR_WRITE, rtxStreamClose(c.get()));
   EXPECT_EQ(1, f.closes);
   EXPECT_EQ(nullptr, c.get()->pStream);

   // With a good flush the close status is passed up.
   Context d;
   FakeBackend g;
   g.failClose = RTXERR_FAILED;
   g.attach(d.get(), RTXSTREAM_SOCKET, OUT);
   EXPECT_EQ(RTXERR_FAILED, rtxStreamClose(d.get()));
   EXPECT_EQ(nullptr, d.get()->pStream);
}

TEST(StreamClose, UnopenedOrCloselessRecords)
{
   // Neither readable nor writable: refused, record kept.
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, 0);
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamClose(c.get()));
   EXPECT_NE(nullptr, c.get()->pStream);
   EXPECT_EQ(0, f.closes);
   // Release frees it without calling an operation.
   EXPECT_EQ(0, rtxStreamRelease(c.get()));
   EXPECT_EQ(nullptr, c.get()->pStream);
   EXPECT_EQ(0, f.closes);
   EXPECT_EQ(0, rtxStreamRelease(c.get()));

   // No close operation: the dynamic buffer is given back all the same.
   Context d;
   FakeBackend g;
   g.attach(d.get(), RTXSTREAM_SOCKET, IN);
   d.get()->pStream->close = 0;
   ASSERT_EQ(0, rtxInitContextBuffer(d.get(), 0, 0));
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamClose(d.get()));
   EXPECT_EQ(nullptr, d.get()->buffer.data);
   // Releasing an opened record without close frees it too.
   EXPECT_EQ(0, rtxStreamRelease(d.get()));
   EXPECT_EQ(nullptr, d.get()->pStream);
}

TEST(StreamClose, FreeContextReleasesTheStream)
{
   FakeBackend f;
   {
      Context c;
      f.attach(c.get(), RTXSTREAM_SOCKET, OUT);
   }
   EXPECT_EQ(1, f.closes);
   EXPECT_EQ(1, f.flushes);
}

TEST(StreamSkip, ThroughTheContextBuffer)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, IN);
   ZQCTXT* p = c.get();
   serveBuffer(p, "0123456789", 2);

   EXPECT_EQ(0, rtxStreamSkip(p, 8));  // fits in the held bytes
   EXPECT_EQ(10u, p->buffer.byteIndex);
   EXPECT_EQ(8u, p->pStream->ioBytes);
   EXPECT_EQ(0, f.skips);

   p->buffer.byteIndex = 6;
   EXPECT_EQ(0, rtxStreamSkip(p, 10));  // 4 held, 6 passed on
   EXPECT_EQ(10u, p->buffer.byteIndex);
   EXPECT_EQ(6u, f.lastSkip);
   EXPECT_EQ(14u, p->pStream->ioBytes);

   // A failing skip leaves the cursor and the counters as they were.
   f.failSkip = RTXERR_BUFFER_OVERFLOW;
   p->buffer.byteIndex = 7;
   EXPECT_EQ(RTXERR_BUFFER_OVERFLOW, rtxStreamSkip(p, 10));
   EXPECT_EQ(7u, p->buffer.byteIndex);
   EXPECT_EQ(14u, p->pStream->ioBytes);
}

TEST(StreamMarkReset, SavedIndexAndNextMarkOffset)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, IN);
   ZQCTXT* p = c.get();
   serveBuffer(p, "0123456789", 3);

   p->pStream->nextMarkOffset = 7;
   EXPECT_EQ(0, rtxStreamMark(p, 100));
   EXPECT_EQ(1, f.resets);  // pending offset: reset, then skip forward by it
   EXPECT_EQ(7u, f.lastSkip);
   EXPECT_EQ(1, f.marks);
   EXPECT_EQ(100u, f.lastMarkLimit);
   EXPECT_EQ(3u, p->savedByteIndex);
   EXPECT_EQ(0u, p->pStream->nextMarkOffset);
   EXPECT_TRUE(p->pStream->flags & RTXSTRMF_MARKVALID);

   // The marked bytes are still held: back to them without the back-end.
   p->buffer.byteIndex = 8;
   p->pStream->nextMarkOffset = 5;
   EXPECT_EQ(0, rtxStreamReset(p));
   EXPECT_EQ(3u, p->buffer.byteIndex);
   EXPECT_EQ(1, f.resets);
   EXPECT_EQ(5u, p->pStream->nextMarkOffset);
   EXPECT_FALSE(p->pStream->flags & RTXSTRMF_MARKVALID);

   // Once the buffer has moved on: empty it and reset the back-end.
   p->savedByteIndex = 0xFFFFFFFFu;
   EXPECT_EQ(0, rtxStreamReset(p));
   EXPECT_EQ(2, f.resets);
   EXPECT_EQ(0u, p->buffer.byteIndex);
   EXPECT_EQ(0u, p->buffer.size);
   EXPECT_EQ(0u, p->pStream->nextMarkOffset);

   // A failed mark leaves no stream mark behind.
   f.failMark = RTXERR_READ;
   EXPECT_EQ(RTXERR_READ, rtxStreamMark(p, 1));
   EXPECT_EQ(0xFFFFFFFFu, p->savedByteIndex);
   f.failReset = RTXERR_READ;
   EXPECT_EQ(RTXERR_READ, rtxStreamReset(p));
   EXPECT_EQ("rtxsrc/rtxStream", zqtest::errorModules(p).at(0));
}

TEST(StreamPosition, NextMarkOffsetAndTraceLines)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, IN);
   ZQCTXT* p = c.get();
   rtxDiagSetTraceLevel(p, 2);
   f.pos = 42;
   ZQUINT32 pos = 0;

   testing::internal::CaptureStdout();
   EXPECT_EQ(0, rtxStreamGetPos(p, &pos));
   EXPECT_EQ(42u, pos);
   p->pStream->nextMarkOffset = 9;
   EXPECT_EQ(0, rtxStreamGetPos(p, &pos));
   EXPECT_EQ(9u, pos);
   std::fflush(stdout);
   EXPECT_EQ("~I rtxStreamGetPos: position set to 42\n"
             "~I rtxStreamGetPos: set pos to nextMarkOffset\n"
             "~I rtxStreamGetPos: position set to 9\n",
             testing::internal::GetCapturedStdout());
   EXPECT_EQ(1, f.getPoss);

   // setPos replaces a pending offset, and leaves none alone.
   EXPECT_EQ(0, rtxStreamSetPos(p, 30));
   EXPECT_EQ(30u, p->pStream->nextMarkOffset);
   p->pStream->nextMarkOffset = 0;
   EXPECT_EQ(0, rtxiStreamSetPos(p, p->pStream, 31));
   EXPECT_EQ(0u, p->pStream->nextMarkOffset);
   EXPECT_EQ(31u, f.pos);

   f.failGetPos = RTXERR_READ;
   f.failSetPos = RTXERR_READ;
   EXPECT_EQ(RTXERR_READ, rtxStreamGetPos(p, &pos));
   EXPECT_EQ(RTXERR_READ, rtxStreamSetPos(p, 1));
   EXPECT_EQ(31u, f.pos);
}

TEST(StreamQueries, DirectionAndOpenState)
{
   Context c;
   EXPECT_FALSE(rtxStreamIsOpened(c.get()));
   EXPECT_FALSE(rtxStreamIsReadable(c.get()));
   EXPECT_FALSE(rtxStreamIsWritable(c.get()));
   EXPECT_FALSE(rtxStreamMarkSupported(c.get()));
   EXPECT_EQ(nullptr, rtxStreamGetCapture(c.get()));
   rtxStreamSetCapture(c.get(), 0);  // no stream: nothing happens
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, OUT);
   EXPECT_TRUE(rtxStreamIsOpened(c.get()));
   EXPECT_FALSE(rtxStreamIsReadable(c.get()));
   EXPECT_TRUE(rtxStreamIsWritable(c.get()));
   EXPECT_TRUE(rtxStreamMarkSupported(c.get()));
}

TEST(StreamPosition, ContextMarkAndResetPassStreamFailuresUp)
{
   // Without the context buffer in use the stream's own positions serve.
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, IN);
   ZQCTXT* p = c.get();
   f.pos = 77;
   ZQUINT32 pos = 0;
   EXPECT_EQ(0, rtxMarkPos(p, &pos));
   EXPECT_EQ(77u, pos);
   EXPECT_EQ(0, rtxResetToPos(p, 12));
   EXPECT_EQ(12u, f.lastSetPos);
   f.failGetPos = RTXERR_READ;
   f.failSetPos = RTXERR_READ;
   p->buffer.byteIndex = 3;
   EXPECT_EQ(RTXERR_READ, rtxMarkPos(p, &pos));
   EXPECT_EQ("rtxsrc/rtxContextPos", zqtest::errorModules(p).at(0));
   EXPECT_EQ(RTXERR_READ, rtxResetToPos(p, 5));
   EXPECT_EQ(3u, p->buffer.byteIndex);
   // With the direct-buffer flag set the stream is not asked.
   rtxCtxtSetFlag(p, RTXCTXT_SETBUFPTR);
   EXPECT_EQ(0, rtxMarkPos(p, &pos));
   EXPECT_EQ(3u, pos);
   EXPECT_EQ(2, f.getPoss);
}
