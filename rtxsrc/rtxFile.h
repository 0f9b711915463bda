/**
 * rtxFile.h - opening files and reading or writing a whole file at once.
 * Paths and modes are those the C library's fopen takes.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXFILE_H
#define RTXFILE_H

#include <stdio.h>
#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** *ppFile = fopen(filePath, mode): 0, RTXERR_FAILED when the file cannot be
   opened, RTXERR_NULL_POINTER for a null argument.  Nothing is recorded. */
ZQRT_API int rtxFileOpen(FILE** ppFile, const char* filePath, const char* mode);

/** Reads the whole file into a new block of the context heap, stored in
   *ppData with its size in *pnbytes.  0 or a recorded status:
   RTXERR_FILE_NOT_FOUND (cannot be opened), RTXERR_READ (size unknown or
   fewer bytes read than the size), RTXERR_NO_MEMORY, RTXERR_NULL_POINTER.
   No block stays allocated after a failure. */
ZQRT_API int rtxFileReadBinary(ZQCTXT* pctxt, const char* filePath,
                               ZQOCTET** ppData, size_t* pnbytes);

/** As rtxFileReadBinary in text mode: a NUL follows the bytes read, and
   fewer bytes than the file's size (line-end translation) are accepted. */
ZQRT_API int rtxFileReadText(ZQCTXT* pctxt, const char* filePath,
                             ZQUTF8CHAR** ppText, size_t* pnbytes);

/** Creates or replaces the file with nbytes of data: 0, RTXERR_WRITE when it
   cannot be opened or not every byte reaches it, RTXERR_NULL_POINTER for a
   null path or data. */
ZQRT_API int rtxFileWriteBinary(const char* filePath, const ZQOCTET* data,
                                size_t nbytes);

/** Creates or replaces the file with the NUL-terminated text (text mode);
   statuses as rtxFileWriteBinary. */
ZQRT_API int rtxFileWriteText(const char* filePath, const char* text);

ZQRT_END_DECLS

#endif /* RTXFILE_H */
