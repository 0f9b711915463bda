// Doubly linked list: linking rules, search, freeing (including shared
// node-and-data blocks), array and text building, the growth buffer, sorted
// inserts and the scalar list.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rtx.h"
#include "scopedCtxt.h"

namespace {

// Walks the list both ways, checks the invariants and returns the ints the
// data pointers point at (-1 for a null data pointer).
template <class L, class N, class F>
std::vector<long long> walk(const L& list, F value) {
   std::vector<long long> fwd, back;
   const N* prev = nullptr;
   // The backward check relies on prev lagging one node behind p: on each step the node's own prev
   // link must equal the node just left, and null for the head.
   for (const N* p = list.head; p != nullptr; p = p->next) {
      EXPECT_EQ(p->prev, prev);
      fwd.push_back(value(p));
      prev = p;
      // A broken link can form a ring, so the loop gives up once it has seen count + 2 nodes. With
      // count 3 it stops after the fifth, and the size comparison below then reports the fault
      // instead of the test hanging.
      if (fwd.size() > list.count + 1) break;
   }
   // After the loop prev holds the last node reached, or null if there was none, so this one check
   // covers both the filled and the empty list.
   EXPECT_EQ(prev, list.tail);
   for (const N* p = list.tail; p != nullptr; p = p->prev) {
      // Values met from the tail go in at the front, which puts them back in head-to-tail order
      // and lets the two vectors be compared directly.
      back.insert(back.begin(), value(p));
      if (back.size() > list.count + 1) break;
   }
   EXPECT_EQ(fwd, back);
   EXPECT_EQ(fwd.size(), (size_t)list.count);
   if (list.count == 0) {
      EXPECT_EQ(list.head, nullptr);
      EXPECT_EQ(list.tail, nullptr);
   }
   return fwd;
}

// Reads each data pointer as an int, so it suits only lists whose elements point at live ints. The
// values stored by these tests are not negative, which keeps -1 free to mean a null data pointer.
std::vector<long long> items(const ZQRTDList& list) {
   return walk<ZQRTDList, ZQRTDListNode>(list, [](const ZQRTDListNode* p) {
      return p->data ? (long long)*static_cast<const int*>(p->data) : -1LL;
   });
}

using V = std::vector<long long>;

// Each value equals its index, so an expected list such as { 5, 0, 3 } also tells which addresses
// were stored. Nodes keep pointers into this array, not copies of the ints.
int kInts[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };

} // namespace

TEST(DList, LinkingRules) {
   Ctxt ctxt;
   ZQRTDList list;
   rtxDListInit(&list);
   rtxDListInit(nullptr);
   EXPECT_EQ(items(list), V{});

   ZQRTDListNode* n0 = rtxDListInsert(&ctxt, &list, 0, &kInts[0]); // empty: head = tail
   ASSERT_NE(n0, nullptr);
   EXPECT_EQ(list.head, n0);
   EXPECT_EQ(list.tail, n0);
   rtxDListAppend(&ctxt, &list, &kInts[1]);
   rtxDListInsert(&ctxt, &list, 99, &kInts[2]);           // beyond count: append
   EXPECT_EQ(items(list), (V{ 0, 1, 2 }));
   // Position 1 puts 3 between 0 and 1, giving 0 3 1 2. The count is then 4, so index 4 is the
   // first one past the end and appends, and index 0 puts 5 in front.
   rtxDListInsert(&ctxt, &list, 1, &kInts[3]);
   rtxDListInsert(&ctxt, &list, 4, &kInts[4]);            // index = count: append
   rtxDListInsert(&ctxt, &list, 0, &kInts[5]);
   EXPECT_EQ(items(list), (V{ 5, 0, 3, 1, 2, 4 }));

   // A null reference node stands for the open end on the far side: before nothing is the end of
   // the list, after nothing is its start. So 6 goes last and 7 first, then 8 goes in front of 7
   // and 9 behind 6, while 10 and 11 enclose the 0 held by n0.
   rtxDListInsertBefore(&ctxt, &list, nullptr, &kInts[6]);    // null: append
   rtxDListInsertAfter(&ctxt, &list, nullptr, &kInts[7]);     // null: prepend
   rtxDListInsertBefore(&ctxt, &list, list.head, &kInts[8]);  // before head
   rtxDListInsertAfter(&ctxt, &list, list.tail, &kInts[9]);   // after tail
   rtxDListInsertBefore(&ctxt, &list, n0, &kInts[10]);
   rtxDListInsertAfter(&ctxt, &list, n0, &kInts[11]);
   rtxDListAppend(&ctxt, &list, nullptr);
   EXPECT_EQ(items(list), (V{ 8, 7, 5, 10, 0, 11, 3, 1, 2, 4, 6, 9, -1 }));

   // Caller-owned nodes.
   ZQRTDListNode own[3] = {};
   // These nodes live on the stack, so they are linked with the node calls, which take no context,
   // and later only unlinked. Passing one to rtxDListFreeNode would hand the heap an address it
   // did not allocate.
   own[0].data = &kInts[12];
   own[1].data = &kInts[13];
   own[2].data = &kInts[14];
   EXPECT_EQ(rtxDListAppendNode(&list, nullptr), nullptr);
   ZQRTDList mine;
   rtxDListInit(&mine);
   EXPECT_EQ(rtxDListAppendNode(&mine, &own[0]), &own[0]);
   // Index 0 puts 13 before 12. Index 1 then falls between the two, since an insert pushes the
   // node now at that index one place back: 13 14 12.
   EXPECT_EQ(rtxDListInsertNode(&mine, 0, &own[1]), &own[1]);
   EXPECT_EQ(rtxDListInsertNode(&mine, 1, &own[2]), &own[2]);
   EXPECT_EQ(items(mine), (V{ 13, 14, 12 }));

   // Remove: head, tail, middle, then the only one; null is ignored.
   rtxDListRemove(&mine, nullptr);
   // Removing only unlinks: own[1] is the head here, own[0] then the tail, and own[2] the last one
   // left, after which head and tail must both be null again.
   rtxDListRemove(&mine, &own[1]);
   EXPECT_EQ(items(mine), (V{ 14, 12 }));
   rtxDListRemove(&mine, &own[0]);
   EXPECT_EQ(items(mine), (V{ 14 }));
   rtxDListRemove(&mine, &own[2]);
   EXPECT_EQ(items(mine), V{});

   // n0 is in the middle and holds 0, the head holds 8 and the tail is the node with null data.
   // These three drop out of the walk, and head and tail are read again for each call because the
   // one before may have moved them.
   rtxDListFreeNode(&ctxt, &list, n0);
   rtxDListFreeNode(&ctxt, &list, list.head);
   rtxDListFreeNode(&ctxt, &list, list.tail);
   EXPECT_EQ(items(list), (V{ 7, 5, 10, 11, 3, 1, 2, 4, 6, 9 }));
   rtxDListFreeNodes(&ctxt, &list);
   EXPECT_EQ(items(list), V{});
}

