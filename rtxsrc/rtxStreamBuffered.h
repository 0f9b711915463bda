/**
 * rtxStreamBuffered.h - the buffered layer (kind RTXSTREAM_BUFFERED): a read
 * buffer stacked on the context's input stream.
 *
 * The layer gives a stream that cannot mark (a socket) a mark and reset of
 * its own within the read-ahead limit, and lets a caller put bytes in front
 * of the stream's data: bytes read earlier and handed back, or a whole
 * pre-read block.  With RTXSTRMBUF_AUTORELEASE the layer removes itself as
 * soon as its buffer is drained and no mark is held, and reading goes on
 * from the stream beneath.
 *
 * Creating the layer moves the context's record into the layer's descriptor
 * and puts a fresh record in the context; releasing it puts the old one
 * back, still open.  The layer calls the operations of the stream beneath
 * directly, so the record beneath counts and captures nothing while the
 * layer is in place.  Errors are recorded with "rtxsrc/rtxStreamBuffered".
 *
 * \file
 * \ingroup streams
 */
#ifndef RTXSTREAMBUFFERED_H
#define RTXSTREAMBUFFERED_H

#include "rtxStream.h"

ZQRT_BEGIN_DECLS

/* Option bits of rtxStreamBufferedCreate. */
/** Option: the layer removes itself once every byte of its buffer is
 * delivered and no mark is held; the stream beneath is then the context's
 * stream again. */
#define RTXSTRMBUF_AUTORELEASE 0x0001U

/** The layer's descriptor (ZQRTSTREAM.extra).  readIndex <= dataLength <=
   bufSize always holds. */
typedef struct ZQRTStreamBufferedDesc {
   ZQCTXT*     pctxt;
   ZQRTSTREAM* underStream;  /**< the record of the stream beneath */
   ZQOCTET*    buf;          /**< read buffer, null until the first fill */
   ZQUINT32    readIndex;    /**< next byte to deliver */
   ZQUINT32    dataLength;   /**< valid bytes in buf */
   ZQUINT32    markIndex;    /**< index of the mark, all ones = none */
   ZQUINT32    bufSize;      /**< capacity of buf */
   ZQUINT32    options;      /**< RTXSTRMBUF_ bits */
} ZQRTStreamBufferedDesc;

/** Stacks the layer on the context's readable stream, which it then reads
 * in blocks, with mark and reset inside its buffer.  0,
 * RTXERR_INVALID_PARAM without a readable stream or RTXERR_NO_MEMORY, both
 * recorded. */
ZQRT_API int rtxStreamBufferedCreate(ZQCTXT* pctxt, ZQUINT32 options);
/** Removes the layer that is the context's stream; the stream beneath
   becomes the context's stream again and stays open.  Unread bytes in the
   layer's buffer are dropped.  0, or RTXERR_INVALID_PARAM (recorded) when
   the context's stream is not this layer. */
ZQRT_API int rtxStreamBufferedRelease(ZQCTXT* pctxt);
/** Replaces the buffer's contents with a copy of the n bytes (n = 0 empties
   and frees the buffer); unread bytes and the mark are dropped.  0, or a
   recorded RTXERR_INVALID_PARAM (no buffered stream) or RTXERR_NO_MEMORY
   (the buffer left as it was). */
ZQRT_API int rtxStreamBufferedSetPreReadBuf(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE n);
/** Puts a copy of the n bytes in front of the unread bytes, so that they
 * are read first.  Statuses as rtxStreamBufferedSetPreReadBuf. */
ZQRT_API int rtxStreamBufferedPrependReadBuf(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE n);

ZQRT_END_DECLS

#endif /* RTXSTREAMBUFFERED_H */
