/**
 * rtxContext.h - the context: initialisation and release, buffer set-up,
 * flags, the element-name stack, position mark and reset.
 *
 * \file
 * \ingroup context
 */
#ifndef RTXCONTEXT_H
#define RTXCONTEXT_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** An extension record in ZQCTXT.extObjects starts with its free function. */
typedef void (*ZQExtObjFreeFunc)(ZQCTXT* pctxt, void* pObj);

ZQRT_API void rtxPreInitContext(ZQCTXT* pctxt);
ZQRT_API int  rtxInitContext(ZQCTXT* pctxt);
ZQRT_API int  rtxInitContextExt(ZQCTXT* pctxt, void* (*malloc_func)(size_t),
                                void* (*realloc_func)(void*, size_t),
                                void (*free_func)(void*));
ZQRT_API int  rtxInitThreadContext(ZQCTXT* pctxt, const ZQCTXT* pSrcCtxt);
ZQRT_API int  rtxInitContextBuffer(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz);
ZQRT_API int  rtxCtxtSetBufPtr(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz);
ZQRT_API int  rtxCheckContext(ZQCTXT* pctxt);
ZQRT_API void rtxFreeContext(ZQCTXT* pctxt);
ZQRT_API void rtxCopyContext(ZQCTXT* pdest, ZQCTXT* psrc);
ZQRT_API void rtxCtxtSetMemHeap(ZQCTXT* pctxt, ZQCTXT* pSrcCtxt);
ZQRT_API void rtxCtxtSetFlag(ZQCTXT* pctxt, ZQUINT32 mask);
ZQRT_API void rtxCtxtClearFlag(ZQCTXT* pctxt, ZQUINT32 mask);
ZQRT_API ZQUINT32 rtxCtxtGetBitOffset(ZQCTXT* pctxt);
ZQRT_API ZQUINT32 rtxCtxtGetIOByteCount(ZQCTXT* pctxt);
ZQRT_API int  rtxCtxtPushElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName);
ZQRT_API const ZQUTF8CHAR* rtxCtxtPopElemName(ZQCTXT* pctxt);
ZQRT_API int  rtxCtxtPushArrayElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName, ZQSIZE idx);
ZQRT_API ZQBOOL rtxCtxtPopArrayElemName(ZQCTXT* pctxt);
ZQRT_API int  rtxCtxtPushTypeName(ZQCTXT* pctxt, const ZQUTF8CHAR* typeName);
ZQRT_API const ZQUTF8CHAR* rtxCtxtPopTypeName(ZQCTXT* pctxt);
ZQRT_API int  rtxMarkPos(ZQCTXT* pctxt, ZQUINT32* ppos);
ZQRT_API int  rtxResetToPos(ZQCTXT* pctxt, ZQUINT32 pos);

ZQRT_END_DECLS

#endif /* RTXCONTEXT_H */
