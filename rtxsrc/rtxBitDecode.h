/**
 * rtxBitDecode.h - reading bit fields from the context's message buffer and
 * moving the bit cursor.
 *
 * Bit numbering and the cursor are as in rtxBitEncode.h; when decoding,
 * buffer.size is the number of valid bytes and buffer.bitOffset the number
 * of bits of the current byte not yet read.  In stream mode (a stream is
 * attached and RTXCTXT_SETBUFPTR is clear) the buffer is refilled from the
 * stream through rtxCheckInputBuffer; otherwise reading past the buffer
 * fails with RTXERR_END_OF_BUFFER.  Every function returns 0 or a negative
 * status, recorded in the context's error list unless said otherwise.
 *
 * \file
 * \ingroup bits
 */
#ifndef RTXBITDECODE_H
#define RTXBITDECODE_H

#include "rtxCommon.h"
#include "rtxBitWord.h"

ZQRT_BEGIN_DECLS

/** Reads one bit; stores 0 or 1 through pvalue when it is not null. */
ZQRT_API int rtxDecBit(ZQCTXT* pctxt, ZQBOOL* pvalue);

/** Reads nbits (0..32) bits as an unsigned value; a null pvalue skips them.
   More than 32 bits: RTXERR_TOO_BIG. */
ZQRT_API int rtxDecBits(ZQCTXT* pctxt, ZQUINT32* pvalue, ZQUINT32 nbits);

/** Reads up to 16 bits; more: RTXERR_BAD_VALUE.  A null pvalue skips. */
ZQRT_API int rtxDecBitsToUInt16(ZQCTXT* pctxt, ZQUINT16* pvalue,
                                ZQUINT32 nbits);

/** Reads up to 8 bits, right-justified, at any bit position.  More than 8:
   RTXERR_BAD_VALUE, not recorded.  0 bits leaves *pvalue untouched. */
ZQRT_API int rtxDecBitsToByte(ZQCTXT* pctxt, ZQOCTET* pvalue, ZQUINT32 nbits);

/** Reads nbits bits into buffer, left-justified (bit 7 of buffer[0] first;
   the low bits of a last partial byte are 0).  RTXERR_STRING_OVERFLOW when
   the bits do not fit bufsiz bytes.  On a failure the bytes already stored
   stay in buffer. */
ZQRT_API int rtxDecBitsToByteArray(ZQCTXT* pctxt, ZQOCTET* buffer,
                                   ZQUINT32 bufsiz, ZQUINT32 nbits);

/** Reads the next bit without moving the cursor. */
ZQRT_API int rtxPeekBit(ZQCTXT* pctxt, ZQBOOL* pvalue);

/** Moves the cursor by bitOffset bits, backwards when negative.  Outside
   stream mode a move past the end fails with RTXERR_END_OF_BUFFER and
   leaves the cursor moved; standing exactly at the end is allowed.  A move
   before the first byte held in the buffer fails and leaves the cursor. */
ZQRT_API int rtxMoveBitCursor(ZQCTXT* pctxt, int bitOffset);

/* ---- in-line fast paths ----------------------------------------------------
 * Decoding a field is the hot path of every bit-oriented decoder: while the
 * field's bytes are in the buffer the value is taken here without a call
 * (bits, fields of up to 32 bits, byte-array fields of up to 128 bits from
 * the current byte's start); anything else (refill, end of data, bad width,
 * a destination too small, long fields) goes to the function, which gives
 * the same result and keeps its own address.  Define ZQRT_NO_INLINE_BITS to
 * call rtxDecBit, rtxDecBits and rtxDecBitsToByteArray always (DEC_BIT
 * stays in line). */

/** Takes the next nbits (1..32) bits from w, the word of the 8 bytes from the
   current one on (at most 7 bits already read plus 32 fit), and moves the
   cursor past them.  The value goes out before the cursor is written, so
   that nothing stands between the cursor's store and the next field. */
ZQRT_FAST_INLINE void rtxiBitTakeAt(ZQRTBuffer* b, rtxiBitCursor c, ZQUINT64 w,
                                    ZQUINT32* pvalue, ZQUINT32 nbits)
{
   const ZQUINT32 used = 8u - c.k, t = used + nbits;
   if (pvalue) *pvalue = (ZQUINT32)((w << used) >> (64 - nbits));
   b->byteIndex = c.i + (t >> 3);
   /* A whole number of bytes leaves the bit offset as it is. */
   if ((nbits & 7u) != 0) b->bitOffset = (ZQINT16)(8u - (t & 7u));
}

