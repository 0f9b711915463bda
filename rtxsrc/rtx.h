/**
 * rtx.h - one include for a C program: every public C header of zqrt.
 * Keep the groups in this order; each group lists its headers alphabetically.
 *
 * \file
 * \ingroup context
 */
#ifndef RTX_H
#define RTX_H

#include "rtxCommon.h"

/* context, errors and message buffer */
#include "rtxBuffer.h"
#include "rtxContext.h"
#include "rtxError.h"

/* memory */
#include "rtxMemBuf.h"
#include "rtxMemory.h"

/* bits */
#include "rtxBitDecode.h"
#include "rtxBitEncode.h"
#include "rtxBitString.h"
#include "rtxBitWord.h"
#include "rtxIntSize.h"

/* streams */
#include "rtxStream.h"
#include "rtxStreamBuffered.h"
#include "rtxStreamCtxtBuf.h"
#include "rtxStreamDirectBuf.h"
#include "rtxStreamFile.h"
#include "rtxStreamMemory.h"
#include "rtxStreamSocket.h"

/* containers */
#include "rtxArrayList.h"
#include "rtxDList.h"
#include "rtxDynBitSet.h"
#include "rtxDynPtrArray.h"
#include "rtxHashMap.h"
#include "rtxSList.h"
#include "rtxStack.h"

/* text and values */
#include "rtxBase64.h"
#include "rtxBigInt.h"
#include "rtxCharStr.h"
#include "rtxDateTime.h"
#include "rtxDuration.h"
#include "rtxEnum.h"
#include "rtxFile.h"
#include "rtxIntToCharStr.h"
#include "rtxNR3toDecimal.h"
#include "rtxQName.h"
#include "rtxReal.h"
#include "rtxToken.h"
#include "rtxUTF8.h"
#include "rtxUTF8StrToValue.h"
#include "rtxXmlStr.h"

/* diagnostics and printing */
#include "rtxDiag.h"
#include "rtxDiagBitTrace.h"
#include "rtxHexDump.h"
#include "rtxPrint.h"
#include "rtxPrintStream.h"

/* network */
#include "rtxSOAP.h"
#include "rtxSocket.h"

#endif /* RTX_H */
