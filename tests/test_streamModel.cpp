// Randomised model tests: messages of 0 to 200 KB read from and written to
// file and memory streams through random sequences of buffer and stream
// operations, checked against a shadow copy of the bytes.  The reads check
// every delivered byte, the bit offset after each step, the I/O byte count
// and the capture buffer against what the back-end really delivered.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "rtx.h"
#include "rtxMemBuf.h"
#include "streamFixture.h"

using zqtest::Context;

namespace {

/* Records what the back-end delivers through its read operation. */
struct ReadSpy {
   ZQStreamReadFunc read = 0;
   std::string delivered;
} g_spy;

int spyRead(ZQRTSTREAM* s, ZQOCTET* p, ZQSIZE n)
{
   int r = g_spy.read(s, p, n);
   if (r > 0 && p) g_spy.delivered.append((const char*)p, (size_t)r);
   return r;
}

/* Request sizes clustered around the 1024-byte thresholds, and some large
   enough for a file to read them straight into the destination. */
ZQSIZE pickSize(std::mt19937& rng)
{
   switch (rng() % 11) {
   case 9: return 30000 + rng() % 40000;
   case 0: case 1: case 2: return 1 + rng() % 16;
   case 3: return 1020 + rng() % 10;
   case 4: return 2040 + rng() % 20;
   case 5: return rng() % 5000;
   case 6: return 0;
   case 7: return rng() % 300;
   case 8: return 8000 + rng() % 8000;
   default: return 1 + rng() % 1100;
   }
}

size_t pickMessageSize(std::mt19937& rng, unsigned seed)
{
   switch (seed % 5) {
   case 0: return 0;
   case 1: return 200 * 1024;
   case 2: return 1023 + rng() % 3;
   default: return rng() % (200 * 1024 + 1);
   }
}

std::string memBufBytes(ZQRTMEMBUF* m)
{
   return std::string((const char*)rtxMemBufGetData(m, 0), rtxMemBufGetDataLen(m));
}

/* Readers: memory, file, and a memory reader stripped of its positions, so
   that rtxMarkPos holds the position inside the context buffer. */
enum ReadSource { MEMORY, FILE_STREAM, HELD };

void runReadModel(unsigned seed, ReadSource source)
{
   const bool file = source == FILE_STREAM, held = source == HELD;
   std::mt19937 rng(seed);
   const std::string msg = zqtest::patternBytes(pickMessageSize(rng, seed), seed);
   const size_t len = msg.size();
   Context c;
   ZQCTXT* p = c.get();
   std::string path = zqtest::scratchPath("model_read_" + std::to_string(seed));
   if (file) {
      zqtest::writeFile(path, msg);
      ASSERT_EQ(0, rtxStreamFileCreateReader(p, path.c_str()));
   }
   else {
      ASSERT_EQ(0, rtxStreamMemoryAttach(p, (ZQOCTET*)msg.data(), (ZQSIZE)len, RTXSTRMF_INPUT));
   }
   if (held) {
      p->pStream->getPos = 0;
      p->pStream->setPos = 0;
   }
   g_spy = ReadSpy();
   g_spy.read = p->pStream->read;
   p->pStream->read = spyRead;
   // Odd seeds capture; even ones leave the capture off, which is what the
   // reads' in-line accounting is for.
   const bool capture = seed % 2 == 1;
   ZQRTMEMBUF cap;
   rtxMemBufInit(p, &cap, 0);
   if (capture) rtxStreamSetCapture(p, &cap);

   size_t pos = 0;             // the model's cursor
   long streamMark = -1;       // position of an unused rtxStreamMark
   long bufMark = -1;          // position of rtxMarkPos (the held base when held)
   ZQUINT64 skipped = 0;       // bytes rtxStreamSkip counts
   std::string out;
   bool ended = false;

   for (int step = 0; step < 1500 && !ended; step++) {
      ZQSIZE n = pickSize(rng);
      unsigned op = rng() % 12;
      // A held position lives in the buffer; stream mark and reset, which
      // empty it, and the stream's own positions are not for it.
      if (held && (op == 7 || op == 8 || op == 11)) op = 9 + rng() % 2;
      SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) +
                   " n " + std::to_string(n) + " pos " + std::to_string(pos));
      bool fits = pos + n <= len;
      switch (op) {
      case 0: case 1: case 2: case 3: {  // read into a destination
         out.assign(n, '\0');
         // The header's in-line path, or the function itself.
         ZQOCTET* dest = n ? (ZQOCTET*)&out[0] : 0;
         int stat = op < 2 ? rtxReadBytes(p, dest, n) : (rtxReadBytes)(p, dest, n);
         if (!fits) {
            ASSERT_EQ(RTXERR_END_OF_FILE, stat);
            ended = true;
            break;
         }
         ASSERT_EQ(0, stat);
         ASSERT_TRUE(out == msg.substr(pos, n));
         if (n > 0) {
            ASSERT_EQ((ZQOCTET)msg[pos + n - 1], p->lastByte);
         }
         pos += n;
         break;
      }
      case 4: {  // skip through the buffer
         int stat = rtxReadBytes(p, 0, n);
         if (!fits) {
            ASSERT_EQ(RTXERR_END_OF_FILE, stat);
            ended = true;
            break;
         }
         ASSERT_EQ(0, stat);
         pos += n;
         break;
      }
      case 5: {  // in place or in a heap block
         ZQOCTET* q = 0;
         ZQBOOL alloc = FALSE;
         int stat = rtxReadBytesDynamic(p, &q, n, &alloc);
         if (!fits) {
            ASSERT_EQ(RTXERR_END_OF_FILE, stat);
            ended = true;
            break;
         }
         ASSERT_EQ(0, stat);
         ASSERT_EQ(0, n ? std::memcmp(q, msg.data() + pos, n) : 0);
         if (alloc) rtxMemHeapFreePtr(p, q);
         pos += n;
         break;
      }
      case 6: {  // stream skip within the data
         // Counted are the bytes skipped in the buffer when all of them are
         // there, else only those passed to the back-end.
         ZQSIZE k = (ZQSIZE)std::min<size_t>(n, len - pos);
         // While a position is held the rest is read through the buffer.
         ZQUINT32 inBuf = (p->pStream->flags & RTXSTRMF_USECTXTBUF)
            ? p->buffer.size - p->buffer.byteIndex : 0;
         bool holding = (p->pStream->flags & RTXSTRMF_POSMARKED) != 0;
         ASSERT_EQ(0, rtxStreamSkip(p, k));
         skipped += k <= inBuf ? k : holding ? 0 : k - inBuf;
         pos += k;
         break;
      }
      case 7:
         ASSERT_EQ(0, rtxStreamMark(p, n));
         streamMark = (long)pos;
         break;
      case 8:
         if (streamMark < 0) break;
         ASSERT_EQ(0, rtxStreamReset(p));
         pos = (size_t)streamMark;
         streamMark = -1;
         break;
      case 9: {
         ZQUINT32 m = 0;
         if (held && !(p->pStream->flags & RTXSTRMF_USECTXTBUF)) {
            // No buffer to hold it in yet, and no stream positions.
            ASSERT_EQ(RTXERR_NOT_SUPPORTED, rtxMarkPos(p, &m));
            rtxErrReset(p);
            break;
         }
         ASSERT_EQ(0, rtxMarkPos(p, &m));
         if (held) {
            // Positions are relative to the held base, set by the first mark.
            if (bufMark < 0) bufMark = (long)pos;
            ASSERT_EQ(pos - (size_t)bufMark, m);
         }
         else {
            ASSERT_EQ(pos, m);
            bufMark = (long)pos;
         }
         break;
      }
      case 10:
         if (bufMark < 0) break;
         if (held) {
            // Back to a random point since the base; 0 ends the hold.
            ZQUINT32 rel = (ZQUINT32)(rng() % (pos - (size_t)bufMark + 1));
            ASSERT_EQ(0, rtxResetToPos(p, rel));
            pos = (size_t)bufMark + rel;
            if (rel == 0) bufMark = -1;
            break;
         }
         ASSERT_EQ(0, rtxResetToPos(p, (ZQUINT32)bufMark));
         pos = (size_t)bufMark;
         break;
      default: {  // position query
         ZQUINT32 m = 0;
         ASSERT_EQ(0, rtxStreamGetPos(p, &m));
         ASSERT_EQ(pos, m);
         break;
      }
      }
      if (!ended) {
         ASSERT_EQ(pos * 8, rtxCtxtGetBitOffset(p));
      }
      ASSERT_EQ(g_spy.delivered.size() + skipped, rtxCtxtGetIOByteCount(p));
   }
   // Read the rest, then the end of the data.
   if (!ended) {
      out.assign(len - pos, '\0');
      ASSERT_EQ(0, rtxReadBytes(p, out.empty() ? 0 : (ZQOCTET*)&out[0], (ZQSIZE)out.size()));
      ASSERT_TRUE(out == msg.substr(pos));
      ZQOCTET b;
      ASSERT_EQ(RTXERR_END_OF_FILE, rtxReadBytes(p, &b, 1));
   }
   ASSERT_TRUE(memBufBytes(&cap) == (capture ? g_spy.delivered : std::string()));
   rtxStreamSetCapture(p, 0);
   rtxMemBufFree(&cap);
   ASSERT_EQ(0, rtxStreamClose(p));
   if (file) std::remove(path.c_str());
}

