/**
 * rtxToken.h - splitting a byte range into tokens at any of a set of
 * delimiter bytes.
 *
 * rtxTokGetFirst / rtxTokGetNext cut the text in place: the delimiter after
 * each token is overwritten with a NUL, so a token is only returned when a
 * delimiter follows it before the end.  rtxTokGetFirstConst /
 * rtxTokGetNextConst leave the text alone and give each token's length; the
 * last token may then end at the end of the text (lastTokenAtEnd).
 *
 * \file
 * \ingroup text
 */
#ifndef RTXTOKEN_H
#define RTXTOKEN_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** The state of a walk over the tokens of a text: the position, the
 * delimiter set and the last token found. */
typedef struct ZQRTTokenCtxt {
   const char* pStr;           /**< current position */
   const char* pEnd;           /**< one past the last byte of the text */
   const char* delimiters;
   ZQSIZE delimSize;
   const char* pLastToken;     /**< null when there is none */
   ZQSIZE lastTokenSize;
   ZQBOOL lastTokenAtEnd;      /**< Const form: a token may end at the end */
} ZQRTTokenCtxt;

/** Set up the state over nbytes of text and return the first token as
   rtxTokGetNext does.  A null text gives no tokens.  A null state, a null
   delimiter set or no delimiters end the process (run-time assertion). */
ZQRT_API char* rtxTokGetFirst(ZQRTTokenCtxt* pTokCtxt, char* pStr, ZQSIZE nbytes,
                              const char* delimiters, ZQSIZE delimSize);

/** Skips delimiters, NUL-terminates the token at the delimiter after it and
   moves past that delimiter.  Null (last token cleared) when nothing is left
   or no delimiter follows before the end. */
ZQRT_API char* rtxTokGetNext(ZQRTTokenCtxt* pTokCtxt);

/** Sets up the state as rtxTokGetFirst does, without writing into the text,
 * and returns the first token as rtxTokGetNextConst does; lastTokenAtEnd
 * lets the last token end at the end of the text. */
ZQRT_API const char* rtxTokGetFirstConst(ZQRTTokenCtxt* pTokCtxt, const char* pStr,
                                         ZQSIZE nbytes, const char* delimiters,
                                         ZQSIZE delimSize, ZQSIZE* pTokLen,
                                         ZQBOOL lastTokenAtEnd);

/** As rtxTokGetNext without writing: the position stays on the delimiter
   and the length goes to *pTokLen (0 when there is no token) when pTokLen
   is not null. */
ZQRT_API const char* rtxTokGetNextConst(ZQRTTokenCtxt* pTokCtxt, ZQSIZE* pTokLen);

/** 1 when ch is one of the delimiters. */
ZQRT_API ZQBOOL rtxTokIsWhiteSpace(ZQRTTokenCtxt* pTokCtxt, char ch);

/** Advances the position over delimiters, not past the end; returns it. */
ZQRT_API const char* rtxTokSkipWhiteSpaces(ZQRTTokenCtxt* pTokCtxt);

ZQRT_END_DECLS

#endif /* RTXTOKEN_H */
