// Bit encoders and decoders: exact bytes, cursor positions and statuses of
// the cases the randomised model does not pin down (errors, end of data,
// stream boundaries, cursor moves).
#include <gtest/gtest.h>

#include "bitsTestStreams.h"
#include "rtx.h"
#include "scopedCtxt.h"
#include "rtxStreamMemory.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// bitOffset counts the bits still free in the current byte, from 8 at a byte boundary down to 1,
// so the absolute position is byteIndex * 8 + 8 - bitOffset. A cursor of (2, 6) is therefore bit
// 18, and a byte just completed shows as the next index with 8, not as offset 0.
#define EXPECT_CURSOR(ctx, idx, off)                   \
   do {                                                \
      EXPECT_EQ((ctx).buf().byteIndex, (ZQUINT32)(idx)); \
      EXPECT_EQ((ctx).buf().bitOffset, (off));          \
   } while (0)

// ---- encoding ----------------------------------------------------------

TEST(BitEncode, FieldsPackMostSignificantFirst)
{
   Ctxt ctx;
   ZQOCTET out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
   ASSERT_EQ(rtxInitContextBuffer(&ctx, out, sizeof out), 0);
   EXPECT_EQ(rtxEncBits(&ctx, 5, 3), 0);
   EXPECT_EQ(rtxEncBits(&ctx, 1, 5), 0);
   // 101 followed by 00001 gives 1010 0001.
   EXPECT_EQ(out[0], 0xA1);
   EXPECT_CURSOR(ctx, 1, 8);
   EXPECT_EQ(rtxEncBits(&ctx, 0x1FF, 8), 0);      // high bits are ignored
   EXPECT_EQ(out[1], 0xFF);
   EXPECT_EQ(rtxEncBits(&ctx, 0xFFFF, 0), 0);     // nothing
   EXPECT_CURSOR(ctx, 2, 8);
   // Ending on a byte boundary leaves the next byte alone; its 0xEE fill goes only once a bit is
   // written into it.
   EXPECT_EQ(out[2], 0xEE);
   EXPECT_EQ(rtxEncBit(&ctx, 2), 0);              // bit 0 of 2 is 0
   EXPECT_EQ(rtxEncBit(&ctx, 1), 0);
   // The bits 0 and 1 give 01, and the six bits not yet written read as zero, so nothing of the
   // old 0xEE shows through.
   EXPECT_EQ(out[2], 0x40);
   EXPECT_CURSOR(ctx, 2, 6);
   EXPECT_EQ(out[3], 0xEE);
   // A field holds at most 32 bits; a wider one is refused before the cursor moves.
   EXPECT_EQ(rtxEncBits(&ctx, 1, 33), RTXERR_TOO_BIG);
   EXPECT_CURSOR(ctx, 2, 6);
}

TEST(BitEncode, CompletingTheLastByteOfAFixedBufferNeedsNoRoom)
{
   Ctxt ctx;
   ZQOCTET out[1] = {0};
   ASSERT_EQ(rtxInitContextBuffer(&ctx, out, 1), 0);
   ASSERT_EQ(rtxEncBits(&ctx, 0x1A, 5), 0);
   // The 3 bits exactly fill the only byte: 11010 then 101 is 0xD5. The cursor then stands at
   // index 1, outside the buffer, which is legal as long as nothing more is written.
   EXPECT_EQ(rtxEncBits(&ctx, 5, 3), 0);
   EXPECT_EQ(out[0], 0xD5);
   EXPECT_CURSOR(ctx, 1, 8);
   EXPECT_EQ(rtxErrGetErrorCnt(&ctx), 0u);
}

