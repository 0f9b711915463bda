/**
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
 *
 * \file
 * \ingroup bits
 */
#ifndef RTXBITENCODE_H
#define RTXBITENCODE_H

#include "rtxCommon.h"
#include "rtxBitWord.h"

ZQRT_BEGIN_DECLS

/** Writes bit 0 of value. */
ZQRT_API int rtxEncBit(ZQCTXT* pctxt, ZQBOOL value);

/** Writes the low nbits (0..32) bits of value; higher bits are ignored.
   A count above 32 writes nothing and returns RTXERR_TOO_BIG. */
ZQRT_API int rtxEncBits(ZQCTXT* pctxt, ZQUINT32 value, ZQUINT32 nbits);

/** Writes the first nbits bits of data, bit 7 of data[0] first. */
ZQRT_API int rtxEncBitsFromByteArray(ZQCTXT* pctxt, const ZQOCTET* data,
                                     ZQUINT32 nbits);

/** Writes nbits bits of data starting at bit position startBit of data. */
ZQRT_API int rtxCopyBits(ZQCTXT* pctxt, const ZQOCTET* data, ZQUINT32 nbits,
                         ZQUINT32 startBit);

/* ---- in-line fast path -------------------------------------------------------
 * Encoding a field is the hot path of every bit-oriented encoder: while the
 * buffer has room for the bytes the field touches it is stored here without
 * a call (bits, fields of up to 32 bits, byte-array fields of up to 128
 * bits from the current byte's start); anything else (growth, flush,
 * overflow, bad width, long fields) goes to the function, which gives the
 * same result and keeps its own address.  Define ZQRT_NO_INLINE_BITS to
 * call the functions always. */

/** Stores a field of 1..32 bits at cursor c and advances the cursor; the
   bytes the field touches (at most 5) are in the buffer.  acc is the field
   placed right below the used bits of the current byte.  The current byte
   keeps its used bits (none at a byte boundary, where whatever the buffer
   held is dropped) and takes acc's first byte; the bytes after it are new
   and stored whole from acc, the bits after the field 0.  Only the bytes
   that receive field bits are stored: a field of up to 8 bits reaches at
   most one new byte; a wider one of w bits reaches ceil(w/8) - 1 new bytes
   or one more, which two stores of the same size cover, one at the first
   new byte and one ending at the last byte touched (the bytes both write
   get the same value).  The new bytes do not wait for the
   current byte's load: a field that starts where the last one ended depends
   on it only through the byte they share.  The cursor is written last. */
ZQRT_FAST_INLINE void rtxiBitPutAt(ZQRTBuffer* b, rtxiBitCursor c, ZQUINT32 value, ZQUINT32 nbits)
{
   const ZQUINT32 used = 8u - c.k, t = used + nbits;
   const ZQUINT32 last = (t - 1) >> 3;              /**< index of the last byte touched */
   const ZQUINT32 lastShift = (64u - t) & ~7u;      /**< acc >> lastShift: bytes up to it */
   ZQOCTET* p = c.data + c.i;
   /* The shift to the top drops the bits of value above the field. */
   const ZQUINT64 acc = ((ZQUINT64)value << (64 - nbits)) >> used;
   p[0] = (ZQOCTET)((p[0] & (0xFF00u >> used)) | (ZQUINT32)(acc >> 56));
   if (nbits <= 8) {
      if (t > 8) p[1] = (ZQOCTET)(acc >> 48);
   }
   else if (nbits <= 16) {
      p[1] = (ZQOCTET)(acc >> 48);
      p[last] = (ZQOCTET)(acc >> lastShift);
   }
   else {
      rtxiPutBE16(p + 1, (ZQUINT32)(acc >> 40));
      rtxiPutBE16(p + last - 1, (ZQUINT32)(acc >> lastShift));
   }
   b->byteIndex = c.i + (t >> 3);
   /* A whole number of bytes leaves the bit offset as it is; else it is
      8 - (t mod 8), that is ((k - nbits - 1) mod 8) + 1. */
   if ((nbits & 7u) != 0) b->bitOffset = (ZQINT16)(((c.k - nbits - 1) & 7u) + 1);
}

