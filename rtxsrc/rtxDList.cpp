// rtxDList.cpp - doubly linked list, segmented growth buffer, sorted
// inserts and the scalar list.
//
// The pointer list and the scalar list share their linking code: the
// templates below work on any header with count/head/tail and any node with
// next/prev.  Invariants kept by every operation: count equals the number of
// nodes reachable from head; head->prev and tail->next are null; an empty
// list has count 0 and both pointers null.
#define RTX_MODULE "rtxsrc/rtxDList"

#include "rtxDList.h"
#include "rtxErrPriv.h"
#include "rtxListPriv.h"
#include "rtxMemory.h"

#include <stdint.h>
#include <string.h>

namespace {

template <class L> void listInit(L* pList) {
   if (pList == nullptr) return;
   pList->count = 0;
   pList->head = nullptr;
   pList->tail = nullptr;
}

template <class L, class N> N* linkAppend(L* pList, N* pNode) {
   if (pList == nullptr || pNode == nullptr) return nullptr;
   pNode->next = nullptr;
   pNode->prev = pList->tail;
   if (pList->tail != nullptr) pList->tail->next = pNode;
   if (pList->head == nullptr) pList->head = pNode;
   pList->tail = pNode;
   pList->count++;
   return pNode;
}

template <class L, class N> N* linkHead(L* pList, N* pNode) {
   pNode->prev = nullptr;
   pNode->next = pList->head;
   if (pList->head != nullptr) pList->head->prev = pNode;
   if (pList->tail == nullptr) pList->tail = pNode;
   pList->head = pNode;
   pList->count++;
   return pNode;
}

// Links pNode between pAfter (not null) and pAfter's successor.
template <class L, class N> N* linkAfter(L* pList, N* pAfter, N* pNode) {
   if (pAfter == pList->tail) return linkAppend(pList, pNode);
   pNode->prev = pAfter;
   pNode->next = pAfter->next;
   pAfter->next->prev = pNode;
   pAfter->next = pNode;
   pList->count++;
   return pNode;
}

// Links pNode so that it gets position idx; an index beyond the count
// appends, which keeps the list sound whatever the caller passes.
template <class L, class N> N* linkAt(L* pList, ZQSIZE idx, N* pNode) {
   if (pList == nullptr || pNode == nullptr) return nullptr;
   if (idx >= pList->count) return linkAppend(pList, pNode);
   if (idx == 0) return linkHead(pList, pNode);
   N* pPrev = pList->head;
   for (ZQSIZE i = 1; i < idx; i++) pPrev = pPrev->next;
   return linkAfter(pList, pPrev, pNode);
}

template <class L, class N> void unlink(L* pList, N* pNode) {
   if (pList == nullptr || pNode == nullptr) return;
   if (pNode->next != nullptr) pNode->next->prev = pNode->prev;
   else pList->tail = pNode->prev;
   if (pNode->prev != nullptr) pNode->prev->next = pNode->next;
   else pList->head = pNode->next;
   if (pList->count > 0) pList->count--;
}

ZQRTDListNode* newNode(ZQCTXT* pctxt, void* pData) {
   if (pctxt == nullptr) return nullptr;
   ZQRTDListNode* pNode = rtxMemAllocType(pctxt, ZQRTDListNode);
   if (pNode != nullptr) {
      pNode->data = pData;
      pNode->next = pNode->prev = nullptr;
   }
   return pNode;
}

// Records a new failure when there is a context to record it in.
int recordNew(ZQCTXT* pctxt, int stat, int line) {
   return (pctxt != nullptr) ? rtxErrSetNewData(pctxt, stat, RTX_MODULE, line) : stat;
}
#define DLIST_ERRNEW(pctxt, stat) recordNew(pctxt, stat, __LINE__)

// n * size in size_t, or false when it does not fit.
bool mulSize(size_t n, size_t size, size_t* pResult) {
   if (size != 0 && n > SIZE_MAX / size) return false;
   *pResult = n * size;
   return true;
}

} // namespace

