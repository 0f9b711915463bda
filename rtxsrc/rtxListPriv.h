/*
 * rtxListPriv.h - internal: freeing the data of a linked list's nodes once
 * per block, shared by the doubly and the singly linked list.
 */
#ifndef RTXLISTPRIV_H
#define RTXLISTPRIV_H

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <functional>

/* Frees, once each, the distinct data pointers of the nodes from head on
   for which owns(node) holds: a block that several nodes hold goes back
   once.  Duplicates are found in a sorted copy of the pointers, in scratch
   memory from scratchAlloc(bytes) given back with scratchFree(p); without
   it, each node is compared with the ones before it. */
template <class Node, class Owns, class FreeData, class ScratchAlloc, class ScratchFree>
void rtxiFreeNodeDataOnce(const Node* head, Owns owns, FreeData freeData,
                          ScratchAlloc scratchAlloc, ScratchFree scratchFree)
{
   size_t n = 0;
   for (const Node* p = head; p != nullptr; p = p->next) n += owns(p);
   if (n == 0) return;
   void** v = n <= SIZE_MAX / sizeof(void*)
      ? static_cast<void**>(scratchAlloc(n * sizeof(void*))) : nullptr;
   if (v != nullptr) {
      size_t k = 0;
      for (const Node* p = head; p != nullptr; p = p->next)
         if (owns(p)) v[k++] = p->data;
      std::sort(v, v + n, std::less<void*>());
      for (size_t i = 0; i < n; i++)
         if (i == 0 || v[i] != v[i - 1]) freeData(v[i]);
      scratchFree(v);
      return;
   }
   for (const Node* p = head; p != nullptr; p = p->next) {
      if (!owns(p)) continue;
      const Node* q = head;
      while (q != p && q->data != p->data) q = q->next;
      if (q == p) freeData(p->data);
   }
}

#endif /* RTXLISTPRIV_H */
