// File and memory stream back-ends: opening and attaching, the operations
// with their kind and direction checks, positions with the context buffer,
// growth of owned memory blocks, and the failure statuses.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtx.h"
#include "failalloc.h"
#include "streamFixture.h"

using zqtest::Context;

namespace {

const ZQUINT16 IN = RTXSTRMF_INPUT, OUT = RTXSTRMF_OUTPUT;

ZQRTStreamMemDesc* memDesc(ZQCTXT* p) { return (ZQRTStreamMemDesc*)p->pStream->extra; }

std::string readN(ZQCTXT* p, ZQSIZE n, int expect = 0)
{
   std::string s(n, '\0');
   EXPECT_EQ(expect, rtxReadBytes(p, n ? (ZQOCTET*)&s[0] : 0, n));
   return s;
}

/* Opens a reader over `bytes` (which must outlive it): a memory block, or
   a scratch file. */
void openReader(ZQCTXT* p, bool file, const std::string& bytes, const char* name)
{
   if (file) {
      std::string path = zqtest::scratchPath(name);
      zqtest::writeFile(path, bytes);
      ASSERT_EQ(0, rtxStreamFileCreateReader(p, path.c_str()));
   }
   else {
      ASSERT_EQ(0, rtxStreamMemoryCreateReader(p, (const ZQOCTET*)bytes.data(),
                                               (ZQSIZE)bytes.size()));
   }
}

} // namespace

TEST(MemoryStream, OwnedWriterGrowsByExactSteps)
{
   Context c;
   ZQCTXT* p = c.get();
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(p, 0, 0));
   EXPECT_EQ(RTXSTREAM_MEMORY, p->pStream->kind);
   EXPECT_EQ(OUT | RTXSTRMF_MARKVALID, p->pStream->flags);
   EXPECT_EQ(nullptr, p->pStream->flush);
   std::string msg = zqtest::patternBytes(610, 7);
   EXPECT_EQ(0, rtxStreamWrite(p, (const ZQOCTET*)msg.data(), 10));
   EXPECT_EQ(522u, memDesc(p)->size);
   EXPECT_EQ(0, rtxStreamWrite(p, (const ZQOCTET*)msg.data() + 10, 600));
   EXPECT_EQ(1122u, memDesc(p)->size);
   ZQSIZE n = 0;
   ZQOCTET* data = rtxStreamMemoryGetBuffer(p, &n);
   ASSERT_EQ(610u, n);
   EXPECT_EQ(msg, std::string((const char*)data, n));
   EXPECT_EQ(0u, p->pStream->bytesProcessed);  // the writer never adds here

   // Reset keeps the block; the next write starts at offset 0.
   EXPECT_EQ(0, rtxStreamMemoryResetWriter(p));
   EXPECT_EQ(0, rtxStreamWrite(p, (const ZQOCTET*)"Z", 1));
   EXPECT_EQ(data, rtxStreamMemoryGetBuffer(p, &n));
   EXPECT_EQ(1u, n);
   EXPECT_EQ('Z', data[0]);
   EXPECT_EQ(1122u, memDesc(p)->size);
   EXPECT_EQ(0, rtxStreamClose(p));
   EXPECT_EQ(nullptr, rtxStreamMemoryGetBuffer(p, &n));
}

TEST(MemoryStream, AttachedWriterRefusesWhatDoesNotFit)
{
   Context c;
   ZQCTXT* p = c.get();
   ZQOCTET block[8];
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(p, block, sizeof block));
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"12345678", 8));
   EXPECT_EQ(RTXERR_BUFFER_OVERFLOW, rtxWriteBytes(p, (const ZQOCTET*)"9", 1));
   EXPECT_EQ(8u, memDesc(p)->curIndex);
   EXPECT_EQ(0, std::memcmp(block, "12345678", 8));
   std::vector<std::string> mods = zqtest::errorModules(p);
   ASSERT_EQ(2u, mods.size());
   EXPECT_EQ("rtxsrc/rtxStream", mods[0]);
   EXPECT_EQ("rtxsrc/rtxWriteBytes", mods[1]);
   // An empty block refuses the first byte and stays empty.
   Context d;
   ZQOCTET one;
   ASSERT_EQ(0, rtxStreamMemoryAttach(d.get(), &one, 0, OUT));
   EXPECT_EQ(RTXERR_BUFFER_OVERFLOW, rtxStreamWrite(d.get(), (const ZQOCTET*)"x", 1));
   EXPECT_EQ(0u, d.get()->pStream->ioBytes);
}

