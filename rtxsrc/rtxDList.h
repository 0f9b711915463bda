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

/* ---- the pointer list ---------------------------------------------------- */

ZQRT_API void rtxDListInit(ZQRTDList* pList);
ZQRT_API ZQRTDListNode* rtxDListAppendNode(ZQRTDList* pList, ZQRTDListNode* pNode);
ZQRT_API ZQRTDListNode* rtxDListAppend(ZQCTXT* pctxt, ZQRTDList* pList, void* pData);
ZQRT_API ZQRTDListNode* rtxDListInsertNode(ZQRTDList* pList, ZQSIZE idx,
                                           ZQRTDListNode* pNode);
ZQRT_API ZQRTDListNode* rtxDListInsert(ZQCTXT* pctxt, ZQRTDList* pList, ZQSIZE idx,
                                       void* pData);
ZQRT_API ZQRTDListNode* rtxDListInsertBefore(ZQCTXT* pctxt, ZQRTDList* pList,
                                             ZQRTDListNode* node, void* pData);
ZQRT_API ZQRTDListNode* rtxDListInsertAfter(ZQCTXT* pctxt, ZQRTDList* pList,
                                            ZQRTDListNode* node, void* pData);
ZQRT_API ZQRTDListNode* rtxDListFindByIndex(const ZQRTDList* pList, ZQSIZE idx);
ZQRT_API ZQRTDListNode* rtxDListFindByData(const ZQRTDList* pList, const void* pData);
ZQRT_API int  rtxDListFindIndexByData(const ZQRTDList* pList, const void* pData);
ZQRT_API void rtxDListRemove(ZQRTDList* pList, ZQRTDListNode* node);
ZQRT_API void rtxDListFreeNode(ZQCTXT* pctxt, ZQRTDList* pList, ZQRTDListNode* node);
ZQRT_API void rtxDListFreeNodes(ZQCTXT* pctxt, ZQRTDList* pList);
ZQRT_API void rtxDListFreeAll(ZQCTXT* pctxt, ZQRTDList* pList);

/** Copies elemSize bytes from each node's data into one array.  When
 * pElemCount is null or holds less than the list's count, a new array is
 * allocated into *ppArray and the count stored; otherwise the caller's
 * array at *ppArray is filled (RTXERR_INVALID_PARAM when it is null).
 * Returns the count or a negative status. */
ZQRT_API int rtxDListToArray(ZQCTXT* pctxt, const ZQRTDList* pList, void** ppArray,
                             ZQSIZE* pElemCount, ZQSIZE elemSize);

/** Joins the NUL-terminated texts of all nodes with sep between them into
 * one heap string (null for an empty list).  0 or a negative status. */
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

ZQRT_API ZQRTDListNode* rtxDListInsertNodeSorted(ZQRTDList* pList, ZQRTDListNode* pNode,
                                                 ZQRTDListCompareFunc compareFunc,
                                                 void* sortCtxt);
ZQRT_API ZQRTDListNode* rtxDListInsertSorted(ZQCTXT* pctxt, ZQRTDList* pList,
                                             void* pData,
                                             ZQRTDListCompareFunc compareFunc,
                                             void* sortCtxt);

/* ---- segmented growth buffer --------------------------------------------
 * Collects elements in segments of doubling size (firstSegmentSize * 2^k)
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

ZQRT_API void rtxDListBufInit(ZQRTDListBuf* pBuf, ZQUINT32 firstSegmentSize,
                              void** pData, ZQUINT32 elemSize);
ZQRT_API int  rtxDListBufExpand(ZQCTXT* pctxt, ZQRTDListBuf* pBuf);
ZQRT_API int  rtxDListBufToArray(ZQCTXT* pctxt, ZQRTDListBuf* pBuf);

/* ---- scalar list: nodes carry a tagged value instead of a pointer -------- */

typedef enum ZQRTScalarType {
   RTXSCALAR_DOUBLE = 1,
   RTXSCALAR_FLOAT  = 2,
   RTXSCALAR_INT32  = 3,
   RTXSCALAR_UINT32 = 4,
   RTXSCALAR_INT64  = 5,
   RTXSCALAR_UINT64 = 6
} ZQRTScalarType;

typedef struct ZQRTScalarDListNode {
   ZQRTScalarType type;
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

typedef struct ZQRTScalarDList {
   ZQUINT32 count;
   ZQRTScalarDListNode* head;
   ZQRTScalarDListNode* tail;
} ZQRTScalarDList;

ZQRT_API void rtxScalarDListInit(ZQRTScalarDList* pList);
ZQRT_API ZQRTScalarDListNode* rtxScalarDListAppendNode(ZQRTScalarDList* pList,
                                                       ZQRTScalarDListNode* pNode);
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
ZQRT_API ZQRTScalarDListNode* rtxScalarDListInsertNode(ZQRTScalarDList* pList, ZQSIZE idx,
                                                       ZQRTScalarDListNode* pNode);
ZQRT_API ZQRTScalarDListNode* rtxScalarDListFindByIndex(const ZQRTScalarDList* pList,
                                                        ZQSIZE idx);
ZQRT_API void rtxScalarDListRemove(ZQRTScalarDList* pList, ZQRTScalarDListNode* node);
ZQRT_API void rtxScalarDListFreeNode(ZQCTXT* pctxt, ZQRTScalarDList* pList,
                                     ZQRTScalarDListNode* node);
ZQRT_API void rtxScalarDListFreeNodes(ZQCTXT* pctxt, ZQRTScalarDList* pList);

ZQRT_END_DECLS

#endif /* RTXDLIST_H */
