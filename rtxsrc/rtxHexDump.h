/**
 * rtxHexDump.h - hex dumps: lines of hexadecimal digits beside the printable
 * characters of the same bytes.
 *
 * Each line has a 48-character hex area, one blank and a 16-character
 * character area.  The data is cut into units of 1, 2 or 4 bytes, read high
 * byte first and written as 2, 4 or 8 lower-case digits separated by one
 * blank; 16 bytes make a line (8 bytes as two 4-byte units when 8 bytes per
 * unit are asked for).  Bytes 32..126 show as themselves in the character
 * area, others as '.'.  A full line is "%48s %16s\n"; a last, partial line is
 * "%48s %s\n" with the character area cut after its last non-blank
 * character.  Empty data writes nothing.
 *
 * \file
 * \ingroup diag
 */
#ifndef RTXHEXDUMP_H
#define RTXHEXDUMP_H

#include <stdio.h>
#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Two lower-case hex digits and a NUL; -1 when bufsize is below 3. */
ZQRT_API int rtxByteToHexChar(ZQOCTET byte, char* buf, size_t bufsize);

/** Dumps to a stdio file.  Returns 1 when the data was empty or ended on a
   full line, else the character count of the last line written;
   RTXERR_INVALID_PARAM (nothing written) for a null file or a bytes-per-unit
   other than 1, 2, 4 or 8.  Trailing bytes that do not fill a unit are not
   dumped. */
/**@{*/
ZQRT_API int rtxHexDumpToFileEx(FILE* fp, const ZQOCTET* data, ZQSIZE numocts, int bytesPerUnit);
ZQRT_API int rtxHexDumpToFile(FILE* fp, const ZQOCTET* data, ZQSIZE numocts);
/**@}*/

/** To standard output. */
/**@{*/
ZQRT_API void rtxHexDump(const ZQOCTET* data, ZQSIZE numocts);
ZQRT_API void rtxHexDumpEx(const ZQOCTET* data, ZQSIZE numocts, int bytesPerUnit);
/**@}*/

/** Appends the dump to the NUL-terminated text of length bufferIndex held in
   buffer.  Returns the length of the whole text; 0 (nothing written) for
   empty data, a bytes-per-unit other than 1, 2, 4 or 8 or a byte count that
   is not a multiple of it; -1 when bufferIndex is not below bufferSize or a
   line and its NUL do not fit (the lines appended before it stay). */
/**@{*/
ZQRT_API int rtxHexDumpToStringEx(const ZQOCTET* data, ZQSIZE numocts, char* buffer,
                                  ZQSIZE bufferIndex, ZQSIZE bufferSize, int bytesPerUnit);
ZQRT_API int rtxHexDumpToString(const ZQOCTET* data, ZQSIZE numocts, char* buffer,
                                ZQSIZE bufferIndex, ZQSIZE bufferSize);
/**@}*/

/** Through the context's print-stream routing (the context may be null).
   Nothing is written for a bytes-per-unit other than 1, 2, 4 or 8. */
/**@{*/
ZQRT_API void rtxHexDumpToStreamEx(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts,
                                   int bytesPerUnit);
ZQRT_API void rtxHexDumpToStream(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts);
/**@}*/

/** Dumps into a file opened for writing with rtxFileOpen: its failure status
   when it cannot be opened, else the result of closing it. */
ZQRT_API int rtxHexDumpToNamedFile(const char* filename, const ZQOCTET* data, ZQSIZE numocts);

/** Dumps the bytes of a file, 16 a line: to standard output, or into a file
   opened for writing (the result of closing it).  The status of rtxFileOpen
   when a file cannot be opened. */
/**@{*/
ZQRT_API int rtxHexDumpFileContents(const char* inFilePath);
ZQRT_API int rtxHexDumpFileContentsToFile(const char* inFilePath, const char* outFilePath);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXHEXDUMP_H */
