// Hex dumps over arbitrary bytes, unit widths, buffer sizes and start
// indexes: the buffer variant must stay inside its buffer and, when it
// succeeds, append exactly what the file variant writes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "rtx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
   if (size < 4) return 0;
   static const int kUnits[] = {1, 2, 4, 8, 3, 0, 16, -1};
   int bpu = kUnits[in[0] & 7];
   ZQSIZE bufSize = static_cast<ZQSIZE>(((in[1] << 8) | in[2]) & 0x3ff);
   ZQSIZE index = in[3];
   const ZQOCTET* data = in + 4;
   ZQSIZE numocts = static_cast<ZQSIZE>(size - 4);

   /* The file variant's text, for comparison. */
   char* fileText = nullptr;
   size_t fileLen = 0;
   FILE* fp = open_memstream(&fileText, &fileLen);
   if (fp == nullptr) return 0;
   int fileResult = rtxHexDumpToFileEx(fp, data, numocts, bpu);
   fclose(fp);
   if (fileResult == RTXERR_INVALID_PARAM && fileLen != 0) abort();

   /* A buffer of exactly bufSize bytes holding a text of length index. */
   char* buf = static_cast<char*>(malloc(bufSize > 0 ? bufSize : 1));
   if (index < bufSize) {
      memset(buf, 'p', index);
      buf[index] = '\0';
   }
   int len = rtxHexDumpToStringEx(data, numocts, buf, index, bufSize, bpu);
   if (len > 0) {
      if (static_cast<ZQSIZE>(len) >= bufSize || strlen(buf) != static_cast<size_t>(len)) abort();
      if (std::string(buf + index, len - index) != std::string(fileText, fileLen)) abort();
   }
   else if (len == -1 && index < bufSize) {
      /* What was appended is a whole-line prefix of the file variant's. */
      size_t got = strlen(buf) - index;
      if (got > fileLen || memcmp(buf + index, fileText, got) != 0) abort();
      if (got > 0 && buf[index + got - 1] != '\n') abort();
   }
   free(buf);
   free(fileText);

   /* Wide white-space trim over the same bytes. */
   ZQRTMEMBUF mb;
   rtxMemBufInitBuffer(nullptr, &mb, const_cast<ZQOCTET*>(data), numocts, 0);
   mb.usedcnt = numocts;
   ZQSIZE left = rtxMemBufTrimW(&mb);
   if (left > numocts || mb.startidx > mb.usedcnt || mb.usedcnt > numocts) abort();
   return 0;
}
