/*
 * ZQRTMemoryOutputStream.cpp - the memory output stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTMemoryOutputStream"

#include "ZQRTMemoryOutputStream.h"

#include "ZQRTStreamPriv.h"
#include "rtxStreamMemory.h"

ZQRTMemoryOutputStream::ZQRTMemoryOutputStream() : ZQRTOutputStream(nullptr, 0)
{
   ZQRT_OPEN_BACKEND(rtxStreamMemoryCreateWriter(pctxt, nullptr, 0));
}

ZQRTMemoryOutputStream::ZQRTMemoryOutputStream(ZQOCTET* pMemBuf, ZQUINT32 bufSize)
   : ZQRTMemoryOutputStream(nullptr, pMemBuf, bufSize)
{
}

ZQRTMemoryOutputStream::ZQRTMemoryOutputStream(ZQRTContext* pContext, ZQOCTET* pMemBuf,
                                               ZQUINT32 bufSize)
   : ZQRTOutputStream(pContext, 0)
{
   ZQRT_OPEN_BACKEND(rtxStreamMemoryAttach(pctxt, pMemBuf, bufSize, RTXSTRMF_OUTPUT));
}

ZQRTMemoryOutputStream::~ZQRTMemoryOutputStream() {}

ZQBOOL ZQRTMemoryOutputStream::isA(int type)
{
   return type == MemoryStream;
}

// Both work on the stream as it is, whatever the last operation did; only
// a stream object that never got a stream has nothing to show.
ZQOCTET* ZQRTMemoryOutputStream::getBuffer(ZQUINT32* size)
{
   if (size != nullptr) *size = 0;
   if (initStatus != 0) return nullptr;
   return rtxStreamMemoryGetBuffer(getCtxtPtr(), size);
}

int ZQRTMemoryOutputStream::reset()
{
   if (initStatus != 0) return initStatus;
   ZQCTXT* pctxt = getCtxtPtr();
   int stat = rtxStreamMemoryResetWriter(pctxt);
   return stat < 0 ? LOG_RTERR(pctxt, stat) : stat;
}
