/*
 * ZQRTStreamPriv.h - internal: opening the back-end of a stream object.
 */
#ifndef ZQRTSTREAMPRIV_H
#define ZQRTSTREAMPRIV_H

#include "rtxErrPriv.h"

/* In a stream class constructor, after the base constructor: unless that
 * failed, open the back-end with call (on the context pctxt) and keep its
 * result as the construction status, recording a failure at this line. */
#define ZQRT_OPEN_BACKEND(call)                                    \
   do {                                                            \
      if (initStatus == 0) {                                       \
         ZQCTXT* pctxt = getCtxtPtr();                             \
         int openStat = (call);                                    \
         setInitStatus(openStat != 0 ? LOG_RTERR(pctxt, openStat) : 0); \
      }                                                            \
   } while (0)

#endif /* ZQRTSTREAMPRIV_H */
