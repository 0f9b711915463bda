// rtxDynBitSet.cpp - growable bit set.
//
// Invariant: every bit at or beyond maxbit is 0, so maxbit is the highest
// set bit + 1 and growth only has to zero the bytes it adds.
#define RTX_MODULE "rtxsrc/rtxDynBitSet"

#include "rtxDynBitSet.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"

#include <stdio.h>
#include <string.h>

namespace {

// Bits in use are 16-bit, so the highest usable bit index is 65534.
constexpr ZQUINT32 kMaxBits = 0xFFFFu;

inline ZQOCTET bitMask(ZQUINT32 n) { return (ZQOCTET)(0x80u >> (n % 8)); }

inline ZQUINT32 incrOf(const ZQRTDynBitSet* s) { return s->incr != 0 ? s->incr : 16u; }

// Makes the bytes at least `need` long, growing to a multiple of the
// increment (capped at the 16-bit limit), the new bytes zeroed.
int growTo(ZQCTXT* pctxt, ZQRTDynBitSet* s, ZQUINT32 need) {
   if (need <= s->nbytes) return 0;
   ZQUINT32 incr = incrOf(s);
   ZQUINT32 nbytes = incr * ((need - 1) / incr + 1);
   if (nbytes > 0xFFFFu) nbytes = 0xFFFFu;
   ZQOCTET* p = static_cast<ZQOCTET*>(rtxMemRealloc(pctxt, s->data, nbytes));
   if (p == nullptr) return RTXERR_NO_MEMORY;
   memset(p + s->nbytes, 0, nbytes - s->nbytes);
   s->data = p;
   s->nbytes = (ZQUINT16)nbytes;
   return 0;
}

// Highest set bit + 1 among the bytes before `endByte`; 0 when none.
ZQUINT16 usedBits(const ZQOCTET* data, ZQUINT32 endByte) {
   while (endByte > 0) {
      ZQOCTET b = data[--endByte];
      if (b != 0) {
         ZQUINT32 bit = 7;
         while (!(b & (0x80u >> bit))) bit--;
         return (ZQUINT16)(endByte * 8 + bit + 1);
      }
   }
   return 0;
}

} // namespace

int rtxDynBitSetInit(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset, ZQUINT16 incr) {
   RTX_ASSERT(0 != pbitset);
   pbitset->incr = incr != 0 ? incr : 16;
   pbitset->maxbit = 0;
   pbitset->data = static_cast<ZQOCTET*>(rtxMemAllocZ(pctxt, pbitset->incr));
   if (pbitset->data == nullptr) {
      pbitset->nbytes = 0;
      return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   }
   pbitset->nbytes = pbitset->incr;
   return 0;
}

int rtxDynBitSetFree(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset) {
   if (pbitset == nullptr) return 0;
   // An empty heap means the bytes went with a free or release of it; a
   // null context still gets the heap's status.
   int stat = pbitset->data != nullptr && (pctxt == nullptr || !rtxMemHeapIsEmpty(pctxt))
      ? rtxMemFreePtr(pctxt, pbitset->data) : 0;
   pbitset->data = nullptr;
   pbitset->nbytes = pbitset->maxbit = pbitset->incr = 0;
   return stat;
}

int rtxDynBitSetCopy(ZQCTXT* pctxt, const ZQRTDynBitSet* pSrcBitSet,
                     ZQRTDynBitSet* pDestBitSet) {
   RTX_ASSERT(0 != pSrcBitSet);
   RTX_ASSERT(0 != pDestBitSet);
   ZQOCTET* p = nullptr;
   if (pSrcBitSet->nbytes > 0) {
      p = static_cast<ZQOCTET*>(rtxMemAlloc(pctxt, pSrcBitSet->nbytes));
      if (p == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      memcpy(p, pSrcBitSet->data, pSrcBitSet->nbytes);
   }
   *pDestBitSet = *pSrcBitSet;
   pDestBitSet->data = p;
   return 0;
}

int rtxDynBitSetSetBit(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset, ZQUINT32 n) {
   if (pbitset == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NULL_POINTER);
   if (n >= kMaxBits) return LOG_RTERRNEW(pctxt, RTXERR_OUT_OF_BOUNDS);
   if (growTo(pctxt, pbitset, n / 8 + 1) != 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   pbitset->data[n / 8] |= bitMask(n);
   if (n >= pbitset->maxbit) pbitset->maxbit = (ZQUINT16)(n + 1);
   return 0;
}

int rtxDynBitSetClearBit(ZQRTDynBitSet* pbitset, ZQUINT32 n) {
   if (pbitset == nullptr || n >= (ZQUINT32)pbitset->nbytes * 8) return 0;
   pbitset->data[n / 8] &= (ZQOCTET)~bitMask(n);
   if (n + 1 == pbitset->maxbit) pbitset->maxbit = usedBits(pbitset->data, n / 8 + 1);
   return 0;
}

ZQBOOL rtxDynBitSetTestBit(const ZQRTDynBitSet* pbitset, ZQUINT32 n) {
   if (pbitset == nullptr || n >= pbitset->maxbit) return FALSE;
   return (pbitset->data[n / 8] & bitMask(n)) != 0;
}

int rtxDynBitSetSetBitToValue(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset, ZQUINT32 n,
                              ZQBOOL value) {
   if (value) return rtxDynBitSetSetBit(pctxt, pbitset, n);
   return rtxDynBitSetClearBit(pbitset, n);
}

int rtxDynBitSetInsertBit(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset, ZQUINT32 n,
                          ZQBOOL value) {
   if (pbitset == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NULL_POINTER);
   if (n >= pbitset->maxbit) {
      int stat = rtxDynBitSetSetBitToValue(pctxt, pbitset, n, value);
      return stat == 0 ? 0 : LOG_RTERR(pctxt, stat);
   }
   const ZQUINT32 used = pbitset->maxbit;
   if (used + 1 > kMaxBits) return LOG_RTERRNEW(pctxt, RTXERR_OUT_OF_BOUNDS);
   if (used == (ZQUINT32)pbitset->nbytes * 8 &&
       growTo(pctxt, pbitset, (ZQUINT32)pbitset->nbytes + incrOf(pbitset)) != 0)
      return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   // Shift bits n .. used - 1 one place up: whole bytes above n's byte take
   // their neighbour's last bit, n's byte shifts only from n on.
   ZQOCTET* d = pbitset->data;
   const ZQUINT32 first = n / 8;
   for (ZQUINT32 k = used / 8; k > first; k--)
      d[k] = (ZQOCTET)((d[k] >> 1) | (d[k - 1] << 7));
   const ZQOCTET tail = (ZQOCTET)(0xFFu >> (n % 8));
   d[first] = (ZQOCTET)((d[first] & ~tail) | ((d[first] & tail) >> 1));
   if (value) d[first] |= bitMask(n);
   else d[first] &= (ZQOCTET)~bitMask(n);
   pbitset->maxbit = (ZQUINT16)(used + 1);
   return 0;
}

void rtxDynBitSetPrint(const ZQRTDynBitSet* pbitset, const char* name) {
   if (name != nullptr) printf("%s = ", name);
   if (pbitset != nullptr) {
      for (ZQUINT32 i = 0; i < pbitset->maxbit; i++)
         putchar((pbitset->data[i / 8] & bitMask(i)) ? '1' : '0');
   }
   putchar('\n');
}
