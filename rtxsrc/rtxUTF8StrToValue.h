/**
 * rtxUTF8StrToValue.h - values from UTF-8 text: integers, reals, booleans,
 * octet strings from hex text, named-bit lists, and the value-range test of
 * numeric enumerations.
 *
 * Each parser has two forms: rtxUTF8StrnTo... reads the first nbytes bytes
 * (the text need not be NUL-terminated and nothing past nbytes is read),
 * rtxUTF8StrTo... reads NUL-terminated text.  White space is the bytes
 * 0x09-0x0D and 0x20.  The parsers without a context return their status and
 * record nothing; the two with a context record their failures in it.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXUTF8STRTOVALUE_H
#define RTXUTF8STRTOVALUE_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** An octet string whose data lives in the context heap. */
typedef struct ZQRTDynOctStr {
   ZQUINT32 numocts;
   const ZQOCTET* data;
} ZQRTDynOctStr;

/** One entry of a named-bit table; a table ends with an entry whose name is
   null.  The name need not be NUL-terminated: namelen gives its length. */
typedef struct ZQRTBitMapItem {
   const ZQUTF8CHAR* name;
   ZQUINT16 bitno;
   ZQUINT16 namelen;
} ZQRTBitMapItem;

/* ---- integers ---- */
/** Optional white space around an optional sign and decimal digits.  The
 * result is set to 0 first and receives the value only on success.
 * RTXERR_INVALID_FORMAT: no digits (empty, white space only, a sign alone,
 * a minus sign in the unsigned forms); RTXERR_INVALID_CHAR: a byte that is
 * not a digit; RTXERR_TOO_BIG: the value does not fit the type.  The
 * NUL-terminated forms need non-null text. */
/**@{*/
ZQRT_API int rtxUTF8StrnToInt(const ZQUTF8CHAR* text, size_t nbytes, ZQINT32* pvalue);
ZQRT_API int rtxUTF8StrToInt(const ZQUTF8CHAR* text, ZQINT32* pvalue);
ZQRT_API int rtxUTF8StrnToUInt(const ZQUTF8CHAR* text, size_t nbytes, ZQUINT32* pvalue);
ZQRT_API int rtxUTF8StrToUInt(const ZQUTF8CHAR* text, ZQUINT32* pvalue);
ZQRT_API int rtxUTF8StrnToInt64(const ZQUTF8CHAR* text, size_t nbytes, ZQINT64* pvalue);
ZQRT_API int rtxUTF8StrToInt64(const ZQUTF8CHAR* text, ZQINT64* pvalue);
ZQRT_API int rtxUTF8StrnToUInt64(const ZQUTF8CHAR* text, size_t nbytes, ZQUINT64* pvalue);
ZQRT_API int rtxUTF8StrToUInt64(const ZQUTF8CHAR* text, ZQUINT64* pvalue);
/**@}*/

/* ---- reals ---- */
/** [sign] digits [. digits] [(E|e) [sign] digits], or INF / NaN after an
 * optional sign, with white space around; no digit is required (a lone
 * point or E5 reads as 0).  The result is the double nearest to the exact
 * decimal value (ties to even), for any count of digits and any exponent:
 * infinity only when the value rounds past DBL_MAX, zero only when it lies
 * at or below half the least subnormal; -0 gives minus zero.  The process
 * locale plays no part.  RTXERR_INVALID_PARAM for null arguments,
 * RTXERR_INVALID_REAL for any other text; the result is +0.0 then. */
/**@{*/
ZQRT_API int rtxUTF8StrnToDouble(const ZQUTF8CHAR* text, size_t nbytes, ZQREAL* pvalue);
ZQRT_API int rtxUTF8StrToDouble(const ZQUTF8CHAR* text, ZQREAL* pvalue);
/**@}*/

/* ---- booleans ---- */
/** "true" or "1" give 1, "false" or "0" give 0, with white space around;
 * anything else is RTXERR_BAD_VALUE and leaves *pvalue unchanged. */
/**@{*/
ZQRT_API int rtxUTF8StrnToBool(const ZQUTF8CHAR* text, size_t nbytes, ZQBOOL* pvalue);
ZQRT_API int rtxUTF8StrToBool(const ZQUTF8CHAR* text, ZQBOOL* pvalue);
/**@}*/

/* ---- hex text ---- */
/** Hex digits into a new octet string from the context heap, two digits a
 * byte; an odd count reads as if a 0 stood in front (ABC gives 0A BC).  No
 * white space is allowed.  On failure the record is left zeroed. */
/**@{*/
ZQRT_API int rtxUTF8StrnToDynHexStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text, size_t nbytes,
                                    ZQRTDynOctStr* pvalue);
ZQRT_API int rtxUTF8StrToDynHexStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text,
                                   ZQRTDynOctStr* pvalue);
/**@}*/

/** Hex digits into a caller's buffer.  White space anywhere and "0x" / "0X"
 * prefixes wherever they stand are skipped; nchars 0 means up to the NUL.
 * rtxHexCharsToBinCount returns the number of bytes the digits make;
 * rtxHexCharsToBin writes them (an odd count puts the first digit in the
 * low half of byte 0) and returns that number, or RTXERR_STRING_OVERFLOW
 * when the buffer is too small.  RTXERR_INVALID_HEX for any other byte. */
/**@{*/
ZQRT_API int rtxHexCharsToBinCount(const char* text, size_t nchars);
ZQRT_API int rtxHexCharsToBin(const char* text, size_t nchars, ZQOCTET* binbuf,
                              size_t bufsize);
/**@}*/

/* ---- named bits ---- */
/** A list of names separated by single spaces: each name found in the table
 * sets its bit in the buffer (bufsize bytes, cleared first); names missing
 * from the table are skipped with a trace line.  *pnbits becomes one more
 * than the highest bit number found (1 when none is found).  A name whose
 * bit lies at or past bufsize * 8 is RTXERR_OUT_OF_BOUNDS (recorded, with
 * the bit number as parameter): the buffer is left cleared, *pnbits 0.
 * RTXERR_INVALID_PARAM for a null buffer, count pointer or table. */
/**@{*/
ZQRT_API int rtxUTF8StrToNamedBits(ZQCTXT* pctxt, const ZQUTF8CHAR* text,
                                   const ZQRTBitMapItem* table, ZQOCTET* pbits,
                                   ZQUINT32* pnbits, ZQUINT32 bufsize);
/**@}*/

/* ---- numeric enumerations ---- */
/** 0 when the value lies in one of count ranges (lowest, highest), sorted
 * ascending and disjoint; else RTXERR_INVALID_ENUM. */
/**@{*/
ZQRT_API int rtxTestNumericEnum(ZQINT32 value, const ZQINT32 ranges[][2], ZQUINT32 count);
ZQRT_API int rtxTestNumericEnum64(ZQINT64 value, const ZQINT64 ranges[][2], ZQUINT32 count);
ZQRT_API int rtxTestNumericEnumU32(ZQUINT32 value, const ZQUINT32 ranges[][2],
                                   ZQUINT32 count);
ZQRT_API int rtxTestNumericEnumU64(ZQUINT64 value, const ZQUINT64 ranges[][2],
                                   ZQUINT32 count);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXUTF8STRTOVALUE_H */
