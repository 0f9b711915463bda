/*
 * test_streamLayerModel.cpp - each stream layer against a plain model of
 * the bytes, over a stream that cannot mark and delivers short reads of
 * random sizes: random reads, skips, marks within and past their limits,
 * resets, prepends and pre-reads, checking every byte and the counters;
 * the bit decoder as a client of the direct-buffer layer; allocation
 * failure at every step of a scripted sequence over each layer; and random
 * stacks of layers over memory and file streams, read and written, run
 * through the layer-stack model that the fuzz harness shares.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rtx.h"
#include "failalloc.h"
#include "layerStackModel.h"
#include "streamFixture.h"

using zqtest::Context;

namespace {

/* A stream that cannot mark, reset or seek: reads deliver between 1 and
   maxChunk bytes at random (like a socket), skips move on.  It keeps what
   it delivered. */
struct ShortReader {
   std::string source;
   size_t at = 0;
   std::mt19937 rng;
   unsigned maxChunk = 700;
   std::string delivered;

   static ShortReader* of(ZQRTSTREAM* s) { return (ShortReader*)s->extra; }
   static int read(ZQRTSTREAM* s, ZQOCTET* p, ZQSIZE n)
   {
      ShortReader* r = of(s);
      size_t k = r->source.size() - r->at;
      if (k > n) k = n;
      if (k > 1) k = 1 + r->rng() % (k < r->maxChunk ? k : r->maxChunk);
      std::memcpy(p, r->source.data() + r->at, k);
      r->delivered.append(r->source, r->at, k);
      r->at += k;
      return (int)k;
   }
   static int skip(ZQRTSTREAM* s, ZQSIZE n)
   {
      ShortReader* r = of(s);
      if (n > r->source.size() - r->at) return RTXERR_READ;
      r->at += n;
      return 0;
   }
   static int close(ZQRTSTREAM*) { return 0; }

   void attach(ZQCTXT* pctxt, const std::string& bytes, unsigned seed)
   {
      source = bytes;
      rng.seed(seed);
      ASSERT_EQ(rtxStreamInit(pctxt), 0);
      ZQRTSTREAM* s = pctxt->pStream;
      s->read = s->blockingRead = read;
      s->skip = skip;
      s->close = close;
      s->extra = this;
      s->kind = RTXSTREAM_SOCKET;
      s->flags = RTXSTRMF_INPUT;
   }
};

/* Request sizes: mostly small, some across buffer ends, a few large. */
ZQSIZE pickSize(std::mt19937& rng)
{
   unsigned r = rng() % 100;
   if (r < 60) return 1 + rng() % 32;
   if (r < 92) return 1 + rng() % 1100;
   return 1 + rng() % 5000;
}

/* What every layer shares in the model: the logical bytes, the cursor,
   the mark, and what went through the generic operations. */
struct Model {
   std::string data;
   size_t cur = 0;
   bool marked = false;
   size_t markCur = 0;
   ZQUINT32 limit = 0;
   std::string delivered;  // through rtxStreamRead
   ZQUINT32 io = 0;
   size_t left() const { return data.size() - cur; }
};

void checkCounters(ZQCTXT* pctxt, const Model& m, const ZQRTMEMBUF* cap)
{
   ZQUINT32 io = 0;
   ASSERT_EQ(rtxStreamGetIOBytes(pctxt, &io), 0);
   EXPECT_EQ(io, m.io);
   ASSERT_EQ(rtxMemBufGetDataLen(cap), m.delivered.size());
   ASSERT_TRUE(m.delivered.empty() ||
               std::memcmp(rtxMemBufGetData(cap, nullptr), m.delivered.data(),
                           m.delivered.size()) == 0);
}

/* One model run: a context over a ShortReader of 200000 pattern bytes,
   the model of them and a capture buffer for capture(). */
