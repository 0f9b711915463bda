/*
 * rtxUTF8Priv.h - internal: the bodies of the text hash and text equality,
 * shared by the exported functions and by the hash map, which runs them in
 * line when a map was set up with them.
 */
#ifndef RTXUTF8PRIV_H
#define RTXUTF8PRIV_H

#include "rtxCommon.h"

#include <string.h>

/* hash = hash * 33 + byte over the text, from 5381; 5381 for null. */
inline ZQUINT32 rtxiUTF8StrHash(const ZQUTF8CHAR* text)
{
   ZQUINT32 hash = 5381;
   if (text != nullptr) {
      for (const ZQUTF8CHAR* p = text; *p != 0; p++) hash = hash * 33 + *p;
   }
   return hash;
}

/* Equal texts; a null text equals nothing, not even another null. */
inline bool rtxiUTF8StrEqual(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b)
{
   return a != nullptr && b != nullptr && strcmp((const char*)a, (const char*)b) == 0;
}

#endif /* RTXUTF8PRIV_H */
