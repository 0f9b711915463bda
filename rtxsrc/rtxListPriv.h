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

/* Frees the data of the nodes from head on for which owns(node) holds.
   freeData(p) gives one reference back and returns the references left
   (above 0 while the block lives).  With perNode, each node gives back
   one reference of its block, but a block gone with an earlier node is
   never freed again; otherwise each block loses one reference however many
   nodes hold it.  Equal pointers are found in a sorted copy, in scratch
   memory from scratchAlloc(bytes) given back with scratchFree(p); without
   it, each pointer is counted among the nodes at its first occurrence. */
template <class Node, class Owns, class FreeData, class ScratchAlloc, class ScratchFree>
void rtxiFreeNodeData(const Node* head, bool perNode, Owns owns, FreeData freeData,
                          ScratchAlloc scratchAlloc, ScratchFree scratchFree)
{
   // The references of the block at d that k nodes hold, while it lives.
   auto release = [perNode, &freeData](void* d, size_t k) {
      if (!perNode) k = 1;
      while (k-- > 0 && freeData(d) > 0) {
      }
   };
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
      for (size_t i = 0, j; i < n; i = j) {
         for (j = i + 1; j < n && v[j] == v[i]; j++) {
         }
         release(v[i], j - i);
      }
      scratchFree(v);
      return;
   }
   for (const Node* p = head; p != nullptr; p = p->next) {
      if (!owns(p)) continue;
      const Node* q = head;
      while (q != p && !(owns(q) && q->data == p->data)) q = q->next;
      if (q != p) continue;  // counted at its first node
      size_t k = 1;
      for (q = p->next; q != nullptr; q = q->next) k += owns(q) && q->data == p->data;
      release(p->data, k);
   }
}

#endif /* RTXLISTPRIV_H */
