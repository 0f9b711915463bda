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
   ZQCTXT*  pctxt;      /**< the context the stream belongs to */
   ZQOCTET* data;       /**< the block; null for a fresh growable writer */
   ZQUINT32 curIndex;   /**< reader: next byte to deliver; writer: bytes written */
   ZQUINT32 size;       /**< reader: length of the data; writer: capacity */
   ZQBOOL   attached;   /**< the block is the caller's */
   ZQUINT32 markIndex;  /**< curIndex of the last mark */
} ZQRTStreamMemDesc;

/** A memory stream without a block, in the direction given by flags
 * (RTXSTRMF_INPUT or RTXSTRMF_OUTPUT): a writer whose own block grows on
 * demand (freed with the stream), or a reader with no data.  0 or a
 * recorded status (RTXERR_INVALID_PARAM for flags without a direction,
 * RTXERR_NO_MEMORY).  The context must have no open stream. */
ZQRT_API int rtxStreamMemoryCreate(ZQCTXT* pctxt, ZQUINT16 flags);
/** A memory stream over the caller's block of bufSize bytes: a reader
 * delivers them, a writer fills them and then fails with
 * RTXERR_BUFFER_OVERFLOW.  The block stays the caller's and must live
 * while the stream is open.  Statuses as rtxStreamMemoryCreate, and
 * RTXERR_INVALID_PARAM for a null block. */
ZQRT_API int rtxStreamMemoryAttach(ZQCTXT* pctxt, ZQOCTET* pMemBuf, ZQSIZE bufSize,
                                   ZQUINT16 flags);
/** A reader over the caller's bufSize bytes (not copied: they must live
 * while the stream is open); a null block or a size of 0 is refused with
 * RTXERR_INVALID_PARAM. */
ZQRT_API int rtxStreamMemoryCreateReader(ZQCTXT* pctxt, const ZQOCTET* pMemBuf,
                                         ZQSIZE bufSize);
/** A writer into the caller's block when both pMemBuf and bufSize are
 * given, else a growable writer of its own (rtxStreamMemoryCreate). */
ZQRT_API int rtxStreamMemoryCreateWriter(ZQCTXT* pctxt, ZQOCTET* pMemBuf, ZQSIZE bufSize);
/** The block and, in *pSize (when not null), the data length (reader) or
 * the bytes written (writer); null when the context has no memory stream.
 * An owned writer's block goes with the stream: take the bytes first. */
ZQRT_API ZQOCTET* rtxStreamMemoryGetBuffer(ZQCTXT* pctxt, ZQSIZE* pSize);
/** Empties a memory writer, keeping its block: the next write starts at
 * offset 0.  0, or RTXERR_NOT_INITIALIZED (recorded) when the context has
 * no memory writer. */
ZQRT_API int rtxStreamMemoryResetWriter(ZQCTXT* pctxt);
ZQRT_END_DECLS

#endif /* RTXSTREAMMEMORY_H */
