// rtxBitDecode.cpp - reading bit fields from the context's message buffer
// and moving the bit cursor.
//
// The cursor is (byteIndex, bitOffset): bitOffset is the number of bits of
// the current byte not yet read, 1..8, and a byte whose last bit is read is
// left at once.  When bitOffset is below 8 the current byte is in the buffer,
// except right after a forward move in stream mode that went past the
// buffered data: the next read fetches it.  size is the count of valid bytes.
#define RTX_MODULE "rtxsrc/rtxBitDecode"

#include "rtxBitDecode.h"
#include "rtxBitPriv.h"
#include "rtxBufferPriv.h"
#include "rtxErrPriv.h"
#include "rtxBuffer.h"
#include "rtxStream.h"
#include "rtxStreamPriv.h"

#include <string.h>

// Makes n bytes from byteIndex on valid, refilling from the stream through
// rtxCheckInputBuffer, which may shift the buffer (keeping the current byte
// and the one before it): callers re-read the cursor afterwards.
static int needBytes(ZQCTXT* pctxt, ZQUINT32 n)
{
   // A forward move on a stream whose buffer is not yet created leaves the
   // cursor inside a byte still to come; creating the buffer sets the bit
   // offset to 8, so it is carried across.
   const ZQINT16 bitOffset = pctxt->buffer.bitOffset;
   const bool created = pctxt->buffer.data == 0;
   int stat = rtxCheckInputBuffer(pctxt, n);
   if (created && pctxt->buffer.data != 0) pctxt->buffer.bitOffset = bitOffset;
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   if (!rtxiBufferFits(pctxt, n)) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);
   return 0;
}

// Valid bytes from the cursor on; 0 when the cursor stands at or beyond the
// end (a move outside stream mode may leave it beyond).
static inline ZQUINT32 bytesLeft(const ZQRTBuffer* b)
{
   return b->byteIndex < b->size ? b->size - b->byteIndex : 0;
}

// Refill paths, out of line so that the fast paths stay leaf functions.
__attribute__((noinline, cold))
static int decBitsSlow(ZQCTXT* pctxt, ZQUINT32* pvalue, ZQUINT32 nbits)
{
   if (nbits > 32) return LOG_RTERRNEW(pctxt, RTXERR_TOO_BIG);
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 n = ((8u - (ZQUINT32)b->bitOffset) + nbits + 7) >> 3;   // the current byte and those the rest touches
   if (!rtxiBufferFits(pctxt, n)) {
      int stat = needBytes(pctxt, n);
      if (stat < 0) return stat;
   }
   // Fewer than 8 valid bytes may follow: the word is padded with 0s, which
   // lie after the field.
   ZQUINT32 left = bytesLeft(b);
   ZQUINT32 v = rtxiBitTake(b, rtxiLoadBE64Part(b->data + b->byteIndex, left < 8 ? left : 8), nbits);
   if (pvalue) *pvalue = v;
   return 0;
}

__attribute__((noinline, cold))
static int decBitSlow(ZQCTXT* pctxt, ZQBOOL* pvalue)
{
   int stat = needBytes(pctxt, 1);
   if (stat < 0) return stat;
   return rtxDecBit(pctxt, pvalue);
}

extern "C" int (rtxDecBit)(ZQCTXT* pctxt, ZQBOOL* pvalue)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->byteIndex >= b->size) return decBitSlow(pctxt, pvalue);
   int k = b->bitOffset - 1;
   if (pvalue) *pvalue = (ZQBOOL)((b->data[b->byteIndex] >> k) & 1);
   if (k == 0) { b->byteIndex++; k = 8; }
   b->bitOffset = (ZQINT16)k;
   return 0;
}

// The name in parentheses: the header's in-line macro of the same name
// does not apply to the definition.
extern "C" int (rtxDecBits)(ZQCTXT* pctxt, ZQUINT32* pvalue, ZQUINT32 nbits)
{
   if (nbits - 1u >= 32u) {
      if (nbits != 0) return decBitsSlow(pctxt, pvalue, nbits);
      if (pvalue) *pvalue = 0;
      return 0;
   }
   ZQRTBuffer* b = &pctxt->buffer;
   if (bytesLeft(b) < 8) return decBitsSlow(pctxt, pvalue, nbits);
   ZQUINT32 v = rtxiBitTake(b, rtxiBitWord(b->data + b->byteIndex), nbits);
   if (pvalue) *pvalue = v;
   return 0;
}

extern "C" int rtxDecBitsToUInt16(ZQCTXT* pctxt, ZQUINT16* pvalue, ZQUINT32 nbits)
{
   if (nbits > 16) return LOG_RTERRNEW(pctxt, RTXERR_BAD_VALUE);
   ZQUINT32 v;
   int stat = rtxDecBits(pctxt, pvalue ? &v : 0, nbits);
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   if (pvalue) *pvalue = (ZQUINT16)v;
   return 0;
}

