/**
 * rtxStream.h - the stream record and the generic stream operations.
 *
 * A context carries at most one stream (ZQCTXT.pStream).  The record holds a
 * table of ten operations filled in by a back-end (file, memory, socket) or
 * by a layer stacked on another stream, plus the counters, mark state and
 * capture buffer that the generic functions below keep.  The generic
 * functions check the direction, dispatch through the table, count the
 * bytes, copy them into the capture buffer and record every failure in the
 * context's error list (module "rtxsrc/rtxStream").  Back-end operations
 * return plain statuses and never record.
 *
 * The message-buffer functions (rtxBuffer.h) use the context buffer as the
 * stream's buffer; they then set RTXSTRMF_USECTXTBUF, and the stream offset
 * of the buffer's first byte is bytesProcessed, so the absolute position of
 * the current byte is bytesProcessed + buffer.byteIndex.
 *
 * \file
 * \ingroup streams
 */
#ifndef RTXSTREAM_H
#define RTXSTREAM_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

struct ZQRTMEMBUF;

/* ---- flags (ZQRTSTREAM.flags) ------------------------------------------- */

#define RTXSTRMF_INPUT       0x0001U  /**< readable */
#define RTXSTRMF_OUTPUT      0x0002U  /**< writable */
#define RTXSTRMF_POSMARKED   0x1000U  /**< rtxMarkPos holds a position in the context buffer */
#define RTXSTRMF_MARKVALID   0x2000U  /**< mark state, kept for callers */
#define RTXSTRMF_USECTXTBUF  0x8000U  /**< the context buffer serves this stream */

/* ---- kinds (ZQRTSTREAM.kind) -------------------------------------------- */

#define RTXSTREAM_FILE       1U   /**< stdio file (rtxStreamFile.h) */
#define RTXSTREAM_SOCKET     2U   /**< connected socket (rtxStreamSocket.h) */
#define RTXSTREAM_MEMORY     3U   /**< memory block (rtxStreamMemory.h) */
#define RTXSTREAM_BUFFERED   4U   /**< buffered layer over another stream */
#define RTXSTREAM_DIRECTBUF  5U   /**< direct-buffer layer over another stream */
#define RTXSTREAM_CTXTBUF    6U   /**< context-buffer layer over another stream */

/* ---- operations ------------------------------------------------------------ */

struct ZQRTSTREAM;

/** Read up to n bytes: the number delivered (0 at end of data) or a status. */
typedef int (*ZQStreamReadFunc)(struct ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n);
/** Read n bytes, waiting where the back-end can wait; result as for read. */
typedef int (*ZQStreamBlockingReadFunc)(struct ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n);
/** Write n bytes: 0 or a status. */
typedef int (*ZQStreamWriteFunc)(struct ZQRTSTREAM* pStream, const ZQOCTET* pdata, ZQSIZE n);
/** Write out what the back-end holds: 0 or a status. */
typedef int (*ZQStreamFlushFunc)(struct ZQRTSTREAM* pStream);
/** Flush, release the back-end's resources and its descriptor: 0 or a status. */
typedef int (*ZQStreamCloseFunc)(struct ZQRTSTREAM* pStream);
/** Pass over n bytes of input: 0 or a status. */
typedef int (*ZQStreamSkipFunc)(struct ZQRTSTREAM* pStream, ZQSIZE n);
/** Remember the position, to come back to it while at most readAheadLimit
 * bytes are read: 0 or a status. */
typedef int (*ZQStreamMarkFunc)(struct ZQRTSTREAM* pStream, ZQSIZE readAheadLimit);
/** Return to the last mark: 0 or a status. */
typedef int (*ZQStreamResetFunc)(struct ZQRTSTREAM* pStream);
/** Store the current position: 0 or a status. */
typedef int (*ZQStreamGetPosFunc)(struct ZQRTSTREAM* pStream, ZQUINT32* ppos);
/** Move to a position from getPos: 0 or a status. */
typedef int (*ZQStreamSetPosFunc)(struct ZQRTSTREAM* pStream, ZQUINT32 pos);

/** The stream record: a table of operations that a back-end (file, memory,
 * socket) or a layer fills in, its descriptor, the counters and the mark
 * state.  A null operation is not available.  The record is the context's
 * (ZQCTXT.pStream), allocated from the heap's system memory so that a heap
 * reset leaves it alone; it is freed by rtxStreamClose or rtxStreamRelease.
 * Back-end operations return plain statuses and record nothing. */
typedef struct ZQRTSTREAM {
   ZQStreamReadFunc         read;          /**< operation: read */
   ZQStreamBlockingReadFunc blockingRead;  /**< operation: blocking read */
   ZQStreamWriteFunc        write;         /**< operation: write */
   ZQStreamFlushFunc        flush;         /**< operation: flush */
   ZQStreamCloseFunc        close;         /**< operation: close */
   ZQStreamSkipFunc         skip;          /**< operation: skip */
   ZQStreamMarkFunc         mark;          /**< operation: mark */
   ZQStreamResetFunc        reset;         /**< operation: reset to the mark */
   ZQStreamGetPosFunc       getPos;        /**< operation: get position */
   ZQStreamSetPosFunc       setPos;        /**< operation: set position */
   void*    extra;                /**< the back-end's or layer's descriptor */
   ZQUINT32 bufSize;              /**< context buffer capacity while it serves the stream */
   ZQUINT32 readAheadLimit;       /**< limit given to the last mark */
   ZQUINT32 bytesProcessed;       /**< stream offset of the context buffer's first byte */
   ZQUINT32 markedBytesProcessed; /**< offset of the last mark; rtxMarkPos's buffer index */
   ZQUINT32 ioBytes;              /**< bytes read, written or skipped so far */
   ZQUINT32 nextMarkOffset;       /**< pending position, 0 = none */
   ZQUINT32 readLimit;            /**< end of reading through the buffer, all ones = none */
   ZQUINT32 kind;                 /**< RTXSTREAM_... */
   struct ZQRTMEMBUF* captureBuf; /**< caller's; receives every byte moved */
   ZQUINT16 flags;                /**< RTXSTRMF_... */
} ZQRTSTREAM;

