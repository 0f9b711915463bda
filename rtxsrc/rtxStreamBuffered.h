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

/** Option bits of rtxStreamBufferedCreate. */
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

/** Stacks the layer on the context's readable stream. */
ZQRT_API int rtxStreamBufferedCreate(ZQCTXT* pctxt, ZQUINT32 options);
/** Removes the layer that is the context's stream; the stream beneath
   becomes the context's stream again and stays open.  Unread bytes in the
   layer's buffer are dropped. */
ZQRT_API int rtxStreamBufferedRelease(ZQCTXT* pctxt);
/** Replaces the buffer's contents with a copy of the n bytes (n = 0 empties
   and frees the buffer); unread bytes and the mark are dropped. */
ZQRT_API int rtxStreamBufferedSetPreReadBuf(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE n);
/** Puts the n bytes in front of the unread bytes. */
ZQRT_API int rtxStreamBufferedPrependReadBuf(ZQCTXT* pctxt, const ZQOCTET* pdata, ZQSIZE n);

ZQRT_END_DECLS

#endif /* RTXSTREAMBUFFERED_H */