// Random inserts and removals at random places against a vector model.
TEST(DList, RandomOperationsMatchAModel) {
   // A fixed seed makes each run draw the same operations, so a failing step number can be reached
   // again.
   const unsigned seed = 20261222;
   SCOPED_TRACE("seed " + std::to_string(seed));
   std::mt19937 rng(seed);
   Ctxt ctxt;
   ZQRTDList list;
   rtxDListInit(&list);
   std::vector<long long> model;
   // There are more slots than steps, so every step owns its int. With over 4096 steps a slot
   // would be written again while an older node might still point at it, and the list would seem
   // to change by itself.
   static int values[4096];
   for (int step = 0; step < 4000; step++) {
      int* data = &values[step % 4096];
      *data = step;
      size_t n = model.size();
      // The guard avoids a modulo by zero on an empty list. In that case the operations below pass
      // a null node or do nothing, and pos is not used.
      size_t pos = n ? rng() % n : 0;
      switch (rng() % 6) {
      case 0: {
         // The draw runs from 0 to n + 2, so it also yields the count itself and two indexes
         // beyond it. The list appends for those, and the model does the same by clamping the
         // index to n.
         ZQSIZE idx = (ZQSIZE)(rng() % (n + 3));
         rtxDListInsert(&ctxt, &list, idx, data);
         model.insert(model.begin() + (long)std::min<size_t>(idx, n), step);
         break;
      }
      case 1:
         // With an empty list there is no node to name, so null is passed and the insert becomes
         // an append. The model mirrors this with end(), and the next case mirrors its prepend
         // with begin().
         rtxDListInsertBefore(&ctxt, &list, n ? rtxDListFindByIndex(&list, (ZQSIZE)pos) : nullptr, data);
         model.insert(n ? model.begin() + (long)pos : model.end(), step);
         break;
      case 2:
         rtxDListInsertAfter(&ctxt, &list, n ? rtxDListFindByIndex(&list, (ZQSIZE)pos) : nullptr, data);
         model.insert(n ? model.begin() + (long)pos + 1 : model.begin(), step);
         break;
      case 3:
      // Two of the six draws remove a node and the other four add one, so the list tends to grow
      // and later steps work on long lists.
      case 4:
         if (n > 0) {
            rtxDListFreeNode(&ctxt, &list, rtxDListFindByIndex(&list, (ZQSIZE)pos));
            model.erase(model.begin() + (long)pos);
         }
         break;
      default:
         rtxDListAppend(&ctxt, &list, data);
         model.push_back(step);
      }
      // A check walks the whole list twice, so it runs at every 97th step and at each of the last
      // nine, 3991 to 3999. A wrong order or link shows up in a later check unless the nodes
      // concerned have been removed by then.
      if (step % 97 == 0 || step > 3990) {
         ASSERT_EQ(items(list), model) << "step " << step;
      }
   }
}

TEST(DList, InsertNodeBeyondCountAppends) {
   ZQRTDList list;
   rtxDListInit(&list);
   ZQRTDListNode a = {}, b = {};
   a.data = &kInts[1];
   b.data = &kInts[2];
   rtxDListAppendNode(&list, &a);
   // The list holds one node, so index 7 lies well past the end. The insert must link the node as
   // the new tail and still return it, not reject the index.
   EXPECT_EQ(rtxDListInsertNode(&list, 7, &b), &b);
   EXPECT_EQ(items(list), (V{ 1, 2 }));
}

