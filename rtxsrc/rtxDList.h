/**
 * rtxDList.h - doubly linked list with nodes on the context heap, the
 * segmented growth buffer, sorted inserts and the scalar-valued list.
 *
 * The list records ZQRTDList / ZQRTDListNode are in rtxCommon.h.  A list is
 * a plain caller-owned record; nodes (and copies of data, where asked) come
 * from the context heap, so a heap reset or release disposes of them.
 *
 * Node-and-data blocks: a node and its data may share one heap block, the
 * data starting RTX_DLIST_NODE_DATA_OFFSET bytes after the node (the node
 * size rounded up to 8).  rtxDListFreeAll frees such a block once.
 *
 * Functions that return a node return null when it cannot be allocated and
 * record nothing; the array, text and buffer builders record their failures.
 *
 * \file
 * \ingroup containers
 */
#ifndef RTXDLIST_H
#define RTXDLIST_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Distance from a node to its data in a shared node-and-data block. */
#define RTX_DLIST_NODE_DATA_OFFSET ((sizeof(ZQRTDListNode) + 7u) & ~(size_t)7u)

/** Orders the data of the node being inserted (first) against the data of a
 * node in the list (second): negative, 0 or positive as the first sorts
 * before, with or after the second. */
typedef int (*ZQRTDListCompareFunc)(const void* newData, const void* listData,
                                    void* sortCtxt);

/* ---- the pointer list ----------------------------------------------------
 * Nodes come from the context heap; the data is the caller's (only
 * rtxDListFreeAll frees it).  Nothing here records an error except the
 * array and text builders: a function that returns a node returns null when
 * no node can be had, with the list unchanged. */

/** Makes the list empty (count 0, no head or tail) without freeing
 * anything; a null list is ignored.  Also exported as rtxScalarDListInit. */
ZQRT_API void rtxDListInit(ZQRTDList* pList);
/** Appends a node the caller allocated (its data set); returns it, or null
 * for a null node. */
ZQRT_API ZQRTDListNode* rtxDListAppendNode(ZQRTDList* pList, ZQRTDListNode* pNode);
/** Appends a new node for pData; returns the node, or null. */
ZQRT_API ZQRTDListNode* rtxDListAppend(ZQCTXT* pctxt, ZQRTDList* pList, void* pData);
/** Inserts a caller's node at position idx (0: new head, count or more:
 * appended); returns it. */
ZQRT_API ZQRTDListNode* rtxDListInsertNode(ZQRTDList* pList, ZQSIZE idx,
                                           ZQRTDListNode* pNode);
/** Inserts a new node for pData at position idx (beyond the count:
 * appended); returns the node, or null. */
ZQRT_API ZQRTDListNode* rtxDListInsert(ZQCTXT* pctxt, ZQRTDList* pList, ZQSIZE idx,
                                       void* pData);
/** Inserts a new node for pData before node (null: at the tail) or after
 * node (null: at the head); returns the node, or null. */
/**@{*/
ZQRT_API ZQRTDListNode* rtxDListInsertBefore(ZQCTXT* pctxt, ZQRTDList* pList,
                                             ZQRTDListNode* node, void* pData);
ZQRT_API ZQRTDListNode* rtxDListInsertAfter(ZQCTXT* pctxt, ZQRTDList* pList,
                                            ZQRTDListNode* node, void* pData);
/**@}*/
/** The node at position idx (from 0), null when idx >= count. */
ZQRT_API ZQRTDListNode* rtxDListFindByIndex(const ZQRTDList* pList, ZQSIZE idx);
/** The first node whose data pointer is pData, or null. */
ZQRT_API ZQRTDListNode* rtxDListFindByData(const ZQRTDList* pList, const void* pData);
/** The position of the first node whose data pointer is pData, or -1. */
ZQRT_API int  rtxDListFindIndexByData(const ZQRTDList* pList, const void* pData);
/** Unlinks node (null is ignored) and frees nothing. */
ZQRT_API void rtxDListRemove(ZQRTDList* pList, ZQRTDListNode* node);
/** Unlinks node and frees it, not its data. */
ZQRT_API void rtxDListFreeNode(ZQCTXT* pctxt, ZQRTDList* pList, ZQRTDListNode* node);
/** Frees every node, not the data, and empties the list. */
ZQRT_API void rtxDListFreeNodes(ZQCTXT* pctxt, ZQRTDList* pList);
/** Frees every node and its data (heap elements of the same context) and
 * empties the list. */
