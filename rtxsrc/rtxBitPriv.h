/*
 * rtxBitPriv.h - internal: big-endian word access and the stream-mode test
 * shared by the bit encoder and decoder.
 */
#ifndef RTXBITPRIV_H
#define RTXBITPRIV_H

#include "rtxCommon.h"

#include <string.h>

/* Eight bytes as one big-endian word; memcpy keeps unaligned access legal. */
static inline ZQUINT64 rtxiLoadBE64(const ZQOCTET* p)
{
   ZQUINT64 v;
   memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   v = __builtin_bswap64(v);
#endif
   return v;
}

/* The first n (0..8) bytes at p as the high bytes of a word, rest 0. */
static inline ZQUINT64 rtxiLoadBE64Part(const ZQOCTET* p, ZQUINT32 n)
{
   ZQOCTET tmp[8] = {0, 0, 0, 0, 0, 0, 0, 0};
   memcpy(tmp, p, n);
   return rtxiLoadBE64(tmp);
}

static inline void rtxiStoreBE64(ZQOCTET* p, ZQUINT64 v)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   v = __builtin_bswap64(v);
#endif
   memcpy(p, &v, 8);
}

/* Stream mode: a stream is attached and the direct-buffer flag is clear. */
static inline int rtxiBitStreamMode(const ZQCTXT* pctxt)
{
   return pctxt->pStream != 0 && (pctxt->flags & RTXCTXT_SETBUFPTR) == 0;
}

#endif /* RTXBITPRIV_H */
