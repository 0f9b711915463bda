/*
 * test_streamDirectBuf.cpp - the direct-buffer layer: growth on demand,
 * mark and reset with the context's flags and counters, positions, the
 * pre-read, the check on a memory stream, and closing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "rtx.h"
#include "failalloc.h"
#include "stdoutcapture.h"
#include "streamFixture.h"

using zqtest::Context;
using zqtest::FakeBackend;

namespace {

// The value savedByteIndex holds while no mark is held: after a create, and again once a mark has
// lapsed.
const ZQUINT32 kNoMark = 0xFFFFFFFFu;

/* A direct-buffer layer over a memory stream of `bytes`. */
struct Layered {
   Context c;
   std::string src;
   ZQRTSTREAM* under = nullptr;
   // The reader is given a pointer into src, the fixture's own copy, so a test may pass a
   // temporary string. The stream beneath has to be noted in under before the layer is created,
   // because the create replaces pStream.
   explicit Layered(const std::string& bytes) : src(bytes)
   {
      EXPECT_EQ(rtxStreamMemoryCreateReader(c.get(), (const ZQOCTET*)src.data(),
                                            (ZQSIZE)src.size()), 0);
      under = c.get()->pStream;
      EXPECT_EQ(rtxStreamDirectBufCreate(c.get()), 0);
   }
   ZQCTXT* ctxt() { return c.get(); }
   ZQRTSTREAM* layer() { return c.get()->pStream; }
   ZQRTBuffer& buf() { return c.get()->buffer; }
   std::string read(ZQSIZE n) { return zqtest::readStream(ctxt(), n); }
   ZQUINT32 pos()
   {
      ZQUINT32 p = 0;
      EXPECT_EQ(rtxStreamGetPos(ctxt(), &p), 0);
      return p;
   }
};

TEST(StreamDirectBuf, CreateMakesTheContextBufferTheLayersBuffer)
{
   Layered l(zqtest::patternBytes(100, 1));
   ZQRTSTREAM* s = l.layer();
   EXPECT_NE(s, l.under);
   EXPECT_EQ(s->kind, RTXSTREAM_DIRECTBUF);
   EXPECT_EQ(s->flags, RTXSTRMF_INPUT | RTXSTRMF_MARKVALID | RTXSTRMF_USECTXTBUF);
   EXPECT_EQ(s->bufSize, 1024u);
   EXPECT_EQ(s->captureBuf, nullptr);
   // For an input layer size counts the bytes read in, not the room. A fresh layer therefore has
   // 1024 bytes allocated and a size of 0, since the create itself reads nothing from the memory
   // stream.
   EXPECT_EQ(l.buf().size, 0u);
   EXPECT_NE(l.buf().data, nullptr);
   EXPECT_EQ(l.ctxt()->savedByteIndex, kNoMark);
   EXPECT_EQ(((ZQRTStreamDirectBufDesc*)s->extra)->underStream, l.under);
   EXPECT_EQ(s->write, nullptr);
}

TEST(StreamDirectBuf, MarkAndResetRestoreIndexFlagsAndBytesProcessed)
{
   std::string src = zqtest::patternBytes(3000, 2);
   Layered l(src);
   l.read(100);
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 500), 0);
   EXPECT_EQ(l.ctxt()->savedByteIndex, 100u);
   ZQUINT32 flags = l.ctxt()->flags;

   EXPECT_EQ(l.read(50), src.substr(100, 50));
   // A flag changed after the mark shows that the reset puts back the context's flags as well as
   // the index.
   rtxCtxtSetFlag(l.ctxt(), 0x40u);
   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   EXPECT_EQ(l.buf().byteIndex, 100u);
   EXPECT_EQ(l.ctxt()->flags, flags);
   // Nothing has left the front of the buffer yet, so the position is still the index alone. In
   // general it is bytesProcessed plus byteIndex.
   EXPECT_EQ(l.layer()->bytesProcessed, 0u);

   // The mark stays held; reads across the buffer's end keep its bytes
   // (they move to the front, and the counters with them).
   l.read(850);
   // The 850 bytes read from index 100 went past the first mark's limit of 500, so a new mark is
   // taken at 950. The next 400 bytes end at 1350, beyond the 1024 bytes of room. The marked bytes
   // slide to index 0 and bytesProcessed becomes 950.
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 500), 0);
   EXPECT_EQ(l.read(400), src.substr(950, 400));
   EXPECT_EQ(l.ctxt()->savedByteIndex, 0u);
   EXPECT_EQ(l.layer()->bytesProcessed, 950u);
   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   EXPECT_EQ(l.pos(), 950u);
   EXPECT_EQ(l.read(300), src.substr(950, 300));
   // A reset does not use up the mark, so the same 300 bytes can be read again and again. The last
   // read ends at 950 + 300 = 1250.
   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   EXPECT_EQ(l.read(300), src.substr(950, 300));
   EXPECT_EQ(l.pos(), 1250u);
}