// Each encoder must check the room for its whole field first. The values and source bytes are
// mostly ones over a zeroed buffer, so a field written in part before the failure would show.
TEST(BitEncode, FullFixedBufferFailsAndLeavesCursorAndBytes)
{
   const ZQOCTET data[3] = {0xFF, 0xFF, 0xFF};
   struct {
      const char* name;
      int (*enc)(ZQCTXT*, const ZQOCTET*);
   } cases[] = {
      {"bit", [](ZQCTXT* p, const ZQOCTET*) { return rtxEncBit(p, 1); }},
      {"bits", [](ZQCTXT* p, const ZQOCTET*) { return rtxEncBits(p, 0x3FF, 10); }},
      {"array", [](ZQCTXT* p, const ZQOCTET* d) { return rtxEncBitsFromByteArray(p, d, 20); }},
      {"copy", [](ZQCTXT* p, const ZQOCTET* d) { return rtxCopyBits(p, d, 20, 8); }},
   };
   for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      for (int aligned = 0; aligned < 2; aligned++) {
         Ctxt ctx;
         // In the aligned pass the buffer is declared as 2 bytes, so out[2] lies outside it and
         // 0x77 acts as a guard. In the other pass it is the last byte of the buffer.
         ZQOCTET out[3] = {0, 0, 0x77};
         ASSERT_EQ(rtxInitContextBuffer(&ctx, out, aligned ? 2 : 3), 0);
         // Cursor at the end of a 2-byte buffer, or 3 bits into byte 2 of 3.
         ASSERT_EQ(rtxEncBits(&ctx, 0, aligned ? 16 : 19), 0);
         ZQUINT32 idx = ctx.buf().byteIndex;
         ZQINT16 off = ctx.buf().bitOffset;
         // 19 of 24 bits are used, so 5 remain: room for the single bit, but not for the fields of
         // 10 and 20 bits.
         if (!aligned && std::string(c.name) == "bit") continue;   // fits
         EXPECT_EQ(c.enc(&ctx, data), RTXERR_BUFFER_OVERFLOW);
         EXPECT_EQ(rtxErrGetStatus(&ctx), RTXERR_BUFFER_OVERFLOW);
         EXPECT_CURSOR(ctx, idx, off);
         // In the unaligned pass the 19 zero bits already cleared this byte, so it must still be
         // 0x00 after the refused write.
         EXPECT_EQ(out[2], aligned ? 0x77 : 0x00);
      }
   }
}

// The start bit counts from the most significant bit of the first source byte. Output begins at a
// byte boundary, so a range with an odd start has to be shifted: 13 bits from bit 3 are 1001 0001
// 1010 0, stored as 0x91 0xA0 with zero padding.
TEST(BitEncode, CopyBitsTakesTheRangeFromAnyStartBit)
{
   const ZQOCTET src[4] = {0x12, 0x34, 0x56, 0x78};   // 0001 0010 0011 0100 ...
   struct { ZQUINT32 start, n; std::vector<ZQOCTET> want; } cases[] = {
      {0, 16, {0x12, 0x34}},
      {3, 2, {0x80}},          // bits 3-4: 10
      {3, 13, {0x91, 0xA0}},   // 1 0010 0011 0100
      {4, 20, {0x23, 0x45, 0x60}},
      {12, 1, {0x00}},
      {9, 0, {}},
   };
   for (auto& c : cases) {
      Ctxt ctx;
      // With no buffer given, the context supplies the memory itself, and the result is read back
      // through buf().data.
      ASSERT_EQ(rtxInitContextBuffer(&ctx, nullptr, 0), 0);
      // The bit count comes before the start bit in the call, the reverse of their order in the
      // table.
      ASSERT_EQ(rtxCopyBits(&ctx, src, c.n, c.start), 0);
      std::vector<ZQOCTET> got(ctx.buf().data, ctx.buf().data + (c.n + 7) / 8);
      EXPECT_EQ(got, c.want) << c.start << "+" << c.n;
      EXPECT_EQ(ctx.buf().byteIndex * 8 + 8 - ctx.buf().bitOffset, c.n);
   }
}