extern "C" int rtxDecBitsToByte(ZQCTXT* pctxt, ZQOCTET* pvalue, ZQUINT32 nbits)
{
   if (nbits > 8) return RTXERR_BAD_VALUE;
   if (nbits == 0) return 0;
   ZQOCTET tmp;
   ZQOCTET* dest = pvalue ? pvalue : &tmp;
   int stat;
   if (nbits == 8 && pctxt->buffer.bitOffset == 8) {
      stat = rtxReadBytes(pctxt, dest, 1);
   }
   else {
      // Any other count, 8 at an unaligned cursor included, is read at the
      // bit position: the same bits rtxDecBitsToByteArray gives.
      stat = rtxDecBitsToByteArray(pctxt, dest, 1, nbits);
      if (stat >= 0) *dest = (ZQOCTET)(*dest >> (8 - nbits));
   }
   return stat < 0 ? LOG_RTERR(pctxt, stat) : 0;
}

// Whole bytes at a byte-aligned cursor: what the buffer holds first, then,
// in stream mode, the rest through rtxReadBytes, which refills for short
// rests and reads long ones (1024 bytes or more) straight into dest.
static int decAlignedBytes(ZQCTXT* pctxt, ZQOCTET* dest, ZQUINT32 whole)
{
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 avail = bytesLeft(b);
   ZQUINT32 c = whole < avail ? whole : avail;
   if (c == 1) dest[0] = b->data[b->byteIndex];
   else if (c > 1) memcpy(dest, b->data + b->byteIndex, c);
   b->byteIndex += c;
   if (c == whole) return 0;
   if (!rtxiStreamMode(pctxt)) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);
   int stat = rtxReadBytes(pctxt, dest + c, whole - c);
   return stat < 0 ? LOG_RTERR(pctxt, stat) : 0;
}

// Emits c bytes at an unaligned cursor (k bits left in the current byte):
// each is the low k bits of one buffer byte and the top 8-k of the next.
// The c bytes after the current one are in the buffer; the cursor moves c.
static void getUnaligned(ZQRTBuffer* b, ZQOCTET* dest, ZQUINT32 c)
{
   rtxiShiftBytes(dest, b->data + b->byteIndex, c, 8u - (ZQUINT32)b->bitOffset);
   b->byteIndex += c;
}

static int decUnaligned(ZQCTXT* pctxt, ZQOCTET* dest, ZQUINT32 whole, ZQUINT32 r)
{
   ZQRTBuffer* b = &pctxt->buffer;
   int stat;
   if (bytesLeft(b) <= 1) {
      stat = needBytes(pctxt, whole < 1022 ? whole + 1 : 1023);
      if (stat < 0) return stat;
   }
   while (whole > 0) {
      ZQUINT32 after = bytesLeft(b) - 1;           // bytes after the current one
      ZQUINT32 c = whole < after ? whole : after;
      getUnaligned(b, dest, c);
      dest += c;
      whole -= c;
      if (whole > 0) {
         // Refills keep the current byte; at most 1023 bytes a request.
         stat = needBytes(pctxt, whole < 1022 ? whole + 1 : 1023);
         if (stat < 0) return stat;
      }
   }
   if (r == 0) return 0;

   const ZQUINT32 k = (ZQUINT32)b->bitOffset, u = 8u - k;
   const unsigned topR = 0xFF00u >> r;              // top r bits of a byte
   if (r <= k) {
      *dest = (ZQOCTET)((unsigned)(b->data[b->byteIndex] << u) & topR);
      ZQUINT32 off = k - r;
      if (off == 0) { b->byteIndex++; off = 8; }
      b->bitOffset = (ZQINT16)off;
   }
   else {
      if (bytesLeft(b) < 2) {
         stat = needBytes(pctxt, 2);
         if (stat < 0) return stat;
      }
      const ZQOCTET* in = b->data + b->byteIndex;
      *dest = (ZQOCTET)((unsigned)((in[0] << u) | (in[1] >> k)) & topR);
      b->byteIndex++;
      b->bitOffset = (ZQINT16)(8u - (r - k));
   }
   return 0;
}

__attribute__((noinline))
static int decBitsToByteArrayLong(ZQCTXT* pctxt, ZQOCTET* buffer, ZQUINT32 nbits)
{
   ZQUINT32 whole = nbits >> 3, r = nbits & 7u;
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->bitOffset != 8) return decUnaligned(pctxt, buffer, whole, r);

   int stat = decAlignedBytes(pctxt, buffer, whole);
   if (stat < 0) return stat;
   if (r != 0) {
      // The top r bits of the next byte, low bits 0; that byte stays
      // current.  It is fetched before the cursor moves, so a failure leaves
      // the cursor at the byte boundary.
      if (b->byteIndex >= b->size) {
         stat = needBytes(pctxt, 1);
         if (stat < 0) return stat;
      }
      buffer[whole] = (ZQOCTET)(b->data[b->byteIndex] & (0xFF00u >> r));
      b->bitOffset = (ZQINT16)(8u - r);
   }
   return 0;
}