TEST(DList, Find) {
   Ctxt ctxt;
   ZQRTDList list;
   rtxDListInit(&list);
   // On an empty list index 0 already equals the count, so it is past the end.
   EXPECT_EQ(rtxDListFindByIndex(&list, 0), nullptr);
   const int data[] = { 0, 1, 2, 3, 4, 5, 6 };
   for (int i = 0; i < 7; i++) rtxDListAppend(&ctxt, &list, &kInts[data[i]]);
   rtxDListAppend(&ctxt, &list, &kInts[3]); // repeated data
   // Every index from both walking directions; count itself is past the end.
   ZQRTDListNode* p = list.head;
   for (ZQSIZE i = 0; i < list.count; i++, p = p->next) {
      EXPECT_EQ(rtxDListFindByIndex(&list, i), p) << i;
   }
   EXPECT_EQ(rtxDListFindByIndex(&list, list.count - 1), list.tail);
   EXPECT_EQ(rtxDListFindByIndex(&list, list.count), nullptr);
   EXPECT_EQ(rtxDListFindByIndex(nullptr, 0), nullptr);

   // The address of kInts[3] is stored at index 3 and again at index 7. The search starts at the
   // head and stops at the first match, so both the node and the index must be those of position
   // 3.
   EXPECT_EQ(rtxDListFindByData(&list, &kInts[3]), rtxDListFindByIndex(&list, 3));
   EXPECT_EQ(rtxDListFindIndexByData(&list, &kInts[3]), 3);
   EXPECT_EQ(rtxDListFindIndexByData(&list, &kInts[6]), 6);
   EXPECT_EQ(rtxDListFindIndexByData(&list, &kInts[9]), -1);
   EXPECT_EQ(rtxDListFindByData(&list, &kInts[9]), nullptr);
   // No node here has null data, so a null search finds nothing and gives -1 like any other
   // missing pointer.
   EXPECT_EQ(rtxDListFindIndexByData(&list, nullptr), -1);
}

TEST(DList, FreeAllFreesSharedNodeAndDataBlockOnce) {
   Ctxt ctxt;
   // Any pointer freed that is not an element of the heap ends the process.
   rtxMemHeapSetFlags(&ctxt, RTMH_CHECKPTR);
   ZQRTDList list;
   rtxDListInit(&list);

   // One block: the node, then its data at the fixed offset.
   const size_t off = RTX_DLIST_NODE_DATA_OFFSET;
   // The offset is the node size rounded up to a multiple of 8, so the data after the node is
   // aligned for 8-byte values. A 12-byte node, for example, would give (12 + 7) / 8 = 2 and then
   // 2 * 8 = 16.
   EXPECT_EQ(off, (sizeof(ZQRTDListNode) + 7) / 8 * 8);
   EXPECT_EQ(off % 8, 0u);
   char* block = static_cast<char*>(rtxMemAlloc(&ctxt, off + sizeof(int)));
   ASSERT_NE(block, nullptr);
   ZQRTDListNode* shared = reinterpret_cast<ZQRTDListNode*>(block);
   // This address lies inside the block and is not a heap element of its own. rtxDListFreeAll has
   // to see that it is the node plus the offset and free the node alone; freeing the data as well
   // would trip the pointer check set above.
   shared->data = block + off;
   rtxDListAppendNode(&list, shared);
   // And a node with separately allocated data.
   int* data = static_cast<int*>(rtxMemAlloc(&ctxt, sizeof(int)));
   ASSERT_NE(data, nullptr);
   rtxDListAppend(&ctxt, &list, data);
   // The node address is kept because the list forgets it when freed. Afterwards block, data and
   // separate are used only as addresses to look up in the heap and are not read through.
   ZQRTDListNode* separate = list.tail;

   rtxDListFreeAll(&ctxt, &list);
   EXPECT_EQ(list.count, 0u);
   EXPECT_EQ(list.head, nullptr);
   EXPECT_EQ(list.tail, nullptr);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, block));
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, data));
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, separate));
}

// Each node gives back one reference of its data; a block already gone
// with an earlier node of the same walk is not freed again (with
// RTMH_CHECKPTR a second free would end the process).  Small elements and
// raw blocks alike.
TEST(DList, FreeAllReleasesOneReferencePerNode) {
   struct Case { int refs, nodes; bool live; int left; } cases[] = {
      {2, 2, false, 0},  // the caller's count raised to 2, held twice: gone
      {3, 2, true, 1},   // one reference stays with the other holder
      {1, 3, false, 0},  // held three times, counted once: freed once
      {2, 1, true, 1},
   };
   for (ZQUINT32 flags : {0u, RTMH_CHECKPTR}) {
      for (size_t size : {(size_t)24, (size_t)1 << 20}) {
         for (const Case& k : cases) {
            SCOPED_TRACE("flags " + std::to_string(flags) + ", size " + std::to_string(size) +
                         ", refs " + std::to_string(k.refs) + ", nodes " +
                         std::to_string(k.nodes));
            Ctxt ctxt;
            rtxMemHeapSetFlags(&ctxt, flags);
            void* data = rtxMemAlloc(&ctxt, size);
            ASSERT_NE(data, nullptr);
            for (int i = 1; i < k.refs; i++) ASSERT_EQ(rtxMemAutoPtrRef(&ctxt, data), data);
            void* other = rtxMemAlloc(&ctxt, 8);
            ZQRTDList list;
            rtxDListInit(&list);
            for (int i = 0; i < k.nodes; i++) {
               ASSERT_NE(rtxDListAppend(&ctxt, &list, data), nullptr);
               if (i == 0) rtxDListAppend(&ctxt, &list, other);
            }
            rtxDListFreeAll(&ctxt, &list);
            EXPECT_EQ(items(list), V{});
            EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, other));
            EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, data) != 0, k.live);
            if (k.live) {
               EXPECT_EQ(rtxMemAutoPtrGetRefCount(&ctxt, data), k.left);
            }
         }
      }
   }
}

