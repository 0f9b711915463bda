// rtxArrayList.cpp - segmented array list.
//
// Invariant: segments.count == ceil(size / segmentCapacity); all segments
// but the last are full.  Inserts and removals shift items through the
// segments in one pass, carrying one item across each segment boundary.
#include "rtxArrayList.h"
#include "rtxDList.h"
#include "rtxMemory.h"

#include <stdint.h>
#include <string.h>

namespace {

// Keeps a growable list of pointers in equal-sized segments chained through a doubly linked list.
// An index splits into a segment number (idx / segmentCapacity) and a slot (idx %
// segmentCapacity), and lookups, shifts and the iterator all rest on that split. Appending fills
// the tail segment and adds another when it is full; removal gives back the last segment once it
// is empty. The list manages only its segments: the items belong to the caller and are not freed
// by a removal, a replacement or the freeing of the list.
int defaultEquals(const void* item, const void* value, ZQUINT32 itemSize) {
   if (item == value) return 1;
   // With itemSize 0, as rtxArrayListInit leaves it, only the same pointer matches; comparing
   // contents needs itemSize set.
   if (item == nullptr || value == nullptr || itemSize == 0) return 0;
   return memcmp(item, value, itemSize) == 0;
}

inline void** slotsOf(const ZQRTDListNode* node) {
   return static_cast<void**>(node->data);
}

// Slots available in the allocated segments.
inline ZQUINT64 slotCount(const ZQRTArrayList* pList) {
   // Widened before multiplying, since the product can pass 32 bits.
   return (ZQUINT64)pList->segments.count * pList->segmentCapacity;
}

// The segment holding item idx (idx below the slot count).
ZQRTDListNode* segmentOf(const ZQRTArrayList* pList, ZQUINT32 idx) {
   // With a capacity of 10, item 23 is in segment 2, at slot 3.
   return rtxDListFindByIndex(&pList->segments, idx / pList->segmentCapacity);
}

// Appends a new, empty segment; false when it cannot be allocated.
bool addSegment(ZQCTXT* pctxt, ZQRTArrayList* pList) {
   ZQUINT32 cap = pList->segmentCapacity;
   // Keeps the byte count below from overflowing size_t. With 4-byte pointers the largest capacity
   // let through is 1073741820.
   if ((ZQUINT64)cap + 3 > SIZE_MAX / sizeof(void*)) return false;
   // The three node words, then the slots.
   static_assert(sizeof(ZQRTDListNode) == 3 * sizeof(void*), "node of three words");
   ZQRTDListNode* node =
      static_cast<ZQRTDListNode*>(rtxMemAlloc(pctxt, ((size_t)cap + 3) * sizeof(void*)));
   if (node == nullptr) return false;
   // The slots start right after the node in the same block, so freeing the node frees both. They
   // are not cleared, and a slot at or beyond size holds no meaningful value.
   node->data = reinterpret_cast<void**>(node) + 3;
   rtxDListAppendNode(&pList->segments, node);
   return true;
}

} // namespace

void rtxArrayListInit(ZQRTArrayList* pList, ZQUINT32 capacity) {
   if (pList == nullptr) return;
   rtxDListInit(&pList->segments);
   // The capacity is used as a divisor throughout, so it must never be 0.
   pList->segmentCapacity = capacity != 0 ? capacity : 10;
   pList->size = 0;
   pList->itemSize = 0;
   pList->equalsFunc = defaultEquals;
}

ZQRTArrayList* rtxNewArrayList(ZQCTXT* pctxt, ZQUINT32 capacity) {
   ZQRTArrayList* pList = rtxMemAllocType(pctxt, ZQRTArrayList);
   // A failed allocation needs no test here, as the init returns at once on null and null is then
   // handed back.
   rtxArrayListInit(pList, capacity);
   return pList;
}