TEST(MemoryStream, ReaderEndMarkResetAndSkip)
{
   Context c;
   ZQCTXT* p = c.get();
   const ZQOCTET data[5] = {'a', 'b', 'c', 'd', 'e'};
   ASSERT_EQ(0, rtxStreamMemoryCreateReader(p, data, 5));
   ZQOCTET out[10];
   EXPECT_EQ(5, rtxStreamRead(p, out, 10));
   EXPECT_EQ(0, rtxStreamRead(p, out, 10));
   EXPECT_EQ(5u, p->pStream->bytesProcessed);

   // Without a mark a reset rewinds to the start.
   EXPECT_EQ(0, rtxStreamReset(p));
   EXPECT_EQ(0u, p->pStream->bytesProcessed);
   EXPECT_EQ(0x7FFFFFFFu, p->pStream->readAheadLimit);
   EXPECT_EQ(0, rtxStreamSkip(p, 3));
   EXPECT_EQ(0, rtxStreamMark(p, 50));
   EXPECT_EQ(50u, p->pStream->readAheadLimit);
   EXPECT_EQ(2, rtxStreamRead(p, out, 4));
   EXPECT_EQ(0, rtxStreamReset(p));
   EXPECT_EQ(2, rtxStreamRead(p, out, 4));
   EXPECT_EQ('d', out[0]);
   EXPECT_EQ(0, rtxStreamReset(p));  // the mark was consumed
   EXPECT_EQ(0u, p->pStream->bytesProcessed);
   EXPECT_EQ(5, rtxStreamRead(p, out, 10));

   // A skip past the end changes nothing.
   EXPECT_EQ(0, rtxStreamSetPos(p, 4));
   EXPECT_EQ(RTXERR_BUFFER_OVERFLOW, rtxStreamSkip(p, 2));
   EXPECT_EQ(4u, memDesc(p)->curIndex);
   EXPECT_EQ(1, rtxStreamRead(p, out, 10));
}

TEST(MemoryStream, PositionPastTheEndDeliversNothing)
{
   Context c;
   ZQCTXT* p = c.get();
   // The reader sees only the first 16 bytes of a larger block.
   std::string block = std::string(16, 'r') + std::string(64, 'X');
   ASSERT_EQ(0, rtxStreamMemoryCreateReader(p, (const ZQOCTET*)block.data(), 16));
   EXPECT_EQ(0, rtxStreamSetPos(p, 40));
   ZQOCTET out[32];
   EXPECT_EQ(0, rtxStreamRead(p, out, 32));
   EXPECT_EQ(RTXERR_BUFFER_OVERFLOW, rtxStreamSkip(p, 1));
   ZQUINT32 pos = 0;
   EXPECT_EQ(0, rtxStreamGetPos(p, &pos));
   EXPECT_EQ(40u, pos);
   // Through the message buffer the same: end of file, no stray byte.
   EXPECT_EQ(0, rtxResetToPos(p, 20));
   EXPECT_EQ(RTXERR_END_OF_FILE, rtxReadBytes(p, out, 1));
   EXPECT_EQ(0u, p->buffer.size);
   EXPECT_EQ(0, rtxResetToPos(p, 100));
   std::vector<ZQOCTET> large(2000);
   EXPECT_EQ(RTXERR_END_OF_FILE, rtxReadBytes(p, large.data(), 2000));
}

TEST(MemoryStream, CreateAndAttachFailures)
{
   Context c;
   ZQCTXT* p = c.get();
   ZQOCTET block[4];
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamMemoryCreateReader(p, 0, 4));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamMemoryCreateReader(p, block, 0));
   EXPECT_EQ("rtxsrc/rtxStreamMemory", zqtest::errorModules(p).at(0));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamMemoryAttach(p, 0, 4, IN));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamMemoryAttach(p, block, 4, 0));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamMemoryCreate(p, 0));
   // The record made on the way stays unopened until the context lets go.
   ASSERT_NE(nullptr, p->pStream);
   EXPECT_FALSE(rtxStreamIsOpened(p));
   EXPECT_EQ(nullptr, rtxStreamMemoryGetBuffer(p, 0));
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamMemoryResetWriter(p));

   // A reader is not a writer to reset.
   ASSERT_EQ(0, rtxStreamMemoryCreate(p, IN));
   ZQSIZE n = 9;
   EXPECT_EQ(nullptr, rtxStreamMemoryGetBuffer(p, &n));
   EXPECT_EQ(0u, n);
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamMemoryResetWriter(p));
   ZQOCTET out[1];
   EXPECT_EQ(0, rtxStreamRead(p, out, 1));  // a reader without data
}

