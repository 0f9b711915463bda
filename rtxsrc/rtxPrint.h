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

/** Print "name = value" and a newline: true or false, the number in
 * decimal, or the text between single quotes ('(null)' for a null text). */
/**@{*/
ZQRT_API void rtxPrintBoolean(const char* name, ZQBOOL value);
ZQRT_API void rtxPrintInteger(const char* name, ZQINT32 value);
ZQRT_API void rtxPrintInt64(const char* name, ZQINT64 value);
ZQRT_API void rtxPrintUnsigned(const char* name, ZQUINT32 value);
ZQRT_API void rtxPrintUInt64(const char* name, ZQUINT64 value);
ZQRT_API void rtxPrintCharStr(const char* name, const char* cstring);
ZQRT_API void rtxPrintUTF8CharStr(const char* name, const ZQUTF8CHAR* cstring);
/**@}*/
/** A negative nchars counts the characters up to the first 0 character;
   a null array prints nothing. */
ZQRT_API void rtxPrintUnicodeCharStr(const char* name, const ZQUINT16* str, int nchars);
/** Up to 32 bytes inline as 0x..., more as a hex dump below the name. */
ZQRT_API void rtxPrintHexStr(const char* name, ZQUINT32 numocts, const ZQOCTET* data);
/** "name.numocts = N", "name.data = " and a hex dump of the bytes below. */
ZQRT_API void rtxPrintHexBinary(const char* name, ZQUINT32 numocts, const ZQOCTET* data);
/** Two lines, "name.name  = '...'" and "name.value = '...'" ('(null)' for a
 * null pair or text). */
ZQRT_API void rtxPrintNVP(const char* name, const ZQUTF8NVP* pnvp);
/** Twelve significant digits ("%.12g"). */
ZQRT_API void rtxPrintReal(const char* name, ZQREAL value);
/** "name = <null>". */
ZQRT_API void rtxPrintNull(const char* name);
/** Copies a text file to standard output with puts, so that each piece read
   (a line, or 1023 characters of a longer one) is followed by a newline:
   every line of the file comes out followed by an empty line.
   RTXERR_FILE_NOT_FOUND when it cannot be opened, else 0. */
ZQRT_API int rtxPrintFile(const char* filename);

/** Prints the current indentation (blanks, no newline) of the standard
 * output printers. */
ZQRT_API void rtxPrintIndent(void);
/** Raise or lower the indentation by one level (three blanks; it does not
 * go below 0).  The counter is process-wide: one thread prints at a time. */
/**@{*/
ZQRT_API void rtxPrintIncrIndent(void);
ZQRT_API void rtxPrintDecrIndent(void);
/**@}*/
/** Prints the indentation, "name {" and a newline, then indents one level
 * more; CloseBrace indents one level less and prints "}". */
/**@{*/
ZQRT_API void rtxPrintOpenBrace(const char* name);
ZQRT_API void rtxPrintCloseBrace(void);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXPRINT_H */
