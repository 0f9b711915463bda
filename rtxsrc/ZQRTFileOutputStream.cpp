/*
 * ZQRTFileOutputStream.cpp - the file output stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTFileOutputStream"

#include "ZQRTFileOutputStream.h"

#include "ZQRTStreamPriv.h"
#include "rtxStreamFile.h"

ZQRTFileOutputStream::ZQRTFileOutputStream(const char* pFilename)
   : ZQRTFileOutputStream((ZQRTContext*)nullptr, pFilename)
{
}

ZQRTFileOutputStream::ZQRTFileOutputStream(FILE* file)
   : ZQRTFileOutputStream((ZQRTContext*)nullptr, file)
{
}

ZQRTFileOutputStream::ZQRTFileOutputStream(ZQRTContext* pContext, const char* pFilename)
   : ZQRTOutputStream(pContext, 0)
{
   // The base gets attached 0, so it looks for no stream already on the context; the file opened
   // here becomes the stream.
   ZQRT_OPEN_BACKEND(rtxStreamFileOpen(pctxt, pFilename, RTXSTRMF_OUTPUT));
}

ZQRTFileOutputStream::ZQRTFileOutputStream(ZQRTContext* pContext, FILE* file)
   : ZQRTOutputStream(pContext, 0)
{
   // The handle is still the caller's after this object is gone, so closing it is left to the
   // caller.
   ZQRT_OPEN_BACKEND(rtxStreamFileAttach(pctxt, file, RTXSTRMF_OUTPUT));
}

ZQRTFileOutputStream::~ZQRTFileOutputStream() {}

ZQBOOL ZQRTFileOutputStream::isA(int type)
{
   // Replaces the answer of the base class, so a test for PlainStream is not met by a file stream.
   return type == FileStream;
}
