// Randomised model test of the bit coder: every encoder and decoder against
// a naive reference that writes and reads one bit at a time in a plain byte
// vector, over fixed buffers, dynamic buffers, memory streams, file streams
// and a stream that delivers data in small chunks.  The cursor invariants
// are checked after every operation.
#include <gtest/gtest.h>

#include "bitsTestStreams.h"
#include "rtx.h"
#include "rtxStreamFile.h"
#include "rtxStreamMemory.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- the reference ---------------------------------------------------------

struct RefWriter {
   // Bits go in from the top of each byte down. The last byte is zero-padded, so the vector holds
   // (nbits + 7) / 8 bytes.
   std::vector<ZQOCTET> bytes;
   uint64_t nbits = 0;
   void put(bool bit)
   {
      // A byte is added when its first bit arrives, not when the one before fills up. After
      // exactly 8 bits there is one byte, after 9 there are two, and an encoder must show the same
      // count.
      if (nbits % 8 == 0) bytes.push_back(0);
      if (bit) bytes.back() |= (ZQOCTET)(0x80 >> (nbits % 8));
      nbits++;
   }
   // Takes the low n bits of v, highest first: v = 5 with n = 2 writes 0 then 1. Testing i before
   // the decrement lets n = 0 write nothing without wrapping the unsigned counter.
   void putValue(uint32_t v, unsigned n)
   {
      for (unsigned i = n; i-- > 0;) put((v >> i) & 1);
   }
   // start and n count bits, with bit 0 the top bit of p[0], so the field may begin and end inside
   // a byte.
   void putArray(const ZQOCTET* p, uint64_t start, uint64_t n)
   {
      for (uint64_t i = start; i < start + n; i++) put((p[i / 8] >> (7 - i % 8)) & 1);
   }
};

// The caller keeps pos below 8 * m.size(), as there is no range check. Position 10 is byte 1
// shifted right by 5.
bool refBit(const std::vector<ZQOCTET>& m, uint64_t pos)
{
   return (m[pos / 8] >> (7 - pos % 8)) & 1;
}

// Shifting one bit per round keeps n = 32 well defined, and n = 0 gives 0 without touching m,
// which matters when pos is at the very end.
uint32_t refValue(const std::vector<ZQOCTET>& m, uint64_t pos, unsigned n)
{
   uint32_t v = 0;
   for (unsigned i = 0; i < n; i++) v = (v << 1) | refBit(m, pos + i);
   return v;
}

std::string tmpPath(const char* name)
{
   const char* dir = getenv("ZQRT_TEST_TMP");
   return std::string(dir ? dir : "/tmp") + "/" + name;
}

// A file that can't be opened gives an empty vector, so it shows up as a mismatch in the caller.
// The int c keeps a 0xFF byte apart from EOF.
std::vector<ZQOCTET> readFile(const std::string& path)
{
   std::vector<ZQOCTET> v;
   FILE* f = fopen(path.c_str(), "rb");
   if (!f) return v;
   int c;
   while ((c = fgetc(f)) != EOF) v.push_back((ZQOCTET)c);
   fclose(f);
   return v;
}

// Field lengths for byte-array operations: mostly short, some across the
// 1024-byte stream buffer, a few of several KiB.
uint32_t arrayBits(std::mt19937& rng)
{
   // One draw picks the class: 70% give 0 to 136 bits, 24% give 0 to 2048, and the remaining 6% up
   // to 48000 bits, which is 6000 bytes.
   unsigned pick = rng() % 100;
   if (pick < 70) return rng() % 137;   // short strings, up to just past two words
   if (pick < 94) return rng() % 2049;
   return rng() % (8 * 6000 + 1);
}

// Absolute cursor position in bits, counting bytes a stream has moved out.
uint64_t absPos(const ZQCTXT& c, bool streamMode)
{
   // bitOffset is the number of bits still unused in the current byte, 8 for an untouched one.
   // With 1024 bytes moved out, byteIndex 2 and bitOffset 5, the position is 1026 * 8 + 3 = 8211.
   uint64_t base = streamMode ? c.pStream->bytesProcessed : 0;
   return (base + c.buffer.byteIndex) * 8 + 8 - c.buffer.bitOffset;
}

// ---- encoding --------------------------------------------------------------

enum class Sink { Fixed, Dynamic, Memory, File, Collect };
const char* sinkName(Sink s)
{
   switch (s) {
   case Sink::Fixed: return "fixed buffer";
   case Sink::Dynamic: return "dynamic buffer";
   case Sink::Memory: return "memory stream";
   case Sink::File: return "file stream";
   default: return "collecting stream";
   }
}