void rtxFreeArrayList(ZQCTXT* pctxt, ZQRTArrayList* pList) {
   if (pList == nullptr) return;
   // The node is the allocation; its data points inside it.  An empty heap
   // means the segments went with a free or release of it.
   ZQRTDListNode* node = rtxMemHeapIsEmpty(pctxt) ? nullptr : pList->segments.head;
   while (node != nullptr) {
      ZQRTDListNode* next = node->next;
      rtxMemFreePtr(pctxt, node);
      node = next;
   }
   // The list can be filled again afterwards: capacity, itemSize and equalsFunc are kept, and the
   // ZQRTArrayList itself is not freed.
   rtxDListInit(&pList->segments);
   pList->size = 0;
}

int rtxArrayListAdd(ZQCTXT* pctxt, ZQRTArrayList* pList, void* pData, ZQUINT32* pindex) {
   if (pList == nullptr) return RTXERR_INVALID_PARAM;
   // One more item would wrap size to 0.
   if (pList->size == UINT32_MAX) return RTXERR_OUT_OF_BOUNDS;
   if (pList->size >= slotCount(pList) && !addSegment(pctxt, pList)) return RTXERR_NO_MEMORY;
   // The free slot is in the tail, because all segments before it are full. With capacity 10 and
   // size 20 a third segment has just been added, and the item goes to its slot 0.
   slotsOf(pList->segments.tail)[pList->size % pList->segmentCapacity] = pData;
   if (pindex != nullptr) *pindex = pList->size;
   pList->size++;
   return 0;
}

int rtxArrayListInsert(ZQCTXT* pctxt, ZQRTArrayList* pList, void* pData, ZQUINT32 idx) {
   if (pList == nullptr) return RTXERR_INVALID_PARAM;
   if (idx > pList->size) return RTXERR_OUT_OF_BOUNDS;
   // This also takes the insert into an empty list, so the code below can count on a segment
   // holding idx.
   if (idx == pList->size) return rtxArrayListAdd(pctxt, pList, pData, nullptr);
   if (pList->size == UINT32_MAX) return RTXERR_OUT_OF_BOUNDS;
   // Any new segment is obtained before an item moves, so running out of memory leaves the list as
   // it was.
   if (pList->size >= slotCount(pList) && !addSegment(pctxt, pList)) return RTXERR_NO_MEMORY;
   // Positions idx .. size each take the item carried from the one before.
   void* carry = pData;
   // With capacity 4, size 5 and idx 2, left is 4: slots 2 and 3 of the first segment, then 0 and
   // 1 of the second.
   ZQUINT32 left = pList->size - idx + 1;
   ZQUINT32 slot = idx % pList->segmentCapacity;
   for (ZQRTDListNode* node = segmentOf(pList, idx); left > 0; node = node->next, slot = 0) {
      void** slots = slotsOf(node);
      for (; slot < pList->segmentCapacity && left > 0; slot++, left--) {
         // The last round reads the unused slot at position size; that value ends up in carry and
         // is dropped.
         void* t = slots[slot];
         slots[slot] = carry;
         carry = t;
      }
   }
   pList->size++;
   return 0;
}

int rtxArrayListRemoveIndexed(ZQCTXT* pctxt, ZQRTArrayList* pList, ZQUINT32 idx) {
   if (pList == nullptr) return RTXERR_INVALID_PARAM;
   if (idx >= pList->size) return RTXERR_OUT_OF_BOUNDS;
   const ZQUINT32 cap = pList->segmentCapacity;
   ZQRTDListNode* node = segmentOf(pList, idx);
   ZQUINT32 slot = idx % cap;
   // Positions idx .. size - 2 each take the item after them.
   for (ZQUINT32 i = idx; i + 1 < pList->size; i++) {
      void** slots = slotsOf(node);
      if (slot + 1 < cap) {
         slots[slot] = slots[slot + 1];
         slot++;
      } else {
         // The last slot of a segment is filled from the first slot of the next. With capacity 4,
         // size 6 and idx 3, slot 3 takes item 4, and then item 5 moves to slot 0 of the second
         // segment.
         slots[slot] = slotsOf(node->next)[0];
         node = node->next;
         slot = 0;
      }
   }
   pList->size--;
   // True when the items fit in one segment fewer: with capacity 4, going from 5 items to 4 frees
   // the second segment, and going from 1 to 0 leaves no segments. The subtraction cannot go below
   // 0, as a list that had an item has a segment.
   if (pList->size <= slotCount(pList) - cap) {
      ZQRTDListNode* last = pList->segments.tail;
      rtxDListRemove(&pList->segments, last);
      rtxMemFreePtr(pctxt, last);
   }
   return 0;
}

