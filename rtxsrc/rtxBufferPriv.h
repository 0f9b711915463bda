/*
 * rtxBufferPriv.h - internal: the bounds test of the message buffer, shared
 * by the buffer functions and their inline fast paths.
 */
#ifndef RTXBUFFERPRIV_H
#define RTXBUFFERPRIV_H

#include "rtxCommon.h"

/* byteIndex + n <= size, without 32-bit wrap-around. */
static inline bool rtxiBufferFits(const ZQCTXT* pctxt, ZQSIZE n)
{
   return pctxt->buffer.byteIndex <= pctxt->buffer.size &&
      n <= pctxt->buffer.size - pctxt->buffer.byteIndex;
}

#endif /* RTXBUFFERPRIV_H */
