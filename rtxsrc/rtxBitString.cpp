// rtxBitString.cpp - utilities on caller-owned bit arrays; the 32-bit bit
// length shared by the size helpers and the encoders.
#include "rtxBitString.h"
#include "rtxMemory.h"

#include <string.h>

static inline ZQOCTET bitMask(ZQUINT32 bitIndex)
{
   return (ZQOCTET)(0x80u >> (bitIndex & 7u));
}

extern "C" int rtxSetBit(ZQOCTET* pBits, ZQUINT32 numbits, ZQUINT32 bitIndex)
{
   if (bitIndex >= numbits) return RTXERR_OUT_OF_BOUNDS;
   ZQOCTET mask = bitMask(bitIndex);
   int prev = pBits[bitIndex >> 3] & mask;
   pBits[bitIndex >> 3] = (ZQOCTET)(pBits[bitIndex >> 3] | mask);
   return prev;
}

extern "C" int rtxClearBit(ZQOCTET* pBits, ZQUINT32 numbits, ZQUINT32 bitIndex)
{
   if (bitIndex >= numbits) return RTXERR_OUT_OF_BOUNDS;
   ZQOCTET mask = bitMask(bitIndex);
   int prev = pBits[bitIndex >> 3] & mask;
   pBits[bitIndex >> 3] = (ZQOCTET)(pBits[bitIndex >> 3] & ~mask);
   return prev;
}

extern "C" int rtxTestBit(const ZQOCTET* pBits, ZQUINT32 numbits,
                          ZQUINT32 bitIndex)
{
   if (bitIndex >= numbits) return 0;
   return pBits[bitIndex >> 3] & bitMask(bitIndex);
}

extern "C" int rtxLastBitSet(const ZQOCTET* pBits, ZQUINT32 numbits)
{
   if (numbits == 0) return -1;
   // The result is an int: bits from index 2^31 on cannot be reported.
   if (numbits > 0x80000000u) numbits = 0x80000000u;
   // The last byte may hold bits at and beyond numbits: mask them off, then
   // scan whole bytes downwards.  The lowest set bit of a byte is the
   // highest index within it.
   ZQUINT32 byteIx = (numbits - 1) >> 3;
   ZQUINT32 used = ((numbits - 1) & 7u) + 1;   // bits of the last byte in range
   ZQOCTET b = (ZQOCTET)(pBits[byteIx] & (0xFF00u >> used));
   for (;;) {
      if (b != 0)
         return (int)(byteIx * 8u + 7u - (ZQUINT32)__builtin_ctz(b));
      if (byteIx == 0) return -1;
      b = pBits[--byteIx];
   }
}

extern "C" ZQUINT32 rtxSetBitFlags(ZQUINT32 flags, ZQUINT32 mask, ZQBOOL bSet)
{
   return bSet ? (flags | mask) : (flags & ~mask);
}

static inline ZQUINT64 bytesForBits(ZQUINT64 nbits) { return (nbits + 7u) / 8u; }

extern "C" int rtxCheckBitBounds(ZQCTXT* pctxt, ZQOCTET** ppBits,
                                 ZQSIZE* pNumocts, ZQSIZE minRequiredBits,
                                 ZQSIZE preferredLimitBits)
{
   ZQUINT64 cur = (*ppBits == 0) ? 0 : *pNumocts;
   ZQUINT64 need = bytesForBits(minRequiredBits);
   if (need <= cur) return 0;

   ZQUINT64 limit = bytesForBits(preferredLimitBits);
   ZQUINT64 newSize = cur + cur / 2;            // 64-bit: no wrap on 32-bit hosts
   if (newSize < 32) newSize = 32;
   if (newSize < need)
      newSize = need;
   else if (limit != 0 && newSize > limit)
      newSize = (need > limit) ? need : limit;
   if (newSize > 0xFFFFFFFFu || newSize > (ZQUINT64)SIZE_MAX)
      return RTXERR_NO_MEMORY;

   ZQOCTET* p = (ZQOCTET*)rtxMemHeapAlloc(pctxt, (size_t)newSize);
   if (p == 0) return RTXERR_NO_MEMORY;
   if (cur != 0) memcpy(p, *ppBits, (size_t)cur);
   memset(p + cur, 0, (size_t)(newSize - cur));
   if (*ppBits != 0) rtxMemHeapFreePtr(pctxt, *ppBits);
   *ppBits = p;
   *pNumocts = (ZQSIZE)newSize;
   return 0;
}

extern "C" ZQUINT32 rtxGetBitCount(ZQUINT32 value)
{
   return value == 0 ? 0 : 32u - (ZQUINT32)__builtin_clz(value);
}

// Second exported name of the same function, not a wrapper.  GCC, which
// may take the first as its own definition, knows it cannot throw and wants
// the alias to say so too; Clang reads that attribute as a promise about
// exceptions that the header's declaration does not make.
#if defined(__clang__)
extern "C" ZQUINT32 rtxUInt32BitLen(ZQUINT32 value)
   __attribute__((alias("rtxGetBitCount")));
#else
extern "C" ZQUINT32 rtxUInt32BitLen(ZQUINT32 value)
   __attribute__((alias("rtxGetBitCount"), nothrow));
#endif
