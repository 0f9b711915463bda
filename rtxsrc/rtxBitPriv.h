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
   bit string at in moved s bits towards its start.  Reads in[0..c]; dest
   and in do not overlap.  Every dest byte depends on two in bytes alone,
   so a last step that overlaps the one before it stores the same values
   again: a count that is not a multiple of the step needs no byte loop,
   whose length would change with every string. */
static inline void rtxiShiftBytes(ZQOCTET* dest, const ZQOCTET* in, ZQUINT32 c, unsigned s)
{
   if (c < 8) {
      /* The c + 1 bytes as one word: byte j of w << s is dest[j]. */
      if (c != 0) rtxiStoreBE64Short(dest, rtxiLoadBE64Short(in, c + 1) << s, c);
      return;
   }
   ZQUINT32 j = 0;
#if defined(__GNUC__) && (defined(__SSE2__) || defined(__ARM_NEON))
   if (c >= 16) {
      /* Sixteen bytes a step in 16-bit lanes: the bits a shift carries from
         one byte into its neighbour are cleared by the per-byte masks. */
      typedef ZQUINT16 v8 __attribute__((vector_size(16)));
      const ZQUINT16 hi = (ZQUINT16)(((0xFFu << s) & 0xFFu) * 0x101u);
      const ZQUINT16 lo = (ZQUINT16)((0xFFu >> (8 - s)) * 0x101u);
      const v8 mh = {hi, hi, hi, hi, hi, hi, hi, hi};
      const v8 ml = {lo, lo, lo, lo, lo, lo, lo, lo};
      for (;;) {
         v8 a, b;
         memcpy(&a, in + j, 16);
         memcpy(&b, in + j + 1, 16);
         v8 r = ((a << s) & mh) | ((b >> (8 - s)) & ml);
         memcpy(dest + j, &r, 16);
         if (j + 16 == c) return;
         j = j + 32 <= c ? j + 16 : c - 16;
      }
   }
#endif
   /* Eight bytes a step from the nine bytes j .. j+8. */
   for (;;) {
      rtxiStoreBE64(dest + j, (rtxiBitWord(in + j) << s) | (ZQUINT64)(in[j + 8] >> (8 - s)));
      if (j + 8 == c) return;
      j = j + 16 <= c ? j + 8 : c - 8;
   }
}

#endif /* RTXBITPRIV_H */