// Applies each random operation to the context and to RefWriter, then compares status, position
// and the bytes still in the buffer. The complete output is compared once at the end, because a
// stream's earlier bytes have left the buffer by then.
void runEncodeModel(unsigned seed, Sink sink)
{
   SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + ", " + sinkName(sink));
   std::mt19937 rng(seed);
   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContext(&ctxt), 0);
   const unsigned nops = 150;
   const size_t fixedCap = 64 * 1024;
   std::vector<ZQOCTET> fixed(fixedCap, 0xA5);   // 0xA5: never written yet
   CollectWriter collect;
   const std::string path = tmpPath(("bits_enc_" + std::to_string(seed) + ".bin").c_str());
   switch (sink) {
   case Sink::Fixed: ASSERT_EQ(rtxInitContextBuffer(&ctxt, fixed.data(), fixedCap), 0); break;
   // Starting with 1 to 40 bytes makes the buffer grow during the run, so the byte comparison
   // after each operation also covers content carried over by a reallocation.
   case Sink::Dynamic: ASSERT_EQ(rtxInitContextBuffer(&ctxt, 0, 1 + rng() % 40), 0); break;
   case Sink::Memory: ASSERT_EQ(rtxStreamMemoryCreateWriter(&ctxt, 0, 0), 0); break;
   case Sink::File: ASSERT_EQ(rtxStreamFileCreateWriter(&ctxt, path.c_str()), 0); break;
   case Sink::Collect: ASSERT_EQ(attachCollectWriter(&ctxt, &collect), 0); break;
   }
   // Decides whether pStream may be read below: the fixed and dynamic sinks attach no stream.
   const bool streamMode = sink == Sink::Memory || sink == Sink::File || sink == Sink::Collect;
   RefWriter ref;
   std::vector<ZQOCTET> src;

   for (unsigned op = 0; op < nops && !::testing::Test::HasFailure(); op++) {
      unsigned kind = rng() % 100;
      int stat;
      std::string what;
      if (kind < 15) {
         ZQBOOL v = (ZQBOOL)(rng() % 4);           // only bit 0 counts
         // The header's in-line path, or the function itself.
         what = op % 2 ? "(rtxEncBit)" : "rtxEncBit";
         // Parentheses around the name stop a function-like macro from expanding, so odd
         // operations reach the function and even ones the header's form. The same trick is used
         // for the other coders with two forms.
         stat = op % 2 ? (rtxEncBit)(&ctxt, v) : rtxEncBit(&ctxt, v);
         ref.put(v & 1);
      }
      else if (kind < 55) {
         uint32_t v = (uint32_t)rng();             // bits above the width are ignored
         // Widths run from 0 to 32 inclusive, so both the empty field and the full word, where a
         // careless shift by 32 would be undefined, come up.
         unsigned n = rng() % 33;
         // The header's in-line path, or the function itself.
         bool call = rng() % 2;
         what = std::string(call ? "(rtxEncBits) " : "rtxEncBits ") + std::to_string(n);
         stat = call ? (rtxEncBits)(&ctxt, v, n) : rtxEncBits(&ctxt, v, n);
         ref.putValue(v, n);
      }
      else if (kind < 85) {
         uint32_t n = arrayBits(rng);
         // For n = 0 the vector is empty and data() may be null, yet the call still has to return
         // 0.
         src.resize((n + 7) / 8);                  // exactly the field's bytes: no read beyond
         for (auto& b : src) b = (ZQOCTET)rng();    // bits after the field are garbage
         // The header's in-line path, or the function itself.
         bool call = rng() % 2;
         what = std::string(call ? "(rtxEncBitsFromByteArray) " : "rtxEncBitsFromByteArray ") +
                std::to_string(n);
         stat = call ? (rtxEncBitsFromByteArray)(&ctxt, src.data(), n)
                     : rtxEncBitsFromByteArray(&ctxt, src.data(), n);
         ref.putArray(src.data(), 0, n);
      }
      else {
         uint32_t n = arrayBits(rng);
         // Offsets 0 to 23 put the first bit up to two whole bytes and seven bits into the source.
         uint32_t start = rng() % 24;
         // Leaves at least one byte after the field: start 23 with n 1 ends in byte 2 of 5. Unlike
         // the case above, this one does not pin down how far the source is read.
         src.resize((start + n) / 8 + 2);
         for (auto& b : src) b = (ZQOCTET)rng();
         what = "rtxCopyBits " + std::to_string(n) + " from " + std::to_string(start);
         stat = rtxCopyBits(&ctxt, src.data(), n, start);
         ref.putArray(src.data(), start, n);
      }
      SCOPED_TRACE("op " + std::to_string(op) + ": " + what);
      ASSERT_EQ(stat, 0);

      // Invariants 1-4 and the bytes so far.
      const ZQRTBuffer& b = ctxt.buffer;
      // A byte that fills up must advance byteIndex and set bitOffset back to 8, so 0 is not a
      // valid resting value.
      ASSERT_GE(b.bitOffset, 1);
      ASSERT_LE(b.bitOffset, 8);
      ASSERT_EQ(absPos(ctxt, streamMode), ref.nbits);
      // A partly written byte must lie inside the buffer with its unused low bits zero: bitOffset
      // 3 checks mask 7. At bitOffset 8 no byte has been started, so byteIndex may equal size in a
      // full buffer.
      if (b.bitOffset < 8) {
         ASSERT_LT(b.byteIndex, b.size);
         ASSERT_EQ(b.data[b.byteIndex] & ((1u << b.bitOffset) - 1), 0u);
      }
      // Index in the reference of the first byte still in the buffer; everything before it has
      // gone to the sink.
      uint64_t first = streamMode ? ctxt.pStream->bytesProcessed : 0;
      uint64_t held = b.byteIndex + (b.bitOffset < 8 ? 1 : 0);
      // Must come before the comparison, which would otherwise read past the end of the reference.
      ASSERT_LE(first + held, ref.bytes.size());
      ASSERT_TRUE(std::equal(b.data, b.data + held, ref.bytes.begin() + (long)first));
      if (sink == Sink::Fixed) {
         // Nothing beyond the bytes that received field bits was stored.
         for (size_t i = held; i < held + 16 && i < fixedCap; i++) { ASSERT_EQ(b.data[i], 0xA5) << i; }
      }
   }
   if (!::testing::Test::HasFailure()) {
      std::vector<ZQOCTET> out;
      // The tail, including a partly filled last byte, is still in the buffer until this flush, so
      // the sinks can be read only after it.
      if (streamMode) { ASSERT_EQ(rtxStreamFlush(&ctxt), 0); }
      switch (sink) {
      case Sink::Fixed:
      case Sink::Dynamic:
         out.assign(ctxt.buffer.data, ctxt.buffer.data + ctxt.buffer.byteIndex +
                    (ctxt.buffer.bitOffset < 8 ? 1 : 0));
         break;
      case Sink::Memory: {
         ZQSIZE n = 0;
         ZQOCTET* p = rtxStreamMemoryGetBuffer(&ctxt, &n);
         out.assign(p, p + n);
         break;
      }
      case Sink::File:
         // The file is closed before it is read back and removed.
         ASSERT_EQ(rtxStreamClose(&ctxt), 0);
         out = readFile(path);
         remove(path.c_str());
         break;
      case Sink::Collect: out = collect.out; break;
      }
      EXPECT_EQ(out, ref.bytes);
   }
   rtxFreeContext(&ctxt);
}

