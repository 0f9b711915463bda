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

/* ---- in-line fast path -------------------------------------------------------
 * Encoding a field is the hot path of every bit-oriented encoder: while the
 * buffer has room for the bytes the field touches it is stored here without
 * a call; anything else (growth, flush, overflow, bad width) goes to the
 * function.  Define ZQRT_NO_INLINE_BITS to call the function always. */

/* Stores a field of 1..32 bits at the cursor and advances it; the bytes the
   field touches (at most 5) are in the buffer.  The field, left-justified,
   is placed right below the bits already written in the current byte (whose
   unwritten bits are 0), so storing the word's bytes whole from the current
   byte on ORs the field into it and stores the new bytes with the bits
   after the field 0.  Only bytes that receive field bits are stored. */
ZQRT_FAST_INLINE void rtxiBitPut(ZQRTBuffer* b, ZQUINT32 value, ZQUINT32 nbits)
{
   ZQUINT32 used = 8u - (ZQUINT32)b->bitOffset, t = used + nbits;
   ZQOCTET* p = b->data + b->byteIndex;
   ZQUINT64 acc = ((ZQUINT64)(value << (32 - nbits)) << 32) >> used;
   if (used != 0) acc |= (ZQUINT64)p[0] << 56;
   switch ((t + 7) >> 3) {
   case 5: p[4] = (ZQOCTET)(acc >> 24); /* fall through */
   case 4: p[3] = (ZQOCTET)(acc >> 32); /* fall through */
   case 3: p[2] = (ZQOCTET)(acc >> 40); /* fall through */
   case 2: p[1] = (ZQOCTET)(acc >> 48); /* fall through */
   default: p[0] = (ZQOCTET)(acc >> 56);
   }
   b->byteIndex += t >> 3;
   /* A whole number of bytes leaves the bit offset as it is; not storing
      it then keeps consecutive fields from waiting on each other. */
   if ((nbits & 7u) != 0) b->bitOffset = (ZQINT16)(8u - (t & 7u));
}

ZQRT_FAST_INLINE int rtxiEncBitsInline(ZQCTXT* pctxt, ZQUINT32 value, ZQUINT32 nbits)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (nbits - 1u < 32u && b->byteIndex < b->size && b->size - b->byteIndex >= 5) {
      rtxiBitPut(b, value, nbits);
      return 0;
   }
   return rtxEncBits(pctxt, value, nbits);
}

/* One bit while the current byte is in the buffer: a byte the bit begins is
   stored whole (the bits after it 0), a partial byte gets the bit ORed in. */
ZQRT_FAST_INLINE int rtxiEncBitInline(ZQCTXT* pctxt, ZQBOOL value)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->byteIndex >= b->size) return rtxEncBit(pctxt, value);
   int k = b->bitOffset;
   ZQOCTET* p = b->data + b->byteIndex;
   if (k == 8) *p = (ZQOCTET)((value & 1u) << 7);
   else *p = (ZQOCTET)(*p | ((value & 1u) << (k - 1)));
   if (--k == 0) { b->byteIndex++; k = 8; }
   b->bitOffset = (ZQINT16)k;
   return 0;
}

#ifndef ZQRT_NO_INLINE_BITS
#define rtxEncBit(pctxt, value) rtxiEncBitInline((pctxt), (value))
#define rtxEncBits(pctxt, value, nbits) rtxiEncBitsInline((pctxt), (value), (nbits))
#endif

ZQRT_END_DECLS

#endif /* RTXBITENCODE_H */
