// Singly linked list: linking and unlinking on both allocators, freeing of
// nodes and data, and failed allocations.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <vector>

#include "ctxTest.h"
#include "rtx.h"
#include "scopedCtxt.h"

namespace {

// Walks the list, checks its invariants and returns the data pointers.
std::vector<void*> items(const ZQRTSList& list) {
   std::vector<void*> out;
   const ZQRTSListNode* last = nullptr;
   for (const ZQRTSListNode* p = list.head; p != nullptr; p = p->next) {
      out.push_back(p->data);
      last = p;
      if (out.size() > list.count) break;
   }
   EXPECT_EQ(out.size(), (size_t)list.count);
   EXPECT_EQ(last, list.tail);
   return out;
}

int kInts[8];
void* P(int i) { return &kInts[i]; }
using V = std::vector<void*>;

// Runs a test body once on a list without a context and once on one with.
template <class F> void onBothAllocators(F body) {
   {
      SCOPED_TRACE("malloc");
      ZQRTSList list;
      rtxSListInit(&list);
      body(list, static_cast<ZQCTXT*>(nullptr));
      rtxSListFree(&list);
   }
   {
      SCOPED_TRACE("context heap");
      Ctxt ctxt;
      rtxMemHeapSetFlags(&ctxt, RTMH_CHECKPTR);  // a stray free ends the test
      ZQRTSList list;
      rtxSListInitEx(&ctxt, &list);
      body(list, &ctxt);
      rtxSListFree(&list);
   }
}

} // namespace

TEST(SList, InitAndCreate) {
   ZQRTSList list;
   list.count = 7;
   list.head = list.tail = reinterpret_cast<ZQRTSListNode*>(&list);
   list.pctxt = reinterpret_cast<ZQCTXT*>(&list);
   rtxSListInit(&list);
   EXPECT_EQ(items(list), V{});
   EXPECT_EQ(list.pctxt, nullptr);
   rtxSListInit(nullptr);
   rtxSListInitEx(nullptr, nullptr);

   ZQRTSList* own = rtxSListCreate();
   ASSERT_NE(own, nullptr);
   EXPECT_EQ(own->pctxt, nullptr);
   EXPECT_EQ(items(*own), V{});
   free(own);

   Ctxt ctxt;
   ZQRTSList* onHeap = rtxSListCreateEx(&ctxt);
   ASSERT_NE(onHeap, nullptr);
   EXPECT_EQ(onHeap->pctxt, &ctxt.c);
   EXPECT_EQ(items(*onHeap), V{});
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, onHeap));
   EXPECT_EQ(rtxSListCreateEx(nullptr), nullptr);
}

TEST(SList, AppendFindRemove) {
   onBothAllocators([](ZQRTSList& list, ZQCTXT* pctxt) {
      for (int i = 0; i < 4; i++) {
         ZQRTSListNode* n = rtxSListAppend(&list, P(i));
         ASSERT_NE(n, nullptr);
         EXPECT_EQ(n, list.tail);
         EXPECT_EQ(n->data, P(i));
         if (pctxt != nullptr) {
            EXPECT_TRUE(rtxMemHeapCheckPtr(pctxt, n));
         }
      }
      rtxSListAppend(&list, P(1));  // a second node with the same pointer
      rtxSListAppend(&list, nullptr);
      EXPECT_EQ(items(list), (V{ P(0), P(1), P(2), P(3), P(1), nullptr }));

      EXPECT_TRUE(rtxSListFind(&list, P(3)));
      EXPECT_TRUE(rtxSListFind(&list, nullptr));
      EXPECT_FALSE(rtxSListFind(&list, P(5)));
      EXPECT_FALSE(rtxSListFind(nullptr, P(0)));

      // Each step: the pointer removed and what is left (the first of two
      // equal pointers goes; the tail moves back when the tail goes).
      struct Step { int remove; V left; } steps[] = {
         { 5, { P(0), P(1), P(2), P(3), P(1), nullptr } },   // absent
         { -1, { P(0), P(1), P(2), P(3), P(1) } },           // tail (null data)
         { 1, { P(0), P(2), P(3), P(1) } },                  // first of two
         { 0, { P(2), P(3), P(1) } },                        // head
         { 1, { P(2), P(3) } },                              // tail again
         { 3, { P(2) } },
         { 2, {} },                                          // last node
         { 2, {} },                                          // empty list
      };
      for (const Step& s : steps) {
         rtxSListRemove(&list, s.remove < 0 ? nullptr : P(s.remove));
         EXPECT_EQ(items(list), s.left) << "after removing " << s.remove;
      }
      EXPECT_EQ(list.head, nullptr);
      EXPECT_EQ(list.tail, nullptr);

      // The emptied list takes new nodes as a fresh one does.
      rtxSListAppend(&list, P(6));
      rtxSListAppend(&list, P(7));
      rtxSListRemove(&list, P(7));
      rtxSListAppend(&list, P(5));
      EXPECT_EQ(items(list), (V{ P(6), P(5) }));
      rtxSListRemove(nullptr, P(6));
      EXPECT_EQ(rtxSListAppend(nullptr, P(0)), nullptr);
   });
}

