/**
 * rtxMemBuf.h - growable memory buffer: bytes appended at the used count,
 * storage grown in whole segments from the context heap, the heap's system
 * memory, or taken over from a caller's fixed array.
 *
 * The valid data is the range [startidx, usedcnt); always
 * startidx <= usedcnt <= bufsize.  The buffer's own operations never shrink
 * the storage.  A failed growth leaves data, counts and size as they were.
 *
 * \file
 * \ingroup memory
 */
#ifndef RTXMEMBUF_H
#define RTXMEMBUF_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

#define RTXMEMBUF_DEFSEGSIZE 1024   /**< growth step in bytes for a segment size of 0 */

/** A growable memory buffer; see the file description for its invariants. */
typedef struct ZQRTMEMBUF {
   ZQCTXT*  pctxt;        /**< provides the storage, receives the errors */
   ZQUINT32 segsize;      /**< growth granularity in bytes */
   ZQUINT32 startidx;     /**< first valid byte */
   ZQUINT32 usedcnt;      /**< one past the last valid byte */
   ZQUINT32 bufsize;      /**< bytes of storage */
   ZQUINT32 state1;       /**< free for callers; cleared by rtxMemBufReset */
   ZQUINT32 state2;       /**< free for callers */
   ZQOCTET* buffer;       /**< the storage, null before the first growth */
   ZQBOOL   isDynamic;    /**< storage belongs to the buffer */
   ZQBOOL   isExpandable; /**< kept for callers; growth does not consult it */
   ZQBOOL   useSysMem;    /**< storage from the heap's system allocator */
} ZQRTMEMBUF;

/** A segment size of 0 selects RTXMEMBUF_DEFSEGSIZE. */
ZQRT_API void rtxMemBufInit(ZQCTXT* pctxt, ZQRTMEMBUF* pMemBuf, ZQSIZE segsize);

/** Takes the caller's array as storage; it is never released by the buffer
   and is copied into new storage when the buffer grows.  The segment size
   is kept as given; with 0 the buffer cannot grow (RTXERR_INVALID_PARAM). */
ZQRT_API void rtxMemBufInitBuffer(ZQCTXT* pctxt, ZQRTMEMBUF* pMemBuf, ZQOCTET* buf,
                                  ZQSIZE bufsize, ZQSIZE segsize);

/** Empties the data; the storage is kept. */
ZQRT_API void rtxMemBufReset(ZQRTMEMBUF* pMemBuf);

/** Releases storage the buffer owns, then empties it. */
ZQRT_API void rtxMemBufFree(ZQRTMEMBUF* pMemBuf);

/** Room for nbytes more bytes after the used count.  RTXERR_NO_MEMORY when
   the storage cannot be had (or the size would pass 32 bits),
   RTXERR_INVALID_PARAM for a zero segment size; both recorded. */
ZQRT_API int rtxMemBufPreAllocate(ZQRTMEMBUF* pMemBuf, ZQSIZE nbytes);

/** Appends nbytes bytes; a null pdata only reserves the room. */
ZQRT_API int rtxMemBufAppend(ZQRTMEMBUF* pMemBuf, const ZQOCTET* pdata, ZQSIZE nbytes);

/** Appends nbytes copies of value. */
ZQRT_API int rtxMemBufSet(ZQRTMEMBUF* pMemBuf, ZQOCTET value, ZQSIZE nbytes);

/** The first valid byte; *length (when given) receives the data length. */
/**@{*/
ZQRT_API ZQOCTET* rtxMemBufGetData(const ZQRTMEMBUF* pMemBuf, int* length);
ZQRT_API ZQOCTET* rtxMemBufGetDataExt(const ZQRTMEMBUF* pMemBuf, ZQSIZE* length);
ZQRT_API ZQSIZE rtxMemBufGetDataLen(const ZQRTMEMBUF* pMemBuf);
/**@}*/

/** Removes nbytes bytes at fromOffset from the start index; the range must
   lie inside the data, else RTXERR_INVALID_PARAM (recorded) and no change. */
ZQRT_API int rtxMemBufCut(ZQRTMEMBUF* pMemBuf, ZQSIZE fromOffset, ZQSIZE nbytes);

/** Store the flag, return its previous value.  Set useSysMem before the first
   growth so that allocation and release use the same allocator. */
/**@{*/
ZQRT_API ZQBOOL rtxMemBufSetExpandable(ZQRTMEMBUF* pMemBuf, ZQBOOL isExpandable);
ZQRT_API ZQBOOL rtxMemBufSetUseSysMem(ZQRTMEMBUF* pMemBuf, ZQBOOL useSysMem);
/**@}*/

/** Trims 16-bit big-endian white space (0x0009..0x000D, 0x0020) at both ends
   of the data; returns the remaining length in bytes. */
ZQRT_API ZQSIZE rtxMemBufTrimW(ZQRTMEMBUF* pMemBuf);

ZQRT_END_DECLS

#endif /* RTXMEMBUF_H */
