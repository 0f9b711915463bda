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

/* One word as eight big-endian bytes (one byte swap and one store). */
static inline void rtxiStoreBE64(ZQOCTET* p, ZQUINT64 v)
{
   p[0] = (ZQOCTET)(v >> 56); p[1] = (ZQOCTET)(v >> 48);
   p[2] = (ZQOCTET)(v >> 40); p[3] = (ZQOCTET)(v >> 32);
   p[4] = (ZQOCTET)(v >> 24); p[5] = (ZQOCTET)(v >> 16);
   p[6] = (ZQOCTET)(v >> 8);  p[7] = (ZQOCTET)v;
}

#endif /* RTXBITPRIV_H */