TEST(StreamDirectBuf, ReadPastTheLimitDropsTheMark)
{
   std::string src = zqtest::patternBytes(1000, 3);
   Layered l(src);
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 100), 0);
   EXPECT_EQ(l.read(150), src.substr(0, 150));
   EXPECT_EQ(l.ctxt()->savedByteIndex, kNoMark);
   EXPECT_EQ(l.layer()->readAheadLimit, 0u);
   // The refused reset leaves the read position alone. The next read goes on at byte 150, where
   // the overlong read ended.
   EXPECT_EQ(rtxStreamReset(l.ctxt()), RTXERR_INVALID_PARAM);
   EXPECT_EQ(zqtest::lastError(l.ctxt())->status, RTXERR_INVALID_PARAM);
   EXPECT_EQ(l.read(10), src.substr(150, 10));
}

TEST(StreamDirectBuf, PreReadGrowsTheBufferToExactlyWhatIsNeeded)
{
   std::string src = zqtest::patternBytes(5000, 4);
   Layered l(src);
   ASSERT_EQ(rtxStreamDirectBufPreRead(l.ctxt(), 3000), 0);
   // The room grows from 1024 to the 3000 asked for, with no rounding up.
   EXPECT_EQ(l.layer()->bufSize, 3000u);
   EXPECT_GE(l.buf().size, 3000u);
   EXPECT_TRUE(std::string((const char*)l.buf().data, 3000) == src.substr(0, 3000));

   // Without a mark the consumed bytes move out first.
   l.buf().byteIndex = 2500;
   ASSERT_EQ(rtxStreamDirectBufPreRead(l.ctxt(), 1000), 0);
   EXPECT_EQ(l.layer()->bufSize, 3000u);
   EXPECT_EQ(l.buf().byteIndex, 0u);
   EXPECT_EQ(l.layer()->bytesProcessed, 2500u);
   EXPECT_TRUE(std::string((const char*)l.buf().data, 1000) == src.substr(2500, 1000));

   // Beyond the end of the data: the bytes there are kept, the end reported.
   EXPECT_EQ(rtxStreamDirectBufPreRead(l.ctxt(), 4000), RTXERR_END_OF_BUFFER);
   EXPECT_EQ(l.buf().size, 2500u);
   EXPECT_EQ(l.read(2500), src.substr(2500));
}

TEST(StreamDirectBuf, PreReadIntoAFixedBufferNeverOverrunsIt)
{
   std::string src = zqtest::patternBytes(500, 5);
   Context c;
   ZQOCTET fixed[64];
   ASSERT_EQ(rtxStreamMemoryCreateReader(c.get(), (const ZQOCTET*)src.data(), 500), 0);
   ASSERT_EQ(rtxInitContextBuffer(c.get(), fixed, sizeof fixed), 0);
   ASSERT_EQ(rtxStreamDirectBufCreate(c.get()), 0);
   EXPECT_EQ(c.get()->pStream->bufSize, 64u);
   EXPECT_EQ(rtxStreamDirectBufPreRead(c.get(), 64), 0);
   // The layer works in the caller's array and cannot enlarge it, so one byte more than its 64 is
   // refused. An ordinary read has no such bound: the 200 bytes below arrive in full through the
   // same array.
   EXPECT_EQ(rtxStreamDirectBufPreRead(c.get(), 65), RTXERR_BUFFER_OVERFLOW);
   std::string out(200, '\0');
   EXPECT_EQ(rtxStreamRead(c.get(), (ZQOCTET*)&out[0], 200), 200);
   EXPECT_TRUE(out == src.substr(0, 200));
   EXPECT_EQ(rtxStreamClose(c.get()), 0);
   EXPECT_EQ(c.get()->buffer.data, fixed);
   // The array belongs to this test, and the close left it in place. Clearing the pointer keeps
   // the context from being torn down while it still refers to it.
   c.get()->buffer.data = nullptr;
}