TEST(StreamBackends, OperationsCheckKindAndDirection)
{
   // The generic layer checks direction first; called directly, each
   // operation refuses a record of the wrong kind or direction.
   for (bool file : {false, true}) {
      SCOPED_TRACE(file ? "file" : "memory");
      Context c;
      ZQCTXT* p = c.get();
      const std::string bytes = "abcdef";  // outlives the memory reader
      openReader(p, file, bytes, "kinds.bin");
      ZQRTSTREAM* s = p->pStream;
      ZQOCTET out[4];
      ZQUINT32 pos;
      ZQUINT32 kind = s->kind;
      s->kind = file ? RTXSTREAM_MEMORY : RTXSTREAM_FILE;
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->read(s, out, 1));
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->skip(s, 1));
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->mark(s, 1));
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->getPos(s, &pos));
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->close(s));
      s->kind = kind;
      s->flags &= (ZQUINT16)~IN;
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->read(s, out, 1));
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->getPos(s, &pos));
      s->flags |= IN;
      EXPECT_EQ(RTXERR_INVALID_PARAM, s->read(s, 0, 1));  // no destination
      EXPECT_EQ(4, rtxStreamRead(p, out, 4));
      EXPECT_EQ(2, rtxStreamRead(p, out, 4));
      EXPECT_EQ(0, rtxStreamRead(p, out, 4));
   }
}

TEST(StreamBackends, PositionsDiscountBufferedBytes)
{
   // 100 bytes in the context buffer, 40 consumed: the stream's position is
   // its own less the 60 unread.
   std::string msg = zqtest::patternBytes(100, 8);
   for (bool file : {false, true}) {
      SCOPED_TRACE(file ? "file" : "memory");
      Context c;
      ZQCTXT* p = c.get();
      openReader(p, file, msg, "pos.bin");
      EXPECT_EQ(msg.substr(0, 40), readN(p, 40));
      EXPECT_EQ(100u, p->buffer.size);
      ZQUINT32 pos = 0;
      EXPECT_EQ(0, rtxStreamGetPos(p, &pos));
      EXPECT_EQ(40u, pos);
      EXPECT_EQ(0, rtxMarkPos(p, &pos));
      EXPECT_EQ(40u, pos);
      // A stream mark records the logical position too.
      EXPECT_EQ(0, rtxStreamMark(p, 0));
      EXPECT_EQ(40u, p->pStream->markedBytesProcessed);
      EXPECT_EQ(msg.substr(40, 30), readN(p, 30));
      EXPECT_EQ(0, rtxResetToPos(p, 45));  // inside the buffer
      EXPECT_EQ(msg.substr(45, 5), readN(p, 5));
      EXPECT_EQ(0, rtxResetToPos(p, 0));  // before it: moves the stream
      EXPECT_EQ(0u, p->buffer.size);
      EXPECT_EQ(msg.substr(0, 10), readN(p, 10));
      EXPECT_EQ(10u * 8, rtxCtxtGetBitOffset(p));
      // The stream mark's buffer index was bypassed: the back-end resets.
      EXPECT_EQ(0, rtxStreamReset(p));
      EXPECT_EQ(msg.substr(40, 60), readN(p, 60));
      readN(p, 1, RTXERR_END_OF_FILE);
   }
}