void rtxArrayListRemove(ZQCTXT* pctxt, ZQRTArrayList* pList, void* pData) {
   int idx = rtxArrayListIndexOf(pList, pData);
   // Removes the first match only; when nothing matches the list is unchanged.
   if (idx >= 0) rtxArrayListRemoveIndexed(pctxt, pList, (ZQUINT32)idx);
}

int rtxArrayListReplace(ZQRTArrayList* pList, void* pData, ZQUINT32 idx) {
   if (pList == nullptr) return RTXERR_INVALID_PARAM;
   if (idx >= pList->size) return RTXERR_OUT_OF_BOUNDS;
   slotsOf(segmentOf(pList, idx))[idx % pList->segmentCapacity] = pData;
   return 0;
}

void* rtxArrayListGetIndexed(const ZQRTArrayList* pList, ZQUINT32 idx) {
   if (pList == nullptr || idx >= pList->size) return nullptr;
   return slotsOf(segmentOf(pList, idx))[idx % pList->segmentCapacity];
}

int rtxArrayListIndexOf(const ZQRTArrayList* pList, const void* pData) {
   if (pList == nullptr) return RTXERR_INVALID_PARAM;
   ZQRTArrayListEqualsFunc eq = pList->equalsFunc != nullptr ? pList->equalsFunc : defaultEquals;
   ZQUINT32 i = 0;
   for (const ZQRTDListNode* node = pList->segments.head; node != nullptr; node = node->next) {
      void** slots = slotsOf(node);
      for (ZQUINT32 s = 0; s < pList->segmentCapacity && i < pList->size; s++, i++) {
         if (i > (ZQUINT32)INT32_MAX) return -1;   // not expressible as an index
         // The stored item is passed first and the sought value second, which matters to an
         // equalsFunc that treats them differently.
         if (eq(slots[s], pData, pList->itemSize)) return (int)i;
      }
   }
   return -1;
}

int rtxArrayListInitIter(ZQRTArrayListIter* iter, const ZQRTArrayList* pList,
                         ZQUINT32 startIndex) {
   if (iter == nullptr || pList == nullptr) return RTXERR_INVALID_PARAM;
   iter->pArrayList = pList;
   iter->index = startIndex;
   // A start at or past the end is no error: the iterator gets no segment and yields nothing.
   // Since it points into the list, it must not be used after a removal that frees its segment.
   if (startIndex == 0) iter->pSegment = pList->segments.head;
   else if (startIndex < pList->size) iter->pSegment = segmentOf(pList, startIndex);
   else iter->pSegment = nullptr;
   return 0;
}

ZQBOOL rtxArrayListHasNextItem(const ZQRTArrayListIter* iter) {
   if (iter == nullptr || iter->pArrayList == nullptr) return FALSE;
   return iter->index < iter->pArrayList->size;
}

void* rtxArrayListNextItem(ZQRTArrayListIter* iter) {
   if (iter == nullptr || iter->pSegment == nullptr || !rtxArrayListHasNextItem(iter))
      return nullptr;
   const ZQUINT32 cap = iter->pArrayList->segmentCapacity;
   // A stored null looks the same as the end of the list, so rtxArrayListHasNextItem is the way to
   // tell them apart.
   void* item = slotsOf(iter->pSegment)[iter->index % cap];
   iter->index++;
   // With capacity 10, moving from index 9 to 10 steps to the next segment, which is null after a
   // full last one.
   if (iter->index % cap == 0) iter->pSegment = iter->pSegment->next;
   return item;
}
