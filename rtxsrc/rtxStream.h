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

#define RTXSTRMF_INPUT       0x0001U  /* readable */
#define RTXSTRMF_OUTPUT      0x0002U  /* writable */
#define RTXSTRMF_POSMARKED   0x1000U  /* rtxMarkPos holds a position in the context buffer */
#define RTXSTRMF_MARKVALID   0x2000U  /* mark state, kept for callers */
#define RTXSTRMF_USECTXTBUF  0x8000U  /* the context buffer serves this stream */

/* ---- kinds (ZQRTSTREAM.kind) -------------------------------------------- */

#define RTXSTREAM_FILE       1U
#define RTXSTREAM_SOCKET     2U
#define RTXSTREAM_MEMORY     3U
#define RTXSTREAM_BUFFERED   4U
#define RTXSTREAM_DIRECTBUF  5U
#define RTXSTREAM_CTXTBUF    6U

/* ---- operations ------------------------------------------------------------ */

struct ZQRTSTREAM;

/** Read up to n bytes: the number delivered (0 at end of data) or a status. */
typedef int (*ZQStreamReadFunc)(struct ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n);
/** Read n bytes, waiting where the back-end can wait; result as for read. */
/**@{*/
typedef int (*ZQStreamBlockingReadFunc)(struct ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n);
typedef int (*ZQStreamWriteFunc)(struct ZQRTSTREAM* pStream, const ZQOCTET* pdata, ZQSIZE n);
typedef int (*ZQStreamFlushFunc)(struct ZQRTSTREAM* pStream);
typedef int (*ZQStreamCloseFunc)(struct ZQRTSTREAM* pStream);
typedef int (*ZQStreamSkipFunc)(struct ZQRTSTREAM* pStream, ZQSIZE n);
typedef int (*ZQStreamMarkFunc)(struct ZQRTSTREAM* pStream, ZQSIZE readAheadLimit);
typedef int (*ZQStreamResetFunc)(struct ZQRTSTREAM* pStream);
typedef int (*ZQStreamGetPosFunc)(struct ZQRTSTREAM* pStream, ZQUINT32* ppos);
typedef int (*ZQStreamSetPosFunc)(struct ZQRTSTREAM* pStream, ZQUINT32 pos);
/**@}*/

/** A null operation is not available. */
typedef struct ZQRTSTREAM {
   ZQStreamReadFunc         read;
   ZQStreamBlockingReadFunc blockingRead;
   ZQStreamWriteFunc        write;
   ZQStreamFlushFunc        flush;
   ZQStreamCloseFunc        close;
   ZQStreamSkipFunc         skip;
   ZQStreamMarkFunc         mark;
   ZQStreamResetFunc        reset;
   ZQStreamGetPosFunc       getPos;
   ZQStreamSetPosFunc       setPos;
   void*    extra;                /**< the back-end's or layer's descriptor */
   ZQUINT32 bufSize;              /**< context buffer capacity while it serves the stream */
   ZQUINT32 readAheadLimit;
   ZQUINT32 bytesProcessed;       /**< stream offset of the context buffer's first byte */
   ZQUINT32 markedBytesProcessed; /**< offset of the last mark; rtxMarkPos's buffer index */
   ZQUINT32 ioBytes;              /**< bytes read, written or skipped so far */
   ZQUINT32 nextMarkOffset;       /**< pending position, 0 = none */
   ZQUINT32 readLimit;            /**< end of reading through the buffer, all ones = none */
   ZQUINT32 kind;
   struct ZQRTMEMBUF* captureBuf; /**< caller's; receives every byte moved */
   ZQUINT16 flags;
} ZQRTSTREAM;

/* ---- generic operations --------------------------------------------------- */

ZQRT_API int rtxStreamInit(ZQCTXT* pctxt);
ZQRT_API int rtxStreamRead(ZQCTXT* pctxt, ZQOCTET* pbuffer, ZQSIZE bufSize);
ZQRT_API int rtxStreamBlockingRead(ZQCTXT* pctxt, ZQOCTET* pbuffer, ZQSIZE readBytes);
ZQRT_API int rtxStreamWrite(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts);
ZQRT_API int rtxStreamFlush(ZQCTXT* pctxt);
ZQRT_API int rtxStreamClose(ZQCTXT* pctxt);
ZQRT_API int rtxStreamRelease(ZQCTXT* pctxt);
ZQRT_API int rtxStreamSkip(ZQCTXT* pctxt, ZQSIZE skipBytes);
ZQRT_API int rtxStreamMark(ZQCTXT* pctxt, ZQSIZE readAheadLimit);
ZQRT_API int rtxStreamReset(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxStreamMarkSupported(ZQCTXT* pctxt);
ZQRT_API int rtxStreamGetPos(ZQCTXT* pctxt, ZQUINT32* ppos);
ZQRT_API int rtxStreamSetPos(ZQCTXT* pctxt, ZQUINT32 pos);
ZQRT_API int rtxiStreamGetPos(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQUINT32* ppos);
ZQRT_API int rtxiStreamSetPos(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQUINT32 pos);
ZQRT_API int rtxStreamGetIOBytes(ZQCTXT* pctxt, ZQUINT32* pvalue);
ZQRT_API ZQBOOL rtxStreamIsOpened(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxStreamIsReadable(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxStreamIsWritable(ZQCTXT* pctxt);
ZQRT_API void rtxStreamSetCapture(ZQCTXT* pctxt, struct ZQRTMEMBUF* pmembuf);
ZQRT_API struct ZQRTMEMBUF* rtxStreamGetCapture(ZQCTXT* pctxt);

ZQRT_END_DECLS

#endif /* RTXSTREAM_H */