TEST(StreamDirectBuf, CheckLeavesAMemoryStreamAloneAndPreReadStillFills)
{
   std::string src = zqtest::patternBytes(400, 6);
   Context c;
   // Without a stream on the context there is nothing to check or to stack on.
   EXPECT_EQ(rtxStreamDirectBufCheck(c.get()), RTXERR_NOT_INITIALIZED);
   ASSERT_EQ(rtxStreamMemoryCreateReader(c.get(), (const ZQOCTET*)src.data(), 400), 0);
   ZQRTSTREAM* mem = c.get()->pStream;
   EXPECT_EQ(rtxStreamDirectBufCheck(c.get()), 0);
   EXPECT_EQ(c.get()->pStream, mem);
   ASSERT_EQ(rtxStreamDirectBufPreRead(c.get(), 300), 0);
   EXPECT_EQ(c.get()->pStream, mem);
   ZQRTBuffer& b = c.get()->buffer;
   // The 300 bytes are counted from byteIndex, not from the start of the buffer, because a
   // pre-read promises unread bytes.
   ASSERT_GE(b.size, b.byteIndex + 300);
   EXPECT_TRUE(std::string((const char*)b.data + b.byteIndex, 300) == src.substr(0, 300));

   // Over another kind the check stacks the layer once.
   Context d;
   FakeBackend f;
   f.source = src;
   f.attach(d.get(), RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   EXPECT_EQ(rtxStreamDirectBufCheck(d.get()), 0);
   ZQRTSTREAM* layer = d.get()->pStream;
   EXPECT_EQ(layer->kind, RTXSTREAM_DIRECTBUF);
   EXPECT_EQ(rtxStreamDirectBufCheck(d.get()), 0);
   EXPECT_EQ(d.get()->pStream, layer);
}

TEST(StreamDirectBuf, PositionsInsideAndOutsideTheHeldBytes)
{
   std::string src = zqtest::patternBytes(5000, 7);
   Layered l(src);
   l.read(100);
   EXPECT_EQ(l.pos(), 100u);
   // Byte 40 is still in the buffer, so a position that has already been read can be taken up
   // again without a mark.
   ASSERT_EQ(rtxStreamSetPos(l.ctxt(), 40), 0);
   EXPECT_EQ(l.read(10), src.substr(40, 10));
   // Beyond the bytes held: the stream beneath moves, the buffer restarts.
   ASSERT_EQ(rtxStreamSetPos(l.ctxt(), 4000), 0);
   EXPECT_EQ(l.buf().size, 0u);
   EXPECT_EQ(l.pos(), 4000u);
   EXPECT_EQ(l.read(10), src.substr(4000, 10));
   // After the restart the buffer holds bytes from 4000 on, so going back to 7 also has to move
   // the stream beneath.
   ASSERT_EQ(rtxStreamSetPos(l.ctxt(), 7), 0);
   EXPECT_EQ(l.read(10), src.substr(7, 10));
   EXPECT_EQ(l.pos(), 17u);
}

/* A read that goes past the held bytes, or a skip past them, leaves a
   buffer whose bytes stand where getPos says: a position set back inside
   it delivers the bytes at that position.  Over a stream that cannot move,
   a position the layer cannot serve is refused and nothing moves. */
TEST(StreamDirectBuf, PositionAfterAReadPastTheBufferDeliversItsBytes)
{
   std::string src = zqtest::patternBytes(6000, 17);
   struct Case { const char* what; bool skip; } cases[] = {{"read", false}, {"skip", true}};
   for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      Layered l(src);
      ASSERT_EQ(rtxStreamDirectBufPreRead(l.ctxt(), 100), 0);
      if (k.skip) {
         ASSERT_EQ(rtxStreamSkip(l.ctxt(), 3000), 0);
      }
      else {
         EXPECT_EQ(l.read(3000), src.substr(0, 3000));
      }
      for (ZQUINT32 p : {2000u, 2950u, 3000u, 10u, 5990u}) {
         ASSERT_EQ(rtxStreamSetPos(l.ctxt(), p), 0);
         EXPECT_EQ(l.pos(), p);
         EXPECT_EQ(l.read(10), src.substr(p, 10)) << p;
      }
   }

   // Beneath, a stream without positions: what is held is served, the
   // rest refused with RTXERR_NOT_SUPPORTED and the cursor stays.
   Context c;
   FakeBackend f;
   f.source = src;
   f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   c.get()->pStream->setPos = nullptr;
   ASSERT_EQ(rtxStreamDirectBufCreate(c.get()), 0);
   EXPECT_EQ(zqtest::readStream(c.get(), 3000), src.substr(0, 3000));
   EXPECT_EQ(zqtest::readStream(c.get(), 50), src.substr(3000, 50));
   ASSERT_EQ(rtxStreamSetPos(c.get(), 3010), 0);
   EXPECT_EQ(zqtest::readStream(c.get(), 5), src.substr(3010, 5));
   EXPECT_EQ(rtxStreamSetPos(c.get(), 2000), RTXERR_NOT_SUPPORTED);
   EXPECT_EQ(rtxErrGetErrorCnt(c.get()), 1);
   EXPECT_NE(zqtest::errorText(c.get()).find("Feature not supported: stream set position"),
             std::string::npos);
   EXPECT_EQ(zqtest::readStream(c.get(), 5), src.substr(3015, 5));
}