TEST(SList, FreeKeepsDataFreeAllFreesIt) {
   // Without a context: the data comes from malloc and goes back to free
   // (the sanitizer build sees a leak or a double free).
   ZQRTSList list;
   rtxSListInit(&list);
   int* kept = static_cast<int*>(malloc(sizeof(int)));
   rtxSListAppend(&list, kept);
   rtxSListFree(&list);
   EXPECT_EQ(items(list), V{});
   EXPECT_EQ(list.pctxt, nullptr);
   free(kept);
   for (int i = 0; i < 3; i++) rtxSListAppend(&list, malloc(16));
   rtxSListAppend(&list, nullptr);
   rtxSListFreeAll(&list);
   EXPECT_EQ(items(list), V{});

   // With a context: nodes and data leave the heap, the context stays.
   Ctxt ctxt;
   rtxSListInitEx(&ctxt, &list);
   void* data[2] = { rtxMemAlloc(&ctxt, 8), rtxMemAlloc(&ctxt, 8) };
   rtxSListAppend(&list, data[0]);
   ZQRTSListNode* node = list.head;
   rtxSListFree(&list);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, node));
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, data[0]));
   EXPECT_EQ(list.pctxt, &ctxt.c);
   rtxSListAppend(&list, data[0]);
   rtxSListAppend(&list, data[1]);
   node = list.tail;
   rtxSListFreeAll(&list);
   EXPECT_EQ(items(list), V{});
   EXPECT_EQ(list.pctxt, &ctxt.c);
   for (void* d : data) EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, d));
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, node));
   rtxSListFree(nullptr);
   rtxSListFreeAll(nullptr);
}

TEST(SList, FreeAllFreesSharedDataOnce) {
   // Two nodes holding one block: it is freed once (a second free() would
   // abort the process).
   ZQRTSList list;
   rtxSListInit(&list);
   void* shared = malloc(16);
   rtxSListAppend(&list, shared);
   rtxSListAppend(&list, malloc(16));
   rtxSListAppend(&list, shared);
   rtxSListFreeAll(&list);
   EXPECT_EQ(items(list), V{});

   // On a heap: a block also referenced elsewhere loses one reference only,
   // however many nodes hold it.
   Ctxt ctxt;
   rtxSListInitEx(&ctxt, &list);
   void* counted = rtxMemAlloc(&ctxt, 8);
   rtxMemAutoPtrRef(&ctxt, counted);   // held by another container too
   void* own = rtxMemAlloc(&ctxt, 8);
   for (void* d : { counted, own, counted, counted }) rtxSListAppend(&list, d);
   rtxSListFreeAll(&list);
   EXPECT_EQ(items(list), V{});
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, counted));
   EXPECT_EQ(rtxMemAutoPtrGetRefCount(&ctxt, counted), 1);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, own));
}

TEST(SList, HeapReleasedUnderTheList) {
   // The nodes went with the heap: freeing the list afterwards only clears
   // it, and it works again on the next message.
   Ctxt ctxt;
   ZQRTSList list;
   rtxSListInitEx(&ctxt, &list);
   for (int msg = 0; msg < 3; msg++) {
      for (int i = 0; i < 5; i++) ASSERT_NE(rtxSListAppend(&list, P(i)), nullptr);
      EXPECT_EQ(list.count, 5u);
      rtxMemFree(&ctxt);
      rtxSListFreeAll(&list);
      EXPECT_EQ(items(list), V{});
   }
}

// A context on the counting allocator: every block back at the end.
class SListAlloc : public ctxtest::CtxFixture {};

TEST_F(SListAlloc, FailedAllocationLeavesTheListAlone) {
   using namespace ctxtest;
   ZQRTSList list;
   rtxSListInitEx(&ctxt, &list);
   rtxSListAppend(&list, P(0));
   rtxSListAppend(&list, P(1));
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(rtxSListAppend(&list, P(2)), nullptr);
   EXPECT_EQ(items(list), (V{ P(0), P(1) }));
   EXPECT_EQ(rtxSListCreateEx(&ctxt), nullptr);
   g_fail = false;
   EXPECT_NE(rtxSListAppend(&list, P(2)), nullptr);
   EXPECT_EQ(items(list), (V{ P(0), P(1), P(2) }));
   rtxSListFree(&list);
}

TEST_F(SListAlloc, FreeAllWithoutScratchMemoryStillFreesOnce) {
   using namespace ctxtest;
   ZQRTSList list;
   rtxSListInitEx(&ctxt, &list);
   void* shared = rtxMemAlloc(&ctxt, 8);
   rtxMemAutoPtrRef(&ctxt, shared);   // held by another container too
   void* own = rtxMemAlloc(&ctxt, 8);
   for (void* d : { shared, own, shared }) ASSERT_NE(rtxSListAppend(&list, d), nullptr);
   ASSERT_TRUE(exhaustHeap(&ctxt));
   rtxSListFreeAll(&list);
   EXPECT_EQ(items(list), V{});
   EXPECT_EQ(rtxMemAutoPtrGetRefCount(&ctxt, shared), 1);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, own));
}