TEST(BitEncode, LongFieldsThroughAStreamMatchTheInBufferBytes)
{
   // 5000 bytes do not fit the 1024-byte stream buffer even after a flush:
   // aligned they go straight to the stream, unaligned in flushed pieces.
   std::vector<ZQOCTET> src(5000);
   for (size_t i = 0; i < src.size(); i++) src[i] = (ZQOCTET)(i * 131 + 7);
   for (unsigned lead = 0; lead < 8; lead++) {
      SCOPED_TRACE(lead);
      // Three bits short of whole bytes, so the array itself ends inside a byte and the 6-bit
      // field after it has to join on at a different offset for each lead.
      const ZQUINT32 nbits = 8 * 5000 - 3;
      Ctxt mem, strm;
      ASSERT_EQ(rtxInitContextBuffer(&mem, nullptr, 0), 0);
      CollectWriter w;
      ASSERT_EQ(attachCollectWriter(&strm, &w), 0);
      // The same three fields go to both contexts, with the memory context as the reference. A
      // lead of 0 writes nothing and gives the aligned case.
      for (ZQCTXT* p : {&mem.c, &strm.c}) {
         ASSERT_EQ(rtxEncBits(p, 0x55, lead), 0);
         ASSERT_EQ(rtxEncBitsFromByteArray(p, src.data(), nbits), 0);
         ASSERT_EQ(rtxEncBits(p, 0x2F, 6), 0);
         // The offset counts from the start of the message, so it must not drop back when the
         // stream buffer is flushed.
         EXPECT_EQ(rtxCtxtGetBitOffset(p), lead + nbits + 6);
      }
      // Bytes still in the stream buffer, the last partial one included, reach the writer only
      // now, so the comparison has to come after this.
      ASSERT_EQ(rtxStreamFlush(&strm), 0);
      // A partly filled last byte counts as one more byte. With lead 5 the total is 40008 bits,
      // exactly 5001 bytes, and nothing is added.
      std::vector<ZQOCTET> want(mem.buf().data,
                                mem.buf().data + mem.buf().byteIndex + (mem.buf().bitOffset < 8));
      EXPECT_EQ(w.out, want);
   }
}

// ---- decoding ----------------------------------------------------------

TEST(BitDecode, FieldWidthsAndLimits)
{
   Ctxt ctx;
   ZQOCTET in[6] = {0x9F, 0x12, 0x34, 0x56, 0x78, 0xC3};
   ASSERT_EQ(rtxInitContextBuffer(&ctx, in, sizeof in), 0);
   ZQUINT32 v = 99;
   EXPECT_EQ(rtxDecBits(&ctx, &v, 0), 0);
   // A width of zero stores 0 here, while rtxDecBitsToByte below leaves its output untouched for
   // the same width.
   EXPECT_EQ(v, 0u);
   EXPECT_EQ(rtxDecBits(&ctx, &v, 33), RTXERR_TOO_BIG);
   EXPECT_EQ(rtxErrGetStatus(&ctx), RTXERR_TOO_BIG);
   EXPECT_EQ(rtxDecBits(&ctx, &v, 3), 0);
   EXPECT_EQ(v, 4u);
   EXPECT_EQ(rtxDecBits(&ctx, &v, 32), 0);   // spans five bytes
   // The field takes the low 5 bits of 0x9F, three whole bytes and the top 3 bits of 0x78, ending
   // at bit 35.
   EXPECT_EQ(v, 0xF891A2B3u);
   EXPECT_CURSOR(ctx, 4, 5);

   ZQUINT16 v16 = 7;
   EXPECT_EQ(rtxDecBitsToUInt16(&ctx, &v16, 17), RTXERR_BAD_VALUE);
   EXPECT_EQ(v16, 7);
   // Clears the error recorded above, so that the count checked below speaks for rtxDecBitsToByte
   // alone.
   rtxErrReset(&ctx);
   ZQOCTET b = 0x66;
   EXPECT_EQ(rtxDecBitsToByte(&ctx, &b, 9), RTXERR_BAD_VALUE);
   EXPECT_EQ(rtxErrGetErrorCnt(&ctx), 0u);   // returned, not recorded
   EXPECT_EQ(rtxDecBitsToByte(&ctx, &b, 0), 0);
   EXPECT_EQ(b, 0x66);
   // 8 bits at a cursor inside a byte read from the cursor, like the array
   // reader: low 5 bits of 0x78 then top 3 of 0xC3.
   EXPECT_EQ(rtxDecBitsToByte(&ctx, &b, 8), 0);
   EXPECT_EQ(b, 0xC6);
   EXPECT_CURSOR(ctx, 5, 5);
   EXPECT_EQ(rtxDecBitsToUInt16(&ctx, &v16, 5), 0);
   EXPECT_EQ(v16, 3);
   EXPECT_CURSOR(ctx, 6, 8);
}

