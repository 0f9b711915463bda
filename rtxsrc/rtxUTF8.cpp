// rtxUTF8.cpp - UTF-8 text: measuring, validation, decoding and encoding,
// copies, comparison, search, trimming, tokens and the string hash.
//
// Every reader here stops at the terminating NUL or at the byte count it
// was given: a sequence whose lead byte announces more bytes than remain is
// never completed by reading beyond the end.  Values are not range-checked
// (overlong forms, surrogates and values past U+10FFFF pass as they are).
#define RTX_MODULE "rtxsrc/rtxUTF8"

#include "rtxUTF8.h"
#include "rtxUTF8Priv.h"
#include "rtxCharClassPriv.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

namespace {

// Continuation bytes announced by each lead byte, -1 for a byte that
// cannot lead (10xxxxxx, 0xFE, 0xFF).
struct TrailTable {
   signed char n[256];
   constexpr TrailTable() : n() {
      for (int b = 0; b < 256; b++) {
         n[b] = (b < 0x80) ? 0 : (b < 0xC0) ? -1 : (b < 0xE0) ? 1 : (b < 0xF0) ? 2
              : (b < 0xF8) ? 3 : (b < 0xFC) ? 4 : (b < 0xFE) ? 5 : -1;
      }
   }
};
constexpr TrailTable kTrail;

inline int trailCount(ZQUTF8CHAR b) { return kTrail.n[b]; }

// Value bits a lead byte keeps, by its continuation count.
const ZQUTF8CHAR kLeadBits[6] = { 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01 };

inline bool isContinuation(ZQUTF8CHAR b) { return (b & 0xC0) == 0x80; }

const uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t load64(const ZQUTF8CHAR* p) {
   uint64_t w;
   memcpy(&w, p, sizeof w);
   return w;
}

// Number of bytes below 0x80 at the start of the 8 bytes at p.
inline size_t asciiPrefix(const ZQUTF8CHAR* p) {
   uint64_t high = load64(p) & kHighBits;
   if (high == 0) return 8;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
   return (size_t)__builtin_clzll(high) / 8;
#else
   return (size_t)__builtin_ctzll(high) / 8;
#endif
}

// An invalid sequence at byte index idx: the index is the record's parameter.
int invalidAt(ZQCTXT* pctxt, size_t idx, int line) {
   if (pctxt == nullptr) return RTXERR_INVALID_UTF8;
   rtxErrAddUIntParm(pctxt, (ZQUINT32)idx);
   return rtxErrSetNewData(pctxt, RTXERR_INVALID_UTF8, RTX_MODULE, line);
}

// Validation without storing: returns len when the first len bytes are
// valid text, else the byte index of the first invalid sequence.  Same rules
// as the conversion loop, with the common 2- and 3-byte forms unrolled.
size_t scanInvalid(const ZQUTF8CHAR* text, size_t len) {
   size_t i = 0;
   while (i < len) {
      ZQUTF8CHAR lead = text[i];
      if (lead < 0x80) {
         // A word with no byte >= 0x80 is eight one-byte sequences; it lies
         // before the NUL because i + 8 <= len.
         i++;
         if (len - i >= 8 && text[i] < 0x80) {
            size_t run = asciiPrefix(text + i);
            i += run;
            if (run == 8) {
               while (len - i >= 32 &&
                      ((load64(text + i) | load64(text + i + 8) | load64(text + i + 16) |
                        load64(text + i + 24)) & kHighBits) == 0) {
                  i += 32;
               }
            }
         }
         continue;
      }
      // The common 2- and 3-byte forms, when the whole sequence is there.
      if (lead < 0xE0) {
         if (lead < 0xC0) return i;
         if (len - i > 1) {
            if (!isContinuation(text[i + 1])) return i;
            i += 2;
            // Runs of 2-byte characters (Latin, Greek, Cyrillic...) stay here.
            while (len - i > 1 && (text[i] & 0xE0) == 0xC0 && isContinuation(text[i + 1])) i += 2;
            continue;
         }
      }
      else if (lead < 0xF0 && len - i > 2) {
         ZQUTF8CHAR c1 = text[i + 1], c2 = text[i + 2];
         if (((c1 & c2) & 0x80) == 0 || ((c1 | c2) & 0x40) != 0) return i;
         i += 3;
         continue;
      }
      int trail = trailCount(lead);
      if (trail < 0) return i;
      // Longer forms, and any sequence cut short by the NUL (accepted).
      size_t end = i + 1 + (size_t)trail;
      if (end > len) end = len;
      for (size_t k = i + 1; k < end; k++) {
         if (!isContinuation(text[k])) return i;
      }
      i = end;
   }
   return len;
}

} // namespace