TEST(StreamDirectBuf, SkipAndLargeReads)
{
   std::string src = zqtest::patternBytes(20000, 8);
   Layered l(src);
   ASSERT_EQ(rtxStreamSkip(l.ctxt(), 10), 0);
   EXPECT_EQ(l.read(5), src.substr(10, 5));
   ASSERT_EQ(rtxStreamSkip(l.ctxt(), 3000), 0);
   EXPECT_EQ(l.pos(), 3015u);
   EXPECT_EQ(l.read(5000), src.substr(3015, 5000));
   EXPECT_EQ(l.pos(), 8015u);
   ZQUINT32 io = 0;
   rtxStreamGetIOBytes(l.ctxt(), &io);
   // Skipped bytes count as well as delivered ones: 10 + 5 + 3000 + 5000 = 8015, which equals the
   // position because nothing was read twice.
   EXPECT_EQ(io, 10u + 5 + 3000 + 5000);
   // The end: what there is, then the end of the buffer.
   EXPECT_EQ(l.read(20000).size(), 20000u - 8015);
   ZQOCTET b[4];
   EXPECT_EQ(rtxStreamRead(l.ctxt(), b, 4), RTXERR_END_OF_BUFFER);
}

TEST(StreamDirectBuf, MessageBufferAndBitDecoderReadThroughTheLayer)
{
   std::string src = zqtest::patternBytes(6000, 9);
   Layered l(src);
   std::string got(3000, '\0');
   ASSERT_EQ(rtxReadBytes(l.ctxt(), (ZQOCTET*)&got[0], 1500), 0);
   ASSERT_EQ(rtxStreamMark(l.ctxt(), 2000), 0);
   ASSERT_EQ(rtxReadBytes(l.ctxt(), (ZQOCTET*)&got[1500], 1500), 0);
   EXPECT_TRUE(got == src.substr(0, 3000));
   ASSERT_EQ(rtxStreamReset(l.ctxt()), 0);
   ZQUINT32 v = 0;
   ASSERT_EQ(rtxDecBits(l.ctxt(), &v, 12), 0);
   // Twelve bits are the whole first byte and the upper half of the next: 0xAB and 0xCD would give
   // 0xABC. The casts to ZQOCTET keep a negative char from spreading its sign into the result.
   EXPECT_EQ(v, ((ZQUINT32)(ZQOCTET)src[1500] << 4) | ((ZQOCTET)src[1501] >> 4));
}