// Bits that do not fill a byte go to its high end with zeros below: 20 bits of AB CD EF give AB CD
// E0. The capacity is compared with the rounded-up size, 3 bytes here, before anything is read.
TEST(BitDecode, ByteArrayLeftJustifiesTheTrailingBits)
{
   Ctxt ctx;
   ZQOCTET in[4] = {0xAB, 0xCD, 0xEF, 0x01};
   ASSERT_EQ(rtxInitContextBuffer(&ctx, in, sizeof in), 0);
   ZQOCTET out[4] = {0, 0, 0, 0x99};
   EXPECT_EQ(rtxDecBitsToByteArray(&ctx, out, 2, 20), RTXERR_STRING_OVERFLOW);
   EXPECT_CURSOR(ctx, 0, 8);                      // nothing read
   EXPECT_EQ(out[0], 0);
   EXPECT_EQ(rtxDecBitsToByteArray(&ctx, out, 4, 20), 0);
   EXPECT_EQ(out[0], 0xAB);
   EXPECT_EQ(out[1], 0xCD);
   EXPECT_EQ(out[2], 0xE0);
   EXPECT_EQ(out[3], 0x99);
   EXPECT_CURSOR(ctx, 2, 4);
}

TEST(BitDecode, ByteArrayThroughAStreamPlacesThePartialByteLast)
{
   // 2000 whole bytes from a fresh stream come straight into the array;
   // the 4 trailing bits still land after them.
   std::vector<ZQOCTET> msg(2100);
   for (size_t i = 0; i < msg.size(); i++) msg[i] = (ZQOCTET)(i * 37 + 11);
   // Chunks of 13 bytes force many reads for one array, while 4096 lets a single read deliver the
   // whole message.
   for (size_t chunk : {size_t(13), size_t(4096)}) {
      Ctxt ctx;
      TrickleReader r;
      r.data = msg;
      r.maxChunk = chunk;
      ASSERT_EQ(attachTrickleReader(&ctx, &r), 0);
      std::vector<ZQOCTET> out(2001, 0x99);
      ASSERT_EQ(rtxDecBitsToByteArray(&ctx, out.data(), 2001, 2000 * 8 + 4), 0);
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2000, msg.begin()));
      EXPECT_EQ(out[2000], msg[2000] & 0xF0);
      EXPECT_EQ(ctx.buf().bitOffset, 4);
      EXPECT_EQ(rtxCtxtGetBitOffset(&ctx), 2000u * 8 + 4);
      ZQUINT32 v;
      ASSERT_EQ(rtxDecBits(&ctx, &v, 12), 0);
      // The next field starts with the low 4 bits of the byte whose high 4 went to the array,
      // which shows that byte was neither dropped nor read twice.
      EXPECT_EQ(v, ((msg[2000] & 0x0Fu) << 8) | msg[2001]);
   }
}

// Starting at bit 5, every output byte is built from two input bytes, so each refill of the stream
// has to carry over the unread bits. The in-memory read of the same message is the reference.
TEST(BitDecode, UnalignedArrayAcrossRefillsEqualsOneLargeBuffer)
{
   std::vector<ZQOCTET> msg(6000);
   for (size_t i = 0; i < msg.size(); i++) msg[i] = (ZQOCTET)(i * 101 + 3);
   Ctxt whole, strm;
   ASSERT_EQ(rtxInitContextBuffer(&whole, msg.data(), (ZQSIZE)msg.size()), 0);
   TrickleReader r;
   r.data = msg;
   r.maxChunk = 700;
   ASSERT_EQ(attachTrickleReader(&strm, &r), 0);
   std::vector<ZQOCTET> a(5000), b(5000);
   for (ZQCTXT* p : {&whole.c, &strm.c}) { ASSERT_EQ(rtxMoveBitCursor(p, 5), 0); }
   ASSERT_EQ(rtxDecBitsToByteArray(&whole, a.data(), 5000, 4999 * 8 + 6), 0);
   ASSERT_EQ(rtxDecBitsToByteArray(&strm, b.data(), 5000, 4999 * 8 + 6), 0);
   EXPECT_EQ(a, b);
   EXPECT_EQ(rtxCtxtGetBitOffset(&whole), rtxCtxtGetBitOffset(&strm));
}

