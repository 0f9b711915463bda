/**
 * rtxError.h - error records, status staging, status texts and reports.
 *
 * \file
 * \ingroup context
 */
#ifndef RTXERROR_H
#define RTXERROR_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

#define ZQ_K_MAXERRTABLES 5

typedef struct ZQRTErrTableEntry {
   const char* const* texts;
   ZQINT32 start;
   ZQINT32 end;
} ZQRTErrTableEntry;

/* ---- records ---- */
ZQRT_API ZQBOOL rtxErrInit(void);
ZQRT_API ZQBOOL rtxErrAddErrorTableEntry(const char* const* texts, ZQINT32 start, ZQINT32 end);
ZQRT_API int  rtxErrSetData(ZQCTXT* pctxt, int status, const char* module, int lineno);
ZQRT_API int  rtxErrSetNewData(ZQCTXT* pctxt, int status, const char* module, int lineno);
ZQRT_API ZQRTErrInfo* rtxErrNewNode(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxErrAddStrParm(ZQCTXT* pctxt, const char* errprm_p);
ZQRT_API ZQBOOL rtxErrAddStrnParm(ZQCTXT* pctxt, const char* errprm_p, size_t len);
ZQRT_API ZQBOOL rtxErrAddCtxtBufParm(ZQCTXT* pctxt);
ZQRT_API ZQBOOL rtxErrAddIntParm(ZQCTXT* pctxt, ZQINT32 errParm);
ZQRT_API ZQBOOL rtxErrAddUIntParm(ZQCTXT* pctxt, ZQUINT32 errParm);
ZQRT_API ZQBOOL rtxErrAddInt64Parm(ZQCTXT* pctxt, ZQINT64 errParm);
ZQRT_API ZQBOOL rtxErrAddUInt64Parm(ZQCTXT* pctxt, ZQUINT64 errParm);
ZQRT_API ZQBOOL rtxErrAddDoubleParm(ZQCTXT* pctxt, ZQREAL errParm);
ZQRT_API ZQBOOL rtxErrAddElemNameParm(ZQCTXT* pctxt);
ZQRT_API void rtxErrFreeNodeParms(ZQCTXT* pctxt, ZQRTErrInfo* pErrInfo);
ZQRT_API void rtxErrFreeParms(ZQCTXT* pctxt);
ZQRT_API void rtxErrReset(ZQCTXT* pctxt);
ZQRT_API int  rtxErrResetLastErrors(ZQCTXT* pctxt, int errorsToReset);
ZQRT_API int  rtxErrCopy(ZQCTXT* pDestCtxt, const ZQCTXT* pSrcCtxt);
ZQRT_API int  rtxErrGetFirstError(const ZQCTXT* pctxt);
ZQRT_API int  rtxErrGetLastError(const ZQCTXT* pctxt);
ZQRT_API ZQUINT32 rtxErrGetErrorCnt(const ZQCTXT* pctxt);
ZQRT_API int  rtxErrGetStatus(const ZQCTXT* pctxt);
#if defined(__GNUC__)
__attribute__((noreturn))
#endif
ZQRT_API void rtxErrAssertionFailed(const char* conditionText, int lineNo, const char* fileName);

/* ---- texts and reports ---- */
typedef int (*ZQErrLogCallback)(const char* text, void* cbArg_p);

ZQRT_API char* rtxErrFmtMsg(ZQRTErrInfo* pErrInfo, char* bufp, size_t bufsiz);
ZQRT_API char* rtxErrGetTextBuf(ZQCTXT* pctxt, char* pbuf, size_t bufsiz);
ZQRT_API char* rtxErrGetText(ZQCTXT* pctxt, char* pbuf, size_t* pbufsize);
ZQRT_API void rtxErrPrintElement(ZQRTErrInfo* pErrInfo);
ZQRT_API void rtxErrPrint(ZQCTXT* pctxt);
ZQRT_API void rtxErrLogUsingCB(ZQCTXT* pctxt, ZQErrLogCallback cb, void* cbArg_p);

ZQRT_END_DECLS

#endif /* RTXERROR_H */
