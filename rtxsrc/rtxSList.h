/**
 * rtxSList.h - singly linked list whose nodes come from a context heap or,
 * for a list without a context, from the C library (malloc/free).
 *
 * A list with a context keeps its nodes on that context's heap, so a heap
 * reset or release disposes of them; a list without one must be freed with
 * rtxSListFree or rtxSListFreeAll.  Neither frees the list record: a record
 * from rtxSListCreate is released with free(), one from rtxSListCreateEx
 * with rtxMemFreePtr (or with the heap).
 *
 * \file
 * \ingroup containers
 */
#ifndef RTXSLIST_H
#define RTXSLIST_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A node of a singly linked list: the caller's data pointer and the next
 * node (null at the tail). */
typedef struct ZQRTSListNode {
   void* data;
   struct ZQRTSListNode* next;
} ZQRTSListNode;

/** A singly linked list: count, first and last node, and the context
 * whose heap holds the nodes (null: malloc and free, no context needed). */
typedef struct ZQRTSList {
   ZQUINT32 count;
   ZQRTSListNode* head;
   ZQRTSListNode* tail;
   ZQCTXT* pctxt;       /**< null: nodes from malloc/free */
} ZQRTSList;

/** Empty list without a context / with the given context (may be null). */
/**@{*/
ZQRT_API void rtxSListInit(ZQRTSList* pList);
ZQRT_API void rtxSListInitEx(ZQCTXT* pctxt, ZQRTSList* pList);
/**@}*/

/** An initialised record from malloc (no context) or from the context's heap;
 * null when it cannot be allocated. */
/**@{*/
ZQRT_API ZQRTSList* rtxSListCreate(void);
ZQRT_API ZQRTSList* rtxSListCreateEx(ZQCTXT* pctxt);
/**@}*/

/** Links a new node holding pData after the tail; the node, or null when it
 * cannot be allocated (the list is then unchanged). */
ZQRT_API ZQRTSListNode* rtxSListAppend(ZQRTSList* pList, void* pData);

/** TRUE when some node holds exactly the pointer pData. */
ZQRT_API ZQBOOL rtxSListFind(const ZQRTSList* pList, const void* pData);

/** Unlinks and frees the first node holding pData; the data is left alone. */
ZQRT_API void rtxSListRemove(ZQRTSList* pList, const void* pData);

/** Free every node (rtxSListFreeAll also each non-null data pointer once,
 * however many nodes hold it, through the list's allocator), then leave the
 * list empty with the same context. */
/**@{*/
ZQRT_API void rtxSListFree(ZQRTSList* pList);
ZQRT_API void rtxSListFreeAll(ZQRTSList* pList);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXSLIST_H */
