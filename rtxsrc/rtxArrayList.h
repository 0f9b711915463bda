/**
 * rtxArrayList.h - list of item pointers addressed by index, stored in
 * fixed-size segments on the context heap.
 *
 * Item i lives in segment i / segmentCapacity at slot i % segmentCapacity;
 * every segment but the last is full.  A segment is one heap allocation:
 * a ZQRTDListNode (linked into the segments list) followed directly by the
 * segment's slots, the node's data pointing at the first slot.
 *
 * The list keeps pointers only; items are never copied or freed.  Statuses
 * are returned, not recorded in the context's error list.
 *
 * \file
 * \ingroup containers
 */
#ifndef RTXARRAYLIST_H
#define RTXARRAYLIST_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Non-zero when item (a list entry) equals value; itemSize as set in the
 * list.  The default: the same pointer, or itemSize > 0 equal bytes at two
 * non-null pointers. */
typedef int (*ZQRTArrayListEqualsFunc)(const void* item, const void* value,
                                       ZQUINT32 itemSize);

/** An array list: item pointers in fixed-size segments from the context
 * heap, indexed from 0.  The items are the caller's. */
typedef struct ZQRTArrayList {
   ZQRTDList segments;           /**< nodes whose data are the segments */
   ZQUINT32 segmentCapacity;     /**< slots per segment */
   ZQUINT32 size;                /**< items in the list */
   ZQUINT32 itemSize;            /**< handed to equalsFunc; 0 after init */
   ZQRTArrayListEqualsFunc equalsFunc;
} ZQRTArrayList;

/** A position in an array list for walking it in order; the list must
 * not change while the iterator is in use. */
typedef struct ZQRTArrayListIter {
   const ZQRTArrayList* pArrayList;
   ZQRTDListNode* pSegment;      /**< segment of the next item */
   ZQUINT32 index;               /**< index of the next item */
} ZQRTArrayListIter;

/** capacity 0 means 10.  A null list is ignored; New gives null on failure. */
/**@{*/
ZQRT_API void rtxArrayListInit(ZQRTArrayList* pList, ZQUINT32 capacity);
ZQRT_API ZQRTArrayList* rtxNewArrayList(ZQCTXT* pctxt, ZQUINT32 capacity);
/**@}*/
/** Frees every segment (unless the heap was already freed under them) and
 * empties the list; not the record or the items. */
ZQRT_API void rtxFreeArrayList(ZQCTXT* pctxt, ZQRTArrayList* pList);

/** Appends; the item's index is stored through pindex unless that is null.
 * 0, RTXERR_INVALID_PARAM (null list) or RTXERR_NO_MEMORY (list unchanged). */
ZQRT_API int rtxArrayListAdd(ZQCTXT* pctxt, ZQRTArrayList* pList, void* pData,
                             ZQUINT32* pindex);
/** Stores the item at index, moving the items from there on up by one.
 * index == size appends.  0, RTXERR_INVALID_PARAM, RTXERR_OUT_OF_BOUNDS
 * (index > size) or RTXERR_NO_MEMORY (list unchanged). */
ZQRT_API int rtxArrayListInsert(ZQCTXT* pctxt, ZQRTArrayList* pList, void* pData,
                                ZQUINT32 idx);
/** Removes the item at index, moving the later items down by one; a segment
 * left empty is freed.  0, RTXERR_INVALID_PARAM or RTXERR_OUT_OF_BOUNDS
 * (index >= size, nothing changed). */
ZQRT_API int rtxArrayListRemoveIndexed(ZQCTXT* pctxt, ZQRTArrayList* pList, ZQUINT32 idx);
/** Removes the first item that equalsFunc matches with pData, if any. */
ZQRT_API void rtxArrayListRemove(ZQCTXT* pctxt, ZQRTArrayList* pList, void* pData);
/** 0, RTXERR_INVALID_PARAM or RTXERR_OUT_OF_BOUNDS (index >= size). */
ZQRT_API int rtxArrayListReplace(ZQRTArrayList* pList, void* pData, ZQUINT32 idx);
/** The item at index; null for a null list or index >= size. */
ZQRT_API void* rtxArrayListGetIndexed(const ZQRTArrayList* pList, ZQUINT32 idx);
/** Index of the first matching item, -1 when none, RTXERR_INVALID_PARAM for
 * a null list. */
ZQRT_API int rtxArrayListIndexOf(const ZQRTArrayList* pList, const void* pData);

/** Iteration from startIndex: 0, or RTXERR_INVALID_PARAM for a null list or
 * iterator.  NextItem returns null once the iterator has passed the end. */
/**@{*/
ZQRT_API int rtxArrayListInitIter(ZQRTArrayListIter* iter, const ZQRTArrayList* pList,
                                  ZQUINT32 startIndex);
ZQRT_API ZQBOOL rtxArrayListHasNextItem(const ZQRTArrayListIter* iter);
ZQRT_API void* rtxArrayListNextItem(ZQRTArrayListIter* iter);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXARRAYLIST_H */
