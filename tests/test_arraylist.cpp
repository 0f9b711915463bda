// Array list: segments as they are allocated and freed, shifting inserts
// and removals against a vector model, equality, iteration and failures.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ctxTest.h"
#include "rtx.h"
#include "scopedCtxt.h"

namespace {

int kItems[64];
void* P(int i) { return &kItems[i]; }
using V = std::vector<void*>;

// The items, read by index and segment by segment; checks the segment
// layout: ceil(size / capacity) segments, each one heap block holding the
// node and, right after it, the slots.
V contents(ZQCTXT* pctxt, const ZQRTArrayList& list) {
   V byIndex, bySegment;
   for (ZQUINT32 i = 0; i < list.size; i++) byIndex.push_back(rtxArrayListGetIndexed(&list, i));
   EXPECT_EQ(rtxArrayListGetIndexed(&list, list.size), nullptr);
   const ZQUINT32 cap = list.segmentCapacity;
   EXPECT_EQ(list.segments.count, (list.size + cap - 1) / cap);
   ZQUINT32 i = 0;
   for (ZQRTDListNode* n = list.segments.head; n != nullptr; n = n->next) {
      EXPECT_EQ(n->data, reinterpret_cast<void**>(n) + 3);
      EXPECT_TRUE(rtxMemHeapCheckPtr(pctxt, n));
      for (ZQUINT32 s = 0; s < cap && i < list.size; s++, i++)
         bySegment.push_back(static_cast<void**>(n->data)[s]);
   }
   EXPECT_EQ(byIndex, bySegment);
   return byIndex;
}

} // namespace