TEST(StreamDirectBuf, CloseEndsTheStreamBeneathWithoutLeaks)
{
   std::string src = zqtest::patternBytes(3000, 10);
   FailAllocScope fa;
   {
      // The inner block destroys the context before the allocations are counted, so whatever is
      // still outstanding after it is a leak.
      Context c;
      ASSERT_EQ(rtxInitContextBuffer(c.get(), nullptr, 100), 0);  // a heap buffer
      ASSERT_EQ(rtxStreamMemoryCreateReader(c.get(), (const ZQOCTET*)src.data(), 3000), 0);
      ASSERT_EQ(rtxStreamDirectBufCreate(c.get()), 0);
      // The layer has to outlive a reset of the context's memory. The pre-read that follows would
      // fail if its record or buffer went with it.
      rtxMemReset(c.get());
      ASSERT_EQ(rtxStreamDirectBufPreRead(c.get(), 2000), 0);
      EXPECT_EQ(rtxStreamClose(c.get()), 0);
      EXPECT_EQ(c.get()->pStream, nullptr);
      // Unlike a caller's array, a heap buffer is given up by the close.
      EXPECT_EQ(c.get()->buffer.data, nullptr);
   }
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST(StreamDirectBuf, BytesTheBufferHeldForTheStreamBeneathAreKept)
{
   // Input: read ahead and not yet delivered; output: written, not yet out.
   std::string src = zqtest::patternBytes(3000, 12);
   // Both layers take over the same context buffer, so both must begin at byte 100, whatever the
   // earlier read left behind in it.
   for (auto create : {rtxStreamDirectBufCreate, rtxStreamCtxtBufCreate}) {
      Context c;
      ASSERT_EQ(rtxStreamMemoryCreateReader(c.get(), (const ZQOCTET*)src.data(), 3000), 0);
      std::string got(100, '\0');
      ASSERT_EQ(rtxReadBytes(c.get(), (ZQOCTET*)&got[0], 100), 0);
      ASSERT_EQ(create(c.get()), 0);
      EXPECT_TRUE(zqtest::readStream(c.get(), 1500) == src.substr(100, 1500));
   }
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_OUTPUT);
   // The five bytes wait in the context buffer, which the new layer is about to use for itself.
   // The create sends them on first, so they stay ahead of later output.
   ASSERT_EQ(rtxWriteBytes(c.get(), (const ZQOCTET*)"early", 5), 0);
   EXPECT_EQ(f.sink, "");
   ASSERT_EQ(rtxStreamDirectBufCreate(c.get()), 0);
   EXPECT_EQ(f.sink, "early");
}

TEST(StreamDirectBuf, CreateRefusesARecordWithoutItsOperations)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_INPUT);
   ZQRTSTREAM* s = c.get()->pStream;
   s->read = nullptr;
   EXPECT_EQ(rtxStreamDirectBufCreate(c.get()), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxStreamCtxtBufCreate(c.get()), RTXERR_INVALID_PARAM);
   EXPECT_EQ(c.get()->pStream, s);
   // With neither direction set the layer has nothing to serve. As before, a refused create must
   // leave the context's own stream in place.
   s->flags = 0;
   EXPECT_EQ(rtxStreamDirectBufCreate(c.get()), RTXERR_INVALID_PARAM);
   EXPECT_EQ(c.get()->pStream, s);
}

/* The context buffer serves one layer: a layer that works in it is not
   stacked on another such layer (each would take the other's bytes for its
   own); the stack stays as it was and goes on working. */