struct ModelRun {
   Context c;
   ShortReader r;
   Model m;
   std::mt19937 rng;
   ZQRTMEMBUF cap;
   explicit ModelRun(unsigned seed) : rng(seed)
   {
      m.data = zqtest::patternBytes(200000, seed);
      r.attach(c.get(), m.data, seed + 1);
      rtxMemBufInit(c.get(), &cap, 0);
   }
   ~ModelRun() { rtxMemBufFree(&cap); }
   ZQCTXT* ctxt() { return c.get(); }
   void capture() { rtxStreamSetCapture(c.get(), &cap); }
};

/* Reads n through rtxStreamRead and checks the bytes against the model;
   exact: the layer delivers all it can, else at least one byte. */
void modelRead(ZQCTXT* pctxt, Model& m, ZQSIZE n, bool exact)
{
   std::string got = zqtest::readStream(pctxt, n);
   if (exact) {
      ASSERT_EQ(got.size(), std::min<size_t>(n, m.left()));
   }
   else {
      ASSERT_TRUE(got.size() <= n && (got.size() > 0 || m.left() == 0));
   }
   ASSERT_TRUE(got == m.data.substr(m.cur, got.size())) << "at " << m.cur;
   m.cur += got.size();
   m.delivered += got;
   m.io += (ZQUINT32)got.size();
}

void modelSkip(ZQCTXT* pctxt, Model& m, ZQSIZE n)
{
   ASSERT_EQ(rtxStreamSkip(pctxt, n), 0);
   m.cur += n;
   m.io += n;
}

/* ---- buffered layer -------------------------------------------------------- */

void runBuffered(unsigned seed, bool withPrepends)
{
   SCOPED_TRACE("seed " + std::to_string(seed));
   ModelRun run(seed);
   ZQCTXT* pctxt = run.ctxt();
   Model& m = run.m;
   std::mt19937& rng = run.rng;
   ASSERT_EQ(rtxStreamBufferedCreate(pctxt, 0), 0);
   run.capture();
   ZQRTSTREAM* layer = pctxt->pStream;
   auto* d = (ZQRTStreamBufferedDesc*)layer->extra;

   for (int step = 0; step < 4000 && m.left() > 0; step++) {
      SCOPED_TRACE("step " + std::to_string(step));
      unsigned op = rng() % 100;
      if (op < 45) {
         ZQSIZE n = pickSize(rng);
         if (m.marked && m.cur + n > m.markCur && m.cur + n - m.markCur > m.limit) m.marked = false;
         modelRead(pctxt, m, n, false);
      }
      else if (op < 55) {
         ZQSIZE n = (ZQSIZE)std::min<size_t>(pickSize(rng), m.left());
         if (m.marked && m.cur + n > m.markCur && m.cur + n - m.markCur > m.limit) m.marked = false;
         modelSkip(pctxt, m, n);
      }
      else if (op < 67) {
         m.limit = (rng() % 2) ? 1 + rng() % 200 : 1 + rng() % 6000;
         ASSERT_EQ(rtxStreamMark(pctxt, m.limit), 0);
         m.marked = true;
         m.markCur = m.cur;
      }
      else if (op < 80) {
         int stat = rtxStreamReset(pctxt);
         if (m.marked) {
            ASSERT_EQ(stat, 0);
            m.cur = m.markCur;
            m.marked = false;
         }
         else {
            ASSERT_EQ(stat, RTXERR_MARK_NOT_SUPPORTED);
         }
      }
      else if (withPrepends && op < 92) {
         std::string extra = zqtest::patternBytes(1 + rng() % 300, seed + step);
         if (m.marked && m.markCur < m.cur) m.marked = false;
         else if (m.marked) m.markCur += extra.size();
         ASSERT_EQ(rtxStreamBufferedPrependReadBuf(pctxt, (const ZQOCTET*)extra.data(),
                                                   (ZQSIZE)extra.size()), 0);
         m.data.insert(m.cur, extra);
      }
      else if (withPrepends) {
         // The block takes the place of the bytes the layer holds.
         std::string block = zqtest::patternBytes(rng() % 500, seed + 7 * step);
         size_t dropped = d->dataLength - d->readIndex;
         ASSERT_EQ(rtxStreamBufferedSetPreReadBuf(pctxt, (const ZQOCTET*)block.data(),
                                                  (ZQSIZE)block.size()), 0);
         m.data.replace(m.cur, dropped, block);
         m.marked = false;
      }
      ASSERT_EQ(pctxt->pStream, layer);
      checkCounters(pctxt, m, &run.cap);
      if (!withPrepends) {
         ASSERT_EQ(layer->bytesProcessed + d->readIndex, m.cur);
      }
      if (testing::Test::HasFatalFailure()) return;
   }
   EXPECT_GT(m.cur, 1000u);
}

