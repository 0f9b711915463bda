// Message-buffer access: growth rules, fixed-buffer overflow and end of
// buffer, and the stream cases of flush, refill, large direct reads and the
// file path of rtxWriteBytes.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "rtx.h"
#include "streamFixture.h"

using zqtest::Context;
using zqtest::FakeBackend;

namespace {

std::string held(const ZQCTXT* p, ZQUINT32 from, ZQUINT32 to)
{
   return std::string((const char*)p->buffer.data + from, to - from);
}

} // namespace

TEST(BufferGrowth, OutputRulesForFixedAndDynamicBuffers)
{
   struct Case {
      const char* name;
      bool dynamic;
      ZQUINT32 size, index, n;
      int (*fn)(ZQCTXT*, ZQSIZE);
      int status;
      ZQUINT32 newSize;
   };
   const Case cases[] = {
      {"fixed overflow", false, 8, 0, 10, rtxCheckOutputBuffer, RTXERR_BUFFER_OVERFLOW, 8},
      {"n >= size: size + n", true, 8, 0, 10, rtxCheckOutputBuffer, 0, 18},
      {"n < size: twice", true, 100, 90, 20, rtxCheckOutputBuffer, 0, 200},
      {"fits", true, 100, 90, 10, rtxCheckOutputBuffer, 0, 100},
      {"check: max(n,size) + 2size", true, 8, 0, 10, rtxCheckBuffer, 0, 26},
      {"check: small n", true, 100, 90, 20, rtxCheckBuffer, 0, 300},
      {"check fixed", false, 8, 8, 1, rtxCheckBuffer, RTXERR_BUFFER_OVERFLOW, 8},
      {"check: cursor past the end", true, 8, 40, 4, rtxCheckBuffer, 0, 44},
      {"output: cursor past the end", true, 8, 40, 4, rtxCheckOutputBuffer, 0, 44},
      {"wrap-around refused", false, 8, 4, 0xFFFFFFFFu, rtxCheckOutputBuffer, RTXERR_BUFFER_OVERFLOW, 8},
   };
   for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      Context c;
      ZQCTXT* p = c.get();
      ZQOCTET fixed[8];
      if (k.dynamic) ASSERT_EQ(0, rtxInitContextBuffer(p, 0, k.size));
      else ASSERT_EQ(0, rtxInitContextBuffer(p, fixed, k.size));
      p->buffer.byteIndex = k.index;
      EXPECT_EQ(k.status, k.fn(p, k.n));
      EXPECT_EQ(k.newSize, p->buffer.size);
      EXPECT_EQ(k.index, p->buffer.byteIndex);
      if (k.status != 0) {
         EXPECT_EQ("rtxsrc/rtxCheckBuffer", zqtest::errorModules(p).at(0));
      }
   }
}

