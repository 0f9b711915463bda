/**
 * ZQRTMemBuf.h - a growable memory buffer as an object: a ZQRTMEMBUF record
 * that starts empty and is freed with the object.  Everything else goes
 * through the rtxMemBuf functions on the object.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTMEMBUF_H
#define ZQRTMEMBUF_H

#ifndef __cplusplus
#error "ZQRTMemBuf.h declares C++ classes; a C program includes rtx.h"
#endif

#include "rtxMemBuf.h"

/** A growable memory buffer (ZQRTMEMBUF) with a destructor that frees the
 * storage it owns (rtxMemBufFree).  Not copyable. */
class ZQRT_API ZQRTMemBuf : public ZQRTMEMBUF {
public:
   /** Every field zero: no context, no storage (set up with rtxMemBufInit). */
   ZQRTMemBuf();
   ~ZQRTMemBuf();

   ZQRTMemBuf(const ZQRTMemBuf&) = delete;
   ZQRTMemBuf& operator=(const ZQRTMemBuf&) = delete;
};

#endif /* ZQRTMEMBUF_H */
