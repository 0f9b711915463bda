// fuzz_bitdecode.cpp - the bit decoders and cursor moves over arbitrary
// bytes, from a memory buffer and from a memory stream.
//
// Input layout: byte 0 picks the source (bit 0) and, with byte 1, the
// length of the command section that follows; the rest is the message.
// Each command picks an operation and its width.  While every operation
// succeeds, values and cursor positions are checked against a one-bit-at-a-
// time reference; after the first failure the commands keep running, so
// that decoding from a failed or misplaced cursor is exercised too (the
// sanitizers watch for reads beyond the data).
#include "rtx.h"
#include "rtxStreamMemory.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

const uint8_t* g_msg;
size_t g_len;

bool refBit(uint64_t pos) { return (g_msg[pos / 8] >> (7 - pos % 8)) & 1; }

uint32_t refValue(uint64_t pos, unsigned n)
{
   uint32_t v = 0;
   for (unsigned i = 0; i < n; i++) v = (v << 1) | refBit(pos + i);
   return v;
}

void failAt(int line)
{
   fprintf(stderr, "fuzz_bitdecode: check at line %d failed\n", line);
   abort();
}
#define check(cond) ((cond) ? (void)0 : failAt(__LINE__))

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 2) return 0;
   const bool useStream = data[0] & 1;
   size_t ncmd = ((size_t)(data[0] >> 1) << 8 | data[1]) % 512;
   if (ncmd > size - 2) ncmd = size - 2;
   const uint8_t* cmd = data + 2;
   g_msg = cmd + ncmd;
   g_len = size - 2 - ncmd;
   if (useStream && g_len == 0) return 0;     // a memory reader needs a block

   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0) return 0;
   // The copy has one spare byte: a null address would make
   // rtxInitContextBuffer create a dynamic buffer of its own.
   std::vector<uint8_t> copy(g_msg, g_msg + g_len);
   copy.push_back(0);
   int stat = useStream ? rtxStreamMemoryCreateReader(&ctxt, copy.data(), (ZQSIZE)g_len)
                        : rtxInitContextBuffer(&ctxt, copy.data(), (ZQSIZE)g_len);
   if (stat != 0) { rtxFreeContext(&ctxt); return 0; }

   const uint64_t end = (uint64_t)g_len * 8;
   uint64_t pos = 0;
   bool exact = true;                 // no failure yet: results must match
   bool fetchPending = false;         // a stream move past the buffer awaits a read
   std::vector<uint8_t> arr;
   for (size_t i = 0; i + 1 < ncmd; i += 2) {
      unsigned op = cmd[i] % 9, arg = cmd[i + 1];
      if (getenv("FUZZ_TRACE"))
         fprintf(stderr, "op %u arg %u pos %llu idx %u size %u off %d exact %d\n", op, arg,
                 (unsigned long long)pos, ctxt.buffer.byteIndex, ctxt.buffer.size,
                 ctxt.buffer.bitOffset, (int)exact);
      uint64_t need = 0;
      bool advances = true;
      int64_t move = 0;
      ZQBOOL bit = 0;
      uint32_t v = 0;
      const uint64_t inBuf = ctxt.buffer.byteIndex * 8ull + 8 - ctxt.buffer.bitOffset;
      switch (op) {
      case 0: stat = rtxDecBit(&ctxt, &bit); need = 1; break;
      case 1: stat = DEC_BIT(&ctxt, &bit); need = 1; break;
      case 2: need = arg % 34; stat = rtxDecBits(&ctxt, &v, (ZQUINT32)need); break;
      case 3: {
         ZQUINT16 v16 = 0;
         need = arg % 18;
         stat = rtxDecBitsToUInt16(&ctxt, &v16, (ZQUINT32)need);
         v = v16;
         break;
      }
      case 4: {
         ZQOCTET b8 = 0;
         need = arg % 10;
         stat = rtxDecBitsToByte(&ctxt, &b8, (ZQUINT32)need);
         v = b8;
         break;
      }
      case 5: {
         need = (uint64_t)arg * 37 % 12000;
         arr.assign((size_t)(need + 7) / 8 + (arg & 1), 0xEE);
         if (arg & 2) arr.resize(arr.size() / 2);            // sometimes too small
         stat = rtxDecBitsToByteArray(&ctxt, arr.data(), (ZQUINT32)arr.size(), (ZQUINT32)need);
         break;
      }
      case 6: stat = rtxPeekBit(&ctxt, &bit); need = 1; advances = false; break;
      case 7: move = (int64_t)arg * (arg & 1 ? 61 : 1); stat = rtxMoveBitCursor(&ctxt, (int)move); break;
      default: move = -(int64_t)(arg % 97); stat = rtxMoveBitCursor(&ctxt, (int)move); break;
      }

      const ZQRTBuffer& b = ctxt.buffer;
      check(b.bitOffset >= 1 && b.bitOffset <= 8);
      if (!exact) continue;
      if (stat != 0) {
         // Failures only where the data or the arguments run out.
         bool tooWide = (op == 2 && need > 32) || (op == 3 && need > 16) || (op == 4 && need > 8);
         bool tooSmall = op == 5 && arr.size() < (need + 7) / 8;
         bool beforeStart = move < 0 && inBuf < (uint64_t)-move;
         bool pastEnd = pos + need > end || (move > 0 && pos + (uint64_t)move > end);
         check(tooWide || tooSmall || beforeStart || pastEnd);
         if (!useStream || op < 7) check(stat == (useStream ? RTXERR_END_OF_FILE : RTXERR_END_OF_BUFFER) || tooWide || tooSmall || beforeStart);
         if (tooWide || tooSmall || beforeStart) {
            check(ctxt.buffer.byteIndex * 8ull + 8 - b.bitOffset + (useStream ? 8ull * ctxt.pStream->bytesProcessed : 0) == pos);
            rtxErrReset(&ctxt);
            continue;
         }
         exact = false;
         continue;
      }
      switch (op) {
      case 0: case 1: case 6: check(bit == refBit(pos)); break;
      case 2: case 3: case 4: check(v == refValue(pos, (unsigned)need)); break;
      case 5:
         for (uint64_t j = 0; j < need; j++) check(((arr[j / 8] >> (7 - j % 8)) & 1) == refBit(pos + j));
         if (need % 8) check((arr[need / 8] & (0xFF >> (need % 8))) == 0);
         break;
      default: break;
      }
      if (advances) pos += need;
      pos += move;
      if (pos > end) {
         // Only a stream move may pass the end without failing: the bytes
         // it lands in are fetched, and found missing, by the next read.
         check(useStream && op == 7);
         exact = false;
         continue;
      }
      uint64_t base = useStream ? ctxt.pStream->bytesProcessed : 0;
      check((base + b.byteIndex) * 8 + 8 - b.bitOffset == pos);
      check(pos <= end);
      if (useStream && op == 7) fetchPending = true;
      else if (op < 7 && need > 0) fetchPending = false;
      if (b.bitOffset < 8 && !fetchPending) check(b.byteIndex < b.size);
   }
   rtxFreeContext(&ctxt);
   return 0;
}
