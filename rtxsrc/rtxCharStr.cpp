/*
 * rtxCharStr.cpp - size-limited copying and joining of plain C strings.
 */
#include "rtxCharStr.h"
#include "rtxMemory.h"

#include <string.h>

namespace {

/* Length of s, looking at no more than max bytes (s need not be
   NUL-terminated within them). */
inline size_t boundedLen(const char* s, size_t max)
{
   const void* nul = memchr(s, '\0', max);
   return nul ? (size_t)((const char*)nul - s) : max;
}

} // namespace

char* rtxStrncpy(char* dest, size_t destsize, const char* src, size_t n)
{
   if (dest == 0 || destsize == 0 || destsize < n || src == 0) return 0;
   size_t len = boundedLen(src, n);
   memcpy(dest, src, len);
   if (len >= destsize) {
      dest[destsize - 1] = '\0';
      return 0;
   }
   dest[len] = '\0';
   return dest;
}

char* rtxStrcpy(char* dest, size_t destsize, const char* src)
{
   if (dest == 0 || destsize == 0 || src == 0) return 0;
   return rtxStrncpy(dest, destsize, src, strlen(src));
}

char* rtxStrncat(char* dest, size_t destsize, const char* src, size_t n)
{
   if (dest == 0 || destsize <= n || src == 0 || n == 0) return 0;
   /* A dest without a NUL inside destsize has no room at all. */
   size_t len = boundedLen(dest, destsize);
   if (len >= destsize || destsize - len <= n) return 0;
   return rtxStrncpy(dest + len, destsize - len, src, n) ? dest : 0;
}

char* rtxStrcat(char* dest, size_t destsize, const char* src)
{
   if (dest == 0 || destsize == 0 || src == 0) return 0;
   return rtxStrncat(dest, destsize, src, strlen(src));
}

char* rtxStrdup(ZQCTXT* pctxt, const char* src)
{
   if (src == 0) return 0;
   size_t n = strlen(src) + 1;
   char* copy = (char*)rtxMemHeapAlloc(pctxt, n);
   if (copy != 0) memcpy(copy, src, n);
   return copy;
}

char* rtxStrJoin(char* dest, size_t destsize, const char* str1,
                 const char* str2, const char* str3, const char* str4,
                 const char* str5)
{
   if (dest == 0 || destsize == 0) return dest;
   const char* parts[5] = { str1, str2, str3, str4, str5 };
   size_t pos = 0;
   for (const char* s : parts) {
      if (s == 0) break;
      size_t len = strlen(s);
      if (len >= destsize - pos) break;    /* its end would reach destsize */
      memcpy(dest + pos, s, len);
      pos += len;
   }
   dest[pos] = '\0';
   return dest;
}

char* rtxStrDynJoin(ZQCTXT* pctxt, const char* str1, const char* str2,
                    const char* str3, const char* str4, const char* str5)
{
   if (str1 == 0) return 0;
   const char* parts[5] = { str1, str2, str3, str4, str5 };
   size_t total = 1;
   for (const char* s : parts) {
      if (s == 0) continue;
      size_t len = strlen(s);
      /* The same long text passed several times can exceed a 32-bit size. */
      if (len > (size_t)-1 - total) return 0;
      total += len;
   }
   char* dest = (char*)rtxMemHeapAlloc(pctxt, total);
   if (dest == 0) return 0;
   return rtxStrJoin(dest, total, str1, str2, str3, str4, str5);
}