TEST(DList, FreeNodesKeepsDataAndSkipsAnEmptyHeap) {
   Ctxt ctxt;
   ZQRTDList list;
   rtxDListInit(&list);
   int* data = static_cast<int*>(rtxMemAlloc(&ctxt, sizeof(int)));
   rtxDListAppend(&ctxt, &list, data);
   // Saved before the free, which clears the head, so that the test can ask the heap whether the
   // node is gone. The data block must still be there, since rtxDListFreeNodes leaves it to its
   // owner.
   ZQRTDListNode* node = list.head;
   rtxDListFreeNodes(&ctxt, &list);
   EXPECT_EQ(items(list), V{});
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, node));
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, data));

   // With an empty heap the nodes went with it: nothing is freed (these
   // caller-owned nodes would not survive a free), the list is emptied.
   Ctxt fresh;
   // The case depends on this: the nodes below are on the stack, and only an empty heap makes both
   // freeing calls skip them and just reset the list.
   ASSERT_TRUE(rtxMemHeapIsEmpty(&fresh));
   ZQRTDListNode own[2] = {};
   ZQRTDList mine;
   rtxDListInit(&mine);
   rtxDListAppendNode(&mine, &own[0]);
   rtxDListAppendNode(&mine, &own[1]);
   rtxDListFreeAll(&fresh, &mine);
   EXPECT_EQ(items(mine), V{});
   // One of the nodes is linked again to run the same case through rtxDListFreeNodes, which has to
   // make the same empty-heap check.
   rtxDListAppendNode(&mine, &own[0]);
   rtxDListFreeNodes(&fresh, &mine);
   EXPECT_EQ(items(mine), V{});
}

TEST(DList, ToArray) {
   Ctxt ctxt;
   ZQRTDList list;
   rtxDListInit(&list);
   for (int i = 3; i < 7; i++) rtxDListAppend(&ctxt, &list, &kInts[i]);

   void* array = nullptr;
   // Without a count location the call cannot know of any room, so it allocates the array itself.
   // The return value is the number of elements, which is why errors have to be distinct statuses.
   EXPECT_EQ(rtxDListToArray(&ctxt, &list, &array, nullptr, sizeof(int)), 4);
   ASSERT_NE(array, nullptr);
   // The array holds the ints themselves: sizeof(int) bytes are taken from behind each data
   // pointer, in list order.
   EXPECT_EQ(std::vector<int>((int*)array, (int*)array + 4), (std::vector<int>{ 3, 4, 5, 6 }));

   // A count location holding less than count: a new array and the count.
   ZQSIZE n = 2;
   // Room for two ints against four in the list. Writing here would overrun the array, so the call
   // must put a new array in p and raise n from 2 to 4.
   int small[2];
   void* p = small;
   EXPECT_EQ(rtxDListToArray(&ctxt, &list, &p, &n, sizeof(int)), 4);
   EXPECT_NE(p, (void*)small);
   EXPECT_EQ(n, 4u);
   // Holding at least count: the caller's array is filled, the location kept.
   int mine[6] = { -1, -1, -1, -1, -1, -1 };
   p = mine;
   n = 6;
   EXPECT_EQ(rtxDListToArray(&ctxt, &list, &p, &n, sizeof(int)), 4);
   EXPECT_EQ(p, (void*)mine);
   EXPECT_EQ(n, 6u);
   // Only the first four places are written. The last two keep their -1, so the rest of a larger
   // array stays the caller's.
   EXPECT_EQ(std::vector<int>(mine, mine + 6), (std::vector<int>{ 3, 4, 5, 6, -1, -1 }));

   // With nowhere to put the array, the call reports the error twice: as its return value and as a
   // record in the context.
   EXPECT_EQ(rtxDListToArray(&ctxt, &list, nullptr, nullptr, sizeof(int)), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxErrGetLastError(&ctxt), RTXERR_INVALID_PARAM);
   // A count location claiming room, but no array to fill.
   p = nullptr;
   n = 6;
   EXPECT_EQ(rtxDListToArray(&ctxt, &list, &p, &n, sizeof(int)), RTXERR_INVALID_PARAM);
   EXPECT_EQ(n, 6u);
}

