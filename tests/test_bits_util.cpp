// Bit-array utilities, bit lengths and integer size helpers.
#include <gtest/gtest.h>

#include "rtx.h"

#include <vector>

namespace {

// Bits are numbered from the top of byte 0, so bit 11 is 0x10 in byte 1. The result is the bit's
// old state as a mask in its byte, not 0 or 1.
TEST(BitArray, SetClearTestReturnPreviousState)
{
   ZQOCTET bits[2] = {0, 0};
   EXPECT_EQ(rtxSetBit(bits, 12, 0), 0);
   EXPECT_EQ(bits[0], 0x80);
   EXPECT_NE(rtxSetBit(bits, 12, 0), 0);
   EXPECT_EQ(rtxSetBit(bits, 12, 11), 0);
   EXPECT_EQ(bits[1], 0x10);
   EXPECT_EQ(rtxTestBit(bits, 12, 11), 0x10);
   EXPECT_EQ(rtxTestBit(bits, 12, 10), 0);
   EXPECT_EQ(rtxClearBit(bits, 12, 11), 0x10);
   EXPECT_EQ(rtxClearBit(bits, 12, 11), 0);
   EXPECT_EQ(bits[1], 0);

   // Index equal to the length is out of range and touches nothing.
   bits[1] = 0x08;
   EXPECT_EQ(rtxSetBit(bits, 12, 12), RTXERR_OUT_OF_BOUNDS);
   EXPECT_EQ(rtxClearBit(bits, 12, 12), RTXERR_OUT_OF_BOUNDS);
   // Bit 12 is the 0x08 set above, so a test that ignored the length would return it. Out of range
   // reads as 0 here, while set and clear return an error.
   EXPECT_EQ(rtxTestBit(bits, 12, 12), 0);
   EXPECT_EQ(bits[1], 0x08);
}

// The length is exclusive, and -1 means that no bit below it is set, which includes length 0.
TEST(BitArray, LastBitSetScansBelowTheLength)
{
   std::vector<ZQOCTET> bits(5, 0);
   EXPECT_EQ(rtxLastBitSet(bits.data(), 40), -1);
   EXPECT_EQ(rtxLastBitSet(bits.data(), 0), -1);
   bits[0] = 0x80;
   EXPECT_EQ(rtxLastBitSet(bits.data(), 40), 0);
   bits[2] = 0x24;                      // bits 18 and 21
   EXPECT_EQ(rtxLastBitSet(bits.data(), 40), 21);
   EXPECT_EQ(rtxLastBitSet(bits.data(), 21), 18);   // bit 21 is beyond
   // Bits 16 and 17 are clear, so the scan must mask off the rest of byte 2 and go back over the
   // empty byte 1 to bit 0.
   EXPECT_EQ(rtxLastBitSet(bits.data(), 18), 0);
   bits[4] = 0x01;
   EXPECT_EQ(rtxLastBitSet(bits.data(), 40), 39);
   EXPECT_EQ(rtxLastBitSet(bits.data(), 39), 21);
}

TEST(BitArray, SetBitFlags)
{
   // TRUE ors the mask in and FALSE clears its bits; the bits outside 0x30 stay.
   EXPECT_EQ(rtxSetBitFlags(0x0F, 0x30, TRUE), 0x3Fu);
   EXPECT_EQ(rtxSetBitFlags(0x3F, 0x30, FALSE), 0x0Fu);
}

TEST(BitLength, OneFunctionUnderTwoNames)
{
   // The length is the index of the highest set bit plus one, and 0 for zero.
   struct { ZQUINT32 v, bits; } cases[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {255, 8}, {256, 9},
      {0x7FFFFFFFu, 31}, {0x80000000u, 32}, {0xFFFFFFFFu, 32}};
   for (auto& c : cases) {
      EXPECT_EQ(rtxGetBitCount(c.v), c.bits) << c.v;
      EXPECT_EQ(rtxUInt32BitLen(c.v), c.bits) << c.v;
   }
   // Equal results are not enough: a separate wrapper would have its own address and fail here.
   EXPECT_EQ((void*)&rtxUInt32BitLen, (void*)&rtxGetBitCount);
}

TEST(IntSize, IdentByteCounts)
{
   // Each byte carries 7 bits, so the count steps up at 2^7, 2^14, 2^21 and 2^28; zero still takes
   // one byte.
   struct { ZQUINT64 v; ZQUINT32 n32, n64; } cases[] = {
      {0, 1, 1}, {127, 1, 1}, {128, 2, 2}, {16383, 2, 2}, {16384, 3, 3},
      {(1u << 21) - 1, 3, 3}, {1u << 21, 4, 4}, {(1u << 28) - 1, 4, 4},
      {1u << 28, 5, 5}, {0xFFFFFFFFu, 5, 5}};
   for (auto& c : cases) {
      EXPECT_EQ(rtxGetIdentByteCount((ZQUINT32)c.v), c.n32) << c.v;
      EXPECT_EQ(rtxGetIdent64ByteCount(c.v), c.n64) << c.v;
   }
   // Nine bytes carry 63 bits, so 2^63 is the first value to need ten.
   struct { ZQUINT64 v; ZQUINT32 n; } big[] = {
      {(1ull << 35) - 1, 5}, {1ull << 35, 6}, {(1ull << 42) - 1, 6},
      {1ull << 42, 7}, {1ull << 49, 8}, {1ull << 56, 9},
      {(1ull << 63) - 1, 9}, {1ull << 63, 10}, {~0ull, 10}};
   for (auto& c : big) EXPECT_EQ(rtxGetIdent64ByteCount(c.v), c.n) << c.v;
}

TEST(IntSize, TwosComplementByteCount)
{
   // The sign bit must fit too: 128 takes two bytes because 0x80 alone means -128, which itself
   // fits in one.
   struct { ZQINT32 v; ZQUINT32 n; } cases[] = {
      {0, 1}, {127, 1}, {128, 2}, {-128, 1}, {-129, 2}, {32767, 2},
      {32768, 3}, {-32768, 2}, {-32769, 3}, {(1 << 23) - 1, 3}, {1 << 23, 4},
      {-(1 << 23), 3}, {-(1 << 23) - 1, 4}, {0x7FFFFFFF, 4}, {INT32_MIN, 4}};
   for (auto& c : cases) EXPECT_EQ(rtxIntByteCount(c.v), c.n) << c.v;
}

TEST(IntSize, OctetAndUInt64BitLengths)
{
   // Counts from the top bit down to the lowest set one: 0x0C ends at 0x04, the sixth bit. The
   // 64-bit function below measures from the other end.
   struct { ZQOCTET v; ZQUINT32 n; } oct[] = {
      {0, 0}, {0x80, 1}, {0x40, 2}, {0xC0, 2}, {0x0C, 6}, {0x0A, 7},
      {0x01, 8}, {0xFF, 8}, {0x10, 4}};
   for (auto& c : oct) EXPECT_EQ(rtxOctetBitLen(c.v), c.n) << int(c.v);

   struct { ZQUINT64 v; ZQUINT32 n; } u64[] = {
      {0, 0}, {1, 1}, {0xFFFFFFFFu, 32}, {1ull << 32, 33}, {~0ull, 64}};
   for (auto& c : u64) EXPECT_EQ(rtxUInt64BitLen(c.v), c.n) << c.v;
}

TEST(IntSize, Log2CeilAndFloor)
{
   // The ceiling is at least 1, even for 0 and 1, and the floor of 0 is 0. Otherwise they differ
   // by one except at powers of two: 1025 gives 11 and 10, 1024 gives 10 twice.
   struct { ZQUINT32 v, ceil, floor; } cases[] = {
      {0, 1, 0}, {1, 1, 0}, {2, 1, 1}, {3, 2, 1}, {4, 2, 2}, {5, 3, 2},
      {1024, 10, 10}, {1025, 11, 10}, {0x80000000u, 31, 31},
      {0x80000001u, 32, 31}, {0xFFFFFFFFu, 32, 31}};
   for (auto& c : cases) {
      EXPECT_EQ(rtxLog2Ceil(c.v), c.ceil) << c.v;
      EXPECT_EQ(rtxLog2Floor(c.v), c.floor) << c.v;
   }
}

}  // namespace