/* ---- generic operations --------------------------------------------------- */

/** Allocates a fresh, unopened stream record (from the heap's system
 * memory) and makes it the context's stream; a back-end's create or attach
 * call fills it in.  Clears RTXCTXT_SETBUFPTR.  0, or RTXERR_NO_MEMORY
 * (recorded; the context is then without a stream).  A stream the context
 * had must be closed first: its record is not released here. */
ZQRT_API int rtxStreamInit(ZQCTXT* pctxt);
/** Reads up to bufSize bytes from the stream into pbuffer (the context's
 * buffer is not involved): the number delivered, fewer than asked when
 * less is at hand, 0 at the end of data; or a status, RTXERR_NOT_INITIALIZED
 * without a readable stream.  Counts the bytes and copies them into the
 * capture buffer when one is set. */
ZQRT_API int rtxStreamRead(ZQCTXT* pctxt, ZQOCTET* pbuffer, ZQSIZE bufSize);
/** rtxStreamRead that waits until readBytes bytes are in (a back-end may
 * deliver fewer at its end of data): the count or a status. */
ZQRT_API int rtxStreamBlockingRead(ZQCTXT* pctxt, ZQOCTET* pbuffer, ZQSIZE readBytes);
/** Writes numocts bytes to the stream, counted and captured: 0 or a status
 * (RTXERR_NOT_INITIALIZED without a writable stream). */
ZQRT_API int rtxStreamWrite(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts);
/** Writes out the bytes the context buffer holds for the stream, then
 * flushes the back-end: 0 or a status (RTXERR_INVALID_PARAM without a
 * writable stream). */
ZQRT_API int rtxStreamFlush(ZQCTXT* pctxt);
/** Flushes and closes the stream and frees its record (and a context buffer
 * that served it); the context is then without a stream.  0 or a status; a
 * failing flush still closes everything and its status is returned.
 * RTXERR_NOT_INITIALIZED without a stream or a close operation. */
ZQRT_API int rtxStreamClose(ZQCTXT* pctxt);
/** Closes an opened stream, or frees an unopened record; always 0.
 * rtxFreeContext calls it. */
ZQRT_API int rtxStreamRelease(ZQCTXT* pctxt);
/** Passes over skipBytes bytes of input, counted: 0 or a status
 * (RTXERR_INVALID_PARAM without a stream, RTXERR_NOT_INITIALIZED when it
 * cannot skip). */
ZQRT_API int rtxStreamSkip(ZQCTXT* pctxt, ZQSIZE skipBytes);
/** Marks the position, to return to it with rtxStreamReset while at most
 * readAheadLimit bytes are read.  0 or a status: RTXERR_INVALID_PARAM
 * without a stream, RTXERR_NOT_SUPPORTED when the stream cannot mark. */
ZQRT_API int rtxStreamMark(ZQCTXT* pctxt, ZQSIZE readAheadLimit);
/** Returns to the last mark: 0 or a status as rtxStreamMark. */
ZQRT_API int rtxStreamReset(ZQCTXT* pctxt);
/** TRUE when the stream has both mark and reset (FALSE without a stream). */
ZQRT_API ZQBOOL rtxStreamMarkSupported(ZQCTXT* pctxt);
/** Reads or sets the stream position (bytes from the start, the context
 * buffer's unread bytes taken into account): 0 or a status,
 * RTXERR_INVALID_PARAM without a stream, RTXERR_NOT_SUPPORTED when the
 * stream has no positions.  Prefer rtxMarkPos and rtxResetToPos in a
 * decoder: they also serve streams that cannot seek. */
/**@{*/
ZQRT_API int rtxStreamGetPos(ZQCTXT* pctxt, ZQUINT32* ppos);
ZQRT_API int rtxStreamSetPos(ZQCTXT* pctxt, ZQUINT32 pos);
/**@}*/
ZQRT_API int rtxiStreamGetPos(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQUINT32* ppos);
ZQRT_API int rtxiStreamSetPos(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQUINT32 pos);
/** Stores in *pvalue (when not null) the bytes read, written or skipped so
 * far (32 bits: it wraps past 4 GiB).  0, or RTXERR_NOT_INITIALIZED without
 * a stream. */
ZQRT_API int rtxStreamGetIOBytes(ZQCTXT* pctxt, ZQUINT32* pvalue);
/** Whether the context has a stream that is open, readable or writable
 * (FALSE without a stream). */
/**@{*/
ZQRT_API ZQBOOL rtxStreamIsOpened(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxStreamIsReadable(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxStreamIsWritable(ZQCTXT* pctxt);
/**@}*/
/** Sets (null: removes) the capture buffer, which receives a copy of every
 * byte the stream moves from then on; it stays the caller's and must live
 * while it is set.  Nothing without a stream.  A failed append is recorded
 * but does not fail the read or write. */
ZQRT_API void rtxStreamSetCapture(ZQCTXT* pctxt, struct ZQRTMEMBUF* pmembuf);
/** The capture buffer, or null (also without a stream). */
ZQRT_API struct ZQRTMEMBUF* rtxStreamGetCapture(ZQCTXT* pctxt);

ZQRT_END_DECLS

#endif /* RTXSTREAM_H */