TEST(StreamLayerModel, Buffered)
{
   for (unsigned seed : {1u, 2u, 3u}) runBuffered(seed, false);
}

TEST(StreamLayerModel, BufferedWithPrependsAndPreReadBlocks)
{
   for (unsigned seed : {11u, 12u, 13u}) runBuffered(seed, true);
}

/* ---- direct-buffer layer --------------------------------------------------- */

TEST(StreamLayerModel, DirectBuf)
{
   for (unsigned seed : {21u, 22u, 23u}) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      ModelRun run(seed);
      ZQCTXT* pctxt = run.ctxt();
      Model& m = run.m;
      std::mt19937& rng = run.rng;
      ASSERT_EQ(rtxStreamDirectBufCreate(pctxt), 0);
      run.capture();
      ZQUINT32 savedFlags = 0;
      ZQRTBuffer& b = pctxt->buffer;

      for (int step = 0; step < 4000 && m.left() > 0; step++) {
         SCOPED_TRACE("step " + std::to_string(step));
         unsigned op = rng() % 100;
         ZQSIZE n = pickSize(rng);
         auto lapse = [&](size_t k) {
            if (m.marked && m.markCur + m.limit < m.cur + k) m.marked = false;
         };
         if (op < 35) {
            lapse(n);
            modelRead(pctxt, m, n, true);
         }
         else if (op < 45) {
            n = (ZQSIZE)std::min<size_t>(n, m.left());
            lapse(n);
            modelSkip(pctxt, m, n);
         }
         else if (op < 55) {
            // A decoder's byte reads through the message buffer.
            n = (ZQSIZE)std::min<size_t>(n, m.left());
            std::string got(n, '\0');
            ASSERT_EQ(rtxReadBytes(pctxt, (ZQOCTET*)&got[0], n), 0);
            ASSERT_TRUE(got == m.data.substr(m.cur, n));
            m.cur += n;
         }
         else if (op < 67) {
            m.limit = (rng() % 2) ? 1 + rng() % 200 : 1 + rng() % 6000;
            ASSERT_EQ(rtxStreamMark(pctxt, m.limit), 0);
            m.marked = true;
            m.markCur = m.cur;
            savedFlags = pctxt->flags;
            pctxt->flags ^= (rng() & 0xFFu) << 4;  // the codec's own state moves on
         }
         else if (op < 80) {
            int stat = rtxStreamReset(pctxt);
            if (m.marked && m.cur - m.markCur <= m.limit) {
               ASSERT_EQ(stat, 0);
               m.cur = m.markCur;
               ASSERT_EQ(pctxt->flags, savedFlags);
            }
            else {
               ASSERT_EQ(stat, RTXERR_INVALID_PARAM);
               m.marked = false;
            }
         }
         else {
            if (m.marked && m.cur + n > m.markCur && m.cur + n - m.markCur > m.limit)
               m.marked = false;
            int stat = rtxStreamDirectBufPreRead(pctxt, n);
            if (n <= m.left()) {
               ASSERT_EQ(stat, 0);
               ASSERT_GE(b.size - b.byteIndex, n);
            }
            else {
               ASSERT_EQ(stat, RTXERR_END_OF_BUFFER);
            }
         }
         // The buffer holds the next bytes, and the position is the cursor.
         ASSERT_LE(b.byteIndex, b.size);
         ASSERT_TRUE(std::memcmp(b.data + b.byteIndex, m.data.data() + m.cur,
                                 b.size - b.byteIndex) == 0);
         ZQUINT32 pos = 0;
         ASSERT_EQ(rtxStreamGetPos(pctxt, &pos), 0);
         ASSERT_EQ(pos, m.cur);
         checkCounters(pctxt, m, &run.cap);
         if (testing::Test::HasFatalFailure()) return;
      }
      EXPECT_GT(m.cur, 1000u);
   }
}

