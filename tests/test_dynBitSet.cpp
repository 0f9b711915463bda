// Bit set: growth and limits, the bits-in-use rules, inserting bits, copy,
// printing, assertions and failed allocations; a random run against a
// vector<bool>.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ctxTest.h"
#include "deathcapture.h"
#include "rtx.h"
#include "scopedCtxt.h"
#include "stdoutcapture.h"

namespace {

std::string bits(const ZQRTDynBitSet& s) {
   std::string out;
   // Reads only the bits in use, with bit 0 first, so trailing zeros do not show: a set with just
   // bit 3 gives 0001, and an empty set gives an empty text.
   for (ZQUINT32 i = 0; i < s.maxbit; i++) out += rtxDynBitSetTestBit(&s, i) ? '1' : '0';
   return out;
}

// Sets the bits of a 0/1 text from bit 0 on.
void load(ZQCTXT* pctxt, ZQRTDynBitSet* s, const std::string& text) {
   // Clearing a bit past the last set one does not extend the set. A text has to end in 1 for
   // bits() to give it back unchanged.
   for (size_t i = 0; i < text.size(); i++)
      ASSERT_EQ(rtxDynBitSetSetBitToValue(pctxt, s, (ZQUINT32)i, text[i] == '1'), 0);
}

} // namespace

TEST(DynBitSet, GrowthAndLimits) {
   Ctxt ctxt;
   ZQRTDynBitSet s;
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 0), 0);
   // An increment of 0 selects 16 bytes, and that many are allocated at once though no bit is in
   // use yet.
   EXPECT_EQ(s.incr, 16);
   EXPECT_EQ(s.nbytes, 16);
   EXPECT_EQ(s.maxbit, 0);
   // Bit set -> bytes allocated and bits in use afterwards.
   struct { ZQUINT32 bit; int stat; ZQUINT16 nbytes, maxbit; } steps[] = {
      { 127, 0, 16, 128 },
      { 128, 0, 32, 129 },
      { 200, 0, 32, 201 },
      { 256, 0, 48, 257 },
      { 10, 0, 48, 257 },
      { 65534, 0, 8192, 65535 },               // the highest bit that fits
      { 65535, RTXERR_OUT_OF_BOUNDS, 8192, 65535 },  // bits in use would wrap
      { 65536, RTXERR_OUT_OF_BOUNDS, 8192, 65535 },
      { 0xFFFFFFFFu, RTXERR_OUT_OF_BOUNDS, 8192, 65535 },
   };
   // The steps build on each other in one set. Bit 128 is in byte 16, so 16 bytes grow to 32. Bit
   // 256 is in byte 32 and needs 48. Bit 65534 is in byte 8191 and needs 8192. The bits in use are
   // the highest set bit plus one, held in 16 bits, so bit 65535 would need 65536.
   for (const auto& st : steps) {
      EXPECT_EQ(rtxDynBitSetSetBit(&ctxt, &s, st.bit), st.stat) << st.bit;
      EXPECT_EQ(s.nbytes, st.nbytes) << st.bit;
      EXPECT_EQ(s.maxbit, st.maxbit) << st.bit;
   }
   EXPECT_EQ(rtxErrGetLastError(&ctxt), RTXERR_OUT_OF_BOUNDS);
   EXPECT_TRUE(rtxDynBitSetTestBit(&s, 65534));
   EXPECT_FALSE(rtxDynBitSetTestBit(&s, 65533));
   EXPECT_FALSE(rtxDynBitSetTestBit(&s, 65535));
   EXPECT_EQ(s.data[16], 0x80);   // bit 128: 0x80 of byte 16
   EXPECT_EQ(s.data[25], 0x80);   // bit 200
   // Bits count from the top of each byte: bit b is 0x80 >> (b % 8) in byte b / 8. For bit 10 that
   // is byte 1 and 0x80 >> 2 = 0x20.
   EXPECT_EQ(s.data[1], 0x20);    // bit 10
   EXPECT_EQ(rtxDynBitSetFree(&ctxt, &s), 0);
   EXPECT_EQ(s.nbytes, 0);
   EXPECT_EQ(s.maxbit, 0);
   EXPECT_EQ(s.data, nullptr);
   // A freed set grows again from nothing.
   ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &s, 3), 0);
   EXPECT_EQ(bits(s), "0001");

   ZQRTDynBitSet big;
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &big, 60000), 0);
   ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &big, 65534), 0);
   // Byte 8191 lies within the first 60000, so even the highest bit needs no growth. A second
   // increment of this size would not fit the 16-bit byte count.
   EXPECT_EQ(big.nbytes, 60000);
   rtxDynBitSetFree(&ctxt, &big);
}

