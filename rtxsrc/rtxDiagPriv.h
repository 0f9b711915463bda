/*
 * rtxDiagPriv.h - internal: the trace switch tested in line, for hot paths
 * that skip their trace work while tracing is off.
 */
#ifndef RTXDIAGPRIV_H
#define RTXDIAGPRIV_H

#include "rtxCommon.h"

/* The global switch of rtxSetGlobalDiag. */
extern ZQBOOL rtxiDiagGlobal;

/* rtxDiagEnabled without the call. */
static inline bool rtxiDiagOn(const ZQCTXT* pctxt)
{
   return rtxiDiagGlobal || (pctxt->flags & RTXCTXT_DIAG) != 0;
}

#endif /* RTXDIAGPRIV_H */
