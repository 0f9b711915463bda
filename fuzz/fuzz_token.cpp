/*
 * fuzz_token.cpp - both tokenizers over arbitrary text and delimiter sets.
 *
 * Input: the first byte gives the number of delimiters (1 to 4), the next
 * bytes are the delimiters, the rest is the text.  Both tokenizers are
 * checked against a plain split of the text: the Const form with
 * lastTokenAtEnd gives every token, without it every token but an
 * unterminated last one, and the cutting form the same as the latter.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 2) return 0;
   size_t ndelims = 1 + data[0] % 4;
   if (size < 1 + ndelims) return 0;
   std::string delims((const char*)data + 1, ndelims);
   std::string text((const char*)data + 1 + ndelims, size - 1 - ndelims);

   /* The model. */
   std::vector<std::string> all;
   bool lastTerminated = true;
   size_t i = 0;
   while (i < text.size()) {
      if (delims.find(text[i]) != std::string::npos) { i++; continue; }
      size_t j = i;
      while (j < text.size() && delims.find(text[j]) == std::string::npos) j++;
      all.push_back(text.substr(i, j - i));
      lastTerminated = j < text.size();
      i = j;
   }
   std::vector<std::string> terminated = all;
   if (!lastTerminated && !terminated.empty()) terminated.pop_back();

   for (int atEnd = 0; atEnd < 2; atEnd++) {
      std::vector<std::string> got;
      ZQRTTokenCtxt tc;
      ZQSIZE len;
      for (const char* t = rtxTokGetFirstConst(&tc, text.data(), (ZQSIZE)text.size(),
                                               delims.data(), (ZQSIZE)ndelims, &len, (ZQBOOL)atEnd);
           t != nullptr; t = rtxTokGetNextConst(&tc, &len)) {
         if (t < text.data() || t + len > text.data() + text.size()) abort();
         got.push_back(std::string(t, len));
      }
      if (got != (atEnd ? all : terminated)) abort();
   }

   std::vector<char> buf(text.begin(), text.end());
   std::vector<std::string> got;
   ZQRTTokenCtxt tc;
   for (char* t = rtxTokGetFirst(&tc, buf.data(), (ZQSIZE)buf.size(), delims.data(), (ZQSIZE)ndelims);
        t != nullptr; t = rtxTokGetNext(&tc)) {
      if (t < buf.data() || t + tc.lastTokenSize >= buf.data() + buf.size()) abort();
      if (t[tc.lastTokenSize] != '\0') abort();
      got.push_back(std::string(t, tc.lastTokenSize));
   }
   if (got != terminated) abort();
   return 0;
}
