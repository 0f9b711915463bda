/**
 * rtxBitWord.h - big-endian word loads and stores over the message buffer,
 * shared by the in-line paths of the bit encoder and decoder.  Internal
 * helpers (rtxi prefix) that the public headers build on; not an interface
 * of their own.
 *
 * \file
 * \ingroup bits
 */
#ifndef RTXBITWORD_H
#define RTXBITWORD_H

#include "rtxCommon.h"

#include <string.h>

ZQRT_BEGIN_DECLS

/** Eight buffer bytes from p as one big-endian word (compilers turn this into
   one load and a byte swap). */
ZQRT_FAST_INLINE ZQUINT64 rtxiBitWord(const ZQOCTET* p)
{
   return ((ZQUINT64)p[0] << 56) | ((ZQUINT64)p[1] << 48) | ((ZQUINT64)p[2] << 40) |
          ((ZQUINT64)p[3] << 32) | ((ZQUINT64)p[4] << 24) | ((ZQUINT64)p[5] << 16) |
          ((ZQUINT64)p[6] << 8) | (ZQUINT64)p[7];
}

/** A big-endian store of the low 2 bytes of v (one byte swap and one store
   where the compiler has the builtins). */
ZQRT_FAST_INLINE void rtxiPutBE16(ZQOCTET* p, ZQUINT32 v)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   ZQUINT16 x = __builtin_bswap16((ZQUINT16)v);
   memcpy(p, &x, 2);
#else
   p[0] = (ZQOCTET)(v >> 8); p[1] = (ZQOCTET)v;
#endif
}

/** One word as eight big-endian bytes: one byte swap and one store (GCC
   does not merge the eight byte stores of the portable form). */
ZQRT_FAST_INLINE void rtxiStoreBE64(ZQOCTET* p, ZQUINT64 v)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   v = __builtin_bswap64(v);
   memcpy(p, &v, 8);
#else
   p[0] = (ZQOCTET)(v >> 56); p[1] = (ZQOCTET)(v >> 48);
   p[2] = (ZQOCTET)(v >> 40); p[3] = (ZQOCTET)(v >> 32);
   p[4] = (ZQOCTET)(v >> 24); p[5] = (ZQOCTET)(v >> 16);
   p[6] = (ZQOCTET)(v >> 8);  p[7] = (ZQOCTET)v;
#endif
}

/* ---- short bit strings as a pair of words --------------------------------
 * A bit string of up to 128 bits is held as two words, hi then lo, most
 * significant bit first: short octet and bit strings move with a few word
 * loads and stores instead of a byte loop.  Loads and stores touch exactly
 * the bytes named: two accesses that overlap in the middle cover any count,
 * the bytes both touch holding the same value. */
typedef struct rtxiBitPair {
   ZQUINT64 hi, lo;
} rtxiBitPair;

ZQRT_FAST_INLINE ZQUINT32 rtxiLoadBE32(const ZQOCTET* p)
{
   return ((ZQUINT32)p[0] << 24) | ((ZQUINT32)p[1] << 16) | ((ZQUINT32)p[2] << 8) | p[3];
}

ZQRT_FAST_INLINE void rtxiStoreBE32(ZQOCTET* p, ZQUINT32 v)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   v = __builtin_bswap32(v);
   memcpy(p, &v, 4);
#else
   p[0] = (ZQOCTET)(v >> 24); p[1] = (ZQOCTET)(v >> 16);
   p[2] = (ZQOCTET)(v >> 8);  p[3] = (ZQOCTET)v;
#endif
}

/** The n (1..8) bytes at p as the high bytes of a word, the rest 0. */
ZQRT_FAST_INLINE ZQUINT64 rtxiLoadBE64Short(const ZQOCTET* p, ZQUINT32 n)
{
   if (n >= 4)
      return ((ZQUINT64)rtxiLoadBE32(p) << 32) | ((ZQUINT64)rtxiLoadBE32(p + n - 4) << (8 * (8 - n)));
   if (n >= 2)
      return ((ZQUINT64)p[0] << 56) | ((ZQUINT64)p[1] << 48) | ((ZQUINT64)p[n - 1] << (8 * (8 - n)));
   return (ZQUINT64)p[0] << 56;
}

