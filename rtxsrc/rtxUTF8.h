/**
 * rtxUTF8.h - UTF-8 text: measuring, validation, decoding and encoding,
 * copies, comparison, search, trimming, tokens and the string hash.
 *
 * Text is an array of ZQUTF8CHAR ended by a NUL unless a byte count is
 * passed.  A sequence is classified by its lead byte (0xxxxxxx, 110xxxxx,
 * 1110xxxx, 11110xxx, 111110xx, 1111110x: 1 to 6 bytes); every following
 * byte must be 10xxxxxx.  No range is imposed on the value a sequence
 * carries: overlong forms, surrogates and values past U+10FFFF are accepted
 * as they are.  White space means the bytes 0x09-0x0D and 0x20.
 *
 * Functions taking a context record their failures in it (module
 * rtxsrc/rtxUTF8); the others return null, 0 or -1 as stated.  Copies come
 * from the context heap.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXUTF8_H
#define RTXUTF8_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/* ---- measuring ---- */

/** Bytes before the NUL; 0 for a null pointer. */
ZQRT_API ZQSIZE rtxUTF8LenBytes(const ZQUTF8CHAR* text);

/** Characters in the first nbytes bytes, counted by lead bytes only (a last
 * sequence cut short by nbytes counts); 0 when a lead byte is invalid. */
ZQRT_API ZQSIZE rtxCalcUTF8Len(const ZQUTF8CHAR* text, size_t nbytes);

/** Characters in NUL-terminated text (0 when a lead byte is invalid). */
ZQRT_API ZQSIZE rtxUTF8Len(const ZQUTF8CHAR* text);

/** Bytes (1 to 6) of the shortest encoding of value. */
ZQRT_API int rtxUTF8CharSize(ZQUINT32 value);

/* ---- single characters ---- */

/** Writes the shortest encoding of value; returns its size, or -1 (nothing
 * written) when bufsize is too small. */
ZQRT_API int rtxUTF8EncodeChar(ZQUINT32 value, ZQOCTET* buffer, size_t bufsize);

/** Decodes one character from at most *psize bytes; on success stores the
 * bytes consumed in *psize and returns the value.  RTXERR_INVALID_UTF8 on a
 * null argument, an invalid lead byte, a missing continuation byte or a
 * sequence longer than *psize (recorded when pctxt is not null). */
ZQRT_API int rtxUTF8DecodeChar(ZQCTXT* pctxt, const ZQUTF8CHAR* text, int* psize);

/** Decodes one character of NUL-terminated text; -1 on an invalid lead byte
 * or a missing continuation byte (the NUL is not a continuation byte). */
ZQRT_API int rtxUTF8CharToWC(const ZQUTF8CHAR* text, ZQUINT32* pnbytes);

/* ---- whole strings ---- */

/** Stores each character's low 16 bits as one unit; units may be null to
 * validate only.  Returns the units stored or a status:
 * RTXERR_BUFFER_OVERFLOW when more than nunits characters, RTXERR_INVALID_UTF8
 * (parameter: byte index of the sequence) on an invalid lead byte or a
 * missing continuation byte.  A sequence cut short by the NUL is kept. */
ZQRT_API int rtxUTF8ToUnicode(ZQCTXT* pctxt, const ZQUTF8CHAR* text,
                              ZQUINT16* units, size_t nunits);

/** 0 when text is valid, else the status of rtxUTF8ToUnicode. */
ZQRT_API int rtxValidateUTF8(ZQCTXT* pctxt, const ZQUTF8CHAR* text);

/** Converts text into a new unit array from the context heap; stores it and
 * the character count.  0 or a negative status. */
ZQRT_API int rtxUTF8ToDynUniStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text,
                                const ZQUINT16** punits, ZQUINT32* pnunits);

/* ---- copies ---- */

/** A heap copy of text with its NUL, owned by the caller (free it with
 * rtxMemFreePtr or leave it to the heap); null for a null text or context
 * or when no memory is left. */
ZQRT_API ZQUTF8CHAR* rtxUTF8Strdup(ZQCTXT* pctxt, const ZQUTF8CHAR* text);

/** Copies exactly nbytes bytes (NULs included) and adds a NUL. */
ZQRT_API ZQUTF8CHAR* rtxUTF8Strndup(ZQCTXT* pctxt, const ZQUTF8CHAR* text, size_t nbytes);

/** Text already in the context's heap gets its reference count raised and is
 * returned itself; other text is duplicated. */
ZQRT_API const ZQUTF8CHAR* rtxUTF8StrRefOrDup(ZQCTXT* pctxt, const ZQUTF8CHAR* text);

/** Copies exactly nbytes bytes and a NUL; null unless destsize > nbytes. */
ZQRT_API ZQUTF8CHAR* rtxUTF8Strncpy(ZQUTF8CHAR* dest, size_t destsize,
                                    const ZQUTF8CHAR* src, size_t nbytes);
/** rtxUTF8Strncpy of the whole text; null for null arguments, a destsize of
 * 0 or a text that does not fit with its NUL. */
ZQRT_API ZQUTF8CHAR* rtxUTF8Strcpy(ZQUTF8CHAR* dest, size_t destsize, const ZQUTF8CHAR* src);

/** Joins up to five texts (null ones skipped) into one heap string; null
 * when all are empty or allocation fails. */
ZQRT_API ZQUTF8CHAR* rtxUTF8StrJoin(ZQCTXT* pctxt, const ZQUTF8CHAR* s1,
                                    const ZQUTF8CHAR* s2, const ZQUTF8CHAR* s3,
                                    const ZQUTF8CHAR* s4, const ZQUTF8CHAR* s5);

/* ---- comparison and search ---- */

/** TRUE when both texts are non-null and equal byte for byte (in their
 * first n bytes, or up to an equal NUL, for the n form; FALSE for n 0). */
/**@{*/
ZQRT_API ZQBOOL rtxUTF8StrEqual(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b);
ZQRT_API ZQBOOL rtxUTF8StrnEqual(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b, size_t n);
/**@}*/
/** Byte-wise order of two texts: -1, 0 or 1; a null text sorts before any
 * other, two null texts are equal. */
ZQRT_API int rtxUTF8Strcmp(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b);
/** Byte-wise order of the first n bytes at most: negative, 0 or positive
 * (the difference of the first differing bytes); 0 for n 0. */
ZQRT_API int rtxUTF8Strncmp(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b, size_t n);

/** First character whose value equals value, or null. */
ZQRT_API const ZQUTF8CHAR* rtxUTF8StrChr(const ZQUTF8CHAR* text, ZQUINT32 value);

/* ---- trimming and tokens ---- */

/** Finds the first nbytes bytes without leading and trailing white space:
 * *pstart gets its start, the result is its length (RTXERR_INVALID_PARAM for
 * null text).  Nothing is modified. */
ZQRT_API int rtxUTF8RemoveWhiteSpace(const ZQUTF8CHAR* text, size_t nbytes,
                                     const ZQUTF8CHAR** pstart);

/** Splits text in place at white space: returns the next token (null when
 * none is left) and stores in *pnext where the following call starts. */
ZQRT_API ZQUTF8CHAR* rtxUTF8StrNextTok(ZQUTF8CHAR* text, ZQUTF8CHAR** pnext);

/* ---- hashing ---- */

/** djb2: hash = hash * 33 + byte, from 5381, modulo 2^32. */
ZQRT_API ZQUINT32 rtxUTF8StrHash(const ZQUTF8CHAR* text);

ZQRT_END_DECLS

#endif /* RTXUTF8_H */