TEST(FileStream, OpenFailuresAndDirections)
{
   Context c;
   ZQCTXT* p = c.get();
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamFileOpen(p, 0, IN));
   EXPECT_EQ(nullptr, p->pStream);
   std::string missing = zqtest::scratchPath("no/such/dir/file.bin");
   EXPECT_EQ(RTXERR_FAILED, rtxStreamFileCreateReader(p, missing.c_str()));
   EXPECT_EQ("rtxsrc/rtxStreamFile", zqtest::errorModules(p).at(0));
   EXPECT_EQ(0, p->pStream->flags);  // unopened; freed with the context
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamFileOpen(p, missing.c_str(), 0));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamFileAttach(p, 0, IN));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamFileAttach(p, stdout, 0));

   // Both direction bits make a writer that still carries the input bit.
   std::string path = zqtest::scratchPath("both.bin");
   p->buffer.byteIndex = 3;
   ASSERT_EQ(0, rtxStreamFileOpen(p, path.c_str(), IN | OUT));
   EXPECT_EQ(IN | OUT | RTXSTRMF_MARKVALID, p->pStream->flags);
   EXPECT_EQ(RTXSTREAM_FILE, p->pStream->kind);
   EXPECT_EQ(3u, p->buffer.byteIndex);  // a writer leaves the buffer alone
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"written", 7));
   EXPECT_EQ(0, rtxStreamClose(p));
   EXPECT_EQ("written", zqtest::readFile(path));

   // A reader opened by name starts with an empty buffer.
   p->buffer.byteIndex = 5;
   p->buffer.bitOffset = 2;
   ASSERT_EQ(0, rtxStreamFileCreateReader(p, path.c_str()));
   EXPECT_EQ(0u, p->buffer.byteIndex);
   EXPECT_EQ(8, p->buffer.bitOffset);
   EXPECT_EQ("written", readN(p, 7));
   readN(p, 1, RTXERR_END_OF_FILE);
   EXPECT_EQ(0, rtxStreamClose(p));
   std::remove(path.c_str());
}

TEST(FileStream, AttachedHandleStaysOpen)
{
   std::string path = zqtest::scratchPath("attached.bin");
   FILE* fp = std::fopen(path.c_str(), "wb");
   ASSERT_NE(nullptr, fp);
   {
      Context c;
      ZQCTXT* p = c.get();
      ASSERT_EQ(0, rtxStreamFileAttach(p, fp, OUT));
      // Not a memory writer: its descriptor is left alone (the handle
      // must not be mistaken for one the stream opened).
      EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamMemoryResetWriter(p));
      EXPECT_EQ(nullptr, rtxStreamMemoryGetBuffer(p, 0));
      EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"head", 4));
      EXPECT_EQ(0, rtxStreamClose(p));
   }
   EXPECT_GE(std::fputs("tail", fp), 0);  // still ours and open
   std::fclose(fp);
   EXPECT_EQ("headtail", zqtest::readFile(path));

   fp = std::fopen(path.c_str(), "rb");
   ASSERT_NE(nullptr, fp);
   {
      Context c;
      ZQCTXT* p = c.get();
      p->buffer.byteIndex = 2;
      ASSERT_EQ(0, rtxStreamFileAttach(p, fp, IN));
      EXPECT_EQ(0u, p->buffer.size);
      EXPECT_EQ(2u, p->buffer.byteIndex);  // only the size is reset
      p->buffer.byteIndex = 0;
      EXPECT_EQ("headtail", readN(p, 8));
      // rtxFreeContext closes the stream, not the handle.
   }
   EXPECT_EQ(0, std::fseek(fp, 0, SEEK_SET));
   EXPECT_EQ('h', std::fgetc(fp));
   std::fclose(fp);
   std::remove(path.c_str());
}

TEST(FileStream, MarkResetSkipAndSetPos)
{
   std::string path = zqtest::scratchPath("mark.bin");
   zqtest::writeFile(path, "0123456789");
   Context c;
   ZQCTXT* p = c.get();
   ASSERT_EQ(0, rtxStreamFileCreateReader(p, path.c_str()));
   ZQOCTET out[8];
   EXPECT_EQ(0, rtxStreamSkip(p, 3));
   EXPECT_EQ(0, rtxStreamMark(p, 4));
   EXPECT_EQ(3u, ((ZQRTStreamFileDesc*)p->pStream->extra)->markPos);
   EXPECT_EQ(4, rtxStreamRead(p, out, 4));
   EXPECT_EQ(7u, p->pStream->bytesProcessed);
   EXPECT_EQ(0, rtxStreamReset(p));
   EXPECT_EQ(3u, p->pStream->bytesProcessed);
   EXPECT_TRUE(p->pStream->flags & RTXSTRMF_MARKVALID);
   EXPECT_EQ(2, rtxStreamRead(p, out, 2));
   EXPECT_EQ(0, std::memcmp(out, "34", 2));
   EXPECT_EQ(0, rtxStreamReset(p));  // no mark left: back to the start
   EXPECT_EQ(0u, p->pStream->bytesProcessed);
   EXPECT_EQ(1, rtxStreamRead(p, out, 1));
   EXPECT_EQ('0', out[0]);
   EXPECT_EQ(0, rtxStreamSetPos(p, 8));
   EXPECT_EQ(8u, p->pStream->bytesProcessed);
   EXPECT_EQ(2, rtxStreamRead(p, out, 8));
   EXPECT_EQ(0, rtxStreamRead(p, out, 8));
   EXPECT_EQ(1 + 2 + 4 + 3 + 2u, p->pStream->ioBytes);
   EXPECT_EQ(0, rtxStreamClose(p));
   std::remove(path.c_str());
}