TEST(StreamDirectBuf, CreateRefusesALayerOverAnotherThatWorksInTheContextBuffer)
{
   int (*const layers[])(ZQCTXT*) = {rtxStreamDirectBufCreate, rtxStreamCtxtBufCreate};
   std::string src = zqtest::patternBytes(3000, 21);
   for (auto lower : layers) {
      for (auto upper : layers) {
         for (ZQUINT16 dir : {RTXSTRMF_INPUT, RTXSTRMF_OUTPUT}) {
            Context c;
            std::string sink(4000, '\0');
            if (dir == RTXSTRMF_INPUT) {
               ASSERT_EQ(rtxStreamMemoryCreateReader(c.get(), (const ZQOCTET*)src.data(), 3000), 0);
            }
            else {
               ASSERT_EQ(rtxStreamMemoryCreateWriter(c.get(), (ZQOCTET*)&sink[0], 4000), 0);
            }
            ASSERT_EQ(lower(c.get()), 0);
            ZQRTSTREAM* s = c.get()->pStream;
            EXPECT_EQ(upper(c.get()), RTXERR_INVALID_PARAM);
            EXPECT_EQ(c.get()->pStream, s);
            if (dir == RTXSTRMF_INPUT) {
               EXPECT_EQ(zqtest::readStream(c.get(), 10), src.substr(0, 10));
            }
            else {
               ASSERT_EQ(rtxWriteBytes(c.get(), (const ZQOCTET*)src.data(), 10), 0);
               ASSERT_EQ(rtxStreamClose(c.get()), 0);
               EXPECT_EQ(sink.substr(0, 10), src.substr(0, 10));
            }
         }
      }
   }
}

TEST(StreamDirectBuf, OutputIsHeldAndFlushedToTheStreamBeneath)
{
   Context c;
   FakeBackend f;
   f.attach(c.get(), RTXSTREAM_SOCKET, RTXSTRMF_OUTPUT);
   ASSERT_EQ(rtxStreamDirectBufCreate(c.get()), 0);
   // For output size is the room available, whereas an input layer starts with a size of 0.
   EXPECT_EQ(c.get()->buffer.size, 1024u);
   std::string big = zqtest::patternBytes(2000, 11);
   ASSERT_EQ(rtxStreamWrite(c.get(), (const ZQOCTET*)"abc", 3), 0);
   EXPECT_EQ(f.writes, 0);
   // 2000 bytes do not fit behind the three already held. The sink is compared only after the
   // flush, so the test fixes the order of the bytes but not how many writes carry them.
   ASSERT_EQ(rtxStreamWrite(c.get(), (const ZQOCTET*)big.data(), 2000), 0);
   ASSERT_EQ(rtxStreamFlush(c.get()), 0);
   EXPECT_TRUE(f.sink == "abc" + big);
   EXPECT_EQ(rtxStreamClose(c.get()), 0);
   EXPECT_EQ(f.closes, 1);
}

}  // namespace