TEST(BufferBytes, WriteAndReadWithoutStream)
{
   Context c;
   ZQCTXT* p = c.get();
   ZQOCTET fixed[8];
   ASSERT_EQ(0, rtxInitContextBuffer(p, fixed, 8));
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"abc", 3));
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"x", 0));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxWriteBytes(p, 0, 1));
   rtxErrReset(p);
   EXPECT_EQ('c', p->lastByte);
   EXPECT_EQ(RTXERR_BUFFER_OVERFLOW, rtxWriteBytes(p, (const ZQOCTET*)"defghi", 6));
   EXPECT_EQ(3u, p->buffer.byteIndex);
   EXPECT_EQ("rtxsrc/rtxCheckBuffer", zqtest::errorModules(p).at(0));
   EXPECT_EQ("rtxsrc/rtxWriteBytes", zqtest::errorModules(p).at(1));
   EXPECT_EQ(0, rtxCopyAsciiText(p, ""));
   EXPECT_EQ(0, rtxCopyAsciiText(p, 0));
   EXPECT_EQ(0, rtxCopyAsciiText(p, "de"));
   EXPECT_EQ(0, rtxCopyUTF8Text(p, (const ZQUTF8CHAR*)"\xc3\xa9"));
   EXPECT_EQ(7u, p->buffer.byteIndex);
   EXPECT_EQ("abcde\xc3\xa9", held(p, 0, 7));

   // Read the same bytes back.
   rtxErrReset(p);
   p->buffer.size = 7;
   p->buffer.byteIndex = 0;
   ZQOCTET out[8] = {0};
   EXPECT_EQ(0, rtxReadBytes(p, out, 2));
   EXPECT_EQ(0, rtxReadBytes(p, 0, 1));  // null destination skips
   EXPECT_EQ('c', p->lastByte);
   EXPECT_EQ(RTXERR_BUFFER_OVERFLOW, rtxReadBytesSafe(p, out, 1, 2));
   EXPECT_EQ(0u, rtxErrGetErrorCnt(p));  // not recorded
   EXPECT_EQ(0, rtxReadBytesSafe(p, out + 2, 2, 2));
   EXPECT_EQ("abde", std::string((const char*)out, 4));
   ZQOCTET* q = 0;
   ZQBOOL alloc = TRUE;
   EXPECT_EQ(0, rtxReadBytesDynamic(p, &q, 2, &alloc));
   EXPECT_EQ(fixed + 5, q);
   EXPECT_FALSE(alloc);
   EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxReadBytes(p, out, 1));
   EXPECT_EQ("rtxsrc/rtxReadBytes", zqtest::errorModules(p).at(0));
   EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxReadBytesDynamic(p, &q, 1, &alloc));
   EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxCheckInputBuffer(p, 1));
   EXPECT_EQ("rtxsrc/rtxCheckBuffer", zqtest::errorModules(p).at(0));
   EXPECT_EQ(7u, p->buffer.byteIndex);
}

TEST(BufferBytes, DirectBufferFlagIgnoresTheStream)
{
   Context c;
   FakeBackend f;
   f.source = "stream bytes";
   f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   ZQOCTET buf[4] = {'a', 'b', 'c', 'd'};
   ASSERT_EQ(0, rtxCtxtSetBufPtr(c.get(), buf, 4));
   ZQOCTET out[5];
   EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxReadBytes(c.get(), out, 5));
   EXPECT_EQ(0, f.reads);
   EXPECT_EQ(0, rtxReadBytes(c.get(), out, 4));
   EXPECT_EQ(4u * 8, rtxCtxtGetBitOffset(c.get()));
}

TEST(BufferStreamOutput, FlushCarriesPartialByteToFront)
{
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   // A heap buffer made before the stream is moved to system memory when
   // it starts serving the stream.
   ASSERT_EQ(0, rtxInitContextBuffer(p, 0, 6));
   f.attach(p, RTXSTREAM_SOCKET, RTXSTRMF_OUTPUT);
   std::memcpy(p->buffer.data, "ABCDEF", 6);
   p->buffer.byteIndex = 5;
   p->buffer.bitOffset = 3;
   EXPECT_EQ(0, rtxCheckOutputBuffer(p, 2));
   EXPECT_EQ("ABCDE", f.sink);
   EXPECT_EQ('F', p->buffer.data[0]);
   EXPECT_EQ(5u, p->pStream->bytesProcessed);
   EXPECT_EQ(0u, p->buffer.byteIndex);
   EXPECT_EQ(3, p->buffer.bitOffset);
   EXPECT_EQ(6u, p->buffer.size);
   EXPECT_TRUE(p->pStream->flags & RTXSTRMF_USECTXTBUF);
   EXPECT_FALSE(rtxMemHeapCheckPtr(p, p->buffer.data));
   EXPECT_EQ(5u * 8 + 5, rtxCtxtGetBitOffset(p));
   // Close flushes the partly written byte and frees the system buffer.
   EXPECT_EQ(0, rtxStreamClose(p));
   EXPECT_EQ("ABCDEF", f.sink);
   EXPECT_EQ(nullptr, p->buffer.data);
}