// A short field whose bytes are all in the buffer comes in with a few word
// loads and stores (rtxiGetShortField); the rest takes the general paths.
extern "C" int (rtxDecBitsToByteArray)(ZQCTXT* pctxt, ZQOCTET* buffer,
                                       ZQUINT32 bufsiz, ZQUINT32 nbits)
{
   if (nbits == 0) return 0;
   if ((nbits >> 3) + ((nbits & 7u) != 0) > bufsiz)
      return LOG_RTERRNEW(pctxt, RTXERR_STRING_OVERFLOW);
   if (rtxiGetShortField(&pctxt->buffer, buffer, bufsiz, nbits)) return 0;
   return decBitsToByteArrayLong(pctxt, buffer, nbits);
}

extern "C" int rtxPeekBit(ZQCTXT* pctxt, ZQBOOL* pvalue)
{
   int stat = rtxDecBit(pctxt, pvalue);
   if (stat >= 0) stat = rtxMoveBitCursor(pctxt, -1);
   return stat < 0 ? LOG_RTERR(pctxt, stat) : 0;
}

static inline void setCursor(ZQRTBuffer* b, ZQUINT64 pos)
{
   b->byteIndex = (ZQUINT32)(pos >> 3);
   b->bitOffset = (ZQINT16)(8u - (ZQUINT32)(pos & 7u));
}

extern "C" int rtxMoveBitCursor(ZQCTXT* pctxt, int bitOffset)
{
   ZQRTBuffer* b = &pctxt->buffer;
   const ZQINT64 d = bitOffset;
   const ZQINT64 p = (ZQINT64)b->byteIndex * 8 + 8 - b->bitOffset;

   // Backwards, in or out of stream mode: not before the buffer's first byte.
   if (d < 0) {
      if (p < -d) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);
      setCursor(b, (ZQUINT64)(p + d));
      return 0;
   }
   if (!rtxiStreamMode(pctxt)) {
      ZQUINT64 np = (ZQUINT64)(p + d);
      if ((np >> 3) > 0xFFFFFFFFu) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);
      setCursor(b, np);
      // Standing exactly at the end is allowed; any bit further is not.
      if (b->byteIndex > b->size || (b->byteIndex == b->size && b->bitOffset != 8))
         return LOG_RTERRNEW(pctxt, RTXERR_END_OF_BUFFER);
      return 0;
   }
   if (d == 0) return 0;

   const ZQUINT32 k = (ZQUINT32)b->bitOffset;
   if (d < (ZQINT64)k) {
      // The target lies in the current byte.
      if (b->byteIndex >= b->size) {
         int stat = needBytes(pctxt, 1);
         if (stat < 0) return stat;
      }
      b->bitOffset = (ZQINT16)(k - (ZQUINT32)d);
      return 0;
   }
   const ZQUINT32 e = (ZQUINT32)d - k;              // bits beyond the current byte
   const ZQUINT32 step = e / 8 + 1;                 // bytes forward to the target byte
   const ZQUINT32 left = bytesLeft(b);
   if (step > left) {
      // The bytes between the buffered data and the target byte are skipped
      // in the stream, none read; the buffer is left empty and the target
      // byte comes with the next read.  The dropped buffer bytes join the
      // stream offset of the (empty) buffer, which the skip advanced too.
      // While rtxMarkPos holds a position in the buffer the skip reads the
      // bytes into the buffer instead, which must then be kept: the cursor
      // ends on the target byte there.
      ZQRTSTREAM* s = pctxt->pStream;
      const bool held = (s->flags & RTXSTRMF_POSMARKED) != 0 && rtxiStreamBufServed(s);
      const ZQUINT32 oldIndex = b->byteIndex, oldSize = b->size;
      const ZQUINT64 oldAbs = (ZQUINT64)s->bytesProcessed + oldIndex;
      b->byteIndex = b->size;
      int stat = rtxStreamSkip(pctxt, step - left);
      if (stat < 0) {
         // Back on the byte it stood on, which a held buffer keeps even if
         // the failed read shifted it.
         if (!held)
            b->byteIndex = oldIndex;
         else if (oldAbs >= s->bytesProcessed && oldAbs - s->bytesProcessed <= b->size)
            b->byteIndex = (ZQUINT32)(oldAbs - s->bytesProcessed);
         return LOG_RTERR(pctxt, stat);
      }
      if (!held) {
         s->bytesProcessed += oldSize;
         b->byteIndex = 0;
         b->size = 0;
         pctxt->savedByteIndex = 0xFFFFFFFFu;
      }
   }
   else {
      b->byteIndex += step;
   }
   b->bitOffset = (ZQINT16)(8u - (e & 7u));
   return 0;
}
