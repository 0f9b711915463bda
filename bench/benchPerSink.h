/*
 * benchPerSink.h - asn1c's PER output for the benches: asn1c writes through
 * a 32-byte staging area and a flush callback; the callback appends to a
 * flat buffer, as a user collecting the output would, and fails when the
 * buffer is full.  Include after per_support.h.
 */
#ifndef ZQRT_BENCH_PERSINK_H
#define ZQRT_BENCH_PERSINK_H

#include <string.h>

#include <vector>

struct PerSink {
   std::vector<uint8_t> out;
   size_t used = 0;
   asn_per_outp_t po;
   explicit PerSink(size_t capacity) : out(capacity) {}
   static int flush(const void* data, size_t size, void* key)
   {
      PerSink* s = static_cast<PerSink*>(key);
      if (size > s->out.size() - s->used) return -1;
      memcpy(s->out.data() + s->used, data, size);
      s->used += size;
      return 0;
   }
   /* Starts again, lead bits into the first byte. */
   void rewind(unsigned lead = 0)
   {
      used = 0;
      memset(&po, 0, sizeof po);
      po.buffer = po.tmpspace;
      po.nbits = 8 * sizeof po.tmpspace;
      po.outper = flush;
      po.op_key = this;
      if (lead) per_put_few_bits(&po, 0, (int)lead);
   }
   /* Writes out the staged bytes, a partial last byte included; returns
      the bytes written in all. */
   size_t finish()
   {
      size_t bits = (size_t)(po.buffer - po.tmpspace) * 8 + po.nboff;
      flush(po.tmpspace, (bits + 7) / 8, this);
      return used;
   }
};

#endif