ZQRT_FAST_INLINE void rtxiBitPut(ZQRTBuffer* b, ZQUINT32 value, ZQUINT32 nbits)
{
   rtxiBitPutAt(b, rtxiBitCursorGet(b), value, nbits);
}

ZQRT_FAST_INLINE int rtxiEncBitsInline(ZQCTXT* pctxt, ZQUINT32 value, ZQUINT32 nbits)
{
   ZQRTBuffer* b = &pctxt->buffer;
   const rtxiBitCursor c = rtxiBitCursorGet(b);
   /* Room for the 5 bytes a field of up to 32 bits may touch (one compare:
      the sum cannot wrap). */
   if (ZQRT_FAST_PATH(nbits - 1u < 32u && (ZQUINT64)c.i + 5 <= c.size)) {
      rtxiBitPutAt(b, c, value, nbits);
      return 0;
   }
   return rtxEncBits(pctxt, value, nbits);
}

/** One bit while the current byte is in the buffer: a byte the bit begins is
   stored whole (the bits after it 0), a partial byte gets the bit ORed in. */
ZQRT_FAST_INLINE int rtxiEncBitInline(ZQCTXT* pctxt, ZQBOOL value)
{
   ZQRTBuffer* b = &pctxt->buffer;
   const rtxiBitCursor c = rtxiBitCursorGet(b);
   if (ZQRT_FAST_PATH(c.i < c.size)) {
      ZQOCTET* p = c.data + c.i;
      ZQUINT32 k = c.k, i = c.i;
      if (k == 8) *p = (ZQOCTET)((value & 1u) << 7);
      else *p = (ZQOCTET)(*p | ((value & 1u) << (k - 1)));
      if (--k == 0) { i++; k = 8; }
      b->byteIndex = i;
      b->bitOffset = (ZQINT16)k;
      return 0;
   }
   return rtxEncBit(pctxt, value);
}

/** A short field (up to 128 bits from the current byte's start) that fits
   the buffer, at any bit position.  False: the function takes it. */
ZQRT_FAST_INLINE int rtxiPutShortField(ZQRTBuffer* b, const ZQOCTET* data, ZQUINT32 nbits)
{
   const rtxiBitCursor c = rtxiBitCursorGet(b);
   const ZQUINT32 used = 8u - c.k, t = used + nbits;
   if (ZQRT_FAST_PATH(nbits - 1u < 128u - used && (ZQUINT64)c.i + ((t + 7) >> 3) <= c.size)) {
      rtxiPutShortBits(c.data + c.i, data, nbits, used);
      b->byteIndex = c.i + (t >> 3);
      b->bitOffset = (ZQINT16)(8u - (t & 7u));
      return 1;
   }
   return 0;
}

ZQRT_FAST_INLINE int rtxiEncBitsFromByteArrayInline(ZQCTXT* pctxt, const ZQOCTET* data,
                                                    ZQUINT32 nbits)
{
   if (ZQRT_FAST_PATH(rtxiPutShortField(&pctxt->buffer, data, nbits))) return 0;
   return rtxEncBitsFromByteArray(pctxt, data, nbits);
}

#ifndef ZQRT_NO_INLINE_BITS
#define rtxEncBit(pctxt, value) rtxiEncBitInline((pctxt), (value))
#define rtxEncBits(pctxt, value, nbits) rtxiEncBitsInline((pctxt), (value), (nbits))
#define rtxEncBitsFromByteArray(pctxt, data, nbits) \
   rtxiEncBitsFromByteArrayInline((pctxt), (data), (nbits))
#endif

ZQRT_END_DECLS

#endif /* RTXBITENCODE_H */