TEST(BufferStreamOutput, FileKindFillsBufferThenWritesLargeRestDirectly)
{
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   f.attach(p, RTXSTREAM_FILE, RTXSTRMF_OUTPUT);
   std::string msg = zqtest::patternBytes(5000, 1);
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)msg.data(), 100));  // creates 1024 bytes
   EXPECT_EQ(1024u, p->buffer.size);
   EXPECT_EQ(100u, p->buffer.byteIndex);
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)msg.data() + 100, 3000));
   // 924 filled the buffer, which went out; the 2076 rest went straight.
   ASSERT_EQ(2, f.writes);
   EXPECT_EQ(0u, p->buffer.byteIndex);
   EXPECT_EQ(msg.substr(0, 3100), f.sink);
   EXPECT_EQ((ZQOCTET)msg[3099], p->lastByte);
   // A rest smaller than the buffer starts it again.
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)msg.data() + 3100, 1900));
   EXPECT_EQ(msg.substr(0, 4124), f.sink);
   EXPECT_EQ(876u, p->buffer.byteIndex);
   EXPECT_EQ(5000u * 8, rtxCtxtGetBitOffset(p));
   EXPECT_EQ(0, rtxStreamFlush(p));
   EXPECT_EQ(msg, f.sink);
   EXPECT_EQ(5000u, p->pStream->ioBytes);
}

TEST(BufferStreamOutput, OtherKindsWriteDirectlyAfterTheBufferedBytes)
{
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   f.attach(p, RTXSTREAM_MEMORY, RTXSTRMF_OUTPUT);
   ASSERT_EQ(0, rtxCheckOutputBuffer(p, 3));  // creates the buffer
   std::memcpy(p->buffer.data, "hdr", 3);
   p->buffer.byteIndex = 2;
   p->buffer.bitOffset = 4;  // 'r' partly written
   EXPECT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)"xyz", 3));
   EXPECT_EQ("hdrxyz", f.sink);
   EXPECT_EQ('z', p->lastByte);
   EXPECT_EQ(0u, p->buffer.byteIndex);
   EXPECT_EQ(8, p->buffer.bitOffset);
   EXPECT_EQ(6u * 8, rtxCtxtGetBitOffset(p));

   f.failWrite = RTXERR_WRITE;
   EXPECT_EQ(RTXERR_WRITE, rtxWriteBytes(p, (const ZQOCTET*)"q", 1));
   std::vector<std::string> mods = zqtest::errorModules(p);
   ASSERT_EQ(2u, mods.size());
   EXPECT_EQ("rtxsrc/rtxStream", mods[0]);
   EXPECT_EQ("rtxsrc/rtxWriteBytes", mods[1]);
}