TEST(BitModel, EncodersWriteTheReferenceBits)
{
   // Five sinks with 20 seeds each make 100 runs. The failure test in the inner loop also stops
   // the later sinks, leaving the first failing seed as the one reported.
   for (Sink s : {Sink::Fixed, Sink::Dynamic, Sink::Memory, Sink::File, Sink::Collect})
      for (unsigned seed = 1; seed <= 20 && !::testing::Test::HasFailure(); seed++) runEncodeModel(seed, s);
}

// ---- decoding --------------------------------------------------------------

enum class Source { Buffer, SetBufPtr, Memory, File, Trickle };
const char* sourceName(Source s)
{
   switch (s) {
   case Source::Buffer: return "memory buffer";
   case Source::SetBufPtr: return "direct buffer over a stream";
   case Source::Memory: return "memory stream";
   case Source::File: return "file stream";
   default: return "trickling stream";
   }
}

size_t messageSize(std::mt19937& rng)
{
   // Four equally likely classes: 0 to 16 bytes, 900 to 1199 around the 1024-byte stream buffer,
   // 2000 to 4999 for a few refills, and 15000 to 24999 for many.
   switch (rng() % 4) {
   case 0: return rng() % 17;
   case 1: return 900 + rng() % 300;
   case 2: return 2000 + rng() % 3000;
   default: return 15000 + rng() % 10000;
   }
}

