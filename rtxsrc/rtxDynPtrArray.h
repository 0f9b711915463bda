/**
 * rtxDynPtrArray.h - growable array of pointers on the context heap, with
 * a 16-bit capacity and count: it holds at most 65535 pointers.
 *
 * \file
 * \ingroup containers
 */
#ifndef RTXDYNPTRARRAY_H
#define RTXDYNPTRARRAY_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A growable array of up to 65535 pointers in slots from the context
 * heap; the pointers are the caller's. */
typedef struct ZQRTDynPtrArray {
   ZQUINT16 capacity;   /**< slots allocated */
   ZQUINT16 count;      /**< slots in use */
   void** data;
} ZQRTDynPtrArray;

/** Allocates initialCapacity slots (4 when 0).  0, or RTXERR_NO_MEMORY
 * recorded (capacity 0, no slots; a later append allocates again). */
ZQRT_API int rtxDynPtrArrayInit(ZQCTXT* pctxt, ZQRTDynPtrArray* pArray,
                                ZQUINT16 initialCapacity);

/** Stores ptr at count, doubling the capacity when full (up to 65535).  0, or
 * a recorded RTXERR_NO_MEMORY (growth failed) or RTXERR_OUT_OF_BOUNDS
 * (65535 pointers held); on failure the array is unchanged. */
ZQRT_API int rtxDynPtrArrayAppend(ZQCTXT* pctxt, ZQRTDynPtrArray* pArray, void* ptr);

ZQRT_END_DECLS

#endif /* RTXDYNPTRARRAY_H */