TEST(DList, ToUTF8Str) {
   // One separator stands between neighbours and none follows the last text. Two empty texts give
   // a single comma, three one-letter texts give 3 + 2 = 5 characters, and an empty last text
   // leaves its separator at the end. Bytes of multi-byte characters pass through as they are.
   struct Case { std::vector<const char*> texts; char sep; const char* joined; };
   const Case cases[] = {
      { {}, '.', nullptr },
      { { "x" }, '.', "x" },
      { { "", "" }, ',', "," },
      { { "a", "b", "c" }, '.', "a.b.c" },
      { { "seq", "\xC3\xA9l\xC3\xA9ment", "" }, '/', "seq/\xC3\xA9l\xC3\xA9ment/" },
   };
   for (const Case& c : cases) {
      Ctxt ctxt;
      ZQRTDList list;
      rtxDListInit(&list);
      for (const char* t : c.texts) rtxDListAppend(&ctxt, &list, (void*)t);
      // The pointer starts at a made-up address that is not null, so a null result for the empty
      // list shows that the call wrote it. The address is not read through.
      ZQUTF8CHAR* out = reinterpret_cast<ZQUTF8CHAR*>(1);
      EXPECT_EQ(rtxDListToUTF8Str(&ctxt, &list, &out, c.sep), 0);
      if (c.joined == nullptr) EXPECT_EQ(out, nullptr);
      else EXPECT_STREQ(reinterpret_cast<char*>(out), c.joined);
   }
}

TEST(DList, AppendArrayPointsIntoOrCopiesTheArray) {
   Ctxt ctxt;
   struct Pair { short a; char b; };
   Pair arr[3] = { { 1, 'x' }, { 2, 'y' }, { 3, 'z' } };
   ZQRTDList refs, copies;
   rtxDListInit(&refs);
   rtxDListInit(&copies);
   // This list points straight into arr, so it may be used only while the array lives and its data
   // must not be freed through the list. The second call allocates a copy of each element, and
   // that list may free its data.
   EXPECT_EQ(rtxDListAppendArray(&ctxt, &refs, arr, 3, sizeof(Pair)), 0);
   EXPECT_EQ(rtxDListAppendArrayCopy(&ctxt, &copies, arr, 3, sizeof(Pair)), 0);
   ASSERT_EQ(refs.count, 3u);
   ASSERT_EQ(copies.count, 3u);
   ZQRTDListNode* r = refs.head;
   ZQRTDListNode* c = copies.head;
   for (int i = 0; i < 3; i++, r = r->next, c = c->next) {
      EXPECT_EQ(r->data, &arr[i]);
      EXPECT_NE(c->data, &arr[i]);
      EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, c->data));
      // Compares raw bytes, with any padding in the struct included, so the copy has to be made
      // byte by byte over the given element size.
      EXPECT_EQ(memcmp(c->data, &arr[i], sizeof(Pair)), 0);
   }
   EXPECT_EQ(rtxDListAppendArray(&ctxt, &refs, arr, 0, sizeof(Pair)), 0);
   EXPECT_EQ(refs.count, 3u);
   // Taken before the free to check afterwards that the copied data went with the node. Freeing
   // data this way suits the copies only, since the other list holds stack addresses.
   void* copy0 = copies.head->data;
   rtxDListFreeAll(&ctxt, &copies);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, copy0));
}

TEST(DList, SortedInsertKeepsEqualElementsStable) {
   auto cmp = [](const void* a, const void* b, void* sortCtxt) -> int {
      // The last argument of the insert reaches the comparison unchanged. Here it points at a
      // counter, which lets the test limit how many comparisons one insert may make.
      ++*static_cast<int*>(sortCtxt);
      return *static_cast<const int*>(a) - *static_cast<const int*>(b);
   };
   // A value not below the tail goes last, and any other goes before the first element that is not
   // smaller. So 2 into { 2, 2, 2, 5 } lands at 0, while 5 into { 5 } lands at 1, because there
   // the equal element is the tail.
   struct Case { std::vector<int> list; int value; int position; };
   const Case cases[] = {
      { { 1, 2, 3 }, 2, 1 },  // before the equal element
      { { 1, 2, 3 }, 3, 3 },  // after an equal tail
      { { 1, 2, 3 }, 1, 0 },  // before an equal head
      { { 1, 2, 3 }, 0, 0 },
      { { 1, 2, 3 }, 4, 3 },
      { { 1, 3, 5, 7 }, 6, 3 },
      { { 2, 2, 2, 5 }, 2, 0 },
      { { 1, 4, 4, 4, 9 }, 4, 1 },
      { {}, 5, 0 },
      { { 5 }, 5, 1 },
      { { 5 }, 4, 0 },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.list) + " + " + std::to_string(c.value));
      Ctxt ctxt;
      ZQRTDList list;
      rtxDListInit(&list);
      // The list stores the addresses of this vector's elements, so the vector must not grow or go
      // away while the list is in use.
      std::vector<int> values = c.list;
      int calls = 0;
      for (int& v : values) rtxDListAppend(&ctxt, &list, &v);
      int value = c.value;
      ZQRTDListNode* node = rtxDListInsertSorted(&ctxt, &list, &value, cmp, &calls);
      ASSERT_NE(node, nullptr);
      // The search goes by address, not by value, so it finds the new element even among equal
      // ones: 3 added to { 1, 2, 3 } is reported at 3, not at 2.
      EXPECT_EQ(rtxDListFindIndexByData(&list, &value), c.position);
      std::vector<int> expect = c.list;
      expect.insert(expect.begin() + c.position, c.value);
      V got = items(list);
      EXPECT_EQ(got, V(expect.begin(), expect.end()));
      // One comparison with the tail plus at most one for each element on the way from the head.
      // For { 1, 3, 5, 7 } that allows five.
      EXPECT_LE(calls, (int)c.list.size() + 1);
   }
   // Caller's node form.
   ZQRTDList list;
   rtxDListInit(&list);
   ZQRTDListNode a = {}, b = {};
   a.data = &kInts[7];
   b.data = &kInts[2];
   int calls = 0;
   rtxDListInsertNodeSorted(&list, &a, cmp, &calls);
   // Nothing is allocated in this form, so it takes no context and returns the node it was given.
   // The 2 is below the only element, 7, and becomes the new head.
   EXPECT_EQ(rtxDListInsertNodeSorted(&list, &b, cmp, &calls), &b);
   EXPECT_EQ(items(list), (V{ 2, 7 }));
}

