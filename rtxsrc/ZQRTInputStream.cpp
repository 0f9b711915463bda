/*
 * ZQRTInputStream.cpp - the input stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTInputStream"

#include "ZQRTInputStream.h"

#include "ZQRTStreamPriv.h"
#include "rtxErrPriv.h"

ZQRTInputStream::ZQRTInputStream() : ZQRTStream() {}

ZQRTInputStream::ZQRTInputStream(ZQRTContext* pContext, ZQUINT8 attached_)
   : ZQRTStream(pContext, attached_)
{
}

ZQRTInputStream::~ZQRTInputStream() {}

// The ZQRTStream:: qualifier on these forwards is needed: an unqualified call would dispatch back
// to the override here and recurse without end.
int ZQRTInputStream::close() { return ZQRTStream::close(); }
int ZQRTInputStream::flush() { return ZQRTStream::flush(); }
ZQRTCtxtPtr ZQRTInputStream::getContext() { return ZQRTStream::getContext(); }
ZQCTXT* ZQRTInputStream::getCtxtPtr() { return ZQRTStream::getCtxtPtr(); }
ZQBOOL ZQRTInputStream::isOpened() { return ZQRTStream::isOpened(); }

ZQBOOL ZQRTInputStream::isA(int type)
{
   return type == PlainStream;
}

int ZQRTInputStream::getStatus()
{
   // Gives the stored status, not the last error in the context. A failed mark(), reset() or
   // setPosition() therefore shows only in its own return value.
   return status;
}

/* A positioning call: 0 or its failure passed up; status stays. */
#define POSITION(call)                                   \
   do {                                                  \
      if (initStatus != 0) return initStatus;            \
      ZQCTXT* pctxt = getCtxtPtr();                      \
      int result = (call);                               \
      return result < 0 ? LOG_RTERR(pctxt, result) : 0;  \
   } while (0)

int ZQRTInputStream::read(ZQOCTET* buf, ZQUINT32 n)
{
   ZQRT_TRANSFER(rtxStreamRead(pctxt, buf, n));
}

int ZQRTInputStream::readBlocking(ZQOCTET* buf, ZQUINT32 n)
{
   ZQRT_TRANSFER(rtxStreamBlockingRead(pctxt, buf, n));
}

int ZQRTInputStream::skip(ZQUINT32 n)
{
   ZQRT_TRANSFER(rtxStreamSkip(pctxt, n));
}

int ZQRTInputStream::mark(ZQUINT32 readAheadLimit)
{
   // The pctxt in the argument is the local that POSITION declares. The macro returns on every
   // path, so nothing placed after it would run. A result of 5 comes back as 0, while -3 goes
   // through LOG_RTERR.
   POSITION(rtxStreamMark(pctxt, readAheadLimit));
}

int ZQRTInputStream::reset()
{
   POSITION(rtxStreamReset(pctxt));
}

int ZQRTInputStream::getPosition(ZQUINT32* pos)
{
   POSITION(rtxStreamGetPos(pctxt, pos));
}

int ZQRTInputStream::setPosition(ZQUINT32 pos)
{
   POSITION(rtxStreamSetPos(pctxt, pos));
}

ZQUINT32 ZQRTInputStream::currentPos()
{
   // A zero is ambiguous: nothing moved yet, or a failure. This early return does not touch
   // status, unlike the failed query below.
   if (initStatus != 0) return 0;
   ZQCTXT* pctxt = getCtxtPtr();
   ZQUINT32 count = 0;
   int stat = rtxStreamGetIOBytes(pctxt, &count);
   if (stat < 0) {
      status = LOG_RTERR(pctxt, stat);
      return 0;
   }
   // Success wipes an earlier failure: if a read left status at -5, it is 0 after this call, so
   // fetch getStatus() first.
   status = 0;
   return count;
}

ZQBOOL ZQRTInputStream::markSupported()
{
   // Checks the pointer, not initStatus, and leaves status unchanged.
   ZQCTXT* pctxt = getCtxtPtr();
   return pctxt != nullptr && rtxStreamMarkSupported(pctxt);
}
