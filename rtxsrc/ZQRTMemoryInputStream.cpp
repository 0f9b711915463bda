/*
 * ZQRTMemoryInputStream.cpp - the memory input stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTMemoryInputStream"

#include "ZQRTMemoryInputStream.h"

#include "ZQRTStreamPriv.h"
#include "rtxStreamMemory.h"

// The argument count alone selects the context form, so the null needs no cast.
ZQRTMemoryInputStream::ZQRTMemoryInputStream(const ZQOCTET* pMemBuf, ZQUINT32 bufSize)
   : ZQRTMemoryInputStream(nullptr, pMemBuf, bufSize)
{
}

// The cast drops const because rtxStreamMemoryAttach takes a writable block, as the output stream
// needs; RTXSTRMF_INPUT is what makes this stream a reader.
ZQRTMemoryInputStream::ZQRTMemoryInputStream(ZQRTContext* pContext, const ZQOCTET* pMemBuf,
                                             ZQUINT32 bufSize)
   : ZQRTInputStream(pContext, 0)
{
   // A reader never writes to the block.
   ZQRT_OPEN_BACKEND(rtxStreamMemoryAttach(pctxt, (ZQOCTET*)pMemBuf, bufSize, RTXSTRMF_INPUT));
}

ZQRTMemoryInputStream::~ZQRTMemoryInputStream() {}

ZQBOOL ZQRTMemoryInputStream::isA(int type)
{
   return type == MemoryStream;
}
