/*
 * rtxBitEncode.h - writing bit fields into the context's message buffer.
 *
 * Bits go most significant first: the first bit of a byte is its bit 7
 * (mask 0x80) and a field that spans bytes continues with bit 7 of the next
 * byte.  The cursor is buffer.byteIndex plus buffer.bitOffset, the number of
 * bits of the current byte not yet written (8 at a byte boundary, never 0).
 * Bits of a partly written byte that are not yet written are 0.
 *
 * Room is made through rtxCheckOutputBuffer: a dynamic buffer grows, a
 * buffer that serves a stream is flushed, a fixed buffer fails with
 * RTXERR_BUFFER_OVERFLOW.  Every function returns 0 or a negative status,
 * recorded in the context's error list.
 */
#ifndef RTXBITENCODE_H
#define RTXBITENCODE_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/* Writes bit 0 of value. */
ZQRT_API int rtxEncBit(ZQCTXT* pctxt, ZQBOOL value);

/* Writes the low nbits (0..32) bits of value; higher bits are ignored.
   A count above 32 writes nothing and returns RTXERR_TOO_BIG. */
ZQRT_API int rtxEncBits(ZQCTXT* pctxt, ZQUINT32 value, ZQUINT32 nbits);

/* Writes the first nbits bits of data, bit 7 of data[0] first. */
ZQRT_API int rtxEncBitsFromByteArray(ZQCTXT* pctxt, const ZQOCTET* data,
                                     ZQUINT32 nbits);

/* Writes nbits bits of data starting at bit position startBit of data. */
ZQRT_API int rtxCopyBits(ZQCTXT* pctxt, const ZQOCTET* data, ZQUINT32 nbits,
                         ZQUINT32 startBit);

ZQRT_END_DECLS

#endif /* RTXBITENCODE_H */