TEST(DynBitSet, BitsInUseFollowTheHighestSetBit) {
   Ctxt ctxt;
   // Bits set, then bits cleared -> bits in use and the bits.
   struct { std::vector<ZQUINT32> set, clear; ZQUINT16 maxbit; const char* text; } cases[] = {
      { { 5 }, { 5 }, 0, "" },
      { { 3, 10 }, { 10 }, 4, "0001" },
      { { 3, 10 }, { 3 }, 11, "00000000001" },
      { { 0, 8, 9 }, { 9, 8 }, 1, "1" },
      { { 7, 100 }, { 100 }, 8, "00000001" },
      { { 4 }, { 200, 2 }, 5, "00001" },   // beyond the bytes, below: nothing
   };
   for (const auto& c : cases) {
      ZQRTDynBitSet s;
      ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 0), 0);
      for (ZQUINT32 b : c.set) ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &s, b), 0);
      // Clearing the top bit moves the end down to the next bit still set: with 3 and 10 set,
      // clearing 10 leaves 4 bits in use. Clearing a lower bit leaves the end where it is, and
      // clearing the last one leaves 0.
      for (ZQUINT32 b : c.clear) EXPECT_EQ(rtxDynBitSetClearBit(&s, b), 0);
      EXPECT_EQ(s.maxbit, c.maxbit) << c.text;
      EXPECT_EQ(bits(s), c.text);
      rtxDynBitSetFree(&ctxt, &s);
   }
}

TEST(DynBitSet, InsertBit) {
   Ctxt ctxt;
   // Bits from the given position on move up by one and the new value takes the gap. Position 1 in
   // 101 keeps the first 1, puts in 0 and shifts 01 behind it, giving 1001. From the end on there
   // is nothing to shift.
   struct { const char* before; ZQUINT32 at; bool value; const char* after; } cases[] = {
      { "101", 0, true, "1101" },
      { "101", 1, false, "1001" },
      { "101", 3, true, "1011" },       // at the end: a plain set
      { "101", 6, false, "101" },       // beyond: a plain clear
      { "101", 5, true, "101001" },
      { "0000000110000001", 7, true, "00000001110000001" },   // across bytes
      { "0000000100000001", 8, false, "00000001000000001" },
   };
   for (const auto& c : cases) {
      ZQRTDynBitSet s;
      ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 0), 0);
      load(&ctxt, &s, c.before);
      ASSERT_EQ(rtxDynBitSetInsertBit(&ctxt, &s, c.at, c.value), 0);
      EXPECT_EQ(bits(s), c.after) << c.before << " at " << c.at;
      rtxDynBitSetFree(&ctxt, &s);
   }
   // A full set grows by its increment first.
   ZQRTDynBitSet s;
   // With an increment of one byte, eight bits fill the set exactly. The insert pushes bit 7 to
   // bit 8, so the second byte must exist before anything is shifted.
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 1), 0);
   load(&ctxt, &s, "10000001");
   EXPECT_EQ(s.nbytes, 1);
   ASSERT_EQ(rtxDynBitSetInsertBit(&ctxt, &s, 0, false), 0);
   EXPECT_EQ(s.nbytes, 2);
   EXPECT_EQ(bits(s), "010000001");
   rtxDynBitSetFree(&ctxt, &s);
}