/* The bit decoder over the direct-buffer layer, marking and resetting at
   byte boundaries, against a bit-by-bit reader of the same bytes. */
TEST(StreamLayerModel, BitDecoderThroughDirectBuf)
{
   for (unsigned seed : {31u, 32u}) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 rng(seed);
      Context c;
      ZQCTXT* pctxt = c.get();
      ShortReader r;
      std::string data = zqtest::patternBytes(60000, seed);
      r.attach(pctxt, data, seed + 1);
      ASSERT_EQ(rtxStreamDirectBufCheck(pctxt), 0);
      auto bitAt = [&](size_t bit) { return ((ZQOCTET)data[bit / 8] >> (7 - bit % 8)) & 1u; };
      size_t bit = 0, markBit = 0;
      bool marked = false;
      while (bit + 64 * 8 < data.size() * 8) {
         unsigned op = rng() % 100;
         if (op < 80) {
            ZQUINT32 nbits = 1 + rng() % 32, v = 0, want = 0;
            ASSERT_EQ(rtxDecBits(pctxt, &v, nbits), 0) << bit;
            for (ZQUINT32 i = 0; i < nbits; i++) want = (want << 1) | bitAt(bit + i);
            ASSERT_EQ(v, want) << bit;
            bit += nbits;
         }
         else if (bit % 8 != 0) {
            ZQUINT32 v;
            ZQUINT32 rest = 8 - bit % 8;
            ASSERT_EQ(rtxDecBits(pctxt, &v, rest), 0);
            bit += rest;
         }
         else if (op < 90) {
            // A generous limit: the decoder's refills never pass it.
            ASSERT_EQ(rtxStreamMark(pctxt, 1u << 20), 0);
            marked = true;
            markBit = bit;
         }
         else if (marked) {
            ASSERT_EQ(rtxStreamReset(pctxt), 0);
            bit = markBit;
         }
      }
   }
}

/* ---- context-buffer layer -------------------------------------------------- */

TEST(StreamLayerModel, CtxtBuf)
{
   for (unsigned seed : {41u, 42u, 43u}) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      ModelRun run(seed);
      ZQCTXT* pctxt = run.ctxt();
      Model& m = run.m;
      ShortReader& r = run.r;
      std::mt19937& rng = run.rng;
      run.capture();  // taken over by the layer
      ZQRTMEMBUF& cap = run.cap;
      ASSERT_EQ(rtxStreamCtxtBufCreate(pctxt), 0);
      ZQRTSTREAM* layer = pctxt->pStream;
      ZQRTBuffer& b = pctxt->buffer;
      ZQUINT32 skipped = 0;

      for (int step = 0; step < 4000 && m.left() > 0; step++) {
         SCOPED_TRACE("step " + std::to_string(step));
         unsigned op = rng() % 100;
         ZQSIZE n = pickSize(rng);
         if (op < 40) {
            std::string got = zqtest::readStream(pctxt, n);
            ASSERT_EQ(got.size(), std::min<size_t>(n, m.left()));
            ASSERT_TRUE(got == m.data.substr(m.cur, got.size()));
            m.cur += got.size();
         }
         else if (op < 60) {
            // Refill in place, as a decoder working on the buffer does.
            n = std::min<ZQSIZE>(n, 1024);
            int got = rtxStreamRead(pctxt, nullptr, n);
            ASSERT_EQ((size_t)got, std::min<size_t>(n, m.left()));
            ASSERT_GE(b.size - b.byteIndex, (ZQUINT32)got);
         }
         else if (op < 80) {
            ZQUINT32 k = (b.size - b.byteIndex) ? rng() % (b.size - b.byteIndex + 1) : 0;
            b.byteIndex += k;
            m.cur += k;
         }
         else {
            n = (ZQSIZE)std::min<size_t>(n, m.left());
            ASSERT_EQ(rtxStreamSkip(pctxt, n), 0);
            m.cur += n;
            skipped += n;
         }
         ASSERT_EQ(pctxt->pStream, layer);
         ASSERT_LE(b.size, layer->bufSize);
         ASSERT_TRUE(std::memcmp(b.data + b.byteIndex, m.data.data() + m.cur,
                                 b.size - b.byteIndex) == 0);
         ASSERT_EQ(layer->bytesProcessed + b.byteIndex, m.cur);
         // Counted and captured as read from the stream beneath.
         ASSERT_EQ(layer->ioBytes, r.delivered.size() + skipped);
         ASSERT_EQ(rtxMemBufGetDataLen(&cap), r.delivered.size());
         ASSERT_TRUE(std::memcmp(rtxMemBufGetData(&cap, nullptr), r.delivered.data(),
                                 r.delivered.size()) == 0);
      }
      EXPECT_GT(m.cur, 1000u);
   }
}