TEST(MemoryStream, GetBufferLooksThroughDirectBufferLayer)
{
   // A direct-buffer layer's descriptor starts with the context and the
   // record beneath it; the memory writer's block is found through it.
   Context c;
   ZQCTXT* p = c.get();
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(p, 0, 0));
   ASSERT_EQ(0, rtxStreamWrite(p, (const ZQOCTET*)"layered", 7));
   ZQRTSTREAM* under = p->pStream;
   struct { ZQCTXT* pctxt; ZQRTSTREAM* underStream; } layer = {p, under};
   ZQRTSTREAM top;
   std::memset(&top, 0, sizeof top);
   top.kind = RTXSTREAM_DIRECTBUF;
   top.flags = OUT | RTXSTRMF_USECTXTBUF;
   top.extra = &layer;
   p->pStream = &top;
   ZQSIZE n = 0;
   ZQOCTET* data = rtxStreamMemoryGetBuffer(p, &n);
   EXPECT_EQ(7u, n);
   EXPECT_EQ(0, std::memcmp(data, "layered", 7));
   layer.underStream = 0;
   EXPECT_EQ(nullptr, rtxStreamMemoryGetBuffer(p, &n));
   p->pStream = under;
}

TEST(StreamBackends, EveryAllocationFailureIsReportedAndLeaksNothing)
{
   // Each scenario runs with its k-th allocation failing, for k = 1, 2, ...
   // until it runs through without a failure.  A failure must come back as
   // RTXERR_NO_MEMORY, leave what was already there whole, and leave
   // nothing behind once the context is freed.
   std::string path = zqtest::scratchPath("alloc.bin");
   const std::string msg = zqtest::patternBytes(3000, 9);
   zqtest::writeFile(path, msg);
   struct Scenario {
      const char* name;
      std::function<int(ZQCTXT*)> run;
   };
   const Scenario scenarios[] = {
      {"file reader", [&](ZQCTXT* p) {
          int stat = rtxStreamFileCreateReader(p, path.c_str());
          std::string out(3000, '\0');
          for (ZQSIZE at = 0, n = 1; stat == 0 && at + n <= 3000; at += n, n *= 3) {
             stat = rtxReadBytes(p, (ZQOCTET*)&out[at], n);
             if (stat == 0) {
                EXPECT_EQ(msg.substr(at, n), out.substr(at, n));
             }
          }
          return stat;
       }},
      {"file writer", [&](ZQCTXT* p) {
          std::string wpath = path + ".out";
          int stat = rtxStreamFileCreateWriter(p, wpath.c_str());
          for (ZQSIZE at = 0, n = 1; stat == 0 && at + n <= 3000; at += n, n *= 3)
             stat = rtxWriteBytes(p, (const ZQOCTET*)msg.data() + at, n);
          if (stat == 0) stat = rtxStreamClose(p);
          if (stat == 0) {
             EXPECT_EQ(msg.substr(0, 1093), zqtest::readFile(wpath));
          }
          std::remove(wpath.c_str());
          return stat;
       }},
      {"owned memory writer", [&](ZQCTXT* p) {
          int stat = rtxStreamMemoryCreateWriter(p, 0, 0);
          for (ZQSIZE at = 0, n = 10; stat == 0 && at + n <= 3000; at += n, n += 600) {
             ZQSIZE before = 0;
             ZQOCTET* block = rtxStreamMemoryGetBuffer(p, &before);
             ZQRTStreamMemDesc d = *memDesc(p);
             stat = rtxStreamWrite(p, (const ZQOCTET*)msg.data() + at, n);
             if (stat != 0) {
                // The block, its capacity and its contents stay.
                EXPECT_EQ(block, memDesc(p)->data);
                EXPECT_EQ(d.size, memDesc(p)->size);
                EXPECT_EQ(before, memDesc(p)->curIndex);
                if (before) {
                   EXPECT_EQ(0, std::memcmp(block, msg.data(), before));
                }
             }
          }
          return stat;
       }},
      {"dynamic buffer", [&](ZQCTXT* p) {
          int stat = rtxInitContextBuffer(p, 0, 8);
          for (ZQSIZE n = 1; stat == 0 && n < 3000; n *= 4) {
             ZQOCTET* data = p->buffer.data;
             ZQUINT32 size = p->buffer.size, index = p->buffer.byteIndex;
             stat = rtxWriteBytes(p, (const ZQOCTET*)msg.data(), n);
             if (stat != 0) {
                EXPECT_EQ(data, p->buffer.data);
                EXPECT_EQ(size, p->buffer.size);
                EXPECT_EQ(index, p->buffer.byteIndex);
             }
          }
          return stat;
       }},
   };
   // The calls that setting up the context makes come first.
   ZQCTXT ctxt;
   failAllocReset();
   ASSERT_EQ(0, rtxInitContextExt(&ctxt, failAllocMalloc, failAllocRealloc, failAllocFree));
   const long initCalls = failAllocCalls();
   rtxFreeContext(&ctxt);
   for (const Scenario& s : scenarios) {
      for (long k = 1; k < 100; k++) {
         SCOPED_TRACE(std::string(s.name) + ", allocation " + std::to_string(k) + " fails");
         failAllocReset(initCalls + k);
         ASSERT_EQ(0, rtxInitContextExt(&ctxt, failAllocMalloc, failAllocRealloc, failAllocFree));
         int stat = s.run(&ctxt);
         bool failed = failAllocFailed();
         if (stat != 0) {
            EXPECT_EQ(RTXERR_NO_MEMORY, stat);
            EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrGetStatus(&ctxt));
         }
         EXPECT_TRUE(failed || stat == 0);
         rtxFreeContext(&ctxt);
         EXPECT_EQ(0, failAllocOutstanding());
         if (!failed || HasFailure()) break;
      }
   }
   std::remove(path.c_str());
}

