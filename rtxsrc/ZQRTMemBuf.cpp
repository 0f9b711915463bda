/*
 * ZQRTMemBuf.cpp - the memory buffer object.
 */
#include "ZQRTMemBuf.h"

#include <string.h>

ZQRTMemBuf::ZQRTMemBuf()
{
   memset(static_cast<ZQRTMEMBUF*>(this), 0, sizeof(ZQRTMEMBUF));
}

ZQRTMemBuf::~ZQRTMemBuf()
{
   rtxMemBufFree(this);
}
