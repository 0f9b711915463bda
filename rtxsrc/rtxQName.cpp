/*
 * rtxQName.cpp - qualified XML names.
 */
#include "rtxQName.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"

#include <string.h>

namespace {

/* A record whose string copy failed (a null field where a string was
   given) would silently lose a name: it is given back whole instead. */
ZQXMLFullQName* completeOrFree(ZQCTXT* pctxt, ZQXMLFullQName* qname,
                               const ZQUTF8CHAR* uri, const ZQUTF8CHAR* prefix,
                               const ZQUTF8CHAR* local)
{
   // A null field counts as a failure only where the source string was not null, so names without
   // a prefix or namespace pass.
   if ((uri == 0 || qname->namespaceURI != 0) && (prefix == 0 || qname->prefix != 0) &&
       (local == 0 || qname->localName != 0))
      return qname;
   // The strings go first, as their pointers live in the record. FALSE makes rtxQNameFreeMem leave
   // the record alone, so it is freed once, on the next line.
   rtxQNameFreeMem(pctxt, qname, FALSE);
   rtxMemHeapFreePtr(pctxt, qname);
   return 0;
}

} // namespace

ZQXMLFullQName* rtxNewFullQName(ZQCTXT* pctxt, const ZQUTF8CHAR* localName,
                                const ZQUTF8CHAR* prefix,
                                const ZQUTF8CHAR* namespaceURI)
{
   ZQXMLFullQName* qname = rtxMemAllocType(pctxt, ZQXMLFullQName);
   if (qname == 0) return 0;
   // All three fields are assigned before the check, so the cleanup never reads an unset pointer.
   // Mind the argument order: completeOrFree takes the URI first, this function the local name.
   qname->namespaceURI = rtxUTF8StrRefOrDup(pctxt, namespaceURI);
   qname->prefix = rtxUTF8StrRefOrDup(pctxt, prefix);
   qname->localName = rtxUTF8StrRefOrDup(pctxt, localName);
   return completeOrFree(pctxt, qname, namespaceURI, prefix, localName);
}

// Returns either a full copy or null; a partly copied name is given back by completeOrFree. A null
// source also gives null.
ZQXMLFullQName* rtxNewFullQNameDeepCopy(ZQCTXT* pctxt, const ZQXMLFullQName* qname)
{
   if (qname == 0) return 0;
   ZQXMLFullQName* copy = rtxMemAllocType(pctxt, ZQXMLFullQName);
   if (copy == 0) return 0;
   copy->namespaceURI = rtxUTF8Strdup(pctxt, qname->namespaceURI);
   copy->prefix = rtxUTF8Strdup(pctxt, qname->prefix);
   copy->localName = rtxUTF8Strdup(pctxt, qname->localName);
   return completeOrFree(pctxt, copy, qname->namespaceURI, qname->prefix,
                         qname->localName);
}

void rtxQNameDeepCopy(ZQCTXT* pctxt, ZQXMLFullQName* dest, const ZQXMLFullQName* src)
{
   // The old strings of dest are overwritten, not freed, so a dest that owns strings must be
   // emptied beforehand.
   if (dest == 0 || src == 0) return;
   dest->namespaceURI = rtxUTF8Strdup(pctxt, src->namespaceURI);
   dest->prefix = rtxUTF8Strdup(pctxt, src->prefix);
   dest->localName = rtxUTF8Strdup(pctxt, src->localName);
}

void rtxQNameFreeMem(ZQCTXT* pctxt, ZQXMLFullQName* qname, ZQBOOL refCounted)
{
   if (qname == 0) return;
   /* The last unreference gives the record back: read the fields first. */
   void* strings[3] = { (void*)qname->namespaceURI, (void*)qname->prefix,
                        (void*)qname->localName };
   // While other references remain, the strings are still in use and nothing more is freed.
   // Without refCounted the strings are freed at once, and the record itself stays with the
   // caller.
   if (refCounted && rtxMemHeapAutoPtrUnref(pctxt, qname) != 0) return;
   for (void* s : strings)
      if (s != 0) rtxMemHeapFreePtr(pctxt, s);
}

// The prefix is left out, as in rtxQNamesEqual, so names differing only in prefix hash alike. A
// null and an empty namespace both add nothing.
ZQUINT32 rtxQNameHash(const ZQXMLFullQName* qname)
{
   if (qname == 0) return 0;
   ZQUINT32 hash = rtxUTF8StrHash(qname->localName);
   if (qname->namespaceURI != 0 && qname->namespaceURI[0] != 0)
      hash += rtxUTF8StrHash(qname->namespaceURI);
   return hash;
}

ZQBOOL rtxQNamesEqual(const ZQXMLFullQName* a, const ZQXMLFullQName* b)
{
   // The identity test also makes two null names equal; a single null then equals nothing.
   if (a == b) return 1;
   if (a == 0 || b == 0) return 0;
   return rtxUTF8StrEqual(a->namespaceURI, b->namespaceURI) &&
          rtxUTF8StrEqual(a->localName, b->localName);
}

char* rtxQNameToString(const ZQXMLFullQName* qname, char* buffer, size_t bufsize)
{
   if (bufsize == 0 || buffer == 0 || qname == 0) return 0;
   size_t pos = 0;
   /* Appends what fits of s, keeping the last byte for the NUL. */
   auto put = [&](const char* s) {
      if (s == 0) return;
      // pos never passes bufsize - 1, so room cannot wrap below zero. With bufsize 10, URI urn:a
      // and local name item, the braces and URI take 7 bytes, 2 remain, and the result is
      // {urn:a}it.
      size_t len = strlen(s), room = bufsize - 1 - pos;
      if (len > room) len = room;
      memcpy(buffer + pos, s, len);
      pos += len;
   };
   const char* uri = (const char*)qname->namespaceURI;
   // A null or empty namespace leaves out the braces too, giving just the local name.
   if (uri != 0 && uri[0] != 0) {
      put("{");
      put(uri);
      put("}");
   }
   put((const char*)qname->localName);
   buffer[pos] = '\0';
   return buffer;
}