TEST(FileStream, LargeReadsBetweenSmallOnesAndPositions)
{
   // Requests large enough to go straight to the destination, between small
   // ones, skips and repositioning: a file read by name and the same file
   // through a caller's handle deliver the same bytes and positions.
   const std::string msg = zqtest::patternBytes(300000, 11);
   std::string path = zqtest::scratchPath("large.bin");
   zqtest::writeFile(path, msg);
   for (bool attached : {false, true}) {
      SCOPED_TRACE(attached ? "attached" : "by name");
      Context c;
      ZQCTXT* p = c.get();
      FILE* fp = attached ? std::fopen(path.c_str(), "rb") : nullptr;
      if (attached) ASSERT_EQ(0, rtxStreamFileAttach(p, fp, IN));
      else ASSERT_EQ(0, rtxStreamFileCreateReader(p, path.c_str()));
      EXPECT_EQ(0, rtxStreamRead(p, nullptr, 0));  // nothing, and no destination
      EXPECT_EQ(msg.substr(0, 5), readN(p, 5));
      EXPECT_EQ(msg.substr(5, 40000), readN(p, 40000));
      EXPECT_EQ(1u, p->buffer.byteIndex);
      EXPECT_EQ((ZQOCTET)msg[40004], p->lastByte);
      ZQUINT32 pos = 0;
      EXPECT_EQ(0, rtxStreamGetPos(p, &pos));
      EXPECT_EQ(40005u, pos);
      EXPECT_EQ(msg.substr(40005, 3), readN(p, 3));
      EXPECT_EQ(0, rtxMarkPos(p, &pos));
      EXPECT_EQ(40008u, pos);
      EXPECT_EQ(0, rtxReadBytes(p, nullptr, 70000));  // skipped
      EXPECT_EQ(msg.substr(110008, 33000), readN(p, 33000));
      EXPECT_EQ(0, rtxResetToPos(p, pos));
      EXPECT_EQ(msg.substr(40008, 65536), readN(p, 65536));
      EXPECT_EQ(0, rtxStreamGetPos(p, &pos));
      EXPECT_EQ(105544u, pos);
      EXPECT_EQ(msg.substr(105544, 194456), readN(p, 194456));  // to the end
      readN(p, 1, RTXERR_END_OF_FILE);
      EXPECT_EQ(0, rtxStreamClose(p));
      if (fp) std::fclose(fp);
   }
   std::remove(path.c_str());
}
