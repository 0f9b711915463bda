/**
 * rtxEnum.h - name tables of enumerated types and their lookups.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXENUM_H
#define RTXENUM_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** One entry of an enumeration table.  Tables searched by name are sorted by
   name in byte order, a name that is a prefix of another sorting first. */
typedef struct ZQRTEnumItem {
   const ZQUTF8CHAR* name;
   ZQINT32 value;
   ZQUINT16 namelen;     /**< length of name in bytes */
} ZQRTEnumItem;

/** Length value meaning "the text is NUL-terminated". */
#define RTX_ENUM_NULTERM ((ZQSIZE)0xFFFFFFFFU)

/** Binary search of a sorted table for the name equal to the first length
   bytes of text: the entry's index, or RTXERR_INVALID_ENUM. */
ZQRT_API int rtxLookupEnum(const ZQUTF8CHAR* text, ZQSIZE length,
                           const ZQRTEnumItem* table, ZQSIZE count);

/** Index of the first entry, in table order, whose value equals value; or
   RTXERR_INVALID_ENUM. */
ZQRT_API int rtxLookupEnumByValue(ZQINT32 value, const ZQRTEnumItem* table,
                                  ZQSIZE count);

ZQRT_END_DECLS

#endif /* RTXENUM_H */