ZQRT_API void rtxDListFreeAll(ZQCTXT* pctxt, ZQRTDList* pList);

/** Copies elemSize bytes from each node's data into one array.  When
 * pElemCount is null or holds less than the list's count, a new array is
 * allocated into *ppArray and the count stored; otherwise the caller's
 * array at *ppArray is filled (RTXERR_INVALID_PARAM when it is null).
 * Returns the count or a negative status (RTXERR_NO_MEMORY, recorded).
 * The new array comes from the heap; the caller owns it. */
ZQRT_API int rtxDListToArray(ZQCTXT* pctxt, const ZQRTDList* pList, void** ppArray,
                             ZQSIZE* pElemCount, ZQSIZE elemSize);

/** Joins the NUL-terminated texts of all nodes with sep between them into
 * one heap string (null for an empty list) that the caller owns.  0 or
 * RTXERR_NO_MEMORY (recorded). */
ZQRT_API int rtxDListToUTF8Str(ZQCTXT* pctxt, const ZQRTDList* pList,
                               ZQUTF8CHAR** ppstr, char sep);

/** One node per element, pointing into the caller's array (no copy) or to a
 * heap copy of each element.  0 or a negative status; nodes appended before
 * a failure stay. */
/**@{*/
ZQRT_API int rtxDListAppendArray(ZQCTXT* pctxt, ZQRTDList* pList, void* pArray,
                                 ZQSIZE numElements, ZQSIZE elemSize);
ZQRT_API int rtxDListAppendArrayCopy(ZQCTXT* pctxt, ZQRTDList* pList,
                                     const void* pArray, ZQSIZE numElements,
                                     ZQSIZE elemSize);
/**@}*/

/** Inserts a caller's node, or a new node for pData, in the order that
 * compareFunc gives (called with sortCtxt), after the nodes it sorts with;
 * returns the node, or null when no node can be had. */
/**@{*/
ZQRT_API ZQRTDListNode* rtxDListInsertNodeSorted(ZQRTDList* pList, ZQRTDListNode* pNode,
                                                 ZQRTDListCompareFunc compareFunc,
                                                 void* sortCtxt);
ZQRT_API ZQRTDListNode* rtxDListInsertSorted(ZQCTXT* pctxt, ZQRTDList* pList,
                                             void* pData,
                                             ZQRTDListCompareFunc compareFunc,
                                             void* sortCtxt);
/**@}*/

/* ---- segmented growth buffer ---- */
/** A growth buffer: collects elements in segments of doubling size (firstSegmentSize * 2^k)
 * and joins them into one array at the end.  The caller stores elements
 * through *pData and keeps count and total up to date; every segment, the
 * first included, is started with rtxDListBufExpand. */
typedef struct ZQRTDListBuf {
   ZQUINT32 count;            /**< elements in the current segment */
   ZQUINT32 capacity;         /**< capacity of the current segment; 0 before the first */
   ZQUINT32 total;            /**< elements in all segments together */
   ZQUINT32 firstSegmentSize; /**< capacity of the first segment */
   ZQUINT32 elemSize;         /**< bytes per element */
   ZQRTDList segments;        /**< filled earlier segments, oldest first */
   void** pData;            /**< caller's array pointer: current segment, then the result */
} ZQRTDListBuf;

/** Sets up an empty growth buffer for elements of elemSize bytes whose
 * first segment holds firstSegmentSize; pData is the caller's array pointer.
 * A null buffer is ignored. */
ZQRT_API void rtxDListBufInit(ZQRTDListBuf* pBuf, ZQUINT32 firstSegmentSize,
                              void** pData, ZQUINT32 elemSize);
/** Starts the next segment (twice the size of the last) and points *pData
 * at it.  0, RTXERR_INVALID_PARAM for a null buffer or RTXERR_NO_MEMORY
 * (size overflow included); on failure the buffer frees what it holds. */
