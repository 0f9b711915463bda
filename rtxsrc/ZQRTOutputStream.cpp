/*
 * ZQRTOutputStream.cpp - the output stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTOutputStream"

#include "ZQRTOutputStream.h"

#include <string.h>

#include "ZQRTStreamPriv.h"
#include "rtxErrPriv.h"

// Forwards writes to the stream on the context that the ZQRTStream base holds. The lifecycle
// overrides pass straight to that base and settle the calls inherited from both ZQRTStream and the
// interface, while write goes through ZQRT_TRANSFER, which refuses after a failed construction and
// keeps failures in status.
ZQRTOutputStream::ZQRTOutputStream() : ZQRTStream() {}

ZQRTOutputStream::ZQRTOutputStream(ZQRTContext* pContext, ZQUINT8 attached_)
   : ZQRTStream(pContext, attached_)
{
}

ZQRTOutputStream::~ZQRTOutputStream() {}

int ZQRTOutputStream::close() { return ZQRTStream::close(); }
int ZQRTOutputStream::flush() { return ZQRTStream::flush(); }
ZQRTCtxtPtr ZQRTOutputStream::getContext() { return ZQRTStream::getContext(); }
ZQCTXT* ZQRTOutputStream::getCtxtPtr() { return ZQRTStream::getCtxtPtr(); }
ZQBOOL ZQRTOutputStream::isOpened() { return ZQRTStream::isOpened(); }

int ZQRTOutputStream::getStatus()
{
   return status;
}

ZQBOOL ZQRTOutputStream::isA(int type)
{
   return type == PlainStream;
}

int ZQRTOutputStream::write(const ZQOCTET* data, ZQUINT32 n)
{
   ZQRT_TRANSFER(rtxStreamWrite(pctxt, data, n));
}

int ZQRTOutputStream::write(const char* text)
{
   if (text == nullptr || *text == 0) return 0;
   size_t len = strlen(text);
   // A text beyond 4 GiB goes in slices: a count is 32 bits on every target.
   int result = 0;
   while (len > 0) {
      // The slice limit is the largest signed 32-bit value: 2147483657 bytes go as 2147483647 and
      // then 10. If a later slice fails, the earlier ones have already been handed on.
      ZQUINT32 n = len > 0x7FFFFFFFu ? 0x7FFFFFFFu : (ZQUINT32)len;
      result = write((const ZQOCTET*)text, n);
      if (result < 0) return result;
      text += n;
      len -= n;
   }
   return result;
}