namespace {

/* Output through either layer that works in the context buffer, over a
   file or a memory writer: any mix of byte writes, bit fields and flushes
   arrives whole and in order.  Bit fields are checked against a plain
   bit-by-bit writer; a byte write after a partly written byte starts at the
   next byte, and the last partly written byte goes out at the close. */
TEST(StreamDirectBuf, EveryByteWrittenThroughALayerArrives)
{
   struct Stack { const char* what; bool file; int (*layer)(ZQCTXT*); } stacks[] = {
      {"file, direct buffer", true, rtxStreamDirectBufCreate},
      {"memory, direct buffer", false, rtxStreamDirectBufCreate},
      {"file, context buffer", true, rtxStreamCtxtBufCreate},
      {"memory, context buffer", false, rtxStreamCtxtBufCreate},
   };
   std::string path = zqtest::scratchPath("layer-out.bin");
   std::vector<ZQOCTET> block;
   for (const Stack& st : stacks) {
      for (unsigned seed : {1u, 2u, 3u, 4u}) {
         block.assign(1 << 20, 0xEE);
         SCOPED_TRACE(std::string(st.what) + ", seed " + std::to_string(seed));
         std::mt19937 rng(seed);
         Context c;
         ZQCTXT* pctxt = c.get();
         if (st.file) {
            ASSERT_EQ(rtxStreamFileCreateWriter(pctxt, path.c_str()), 0);
         }
         else {
            ASSERT_EQ(rtxStreamMemoryCreateWriter(pctxt, block.data(), (ZQSIZE)block.size()), 0);
         }
         ASSERT_EQ(st.layer(pctxt), 0);
         std::string want;
         unsigned bits = 0;  // bits used of want's last byte (0 = whole)
         // The first case is the plain one: three short writes and a close.
         for (int i = 0; i < (seed == 1 ? 3 : 400); i++) {
            unsigned op = seed == 1 ? 0 : rng() % 10;
            if (op < 5) {
               size_t n = seed == 1 ? 4 : 1 + (rng() % 4 == 0 ? rng() % 3000 : rng() % 40);
               std::string piece = seed == 1 ? std::string(4, (char)('A' + i))
                                             : zqtest::patternBytes(n, seed * 1000 + i);
               ASSERT_EQ(rtxWriteBytes(pctxt, (const ZQOCTET*)piece.data(), (ZQSIZE)n), 0);
               bits = 0;
               want += piece;
            }
            else if (op < 9) {
               ZQUINT32 nbits = 1 + rng() % 32, v = rng();
               ASSERT_EQ(rtxEncBits(pctxt, v, nbits), 0);
               for (ZQUINT32 k = nbits; k-- > 0;) {
                  if (bits == 0) want += '\0';
                  if ((v >> k) & 1u) want.back() = (char)(want.back() | (0x80 >> bits));
                  bits = (bits + 1) % 8;
               }
            }
            else {
               ASSERT_EQ(rtxStreamFlush(pctxt), 0);
            }
         }
         ASSERT_EQ(rtxStreamClose(pctxt), 0);
         std::string got = st.file ? zqtest::readFile(path)
                                   : std::string((const char*)block.data(), want.size());
         ASSERT_EQ(got.size(), want.size());
         EXPECT_TRUE(got == want);
         if (!st.file) {
            EXPECT_EQ(block[want.size()], 0xEE);  // nothing more arrived
         }
      }
   }
   std::remove(path.c_str());
}

TEST(StreamDirectBuf, DecoderBacktracksWithMarkPosOverAFile)
{
   // One context, several messages from one file, each decoded twice: the
   // decoder marks its position, reads on past the buffer, goes back.
   std::string src = zqtest::patternBytes(40000, 13);
   std::string path = zqtest::scratchPath("directbuf_backtrack.bin");
   zqtest::writeFile(path, src);
   Context c;
   ASSERT_EQ(rtxStreamFileCreateReader(c.get(), path.c_str()), 0);
   ASSERT_EQ(rtxStreamDirectBufCheck(c.get()), 0);
   size_t at = 0;
   for (ZQSIZE len : {10u, 3000u, 700u, 9000u, 1u}) {
      SCOPED_TRACE(len);
      ZQUINT32 pos = 0;
      // The position handed out is absolute in the file, not an index into the buffer. It runs
      // through 0, 10, 3010, 3710 and 12710 as the messages are consumed.
      ASSERT_EQ(rtxMarkPos(c.get(), &pos), 0);
      EXPECT_EQ(pos, at);
      std::string first(len, '\0'), second(len, '\0');
      ASSERT_EQ(rtxReadBytes(c.get(), (ZQOCTET*)&first[0], len), 0);
      ASSERT_EQ(rtxResetToPos(c.get(), pos), 0);
      ASSERT_EQ(rtxReadBytes(c.get(), (ZQOCTET*)&second[0], len), 0);
      EXPECT_TRUE(first == src.substr(at, len));
      EXPECT_TRUE(second == first);
      at += len;
      // Memory is released between messages while the layer stays in use. The next mark must still
      // report the running total.
      rtxMemReset(c.get());
   }
   EXPECT_EQ(rtxStreamClose(c.get()), 0);
   std::remove(path.c_str());
}

}  // namespace

namespace {

TEST(StreamDirectBuf, ReadTraceLines)
{
   std::string src = zqtest::patternBytes(64, 14);
   Layered l(src);
   // Filling the buffer ahead lets the read be served from bytes already held. Moving the index to
   // 2 makes the traced index differ from zero.
   ASSERT_EQ(rtxStreamDirectBufPreRead(l.ctxt(), 8), 0);
   l.buf().byteIndex = 2;
   // Tracing is switched on after the setup and off again before the teardown, so the captured
   // text holds the lines of this one read.
   rtxSetDiag(l.ctxt(), TRUE);
   std::string got;
   {
      StdoutCapture cap;
      EXPECT_EQ(l.read(4), src.substr(2, 4));
      got = cap.take();
   }
   rtxSetDiag(l.ctxt(), FALSE);
   EXPECT_EQ(got, "dirbufRead: copied 4 bytes from index 2\n"
                  "dirbufRead - data read:\n" + zqtest::hexDumpText(src.substr(2, 4)));
}

}  // namespace