extern "C" {

/* ---- the pointer list ---------------------------------------------------- */

void rtxDListInit(ZQRTDList* pList) { listInit(pList); }

ZQRTDListNode* rtxDListAppendNode(ZQRTDList* pList, ZQRTDListNode* pNode) {
   return linkAppend(pList, pNode);
}

ZQRTDListNode* rtxDListAppend(ZQCTXT* pctxt, ZQRTDList* pList, void* pData) {
   if (pList == nullptr) return nullptr;
   return linkAppend(pList, newNode(pctxt, pData));
}

ZQRTDListNode* rtxDListInsertNode(ZQRTDList* pList, ZQSIZE idx, ZQRTDListNode* pNode) {
   return linkAt(pList, idx, pNode);
}

ZQRTDListNode* rtxDListInsert(ZQCTXT* pctxt, ZQRTDList* pList, ZQSIZE idx, void* pData) {
   if (pList == nullptr) return nullptr;
   return linkAt(pList, idx, newNode(pctxt, pData));
}

ZQRTDListNode* rtxDListInsertBefore(ZQCTXT* pctxt, ZQRTDList* pList,
                                    ZQRTDListNode* node, void* pData) {
   if (pList == nullptr) return nullptr;
   ZQRTDListNode* pNew = newNode(pctxt, pData);
   if (pNew == nullptr) return nullptr;
   if (node == nullptr) return linkAppend(pList, pNew);
   if (node == pList->head || node->prev == nullptr) return linkHead(pList, pNew);
   return linkAfter(pList, node->prev, pNew);
}

ZQRTDListNode* rtxDListInsertAfter(ZQCTXT* pctxt, ZQRTDList* pList,
                                   ZQRTDListNode* node, void* pData) {
   if (pList == nullptr) return nullptr;
   ZQRTDListNode* pNew = newNode(pctxt, pData);
   if (pNew == nullptr) return nullptr;
   if (node == nullptr) return linkHead(pList, pNew);
   return linkAfter(pList, node, pNew);
}

ZQRTDListNode* rtxDListFindByIndex(const ZQRTDList* pList, ZQSIZE idx) {
   if (pList == nullptr || idx >= pList->count) return nullptr;
   ZQRTDListNode* pNode;
   if (idx >= pList->count / 2) {
      pNode = pList->tail;
      for (ZQSIZE i = pList->count - 1; i > idx && pNode != nullptr; i--) pNode = pNode->prev;
   }
   else {
      pNode = pList->head;
      for (ZQSIZE i = 0; i < idx && pNode != nullptr; i++) pNode = pNode->next;
   }
   return pNode;
}

ZQRTDListNode* rtxDListFindByData(const ZQRTDList* pList, const void* pData) {
   if (pList == nullptr) return nullptr;
   for (ZQRTDListNode* p = pList->head; p != nullptr; p = p->next) {
      if (p->data == pData) return p;
   }
   return nullptr;
}

int rtxDListFindIndexByData(const ZQRTDList* pList, const void* pData) {
   if (pList == nullptr) return -1;
   int idx = 0;
   for (ZQRTDListNode* p = pList->head; p != nullptr; p = p->next, idx++) {
      if (p->data == pData) return idx;
   }
   return -1;
}

void rtxDListRemove(ZQRTDList* pList, ZQRTDListNode* node) { unlink(pList, node); }

void rtxDListFreeNode(ZQCTXT* pctxt, ZQRTDList* pList, ZQRTDListNode* node) {
   if (pList == nullptr || node == nullptr) return;
   unlink(pList, node);
   if (pctxt != nullptr) rtxMemFreePtr(pctxt, node);
}

// Data that is a block of its own, not the tail of the node's block.
static inline bool ownData(const ZQRTDListNode* p) {
   return p->data != nullptr && (char*)p->data != (char*)p + RTX_DLIST_NODE_DATA_OFFSET;
}

// Frees the data of the list's nodes, one reference per node: a value that
// several entries hold and share by reference count loses one count per
// entry, and a block gone with an earlier entry is not freed again.
static void freeListData(ZQCTXT* pctxt, const ZQRTDList* pList) {
   rtxiFreeNodeData(
      pList->head, true, ownData, [pctxt](void* d) { return rtxMemFreePtr(pctxt, d); },
      [pctxt](size_t nbytes) { return rtxMemHeapSysAlloc(pctxt, nbytes); },
      [pctxt](void* v) { rtxMemHeapSysFreePtr(pctxt, v); });
}

// Frees the nodes (and, with withData, their data) unless the heap is
// already empty, in which case the blocks went with it.  The successor is
// taken before a node is freed.
static void freeList(ZQCTXT* pctxt, ZQRTDList* pList, bool withData) {
   if (pList == nullptr) return;
   if (pctxt != nullptr && !rtxMemHeapIsEmpty(pctxt)) {
      if (withData) freeListData(pctxt, pList);
      ZQRTDListNode* pNode = pList->head;
      while (pNode != nullptr) {
         ZQRTDListNode* pNext = pNode->next;
         rtxMemFreePtr(pctxt, pNode);
         pNode = pNext;
      }
   }
   listInit(pList);
}

void rtxDListFreeNodes(ZQCTXT* pctxt, ZQRTDList* pList) { freeList(pctxt, pList, false); }

void rtxDListFreeAll(ZQCTXT* pctxt, ZQRTDList* pList) { freeList(pctxt, pList, true); }

int rtxDListToArray(ZQCTXT* pctxt, const ZQRTDList* pList, void** ppArray,
                    ZQSIZE* pElemCount, ZQSIZE elemSize) {
   if (pList == nullptr || ppArray == nullptr) return DLIST_ERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQSIZE count = pList->count;
   if (pElemCount != nullptr && *pElemCount >= count && count > 0 && *ppArray == nullptr &&
       elemSize > 0) {
      return DLIST_ERRNEW(pctxt, RTXERR_INVALID_PARAM); // no array to reuse
   }
   if (pElemCount == nullptr || *pElemCount < count) {
      size_t nbytes;
      if (!mulSize(count, elemSize, &nbytes)) return DLIST_ERRNEW(pctxt, RTXERR_NO_MEMORY);
      void* pArray = nullptr;
      if (nbytes > 0) {
         pArray = rtxMemAlloc(pctxt, nbytes);
         if (pArray == nullptr) return DLIST_ERRNEW(pctxt, RTXERR_NO_MEMORY);
      }
      *ppArray = pArray;
      if (pElemCount != nullptr) *pElemCount = count;
   }
   char* pDest = (char*)*ppArray;
   for (ZQRTDListNode* p = pList->head; p != nullptr && elemSize > 0; p = p->next) {
      if (p->data != nullptr) memcpy(pDest, p->data, elemSize);
      else memset(pDest, 0, elemSize);
      pDest += elemSize;
   }
   return (int)count;
}

int rtxDListToUTF8Str(ZQCTXT* pctxt, const ZQRTDList* pList, ZQUTF8CHAR** ppstr, char sep) {
   if (pList == nullptr || ppstr == nullptr) return DLIST_ERRNEW(pctxt, RTXERR_INVALID_PARAM);
   // Each text contributes its length plus one: a separator, or the NUL
   // after the last one.  Repeated data pointers could make the sum wrap.
   size_t total = 0;
   for (ZQRTDListNode* p = pList->head; p != nullptr; p = p->next) {
      size_t len = (p->data != nullptr) ? strlen((const char*)p->data) : 0;
      if (len >= SIZE_MAX - total) return DLIST_ERRNEW(pctxt, RTXERR_NO_MEMORY);
      total += len + 1;
   }
   if (total == 0) {
      *ppstr = nullptr;
      return 0;
   }
   ZQUTF8CHAR* pText = (ZQUTF8CHAR*)rtxMemAlloc(pctxt, total);
   if (pText == nullptr) return DLIST_ERRNEW(pctxt, RTXERR_NO_MEMORY);
   size_t pos = 0;
   for (ZQRTDListNode* p = pList->head; p != nullptr; p = p->next) {
      if (p->data != nullptr) {
         size_t len = strlen((const char*)p->data);
         memcpy(pText + pos, p->data, len);
         pos += len;
      }
      pText[pos++] = (p->next != nullptr) ? (ZQUTF8CHAR)sep : 0;
   }
   *ppstr = pText;
   return 0;
}

int rtxDListAppendArray(ZQCTXT* pctxt, ZQRTDList* pList, void* pArray,
                        ZQSIZE numElements, ZQSIZE elemSize) {
   if (pList == nullptr || (pArray == nullptr && numElements > 0))
      return DLIST_ERRNEW(pctxt, RTXERR_INVALID_PARAM);
   char* pElem = (char*)pArray;
   for (ZQSIZE i = 0; i < numElements; i++, pElem += elemSize) {
      if (rtxDListAppend(pctxt, pList, pElem) == nullptr)
         return DLIST_ERRNEW(pctxt, RTXERR_NO_MEMORY);
   }
   return 0;
}

int rtxDListAppendArrayCopy(ZQCTXT* pctxt, ZQRTDList* pList, const void* pArray,
                            ZQSIZE numElements, ZQSIZE elemSize) {
   if (pList == nullptr || (pArray == nullptr && numElements > 0))
      return DLIST_ERRNEW(pctxt, RTXERR_INVALID_PARAM);
   const char* pElem = (const char*)pArray;
   for (ZQSIZE i = 0; i < numElements; i++, pElem += elemSize) {
      void* pCopy = rtxMemAlloc(pctxt, elemSize);
      if (pCopy == nullptr) return DLIST_ERRNEW(pctxt, RTXERR_NO_MEMORY);
      memcpy(pCopy, pElem, elemSize);
      if (rtxDListAppend(pctxt, pList, pCopy) == nullptr) {
         rtxMemFreePtr(pctxt, pCopy);
         return DLIST_ERRNEW(pctxt, RTXERR_NO_MEMORY);
      }
   }
   return 0;
}

ZQRTDListNode* rtxDListInsertNodeSorted(ZQRTDList* pList, ZQRTDListNode* pNode,
                                        ZQRTDListCompareFunc compareFunc, void* sortCtxt) {
   if (pList == nullptr || pNode == nullptr || compareFunc == nullptr) return nullptr;
   if (pList->tail == nullptr) return linkAppend(pList, pNode);
   // Equal elements keep insertion order at the ends: after an equal tail,
   // before an equal head; inside, before the first element not smaller.
   if (compareFunc(pNode->data, pList->tail->data, sortCtxt) >= 0)
      return linkAppend(pList, pNode);
   if (pList->head == pList->tail || compareFunc(pNode->data, pList->head->data, sortCtxt) <= 0)
      return linkHead(pList, pNode);
   // The walk stops at the tail at the latest, which compared below 0.
   ZQRTDListNode* pCur = pList->head->next;
   while (pCur != pList->tail && compareFunc(pNode->data, pCur->data, sortCtxt) > 0)
      pCur = pCur->next;
   return linkAfter(pList, pCur->prev, pNode);
}

ZQRTDListNode* rtxDListInsertSorted(ZQCTXT* pctxt, ZQRTDList* pList, void* pData,
                                    ZQRTDListCompareFunc compareFunc, void* sortCtxt) {
   if (pList == nullptr || compareFunc == nullptr) return nullptr;
   return rtxDListInsertNodeSorted(pList, newNode(pctxt, pData), compareFunc, sortCtxt);
}

/* ---- segmented growth buffer ---------------------------------------------- */

void rtxDListBufInit(ZQRTDListBuf* pBuf, ZQUINT32 firstSegmentSize, void** pData,
                     ZQUINT32 elemSize) {
   if (pBuf == nullptr) return;
   pBuf->count = 0;
   pBuf->capacity = 0;
   pBuf->total = 0;
   pBuf->firstSegmentSize = firstSegmentSize;
   pBuf->elemSize = elemSize;
   listInit(&pBuf->segments);
   pBuf->pData = pData;
}

// After an allocation failure: nothing collected so far survives, and the
// buffer is back at its initial state so that it can be started again.
static int dlistBufFail(ZQCTXT* pctxt, ZQRTDListBuf* pBuf, int line) {
   if (pBuf->pData != nullptr && *pBuf->pData != nullptr) {
      rtxMemFreePtr(pctxt, *pBuf->pData);
      *pBuf->pData = nullptr;
   }
   rtxDListFreeAll(pctxt, &pBuf->segments);
   pBuf->total = 0;
   pBuf->count = 0;
   pBuf->capacity = 0;
   return recordNew(pctxt, RTXERR_NO_MEMORY, line);
}

int rtxDListBufExpand(ZQCTXT* pctxt, ZQRTDListBuf* pBuf) {
   if (pBuf == nullptr || pBuf->pData == nullptr || pBuf->firstSegmentSize == 0)
      return DLIST_ERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQUINT32 capacity;
   if (pBuf->capacity == 0) {
      // What the caller's pointer held before the first segment is not a
      // segment of this buffer: a failure below must not free it.
      capacity = pBuf->firstSegmentSize;
      *pBuf->pData = nullptr;
   }
   else {
      if (pBuf->capacity > UINT32_MAX / 2) return dlistBufFail(pctxt, pBuf, __LINE__);
      capacity = pBuf->capacity * 2;
      if (*pBuf->pData != nullptr) {
         if (rtxDListAppend(pctxt, &pBuf->segments, *pBuf->pData) == nullptr)
            return dlistBufFail(pctxt, pBuf, __LINE__);
         *pBuf->pData = nullptr; // now owned by the segment list
      }
   }
   pBuf->capacity = capacity;
   size_t nbytes;
   if (!mulSize(capacity, pBuf->elemSize, &nbytes)) return dlistBufFail(pctxt, pBuf, __LINE__);
   void* pSeg = rtxMemAlloc(pctxt, nbytes);
   if (pSeg == nullptr) return dlistBufFail(pctxt, pBuf, __LINE__);
   *pBuf->pData = pSeg;
   pBuf->count = 0;
   return 0;
}

int rtxDListBufToArray(ZQCTXT* pctxt, ZQRTDListBuf* pBuf) {
   if (pBuf == nullptr || pBuf->pData == nullptr)
      return DLIST_ERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (pBuf->segments.count == 0) return 0; // the current segment is the array
   if (*pBuf->pData != nullptr) {
      if (rtxDListAppend(pctxt, &pBuf->segments, *pBuf->pData) == nullptr)
         return dlistBufFail(pctxt, pBuf, __LINE__);
      *pBuf->pData = nullptr;
   }
   size_t nbytes;
   if (!mulSize(pBuf->total, pBuf->elemSize, &nbytes))
      return dlistBufFail(pctxt, pBuf, __LINE__);
   if (nbytes == 0) {
      // Expanded but never filled: the array is empty.
      rtxDListFreeAll(pctxt, &pBuf->segments);
      return 0;
   }
   char* pArray = (char*)rtxMemAlloc(pctxt, nbytes);
   if (pArray == nullptr) return dlistBufFail(pctxt, pBuf, __LINE__);
   // Segment k holds at most firstSegmentSize * 2^k elements; the last one
   // holds what is left of total.
   size_t copied = 0;
   size_t segCap = pBuf->firstSegmentSize;
   for (ZQRTDListNode* p = pBuf->segments.head; p != nullptr && copied < pBuf->total;
        p = p->next) {
      size_t n = pBuf->total - copied;
      if (n > segCap) n = segCap;
      memcpy(pArray + copied * pBuf->elemSize, p->data, n * pBuf->elemSize);
      copied += n;
      if (segCap <= SIZE_MAX / 2) segCap *= 2;
   }
   rtxDListFreeAll(pctxt, &pBuf->segments);
   *pBuf->pData = pArray;
   return 0;
}

/* ---- scalar list ------------------------------------------------------------ */

void rtxScalarDListInit(ZQRTScalarDList* pList) { listInit(pList); }

ZQRTScalarDListNode* rtxScalarDListAppendNode(ZQRTScalarDList* pList,
                                              ZQRTScalarDListNode* pNode) {
   return linkAppend(pList, pNode);
}

static ZQRTScalarDListNode* newScalarNode(ZQCTXT* pctxt, ZQRTScalarType type) {
   if (pctxt == nullptr) return nullptr;
   ZQRTScalarDListNode* pNode = rtxMemAllocTypeZ(pctxt, ZQRTScalarDListNode);
   if (pNode != nullptr) pNode->type = type;
   return pNode;
}

#define SCALAR_APPEND(name, ctype, tag, member)                                         \
   ZQRTScalarDListNode* name(ZQCTXT* pctxt, ZQRTScalarDList* pList, ctype value) {      \
      if (pList == nullptr) return nullptr;                                             \
      ZQRTScalarDListNode* pNode = newScalarNode(pctxt, tag);                            \
      if (pNode == nullptr) return nullptr;                                             \
      pNode->u.member = value;                                                          \
      return linkAppend(pList, pNode);                                                  \
   }

SCALAR_APPEND(rtxScalarDListAppendDouble, ZQREAL, RTXSCALAR_DOUBLE, dfltval)
SCALAR_APPEND(rtxScalarDListAppendFloat, float, RTXSCALAR_FLOAT, fltval)
SCALAR_APPEND(rtxScalarDListAppendInt32, ZQINT32, RTXSCALAR_INT32, i32val)
SCALAR_APPEND(rtxScalarDListAppendUInt32, ZQUINT32, RTXSCALAR_UINT32, ui32val)
SCALAR_APPEND(rtxScalarDListAppendInt64, ZQINT64, RTXSCALAR_INT64, i64val)
SCALAR_APPEND(rtxScalarDListAppendUInt64, ZQUINT64, RTXSCALAR_UINT64, ui64val)

ZQRTScalarDListNode* rtxScalarDListInsertNode(ZQRTScalarDList* pList, ZQSIZE idx,
                                              ZQRTScalarDListNode* pNode) {
   return linkAt(pList, idx, pNode);
}

ZQRTScalarDListNode* rtxScalarDListFindByIndex(const ZQRTScalarDList* pList, ZQSIZE idx) {
   if (pList == nullptr || idx >= pList->count) return nullptr;
   ZQRTScalarDListNode* pNode = pList->head;
   for (ZQSIZE i = 0; i < idx && pNode != nullptr; i++) pNode = pNode->next;
   return pNode;
}

void rtxScalarDListRemove(ZQRTScalarDList* pList, ZQRTScalarDListNode* node) {
   unlink(pList, node);
}

void rtxScalarDListFreeNode(ZQCTXT* pctxt, ZQRTScalarDList* pList, ZQRTScalarDListNode* node) {
   if (pList == nullptr || node == nullptr) return;
   unlink(pList, node);
   if (pctxt != nullptr) rtxMemFreePtr(pctxt, node);
}

void rtxScalarDListFreeNodes(ZQCTXT* pctxt, ZQRTScalarDList* pList) {
   if (pList == nullptr) return;
   if (pctxt != nullptr) {
      ZQRTScalarDListNode* pNode = pList->head;
      while (pNode != nullptr) {
         ZQRTScalarDListNode* pNext = pNode->next;
         rtxMemFreePtr(pctxt, pNode);
         pNode = pNext;
      }
   }
   listInit(pList);
}

} // extern "C"
