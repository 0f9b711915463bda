/**
 * rtxStreamFile.h - file streams over a stdio handle (kind RTXSTREAM_FILE).
 *
 * A file stream is a reader or a writer, fixed when it is opened or
 * attached; when both direction bits are given it is a writer.  A handle
 * opened by name is closed with the stream, an attached one stays the
 * caller's.  Errors are recorded with the module "rtxsrc/rtxStreamFile".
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
   ZQCTXT*  pctxt;
   FILE*    fp;
   ZQBOOL   attached;   /**< the handle is the caller's: never closed here */
   ZQUINT32 markPos;    /**< logical file position of the last mark */
   ZQINT64  base;       /**< file offset of logical position 0: where the
                           handle stood when attached, 0 for a named file */
} ZQRTStreamFileDesc;

ZQRT_API int rtxStreamFileOpen(ZQCTXT* pctxt, const char* pFilename, ZQUINT16 flags);
ZQRT_API int rtxStreamFileAttach(ZQCTXT* pctxt, FILE* pFile, ZQUINT16 flags);
ZQRT_API int rtxStreamFileCreateReader(ZQCTXT* pctxt, const char* pFilename);
ZQRT_API int rtxStreamFileCreateWriter(ZQCTXT* pctxt, const char* pFilename);

ZQRT_END_DECLS

#endif /* RTXSTREAMFILE_H */
