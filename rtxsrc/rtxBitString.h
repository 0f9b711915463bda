/**
 * rtxBitString.h - plain utilities on caller-owned bit arrays and the
 * 32-bit bit length.
 *
 * A bit array is a byte array with the numbering of the bit coder: bit i is
 * mask 0x80 >> (i % 8) of byte i / 8.  Its length in bits is passed with
 * every call.
 *
 * \file
 * \ingroup bits
 */
#ifndef RTXBITSTRING_H
#define RTXBITSTRING_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Set / clear bit bitIndex.  Result: the bit's previous state as its mask
   (non-zero) or 0; RTXERR_OUT_OF_BOUNDS when bitIndex >= numbits. */
/**@{*/
ZQRT_API int rtxSetBit(ZQOCTET* pBits, ZQUINT32 numbits, ZQUINT32 bitIndex);
ZQRT_API int rtxClearBit(ZQOCTET* pBits, ZQUINT32 numbits, ZQUINT32 bitIndex);
/**@}*/

/** The bit's mask when set; 0 when clear or when bitIndex >= numbits. */
ZQRT_API int rtxTestBit(const ZQOCTET* pBits, ZQUINT32 numbits,
                        ZQUINT32 bitIndex);

/** Highest index below numbits whose bit is set; -1 when none.  Only the
   first 2^31 bits are searched, the indexes an int can hold. */
ZQRT_API int rtxLastBitSet(const ZQOCTET* pBits, ZQUINT32 numbits);

/** flags | mask when bSet, else flags & ~mask. */
ZQRT_API ZQUINT32 rtxSetBitFlags(ZQUINT32 flags, ZQUINT32 mask, ZQBOOL bSet);

/** Makes the heap array *ppBits of *pNumocts bytes hold at least
   minRequiredBits bits: it grows by half (at least to 32 bytes), bounded by
   preferredLimitBits when that is non-zero, never below what is required.
   The old bytes are copied, the new ones zeroed, the old array freed.
   0, or RTXERR_NO_MEMORY (not recorded) with the array unchanged. */
ZQRT_API int rtxCheckBitBounds(ZQCTXT* pctxt, ZQOCTET** ppBits,
                               ZQSIZE* pNumocts, ZQSIZE minRequiredBits,
                               ZQSIZE preferredLimitBits);

/** Number of significant bits: 0 for 0, 1 for 1, 2 for 2..3, ...,
   32 from 0x80000000 on.  One function under two names. */
/**@{*/
ZQRT_API ZQUINT32 rtxGetBitCount(ZQUINT32 value);
ZQRT_API ZQUINT32 rtxUInt32BitLen(ZQUINT32 value);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXBITSTRING_H */
