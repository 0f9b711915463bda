// rtxDynPtrArray.cpp - growable pointer array with 16-bit counts.
#define RTX_MODULE "rtxsrc/rtxDynPtrArray"

#include "rtxDynPtrArray.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"

// Keeps pointers in one context-heap block: Init sets up an empty array, and Append writes at
// count, enlarging the block once count reaches capacity. Init overwrites data without freeing it,
// so it suits a new array, not one in use.
int rtxDynPtrArrayInit(ZQCTXT* pctxt, ZQRTDynPtrArray* pArray, ZQUINT16 initialCapacity) {
   if (pArray == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NULL_POINTER);
   ZQUINT16 cap = initialCapacity != 0 ? initialCapacity : 4;
   pArray->count = 0;
   pArray->data = static_cast<void**>(rtxMemAlloc(pctxt, (size_t)cap * sizeof(void*)));
   if (pArray->data == nullptr) {
      // With count also 0, the next append takes the growth path instead of storing through the
      // null data.
      pArray->capacity = 0;
      return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   }
   pArray->capacity = cap;
   return 0;
}

int rtxDynPtrArrayAppend(ZQCTXT* pctxt, ZQRTDynPtrArray* pArray, void* ptr) {
   if (pArray == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NULL_POINTER);
   if (pArray->count >= pArray->capacity) {
      // Growth could add no slot here, and count++ would wrap to 0.
      if (pArray->count == 0xFFFFu) return LOG_RTERRNEW(pctxt, RTXERR_OUT_OF_BOUNDS);
      // Doubling, capped where the 16-bit capacity ends.
      ZQUINT32 cap = pArray->capacity != 0 ? 2u * pArray->capacity : 4u;
      // Doubling 32768 gives 65536, which the 16-bit capacity would store as 0.
      if (cap > 0xFFFFu) cap = 0xFFFFu;
      // The result stays in p until checked, so a failed growth leaves data and capacity as they
      // were.
      void** p = static_cast<void**>(
         rtxMemRealloc(pctxt, pArray->data, (size_t)cap * sizeof(void*)));
      if (p == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      pArray->data = p;
      pArray->capacity = (ZQUINT16)cap;
   }
   pArray->data[pArray->count++] = ptr;
   return 0;
}
