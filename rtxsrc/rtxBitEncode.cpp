// rtxBitEncode.cpp - writing bit fields into the context's message buffer.
//
// The cursor is (byteIndex, bitOffset): bitOffset is the number of bits of
// the current byte not yet written, 1..8.  A byte whose last bit is written
// is left at once (byteIndex + 1, bitOffset 8).  The unwritten bits of a
// partly written byte are 0, so writers OR into it; a byte a writer begins
// is stored whole, with the bits after the field 0.  Only bytes that receive
// bits of a field are stored: bytes beyond the cursor are never touched.
#define RTX_MODULE "rtxsrc/rtxBitEncode"

#include "rtxBitEncode.h"
#include "rtxBitPriv.h"
#include "rtxBufferPriv.h"
#include "rtxErrPriv.h"
#include "rtxBuffer.h"
#include "rtxStream.h"
#include "rtxStreamPriv.h"

#include <string.h>

// Makes byteIndex + n <= size hold, growing, flushing or failing through
// rtxCheckOutputBuffer.  A flush moves the partial current byte to index 0,
// so callers re-read the cursor afterwards.
static int makeRoom(ZQCTXT* pctxt, ZQUINT32 n)
{
   int stat = rtxCheckOutputBuffer(pctxt, n);
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   if (!rtxiBufferFits(pctxt, n))   // the cursor was beyond the end
      return LOG_RTERRNEW(pctxt, RTXERR_BUFFER_OVERFLOW);
   return 0;
}

// Out of line so that the fast paths stay leaf functions without a frame.
__attribute__((noinline, cold))
static int encBitsSlow(ZQCTXT* pctxt, ZQUINT32 value, ZQUINT32 nbits)
{
   if (nbits > 32) return LOG_RTERRNEW(pctxt, RTXERR_TOO_BIG);
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 nbytes = ((8u - (ZQUINT32)b->bitOffset) + nbits + 7) >> 3;
   int stat = makeRoom(pctxt, nbytes);
   if (stat < 0) return stat;
   rtxiBitPut(b, value, nbits);
   return 0;
}

extern "C" int (rtxEncBit)(ZQCTXT* pctxt, ZQBOOL value)
{
   ZQRTBuffer* b = &pctxt->buffer;
   // A partial byte is always in the buffer; the test still guards a cursor
   // that a move left beyond the end.
   if (b->byteIndex >= b->size) return encBitsSlow(pctxt, value & 1u, 1);
   int k = b->bitOffset;
   if (k == 8)
      b->data[b->byteIndex] = (ZQOCTET)((value & 1u) << 7);
   else
      b->data[b->byteIndex] = (ZQOCTET)(b->data[b->byteIndex] | ((value & 1u) << (k - 1)));
   if (--k == 0) { b->byteIndex++; k = 8; }
   b->bitOffset = (ZQINT16)k;
   return 0;
}

// The name in parentheses: the header's in-line macro of the same name
// does not apply to the definition.
extern "C" int (rtxEncBits)(ZQCTXT* pctxt, ZQUINT32 value, ZQUINT32 nbits)
{
   if (nbits - 1u >= 32u) return nbits == 0 ? 0 : encBitsSlow(pctxt, value, nbits);
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 t = (8u - (ZQUINT32)b->bitOffset) + nbits;  // 1..39 bits from the current byte's start
   if (!rtxiBufferFits(pctxt, (t + 7) >> 3)) return encBitsSlow(pctxt, value, nbits);
   rtxiBitPut(b, value, nbits);
   return 0;
}

// Writes nbits (> 0) bits of data at an unaligned cursor into the current
// byte and the bytes after it; all of them are in the buffer.  Output byte j
// is the low u bits of data[j-1] followed by the top k bits of data[j].
static void putUnaligned(ZQRTBuffer* b, const ZQOCTET* data, ZQUINT32 nbits)
{
   const ZQUINT32 k = (ZQUINT32)b->bitOffset, u = 8u - k;
   ZQOCTET* out = b->data + b->byteIndex;
   const ZQUINT32 t = u + nbits;                // bits from the current byte's start
   const ZQUINT32 m = (t - 1) >> 3;             // further bytes touched
   const ZQUINT32 f = (8u - (t & 7u)) & 7u;     // low bits of the last byte after the field
   const ZQUINT32 nsrc = (nbits >> 3) + ((nbits & 7u) != 0);

   if (m == 0) {
      out[0] = (ZQOCTET)(out[0] | ((data[0] >> u) & (0xFFu << f)));
   }
   else {
      out[0] = (ZQOCTET)(out[0] | (data[0] >> u));
      rtxiShiftBytes(out + 1, data, m - 1, k);
      // The last byte takes data[m] only when the field reaches into it.
      unsigned last = (unsigned)(data[m - 1] << k);
      if (m < nsrc) last |= data[m] >> u;
      out[m] = (ZQOCTET)(last & (0xFFu << f));
   }
   b->byteIndex += t >> 3;
   b->bitOffset = (ZQINT16)(8u - (t & 7u));
}

