/*
 * rtxBitPriv.h - internal: big-endian word access shared by the bit encoder
 * and decoder.
 */
#ifndef RTXBITPRIV_H
#define RTXBITPRIV_H

#include "rtxBitDecode.h"

#include <string.h>

/* The first n (0..8) bytes at p as the high bytes of a word, rest 0. */
static inline ZQUINT64 rtxiLoadBE64Part(const ZQOCTET* p, ZQUINT32 n)
{
   ZQOCTET tmp[8] = {0, 0, 0, 0, 0, 0, 0, 0};
   memcpy(tmp, p, n);
   return rtxiBitWord(tmp);
}

/* One word as eight big-endian bytes: one byte swap and one store (GCC
   does not merge the eight byte stores of the portable form). */
static inline void rtxiStoreBE64(ZQOCTET* p, ZQUINT64 v)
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

/* dest[j] = in[j] << s | in[j + 1] >> (8 - s) for j < c, s in 1..7: the
   bit string at in moved s bits towards its start.  Reads in[0..c]. */
static inline void rtxiShiftBytes(ZQOCTET* dest, const ZQOCTET* in, ZQUINT32 c, unsigned s)
{
   ZQUINT32 j = 0;
#if defined(__GNUC__) && (defined(__SSE2__) || defined(__ARM_NEON))
   /* Sixteen bytes a step in 16-bit lanes: the bits a shift carries from one
      byte into its neighbour are cleared by the per-byte masks. */
   typedef ZQUINT16 v8 __attribute__((vector_size(16)));
   const ZQUINT16 hi = (ZQUINT16)(((0xFFu << s) & 0xFFu) * 0x101u);
   const ZQUINT16 lo = (ZQUINT16)((0xFFu >> (8 - s)) * 0x101u);
   const v8 mh = {hi, hi, hi, hi, hi, hi, hi, hi};
   const v8 ml = {lo, lo, lo, lo, lo, lo, lo, lo};
   for (; j + 16 <= c; j += 16) {
      v8 a, b;
      memcpy(&a, in + j, 16);
      memcpy(&b, in + j + 1, 16);
      v8 r = ((a << s) & mh) | ((b >> (8 - s)) & ml);
      memcpy(dest + j, &r, 16);
   }
#endif
   /* Eight bytes a step from the nine bytes j .. j+8. */
   for (; j + 8 <= c; j += 8)
      rtxiStoreBE64(dest + j, (rtxiBitWord(in + j) << s) | (ZQUINT64)(in[j + 8] >> (8 - s)));
   for (; j < c; j++)
      dest[j] = (ZQOCTET)((in[j] << s) | (in[j + 1] >> (8 - s)));
}

/* ---- short bit strings as a pair of words --------------------------------
 * A bit string of up to 128 bits is held as two words, hi then lo, most
 * significant bit first: short octet and bit strings move with a few word
 * loads and stores instead of a byte loop.  Loads and stores touch exactly
 * the bytes named: two accesses that overlap in the middle cover any count,
 * the bytes both touch holding the same value. */
struct rtxiBitPair {
   ZQUINT64 hi, lo;
};

static inline ZQUINT32 rtxiLoadBE32(const ZQOCTET* p)
{
   return ((ZQUINT32)p[0] << 24) | ((ZQUINT32)p[1] << 16) | ((ZQUINT32)p[2] << 8) | p[3];
}

static inline void rtxiStoreBE32(ZQOCTET* p, ZQUINT32 v)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   v = __builtin_bswap32(v);
   memcpy(p, &v, 4);
#else
   p[0] = (ZQOCTET)(v >> 24); p[1] = (ZQOCTET)(v >> 16);
   p[2] = (ZQOCTET)(v >> 8);  p[3] = (ZQOCTET)v;
#endif
}

/* The n (1..8) bytes at p as the high bytes of a word, the rest 0. */
static inline ZQUINT64 rtxiLoadBE64Short(const ZQOCTET* p, ZQUINT32 n)
{
   if (n >= 4)
      return ((ZQUINT64)rtxiLoadBE32(p) << 32) | ((ZQUINT64)rtxiLoadBE32(p + n - 4) << (8 * (8 - n)));
   if (n >= 2)
      return ((ZQUINT64)p[0] << 56) | ((ZQUINT64)p[1] << 48) | ((ZQUINT64)p[n - 1] << (8 * (8 - n)));
   return (ZQUINT64)p[0] << 56;
}

/* Stores the n (1..8) high bytes of w at p. */
static inline void rtxiStoreBE64Short(ZQOCTET* p, ZQUINT64 w, ZQUINT32 n)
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

/* The n (1..16) bytes at p, the rest 0. */
static inline rtxiBitPair rtxiLoadPair(const ZQOCTET* p, ZQUINT32 n)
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

/* Stores the n (1..16) high bytes of v at p, nothing after them. */
static inline void rtxiStorePair(ZQOCTET* p, rtxiBitPair v, ZQUINT32 n)
{
   if (n > 8) {
      rtxiStoreBE64(p, v.hi);
      rtxiStoreBE64(p + n - 8, ((v.hi << (8 * (n - 9))) << 8) | (v.lo >> (8 * (16 - n))));
   }
   else {
      rtxiStoreBE64Short(p, v.hi, n);
   }
}

/* Keeps the top nbits (1..128) bits of v, the rest 0. */
static inline rtxiBitPair rtxiPairTop(rtxiBitPair v, ZQUINT32 nbits)
{
   if (nbits <= 64) { v.hi &= ~(ZQUINT64)0 << (64 - nbits); v.lo = 0; }
   else v.lo &= ~(ZQUINT64)0 << (128 - nbits);
   return v;
}

/* v moved s (0..7) bits towards its start, or towards its end. */
static inline rtxiBitPair rtxiPairShl(rtxiBitPair v, ZQUINT32 s)
{
   v.hi = (v.hi << s) | ((v.lo >> 1) >> (63 - s));
   v.lo <<= s;
   return v;
}

static inline rtxiBitPair rtxiPairShr(rtxiBitPair v, ZQUINT32 s)
{
   v.lo = (v.lo >> s) | ((v.hi << 1) << (63 - s));
   v.hi >>= s;
   return v;
}

#endif /* RTXBITPRIV_H */
