// bench_bits.cpp - bit-field encoding and decoding through the message
// buffer, beside asn1c's PER bit routines and memcpy.
//
// bench-peers: asn1c_per
//
// Few-bit fields: 1024 fields of one width per pass, written into / read
// from a 64 KiB buffer.  "aligned" starts the run at a byte boundary (8-,
// 16- and 32-bit fields then stay aligned); "unaligned" starts it 3 bits in.
// Byte arrays: one field of 1 KiB or 64 KiB per pass at a byte boundary or
// 3 bits in.  Each benchmark times both sides in the same pass and reports
// the peer's time over ours (x_asn1c, x_memcpy: above 1 means zqrt is
// faster, 0.8 means zqrt takes 1.25 times as long).
#include <benchmark/benchmark.h>

#include "rtx.h"

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#ifdef ZQRT_HAVE_ASN1C_PER
#include <per_support.h>
#include "benchPerSink.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

const size_t kBufSize = 70 * 1024;
const int kFields = 1024;

std::vector<ZQOCTET> randomBytes(size_t n, unsigned seed)
{
   std::mt19937 rng(seed);
   std::vector<ZQOCTET> v(n);
   for (auto& b : v) b = (ZQOCTET)rng();
   return v;
}

std::vector<ZQUINT32> randomValues(int n, unsigned seed)
{
   std::mt19937 rng(seed);
   std::vector<ZQUINT32> v((size_t)n);
   for (auto& x : v) x = rng();
   return v;
}

struct Ctxt {
   ZQCTXT c;
   std::vector<ZQOCTET> buf;
   explicit Ctxt(std::vector<ZQOCTET> data) : buf(std::move(data))
   {
      buf.resize(kBufSize);
      rtxInitContext(&c);
      rtxInitContextBuffer(&c, buf.data(), (ZQSIZE)buf.size());
   }
   ~Ctxt() { rtxFreeContext(&c); }
   void rewind(unsigned lead)
   {
      c.buffer.byteIndex = 0;
      c.buffer.bitOffset = (ZQINT16)(8 - lead);
   }
};

#ifdef ZQRT_HAVE_ASN1C_PER
asn_per_data_t perReader(const std::vector<ZQOCTET>& data, unsigned lead)
{
   asn_per_data_t pd;
   memset(&pd, 0, sizeof pd);
   pd.buffer = data.data();
   pd.nbits = data.size() * 8;
   pd.nboff = lead;
   return pd;
}
#endif

