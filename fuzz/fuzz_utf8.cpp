// Fuzz harness for the UTF-8 text functions over arbitrary bytes.
//
// Besides running every reader on the input (the sanitizers catch reads past
// the NUL or past a byte count), it checks that the functions agree:
//  - validation succeeds exactly when conversion to units succeeds, and a
//    failure names the byte index of a real offending sequence;
//  - for valid text the character count equals the number of units, and
//    decoding character by character gives the same values;
//  - every decoded value encodes back to a sequence that decodes to it;
//  - the heap conversion gives the same units as the caller-array one;
//  - trimming and tokenising stay inside the text and leave no white space
//    at the edges; the comparisons agree with each other.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "rtx.h"

#define CHECK(cond)                                                       \
   do {                                                                   \
      if (!(cond)) {                                                      \
         fprintf(stderr, "property failed: %s (line %d)\n", #cond, __LINE__); \
         abort();                                                         \
      }                                                                   \
   } while (0)

namespace {

bool isWS(ZQUTF8CHAR b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D); }

ZQCTXT* context() {
   static ZQCTXT ctxt;
   static bool ready = false;
   if (!ready) {
      if (rtxInitContext(&ctxt) != 0) abort();
      ready = true;
   }
   return &ctxt;
}

// The parameter of the newest error record, as a number (-1 if none).
long lastParm(ZQCTXT* pctxt) {
   const ZQRTDListNode* tail = pctxt->errInfo.list.tail;
   if (tail == nullptr || tail->data == nullptr) return -1;
   const ZQRTErrInfo* rec = static_cast<const ZQRTErrInfo*>(tail->data);
   if (rec->parmcnt < 1 || rec->parms[0] == nullptr) return -1;
   return strtol(reinterpret_cast<const char*>(rec->parms[0]), nullptr, 10);
}

void checkConversion(const ZQUTF8CHAR* text, size_t len) {
   ZQCTXT* pctxt = context();
   std::vector<ZQUINT16> units(len + 1);
   int nunits = rtxUTF8ToUnicode(pctxt, text, units.data(), units.size());
   long failIdx = (nunits < 0) ? lastParm(pctxt) : -1;
   rtxErrReset(pctxt);
   int valid = rtxValidateUTF8(pctxt, text);
   CHECK((valid == 0) == (nunits >= 0));
   CHECK(valid == 0 || valid == RTXERR_INVALID_UTF8);
   if (valid < 0) {
      // Both report the same offending lead byte, and it is one.
      CHECK(lastParm(pctxt) == failIdx);
      CHECK(failIdx >= 0 && (size_t)failIdx < len);
      CHECK(rtxErrGetErrorCnt(pctxt) == 1);
   }
   rtxErrReset(pctxt);

   if (nunits >= 0) {
      CHECK(rtxUTF8Len(text) == (ZQSIZE)nunits);
      CHECK(rtxCalcUTF8Len(text, len) == (ZQSIZE)nunits);
      // Too small an array fails with an overflow and writes nothing past it.
      if (nunits > 0) {
         std::vector<ZQUINT16> small((size_t)nunits - 1 + 1);
         CHECK(rtxUTF8ToUnicode(nullptr, text, small.data(), (size_t)nunits - 1) ==
               RTXERR_BUFFER_OVERFLOW);
      }
      // Character by character: the same values; only a last sequence cut
      // short by the NUL fails here (conversion keeps its partial value).
      size_t pos = 0;
      for (int i = 0; i < nunits; i++) {
         int avail = (int)(len - pos);
         int v = rtxUTF8DecodeChar(nullptr, text + pos, &avail);
         ZQUINT32 wcBytes = 0;
         int wc = rtxUTF8CharToWC(text + pos, &wcBytes);
         if (v < 0) {
            CHECK(i == nunits - 1);
            CHECK(wc == -1);
            break;
         }
         CHECK(wc == v && (int)wcBytes == avail);
         CHECK((ZQUINT16)v == units[(size_t)i]);
         // Encode back: same value, shortest size; identical bytes unless
         // the input used an overlong form.
         ZQOCTET enc[6];
         int n = rtxUTF8EncodeChar((ZQUINT32)v, enc, sizeof enc);
         CHECK(n == rtxUTF8CharSize((ZQUINT32)v) && n <= avail);
         int encAvail = n;
         CHECK(rtxUTF8DecodeChar(nullptr, enc, &encAvail) == v && encAvail == n);
         if (n == avail) CHECK(memcmp(enc, text + pos, (size_t)n) == 0);
         // Search finds this character at or before its position.
         const ZQUTF8CHAR* found = rtxUTF8StrChr(text, (ZQUINT32)v);
         CHECK(found != nullptr && found <= text + pos);
         pos += (size_t)avail;
      }

      const ZQUINT16* dyn = nullptr;
      ZQUINT32 ndyn = 0;
      CHECK(rtxUTF8ToDynUniStr(pctxt, text, &dyn, &ndyn) == 0);
      CHECK(ndyn == (ZQUINT32)nunits);
      CHECK(ndyn == 0 || memcmp(dyn, units.data(), ndyn * sizeof(ZQUINT16)) == 0);
   }
   else {
      const ZQUINT16* dyn = reinterpret_cast<const ZQUINT16*>(1);
      ZQUINT32 ndyn = 5;
      CHECK(rtxUTF8ToDynUniStr(pctxt, text, &dyn, &ndyn) == RTXERR_INVALID_UTF8);
      CHECK(dyn == nullptr && ndyn == 0);
      CHECK(lastParm(pctxt) == failIdx);
   }
   rtxErrReset(pctxt);
   rtxMemReset(pctxt);
}

void checkTrimAndTokens(size_t size, const ZQUTF8CHAR* text, size_t len) {
   const ZQUTF8CHAR* start = nullptr;
   int n = rtxUTF8RemoveWhiteSpace(text, size, &start);
   CHECK(n >= 0 && start >= text && start + n <= text + size);
   if (n > 0) CHECK(!isWS(start[0]) && !isWS(start[n - 1]));
   for (const ZQUTF8CHAR* q = text; q < start; q++) CHECK(isWS(*q));
   for (const ZQUTF8CHAR* q = start + n; q < text + size; q++) CHECK(isWS(*q));

   std::vector<ZQUTF8CHAR> copy(text, text + len + 1);
   ZQUTF8CHAR* p = copy.data();
   ZQUTF8CHAR* end = copy.data() + len;
   size_t tokenBytes = 0;
   for (;;) {
      ZQUTF8CHAR* next = nullptr;
      ZQUTF8CHAR* tok = rtxUTF8StrNextTok(p, &next);
      CHECK(next != nullptr && next <= end);
      if (tok == nullptr) break;
      size_t tlen = strlen(reinterpret_cast<char*>(tok));
      CHECK(tlen > 0 && tok >= p && tok + tlen <= end);
      for (size_t i = 0; i < tlen; i++) CHECK(!isWS(tok[i]));
      tokenBytes += tlen;
      CHECK(next > p);
      p = next;
   }
   size_t nonWS = 0;
   for (size_t i = 0; i < len; i++) nonWS += isWS(text[i]) ? 0 : 1;
   CHECK(tokenBytes == nonWS);
}

void checkCompare(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b, size_t n) {
   int c = rtxUTF8Strcmp(a, b);
   CHECK(c >= -1 && c <= 1);
   CHECK(rtxUTF8Strcmp(b, a) == -c);
   CHECK((c == 0) == (rtxUTF8StrEqual(a, b) != 0));
   int big = rtxUTF8Strncmp(a, b, (size_t)-1);
   CHECK((big > 0) == (c > 0) && (big < 0) == (c < 0));
   if (n > 0) CHECK((rtxUTF8Strncmp(a, b, n) == 0) == (rtxUTF8StrnEqual(a, b, n) != 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
   // An exact-size NUL-terminated copy: any read past the NUL is caught.
   ZQUTF8CHAR* text = static_cast<ZQUTF8CHAR*>(malloc(size + 1));
   if (text == nullptr) return 0;
   memcpy(text, data, size);
   text[size] = 0;
   size_t len = strlen(reinterpret_cast<char*>(text));

   checkConversion(text, len);

   // Raw readers over the byte count, NULs included.
   (void)rtxCalcUTF8Len(data, size);
   for (size_t i = 0; i < size && i < 64; i++) {
      int avail = (int)(size - i);
      int v = rtxUTF8DecodeChar(nullptr, data + i, &avail);
      CHECK(v < 0 ? v == RTXERR_INVALID_UTF8 : (avail >= 1 && (size_t)avail <= size - i));
      ZQUINT32 nb = 0;
      (void)rtxUTF8CharToWC(text + i, &nb);
      CHECK(nb <= 6);
   }
   checkTrimAndTokens(size, text, len);

   // Compare the two halves of the input; an encode of a value taken from it.
   size_t half = size / 2;
   ZQUTF8CHAR* a = static_cast<ZQUTF8CHAR*>(malloc(half + 1));
   ZQUTF8CHAR* b = static_cast<ZQUTF8CHAR*>(malloc(size - half + 1));
   if (a != nullptr && b != nullptr) {
      memcpy(a, data, half);
      a[half] = 0;
      memcpy(b, data + half, size - half);
      b[size - half] = 0;
      checkCompare(a, b, size > 0 ? data[0] % 8 : 0);
      checkCompare(a, a, half + 1);
   }
   free(a);
   free(b);
   if (size >= 4) {
      ZQUINT32 v;
      memcpy(&v, data, 4);
      ZQOCTET enc[6];
      int n = rtxUTF8EncodeChar(v, enc, sizeof enc);
      if (v > 0x7FFFFFFFU) CHECK(n == -1);
      else {
         int avail = n;
         CHECK(n == rtxUTF8CharSize(v) && rtxUTF8DecodeChar(nullptr, enc, &avail) == (int)v);
      }
   }

   ZQCTXT* pctxt = context();
   ZQUTF8CHAR* joined = rtxUTF8StrJoin(pctxt, text, text, nullptr, text, nullptr);
   CHECK((joined == nullptr) == (len == 0));
   if (joined != nullptr) CHECK(strlen(reinterpret_cast<char*>(joined)) == 3 * len);
   ZQUTF8CHAR* dup = rtxUTF8Strndup(pctxt, data, size);
   CHECK(dup != nullptr && memcmp(dup, data, size) == 0 && dup[size] == 0);
   CHECK(rtxUTF8StrRefOrDup(pctxt, dup) == dup);
   (void)rtxUTF8StrHash(text);
   rtxMemReset(pctxt);
   free(text);
   return 0;
}
