/**
 * rtxStreamMemory.h - memory streams over a block of bytes (kind
 * RTXSTREAM_MEMORY).
 *
 * A reader delivers the bytes of a block; a writer fills a caller's block
 * (attached: never grown, never freed) or a block of its own that grows on
 * demand and is freed when the stream is closed.  Errors are recorded with
 * the module "rtxsrc/rtxStreamMemory".
 *
 * \file
 * \ingroup streams
 */
#ifndef RTXSTREAMMEMORY_H
#define RTXSTREAMMEMORY_H

#include "rtxStream.h"

ZQRT_BEGIN_DECLS

/** The memory stream's descriptor (ZQRTSTREAM.extra). */
typedef struct ZQRTStreamMemDesc {
   ZQCTXT*  pctxt;
   ZQOCTET* data;       /**< the block; null for a fresh growable writer */
   ZQUINT32 curIndex;   /**< reader: next byte to deliver; writer: bytes written */
   ZQUINT32 size;       /**< reader: length of the data; writer: capacity */
   ZQBOOL   attached;   /**< the block is the caller's */
   ZQUINT32 markIndex;  /**< curIndex of the last mark */
} ZQRTStreamMemDesc;

ZQRT_API int rtxStreamMemoryCreate(ZQCTXT* pctxt, ZQUINT16 flags);
ZQRT_API int rtxStreamMemoryAttach(ZQCTXT* pctxt, ZQOCTET* pMemBuf, ZQSIZE bufSize,
                                   ZQUINT16 flags);
ZQRT_API int rtxStreamMemoryCreateReader(ZQCTXT* pctxt, const ZQOCTET* pMemBuf,
                                         ZQSIZE bufSize);
ZQRT_API int rtxStreamMemoryCreateWriter(ZQCTXT* pctxt, ZQOCTET* pMemBuf, ZQSIZE bufSize);
/** The block and, in *pSize, the data length (reader) or bytes written
   (writer).  An owned writer's block goes with the stream: take it first. */
/**@{*/
ZQRT_API ZQOCTET* rtxStreamMemoryGetBuffer(ZQCTXT* pctxt, ZQSIZE* pSize);
ZQRT_API int rtxStreamMemoryResetWriter(ZQCTXT* pctxt);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXSTREAMMEMORY_H */