extern "C" {

/* ---- measuring ---- */

ZQSIZE rtxUTF8LenBytes(const ZQUTF8CHAR* text) {
   return (text != nullptr) ? (ZQSIZE)strlen((const char*)text) : 0;
}

ZQSIZE rtxCalcUTF8Len(const ZQUTF8CHAR* text, size_t nbytes) {
   if (text == nullptr) return 0;
   size_t i = 0;
   size_t count = 0;
   while (i < nbytes) {
      // ASCII bytes are one-byte sequences: take the run at the start of the
      // next word at once (the word lies inside the count: i + 8 <= nbytes).
      if (text[i] < 0x80 && nbytes - i >= 8) {
         size_t run = asciiPrefix(text + i);
         i += run;
         count += run;
         if (run == 8) {
            size_t start = i;
            while (nbytes - i >= 32 &&
                   ((load64(text + i) | load64(text + i + 8) | load64(text + i + 16) |
                     load64(text + i + 24)) & kHighBits) == 0) {
               i += 32;
            }
            count += i - start;
         }
         continue;
      }
      int trail = trailCount(text[i]);
      if (trail < 0) return 0;
      count++;
      i += (size_t)trail + 1;
   }
   return (ZQSIZE)count;
}

ZQSIZE rtxUTF8Len(const ZQUTF8CHAR* text) {
   if (text == nullptr) return 0;
   return rtxCalcUTF8Len(text, strlen((const char*)text));
}

int rtxUTF8CharSize(ZQUINT32 value) {
   if (value < 0x80) return 1;
   if (value < 0x800) return 2;
   if (value < 0x10000) return 3;
   if (value < 0x200000) return 4;
   if (value < 0x4000000) return 5;
   return 6;
}

/* ---- single characters ---- */

int rtxUTF8EncodeChar(ZQUINT32 value, ZQOCTET* buffer, size_t bufsize) {
   // Six bytes carry 31 bits; a larger value has no encoding (its lead byte
   // would come out as 0xFE or 0xFF).
   if (buffer == nullptr || value > 0x7FFFFFFFU) return -1;
   static const ZQOCTET kMark[7] = { 0, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC };
   int size = rtxUTF8CharSize(value);
   if (bufsize < (size_t)size) return -1;
   for (int i = size - 1; i > 0; i--) {
      buffer[i] = (ZQOCTET)(0x80 | (value & 0x3F));
      value >>= 6;
   }
   buffer[0] = (ZQOCTET)(kMark[size] | value);
   return size;
}

int rtxUTF8DecodeChar(ZQCTXT* pctxt, const ZQUTF8CHAR* text, int* psize) {
   if (text == nullptr || psize == nullptr) {
      return (pctxt != nullptr) ? LOG_RTERRNEW(pctxt, RTXERR_INVALID_UTF8) : RTXERR_INVALID_UTF8;
   }
   ZQUTF8CHAR lead = text[0];
   int trail = trailCount(lead);
   if (trail == 0) {
      *psize = 1;
      return lead;
   }
   // The size is checked before any continuation byte is read.
   if (trail < 0 || *psize < trail + 1) return invalidAt(pctxt, 0, __LINE__);
   ZQUINT32 value = lead & kLeadBits[trail];
   for (int i = 1; i <= trail; i++) {
      if (!isContinuation(text[i])) return invalidAt(pctxt, 0, __LINE__);
      value = (value << 6) | (text[i] & 0x3F);
   }
   *psize = trail + 1;
   return (int)value;
}

int rtxUTF8CharToWC(const ZQUTF8CHAR* text, ZQUINT32* pnbytes) {
   if (pnbytes != nullptr) *pnbytes = 0;
   if (text == nullptr) return -1;
   int trail = trailCount(text[0]);
   if (trail < 0) return -1;
   ZQUINT32 value = text[0] & kLeadBits[trail];
   // The NUL is no continuation byte, so the loop never passes it.
   for (int i = 1; i <= trail; i++) {
      if (!isContinuation(text[i])) return -1;
      value = (value << 6) | (text[i] & 0x3F);
   }
   if (pnbytes != nullptr) *pnbytes = (ZQUINT32)trail + 1;
   return (int)value;
}

/* ---- whole strings ---- */

int rtxUTF8ToUnicode(ZQCTXT* pctxt, const ZQUTF8CHAR* text, ZQUINT16* units, size_t nunits) {
   if (text == nullptr) {
      return (pctxt != nullptr) ? LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM) : RTXERR_INVALID_PARAM;
   }
   const size_t len = strlen((const char*)text);
   if (units == nullptr) {
      size_t bad = scanInvalid(text, len);
      return (bad < len) ? invalidAt(pctxt, bad, __LINE__) : 0;
   }
   size_t i = 0;
   size_t n = 0;
   while (i < len) {
      if (n >= nunits) {
         return (pctxt != nullptr) ? LOG_RTERRNEW(pctxt, RTXERR_BUFFER_OVERFLOW)
                                   : RTXERR_BUFFER_OVERFLOW;
      }
      ZQUTF8CHAR lead = text[i];
      if (lead < 0x80) {
         // ASCII fast path: bytes below 0x80 are one-byte sequences, and a
         // word at i lies before the NUL because i + 8 <= len.
         if (len - i >= 8) {
            size_t run = asciiPrefix(text + i);
            if (run > nunits - n) run = nunits - n;
            for (size_t k = 0; k < run; k++) units[n + k] = text[i + k];
            i += run;
            n += run;
            continue;
         }
         units[n] = lead;
         i++;
         n++;
         continue;
      }
      const size_t leadIdx = i;
      int trail = trailCount(lead);
      if (trail < 0) return invalidAt(pctxt, leadIdx, __LINE__);
      ZQUINT32 value = lead & kLeadBits[trail];
      // A sequence cut short by the NUL keeps the bits it has.
      size_t end = i + 1 + (size_t)trail;
      if (end > len) end = len;
      for (i++; i < end; i++) {
         if (!isContinuation(text[i])) return invalidAt(pctxt, leadIdx, __LINE__);
         value = (value << 6) | (text[i] & 0x3F);
      }
      units[n] = (ZQUINT16)value;
      n++;
   }
   return (n > (size_t)INT_MAX) ? INT_MAX : (int)n;
}

