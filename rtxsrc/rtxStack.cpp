// rtxStack.cpp - stack on a doubly linked list.
#include "rtxStack.h"
#include "rtxDList.h"
#include "rtxMemory.h"

void rtxStackInit(ZQCTXT* pctxt, ZQRTStack* pStack) {
   if (pStack == nullptr) return;
   pStack->pctxt = pctxt;
   rtxDListInit(&pStack->dlist);
}

// If the allocation gives null, rtxStackInit ignores it and the caller gets that null back.
ZQRTStack* rtxStackCreate(ZQCTXT* pctxt) {
   ZQRTStack* pStack = rtxMemAllocType(pctxt, ZQRTStack);
   rtxStackInit(pctxt, pStack);
   return pStack;
}

// Inserts at index 0 because pop and peek take the list's head: after pushing A then B, pop
// returns B.
int rtxStackPush(ZQRTStack* pStack, void* pData) {
   if (pStack == nullptr || pStack->pctxt == nullptr) return RTXERR_NULL_POINTER;
   return rtxDListInsert(pStack->pctxt, &pStack->dlist, 0, pData) != nullptr
      ? 0 : RTXERR_NO_MEMORY;
}

// Null means an empty or unusable stack, but also a pushed null pointer, so it can't alone signal
// the end.
void* rtxStackPop(ZQRTStack* pStack) {
   if (pStack == nullptr || pStack->pctxt == nullptr || pStack->dlist.head == nullptr)
      return nullptr;
   ZQRTDListNode* top = pStack->dlist.head;
   // Read before the node is freed, since top is invalid afterwards.
   void* pData = top->data;
   rtxDListFreeNode(pStack->pctxt, &pStack->dlist, top);
   return pData;
}

void* rtxStackPeek(const ZQRTStack* pStack) {
   if (pStack == nullptr || pStack->dlist.head == nullptr) return nullptr;
   return pStack->dlist.head->data;
}
