/*
 * rtxBitPriv.h - internal: big-endian word access shared by the bit encoder
 * and decoder.
 */
#ifndef RTXBITPRIV_H
#define RTXBITPRIV_H

#include "rtxBitDecode.h"
#include "rtxBitWord.h"

#include <string.h>

/* The first n (0..8) bytes at p as the high bytes of a word, rest 0. */
static inline ZQUINT64 rtxiLoadBE64Part(const ZQOCTET* p, ZQUINT32 n)
{
   ZQOCTET tmp[8] = {0, 0, 0, 0, 0, 0, 0, 0};
   memcpy(tmp, p, n);
   return rtxiBitWord(tmp);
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

#endif /* RTXBITPRIV_H */
