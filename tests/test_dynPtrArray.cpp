// Pointer array: growth from the initial capacity, the 16-bit limit and
// failed allocations, which must keep what the array holds.
#include <gtest/gtest.h>

#include <string.h>

#include "ctxTest.h"
#include "rtx.h"
#include "scopedCtxt.h"

namespace {
char kSlots[70000];
void* P(unsigned i) { return &kSlots[i]; }
} // namespace

TEST(DynPtrArray, GrowthFromTheInitialCapacity) {
   Ctxt ctxt;
   // Capacity after each append, from the initial capacity given.
   struct { ZQUINT16 init; ZQUINT16 start; std::vector<ZQUINT16> capAfter; } cases[] = {
      { 0, 4, { 4, 4, 4, 4, 8, 8, 8, 8, 16 } },
      { 3, 3, { 3, 3, 3, 6, 6, 6, 12 } },
      { 1, 1, { 1, 2, 4, 4, 8 } },
   };
   for (const auto& c : cases) {
      ZQRTDynPtrArray arr;
      ASSERT_EQ(rtxDynPtrArrayInit(&ctxt, &arr, c.init), 0);
      EXPECT_EQ(arr.capacity, c.start);
      EXPECT_EQ(arr.count, 0);
      for (size_t i = 0; i < c.capAfter.size(); i++) {
         ASSERT_EQ(rtxDynPtrArrayAppend(&ctxt, &arr, P((unsigned)i)), 0);
         EXPECT_EQ(arr.capacity, c.capAfter[i]) << "init " << c.init << " append " << i;
      }
      for (size_t i = 0; i < c.capAfter.size(); i++) EXPECT_EQ(arr.data[i], P((unsigned)i));
      EXPECT_EQ(arr.count, c.capAfter.size());
   }
   EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);
}

TEST(DynPtrArray, TheSixteenBitLimitIsAStatus) {
   Ctxt ctxt;
   ZQRTDynPtrArray arr;
   ASSERT_EQ(rtxDynPtrArrayInit(&ctxt, &arr, 0), 0);
   for (unsigned i = 0; i < 65535; i++) ASSERT_EQ(rtxDynPtrArrayAppend(&ctxt, &arr, P(i)), 0);
   // Doubling stops at the largest 16-bit capacity instead of wrapping.
   EXPECT_EQ(arr.capacity, 65535);
   EXPECT_EQ(arr.count, 65535);
   EXPECT_EQ(rtxDynPtrArrayAppend(&ctxt, &arr, P(65535)), RTXERR_OUT_OF_BOUNDS);
   EXPECT_EQ(rtxErrGetLastError(&ctxt), RTXERR_OUT_OF_BOUNDS);
   EXPECT_STREQ(ctxt.c.errInfo.list.tail
                   ? static_cast<ZQRTErrInfo*>(ctxt.c.errInfo.list.tail->data)->stack[0].module
                   : "", "rtxsrc/rtxDynPtrArray");
   EXPECT_EQ(arr.count, 65535);
   EXPECT_EQ(arr.capacity, 65535);
   for (unsigned i = 0; i < 65535; i += 4099) EXPECT_EQ(arr.data[i], P(i));
   EXPECT_EQ(arr.data[65534], P(65534));
}

// A context on the counting allocator: every block back at the end.
class DynPtrArrayAlloc : public ctxtest::CtxFixture {};

TEST_F(DynPtrArrayAlloc, FailedAllocationKeepsThePointers) {
   using namespace ctxtest;
   ZQRTDynPtrArray arr;
   ASSERT_EQ(rtxDynPtrArrayInit(&ctxt, &arr, 2), 0);
   rtxDynPtrArrayAppend(&ctxt, &arr, P(0));
   rtxDynPtrArrayAppend(&ctxt, &arr, P(1));
   void** before = arr.data;
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(rtxDynPtrArrayAppend(&ctxt, &arr, P(2)), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxErrGetLastError(&ctxt), RTXERR_NO_MEMORY);
   EXPECT_EQ(arr.capacity, 2);
   EXPECT_EQ(arr.count, 2);
   EXPECT_EQ(arr.data, before);
   EXPECT_EQ(arr.data[1], P(1));

   // A failed init leaves no slots; the first append allocates them.
   ZQRTDynPtrArray empty;
   EXPECT_EQ(rtxDynPtrArrayInit(&ctxt, &empty, 8), RTXERR_NO_MEMORY);
   EXPECT_EQ(empty.capacity, 0);
   EXPECT_EQ(empty.count, 0);
   g_fail = false;
   ASSERT_EQ(rtxDynPtrArrayAppend(&ctxt, &empty, P(5)), 0);
   EXPECT_EQ(empty.capacity, 4);
   EXPECT_EQ(empty.data[0], P(5));
   ASSERT_EQ(rtxDynPtrArrayAppend(&ctxt, &arr, P(2)), 0);
   EXPECT_EQ(arr.data[2], P(2));
   EXPECT_EQ(rtxDynPtrArrayAppend(&ctxt, nullptr, P(2)), RTXERR_NULL_POINTER);
   EXPECT_EQ(rtxDynPtrArrayInit(&ctxt, nullptr, 2), RTXERR_NULL_POINTER);
}