int rtxValidateUTF8(ZQCTXT* pctxt, const ZQUTF8CHAR* text) {
   return rtxUTF8ToUnicode(pctxt, text, nullptr, 0);
}

/* ---- copies ---- */

ZQUTF8CHAR* rtxUTF8Strdup(ZQCTXT* pctxt, const ZQUTF8CHAR* text) {
   if (text == nullptr || pctxt == nullptr) return nullptr;
   size_t nbytes = strlen((const char*)text) + 1;
   ZQUTF8CHAR* pCopy = (ZQUTF8CHAR*)rtxMemAlloc(pctxt, nbytes);
   if (pCopy != nullptr) memcpy(pCopy, text, nbytes);
   return pCopy;
}

ZQUTF8CHAR* rtxUTF8Strndup(ZQCTXT* pctxt, const ZQUTF8CHAR* text, size_t nbytes) {
   if (text == nullptr || pctxt == nullptr || nbytes == SIZE_MAX) return nullptr;
   ZQUTF8CHAR* pCopy = (ZQUTF8CHAR*)rtxMemAlloc(pctxt, nbytes + 1);
   if (pCopy != nullptr) {
      memcpy(pCopy, text, nbytes);
      pCopy[nbytes] = 0;
   }
   return pCopy;
}

const ZQUTF8CHAR* rtxUTF8StrRefOrDup(ZQCTXT* pctxt, const ZQUTF8CHAR* text) {
   if (text == nullptr || pctxt == nullptr) return nullptr;
   if (rtxMemHeapCheckPtr(pctxt, text) &&
       rtxMemHeapAutoPtrRef(pctxt, (void*)text) != nullptr) {
      return text;
   }
   return rtxUTF8Strdup(pctxt, text);
}

ZQUTF8CHAR* rtxUTF8Strncpy(ZQUTF8CHAR* dest, size_t destsize, const ZQUTF8CHAR* src,
                           size_t nbytes) {
   if (dest == nullptr || destsize <= nbytes || src == nullptr) return nullptr;
   memmove(dest, src, nbytes);
   dest[nbytes] = 0;
   return dest;
}

ZQUTF8CHAR* rtxUTF8Strcpy(ZQUTF8CHAR* dest, size_t destsize, const ZQUTF8CHAR* src) {
   if (dest == nullptr || destsize == 0 || src == nullptr) return nullptr;
   return rtxUTF8Strncpy(dest, destsize, src, strlen((const char*)src));
}