TEST(DynBitSet, RandomAgainstAVectorOfBool) {
   const unsigned seed = 4242;
   SCOPED_TRACE("seed " + std::to_string(seed));
   std::mt19937 rng(seed);
   Ctxt ctxt;
   ZQRTDynBitSet s;
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 3), 0);
   std::vector<bool> model;
   // The model drops trailing zeros after each step, as the set does, so its size can be compared
   // with the bits in use.
   auto trim = [&] { while (!model.empty() && !model.back()) model.pop_back(); };
   for (int step = 0; step < 4000; step++) {
      ZQUINT32 n = rng() % 700;
      bool v = rng() % 2;
      switch (rng() % 3) {
      case 0:
         ASSERT_EQ(rtxDynBitSetSetBitToValue(&ctxt, &s, n, v), 0);
         // Only a 1 past the end makes the model longer. A 0 there changes nothing, just as in the
         // set.
         if (v && n >= model.size()) model.resize(n + 1);
         if (n < model.size()) model[n] = v;
         break;
      case 1:
         // Inserting is skipped above 600 bits, and positions stay below 700, so the bits in use
         // cannot pass 700 and no step comes near the size limit.
         if (model.size() > 600) break;
         ASSERT_EQ(rtxDynBitSetInsertBit(&ctxt, &s, n, v), 0);
         if (n < model.size()) model.insert(model.begin() + n, v);
         else if (v) { model.resize(n + 1); model[n] = true; }
         break;
      default:
         EXPECT_EQ(rtxDynBitSetClearBit(&s, n), 0);
         if (n < model.size()) model[n] = false;
      }
      trim();
      ASSERT_EQ(s.maxbit, model.size()) << "step " << step;
      // The set grows in whole increments, so the byte count must remain a multiple of 3.
      ASSERT_EQ(s.nbytes % 3, 0);
   }
   std::string want;
   for (bool b : model) want += b ? '1' : '0';
   EXPECT_EQ(bits(s), want);
   rtxDynBitSetFree(&ctxt, &s);
}

TEST(DynBitSet, CopyAndPrint) {
   Ctxt ctxt;
   ZQRTDynBitSet a, b;
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &a, 4), 0);
   load(&ctxt, &a, "0110001");
   // The target is not initialised first: the copy fills in all its fields and gives it bytes of
   // its own. The change to a further down must therefore not show in b.
   ASSERT_EQ(rtxDynBitSetCopy(&ctxt, &a, &b), 0);
   EXPECT_NE(b.data, a.data);
   EXPECT_EQ(b.nbytes, a.nbytes);
   EXPECT_EQ(b.incr, a.incr);
   EXPECT_EQ(bits(b), "0110001");
   rtxDynBitSetClearBit(&a, 1);
   EXPECT_EQ(bits(b), "0110001");

   StdoutCapture out;
   rtxDynBitSetPrint(&b, "flags");
   rtxDynBitSetPrint(&b, nullptr);
   rtxDynBitSetFree(&ctxt, &a);
   // Free leaves a cleared set, which prints as a name with no bits. This is the last line of the
   // expected output.
   rtxDynBitSetPrint(&a, "none");
   EXPECT_EQ(out.take(), "flags = 0110001\n0110001\nnone = \n");
   rtxDynBitSetFree(&ctxt, &b);
}

TEST(DynBitSet, NullSetsAreAssertions) {
   Ctxt ctxt;
   ZQRTDynBitSet s;
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 0), 0);
   struct { std::function<void()> call; const char* cond; } cases[] = {
      { [&] { rtxDynBitSetInit(&ctxt, nullptr, 0); }, "0 != pbitset" },
      { [&] { rtxDynBitSetCopy(&ctxt, nullptr, &s); }, "0 != pSrcBitSet" },
      { [&] { rtxDynBitSetCopy(&ctxt, &s, nullptr); }, "0 != pDestBitSet" },
   };
   for (const auto& c : cases) {
      DeathResult r = runToDeath(c.call);
      EXPECT_TRUE(r.exited);
      EXPECT_EQ(r.status, 255);
      // A search backwards from position 0 can match only at the start, so this tests that the
      // output begins with the message. The line number after it is left open, so edits to the
      // source do not break the test.
      EXPECT_EQ(r.out.rfind(std::string("Run-time assertion '") + c.cond + "' failed.  Line ", 0), 0u)
         << r.out;
      EXPECT_NE(r.out.find("rtxDynBitSet.cpp\n"), std::string::npos) << r.out;
   }
   rtxDynBitSetFree(&ctxt, &s);
}