TEST(ArrayList, SegmentsAsTheyAreAllocatedAndFreed) {
   Ctxt ctxt;
   ZQRTArrayList list;
   rtxArrayListInit(&list, 2);
   ZQUINT32 idx = 99;
   for (int i = 0; i < 5; i++) {
      ASSERT_EQ(rtxArrayListAdd(&ctxt, &list, P(i), &idx), 0);
      EXPECT_EQ(idx, (ZQUINT32)i);
   }
   EXPECT_EQ(contents(&ctxt, list), (V{ P(0), P(1), P(2), P(3), P(4) }));
   EXPECT_EQ(list.segments.count, 3u);
   EXPECT_EQ(rtxArrayListGetIndexed(&list, 4), P(4));
   EXPECT_EQ(rtxArrayListGetIndexed(&list, 5), nullptr);

   // Removing the last item frees the third segment.
   ZQRTDListNode* third = list.segments.tail;
   ASSERT_EQ(rtxArrayListRemoveIndexed(&ctxt, &list, 4), 0);
   EXPECT_EQ(list.segments.count, 2u);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, third));
   EXPECT_EQ(contents(&ctxt, list), (V{ P(0), P(1), P(2), P(3) }));

   // Inserting at the front of the full list moves every item and adds a
   // segment.
   ASSERT_EQ(rtxArrayListInsert(&ctxt, &list, P(9), 0), 0);
   EXPECT_EQ(contents(&ctxt, list), (V{ P(9), P(0), P(1), P(2), P(3) }));
   EXPECT_EQ(list.segments.count, 3u);

   // Out of range: nothing changes.
   EXPECT_EQ(rtxArrayListInsert(&ctxt, &list, P(8), 6), RTXERR_OUT_OF_BOUNDS);
   EXPECT_EQ(rtxArrayListRemoveIndexed(&ctxt, &list, 5), RTXERR_OUT_OF_BOUNDS);
   EXPECT_EQ(rtxArrayListReplace(&list, P(8), 5), RTXERR_OUT_OF_BOUNDS);
   EXPECT_EQ(contents(&ctxt, list), (V{ P(9), P(0), P(1), P(2), P(3) }));
   // Insert at the size appends; replace stores in place.
   ASSERT_EQ(rtxArrayListInsert(&ctxt, &list, P(8), 5), 0);
   ASSERT_EQ(rtxArrayListReplace(&list, P(7), 2), 0);
   EXPECT_EQ(contents(&ctxt, list), (V{ P(9), P(0), P(7), P(2), P(3), P(8) }));

   // Free gives back every segment once and leaves an empty, usable list.
   std::vector<ZQRTDListNode*> nodes;
   for (ZQRTDListNode* n = list.segments.head; n != nullptr; n = n->next) nodes.push_back(n);
   rtxFreeArrayList(&ctxt, &list);
   for (ZQRTDListNode* n : nodes) EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, n));
   EXPECT_EQ(contents(&ctxt, list), V{});
   ASSERT_EQ(rtxArrayListAdd(&ctxt, &list, P(1), nullptr), 0);
   EXPECT_EQ(contents(&ctxt, list), V{ P(1) });
   rtxFreeArrayList(&ctxt, &list);

   // Null lists and the defaults of a new list.
   EXPECT_EQ(rtxArrayListAdd(&ctxt, nullptr, P(0), nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxArrayListInsert(&ctxt, nullptr, P(0), 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxArrayListRemoveIndexed(&ctxt, nullptr, 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxArrayListReplace(nullptr, P(0), 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxArrayListIndexOf(nullptr, P(0)), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxArrayListGetIndexed(nullptr, 0), nullptr);
   rtxArrayListInit(nullptr, 0);
   rtxFreeArrayList(&ctxt, nullptr);
   rtxArrayListRemove(&ctxt, nullptr, P(0));
   ZQRTArrayList* fresh = rtxNewArrayList(&ctxt, 0);
   ASSERT_NE(fresh, nullptr);
   EXPECT_EQ(fresh->segmentCapacity, 10u);
   EXPECT_EQ(fresh->size, 0u);
   EXPECT_EQ(fresh->itemSize, 0u);
   EXPECT_NE(fresh->equalsFunc, nullptr);
}

TEST(ArrayList, RandomEditsAgainstAVector) {
   for (ZQUINT32 cap : { 1u, 2u, 3u, 10u }) {
      SCOPED_TRACE("capacity " + std::to_string(cap) + ", seed 17");
      std::mt19937 rng(17);
      Ctxt ctxt;
      ZQRTArrayList list;
      rtxArrayListInit(&list, cap);
      V model;
      for (int step = 0; step < 1500; step++) {
         void* item = P((int)(rng() % 64));
         unsigned op = rng() % 10;
         ZQUINT32 at = model.empty() ? 0 : (ZQUINT32)(rng() % (model.size() + 1));
         if (op < 3) {
            ASSERT_EQ(rtxArrayListAdd(&ctxt, &list, item, nullptr), 0);
            model.push_back(item);
         } else if (op < 6) {
            ASSERT_EQ(rtxArrayListInsert(&ctxt, &list, item, at), 0);
            model.insert(model.begin() + at, item);
         } else if (op < 9) {
            int want = at < model.size() ? 0 : RTXERR_OUT_OF_BOUNDS;
            ASSERT_EQ(rtxArrayListRemoveIndexed(&ctxt, &list, at), want);
            if (want == 0) model.erase(model.begin() + at);
         } else if (at < model.size()) {
            ASSERT_EQ(rtxArrayListReplace(&list, item, at), 0);
            model[at] = item;
         }
         ASSERT_EQ(list.size, model.size());
         if (step % 50 == 0) {
            ASSERT_EQ(contents(&ctxt, list), model) << "step " << step;
         }
      }
      EXPECT_EQ(contents(&ctxt, list), model);
      rtxFreeArrayList(&ctxt, &list);
   }
}

TEST(ArrayList, EqualityAndRemoveByValue) {
   Ctxt ctxt;
   ZQRTArrayList list;
   rtxArrayListInit(&list, 2);
   int a = 5, b = 6, sameAsA = 5;
   rtxArrayListAdd(&ctxt, &list, &b, nullptr);
   rtxArrayListAdd(&ctxt, &list, nullptr, nullptr);
   rtxArrayListAdd(&ctxt, &list, &a, nullptr);
   rtxArrayListAdd(&ctxt, &list, &a, nullptr);
   // Item size 0: only the very same pointer matches.
   EXPECT_EQ(rtxArrayListIndexOf(&list, &a), 2);
   EXPECT_EQ(rtxArrayListIndexOf(&list, &sameAsA), -1);
   EXPECT_EQ(rtxArrayListIndexOf(&list, nullptr), 1);
   // With an item size the bytes decide; a null item matches only null.
   list.itemSize = sizeof(int);
   EXPECT_EQ(rtxArrayListIndexOf(&list, &sameAsA), 2);
   int seven = 7;
   EXPECT_EQ(rtxArrayListIndexOf(&list, &seven), -1);
   // Remove takes the first match only; an unmatched value changes nothing.
   rtxArrayListRemove(&ctxt, &list, &sameAsA);
   EXPECT_EQ(contents(&ctxt, list), (V{ &b, nullptr, &a }));
   rtxArrayListRemove(&ctxt, &list, &seven);
   EXPECT_EQ(contents(&ctxt, list), (V{ &b, nullptr, &a }));
   // A caller's equality function sees item, value and item size.
   list.equalsFunc = [](const void* item, const void* value, ZQUINT32 size) -> int {
      return size == sizeof(int) && item != nullptr && *(const int*)item > *(const int*)value;
   };
   int four = 4;
   EXPECT_EQ(rtxArrayListIndexOf(&list, &four), 0);
   rtxFreeArrayList(&ctxt, &list);
}

TEST(ArrayList, Iteration) {
   Ctxt ctxt;
   ZQRTArrayList list;
   rtxArrayListInit(&list, 3);
   for (int i = 0; i < 7; i++) rtxArrayListAdd(&ctxt, &list, P(i), nullptr);
   struct { ZQUINT32 start; V want; } cases[] = {
      { 0, { P(0), P(1), P(2), P(3), P(4), P(5), P(6) } },
      { 2, { P(2), P(3), P(4), P(5), P(6) } },     // last slot of a segment
      { 3, { P(3), P(4), P(5), P(6) } },           // first slot of a segment
      { 6, { P(6) } },
      { 7, {} },
      { 100, {} },
   };
   for (const auto& c : cases) {
      ZQRTArrayListIter it;
      ASSERT_EQ(rtxArrayListInitIter(&it, &list, c.start), 0);
      V got;
      while (rtxArrayListHasNextItem(&it) && got.size() < 10) got.push_back(rtxArrayListNextItem(&it));
      EXPECT_EQ(got, c.want) << "start " << c.start;
      EXPECT_EQ(rtxArrayListNextItem(&it), nullptr);
   }
   ZQRTArrayListIter it;
   EXPECT_EQ(rtxArrayListInitIter(nullptr, &list, 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxArrayListInitIter(&it, nullptr, 0), RTXERR_INVALID_PARAM);
   EXPECT_FALSE(rtxArrayListHasNextItem(nullptr));
   EXPECT_EQ(rtxArrayListNextItem(nullptr), nullptr);
   rtxFreeArrayList(&ctxt, &list);
}

TEST(ArrayList, HeapFreedUnderTheList) {
   // The segments went with the heap: freeing the list afterwards touches
   // none of them, and the list works again on the next message.
   Ctxt ctxt;
   ZQRTArrayList list;
   rtxArrayListInit(&list, 2);
   for (int msg = 0; msg < 3; msg++) {
      for (int i = 0; i < 5; i++) ASSERT_EQ(rtxArrayListAdd(&ctxt, &list, P(i), nullptr), 0);
      rtxMemFree(&ctxt);
      rtxFreeArrayList(&ctxt, &list);
      EXPECT_EQ(list.size, 0u);
      EXPECT_EQ(list.segments.count, 0u);
      EXPECT_EQ(list.segments.head, nullptr);
   }
}

// A context on the counting allocator: every block back at the end.
class ArrayListAlloc : public ctxtest::CtxFixture {};

TEST_F(ArrayListAlloc, FailedSegmentLeavesTheListAlone) {
   using namespace ctxtest;
   ZQRTArrayList list;
   rtxArrayListInit(&list, 2);
   for (int i = 0; i < 4; i++) rtxArrayListAdd(&ctxt, &list, P(i), nullptr);
   ASSERT_TRUE(exhaustHeap(&ctxt));
   ZQUINT32 idx = 77;
   EXPECT_EQ(rtxArrayListAdd(&ctxt, &list, P(9), &idx), RTXERR_NO_MEMORY);
   EXPECT_EQ(idx, 77u);
   EXPECT_EQ(rtxArrayListInsert(&ctxt, &list, P(9), 1), RTXERR_NO_MEMORY);
   EXPECT_EQ(contents(&ctxt, list), (V{ P(0), P(1), P(2), P(3) }));
   EXPECT_EQ(rtxNewArrayList(&ctxt, 4), nullptr);
   // Removing needs no memory.
   EXPECT_EQ(rtxArrayListRemoveIndexed(&ctxt, &list, 0), 0);
   g_fail = false;
   EXPECT_EQ(rtxArrayListInsert(&ctxt, &list, P(9), 1), 0);
   EXPECT_EQ(contents(&ctxt, list), (V{ P(1), P(9), P(2), P(3) }));
   rtxFreeArrayList(&ctxt, &list);
}
