/**
 * rtxNR3toDecimal.h - a real written in NR3 form (mantissa and exponent,
 * e.g. 1.5E-1) rewritten in plain decimal notation (0.15).
 *
 * \file
 * \ingroup text
 */
#ifndef RTXNR3TODECIMAL_H
#define RTXNR3TODECIMAL_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** text is a NUL-terminated string from the context heap.  Returns text
   itself when it has no exponent; otherwise a new, exactly sized heap string
   in decimal notation, and text is freed.  Returns null, leaving text
   allocated, when the new string cannot be allocated (or would not fit a
   32-bit size). */
ZQRT_API char* rtxNR3toDecimal(ZQCTXT* pctxt, char* text);

ZQRT_END_DECLS

#endif /* RTXNR3TODECIMAL_H */