// Keeps pos as the model's cursor over msg. Each branch runs one operation, checks any value it
// returned against msg at pos, and sets need and moved; the shared code after the branches handles
// the end of the data, advances pos and checks the cursor. The run ends at the first operation
// that passes the end.
void runDecodeModel(unsigned seed, Source source)
{
   SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + ", " + sourceName(source));
   std::mt19937 rng(seed * 7919u + 1);
   std::vector<ZQOCTET> msg(messageSize(rng));
   if (msg.empty() && source == Source::Memory) msg.resize(1);   // a memory reader needs a block
   for (auto& b : msg) b = (ZQOCTET)rng();

   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContext(&ctxt), 0);
   TrickleReader trickle;
   std::vector<ZQOCTET> copy = msg;        // readers may not keep their own copy
   const std::string path = tmpPath(("bits_dec_" + std::to_string(seed) + ".bin").c_str());
   switch (source) {
   case Source::Buffer: ASSERT_EQ(rtxInitContextBuffer(&ctxt, copy.data(), (ZQSIZE)copy.size()), 0); break;
   // Attaches a one-byte stream and then points the context at the message. Reads must come from
   // the message alone, so this source counts as non-stream: positions ignore bytesProcessed and
   // the end is reported as end of buffer.
   case Source::SetBufPtr: {
      static const ZQOCTET one = 0;
      ASSERT_EQ(rtxStreamMemoryCreateReader(&ctxt, &one, 1), 0);
      ASSERT_EQ(rtxCtxtSetBufPtr(&ctxt, copy.data(), (ZQSIZE)copy.size()), 0);
      break;
   }
   case Source::Memory:
      ASSERT_EQ(rtxStreamMemoryCreateReader(&ctxt, copy.data(), (ZQSIZE)copy.size()), 0);
      break;
   case Source::File: {
      FILE* f = fopen(path.c_str(), "wb");
      ASSERT_TRUE(f != nullptr);
      // An empty message still creates the file, so the reader opens one of zero length.
      if (!msg.empty()) fwrite(msg.data(), 1, msg.size(), f);
      fclose(f);
      ASSERT_EQ(rtxStreamFileCreateReader(&ctxt, path.c_str()), 0);
      break;
   }
   case Source::Trickle:
      trickle.data = msg;
      trickle.rng = seed;
      ASSERT_EQ(attachTrickleReader(&ctxt, &trickle), 0);
      break;
   }
   const uint64_t end = (uint64_t)msg.size() * 8;
   const bool streamMode = source == Source::Memory || source == Source::File || source == Source::Trickle;
   const int endStatus = streamMode ? RTXERR_END_OF_FILE : RTXERR_END_OF_BUFFER;
   uint64_t pos = 0;
   std::vector<ZQOCTET> dest;

   bool fetchPending = false;         // a stream move past the buffer awaits the next read
   std::vector<std::string> recent;   // the last operations, for failure reports
   for (unsigned op = 0; op < 400 && !::testing::Test::HasFailure(); op++) {
      std::string hist;
      for (auto& h : recent) hist += h + "; ";
      SCOPED_TRACE("before: " + hist);
      // Cannot wrap: a read advances pos only when need fits in left, and a forward move beyond
      // left leaves the loop.
      const uint64_t left = end - pos;
      const uint64_t before = absPos(ctxt, streamMode);
      unsigned kind = rng() % 100;
      int stat;
      uint64_t need;                // bits the operation consumes
      // moved means pos is already right and need must not be added to it.
      bool moved = false, forwardMove = false;
      std::string what;
      uint32_t v32 = 0xDEADBEEF;
      if (kind < 10) {
         ZQBOOL bit = 7;
         what = "rtxDecBit";
         // One call in eight passes null. The bit is still consumed, so need stays 1, while the
         // untouched 7 skips the value check.
         ZQBOOL* dest = (rng() % 8) ? &bit : nullptr;
         stat = op % 2 ? (rtxDecBit)(&ctxt, dest) : rtxDecBit(&ctxt, dest);
         need = 1;
         if (stat == 0 && bit != 7) { ASSERT_EQ(bit, refBit(msg, pos)) << what; }
      }
      else if (kind < 20) {
         ZQBOOL bit = 7;
         what = "DEC_BIT";
         stat = DEC_BIT(&ctxt, &bit);
         need = 1;
         if (stat == 0) { ASSERT_EQ(bit, refBit(msg, pos)) << what; }
      }
      else if (kind < 45) {
         unsigned n = rng() % 33;
         bool skip = rng() % 8 == 0;
         bool call = rng() % 2;
         what = std::string(call ? "(rtxDecBits) " : "rtxDecBits ") + std::to_string(n);
         stat = call ? (rtxDecBits)(&ctxt, skip ? nullptr : &v32, n)
                     : rtxDecBits(&ctxt, skip ? nullptr : &v32, n);
         need = n;
         // The preset makes a missing store visible: a width of 0 must still store 0 over
         // 0xDEADBEEF.
         if (stat == 0 && !skip) { ASSERT_EQ(v32, refValue(msg, pos, n)) << what; }
      }
      else if (kind < 52) {
         unsigned n = rng() % 17;
         ZQUINT16 v = 0xABCD;
         what = "rtxDecBitsToUInt16 " + std::to_string(n);
         stat = rtxDecBitsToUInt16(&ctxt, &v, n);
         need = n;
         if (stat == 0) { ASSERT_EQ(v, n ? refValue(msg, pos, n) : 0u) << what; }
      }
      else if (kind < 60) {
         unsigned n = rng() % 9;
         ZQOCTET v = 0x5A;
         what = "rtxDecBitsToByte " + std::to_string(n);
         stat = rtxDecBitsToByte(&ctxt, &v, n);
         need = n;
         // Width 0 differs here from the two wider decoders: the destination keeps its 0x5A
         // instead of becoming 0.
         if (stat == 0) { ASSERT_EQ(v, n ? refValue(msg, pos, n) : 0x5Au) << what; }
      }
      else if (kind < 75) {
         uint32_t n = arrayBits(rng);
         // An oversized length is kept once in 16 times to reach the end-of-data path; otherwise
         // it is redrawn below left so that the run goes on.
         if (n > left && rng() % 16 != 0) n = (uint32_t)(left ? rng() % left : 0);   // mostly within the data
         uint32_t bytes = (n + 7) / 8;
         // Up to two spare bytes follow the field. They must keep 0xEE, which shows that nothing
         // is stored beyond (n + 7) / 8 bytes.
         dest.assign(bytes + rng() % 3, 0xEE);
         bool call = rng() % 2;
         what = std::string(call ? "(rtxDecBitsToByteArray) " : "rtxDecBitsToByteArray ") +
                std::to_string(n);
         stat = call ? (rtxDecBitsToByteArray)(&ctxt, dest.data(), (ZQUINT32)dest.size(), n)
                     : rtxDecBitsToByteArray(&ctxt, dest.data(), (ZQUINT32)dest.size(), n);
         need = n;
         if (stat == 0) {
            for (uint32_t i = 0; i < n; i++)
               ASSERT_EQ((dest[i / 8] >> (7 - i % 8)) & 1, refBit(msg, pos + i)) << what << " bit " << i;
            // The unused low bits of the last byte must be cleared: for n = 13 the mask is 0xFF >>
            // 5 = 7.
            if (n % 8) { ASSERT_EQ(dest[n / 8] & (0xFF >> (n % 8)), 0) << what; }
            for (size_t i = bytes; i < dest.size(); i++) { ASSERT_EQ(dest[i], 0xEE) << what; }
         }
      }
      else if (kind < 80) {
         ZQBOOL a = 7, b = 7;
         what = "rtxPeekBit twice";
         stat = rtxPeekBit(&ctxt, &a);
         if (stat == 0) {
            ASSERT_EQ(rtxPeekBit(&ctxt, &b), 0);
            ASSERT_EQ(a, b);
            ASSERT_EQ(a, refBit(msg, pos));
         }
         // A peek needs one bit to be present although it takes none, so at the end of the data it
         // goes through the same failure check as a read.
         need = 1;
         moved = true;   // consumes nothing
      }
      else if (kind < 92) {
         // Forward: within the byte, within the buffer, beyond what it holds.
         uint64_t d;
         switch (rng() % 3) {
         case 0: d = rng() % 9; break;
         case 1: d = rng() % 4000; break;
         default: d = rng() % (8 * 9000); break;
         }
         if (d > left && (streamMode || rng() % 16 != 0)) d = left ? rng() % (left + 1) : 0;   // a stream cannot move past its end
         what = "rtxMoveBitCursor +" + std::to_string(d);
         stat = rtxMoveBitCursor(&ctxt, (int)d);
         // Only the two non-stream sources get here, which is why absPos ignores the stream. The
         // status reports the end, yet the cursor has moved, so the run stops instead of going on
         // from a position outside msg.
         if (d > left) {
            ASSERT_EQ(stat, RTXERR_END_OF_BUFFER) << what;
            ASSERT_EQ(absPos(ctxt, false), pos + d) << what << ": cursor stays moved";
            break;
         }
         need = 0;
         pos += d;
         moved = forwardMove = true;
      }
      else {
         // Backwards, as far as the buffer holds bytes.
         uint64_t inBuf = (uint64_t)ctxt.buffer.byteIndex * 8 + 8 - ctxt.buffer.bitOffset;
         if (inBuf == 0) {
            what = "rtxMoveBitCursor -1 at the buffer start";
            stat = rtxMoveBitCursor(&ctxt, -1);
            ASSERT_EQ(stat, RTXERR_END_OF_BUFFER) << what;
            ASSERT_EQ(absPos(ctxt, streamMode), before) << what;
            // Clears the recorded error so that the run can go on; the continue skips the shared
            // checks, for which need has not been set.
            rtxErrReset(&ctxt);
            continue;
         }
         // Half the moves are short, at most 20 bits, and the rest may go back to the buffer
         // start. inBuf is at least 1 here, so the modulus is not zero.
         uint64_t d = 1 + rng() % (rng() % 2 ? (inBuf < 20 ? inBuf : 20) : inBuf);
         what = "rtxMoveBitCursor -" + std::to_string(d);
         stat = rtxMoveBitCursor(&ctxt, -(int)d);
         ASSERT_EQ(stat, 0) << what;
         pos -= d;
         need = 0;
         moved = true;
      }
      SCOPED_TRACE("op " + std::to_string(op) + ": " + what);
      recent.push_back(what + " @" + std::to_string(before) + " idx " + std::to_string(ctxt.buffer.byteIndex) +
                       "/" + std::to_string(ctxt.buffer.size) + " off " + std::to_string(ctxt.buffer.bitOffset));
      if (recent.size() > 6) recent.erase(recent.begin());

      if (need > left) {
         // Never a bit from beyond the data: the end-of-data status.
         ASSERT_EQ(stat, endStatus);
         ASSERT_NE(rtxErrGetErrorCnt(&ctxt), 0u);
         // Kinds below 60 are the bit and short-field decoders, which must leave the cursor alone
         // on failure. Byte arrays and peeks are not held to this. The number has to follow the
         // branch limits above if those change.
         if (kind < 60) { ASSERT_EQ(absPos(ctxt, streamMode), before) << "failed read moved the cursor"; }
         break;
      }
      ASSERT_EQ(stat, 0);
      if (!moved) pos += need;

      const ZQRTBuffer& b = ctxt.buffer;
      ASSERT_GE(b.bitOffset, 1);
      ASSERT_LE(b.bitOffset, 8);
      ASSERT_EQ(absPos(ctxt, streamMode), pos);
      // After a forward move in a stream the cursor may lie past the bytes held until a read
      // fetches them. Peeks and backward moves leave the flag as it is; only a read that consumes
      // bits clears it.
      if (streamMode && forwardMove) fetchPending = true;
      else if (!moved && need > 0) fetchPending = false;
      if (b.bitOffset < 8 && !(streamMode && fetchPending)) { ASSERT_LT(b.byteIndex, b.size); }
      if (streamMode) {
         // The buffer holds the message bytes from bytesProcessed on.
         uint64_t first = ctxt.pStream->bytesProcessed;
         // Keeps the comparison below inside msg and shows that no more bytes are held than the
         // source has.
         ASSERT_LE(first + b.size, msg.size());
         ASSERT_TRUE(std::equal(b.data, b.data + b.size, msg.begin() + (long)first));
      }
   }
   rtxFreeContext(&ctxt);
   if (source == Source::File) remove(path.c_str());
}

TEST(BitModel, DecodersReadTheReferenceBits)
{
   // Five sources with 40 seeds each make 200 runs, ending at the first failure as in the encoder
   // test.
   for (Source s : {Source::Buffer, Source::SetBufPtr, Source::Memory, Source::File, Source::Trickle})
      for (unsigned seed = 1; seed <= 40 && !::testing::Test::HasFailure(); seed++) runDecodeModel(seed, s);
}

}  // namespace