TEST(BufferStreamInput, RefillKeepsPreviousByte)
{
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   f.source = zqtest::patternBytes(3000, 2);
   f.attach(p, RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   ZQOCTET out[1024];
   EXPECT_EQ(0, rtxReadBytes(p, out, 1000));
   EXPECT_EQ(1024u, p->pStream->bufSize);
   EXPECT_EQ(0xFFFFFFFFu, p->pStream->readLimit);
   EXPECT_EQ(1024u, p->buffer.size);
   EXPECT_EQ(0, rtxReadBytes(p, out, 100));  // 24 held, refill for 76
   EXPECT_EQ(f.source.substr(1000, 100), std::string((const char*)out, 100));
   // The byte before the refill point stays at index 0.
   EXPECT_EQ((ZQOCTET)f.source[1023], p->buffer.data[0]);
   EXPECT_EQ(1023u, p->pStream->bytesProcessed);
   EXPECT_EQ(77u, p->buffer.byteIndex);
   EXPECT_EQ(1100u * 8, rtxCtxtGetBitOffset(p));
   EXPECT_EQ(0xFFFFFFFFu, p->savedByteIndex);
}

TEST(BufferStreamInput, LargeReadGoesDirectBufferKeepsTheLastByte)
{
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   f.source = zqtest::patternBytes(7000, 3);
   f.chunk = 1500;  // the direct read loops over short reads
   f.attach(p, RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   std::string out(5000, '\0');
   EXPECT_EQ(0, rtxReadBytes(p, (ZQOCTET*)&out[0], 5000));
   EXPECT_EQ(f.source.substr(0, 5000), out);
   // The buffer holds the last byte, as the byte before the next one, and
   // nothing read ahead.
   EXPECT_EQ(1u, p->buffer.size);
   EXPECT_EQ((ZQOCTET)f.source[4999], p->buffer.data[0]);
   EXPECT_EQ(1u, p->buffer.byteIndex);
   EXPECT_EQ((ZQOCTET)f.source[4999], p->lastByte);
   EXPECT_EQ(4999u, p->pStream->bytesProcessed);
   EXPECT_EQ(5000u * 8, rtxCtxtGetBitOffset(p));

   // Large reads through rtxReadBytesDynamic land in a heap block.
   ZQOCTET* q = 0;
   ZQBOOL alloc = FALSE;
   EXPECT_EQ(0, rtxReadBytesDynamic(p, &q, 1500, &alloc));
   EXPECT_TRUE(alloc);
   EXPECT_EQ(f.source.substr(5000, 1500), std::string((const char*)q, 1500));
   rtxMemHeapFreePtr(p, q);

   // A null destination skips; at the end of the data the refill fails.
   EXPECT_EQ(0, rtxReadBytes(p, 0, 499));
   EXPECT_EQ(RTXERR_END_OF_FILE, rtxReadBytes(p, (ZQOCTET*)&out[0], 2));
   std::vector<std::string> mods = zqtest::errorModules(p);
   ASSERT_EQ(3u, mods.size());
   EXPECT_EQ("rtxsrc/rtxCheckBuffer", mods[0]);
   EXPECT_EQ("rtxsrc/rtxCheckBuffer", mods[1]);
   EXPECT_EQ("rtxsrc/rtxReadBytes", mods[2]);
}

TEST(BufferStreamInput, LargeReadFailingInTheBackEndIsReportedAndCountsNothing)
{
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   f.source = zqtest::patternBytes(7000, 4);
   f.attach(p, RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   std::string out(3000, '\0');
   ASSERT_EQ(0, rtxReadBytes(p, (ZQOCTET*)&out[0], 2000));
   const ZQUINT32 counted = p->pStream->ioBytes;
   f.failRead = RTXERR_READ;
   EXPECT_EQ(RTXERR_READ, rtxReadBytes(p, (ZQOCTET*)&out[0], 3000));
   EXPECT_EQ(counted, p->pStream->ioBytes);
   std::vector<std::string> mods = zqtest::errorModules(p);
   ASSERT_EQ(2u, mods.size());
   EXPECT_EQ("rtxsrc/rtxStream", mods[0]);
   EXPECT_EQ("rtxsrc/rtxReadBytes", mods[1]);
}

TEST(BufferStreamInput, LargeReadReplacesABufferMadeBeforeTheStream)
{
   // A heap buffer made before the stream is attached is not the stream's:
   // the large read gives it back and reads around a system buffer of the
   // stream's own, also when the read then runs out of data, so that
   // closing the stream frees the right block with the right allocator.
   for (size_t len : {7000u, 3000u}) {
      SCOPED_TRACE(len);
      Context c;
      ZQCTXT* p = c.get();
      ASSERT_EQ(0, rtxInitContextBuffer(p, 0, 0));
      std::string src = zqtest::patternBytes(len, 6);
      ASSERT_EQ(0, rtxStreamMemoryCreateReader(p, (const ZQOCTET*)src.data(), (ZQSIZE)len));
      std::string out(5000, '\0');
      int stat = rtxReadBytes(p, (ZQOCTET*)&out[0], 5000);
      if (len > 5000) {
         EXPECT_EQ(0, stat);
         EXPECT_EQ(src.substr(0, 5000), out);
         EXPECT_EQ(1024u, p->pStream->bufSize);
      }
      else {
         EXPECT_EQ(RTXERR_END_OF_FILE, stat);
      }
      EXPECT_TRUE(p->pStream->flags & RTXSTRMF_USECTXTBUF);
      EXPECT_EQ(0, rtxStreamClose(p));
      EXPECT_EQ(nullptr, p->buffer.data);
   }
}

TEST(BufferStreamInput, ReadLimitEndsTheBuffer)
{
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   f.source = zqtest::patternBytes(100, 4);
   f.attach(p, RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   ZQOCTET out[64];
   ASSERT_EQ(0, rtxReadBytes(p, out, 1));
   EXPECT_EQ(100u, p->buffer.size);
   // A limit truncates what the next refill holds and then ends input.
   p->buffer.size = 10;
   f.at = 10;
   p->pStream->readLimit = 30;
   EXPECT_EQ(0, rtxReadBytes(p, out, 20));
   EXPECT_EQ(30u, p->buffer.size);
   EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxReadBytes(p, out, 20));
   // A large read does not go around the limit.
   std::string big(2000, '\0');
   p->buffer.byteIndex = 0;
   f.at = 30;
   p->pStream->readLimit = 60;
   EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxReadBytes(p, (ZQOCTET*)&big[0], 2000));
   EXPECT_EQ(f.source.substr(0, 30), big.substr(0, 30));
   EXPECT_EQ(60u, p->pStream->bytesProcessed + p->buffer.size);

   // A skip or a position past the limit leaves nothing to read: the
   // limit is not passed by reading on, nor is the buffer's size wrapped.
   for (bool skip : {true, false}) {
      SCOPED_TRACE(skip ? "skip" : "setPos");
      Context d;
      ZQCTXT* q = d.get();
      std::string src = zqtest::patternBytes(3000, 4);
      ASSERT_EQ(0, rtxStreamMemoryCreateReader(q, (const ZQOCTET*)src.data(), 3000));
      ASSERT_EQ(0, rtxReadBytes(q, out, 1));
      q->pStream->readLimit = 2000;
      if (skip) {
         ASSERT_EQ(0, rtxStreamSkip(q, 2500));
      }
      else {
         ASSERT_EQ(0, rtxResetToPos(q, 2500));
      }
      EXPECT_EQ(RTXERR_END_OF_BUFFER, rtxReadBytes(q, out, 10));
      EXPECT_LE(q->buffer.size, q->pStream->bufSize);
   }
}

TEST(BufferStreamInput, HeldPositionKeepsBytesAndGrowsBuffer)
{
   // A stream without positions of its own: rtxMarkPos holds the position
   // in the buffer, which then keeps (and grows for) the bytes after it.
   Context c;
   FakeBackend f;
   ZQCTXT* p = c.get();
   f.source = zqtest::patternBytes(6000, 5);
   f.attach(p, RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   p->pStream->getPos = 0;
   p->pStream->setPos = 0;
   std::string out(4000, '\0');
   ASSERT_EQ(0, rtxReadBytes(p, (ZQOCTET*)&out[0], 10));
   ZQUINT32 pos = 99;
   EXPECT_EQ(0, rtxMarkPos(p, &pos));
   EXPECT_EQ(0u, pos);
   EXPECT_TRUE(p->pStream->flags & RTXSTRMF_POSMARKED);
   ASSERT_EQ(0, rtxReadBytes(p, (ZQOCTET*)&out[0], 3000));  // no bypass while held
   EXPECT_EQ(f.source.substr(10, 3000), out.substr(0, 3000));
   EXPECT_GE(p->pStream->bufSize, 3010u);
   EXPECT_EQ(0, rtxMarkPos(p, &pos));
   EXPECT_EQ(3000u, pos);
   EXPECT_EQ(0, rtxResetToPos(p, 5));
   ASSERT_EQ(0, rtxReadBytes(p, (ZQOCTET*)&out[0], 4));
   EXPECT_EQ(f.source.substr(15, 4), out.substr(0, 4));
   EXPECT_EQ(19u * 8, rtxCtxtGetBitOffset(p));
   // A reset to the mark itself ends it; a second reset has nothing to go to.
   EXPECT_EQ(0, rtxResetToPos(p, 0));
   EXPECT_FALSE(p->pStream->flags & RTXSTRMF_POSMARKED);
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxResetToPos(p, 0));
   ASSERT_EQ(0, rtxReadBytes(p, (ZQOCTET*)&out[0], 4000));
   EXPECT_EQ(f.source.substr(10, 4000), out);

   // A stream reset that empties the buffer ends a held position with it.
   EXPECT_EQ(0, rtxMarkPos(p, &pos));
   p->savedByteIndex = 0xFFFFFFFFu;
   EXPECT_EQ(0, rtxStreamReset(p));
   EXPECT_FALSE(p->pStream->flags & RTXSTRMF_POSMARKED);
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxResetToPos(p, 0));
}