enum WriteTarget { FILE_BY_NAME, FILE_ATTACHED, MEMORY_OWNED, MEMORY_ATTACHED };

void runWriteModel(unsigned seed, WriteTarget target)
{
   std::mt19937 rng(seed);
   const std::string msg = zqtest::patternBytes(pickMessageSize(rng, seed), seed + 100);
   const size_t len = msg.size();
   Context c;
   ZQCTXT* p = c.get();
   std::string path = zqtest::scratchPath("model_write_" + std::to_string(seed));
   std::string block(len + 1, '\0');
   FILE* fp = 0;
   switch (target) {
   case FILE_BY_NAME: ASSERT_EQ(0, rtxStreamFileCreateWriter(p, path.c_str())); break;
   case FILE_ATTACHED:
      fp = std::fopen(path.c_str(), "wb");
      ASSERT_NE(nullptr, fp);
      ASSERT_EQ(0, rtxStreamFileAttach(p, fp, RTXSTRMF_OUTPUT));
      break;
   case MEMORY_OWNED: ASSERT_EQ(0, rtxStreamMemoryCreateWriter(p, 0, 0)); break;
   case MEMORY_ATTACHED:
      ASSERT_EQ(0, rtxStreamMemoryCreateWriter(p, (ZQOCTET*)&block[0], (ZQSIZE)len + 1));
      break;
   }
   ZQRTMEMBUF cap;
   rtxMemBufInit(p, &cap, 0);
   rtxStreamSetCapture(p, &cap);

   size_t pos = 0;
   for (int step = 0; pos < len; step++) {
      ZQSIZE n = (ZQSIZE)std::min<size_t>(pickSize(rng), len - pos);
      unsigned op = rng() % 8;
      SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) +
                   " n " + std::to_string(n) + " pos " + std::to_string(pos));
      if (op < 5) {
         // The header's in-line path, or the function itself.
         const ZQOCTET* src = (const ZQOCTET*)msg.data() + pos;
         ASSERT_EQ(0, op < 3 ? rtxWriteBytes(p, src, n) : (rtxWriteBytes)(p, src, n));
      }
      else if (op < 7) {
         // The encoders' way: make room, then fill the buffer in place.
         ASSERT_EQ(0, rtxCheckOutputBuffer(p, n));
         ASSERT_LE(p->buffer.byteIndex + n, p->buffer.size);
         if (n) std::memcpy(p->buffer.data + p->buffer.byteIndex, msg.data() + pos, n);
         p->buffer.byteIndex += n;
      }
      else {
         ASSERT_EQ(0, rtxStreamFlush(p));
         n = 0;
      }
      pos += n;
      ASSERT_EQ(pos * 8, rtxCtxtGetBitOffset(p));
   }
   ASSERT_EQ(0, rtxStreamFlush(p));
   ASSERT_EQ(len, p->pStream->ioBytes);
   ASSERT_TRUE(memBufBytes(&cap) == msg);
   rtxStreamSetCapture(p, 0);
   rtxMemBufFree(&cap);

   std::string written;
   if (target == MEMORY_OWNED || target == MEMORY_ATTACHED) {
      ZQSIZE n = 0;
      ZQOCTET* data = rtxStreamMemoryGetBuffer(p, &n);
      ASSERT_EQ(len, n);
      written.assign(len ? (const char*)data : "", n);
      if (target == MEMORY_ATTACHED) {
         ASSERT_EQ((const char*)data, block.data());
      }
   }
   ASSERT_EQ(0, rtxStreamClose(p));
   if (fp) std::fclose(fp);
   if (target == FILE_BY_NAME || target == FILE_ATTACHED) {
      written = zqtest::readFile(path);
      std::remove(path.c_str());
   }
   ASSERT_TRUE(written == msg) << "written " << written.size() << " of " << len;
}

} // namespace

TEST(StreamReadModel, RandomOperationsAgainstShadowCopy)
{
   for (unsigned seed = 1; seed <= 10; seed++) {
      for (ReadSource src : {MEMORY, FILE_STREAM, HELD}) {
         SCOPED_TRACE("seed " + std::to_string(seed) + " source " + std::to_string(src));
         runReadModel(seed, src);
         if (HasFatalFailure()) return;
      }
   }
}

TEST(StreamWriteModel, RandomWritesReproduceTheMessage)
{
   for (unsigned seed = 1; seed <= 10; seed++) {
      for (WriteTarget t : {FILE_BY_NAME, FILE_ATTACHED, MEMORY_OWNED, MEMORY_ATTACHED}) {
         SCOPED_TRACE("seed " + std::to_string(seed) + " target " + std::to_string(t));
         runWriteModel(seed, t);
         if (HasFatalFailure()) return;
      }
   }
}
