/**
 * rtxPrint.h - value printers that write to standard output.
 *
 * Lines have the form "name = value"; the structure helpers print "name {"
 * and "}" lines and keep a process-wide indentation of their own (three
 * blanks per level), separate from the print-stream printers' counters.
 * The value printers do not indent: call rtxPrintIndent first.
 *
 * \file
 * \ingroup diag
 */
#ifndef RTXPRINT_H
#define RTXPRINT_H

#include "rtxPrintStream.h"

ZQRT_BEGIN_DECLS

ZQRT_API void rtxPrintBoolean(const char* name, ZQBOOL value);
ZQRT_API void rtxPrintInteger(const char* name, ZQINT32 value);
ZQRT_API void rtxPrintInt64(const char* name, ZQINT64 value);
ZQRT_API void rtxPrintUnsigned(const char* name, ZQUINT32 value);
ZQRT_API void rtxPrintUInt64(const char* name, ZQUINT64 value);
ZQRT_API void rtxPrintCharStr(const char* name, const char* cstring);
ZQRT_API void rtxPrintUTF8CharStr(const char* name, const ZQUTF8CHAR* cstring);
/** A negative nchars counts the characters up to the first 0 character;
   a null array prints nothing. */
ZQRT_API void rtxPrintUnicodeCharStr(const char* name, const ZQUINT16* str, int nchars);
/** Up to 32 bytes inline as 0x..., more as a hex dump below the name. */
/**@{*/
ZQRT_API void rtxPrintHexStr(const char* name, ZQUINT32 numocts, const ZQOCTET* data);
ZQRT_API void rtxPrintHexBinary(const char* name, ZQUINT32 numocts, const ZQOCTET* data);
ZQRT_API void rtxPrintNVP(const char* name, const ZQUTF8NVP* pnvp);
/**@}*/
/** Twelve significant digits ("%.12g"). */
/**@{*/
ZQRT_API void rtxPrintReal(const char* name, ZQREAL value);
ZQRT_API void rtxPrintNull(const char* name);
/**@}*/
/** Copies a text file to standard output with puts, so that each piece read
   (a line, or 1023 characters of a longer one) is followed by a newline:
   every line of the file comes out followed by an empty line.
   RTXERR_FILE_NOT_FOUND when it cannot be opened, else 0. */
ZQRT_API int rtxPrintFile(const char* filename);

ZQRT_API void rtxPrintIndent(void);
ZQRT_API void rtxPrintIncrIndent(void);
ZQRT_API void rtxPrintDecrIndent(void);
ZQRT_API void rtxPrintOpenBrace(const char* name);
ZQRT_API void rtxPrintCloseBrace(void);

ZQRT_END_DECLS

#endif /* RTXPRINT_H */
