/**
 * ZQRTMemoryOutputStream.h - an output stream object writing into memory:
 * a caller's block, or a block of its own that grows on demand.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTMEMORYOUTPUTSTREAM_H
#define ZQRTMEMORYOUTPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTMemoryOutputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTOutputStream.h"

/** An output stream into memory; a caller's block must outlive the
 * stream. */
class ZQRT_API ZQRTMemoryOutputStream : public ZQRTOutputStream {
public:
   /** A growable block of the stream's own, freed with the stream. */
   ZQRTMemoryOutputStream();
   /** The caller's block: never grown, never freed. */
   ZQRTMemoryOutputStream(ZQOCTET* pMemBuf, ZQUINT32 bufSize);
   /** The same on the given context object (a new one when null). */
   ZQRTMemoryOutputStream(ZQRTContext* pContext, ZQOCTET* pMemBuf, ZQUINT32 bufSize);
   virtual ~ZQRTMemoryOutputStream();

   virtual ZQBOOL isA(int type) override;

   /** The block and, through size when not null, the bytes written; null
      when there is none.  An own block goes with the stream. */
   ZQOCTET* getBuffer(ZQUINT32* size);
   /** Empties the writer: 0 or a status. */
   int reset();
};

#endif /* ZQRTMEMORYOUTPUTSTREAM_H */