namespace {

// Fails every request of at least gFailFrom bytes once gBigLeft such
// requests have been granted: lets the growth buffer run out of memory on a
// chosen segment, and the builders on a chosen element.
size_t gFailFrom = SIZE_MAX;
// Grants are used up as they are spent and do not come back. A test that sets only gFailFrom
// relies on this being 0, so a test that hands out grants has to spend them all or reset it.
int gBigLeft = 0;
bool bigRefused(size_t n) {
   // Small requests pass before the grants are looked at, so bookkeeping allocations do not use
   // one up. With gFailFrom at SIZE_MAX this line lets practically everything through, which turns
   // the limit off.
   if (n < gFailFrom) return false;
   if (gBigLeft == 0) return true;
   gBigLeft--;
   return false;
}
void* limitedMalloc(size_t n) { return bigRefused(n) ? nullptr : malloc(n); }
// A refused realloc leaves the old block as it was, just as the real one does when it fails.
void* limitedRealloc(void* p, size_t n) { return bigRefused(n) ? nullptr : realloc(p, n); }

} // namespace

TEST(DListBuf, SegmentsDoubleAndJoinInOrder) {
   Ctxt ctxt;
   int* data = nullptr;
   ZQRTDListBuf buf;
   // The buffer keeps the address of the caller's pointer and redirects it to the current segment.
   // Init sets the first segment's size but allocates nothing, so capacity is 0 and an expand must
   // come before the first write.
   rtxDListBufInit(&buf, 4, reinterpret_cast<void**>(&data), sizeof(int));
   EXPECT_EQ(buf.capacity, 0u);
   std::vector<ZQUINT32> capacities;
   for (int i = 0; i < 11; i++) {
      // The caller's part of the protocol: expand when the segment is full, write at count, then
      // raise both counters. count is the fill of the current segment and starts over with each
      // expand, while total runs on over all of them. Here 4 elements fill the first segment and 7
      // go into the second, of 8.
      if (buf.count == buf.capacity) {
         ASSERT_EQ(rtxDListBufExpand(&ctxt, &buf), 0);
         capacities.push_back(buf.capacity);
      }
      data[buf.count++] = 100 + i;
      buf.total++;
   }
   EXPECT_EQ(capacities, (std::vector<ZQUINT32>{ 4, 8 }));
   // Only the full first segment is in the list. The one being filled is reached through the
   // caller's pointer until it is full or the buffer is joined.
   EXPECT_EQ(buf.segments.count, 1u);
   EXPECT_EQ(buf.count, 7u);
   int* lastSegment = data;
   ASSERT_EQ(rtxDListBufToArray(&ctxt, &buf), 0);
   // Two segments cannot be one array, so they are copied into a new block, oldest first, and the
   // caller's pointer moves to it. Pointers into the old segments must not be used after this.
   EXPECT_NE(data, lastSegment);
   std::vector<int> expect;
   for (int i = 0; i < 11; i++) expect.push_back(100 + i);
   EXPECT_EQ(std::vector<int>(data, data + 11), expect);
   EXPECT_EQ(buf.segments.count, 0u);

   // One segment only: it already is the array.
   int* one = nullptr;
   rtxDListBufInit(&buf, 4, reinterpret_cast<void**>(&one), sizeof(int));
   ASSERT_EQ(rtxDListBufExpand(&ctxt, &buf), 0);
   int* seg = one;
   one[0] = 5;
   buf.count = buf.total = 1;
   ASSERT_EQ(rtxDListBufToArray(&ctxt, &buf), 0);
   EXPECT_EQ(one, seg);
   EXPECT_EQ(one[0], 5);

   // Clears earlier records so that the count of 2 below belongs to the two null calls alone.
   rtxErrReset(&ctxt);
   EXPECT_EQ(rtxDListBufExpand(&ctxt, nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxDListBufToArray(&ctxt, nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 2u);
   rtxDListBufInit(nullptr, 4, nullptr, 4);
}

TEST(DListBuf, CleansUpOnAllocationFailure) {
   // Segments of 64 KiB elements: 256 KiB, 512 KiB, then 1 MiB, which fails.
   const ZQUINT32 elem = 64 * 1024;
   for (int failAt : { 0, 1 }) { // 0: in Expand, 1: in ToArray
      SCOPED_TRACE(failAt);
      ZQCTXT ctxt;
      ASSERT_EQ(rtxInitContextExt(&ctxt, limitedMalloc, limitedRealloc, free), 0);
      // The limit is 12 * 64 KiB = 768 KiB and a request of exactly that size is refused. The
      // segments of 256 and 512 KiB pass, while both the third segment of 1 MiB and the joined
      // array of 12 elements fail.
      gFailFrom = 768 * 1024;
      char* data = nullptr;
      ZQRTDListBuf buf;
      rtxDListBufInit(&buf, 4, reinterpret_cast<void**>(&data), elem);
      ASSERT_EQ(rtxDListBufExpand(&ctxt, &buf), 0);
      // The elements are left unwritten and only the counters are moved, since the test is about
      // sizes and freeing: 4 in the first segment, then 8 in the second, 12 in total.
      buf.count = buf.total = 4;
      ASSERT_EQ(rtxDListBufExpand(&ctxt, &buf), 0);
      buf.count = 8;
      buf.total = 12;
      int stat = (failAt == 0) ? rtxDListBufExpand(&ctxt, &buf) : rtxDListBufToArray(&ctxt, &buf);
      EXPECT_EQ(stat, RTXERR_NO_MEMORY);
      // A failed step gives up all the collected elements, not just the new segment. Pointer,
      // total and segment list are reset, so the caller has nothing left to free or read.
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(buf.total, 0u);
      EXPECT_EQ(buf.segments.count, 0u);
      EXPECT_EQ(rtxErrGetLastError(&ctxt), RTXERR_NO_MEMORY);
      // Started again, the buffer works.
      gFailFrom = SIZE_MAX;
      EXPECT_EQ(rtxDListBufExpand(&ctxt, &buf), 0);
      // Growth starts over at the first segment size of 4 and does not go on doubling from 8.
      EXPECT_EQ(buf.capacity, 4u);
      EXPECT_NE(data, nullptr);
      rtxFreeContext(&ctxt);
   }

   // The first segment fails: what the caller's pointer held before is not
   // the buffer's to free.
   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContextExt(&ctxt, limitedMalloc, limitedRealloc, free), 0);
   char* callers = static_cast<char*>(rtxMemAlloc(&ctxt, 16));
   ASSERT_NE(callers, nullptr);
   strcpy(callers, "caller's");
   char* data = callers;
   ZQRTDListBuf buf;
   rtxDListBufInit(&buf, 4, reinterpret_cast<void**>(&data), elem);
   // Even the first segment, 4 * 64 KiB = 256 KiB, is over this limit, so the buffer fails before
   // it owns anything. The small block allocated above is on the same heap, so freeing it by
   // mistake would be possible and would show below.
   gFailFrom = 128 * 1024;
   EXPECT_EQ(rtxDListBufExpand(&ctxt, &buf), RTXERR_NO_MEMORY);
   gFailFrom = SIZE_MAX;
   EXPECT_EQ(data, nullptr);
   EXPECT_EQ(buf.capacity, 0u);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, callers));
   EXPECT_STREQ(callers, "caller's"); // not freed and reused for the error record
   rtxFreeContext(&ctxt);
}