TEST(BitDecode, EndOfDataStatusAndCursor)
{
   ZQOCTET in[2] = {0xF0, 0x0F};
   {
      Ctxt ctx;
      ASSERT_EQ(rtxInitContextBuffer(&ctx, in, 2), 0);
      ZQUINT32 v = 5;
      ASSERT_EQ(rtxDecBits(&ctx, &v, 3), 0);
      // 13 bits remain. The refused read changes neither the cursor nor v, which still holds the 7
      // read before, and the 13 bits can be read afterwards.
      EXPECT_EQ(rtxDecBits(&ctx, &v, 14), RTXERR_END_OF_BUFFER);
      EXPECT_CURSOR(ctx, 0, 5);
      EXPECT_EQ(v, 7u);
      ASSERT_EQ(rtxDecBits(&ctx, &v, 13), 0);
      ZQBOOL bit = 9;
      EXPECT_EQ(rtxDecBit(&ctx, &bit), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(DEC_BIT(&ctx, &bit), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(bit, 9);
      EXPECT_CURSOR(ctx, 2, 8);
      ZQOCTET arr[2] = {0, 0};
      EXPECT_EQ(rtxDecBitsToByteArray(&ctx, arr, 2, 1), RTXERR_END_OF_BUFFER);
      EXPECT_CURSOR(ctx, 2, 8);
   }
   {
      // An aligned array read past the end keeps what it copied.
      Ctxt ctx;
      ASSERT_EQ(rtxInitContextBuffer(&ctx, in, 2), 0);
      ZQOCTET arr[3] = {0, 0, 0};
      // Unlike the scalar reads, which leave their output alone on failure, this one has already
      // stored the two available bytes when it reports the error.
      EXPECT_EQ(rtxDecBitsToByteArray(&ctx, arr, 3, 24), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(arr[0], 0xF0);
      EXPECT_EQ(arr[1], 0x0F);
   }
   {
      Ctxt ctx;
      TrickleReader r;
      r.data.assign(in, in + 2);
      ASSERT_EQ(attachTrickleReader(&ctx, &r), 0);
      ZQUINT32 v = 5;
      ASSERT_EQ(rtxDecBits(&ctx, &v, 10), 0);
      EXPECT_EQ(v, 0x3C0u);
      // A stream that runs dry reports END_OF_FILE where a memory buffer reports END_OF_BUFFER.
      // The position stays at bit 10, and the 6 bits left can still be read.
      EXPECT_EQ(rtxDecBits(&ctx, &v, 7), RTXERR_END_OF_FILE);
      EXPECT_EQ(rtxCtxtGetBitOffset(&ctx), 10u);
      ASSERT_EQ(rtxDecBits(&ctx, &v, 6), 0);
      EXPECT_EQ(v, 0x0Fu);
      ZQBOOL bit;
      EXPECT_EQ(DEC_BIT(&ctx, &bit), RTXERR_END_OF_FILE);
   }
}

TEST(BitDecode, DecBitMacroMatchesTheFunction)
{
   ZQOCTET in[2] = {0xA5, 0x3C};
   Ctxt a, b;
   ASSERT_EQ(rtxInitContextBuffer(&a, in, 2), 0);
   ASSERT_EQ(rtxInitContextBuffer(&b, in, 2), 0);
   for (int i = 0; i < 16; i++) {
      ZQBOOL x = 9, y = 9;
      ASSERT_EQ(rtxDecBit(&a, &x), 0);
      ASSERT_EQ(DEC_BIT(&b, &y), 0);
      ASSERT_EQ(x, y) << i;
      // The cursor is compared after every bit, not just at the end, so a difference in how the
      // two step over the byte boundary is caught where it happens.
      ASSERT_EQ(a.buf().byteIndex, b.buf().byteIndex);
      ASSERT_EQ(a.buf().bitOffset, b.buf().bitOffset);
   }
}

TEST(BitDecode, PeekBitDoesNotMove)
{
   ZQOCTET in[1] = {0x01};
   Ctxt ctx;
   ASSERT_EQ(rtxInitContextBuffer(&ctx, in, 1), 0);
   ASSERT_EQ(rtxMoveBitCursor(&ctx, 7), 0);
   ZQBOOL a = 0, b = 0;
   EXPECT_EQ(rtxPeekBit(&ctx, &a), 0);
   EXPECT_EQ(rtxPeekBit(&ctx, &b), 0);
   EXPECT_EQ(a, 1);
   EXPECT_EQ(b, 1);
   EXPECT_CURSOR(ctx, 0, 1);
}

TEST(BitCursor, MovesOutsideStreamMode)
{
   ZQOCTET in[2] = {0, 0};
   Ctxt ctx;
   ASSERT_EQ(rtxInitContextBuffer(&ctx, in, 2), 0);
   // A move to before the start is refused and the cursor stays, whereas a move past the end,
   // tested below, fails but is carried out.
   EXPECT_EQ(rtxMoveBitCursor(&ctx, -1), RTXERR_END_OF_BUFFER);
   EXPECT_CURSOR(ctx, 0, 8);
   EXPECT_EQ(rtxMoveBitCursor(&ctx, 13), 0);
   EXPECT_CURSOR(ctx, 1, 3);
   EXPECT_EQ(rtxMoveBitCursor(&ctx, -6), 0);
   EXPECT_CURSOR(ctx, 0, 1);
   EXPECT_EQ(rtxMoveBitCursor(&ctx, 9), 0);      // exactly the end
   EXPECT_CURSOR(ctx, 2, 8);
   // Only the refused first move has been recorded; stopping exactly at the end is no error.
   EXPECT_EQ(rtxErrGetErrorCnt(&ctx), 1u);
   EXPECT_EQ(rtxMoveBitCursor(&ctx, 1), RTXERR_END_OF_BUFFER);
   EXPECT_CURSOR(ctx, 2, 7);                     // moved all the same
   ZQBOOL bit;
   EXPECT_EQ(DEC_BIT(&ctx, &bit), RTXERR_END_OF_BUFFER);
   // Moving back works from beyond the end too: bit 17 less 17 is the start.
   EXPECT_EQ(rtxMoveBitCursor(&ctx, -17), 0);
   EXPECT_CURSOR(ctx, 0, 8);
}

TEST(BitCursor, NothingReadOrWrittenAtACursorMovedPastTheEnd)
{
   // A heap block of exactly two bytes: the sanitizers see any overrun.
   std::vector<ZQOCTET> block(2, 0x11);
   const ZQOCTET src[4] = {0xFF, 0xFF, 0xFF, 0xFF};
   // These put the cursor inside the first byte after the block, at the start of the second and
   // inside the second. At bit 20 a 3-bit field would fit in what is left of its byte, so even a
   // field that crosses no boundary needs the end check.
   for (int d : {16 + 4, 16 + 8, 16 + 13}) {
      SCOPED_TRACE(d);
      Ctxt ctx;
      ASSERT_EQ(rtxInitContextBuffer(&ctx, block.data(), 2), 0);
      EXPECT_EQ(rtxMoveBitCursor(&ctx, d), RTXERR_END_OF_BUFFER);
      ZQBOOL bit;
      ZQUINT32 v;
      ZQOCTET arr[4];
      // For the encoders any negative status will do; the decoders must report END_OF_BUFFER
      // exactly.
      EXPECT_LT(rtxEncBit(&ctx, 1), 0);
      EXPECT_LT(rtxEncBits(&ctx, 5, 3), 0);
      // The parentheses keep a function-like macro of this name from expanding, so the function
      // itself is called.
      EXPECT_LT((rtxEncBits)(&ctx, 5, 3), 0);
      EXPECT_LT(rtxEncBitsFromByteArray(&ctx, src, 3), 0);
      EXPECT_LT(rtxEncBitsFromByteArray(&ctx, src, 30), 0);
      EXPECT_LT(rtxCopyBits(&ctx, src, 9, 5), 0);
      EXPECT_EQ(rtxDecBit(&ctx, &bit), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(DEC_BIT(&ctx, &bit), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(rtxDecBits(&ctx, &v, 3), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(rtxDecBitsToByteArray(&ctx, arr, 4, 3), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(rtxDecBitsToByteArray(&ctx, arr, 4, 30), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(rtxPeekBit(&ctx, &bit), RTXERR_END_OF_BUFFER);
      EXPECT_EQ(block[0], 0x11);
      EXPECT_EQ(block[1], 0x11);
   }
}

TEST(BitCursor, ForwardMovesInStreamModeLandOnTheTargetBit)
{
   std::vector<ZQOCTET> msg(5000);
   for (size_t i = 0; i < msg.size(); i++) msg[i] = (ZQOCTET)(i * 73 + 29);
   // Expected bit at absolute position p, counted from the most significant bit of each byte.
   auto bitAt = [&](size_t p) { return (msg[p / 8] >> (7 - p % 8)) & 1; };
   // From 3 bits in: a target in the current byte, later in the buffer,
   // just past the buffered data and far beyond it; also while a position
   // held by rtxMarkPos keeps the buffered bytes.
   for (bool marked : {false, true})
   for (int d : {2, 5, 6, 100, 7000, 8189, 8190, 30000}) {
      SCOPED_TRACE(d);
      SCOPED_TRACE(marked);
      Ctxt ctx;
      TrickleReader r;
      r.data = msg;
      r.maxChunk = 4096;
      ASSERT_EQ(attachTrickleReader(&ctx, &r), 0);
      ZQUINT32 v;
      ASSERT_EQ(rtxDecBits(&ctx, &v, 3), 0);
      if (marked) {
         ZQUINT32 pos;
         ASSERT_EQ(rtxMarkPos(&ctx, &pos), 0);
         // Makes sure the mark is really in force, or the marked pass would only repeat the
         // unmarked one.
         ASSERT_NE(ctx.c.pStream->flags & RTXSTRMF_POSMARKED, 0u);
      }
      ASSERT_EQ(rtxMoveBitCursor(&ctx, d), 0);
      EXPECT_EQ(rtxCtxtGetBitOffset(&ctx), 3u + d);
      ZQBOOL bit;
      ASSERT_EQ(rtxDecBit(&ctx, &bit), 0);
      EXPECT_EQ(bit, bitAt(3 + d));
      ASSERT_EQ(rtxDecBits(&ctx, &v, 20), 0);
      // One bit was read at 3 + d, so the 20-bit field starts at 4 + d and its top bit is the one
      // there.
      EXPECT_EQ(v >> 19, (ZQUINT32)bitAt(4 + d));
   }
}

TEST(BitCursor, BackwardMoveInStreamModeStopsAtTheBufferStart)
{
   std::vector<ZQOCTET> msg(3000, 0x5A);
   Ctxt ctx;
   TrickleReader r;
   r.data = msg;
   ASSERT_EQ(attachTrickleReader(&ctx, &r), 0);
   ZQOCTET skip[2001];
   ASSERT_EQ(rtxDecBitsToByteArray(&ctx, skip, sizeof skip, 8 * 2000 + 3), 0);
   // Bits between the start of the stream buffer and the cursor, which is as far back as a move
   // can go. One bit more is refused without moving; exactly this many is accepted.
   ZQUINT32 inBuf = ctx.buf().byteIndex * 8 + 8 - ctx.buf().bitOffset;
   ZQUINT32 at = rtxCtxtGetBitOffset(&ctx);
   EXPECT_EQ(rtxMoveBitCursor(&ctx, -(int)inBuf - 1), RTXERR_END_OF_BUFFER);
   EXPECT_EQ(rtxCtxtGetBitOffset(&ctx), at);
   EXPECT_EQ(rtxMoveBitCursor(&ctx, -(int)inBuf), 0);
   EXPECT_EQ(rtxCtxtGetBitOffset(&ctx), at - inBuf);
}

// ---- bit array growth -----------------------------------------------------

TEST(BitBounds, GrowsByHalfWithinThePreferredLimit)
{
   Ctxt ctx;
   // size and want are in bytes, need and limit in bits, and a limit of 0 means none. The new size
   // is the old one plus half, cut to the limit, then raised to what is required if that is more.
   struct { ZQSIZE size, need, limit, want; } cases[] = {
      {0, 1, 0, 32},          // empty: at least 32 bytes
      {40, 328, 0, 60},       // 41 bytes needed: 40 + 20
      {40, 328, 384, 48},     // bounded by the limit's 48 bytes
      {40, 328, 16, 41},      // never below what is required
      {40, 2000, 0, 250},     // growth by half is not enough
      {40, 320, 0, 40},       // fits: unchanged
   };
   for (auto& c : cases) {
      SCOPED_TRACE(c.need);
      ZQOCTET* bits = nullptr;
      ZQSIZE size = c.size;
      if (c.size) {
         bits = (ZQOCTET*)rtxMemHeapAlloc(&ctx, c.size);
         // Nonzero bytes, so that lost contents and the zeroed new part can be told apart.
         for (ZQSIZE i = 0; i < c.size; i++) bits[i] = (ZQOCTET)(i + 1);
      }
      // Kept to show that an array which is large enough is not moved.
      ZQOCTET* old = bits;
      ASSERT_EQ(rtxCheckBitBounds(&ctx, &bits, &size, c.need, c.limit), 0);
      EXPECT_EQ(size, c.want);
      if (c.want == c.size) { EXPECT_EQ(bits, old); }
      for (ZQSIZE i = 0; i < c.size; i++) { ASSERT_EQ(bits[i], (ZQOCTET)(i + 1)); }
      for (ZQSIZE i = c.size; i < size; i++) { ASSERT_EQ(bits[i], 0); }
      rtxMemHeapFreePtr(&ctx, bits);
   }
   // A null array counts as empty whatever size is claimed.
   ZQOCTET* bits = nullptr;
   ZQSIZE size = 100;
   ASSERT_EQ(rtxCheckBitBounds(&ctx, &bits, &size, 8, 0), 0);
   EXPECT_EQ(size, 32u);
   EXPECT_NE(bits, nullptr);
}

// Lets the test choose when allocation fails; it is a global because a plain function pointer
// carries no state. It must be false while the context and the first array are set up.
bool g_failAlloc = false;
void* failingMalloc(size_t n) { return g_failAlloc ? nullptr : malloc(n); }

TEST(BitBounds, NoMemoryLeavesTheArray)
{
   ZQCTXT c;
   ASSERT_EQ(rtxInitContextExt(&c, failingMalloc, realloc, free), 0);
   ZQOCTET* bits = nullptr;
   ZQSIZE size = 0;
   ASSERT_EQ(rtxCheckBitBounds(&c, &bits, &size, 8, 0), 0);
   ZQOCTET* old = bits;
   bits[0] = 0x42;
   g_failAlloc = true;
   // The failed growth must leave pointer, size and contents as they were, so the caller still
   // owns a usable array. The status is returned without being recorded in the context.
   EXPECT_EQ(rtxCheckBitBounds(&c, &bits, &size, 800000, 0), RTXERR_NO_MEMORY);
   g_failAlloc = false;
   EXPECT_EQ(bits, old);
   EXPECT_EQ(size, 32u);
   EXPECT_EQ(bits[0], 0x42);
   EXPECT_EQ(rtxErrGetErrorCnt(&c), 0u);
   // This context is a plain ZQCTXT set up with its own allocator, so it has to be freed by hand.
   rtxFreeContext(&c);
}

}  // namespace