TEST(DynBitSet, HeapFreedUnderTheSet) {
   // The bytes went with the heap: Free only clears the set, which then
   // grows again from nothing.
   Ctxt ctxt;
   ZQRTDynBitSet s;
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 0), 0);
   ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &s, 300), 0);
   // This drops all the heap's blocks, so the data pointer in the set is stale from here on. Free
   // must clear it without passing it back to the heap.
   rtxMemFree(&ctxt);
   EXPECT_EQ(rtxDynBitSetFree(&ctxt, &s), 0);
   EXPECT_EQ(s.data, nullptr);
   EXPECT_EQ(s.nbytes, 0);
   EXPECT_EQ(s.maxbit, 0);
   ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &s, 2), 0);
   EXPECT_EQ(bits(s), "001");
   EXPECT_EQ(rtxDynBitSetFree(nullptr, &s), RTXERR_NULL_POINTER);   // no heap to free to
   EXPECT_EQ(s.data, nullptr);
}

// A context on the counting allocator: every block back at the end.
class DynBitSetAlloc : public ctxtest::CtxFixture {};

TEST_F(DynBitSetAlloc, FailedAllocationKeepsTheBits) {
   using namespace ctxtest;
   // Bits 0 and 63 fill 8 bytes; any growth needs a larger heap element.
   ZQRTDynBitSet s, copy;
   ASSERT_EQ(rtxDynBitSetInit(&ctxt, &s, 8), 0);
   ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &s, 0), 0);
   ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &s, 63), 0);
   const std::string held = bits(s);
   ASSERT_TRUE(exhaustHeap(&ctxt));
   // Bit 64 needs a ninth byte. The insert after it needs one too, because it would push bit 63 up
   // to 64. Both must fail before any bit is changed.
   EXPECT_EQ(rtxDynBitSetSetBit(&ctxt, &s, 64), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxDynBitSetInsertBit(&ctxt, &s, 0, true), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxErrGetLastError(&ctxt), RTXERR_NO_MEMORY);
   EXPECT_EQ(bits(s), held);
   EXPECT_EQ(s.nbytes, 8);
   // A marker value: a failed copy must leave the target as it was, so the 9 has to survive.
   copy.nbytes = 9;
   EXPECT_EQ(rtxDynBitSetCopy(&ctxt, &s, &copy), RTXERR_NO_MEMORY);
   EXPECT_EQ(copy.nbytes, 9);
   ZQRTDynBitSet none;
   EXPECT_EQ(rtxDynBitSetInit(&ctxt, &none, 0), RTXERR_NO_MEMORY);
   // Even when its first allocation fails, Init leaves an empty set in a valid state. It can be
   // tested, and it grows from nothing once memory is available again.
   EXPECT_EQ(none.nbytes, 0);
   EXPECT_FALSE(rtxDynBitSetTestBit(&none, 0));
   g_fail = false;
   ASSERT_EQ(rtxDynBitSetSetBit(&ctxt, &none, 2), 0);
   EXPECT_EQ(bits(none), "001");
   ASSERT_EQ(rtxDynBitSetInsertBit(&ctxt, &s, 0, true), 0);
   // The insert that failed before now succeeds, with all 64 held bits moved up by one. 65 bits
   // need nine bytes, so the set grows by its increment from 8 to 16.
   EXPECT_EQ(bits(s), "1" + held);
   EXPECT_EQ(s.nbytes, 16);
}
