/*
 * ZQRTFileInputStream.cpp - the file input stream object.
 */
#define RTX_MODULE "rtxsrc/ZQRTFileInputStream"

#include "ZQRTFileInputStream.h"

#include "ZQRTStreamPriv.h"
#include "rtxStreamFile.h"

// The null context makes the constructor it delegates to work on a new context object.
ZQRTFileInputStream::ZQRTFileInputStream(const char* pFilename)
   : ZQRTFileInputStream((ZQRTContext*)nullptr, pFilename)
{
}

ZQRTFileInputStream::ZQRTFileInputStream(FILE* file)
   : ZQRTFileInputStream((ZQRTContext*)nullptr, file)
{
}

ZQRTFileInputStream::ZQRTFileInputStream(ZQRTContext* pContext, const char* pFilename)
   : ZQRTInputStream(pContext, 0)
{
   // The open waits for the body because it needs the context that the base constructor sets up
   // first.
   ZQRT_OPEN_BACKEND(rtxStreamFileOpen(pctxt, pFilename, RTXSTRMF_INPUT));
}

ZQRTFileInputStream::ZQRTFileInputStream(ZQRTContext* pContext, FILE* file)
   : ZQRTInputStream(pContext, 0)
{
   // Attaches instead of opening, so the caller must keep the handle open while this stream reads
   // from it.
   ZQRT_OPEN_BACKEND(rtxStreamFileAttach(pctxt, file, RTXSTRMF_INPUT));
}

ZQRTFileInputStream::~ZQRTFileInputStream() {}

ZQBOOL ZQRTFileInputStream::isA(int type)
{
   return type == FileStream;
}
