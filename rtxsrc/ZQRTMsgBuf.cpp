/*
 * ZQRTMsgBuf.cpp - the message buffer base class.
 */
#define RTX_MODULE "rtxsrc/ZQRTMsgBuf"

#include "ZQRTMsgBuf.h"

#include "rtxDiag.h"
#include "rtxErrPriv.h"

ZQRTMessageBuffer::ZQRTMessageBuffer(Type type, ZQRTContext* pContext)
   : ZQRTCtxtHolder(pContext), bufferType(type)
{
}

ZQRTMessageBuffer::~ZQRTMessageBuffer() {}

int ZQRTMessageBuffer::reserved0() { return 0; }
int ZQRTMessageBuffer::reserved4() { return 0; }
int ZQRTMessageBuffer::reserved6() { return 0; }
void ZQRTMessageBuffer::reserved9() {}
void ZQRTMessageBuffer::reserved10() {}

ZQUINT32 ZQRTMessageBuffer::getByteIndex()
{
   ZQCTXT* pctxt = getCtxtPtr();
   // Zero also stands for a missing context, not only for the start of the buffer.
   return pctxt != nullptr ? pctxt->buffer.byteIndex : 0;
}

ZQRTCtxtPtr ZQRTMessageBuffer::getContext()
{
   return ZQRTCtxtHolder::getContext();
}

ZQCTXT* ZQRTMessageBuffer::getCtxtPtr()
{
   return ZQRTCtxtHolder::getCtxtPtr();
}

ZQOCTET* ZQRTMessageBuffer::getMsgPtr()
{
   ZQCTXT* pctxt = getCtxtPtr();
   return pctxt != nullptr ? pctxt->buffer.data : nullptr;
}

int ZQRTMessageBuffer::initBuffer(ZQOCTET* buf, ZQUINT32 size)
{
   // This includes the last error recorded in the context, so an old error blocks the set-up until
   // resetErrorInfo() clears it. A missing context gives RTXERR_NO_MEMORY, which keeps the
   // mpContext dereference below from meeting null.
   int stat = ZQRTCtxtHolder::getStatus();
   if (stat != 0) return stat;
   // Needs its own test, since getStatus() gives 0 for a context that failed to initialise.
   if (!mpContext->isInitialized()) return RTXERR_NOT_INITIALIZED;
   ZQCTXT* pctxt = getCtxtPtr();
   stat = rtxInitContextBuffer(pctxt, buf, size);
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   return 0;
}

void ZQRTMessageBuffer::setDiag(ZQBOOL value)
{
   // The order matters: the status test rules out a null context before mpContext is dereferenced.
   // When either test fails the request is dropped silently.
   if (ZQRTCtxtHolder::getStatus() == 0 && mpContext->isInitialized())
      rtxSetDiag(getCtxtPtr(), value);
}
