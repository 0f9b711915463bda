/*
 * fuzz_duration.cpp - duration text to milliseconds over arbitrary bytes.
 *
 * The input is given with its own size as the buffer size, so a text
 * without a NUL inside must be refused without a read past it.  Property:
 * a text that parses formats back to a text that parses to the same
 * milliseconds.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   std::vector<char> copy(data, data + size);
   ZQINT32 ms = 12345;
   int st = rtxDurationToMSecs(copy.data(), size, &ms);
   if (st != 0) {
      if (ms != 12345) abort();
      return 0;
   }
   char text[64];
   if (rtxMSecsToDuration(ms, text, sizeof(text)) != 0) abort();
   ZQINT32 back;
   if (rtxDurationToMSecs(text, sizeof(text), &back) != 0 || back != ms) abort();
   return 0;
}
