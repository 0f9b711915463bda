/*
 * rtxCtxtPriv.h - internal: where the context meets its attached stream
 * and print stream (defined in rtxContextPos.cpp beside the position
 * functions, which are the other stream-aware parts of the context), and
 * the element-name stack's reset (rtxContext.cpp).
 */
#ifndef RTXCTXTPRIV_H
#define RTXCTXTPRIV_H

#include "rtxCommon.h"

/* True when an attached stream is served by the context buffer
 * (RTXSTRMF_USECTXTBUF): such a buffer is system memory of the heap. */
ZQBOOL rtxiCtxtStreamUsesCtxtBuf(const ZQCTXT* pctxt);

/* First steps of rtxFreeContext: release the stream, then the print stream. */
void rtxiCtxtReleaseStreams(ZQCTXT* pctxt);

/* Empties the element-name stack: heap nodes go back to the heap (unless
 * it is already empty), slot nodes to their slab.  Used by rtxErrReset. */
void rtxiCtxtClearNames(ZQCTXT* pctxt);

/* After a heap reset or free-all: a dynamic message buffer that was a heap
 * element and did not survive is forgotten, so that the next message makes
 * a new one instead of writing into (or freeing) memory the heap took back. */
void rtxiCtxtForgetLostBuffer(ZQCTXT* pctxt);

#endif /* RTXCTXTPRIV_H */