double secs(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/* Throughput and ratios of a byte-array run: memcpy's time, and the peer's
   when it is built, over ours. */
void arrayCounters(benchmark::State& state, size_t bytes, Clock::duration tOurs,
                   Clock::duration tCopy, Clock::duration tPeer)
{
   state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
   state.counters["x_memcpy"] = secs(tCopy) / secs(tOurs);
#ifdef ZQRT_HAVE_ASN1C_PER
   state.counters["x_asn1c"] = secs(tPeer) / secs(tOurs);
#else
   (void)tPeer;
#endif
}

// ---- few-bit fields ----------------------------------------------------------

void BM_EncodeFewBits(benchmark::State& state)
{
   const unsigned width = (unsigned)state.range(0), lead = (unsigned)state.range(1);
   auto values = randomValues(kFields, width);
   Ctxt ours({});
   Clock::duration tOurs{}, tPeer{};
#ifdef ZQRT_HAVE_ASN1C_PER
   PerSink peer(kBufSize);
#endif
   for (auto _ : state) {
      auto t0 = Clock::now();
      ours.rewind(lead);
      for (int i = 0; i < kFields; i++) rtxEncBits(&ours.c, values[(size_t)i], width);
      benchmark::DoNotOptimize(ours.buf.data());
      auto t1 = Clock::now();
      tOurs += t1 - t0;
#ifdef ZQRT_HAVE_ASN1C_PER
      peer.rewind(lead);
      if (width < 32) {
         for (int i = 0; i < kFields; i++) per_put_few_bits(&peer.po, values[(size_t)i], (int)width);
      }
      else {
         // 31 bits at most per call: a 32-bit field takes two.
         for (int i = 0; i < kFields; i++) {
            per_put_few_bits(&peer.po, values[(size_t)i] >> 16, 16);
            per_put_few_bits(&peer.po, values[(size_t)i], 16);
         }
      }
      benchmark::DoNotOptimize(peer.out.data());
      tPeer += Clock::now() - t1;
#endif
   }
   state.SetItemsProcessed(state.iterations() * kFields);
   state.counters["ns_per_field"] = 1e9 * secs(tOurs) / (double)(state.iterations() * kFields);
#ifdef ZQRT_HAVE_ASN1C_PER
   state.counters["x_asn1c"] = secs(tPeer) / secs(tOurs);
#endif
}

void BM_DecodeFewBits(benchmark::State& state)
{
   const unsigned width = (unsigned)state.range(0), lead = (unsigned)state.range(1);
   auto data = randomBytes(kBufSize, width);
   Ctxt ours(data);
   Clock::duration tOurs{}, tPeer{};
   ZQUINT32 sum = 0;
   for (auto _ : state) {
      auto t0 = Clock::now();
      ours.rewind(lead);
      for (int i = 0; i < kFields; i++) {
         ZQUINT32 v;
         rtxDecBits(&ours.c, &v, width);
         sum += v;
      }
      auto t1 = Clock::now();
      tOurs += t1 - t0;
#ifdef ZQRT_HAVE_ASN1C_PER
      asn_per_data_t pd = perReader(data, lead);
      if (width < 32) {
         for (int i = 0; i < kFields; i++) sum += (ZQUINT32)per_get_few_bits(&pd, (int)width);
      }
      else {
         for (int i = 0; i < kFields; i++) {
            ZQUINT32 hi = (ZQUINT32)per_get_few_bits(&pd, 16);
            sum += (hi << 16) | (ZQUINT32)per_get_few_bits(&pd, 16);
         }
      }
      tPeer += Clock::now() - t1;
#endif
   }
   benchmark::DoNotOptimize(sum);
   state.SetItemsProcessed(state.iterations() * kFields);
   state.counters["ns_per_field"] = 1e9 * secs(tOurs) / (double)(state.iterations() * kFields);
#ifdef ZQRT_HAVE_ASN1C_PER
   state.counters["x_asn1c"] = secs(tPeer) / secs(tOurs);
#endif
}

void fewBitArgs(benchmark::internal::Benchmark* b)
{
   for (int lead : {0, 3})
      for (int w : {1, 3, 7, 8, 13, 16, 32}) b->Args({w, lead});
   b->ArgNames({"bits", "lead"});
}
BENCHMARK(BM_EncodeFewBits)->Apply(fewBitArgs);
BENCHMARK(BM_DecodeFewBits)->Apply(fewBitArgs);

// ---- byte arrays -------------------------------------------------------------

void BM_EncodeByteArray(benchmark::State& state)
{
   const size_t bytes = (size_t)state.range(0);
   const unsigned lead = (unsigned)state.range(1);
   auto src = randomBytes(bytes, 11);
   Ctxt ours({});
   Clock::duration tOurs{}, tPeer{}, tCopy{};
#ifdef ZQRT_HAVE_ASN1C_PER
   PerSink peer(kBufSize);
#endif
   for (auto _ : state) {
      auto t0 = Clock::now();
      ours.rewind(lead);
      rtxEncBitsFromByteArray(&ours.c, src.data(), (ZQUINT32)(bytes * 8));
      benchmark::DoNotOptimize(ours.buf.data());
      auto t1 = Clock::now();
      // The same bytes to the same place: memcpy's speed depends on the
      // addresses, so the comparison uses ours.
      memcpy(ours.buf.data(), src.data(), bytes);
      benchmark::DoNotOptimize(ours.buf.data());
      auto t2 = Clock::now();
      tOurs += t1 - t0;
      tCopy += t2 - t1;
#ifdef ZQRT_HAVE_ASN1C_PER
      peer.rewind(lead);
      per_put_many_bits(&peer.po, src.data(), (int)(bytes * 8));
      benchmark::DoNotOptimize(peer.out.data());
      tPeer += Clock::now() - t2;
#endif
   }
   arrayCounters(state, bytes, tOurs, tCopy, tPeer);
}

void BM_DecodeByteArray(benchmark::State& state)
{
   const size_t bytes = (size_t)state.range(0);
   const unsigned lead = (unsigned)state.range(1);
   auto data = randomBytes(kBufSize, 13);
   Ctxt ours(data);
   std::vector<ZQOCTET> dst(bytes + 1);
   Clock::duration tOurs{}, tPeer{}, tCopy{};
   for (auto _ : state) {
      auto t0 = Clock::now();
      ours.rewind(lead);
      rtxDecBitsToByteArray(&ours.c, dst.data(), (ZQUINT32)dst.size(), (ZQUINT32)(bytes * 8));
      benchmark::DoNotOptimize(dst.data());
      auto t1 = Clock::now();
      memcpy(dst.data(), ours.buf.data(), bytes);
      benchmark::DoNotOptimize(dst.data());
      auto t2 = Clock::now();
      tOurs += t1 - t0;
      tCopy += t2 - t1;
#ifdef ZQRT_HAVE_ASN1C_PER
      asn_per_data_t pd = perReader(data, lead);
      per_get_many_bits(&pd, dst.data(), 0, (int)(bytes * 8));
      benchmark::DoNotOptimize(dst.data());
      tPeer += Clock::now() - t2;
#endif
   }
   arrayCounters(state, bytes, tOurs, tCopy, tPeer);
}

void arrayArgs(benchmark::internal::Benchmark* b)
{
   for (int lead : {0, 3})
      for (int n : {1024, 64 * 1024}) b->Args({n, lead});
   b->ArgNames({"bytes", "lead"});
}
BENCHMARK(BM_EncodeByteArray)->Apply(arrayArgs);
BENCHMARK(BM_DecodeByteArray)->Apply(arrayArgs);

}  // namespace

BENCHMARK_MAIN();
