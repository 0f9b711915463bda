/*
 * bench_intToCharStr.cpp - integers to decimal text against snprintf and
 * std::to_chars, over values of every digit count.
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdio.h>
#include <charconv>
#include <random>
#include <vector>

namespace {

const int kValues = 1024;

template <typename T> std::vector<T> values()
{
   // The fixed seed gives each run the same values, so timings can be compared between runs.
   std::mt19937_64 rng(5);
   std::vector<T> v(kValues);
   for (auto& x : v) {
      // Shifting by 0 to 63 bits varies the magnitude: a shift of 60 leaves at most 15, while
      // unshifted draws would nearly all have 19 or 20 digits.
      ZQUINT64 u = rng() >> (rng() % 64);
      x = (T)u;
      // Negating as unsigned avoids signed overflow at the minimum value; 5 becomes 2^64 - 5,
      // which narrows to -5.
      if (std::is_signed<T>::value && (rng() & 1)) x = (T)(0 - (ZQUINT64)x);
   }
   return v;
}

char gBuf[32];

template <typename T, typename Ours, typename Peer>
void run(benchmark::State& state, Ours ours, Peer peer)
{
   std::vector<T> v = values<T>();
   // Separate counters let both sides walk the same values in the same order.
   size_t i = 0, j = 0;
   sideBySide(state, 256,
      [&] { benchmark::DoNotOptimize(ours(v[i++ % kValues], gBuf)); benchmark::ClobberMemory(); },
      [&] { benchmark::DoNotOptimize(peer(v[j++ % kValues], gBuf)); benchmark::ClobberMemory(); });
}

// Returns the length without terminating the text; the limit of 31 leaves a byte for the null that
// callers add.
auto toChars = [](auto x, char* b) { return std::to_chars(b, b + 31, x).ptr - b; };

void Int_vs_snprintf(benchmark::State& s)
{
   run<ZQINT32>(s, [](ZQINT32 x, char* b) { return rtxIntToCharStr(x, b, 32, 0); },
                [](ZQINT32 x, char* b) { return snprintf(b, 32, "%d", (int)x); });
}
void Int_vs_to_chars(benchmark::State& s)
{
   run<ZQINT32>(s, [](ZQINT32 x, char* b) { return rtxIntToCharStr(x, b, 32, 0); },
                [](ZQINT32 x, char* b) { long n = toChars(x, b); b[n] = 0; return n; });
}
void UInt64_vs_snprintf(benchmark::State& s)
{
   run<ZQUINT64>(s, [](ZQUINT64 x, char* b) { return rtxUInt64ToCharStr(x, b, 32, 0); },
                 [](ZQUINT64 x, char* b) { return snprintf(b, 32, "%llu", (unsigned long long)x); });
}
void UInt64_vs_to_chars(benchmark::State& s)
{
   run<ZQUINT64>(s, [](ZQUINT64 x, char* b) { return rtxUInt64ToCharStr(x, b, 32, 0); },
                 [](ZQUINT64 x, char* b) { long n = toChars(x, b); b[n] = 0; return n; });
}

} // namespace

BENCHMARK(Int_vs_snprintf);
BENCHMARK(Int_vs_to_chars);
BENCHMARK(UInt64_vs_snprintf);
BENCHMARK(UInt64_vs_to_chars);

BENCHMARK_MAIN();
