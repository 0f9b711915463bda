/*
 * rtxDiagBitTracePriv.h - internal: what a reset or free of the context
 * heap must do for the bit-field trace.
 */
#ifndef RTXDIAGBITTRACEPRIV_H
#define RTXDIAGBITTRACEPRIV_H

#include "rtxCommon.h"

/* Before the heap is reset or freed: forget the context's own list, which
   lives in the heap, and detach a capture buffer whose record or storage
   lives there, so that the stream never writes into freed memory. */
void rtxiDiagBitTraceHeapReset(ZQCTXT* pctxt);

#endif /* RTXDIAGBITTRACEPRIV_H */