TEST(DList, BuildersRecordNoMemoryAndKeepWhatWasAppended) {
   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContextExt(&ctxt, limitedMalloc, limitedRealloc, free), 0);
   // Elements too large for a heap block: each copy is one system request.
   const ZQSIZE big = 600 * 1024;
   gFailFrom = 512 * 1024;
   std::vector<char> elems(3 * (size_t)big, 'e');
   ZQRTDList list;
   rtxDListInit(&list);
   gBigLeft = 2; // the third copy fails
   EXPECT_EQ(rtxDListAppendArrayCopy(&ctxt, &list, elems.data(), 3, big), RTXERR_NO_MEMORY);
   // The two elements appended before the failure stay in the list and the rest are not added, so
   // a caller must look at the count or free the list.
   EXPECT_EQ(list.count, 2u);

   void* array = nullptr;
   // Smaller than the count of 2, so a new array of 1200 KiB is needed. The grants are spent by
   // now and it is refused, and both the array pointer and this number must keep their values.
   ZQSIZE n = 1;
   EXPECT_EQ(rtxDListToArray(&ctxt, &list, &array, &n, big), RTXERR_NO_MEMORY);
   EXPECT_EQ(array, nullptr);
   EXPECT_EQ(n, 1u);

   std::string text(big, 't');
   ZQRTDList texts;
   rtxDListInit(&texts);
   rtxDListAppend(&ctxt, &texts, &text[0]);
   // On failure the caller's pointer is left alone, so the made-up address must still be there. An
   // empty list, by contrast, is a success and writes null.
   ZQUTF8CHAR* joined = reinterpret_cast<ZQUTF8CHAR*>(1);
   EXPECT_EQ(rtxDListToUTF8Str(&ctxt, &texts, &joined, '.'), RTXERR_NO_MEMORY);
   EXPECT_EQ(joined, reinterpret_cast<ZQUTF8CHAR*>(1));

   // One record per failure, each naming this module.
   EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 3u);
   for (ZQRTDListNode* p = ctxt.errInfo.list.head; p != nullptr; p = p->next) {
      const ZQRTErrInfo* rec = static_cast<const ZQRTErrInfo*>(p->data);
      EXPECT_EQ(rec->status, RTXERR_NO_MEMORY);
      // Checked with ASSERT because the next line reads the first stack entry, which is filled in
      // only if at least one was recorded.
      ASSERT_GE(rec->stkx, 1);
      EXPECT_STREQ(rec->stack[0].module, "rtxsrc/rtxDList");
   }
   // The limit is a global shared by the tests in this program, so it has to be lifted before the
   // next one runs.
   gFailFrom = SIZE_MAX;
   rtxFreeContext(&ctxt);
}

