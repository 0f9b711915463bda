/**
 * rtxDynBitSet.h - growable bit set on the context heap.
 *
 * Bit n is bit 0x80 >> (n % 8) of byte n / 8, as in the message buffer.
 * The bytes grow in steps of the increment; the counts are 16-bit, so bit
 * indexes run from 0 to 65534 (bits in use then 65535).
 *
 * \file
 * \ingroup containers
 */
#ifndef RTXDYNBITSET_H
#define RTXDYNBITSET_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A bit set that grows on demand (at most 65535 bits) in bytes from the
 * context heap; bit n is mask 0x80 >> (n % 8) of byte n / 8. */
typedef struct ZQRTDynBitSet {
   ZQUINT16 nbytes;     /**< bytes allocated */
   ZQUINT16 maxbit;     /**< bits in use: highest set bit + 1, 0 when none */
   ZQUINT16 incr;       /**< growth increment in bytes */
   ZQOCTET* data;
} ZQRTDynBitSet;

/** incr 0 means 16; incr zeroed bytes are allocated.  0, or RTXERR_NO_MEMORY
 * recorded (the set is then empty with no bytes, and grows on first use).
 * A null set is a run-time assertion failure. */
ZQRT_API int rtxDynBitSetInit(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset, ZQUINT16 incr);
/** Frees the bytes (unless the heap was already freed under them) and clears
 * the counts; the heap's status. */
ZQRT_API int rtxDynBitSetFree(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset);
/** The destination gets its own copy of the bytes and the counts; on
 * RTXERR_NO_MEMORY (recorded) it is left as it was.  Null sets are
 * run-time assertion failures. */
ZQRT_API int rtxDynBitSetCopy(ZQCTXT* pctxt, const ZQRTDynBitSet* pSrcBitSet,
                              ZQRTDynBitSet* pDestBitSet);

/** Sets bit n, growing the bytes as needed.  0, or recorded
 * RTXERR_OUT_OF_BOUNDS (n >= 65535) or RTXERR_NO_MEMORY. */
ZQRT_API int rtxDynBitSetSetBit(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset, ZQUINT32 n);
/** Clears bit n (nothing beyond the allocated bits); 0. */
ZQRT_API int rtxDynBitSetClearBit(ZQRTDynBitSet* pbitset, ZQUINT32 n);
/** TRUE when bit n is set; FALSE beyond the bits in use or for a null set. */
ZQRT_API ZQBOOL rtxDynBitSetTestBit(const ZQRTDynBitSet* pbitset, ZQUINT32 n);
/** rtxDynBitSetSetBit or rtxDynBitSetClearBit as value says. */
ZQRT_API int rtxDynBitSetSetBitToValue(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset,
                                       ZQUINT32 n, ZQBOOL value);
/** Moves bits n .. maxbit - 1 up by one and stores value at n; for n at or
 * beyond the bits in use, the same as SetBitToValue. */
ZQRT_API int rtxDynBitSetInsertBit(ZQCTXT* pctxt, ZQRTDynBitSet* pbitset,
                                   ZQUINT32 n, ZQBOOL value);
/** Prints "name = " (when name is not null), one 1 or 0 per bit in use and a
 * newline to standard output. */
ZQRT_API void rtxDynBitSetPrint(const ZQRTDynBitSet* pbitset, const char* name);

ZQRT_END_DECLS

#endif /* RTXDYNBITSET_H */
