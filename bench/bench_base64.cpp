/*
 * bench_base64.cpp - Base64 encoding and decoding of 1 KiB and 1 MiB
 * against OpenSSL's EVP_EncodeBlock / EVP_DecodeBlock.
 *
 * Ours allocates its result from the context heap (freed again each call);
 * the ToFSB decoder writes into a caller's buffer as OpenSSL does.
 */
// bench-peers: openssl
#include "benchSideBySide.h"
#include "rtx.h"

#include <random>
#include <vector>

#ifdef ZQRT_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace {

// Input bytes, their Base64 text and a caller-side output block, made once before the timed loop.
// The generator has a fixed seed, so runs of one size work on the same bytes.
struct Fixture {
   ZQCTXT ctxt;
   std::vector<ZQOCTET> bytes;
   std::vector<char> text;
   std::vector<unsigned char> out;
   // The slack in out is needed because EVP_DecodeBlock writes three bytes for every four
   // characters, padding included: 1024 bytes encode to 1368 characters, which decode to 1026
   // bytes.
   explicit Fixture(size_t n) : bytes(n), out(n + 16)
   {
      rtxInitContext(&ctxt);
      std::mt19937 rng(1);
      for (auto& b : bytes) b = (ZQOCTET)rng();
      char* t;
      int len = rtxBase64EncodeData(&ctxt, bytes.data(), n, &t);
      // The text is copied by its length, without a terminator, so the heap block can be freed at
      // once and the decoders must be given text.size().
      text.assign(t, t + len);
      rtxMemHeapFreePtr(&ctxt, t);
   }
   ~Fixture() { rtxFreeContext(&ctxt); }
};

int batchFor(size_t n) { return n >= (1u << 20) ? 1 : 64; }

void Encode(benchmark::State& state)
{
   size_t n = (size_t)state.range(0);
   Fixture f(n);
   // Room for the rounded-up text and the NUL that EVP_EncodeBlock adds: for 1024 bytes that is
   // 1368 + 1, and 341 * 4 + 8 gives 1372.
   std::vector<unsigned char> dst(n / 3 * 4 + 8);
   sideBySide(state, batchFor(n),
      [&] {
         char* t;
         rtxBase64EncodeData(&f.ctxt, f.bytes.data(), n, &t);
         benchmark::DoNotOptimize(t);
         // Freed inside the timed call, so the context heap does not grow over the iterations.
         rtxMemHeapFreePtr(&f.ctxt, t);
      },
      [&] {
#ifdef ZQRT_HAVE_OPENSSL
         benchmark::DoNotOptimize(EVP_EncodeBlock(dst.data(), f.bytes.data(), (int)n));
#endif
      });
   state.SetBytesProcessed((int64_t)(state.iterations() * batchFor(n) * n));
}

/* The peer's decode of the fixture's text into its output block. */
void peerDecode(Fixture& f)
{
#ifdef ZQRT_HAVE_OPENSSL
   benchmark::DoNotOptimize(
      EVP_DecodeBlock(f.out.data(), (const unsigned char*)f.text.data(), (int)f.text.size()));
#else
   (void)f;
#endif
}

void Decode(benchmark::State& state)
{
   size_t n = (size_t)state.range(0);
   Fixture f(n);
   sideBySide(state, batchFor(n),
      [&] {
         ZQOCTET* d;
         benchmark::DoNotOptimize(rtxBase64DecodeData(&f.ctxt, f.text.data(), f.text.size(), &d));
         rtxMemHeapFreePtr(&f.ctxt, d);
      },
      [&] { peerDecode(f); });
   state.SetBytesProcessed((int64_t)(state.iterations() * batchFor(n) * n));
}

void DecodeToFSB(benchmark::State& state)
{
   size_t n = (size_t)state.range(0);
   Fixture f(n);
   sideBySide(state, batchFor(n),
      [&] {
         // Nothing to free here: the result goes into f.out, the same block the peer decodes into.
         benchmark::DoNotOptimize(rtxBase64DecodeDataToFSB(&f.ctxt, f.text.data(), f.text.size(),
                                                           f.out.data(), f.out.size()));
      },
      [&] { peerDecode(f); });
   state.SetBytesProcessed((int64_t)(state.iterations() * batchFor(n) * n));
}

} // namespace

BENCHMARK(Encode)->Arg(1024)->Arg(1 << 20);
BENCHMARK(Decode)->Arg(1024)->Arg(1 << 20);
BENCHMARK(DecodeToFSB)->Arg(1024)->Arg(1 << 20);

BENCHMARK_MAIN();
