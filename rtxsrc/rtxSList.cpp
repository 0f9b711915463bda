// rtxSList.cpp - singly linked list on a context heap or on malloc/free.
//
// Invariants: count equals the number of nodes reachable from head; tail is
// the last of them (tail->next null); an empty list has both pointers null.
#include "rtxSList.h"
#include "rtxMemory.h"

#include "rtxListPriv.h"

#include <stdlib.h>

namespace {

// The list's allocator: the context heap when there is a context, else the
// C library.
void* listAlloc(const ZQRTSList* pList, size_t nbytes) {
   return pList->pctxt != nullptr ? rtxMemAlloc(pList->pctxt, nbytes) : malloc(nbytes);
}

// Returns the references left to a heap block (0 once it is freed).
int listFree(const ZQRTSList* pList, void* p) {
   if (pList->pctxt != nullptr) return rtxMemFreePtr(pList->pctxt, p);
   free(p);
   return 0;
}

void freeNodes(ZQRTSList* pList, bool withData) {
   if (pList == nullptr) return;
   // An empty heap means the nodes went with a reset or release of it:
   // there is nothing left to free, only the record to clear.
   ZQRTSListNode* p = (pList->pctxt != nullptr && rtxMemHeapIsEmpty(pList->pctxt))
      ? nullptr : pList->head;
   if (withData && p != nullptr) {
      // Each block once, however many nodes hold it; the sorted copy of the
      // pointers lives in memory a heap reset does not touch.
      ZQCTXT* pctxt = pList->pctxt;
      rtxiFreeNodeData(
         pList->head, false, [](const ZQRTSListNode* n) { return n->data != nullptr; },
         [pList](void* d) { return listFree(pList, d); },
         [pctxt](size_t nbytes) {
            return pctxt != nullptr ? rtxMemSysAlloc(pctxt, nbytes) : malloc(nbytes);
         },
         [pctxt](void* v) {
            if (pctxt != nullptr) rtxMemSysFreePtr(pctxt, v);
            else free(v);
         });
   }
   while (p != nullptr) {
      ZQRTSListNode* next = p->next;
      listFree(pList, p);
      p = next;
   }
   rtxSListInitEx(pList->pctxt, pList);
}

} // namespace

void rtxSListInit(ZQRTSList* pList) {
   rtxSListInitEx(nullptr, pList);
}

void rtxSListInitEx(ZQCTXT* pctxt, ZQRTSList* pList) {
   if (pList == nullptr) return;
   pList->count = 0;
   pList->head = nullptr;
   pList->tail = nullptr;
   pList->pctxt = pctxt;
}

ZQRTSList* rtxSListCreate(void) {
   ZQRTSList* pList = static_cast<ZQRTSList*>(malloc(sizeof(ZQRTSList)));
   rtxSListInit(pList);
   return pList;
}

ZQRTSList* rtxSListCreateEx(ZQCTXT* pctxt) {
   if (pctxt == nullptr) return nullptr;
   ZQRTSList* pList = rtxMemAllocType(pctxt, ZQRTSList);
   rtxSListInitEx(pctxt, pList);
   return pList;
}

ZQRTSListNode* rtxSListAppend(ZQRTSList* pList, void* pData) {
   if (pList == nullptr) return nullptr;
   ZQRTSListNode* pNode =
      static_cast<ZQRTSListNode*>(listAlloc(pList, sizeof(ZQRTSListNode)));
   if (pNode == nullptr) return nullptr;
   pNode->data = pData;
   pNode->next = nullptr;
   if (pList->tail != nullptr) pList->tail->next = pNode;
   else pList->head = pNode;
   pList->tail = pNode;
   pList->count++;
   return pNode;
}

ZQBOOL rtxSListFind(const ZQRTSList* pList, const void* pData) {
   if (pList == nullptr) return FALSE;
   for (const ZQRTSListNode* p = pList->head; p != nullptr; p = p->next) {
      if (p->data == pData) return TRUE;
   }
   return FALSE;
}

void rtxSListRemove(ZQRTSList* pList, const void* pData) {
   if (pList == nullptr) return;
   ZQRTSListNode* prev = nullptr;
   for (ZQRTSListNode* p = pList->head; p != nullptr; prev = p, p = p->next) {
      if (p->data != pData) continue;
      if (prev != nullptr) prev->next = p->next;
      else pList->head = p->next;
      if (pList->tail == p) pList->tail = prev;
      pList->count--;
      listFree(pList, p);
      return;
   }
}

void rtxSListFree(ZQRTSList* pList) {
   freeNodes(pList, false);
}

void rtxSListFreeAll(ZQRTSList* pList) {
   freeNodes(pList, true);
}
