// UTF-8 validation and character counting over 1 MiB of text: zqrt beside
// GLib's g_utf8_validate / g_utf8_strlen, timed in the same loop.
//
// Counters: zqrt_GBps and glib_GBps (bytes per second of each), and ratio =
// GLib's time / zqrt's time (above 1: zqrt is faster).
//
// bench-peers: glib
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "rtx.h"

#ifdef ZQRT_HAVE_GLIB
#include <glib.h>
#endif

namespace {

const size_t kSize = 1 << 20;

std::string makeAscii() {
   std::string s;
   const char* line = "The quick brown fox jumps over the lazy dog; 0123456789.\n";
   while (s.size() < kSize) s += line;
   s.resize(kSize);
   return s;
}

// Latin with accents, Greek, Cyrillic, CJK and an emoji between ASCII words:
// 1- to 4-byte sequences.
std::string makeMixed() {
   std::string s;
   const char* line =
      "Gr\xC3\xBC\xC3\x9F" "e, \xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1, "
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xE4\xBD\xA0\xE5\xA5\xBD "
      "\xF0\x9F\x98\x80 plain words between them.\n";
   while (s.size() + strlen(line) <= kSize) s += line;
   return s;
}

const std::string& text(int kind) {
   static const std::string ascii = makeAscii();
   static const std::string mixed = makeMixed();
   return kind == 0 ? ascii : mixed;
}

using Clock = std::chrono::steady_clock;

template <class Ours, class Peer>
void runPair(benchmark::State& state, Ours ours, Peer peer) {
   const std::string& s = text((int)state.range(0));
   const ZQUTF8CHAR* u = reinterpret_cast<const ZQUTF8CHAR*>(s.c_str());
   double oursNs = 0, peerNs = 0;
   for (auto _ : state) {
      auto t0 = Clock::now();
      benchmark::DoNotOptimize(ours(u));
      auto t1 = Clock::now();
      benchmark::DoNotOptimize(peer(s.c_str()));
      auto t2 = Clock::now();
      double o = std::chrono::duration<double, std::nano>(t1 - t0).count();
      oursNs += o;
      peerNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
      state.SetIterationTime(o * 1e-9);
   }
   double n = (double)state.iterations();
   state.SetBytesProcessed((int64_t)(n * (double)s.size()));
   state.counters["zqrt_GBps"] = (double)s.size() * n / oursNs;
#ifdef ZQRT_HAVE_GLIB
   state.counters["glib_GBps"] = (double)s.size() * n / peerNs;
   state.counters["ratio"] = peerNs / oursNs;
#else
   (void)peerNs;
#endif
   state.SetLabel(state.range(0) == 0 ? "ascii" : "mixed");
}

void Validate(benchmark::State& state) {
   runPair(
      state, [](const ZQUTF8CHAR* t) { return rtxValidateUTF8(nullptr, t); },
      [](const char* t) {
#ifdef ZQRT_HAVE_GLIB
         return (int)g_utf8_validate(t, -1, nullptr);
#else
         (void)t;
         return 0;
#endif
      });
}

void Length(benchmark::State& state) {
   runPair(
      state, [](const ZQUTF8CHAR* t) { return (long)rtxUTF8Len(t); },
      [](const char* t) {
#ifdef ZQRT_HAVE_GLIB
         return (long)g_utf8_strlen(t, -1);
#else
         (void)t;
         return 0L;
#endif
      });
}

} // namespace

BENCHMARK(Validate)->Arg(0)->Arg(1)->UseManualTime();
BENCHMARK(Length)->Arg(0)->Arg(1)->UseManualTime();

BENCHMARK_MAIN();
