// bitsTestStreams.h - test streams for the bit coder suites: a reader that
// hands out data in small chunks of varying size (so that every refill is
// partial) and a writer that collects what it is given.  Both are plain
// operation tables on the stream record.
#ifndef BITSTESTSTREAMS_H
#define BITSTESTSTREAMS_H

#include "rtx.h"
#include "rtxStream.h"

#include <cstdint>
#include <vector>

struct TrickleReader {
   std::vector<ZQOCTET> data;
   size_t pos = 0;
   uint32_t rng = 1;       // chooses the chunk sizes
   size_t maxChunk = 13;
};

struct CollectWriter {
   std::vector<ZQOCTET> out;
};

// Attach the test streams to an initialised context; the objects must
// outlive the stream.  Return 0 or a status.
int attachTrickleReader(ZQCTXT* pctxt, TrickleReader* r);
int attachCollectWriter(ZQCTXT* pctxt, CollectWriter* w);

#endif
