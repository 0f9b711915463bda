/*
 * bench_fieldmix.cpp - a generated codec's bit fields, beside asn1c's
 * per_support.
 *
 * The message type is the 160 descriptors of benchFieldMix.h (written by
 * genFieldMix.py, drawn once with a fixed seed): optional groups announced
 * by a presence bit, a UPER-like width mix with about a third single bits,
 * octet strings of 0..40 bytes after a 6- or 8-bit length at whatever bit
 * position the stream is at, each message ending on an octet boundary.
 * Messages go back to back through one 64 KiB buffer, as many as it holds.
 *
 *   straight  the code a schema compiler writes: straight-line, the width a
 *             constant at every call site, every status tested; ours
 *             through rtxEncBit / rtxEncBits / rtxEncBitsFromByteArray and
 *             their decode counterparts, asn1c's through per_put_few_bits /
 *             per_get_few_bits (32-bit fields through
 *             uper_put_constrained_whole_number_u and its get twin) and
 *             per_put_many_bits / per_get_many_bits, writing through its
 *             32-byte staging area and an append-to-buffer callback with a
 *             bounds check (benchPerSink.h).
 *   table     the same messages through one loop over the descriptor table,
 *             the width a run-time value, on both sides.
 *
 * Before anything is timed, both sides must give the same bytes and decode
 * every message back to what was encoded.  Each iteration runs one batch of
 * every contender, the first rotating; the counters are medians of those
 * batches per message.  ratio = asn1c's straight-line time / ours (above 1:
 * zqrt is faster); ratio_table the same for the loops.
 */
// bench-peers: asn1c_per
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#ifdef ZQRT_HAVE_ASN1C_PER
#include <per_support.h>
#include "benchPerSink.h"
#endif

#include "benchFieldMix.h"

