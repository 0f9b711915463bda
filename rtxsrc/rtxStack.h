/**
 * rtxStack.h - stack of data pointers on a doubly linked list whose head is
 * the top; nodes come from the context heap.
 *
 * \file
 * \ingroup containers
 */
#ifndef RTXSTACK_H
#define RTXSTACK_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A stack of data pointers on the context heap; the data are the
 * caller's. */
typedef struct ZQRTStack {
   ZQCTXT* pctxt;
   ZQRTDList dlist;     /**< head: the top of the stack */
} ZQRTStack;

/** Empty stack on the context (a null stack is ignored); Create allocates the
 * record from the heap, null on failure. */
/**@{*/
ZQRT_API void rtxStackInit(ZQCTXT* pctxt, ZQRTStack* pStack);
ZQRT_API ZQRTStack* rtxStackCreate(ZQCTXT* pctxt);
/**@}*/

/** 0, RTXERR_NULL_POINTER (null stack or context) or RTXERR_NO_MEMORY. */
ZQRT_API int rtxStackPush(ZQRTStack* pStack, void* pData);
/** The top's data, removed (Pop) or not (Peek); null when the stack is empty,
 * null or without a context. */
/**@{*/
ZQRT_API void* rtxStackPop(ZQRTStack* pStack);
ZQRT_API void* rtxStackPeek(const ZQRTStack* pStack);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXSTACK_H */
