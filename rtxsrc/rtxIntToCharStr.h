/**
 * rtxIntToCharStr.h - integers to decimal text in a caller's buffer,
 * optionally right-aligned in a fixed width.
 *
 * Every function takes (value, buffer, buffer size in bytes, pad character)
 * and returns the length of the text written, or a negative status:
 *
 *     RTXERR_INVALID_PARAM    null buffer or a size below 2 (or, with a pad
 *                             character, a size whose text length would not
 *                             fit an int);
 *     RTXERR_BUFFER_OVERFLOW  the digits, the sign and the NUL do not fit.
 *
 * The buffer is not written when a status is returned.
 *
 * A pad character of 0 means none: the text is just the digits (and a
 * leading - for a negative value).  With a pad character the text fills the
 * whole buffer (size - 1 characters and the NUL), right-aligned: a pad
 * character other than '0' goes left of the sign, while '0' goes between
 * the sign and the digits (-05 rather than 0-5).
 *
 * \file
 * \ingroup text
 */
#ifndef RTXINTTOCHARSTR_H
#define RTXINTTOCHARSTR_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** value in decimal into dest (bufsiz bytes, NUL included), right-aligned
 * with padchar when it is not 0; the text length or a status, as the file
 * description says.  Nothing is recorded: there is no context. */
/**@{*/
ZQRT_API int rtxIntToCharStr(ZQINT32 value, char* dest, size_t bufsiz, char padchar);
ZQRT_API int rtxUIntToCharStr(ZQUINT32 value, char* dest, size_t bufsiz, char padchar);
ZQRT_API int rtxSizeToCharStr(ZQSIZE value, char* dest, size_t bufsiz, char padchar);
ZQRT_API int rtxInt64ToCharStr(ZQINT64 value, char* dest, size_t bufsiz, char padchar);
ZQRT_API int rtxUInt64ToCharStr(ZQUINT64 value, char* dest, size_t bufsiz, char padchar);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXINTTOCHARSTR_H */