/* ---- allocation failure ---------------------------------------------------- */

/* Runs a scripted sequence with the k-th allocation failing: each step that
   fails must fail with RTXERR_NO_MEMORY and change nothing, so that doing it
   again succeeds and the bytes delivered match a run without failure. */
template <typename Script>
void everyFailure(Script script)
{
   std::string reference;
   {
      FailAllocScope fa;
      ZQCTXT ctxt;
      ASSERT_EQ(rtxInitContext(&ctxt), 0);
      script(&ctxt, reference, false);
      rtxFreeContext(&ctxt);
      ASSERT_EQ(failAllocOutstanding(), 0);
   }
   for (long k = 1; k < 500; k++) {
      SCOPED_TRACE("failing allocation " + std::to_string(k));
      FailAllocScope fa(k);
      ZQCTXT ctxt;
      if (rtxInitContext(&ctxt) == 0) {
         std::string out;
         script(&ctxt, out, true);
         EXPECT_TRUE(out == reference);
      }
      rtxFreeContext(&ctxt);
      EXPECT_EQ(failAllocOutstanding(), 0);
      if (!failAllocFailed()) return;  // the whole script ran without a failure
      if (testing::Test::HasFailure()) return;
   }
   FAIL() << "the script never ran to its end";
}

/* One step, done again after an out-of-memory failure. */
template <typename Op>
int step(Op op)
{
   int stat = op();
   if (stat == RTXERR_NO_MEMORY) {
      EXPECT_TRUE(failAllocFailed());
      stat = op();
   }
   return stat;
}

void readInto(ZQCTXT* pctxt, std::string& out, ZQSIZE n)
{
   std::string buf(n, '\0');
   int got = step([&] { return rtxStreamRead(pctxt, (ZQOCTET*)&buf[0], n); });
   ASSERT_GE(got, 0);
   out.append(buf, 0, (size_t)got);
}

const std::string& failSource()
{
   static const std::string s = zqtest::patternBytes(20000, 99);
   return s;
}

/* A memory stream over failSource(), after a heap buffer of bufBefore
   bytes (none for 0), with a layer stacked by create: a create that fails
   leaves the context's record and buffer as they were. */
void stackOverMemory(ZQCTXT* pctxt, ZQSIZE bufBefore, int (*create)(ZQCTXT*))
{
   const std::string& src = failSource();
   if (bufBefore != 0) {
      ASSERT_EQ(step([&] { return rtxInitContextBuffer(pctxt, nullptr, bufBefore); }), 0);
   }
   ASSERT_EQ(step([&] {
      return rtxStreamMemoryCreateReader(pctxt, (const ZQOCTET*)src.data(), (ZQSIZE)src.size());
   }), 0);
   ZQRTSTREAM* mem = pctxt->pStream;
   ZQOCTET* buf = pctxt->buffer.data;
   ASSERT_EQ(step([&] {
      int s = create(pctxt);
      EXPECT_TRUE(s == 0 || (pctxt->pStream == mem && pctxt->buffer.data == buf));
      return s;
   }), 0);
}