ZQRT_API int  rtxDListBufExpand(ZQCTXT* pctxt, ZQRTDListBuf* pBuf);
/** Joins all segments into one heap array of total elements at *pData,
 * which the caller then owns.  0, RTXERR_INVALID_PARAM or RTXERR_NO_MEMORY. */
ZQRT_API int  rtxDListBufToArray(ZQCTXT* pctxt, ZQRTDListBuf* pBuf);

/* ---- scalar list: nodes carry a tagged value instead of a pointer -------- */

/** The type of a scalar node's value. */
typedef enum ZQRTScalarType {
   RTXSCALAR_DOUBLE = 1,   /**< u.dfltval */
   RTXSCALAR_FLOAT  = 2,   /**< u.fltval */
   RTXSCALAR_INT32  = 3,   /**< u.i32val */
   RTXSCALAR_UINT32 = 4,   /**< u.ui32val */
   RTXSCALAR_INT64  = 5,   /**< u.i64val */
   RTXSCALAR_UINT64 = 6    /**< u.ui64val */
} ZQRTScalarType;

/** A node of a scalar list: the value's type, the value and the links. */
typedef struct ZQRTScalarDListNode {
   ZQRTScalarType type;    /**< which member of u holds the value */
   union {
      ZQREAL   dfltval;
      float    fltval;
      ZQINT32  i32val;
      ZQUINT32 ui32val;
      ZQINT64  i64val;
      ZQUINT64 ui64val;
   } u;
   struct ZQRTScalarDListNode* next;
   struct ZQRTScalarDListNode* prev;
} ZQRTScalarDListNode;

/** A doubly linked list of scalar nodes, laid out like ZQRTDList. */
typedef struct ZQRTScalarDList {
   ZQUINT32 count;
   ZQRTScalarDListNode* head;
   ZQRTScalarDListNode* tail;
} ZQRTScalarDList;

/** Makes the list empty (the same function as rtxDListInit). */
ZQRT_API void rtxScalarDListInit(ZQRTScalarDList* pList);
/** Appends a caller's node; returns it, or null for a null node. */
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendNode(ZQRTScalarDList* pList,
                                                       ZQRTScalarDListNode* pNode);
/** Appends a new heap node holding value with its type; returns the node,
 * or null when no node can be had (the list unchanged, nothing recorded). */
/**@{*/
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendDouble(ZQCTXT* pctxt,
                                                         ZQRTScalarDList* pList, ZQREAL value);
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendFloat(ZQCTXT* pctxt,
                                                        ZQRTScalarDList* pList, float value);
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendInt32(ZQCTXT* pctxt,
                                                        ZQRTScalarDList* pList, ZQINT32 value);
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendUInt32(ZQCTXT* pctxt,
                                                         ZQRTScalarDList* pList, ZQUINT32 value);
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendInt64(ZQCTXT* pctxt,
                                                        ZQRTScalarDList* pList, ZQINT64 value);
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendUInt64(ZQCTXT* pctxt,
                                                         ZQRTScalarDList* pList, ZQUINT64 value);
/**@}*/
/** Inserts a caller's node at position idx (beyond the count: appended);
 * returns it. */
ZQRT_API ZQRTScalarDListNode* rtxScalarDListInsertNode(ZQRTScalarDList* pList, ZQSIZE idx,
                                                       ZQRTScalarDListNode* pNode);
/** The node at position idx, null when idx >= count. */
ZQRT_API ZQRTScalarDListNode* rtxScalarDListFindByIndex(const ZQRTScalarDList* pList,
                                                        ZQSIZE idx);
/** Unlinks node (null is ignored) and frees nothing. */
ZQRT_API void rtxScalarDListRemove(ZQRTScalarDList* pList, ZQRTScalarDListNode* node);
/** Unlinks node and frees it. */
ZQRT_API void rtxScalarDListFreeNode(ZQCTXT* pctxt, ZQRTScalarDList* pList,
                                     ZQRTScalarDListNode* node);
/** Frees every node and empties the list. */
ZQRT_API void rtxScalarDListFreeNodes(ZQCTXT* pctxt, ZQRTScalarDList* pList);

ZQRT_END_DECLS

#endif /* RTXDLIST_H */
