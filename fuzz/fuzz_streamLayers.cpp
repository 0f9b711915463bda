// fuzz_streamLayers.cpp - stacks of stream layers driven by the input.
//
// The input is a program of the layer-stack model (tests/support/
// layerStackModel.h): it picks a memory or file stream, read or written,
// stacks buffered, context-buffer and direct-buffer layers on it, and runs
// reads, blocking reads, message-buffer reads, skips, marks with limits,
// resets, position gets and sets, pre-reads, byte and bit-field writes,
// flushes and a close.  Every byte read must be the message's byte at the
// model's position, every byte written must reach the bottom stream in
// order, and every allocation (counted) must be given back.
#include "failalloc.h"
#include "layerStackModel.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static const std::string dir = [] {
      const char* t = getenv("TMPDIR");
      return std::string(t && *t ? t : "/tmp");
   }();
   FailAllocScope counting;
   std::string verdict = zqmodel::runLayerStackProgram(data, size, dir);
   if (!verdict.empty()) {
      fprintf(stderr, "fuzz_streamLayers: %s\n", verdict.c_str());
      abort();
   }
   return 0;
}
