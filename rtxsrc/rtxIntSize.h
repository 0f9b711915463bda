/**
 * rtxIntSize.h - how many bytes or bits a value needs: base-128 identifier
 * byte counts, two's-complement byte counts, bit lengths and integer
 * base-2 logarithms.  Pure functions: no context, no failure.
 *
 * \file
 * \ingroup bits
 */
#ifndef RTXINTSIZE_H
#define RTXINTSIZE_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Bytes of a base-128 identifier (7 value bits a byte): 1..5. */
ZQRT_API ZQUINT32 rtxGetIdentByteCount(ZQUINT32 ident);

/** Same for 64-bit identifiers: 1..10. */
ZQRT_API ZQUINT32 rtxGetIdent64ByteCount(ZQUINT64 ident);

/** Smallest n in 1..4 such that value fits n bytes of two's complement. */
ZQRT_API ZQUINT32 rtxIntByteCount(ZQINT32 value);

/** Bits up to and including the last 1 bit, reading from bit 7: 0 for 0,
   1 for 0x80, ..., 8 when bit 0x01 is set. */
ZQRT_API ZQUINT32 rtxOctetBitLen(ZQOCTET value);

/** Number of significant bits of a 64-bit value: 0..64. */
ZQRT_API ZQUINT32 rtxUInt64BitLen(ZQUINT64 value);

/** Smallest k in 1..32 with n <= 2^k (0, 1 and 2 give 1). */
ZQRT_API ZQUINT32 rtxLog2Ceil(ZQUINT32 n);

/** Largest k with 2^k <= n; 0 for 0. */
ZQRT_API ZQUINT32 rtxLog2Floor(ZQUINT32 n);

ZQRT_END_DECLS

#endif /* RTXINTSIZE_H */
