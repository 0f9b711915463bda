/*
 * ZQRTStream.cpp - the stream object base.
 */
#define RTX_MODULE "rtxsrc/ZQRTStream"

#include "ZQRTStream.h"

#include "rtxErrPriv.h"

/* The construction status on the holder's context: a stream record to work
   on, or the reason there is none. */
static int openRecord(ZQRTCtxtHolder& holder, ZQRTContext* pContext, ZQUINT8 attached)
{
   if (pContext == nullptr) return RTXERR_NO_MEMORY;
   if (!pContext->isInitialized()) return RTXERR_NOT_INITIALIZED;
   if (attached) return 0;
   ZQCTXT* pctxt = holder.getCtxtPtr();
   // A new record in place of an open stream would orphan it (its file and
   // unwritten bytes) and turn the other object's operations onto this one.
   if (rtxStreamIsOpened(pctxt)) return LOG_RTERRNEW(pctxt, RTXERR_STREAM_IN_USE);
   // A record left by a set-up that failed is not a stream: replace it.
   if (pctxt->pStream != nullptr) rtxStreamRelease(pctxt);
   int stat = rtxStreamInit(pctxt);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

ZQRTStream::ZQRTStream() : ZQRTStream(nullptr, 0) {}

ZQRTStream::ZQRTStream(ZQRTContext* pContext, ZQUINT8 attached_)
   : ZQRTCtxtHolder(pContext), attached(attached_), status(0), initStatus(0)
{
   initStatus = status = openRecord(*this, mpContext.get(), attached);
}

ZQRTStream::ZQRTStream(ZQRTStream& other)
   : ZQRTStreamIF(other), ZQRTCtxtHolder(other), attached(other.attached),
     status(other.status), initStatus(other.initStatus)
{
}

ZQRTStream::~ZQRTStream()
{
   if (!attached && initStatus == 0 && isOpened()) close();
}

void ZQRTStream::setInitStatus(int stat)
{
   ZQCTXT* pctxt = getCtxtPtr();
   // The record made for a back-end that failed goes: the context is left
   // without a stream, as before.
   if (stat != 0 && !attached && pctxt != nullptr && !rtxStreamIsOpened(pctxt))
      rtxStreamRelease(pctxt);
   initStatus = status = stat;
}

int ZQRTStream::forward(int (*op)(ZQCTXT*))
{
   if (initStatus != 0) return initStatus;
   ZQCTXT* pctxt = getCtxtPtr();
   status = op(pctxt);
   if (status < 0) return LOG_RTERR(pctxt, status);
   return 0;
}

int ZQRTStream::close()
{
   int stat = forward(rtxStreamClose);
   // The object's stream is gone, whatever the close gave; a stream opened
   // on the context later is another object's, not to be closed from here.
   if (initStatus == 0) attached = 1;
   return stat;
}

int ZQRTStream::flush()
{
   return forward(rtxStreamFlush);
}

ZQRTCtxtPtr ZQRTStream::getContext()
{
   return ZQRTCtxtHolder::getContext();
}

ZQCTXT* ZQRTStream::getCtxtPtr()
{
   return ZQRTCtxtHolder::getCtxtPtr();
}

ZQBOOL ZQRTStream::isOpened()
{
   ZQCTXT* pctxt = getCtxtPtr();
   return initStatus == 0 && pctxt != nullptr && rtxStreamIsOpened(pctxt);
}

char* ZQRTStream::getErrorInfo()
{
   return ZQRTCtxtHolder::getErrorInfo();
}

char* ZQRTStream::getErrorInfo(char* buf, unsigned int& size)
{
   return ZQRTCtxtHolder::getErrorInfo(buf, size);
}