// Unaligned field in stream mode that does not fit even an empty buffer:
// the field goes out in pieces that each fill the buffer, with a flush
// between them that carries the partial current byte to index 0.  Pieces
// are whole source bytes, so the bits are exactly those of putUnaligned.
static int putUnalignedInPieces(ZQCTXT* pctxt, const ZQOCTET* data, ZQUINT32 nbits)
{
   ZQRTBuffer* b = &pctxt->buffer;
   for (;;) {
      // A piece needs at least one whole byte after the partial one.
      if (b->byteIndex >= b->size || b->size - b->byteIndex < 2)
         return LOG_RTERRNEW(pctxt, RTXERR_BUFFER_OVERFLOW);
      ZQUINT32 t = (8u - (ZQUINT32)b->bitOffset) + nbits;
      ZQUINT32 m = (t - 1) >> 3;
      if (rtxiBufferFits(pctxt, m + 1)) {
         putUnaligned(b, data, nbits);
         return 0;
      }
      // Fill the buffer; the field does not end here, so bits remain.
      ZQUINT32 piece = b->size - b->byteIndex - 1;
      putUnaligned(b, data, piece * 8u);
      data += piece;
      nbits -= piece * 8u;
      int stat = rtxCheckOutputBuffer(pctxt, b->size);
      if (stat < 0) return LOG_RTERR(pctxt, stat);
   }
}

static int encAligned(ZQCTXT* pctxt, const ZQOCTET* data, ZQUINT32 nbits)
{
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 n = (nbits >> 3) + ((nbits & 7u) != 0);
   if (!rtxiBufferFits(pctxt, n)) {
      if (rtxiStreamMode(pctxt)) {
         int stat = rtxCheckOutputBuffer(pctxt, b->size > 0 ? b->size : 1);
         if (stat < 0) return LOG_RTERR(pctxt, stat);
         if (b->byteIndex == 0 && n > b->size) {
            // Too long for the buffer: all but the last byte go straight to
            // the stream; the last byte goes through the buffer.
            stat = rtxiStreamWritePast(pctxt, data, n - 1);
            if (stat < 0) return LOG_RTERR(pctxt, stat);
            data += n - 1;
            nbits -= (n - 1) * 8u;
            n = 1;
         }
      }
      if (!rtxiBufferFits(pctxt, n)) {
         int stat = makeRoom(pctxt, n);
         if (stat < 0) return stat;
      }
   }
   ZQOCTET* out = b->data + b->byteIndex;
   ZQUINT32 whole = nbits >> 3, r = nbits & 7u;
   if (whole == 1) out[0] = data[0];
   else if (whole > 1) memcpy(out, data, whole);
   b->byteIndex += whole;
   if (r != 0) out[whole] = (ZQOCTET)(data[whole] & (0xFF00u >> r));
   b->bitOffset = (ZQINT16)(8u - r);
   return 0;
}

static int encUnaligned(ZQCTXT* pctxt, const ZQOCTET* data, ZQUINT32 nbits)
{
   ZQRTBuffer* b = &pctxt->buffer;
   ZQUINT32 t = (8u - (ZQUINT32)b->bitOffset) + nbits;
   ZQUINT32 m = (t - 1) >> 3;                     // bytes touched after the current one
   if (!rtxiBufferFits(pctxt, m + 1)) {
      if (rtxiStreamMode(pctxt)) {
         int stat = rtxCheckOutputBuffer(pctxt, b->size > 0 ? b->size : 1);
         if (stat < 0) return LOG_RTERR(pctxt, stat);
         if (!rtxiBufferFits(pctxt, m + 1)) {
            return putUnalignedInPieces(pctxt, data, nbits);
         }
      }
      else {
         int stat = makeRoom(pctxt, m + 1);
         if (stat < 0) return stat;
      }
   }
   putUnaligned(b, data, nbits);
   return 0;
}

__attribute__((noinline))
static int encBitsFromByteArrayLong(ZQCTXT* pctxt, const ZQOCTET* data, ZQUINT32 nbits)
{
   // The helpers record their failures with this module's location.
   return (pctxt->buffer.bitOffset == 8) ? encAligned(pctxt, data, nbits)
                                         : encUnaligned(pctxt, data, nbits);
}

// A short field that fits the buffer goes out with a few word loads and
// stores (rtxiPutShortField); the rest takes the general paths.
extern "C" int (rtxEncBitsFromByteArray)(ZQCTXT* pctxt, const ZQOCTET* data,
                                         ZQUINT32 nbits)
{
   if (nbits == 0) return 0;
   if (rtxiPutShortField(&pctxt->buffer, data, nbits)) return 0;
   return encBitsFromByteArrayLong(pctxt, data, nbits);
}

extern "C" int rtxCopyBits(ZQCTXT* pctxt, const ZQOCTET* data, ZQUINT32 nbits,
                           ZQUINT32 startBit)
{
   const ZQOCTET* src = data + (startBit >> 3);
   ZQUINT32 off = startBit & 7u;
   if (off != 0 && nbits != 0) {
      // Finish the partial source byte with rtxEncBits, which keeps only
      // the low c bits of the value it is given.
      ZQUINT32 a = 8u - off;
      ZQUINT32 c = a < nbits ? a : nbits;
      ZQUINT32 v = a > nbits ? (ZQUINT32)(src[0] >> (a - nbits)) : src[0];
      int stat = rtxEncBits(pctxt, v, c);
      if (stat < 0) return LOG_RTERR(pctxt, stat);
      nbits -= c;
      src++;
   }
   if (nbits != 0) {
      int stat = rtxEncBitsFromByteArray(pctxt, src, nbits);
      if (stat < 0) return LOG_RTERR(pctxt, stat);
   }
   return 0;
}
