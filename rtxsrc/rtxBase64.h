/**
 * rtxBase64.h - Base64 encoding and decoding of binary data (standard
 * alphabet A-Z a-z 0-9 + /, = as the fill character, no line breaks).
 *
 * Decoding skips white space (0x09-0x0D, 0x20) anywhere.  Characters are
 * taken four to a group; = may close a group of 2 or 3 characters (giving
 * 1 or 2 bytes), after which any run of = is skipped and a new group
 * starts, so several padded blocks may follow one another.  A last group
 * of 2 or 3 characters without = gives its 1 or 2 bytes, as unpadded
 * Base64 does; a last group of a single character is RTXERR_INVALID_BASE64.
 * Encoding always pads.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXBASE64_H
#define RTXBASE64_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Encodes nbytes of data into a new heap text of (nbytes + 2) / 3 * 4
   characters and a NUL, stored in *ppText.  Returns the text length, or a
   recorded status: RTXERR_NO_MEMORY, RTXERR_INVALID_PARAM (null pointers),
   RTXERR_TOO_BIG (a length beyond an int). */
ZQRT_API int rtxBase64EncodeData(ZQCTXT* pctxt, const ZQOCTET* data,
                                 size_t nbytes, char** ppText);

/** The number of bytes nchars characters of text decode to, or
   RTXERR_INVALID_BASE64 for a misplaced = or a lone last character.  Only the count of characters
   and the places of = are looked at, not the characters themselves. */
ZQRT_API int rtxBase64GetBinDataLen(const char* text, size_t nchars);

/** Decodes into a new heap block of exactly the decoded length, stored in
   *ppData (null for an empty result).  Returns the number of bytes or a
   recorded status: RTXERR_INVALID_BASE64, RTXERR_NO_MEMORY,
   RTXERR_INVALID_PARAM. */
ZQRT_API int rtxBase64DecodeData(ZQCTXT* pctxt, const char* text,
                                 size_t nchars, ZQOCTET** ppData);

/** Decodes into a caller's buffer: RTXERR_BUFFER_OVERFLOW when the decoded
   length is above bufsize.  pctxt may be null: failures are then returned
   without being recorded. */
ZQRT_API int rtxBase64DecodeDataToFSB(ZQCTXT* pctxt, const char* text,
                                      size_t nchars, ZQOCTET* buffer,
                                      size_t bufsize);

ZQRT_END_DECLS

#endif /* RTXBASE64_H */