ZQRT_FAST_INLINE ZQUINT32 rtxiBitTake(ZQRTBuffer* b, ZQUINT64 w, ZQUINT32 nbits)
{
   ZQUINT32 v;
   rtxiBitTakeAt(b, rtxiBitCursorGet(b), w, &v, nbits);
   return v;
}

ZQRT_FAST_INLINE int rtxiDecBitsInline(ZQCTXT* pctxt, ZQUINT32* pvalue, ZQUINT32 nbits)
{
   ZQRTBuffer* b = &pctxt->buffer;
   const rtxiBitCursor c = rtxiBitCursorGet(b);
   /* The 8 bytes of the word are in the buffer (one compare: the sum cannot
      wrap). */
   if (ZQRT_FAST_PATH(nbits - 1u < 32u && (ZQUINT64)c.i + 8 <= c.size)) {
      rtxiBitTakeAt(b, c, rtxiBitWord(c.data + c.i), pvalue, nbits);
      return 0;
   }
   return rtxDecBits(pctxt, pvalue, nbits);
}

/** The current byte is in the buffer, so the bit is taken without a call;
   otherwise rtxDecBit fetches it.  A null pvalue skips the bit. */
ZQRT_FAST_INLINE int rtxiDecBitInline(ZQCTXT* pctxt, ZQBOOL* pvalue)
{
   ZQRTBuffer* b = &pctxt->buffer;
   const rtxiBitCursor c = rtxiBitCursorGet(b);
   if (ZQRT_FAST_PATH(c.i < c.size)) {
      ZQUINT32 k = c.k - 1, i = c.i;
      if (pvalue) *pvalue = (ZQBOOL)((c.data[i] >> k) & 1u);
      if (k == 0) { i++; k = 8; }
      b->byteIndex = i;
      b->bitOffset = (ZQINT16)k;
      return 0;
   }
   return rtxDecBit(pctxt, pvalue);
}

/** Same result as rtxDecBit.  Each argument is evaluated once. */
#define DEC_BIT(pctxt, pvalue) rtxiDecBitInline((pctxt), (pvalue))

/** A short field (up to 128 bits from the current byte's start) whose bytes
   are all in the buffer, at any bit position, into a destination of bufsiz
   bytes that holds it.  False: the function takes it. */
ZQRT_FAST_INLINE int rtxiGetShortField(ZQRTBuffer* b, ZQOCTET* dest, ZQUINT32 bufsiz,
                                       ZQUINT32 nbits)
{
   const rtxiBitCursor c = rtxiBitCursorGet(b);
   const ZQUINT32 used = 8u - c.k, t = used + nbits;
   if (ZQRT_FAST_PATH(nbits - 1u < 128u - used && ((nbits + 7) >> 3) <= bufsiz &&
                      (ZQUINT64)c.i + ((t + 7) >> 3) <= c.size)) {
      rtxiGetShortBits(dest, c.data + c.i, nbits, used);
      b->byteIndex = c.i + (t >> 3);
      b->bitOffset = (ZQINT16)(8u - (t & 7u));
      return 1;
   }
   return 0;
}

ZQRT_FAST_INLINE int rtxiDecBitsToByteArrayInline(ZQCTXT* pctxt, ZQOCTET* buffer,
                                                  ZQUINT32 bufsiz, ZQUINT32 nbits)
{
   if (ZQRT_FAST_PATH(rtxiGetShortField(&pctxt->buffer, buffer, bufsiz, nbits))) return 0;
   return rtxDecBitsToByteArray(pctxt, buffer, bufsiz, nbits);
}

#ifndef ZQRT_NO_INLINE_BITS
#define rtxDecBit(pctxt, pvalue) rtxiDecBitInline((pctxt), (pvalue))
#define rtxDecBits(pctxt, pvalue, nbits) rtxiDecBitsInline((pctxt), (pvalue), (nbits))
#define rtxDecBitsToByteArray(pctxt, buffer, bufsiz, nbits) \
   rtxiDecBitsToByteArrayInline((pctxt), (buffer), (bufsiz), (nbits))
#endif

ZQRT_END_DECLS

#endif /* RTXBITDECODE_H */