ZQUTF8CHAR* rtxUTF8StrJoin(ZQCTXT* pctxt, const ZQUTF8CHAR* s1, const ZQUTF8CHAR* s2,
                           const ZQUTF8CHAR* s3, const ZQUTF8CHAR* s4,
                           const ZQUTF8CHAR* s5) {
   const ZQUTF8CHAR* parts[5] = { s1, s2, s3, s4, s5 };
   size_t total = 0;
   for (const ZQUTF8CHAR* s : parts) {
      size_t len = (s != nullptr) ? strlen((const char*)s) : 0;
      if (len >= SIZE_MAX - total) return nullptr; // the same text repeated can wrap
      total += len;
   }
   if (total == 0 || pctxt == nullptr) return nullptr;
   ZQUTF8CHAR* pJoined = (ZQUTF8CHAR*)rtxMemAlloc(pctxt, total + 1);
   if (pJoined == nullptr) return nullptr;
   size_t pos = 0;
   for (const ZQUTF8CHAR* s : parts) {
      if (s == nullptr) continue;
      rtxUTF8Strcpy(pJoined + pos, total + 1 - pos, s);
      pos += strlen((const char*)pJoined + pos);
   }
   pJoined[total] = 0;
   return pJoined;
}

/* ---- comparison and search ---- */

ZQBOOL rtxUTF8StrEqual(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) {
   return rtxiUTF8StrEqual(a, b) ? TRUE : FALSE;
}

ZQBOOL rtxUTF8StrnEqual(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b, size_t n) {
   if (n == 0 || a == nullptr || b == nullptr) return FALSE;
   for (size_t i = 0; i < n; i++) {
      if (a[i] != b[i]) return FALSE;
      if (a[i] == 0) break;
   }
   return TRUE;
}

int rtxUTF8Strcmp(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) {
   if (a == nullptr) return (b == nullptr) ? 0 : -1;
   if (b == nullptr) return 1;
   int d = strcmp((const char*)a, (const char*)b);
   return (d < 0) ? -1 : (d > 0) ? 1 : 0;
}

int rtxUTF8Strncmp(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b, size_t n) {
   if (n == 0) return 0;
   if (a == nullptr || b == nullptr) return rtxUTF8Strcmp(a, b);
   size_t i = 0;
   while (i < n - 1 && a[i] == b[i] && a[i] != 0) i++;
   return (int)a[i] - (int)b[i];
}

const ZQUTF8CHAR* rtxUTF8StrChr(const ZQUTF8CHAR* text, ZQUINT32 value) {
   if (text == nullptr) return nullptr;
   // The i-th decode starts at the i-th lead byte that the count saw, so no
   // decode starts at or beyond the NUL; a sequence cut short fails on it.
   ZQSIZE nchars = rtxUTF8Len(text);
   const ZQUTF8CHAR* p = text;
   for (ZQSIZE i = 0; i < nchars; i++) {
      int size = 0x7FFFFFFF;
      int c = rtxUTF8DecodeChar(nullptr, p, &size);
      if (c < 0) return nullptr;
      if ((ZQUINT32)c == value) return p;
      p += size;
   }
   return nullptr;
}

/* ---- trimming and tokens ---- */

int rtxUTF8RemoveWhiteSpace(const ZQUTF8CHAR* text, size_t nbytes, const ZQUTF8CHAR** pstart) {
   if (text == nullptr || pstart == nullptr) return RTXERR_INVALID_PARAM;
   size_t start = 0;
   while (start < nbytes && rtxiIsWhiteSpace(text[start])) start++;
   size_t end = nbytes;
   while (end > start && rtxiIsWhiteSpace(text[end - 1])) end--;
   if (end - start > (size_t)INT_MAX) return RTXERR_TOO_BIG;
   *pstart = text + start;
   return (int)(end - start);
}

ZQUTF8CHAR* rtxUTF8StrNextTok(ZQUTF8CHAR* text, ZQUTF8CHAR** pnext) {
   if (text == nullptr) return nullptr;
   ZQUTF8CHAR* p = text;
   while (rtxiIsWhiteSpace(*p)) p++;
   if (*p == 0) {
      if (pnext != nullptr) *pnext = p;
      return nullptr;
   }
   ZQUTF8CHAR* token = p;
   while (*p != 0 && !rtxiIsWhiteSpace(*p)) p++;
   // A token ending at the text's end leaves *pnext on the NUL, where the
   // next call finds nothing; otherwise the white-space byte ends the token.
   if (*p != 0) *p++ = 0;
   if (pnext != nullptr) *pnext = p;
   return token;
}

/* ---- hashing ---- */

ZQUINT32 rtxUTF8StrHash(const ZQUTF8CHAR* text) {
   return rtxiUTF8StrHash(text);
}

} // extern "C"