/** Stores the n (1..8) high bytes of w at p. */
ZQRT_FAST_INLINE void rtxiStoreBE64Short(ZQOCTET* p, ZQUINT64 w, ZQUINT32 n)
{
   if (n >= 4) {
      rtxiStoreBE32(p, (ZQUINT32)(w >> 32));
      rtxiStoreBE32(p + n - 4, (ZQUINT32)(w >> (8 * (8 - n))));
   }
   else {
      p[0] = (ZQOCTET)(w >> 56);
      if (n >= 2) { p[1] = (ZQOCTET)(w >> 48); p[n - 1] = (ZQOCTET)(w >> (8 * (8 - n))); }
   }
}

/** The n (1..16) bytes at p, the rest 0. */
ZQRT_FAST_INLINE rtxiBitPair rtxiLoadPair(const ZQOCTET* p, ZQUINT32 n)
{
   rtxiBitPair v;
   if (n > 8) {
      v.hi = rtxiBitWord(p);
      v.lo = rtxiBitWord(p + n - 8) << (8 * (16 - n));
   }
   else {
      v.hi = rtxiLoadBE64Short(p, n);
      v.lo = 0;
   }
   return v;
}

/** Stores the n (1..16) high bytes of v at p, nothing after them. */
ZQRT_FAST_INLINE void rtxiStorePair(ZQOCTET* p, rtxiBitPair v, ZQUINT32 n)
{
   if (n > 8) {
      rtxiStoreBE64(p, v.hi);
      rtxiStoreBE64(p + n - 8, ((v.hi << (8 * (n - 9))) << 8) | (v.lo >> (8 * (16 - n))));
   }
   else {
      rtxiStoreBE64Short(p, v.hi, n);
   }
}

/** Keeps the top nbits (1..128) bits of v, the rest 0. */
ZQRT_FAST_INLINE rtxiBitPair rtxiPairTop(rtxiBitPair v, ZQUINT32 nbits)
{
   if (nbits <= 64) { v.hi &= ~(ZQUINT64)0 << (64 - nbits); v.lo = 0; }
   else v.lo &= ~(ZQUINT64)0 << (128 - nbits);
   return v;
}

/** v moved s (0..7) bits towards its start, or towards its end. */
ZQRT_FAST_INLINE rtxiBitPair rtxiPairShl(rtxiBitPair v, ZQUINT32 s)
{
   v.hi = (v.hi << s) | ((v.lo >> 1) >> (63 - s));
   v.lo <<= s;
   return v;
}

ZQRT_FAST_INLINE rtxiBitPair rtxiPairShr(rtxiBitPair v, ZQUINT32 s)
{
   v.lo = (v.lo >> s) | ((v.hi << 1) << (63 - s));
   v.hi >>= s;
   return v;
}

/** A short field of nbits bits from src written at out, whose first byte has
   its top used (0..7) bits written and the rest 0: used + nbits is at most
   128 and the (used + nbits + 7) / 8 bytes from out on are in the buffer.
   Exactly those bytes are stored, the bits after the field 0; the field is
   read whole before anything is stored.  With used 0 whatever out[0] held
   is dropped. */
ZQRT_FAST_INLINE void rtxiPutShortBits(ZQOCTET* out, const ZQOCTET* src, ZQUINT32 nbits,
                                       ZQUINT32 used)
{
   rtxiBitPair w = rtxiPairShr(rtxiPairTop(rtxiLoadPair(src, (nbits + 7) >> 3), nbits), used);
   w.hi |= (ZQUINT64)(out[0] & (0xFF00u >> used)) << 56;
   rtxiStorePair(out, w, (used + nbits + 7) >> 3);
}

/** A short field of nbits bits read from in, whose top used (0..7) bits are
   already read, into dest left-justified (the bits after it 0): used + nbits
   is at most 128 and the (used + nbits + 7) / 8 bytes from in on are in the
   buffer; (nbits + 7) / 8 bytes of dest are stored. */
ZQRT_FAST_INLINE void rtxiGetShortBits(ZQOCTET* dest, const ZQOCTET* in, ZQUINT32 nbits,
                                       ZQUINT32 used)
{
   rtxiBitPair w = rtxiPairShl(rtxiLoadPair(in, (used + nbits + 7) >> 3), used);
   rtxiStorePair(dest, rtxiPairTop(w, nbits), (nbits + 7) >> 3);
}

ZQRT_END_DECLS

#endif /* RTXBITWORD_H */
