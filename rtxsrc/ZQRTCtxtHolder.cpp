/*
 * ZQRTCtxtHolder.cpp - objects holding a reference to a shared context.
 */
#include "ZQRTCtxtHolder.h"

#include <new>

#include "rtxError.h"

ZQRTCtxtHolder::ZQRTCtxtHolder(ZQRTContext* pContext)
   : mpContext(pContext != nullptr ? pContext : new (std::nothrow) ZQRTContext())
{
   // The counted pointer took the context without a reference: this is the
   // holder's own, dropped by the pointer when the holder goes.
   if (mpContext.get() != nullptr) mpContext->_ref();
}

ZQRTCtxtHolder::~ZQRTCtxtHolder() {}

ZQRTCtxtPtr ZQRTCtxtHolder::getContext()
{
   return mpContext;
}

ZQCTXT* ZQRTCtxtHolder::getCtxtPtr()
{
   return mpContext.get() != nullptr ? mpContext->getPtr() : nullptr;
}

char* ZQRTCtxtHolder::getErrorInfo()
{
   return mpContext.get() != nullptr ? mpContext->getErrorInfo() : nullptr;
}

char* ZQRTCtxtHolder::getErrorInfo(char* buf, unsigned int& size)
{
   return mpContext.get() != nullptr ? mpContext->getErrorInfo(buf, size) : nullptr;
}

int ZQRTCtxtHolder::getStatus()
{
   if (mpContext.get() == nullptr) return RTXERR_NO_MEMORY;
   if (mpContext->getStatus() != 0) return mpContext->getStatus();
   return mpContext->isInitialized() ? rtxErrGetLastError(mpContext->getPtr()) : 0;
}

void ZQRTCtxtHolder::printErrorInfo()
{
   if (mpContext.get() != nullptr && mpContext->isInitialized()) rtxErrPrint(getCtxtPtr());
}

void ZQRTCtxtHolder::resetErrorInfo()
{
   if (mpContext.get() != nullptr && mpContext->isInitialized()) rtxErrReset(getCtxtPtr());
}