namespace {

const size_t kStream = 64 * 1024;

/* The message loops over the descriptor table. */
int fmEncodeTable(ZQCTXT* pctxt, const FmMessage* m)
{
   for (unsigned i = 0; i < FM_NDESC; i++) {
      const FmDesc& d = kFmDesc[i];
      int stat;
      if (d.width == 1) stat = rtxEncBit(pctxt, (ZQBOOL)m->v[i]);
      else {
         stat = rtxEncBits(pctxt, m->v[i], d.width);
         if (stat == 0 && d.kind == 'O')
            stat = rtxEncBitsFromByteArray(pctxt, m->o[d.slot], m->v[i] * 8);
      }
      if (stat != 0) return rtxErrSetData(pctxt, stat, 0, __LINE__);
      if (d.kind == 'P' && m->v[i] == 0) i += d.group;
   }
   if ((pctxt->buffer.bitOffset & 7) != 0)
      return rtxEncBits(pctxt, 0, (ZQUINT32)(pctxt->buffer.bitOffset & 7));
   return 0;
}

int fmDecodeTable(ZQCTXT* pctxt, FmMessage* m)
{
   for (unsigned i = 0; i < FM_NDESC; i++) {
      const FmDesc& d = kFmDesc[i];
      int stat;
      if (d.width == 1) {
         ZQBOOL bit;
         stat = rtxDecBit(pctxt, &bit);
         m->v[i] = bit;
      }
      else {
         stat = rtxDecBits(pctxt, &m->v[i], d.width);
         if (stat == 0 && d.kind == 'O')
            stat = rtxDecBitsToByteArray(pctxt, m->o[d.slot], FM_OCT_MAX, m->v[i] * 8);
      }
      if (stat != 0) return rtxErrSetData(pctxt, stat, 0, __LINE__);
      if (d.kind == 'P' && m->v[i] == 0) i += d.group;
   }
   if ((pctxt->buffer.bitOffset & 7) != 0)
      return rtxDecBits(pctxt, 0, (ZQUINT32)(pctxt->buffer.bitOffset & 7));
   return 0;
}

#ifdef ZQRT_HAVE_ASN1C_PER
int fmPeerEncodeTable(asn_per_outp_t* po, const FmMessage* m)
{
   for (unsigned i = 0; i < FM_NDESC; i++) {
      const FmDesc& d = kFmDesc[i];
      if (d.width < 32) {
         if (per_put_few_bits(po, m->v[i], d.width)) return -1;
      }
      else if (uper_put_constrained_whole_number_u(po, m->v[i], 32)) return -1;
      if (d.kind == 'O' && per_put_many_bits(po, m->o[d.slot], (int)m->v[i] * 8)) return -1;
      if (d.kind == 'P' && m->v[i] == 0) i += d.group;
   }
   if ((po->nboff & 7) != 0 && per_put_few_bits(po, 0, 8 - (int)(po->nboff & 7))) return -1;
   return 0;
}

int fmPeerDecodeTable(asn_per_data_t* pd, FmMessage* m)
{
   for (unsigned i = 0; i < FM_NDESC; i++) {
      const FmDesc& d = kFmDesc[i];
      if (d.width < 32) {
         int32_t x = per_get_few_bits(pd, d.width);
         if (x < 0) return -1;
         m->v[i] = (uint32_t)x;
      }
      else {
         unsigned long ul;
         if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
         m->v[i] = (uint32_t)ul;
      }
      if (d.kind == 'O' &&
          (m->v[i] > FM_OCT_MAX || per_get_many_bits(pd, m->o[d.slot], 0, (int)m->v[i] * 8)))
         return -1;
      if (d.kind == 'P' && m->v[i] == 0) i += d.group;
   }
   if ((pd->nboff & 7) != 0 && per_get_few_bits(pd, 8 - (int)(pd->nboff & 7)) < 0) return -1;
   return 0;
}

asn_per_data_t peerReader(const std::vector<ZQOCTET>& in)
{
   asn_per_data_t pd;
   memset(&pd, 0, sizeof pd);
   pd.buffer = in.data();
   pd.nbits = in.size() * 8;
   return pd;
}
#endif

/* A message drawn for the descriptors; what a group's absence leaves out,
   and the bytes past each octet string's length, are 0. */
FmMessage drawMessage(std::mt19937& rng)
{
   FmMessage m;
   memset(&m, 0, sizeof m);
   for (unsigned i = 0; i < FM_NDESC; i++) {
      const FmDesc& d = kFmDesc[i];
      if (d.kind == 'P') m.v[i] = rng() % 4 != 0;
      else if (d.kind == 'O') {
         m.v[i] = rng() % (FM_OCT_MAX + 1);
         for (unsigned k = 0; k < m.v[i]; k++) m.o[d.slot][k] = (ZQOCTET)rng();
      }
      else m.v[i] = d.width == 32 ? (ZQUINT32)rng() : (ZQUINT32)(rng() & ((1u << d.width) - 1));
      if (d.kind == 'P' && m.v[i] == 0) i += d.group;
   }
   return m;
}

struct Ctxt {
   ZQCTXT c;
   Ctxt() { rtxInitContext(&c); }
   ~Ctxt() { rtxFreeContext(&c); }
};

typedef int (*EncodeFn)(ZQCTXT*, const FmMessage*);
typedef int (*DecodeFn)(ZQCTXT*, FmMessage*);

/* All messages back to back into buf; the bytes written, 0 on a failure. */
size_t encodeAll(Ctxt& ctx, EncodeFn enc, const std::vector<FmMessage>& msgs,
                 std::vector<ZQOCTET>& buf)
{
   rtxCtxtSetBufPtr(&ctx.c, buf.data(), (ZQSIZE)buf.size());
   for (const FmMessage& m : msgs)
      if (enc(&ctx.c, &m) != 0) return 0;
   return ctx.c.buffer.byteIndex;
}

/* The whole stream decoded; whether every message is what was encoded. */
bool decodeAll(Ctxt& ctx, DecodeFn dec, const std::vector<FmMessage>& msgs,
               const std::vector<ZQOCTET>& in)
{
   rtxCtxtSetBufPtr(&ctx.c, (ZQOCTET*)in.data(), (ZQSIZE)in.size());
   for (const FmMessage& m : msgs) {
      FmMessage back;
      memset(&back, 0, sizeof back);
      if (dec(&ctx.c, &back) != 0 || memcmp(&back, &m, sizeof m) != 0) return false;
   }
   return ctx.c.buffer.byteIndex == in.size();
}

struct Setup {
   std::vector<FmMessage> msgs;
   std::vector<ZQOCTET> stream;   /* every message, encoded */
   std::string error;
   double bits = 0;               /* per message */
   Setup()
   {
      std::mt19937 rng(2027);
      Ctxt ctx;
      std::vector<ZQOCTET> one(4096);
      size_t total = 0;
      for (;;) {
         FmMessage m = drawMessage(rng);
         std::vector<FmMessage> just{m};
         size_t n = encodeAll(ctx, fmEncode, just, one);
         if (n == 0) { error = "encode failed"; return; }
         if (total + n > kStream) break;
         total += n;
         msgs.push_back(m);
      }
      std::vector<ZQOCTET> buf(kStream);
      stream.assign(buf.begin(), buf.begin() + (long)encodeAll(ctx, fmEncode, msgs, buf));
      bits = 8.0 * (double)stream.size() / (double)msgs.size();
      std::vector<ZQOCTET> other(kStream);
      if (stream.size() != total || encodeAll(ctx, fmEncodeTable, msgs, other) != total ||
          memcmp(other.data(), stream.data(), total) != 0)
         error = "the table-driven encoder gives other bytes";
      else if (!decodeAll(ctx, fmDecode, msgs, stream) ||
               !decodeAll(ctx, fmDecodeTable, msgs, stream))
         error = "zqrt does not decode its own bytes back";
#ifdef ZQRT_HAVE_ASN1C_PER
      for (int table = 0; table < 2 && error.empty(); table++) {
         PerSink sink(kStream);
         sink.rewind();
         for (const FmMessage& m : msgs)
            if ((table ? fmPeerEncodeTable : fmPeerEncode)(&sink.po, &m) != 0) error = "asn1c fails";
         if (sink.finish() != total || memcmp(sink.out.data(), stream.data(), total) != 0)
            error = "asn1c and zqrt give different bytes";
         asn_per_data_t pd = peerReader(stream);
         for (const FmMessage& m : msgs) {
            FmMessage back;
            memset(&back, 0, sizeof back);
            if ((table ? fmPeerDecodeTable : fmPeerDecode)(&pd, &back) != 0 ||
                memcmp(&back, &m, sizeof m) != 0)
               error = "asn1c decodes other messages";
         }
      }
#endif
   }
};

const Setup& setup()
{
   static Setup s;
   return s;
}

void counters(benchmark::State& state, const std::array<double, 4>& med, size_t nmsgs)
{
   const double n = (double)nmsgs;
   state.counters["ours_ns"] = med[0] / n;
   state.counters["table_ns"] = med[2] / n;
#ifdef ZQRT_HAVE_ASN1C_PER
   state.counters["peer_ns"] = med[1] / n;
   state.counters["peer_table_ns"] = med[3] / n;
   state.counters["ratio"] = med[1] / med[0];
   state.counters["ratio_table"] = med[3] / med[2];
#endif
   state.counters["bits"] = setup().bits;
}

void FieldMixEncode(benchmark::State& state)
{
   const Setup& s = setup();
   if (!s.error.empty()) { state.SkipWithError(s.error.c_str()); return; }
   Ctxt ctx;
   std::vector<ZQOCTET> buf(kStream);
   auto ours = [&](EncodeFn enc) {
      if (encodeAll(ctx, enc, s.msgs, buf) != s.stream.size()) abort();
      benchmark::DoNotOptimize(buf.data());
   };
#ifdef ZQRT_HAVE_ASN1C_PER
   PerSink sink(kStream);
   auto peer = [&](int (*enc)(asn_per_outp_t*, const FmMessage*)) {
      sink.rewind();
      for (const FmMessage& m : s.msgs)
         if (enc(&sink.po, &m) != 0) abort();
      if (sink.finish() != s.stream.size()) abort();
      benchmark::DoNotOptimize(sink.out.data());
   };
#endif
   auto med = sideBySideMedians<4>(state, {
      [&] { ours(fmEncode); },
#ifdef ZQRT_HAVE_ASN1C_PER
      [&] { peer(fmPeerEncode); },
      [&] { ours(fmEncodeTable); },
      [&] { peer(fmPeerEncodeTable); },
#else
      [] {}, [&] { ours(fmEncodeTable); }, [] {},
#endif
   });
   counters(state, med, s.msgs.size());
}

void FieldMixDecode(benchmark::State& state)
{
   const Setup& s = setup();
   if (!s.error.empty()) { state.SkipWithError(s.error.c_str()); return; }
   Ctxt ctx;
   FmMessage out;
   memset(&out, 0, sizeof out);
   auto ours = [&](DecodeFn dec) {
      rtxCtxtSetBufPtr(&ctx.c, (ZQOCTET*)s.stream.data(), (ZQSIZE)s.stream.size());
      for (size_t k = 0; k < s.msgs.size(); k++)
         if (dec(&ctx.c, &out) != 0) abort();
      benchmark::DoNotOptimize(&out);
   };
#ifdef ZQRT_HAVE_ASN1C_PER
   auto peer = [&](int (*dec)(asn_per_data_t*, FmMessage*)) {
      asn_per_data_t pd = peerReader(s.stream);
      for (size_t k = 0; k < s.msgs.size(); k++)
         if (dec(&pd, &out) != 0) abort();
      benchmark::DoNotOptimize(&out);
   };
#endif
   auto med = sideBySideMedians<4>(state, {
      [&] { ours(fmDecode); },
#ifdef ZQRT_HAVE_ASN1C_PER
      [&] { peer(fmPeerDecode); },
      [&] { ours(fmDecodeTable); },
      [&] { peer(fmPeerDecodeTable); },
#else
      [] {}, [&] { ours(fmDecodeTable); }, [] {},
#endif
   });
   counters(state, med, s.msgs.size());
}

} // namespace

BENCHMARK(FieldMixEncode);
BENCHMARK(FieldMixDecode);

BENCHMARK_MAIN();
