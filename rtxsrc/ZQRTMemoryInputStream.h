/**
 * ZQRTMemoryInputStream.h - an input stream object reading a block of
 * bytes.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTMEMORYINPUTSTREAM_H
#define ZQRTMEMORYINPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTMemoryInputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTInputStream.h"

/** The block stays the caller's and must outlive the stream. */
class ZQRT_API ZQRTMemoryInputStream : public ZQRTInputStream {
public:
   /** Reads the caller's bufSize bytes, on a context of its own;
       getInitStatus() tells whether the stream opened. */
   ZQRTMemoryInputStream(const ZQOCTET* pMemBuf, ZQUINT32 bufSize);
   /** On the given context object (a new one when null). */
   ZQRTMemoryInputStream(ZQRTContext* pContext, const ZQOCTET* pMemBuf, ZQUINT32 bufSize);
   virtual ~ZQRTMemoryInputStream();

   virtual ZQBOOL isA(int type) override;
};

#endif /* ZQRTMEMORYINPUTSTREAM_H */
