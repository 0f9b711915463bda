// scopedCtxt.h - a context initialised for the length of a test and freed
// at scope end; &ctx gives the ZQCTXT*, so calls read as on a plain context.
#ifndef SCOPEDCTXT_H
#define SCOPEDCTXT_H

#include <gtest/gtest.h>

#include "rtx.h"

struct Ctxt {
   ZQCTXT c;
   Ctxt() { EXPECT_EQ(rtxInitContext(&c), 0); }
   ~Ctxt() { rtxFreeContext(&c); }
   Ctxt(const Ctxt&) = delete;
   Ctxt& operator=(const Ctxt&) = delete;
   ZQCTXT* operator&() { return &c; }
   ZQRTBuffer& buf() { return c.buffer; }
};

#endif