TEST(ScalarDList, TaggedValues) {
   Ctxt ctxt;
   ZQRTScalarDList list;
   rtxScalarDListInit(&list);
   ASSERT_NE(rtxScalarDListAppendDouble(&ctxt, &list, 2.5), nullptr);
   ASSERT_NE(rtxScalarDListAppendFloat(&ctxt, &list, -1.25f), nullptr);
   ASSERT_NE(rtxScalarDListAppendInt32(&ctxt, &list, INT32_MIN), nullptr);
   ASSERT_NE(rtxScalarDListAppendUInt32(&ctxt, &list, UINT32_MAX), nullptr);
   ASSERT_NE(rtxScalarDListAppendInt64(&ctxt, &list, INT64_MIN), nullptr);
   ASSERT_NE(rtxScalarDListAppendUInt64(&ctxt, &list, UINT64_MAX), nullptr);
   ASSERT_EQ(list.count, 6u);
   const ZQRTScalarType types[] = { RTXSCALAR_DOUBLE, RTXSCALAR_FLOAT, RTXSCALAR_INT32,
                                    RTXSCALAR_UINT32, RTXSCALAR_INT64, RTXSCALAR_UINT64 };
   for (ZQSIZE i = 0; i < 6; i++) {
      ZQRTScalarDListNode* n = rtxScalarDListFindByIndex(&list, i);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->type, types[i]);
      // The values were appended in the order of the type constants, so this fixes the constants
      // at 1 to 6. The tag lists further down are written with these numbers.
      EXPECT_EQ((int)n->type, (int)i + 1);
   }
   EXPECT_EQ(rtxScalarDListFindByIndex(&list, 6), nullptr);
   EXPECT_EQ(rtxScalarDListFindByIndex(&list, 0)->u.dfltval, 2.5);
   EXPECT_EQ(rtxScalarDListFindByIndex(&list, 1)->u.fltval, -1.25f);
   EXPECT_EQ(rtxScalarDListFindByIndex(&list, 2)->u.i32val, INT32_MIN);
   EXPECT_EQ(rtxScalarDListFindByIndex(&list, 3)->u.ui32val, UINT32_MAX);
   EXPECT_EQ(rtxScalarDListFindByIndex(&list, 4)->u.i64val, INT64_MIN);
   EXPECT_EQ(rtxScalarDListFindByIndex(&list, 5)->u.ui64val, UINT64_MAX);

   // Scalar nodes keep their value inside the node, so the shared walk is given the type tag to
   // read. It needs nothing of a list beyond head, tail, count and the links.
   auto tags = [&]() {
      return walk<ZQRTScalarDList, ZQRTScalarDListNode>(
         list, [](const ZQRTScalarDListNode* p) { return (long long)p->type; });
   };
   ZQRTScalarDListNode own = {};
   own.type = RTXSCALAR_INT32;
   EXPECT_EQ(rtxScalarDListInsertNode(&list, 2, &own), &own);
   EXPECT_EQ(tags(), (V{ 1, 2, 3, 3, 4, 5, 6 }));
   // own is on the stack and must be unlinked before rtxScalarDListFreeNodes runs, which would
   // otherwise free it along with the heap nodes. Once removed it can be linked again, as at the
   // end.
   rtxScalarDListRemove(&list, &own);
   rtxScalarDListFreeNode(&ctxt, &list, list.head);
   rtxScalarDListFreeNode(&ctxt, &list, list.tail);
   EXPECT_EQ(tags(), (V{ 2, 3, 4, 5 }));
   ZQRTScalarDListNode* tail = list.tail;
   rtxScalarDListFreeNodes(&ctxt, &list);
   EXPECT_EQ(tags(), V{});
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, tail));
   EXPECT_EQ(rtxScalarDListAppendNode(&list, &own), &own);
   EXPECT_EQ(tags(), (V{ 3 }));
}

TEST(DList, NullContextGivesStatusesNotCrashes) {
   ZQRTDList list;
   rtxDListInit(&list);
   // The list makes the node itself here and has no heap to take it from, so it returns null and
   // must leave the list empty.
   EXPECT_EQ(rtxDListAppend(nullptr, &list, &kInts[1]), nullptr);
   EXPECT_EQ(rtxDListInsert(nullptr, &list, 0, &kInts[1]), nullptr);
   EXPECT_EQ(items(list), V{});
   ZQRTDListNode own = {};
   own.data = &kInts[1];
   // A caller's node needs no context, so the list gets one element. That gives the array call
   // something to allocate for, which then fails with no memory.
   rtxDListAppendNode(&list, &own);
   void* array = nullptr;
   EXPECT_EQ(rtxDListToArray(nullptr, &list, &array, nullptr, sizeof(int)), RTXERR_NO_MEMORY);
   // A null list is reported as a bad parameter even though the context is null too, so the
   // parameters are judged before any memory is asked for.
   EXPECT_EQ(rtxDListToArray(nullptr, nullptr, &array, nullptr, sizeof(int)), RTXERR_INVALID_PARAM);
   ZQUTF8CHAR* text = nullptr;
   EXPECT_EQ(rtxDListToUTF8Str(nullptr, nullptr, &text, '.'), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxDListAppendArray(nullptr, &list, kInts, 2, sizeof(int)), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxDListBufExpand(nullptr, nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(items(list), (V{ 1 }));
}
