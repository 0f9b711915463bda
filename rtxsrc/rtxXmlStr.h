/**
 * rtxXmlStr.h - XML string records: a text pointer with a flag.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXXMLSTR_H
#define RTXXMLSTR_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** An XML text value and whether it was written as CDATA. */
typedef struct ZQXMLString {
   ZQBOOL cdata;              /**< the creator's flag */
   const ZQUTF8CHAR* value;
} ZQXMLString;

/** A new heap record holding text itself (not copied); null when the record
   cannot be allocated. */
ZQRT_API ZQXMLString* rtxCreateXmlStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text, ZQBOOL cdata);

/** A new heap record holding a heap copy of text; null when the record
   cannot be allocated. */
ZQRT_API ZQXMLString* rtxCreateCopyXmlStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text,
                                          ZQBOOL cdata);

ZQRT_END_DECLS

#endif /* RTXXMLSTR_H */
