/*
 * rtxPrintStreamPriv.h - internal: the print-stream routing on an argument
 * list, shared by rtxPrintToStream and the diagnostic stream output, and
 * the indentation steps of both printer families.
 */
#ifndef RTXPRINTSTREAMPRIV_H
#define RTXPRINTSTREAMPRIV_H

#include "rtxPrintStream.h"

/* Context print stream, else g_PrintStream, else standard output (flushed).
   Consumes arglist. */
void rtxPrintStreamVPrint(ZQCTXT* pctxt, const char* fmtspec, va_list arglist);

/* Steps of 3 that stop at the counter's range instead of wrapping. */
template <typename T> inline void rtxPrintIndentUp(T& indent)
{
   if (indent <= static_cast<T>(~T(0)) - 3) indent = static_cast<T>(indent + 3);
}

template <typename T> inline void rtxPrintIndentDown(T& indent)
{
   indent = indent >= 3 ? static_cast<T>(indent - 3) : T(0);
}

#endif /* RTXPRINTSTREAMPRIV_H */