int createBuffered(ZQCTXT* pctxt) { return rtxStreamBufferedCreate(pctxt, 0); }

TEST(StreamLayerModel, BufferedUnderAllocationFailure)
{
   everyFailure([](ZQCTXT* pctxt, std::string& out, bool) {
      const std::string& src = failSource();
      stackOverMemory(pctxt, 0, createBuffered);
      readInto(pctxt, out, 10);
      ASSERT_EQ(step([&] { return rtxStreamMark(pctxt, 8000); }), 0);
      readInto(pctxt, out, 3000);
      readInto(pctxt, out, 3000);
      std::string extra(700, 'p');
      ASSERT_EQ(step([&] {
         return rtxStreamBufferedPrependReadBuf(pctxt, (const ZQOCTET*)extra.data(), 700);
      }), 0);
      readInto(pctxt, out, 2000);
      ASSERT_EQ(step([&] {
         return rtxStreamBufferedSetPreReadBuf(pctxt, (const ZQOCTET*)src.data(), 300);
      }), 0);
      readInto(pctxt, out, 400);
      readInto(pctxt, out, 400);
      ASSERT_EQ(rtxStreamSkip(pctxt, 100), 0);
      readInto(pctxt, out, 5000);
      ASSERT_EQ(rtxStreamClose(pctxt), 0);
   });
}

TEST(StreamLayerModel, DirectBufUnderAllocationFailure)
{
   everyFailure([](ZQCTXT* pctxt, std::string& out, bool) {
      stackOverMemory(pctxt, 100, rtxStreamDirectBufCreate);
      ASSERT_EQ(step([&] { return rtxStreamDirectBufPreRead(pctxt, 3000); }), 0);
      readInto(pctxt, out, 1000);
      ASSERT_EQ(step([&] { return rtxStreamMark(pctxt, 9000); }), 0);
      readInto(pctxt, out, 4000);
      ASSERT_EQ(step([&] { return rtxStreamSkip(pctxt, 2000); }), 0);
      ASSERT_EQ(step([&] { return rtxStreamReset(pctxt); }), 0);
      readInto(pctxt, out, 7000);
      ASSERT_EQ(step([&] { return rtxStreamDirectBufPreRead(pctxt, 8000); }), 0);
      readInto(pctxt, out, 8000);
      ASSERT_EQ(rtxStreamClose(pctxt), 0);
   });
}

TEST(StreamLayerModel, CtxtBufUnderAllocationFailure)
{
   everyFailure([](ZQCTXT* pctxt, std::string& out, bool) {
      stackOverMemory(pctxt, 64, rtxStreamCtxtBufCreate);
      ZQRTSTREAM* mem = ((ZQRTStreamCtxtBufDesc*)pctxt->pStream->extra)->underStream;
      readInto(pctxt, out, 100);
      readInto(pctxt, out, 3000);
      ASSERT_EQ(rtxStreamRead(pctxt, nullptr, 500), 500);
      readInto(pctxt, out, 700);
      ASSERT_EQ(step([&] { return rtxStreamCtxtBufFree(pctxt); }), 0);
      EXPECT_EQ(pctxt->pStream, mem);
      ASSERT_EQ(rtxStreamClose(pctxt), 0);
   });
}

}  // namespace

/* ---- random stacks --------------------------------------------------------- */

namespace {

/* Random programs for the layer-stack model: random stacks over memory and
   file streams, random operations on them (the fuzz harness runs the same
   model on its inputs). */
TEST(StreamLayerModel, RandomStacksAgainstTheModel)
{
   std::string dir = zqtest::scratchPath("");
   dir = dir.substr(0, dir.rfind('/'));
   FailAllocScope fa;
   for (unsigned seed = 1; seed <= 600; seed++) {
      std::mt19937 rng(seed);
      std::vector<uint8_t> program(200 + rng() % 1500);
      for (uint8_t& b : program) b = (uint8_t)rng();
      std::string verdict = zqmodel::runLayerStackProgram(program.data(), program.size(), dir);
      ASSERT_EQ(verdict, "") << "seed " << seed;
   }
}

}  // namespace
