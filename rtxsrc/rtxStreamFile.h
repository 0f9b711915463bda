/**
 * rtxStreamFile.h - file streams over a stdio handle (kind RTXSTREAM_FILE).
 *
 * A file stream is a reader or a writer, fixed when it is opened or
 * attached; when both direction bits are given it is a writer.  A handle
 * opened by name is closed with the stream, an attached one stays the
 * caller's.  Errors are recorded with the module "rtxsrc/rtxStreamFile".
 *
 * Positions (mark, reset, skip, get and set position) are 32-bit, counted
 * from where the handle stood when the stream began; the last one is
 * 0xFFFFFFFE.  A reader opened by name reaches every one of them on every
 * ABI.  An attached handle is positioned with fseeko/ftello, which on
 * 32-bit ARM (a 32-bit off_t: Android before API 24 has no 64-bit stdio
 * offsets, so the library never asks for them) reach 2 GiB - 1 from the
 * file's start: an operation that needs a position past that fails with
 * RTXERR_TOO_BIG and leaves the handle where it was, while reading goes on
 * to the end of the file.  On 64-bit hosts attached handles reach every
 * position too.
 *
 * \file
 * \ingroup streams
 */
#ifndef RTXSTREAMFILE_H
#define RTXSTREAMFILE_H

#include <stdio.h>
#include "rtxStream.h"

ZQRT_BEGIN_DECLS

/** The file stream's descriptor (ZQRTSTREAM.extra). */
typedef struct ZQRTStreamFileDesc {
   ZQCTXT*  pctxt;      /**< the context the stream belongs to */
   FILE*    fp;         /**< the file */
   ZQBOOL   attached;   /**< the handle is the caller's: never closed here */
   ZQUINT32 markPos;    /**< logical file position of the last mark */
   ZQINT64  base;       /**< file offset of logical position 0: where the
                           handle stood when attached, 0 for a named file;
                           -1 when it stood past what ftello tells (no
                           positions: RTXERR_TOO_BIG) */
} ZQRTStreamFileDesc;

/** Opens the named file ("rb" with RTXSTRMF_INPUT, "wb" with
 * RTXSTRMF_OUTPUT) as the context's stream; the stream closes the file.
 * 0 or a recorded status: RTXERR_INVALID_PARAM for a null name or flags
 * with neither direction, RTXERR_FAILED when the file cannot be opened,
 * RTXERR_NO_MEMORY.  The context must have no open stream. */
ZQRT_API int rtxStreamFileOpen(ZQCTXT* pctxt, const char* pFilename, ZQUINT16 flags);
/** Makes an open FILE handle the context's stream, in the direction given;
 * the handle stays the caller's (not closed with the stream) and positions
 * count from where it stood.  Statuses as rtxStreamFileOpen. */
ZQRT_API int rtxStreamFileAttach(ZQCTXT* pctxt, FILE* pFile, ZQUINT16 flags);
/** rtxStreamFileOpen for reading or for writing. */
/**@{*/
ZQRT_API int rtxStreamFileCreateReader(ZQCTXT* pctxt, const char* pFilename);
ZQRT_API int rtxStreamFileCreateWriter(ZQCTXT* pctxt, const char* pFilename);
/**@}*/
ZQRT_END_DECLS

#endif /* RTXSTREAMFILE_H */
