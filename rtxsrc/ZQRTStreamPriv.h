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

/* In a stream object operation: unless construction failed, a transfer
 * call (on the context pctxt) giving its count, with status 0, or its
 * failure passed up and kept in status. */
#define ZQRT_TRANSFER(call)                              \
   do {                                                  \
      if (initStatus != 0) return initStatus;            \
      ZQCTXT* pctxt = getCtxtPtr();                      \
      int result = (call);                               \
      if (result < 0) {                                  \
         status = result;                                \
         return LOG_RTERR(pctxt, result);                \
      }                                                  \
      status = 0;                                        \
      return result;                                     \
   } while (0)

#endif /* ZQRTSTREAMPRIV_H */
