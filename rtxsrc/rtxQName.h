/**
 * rtxQName.h - qualified XML names: namespace URI, prefix and local name.
 * Records and their strings come from the context heap.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXQNAME_H
#define RTXQNAME_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A qualified XML name: namespace URI, prefix and local name (each may
 * be null), texts in the context heap. */
typedef struct ZQXMLFullQName {
   const ZQUTF8CHAR* namespaceURI;
   const ZQUTF8CHAR* prefix;
   const ZQUTF8CHAR* localName;
} ZQXMLFullQName;

/** A new record whose fields share (by reference count) strings already in
   the context heap and copy any others; null when the record cannot be
   allocated. */
ZQRT_API ZQXMLFullQName* rtxNewFullQName(ZQCTXT* pctxt, const ZQUTF8CHAR* localName,
                                         const ZQUTF8CHAR* prefix,
                                         const ZQUTF8CHAR* namespaceURI);

/** A new record with copies of the three strings of qname (null for null). */
ZQRT_API ZQXMLFullQName* rtxNewFullQNameDeepCopy(ZQCTXT* pctxt,
                                                 const ZQXMLFullQName* qname);

/** dest's three fields become copies of src's; dest's old strings are not
   freed.  Nothing happens when either is null. */
ZQRT_API void rtxQNameDeepCopy(ZQCTXT* pctxt, ZQXMLFullQName* dest,
                               const ZQXMLFullQName* src);

/** Frees the three strings (not the record).  With refCounted, the record's
   reference count is dropped first, and nothing more is done while other
   references remain. */
ZQRT_API void rtxQNameFreeMem(ZQCTXT* pctxt, ZQXMLFullQName* qname, ZQBOOL refCounted);

/** Hash of the local name plus that of a non-empty namespace URI; the
   prefix does not count. */
ZQRT_API ZQUINT32 rtxQNameHash(const ZQXMLFullQName* qname);

/** 1 for the same record, or equal namespace URIs and local names (a null
   field equals nothing); the prefix does not count. */
ZQRT_API ZQBOOL rtxQNamesEqual(const ZQXMLFullQName* a, const ZQXMLFullQName* b);

/** Writes {namespaceURI}localName (the braces and URI only for a non-empty
   URI), cut to bufsize - 1 bytes and NUL-terminated.  Returns buffer, or
   null for a null buffer, a null qname or a zero bufsize. */
ZQRT_API char* rtxQNameToString(const ZQXMLFullQName* qname, char* buffer,
                                size_t bufsize);

ZQRT_END_DECLS

#endif /* RTXQNAME_H */
