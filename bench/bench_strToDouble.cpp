/*
 * bench_strToDouble.cpp - decimal text to double against strtod and
 * std::from_chars (the host's C++ library has the floating-point form; the
 * library itself cannot use it), on a mix of numbers as XML documents carry
 * them: prices and amounts, integers, coordinates and measurements, values
 * written back at full precision (%.17g), and scientific notation.  Each
 * call parses a NUL-terminated text: rtxUTF8StrToDouble and strtod measure
 * it themselves, from_chars is given the end after strlen.  A second pair
 * takes only the full-precision texts, where the short-mantissa path does
 * not apply.
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

const int kTexts = 4096;

std::string fmt(const char* f, double d)
{
   char buf[64];
   snprintf(buf, sizeof buf, f, d);
   return buf;
}

/* The XML mix: a third amounts with two decimals, a fifth integers, a fifth
   coordinates and measurements with 4 to 8 decimals, a sixth full
   precision, the rest scientific. */
std::vector<std::string> xmlMix()
{
   std::mt19937_64 rng(7);
   std::uniform_real_distribution<double> unit(0.0, 1.0);
   std::vector<std::string> v(kTexts);
   for (auto& s : v) {
      unsigned kind = (unsigned)(rng() % 30);
      if (kind < 10) {
         s = fmt("%.2f", unit(rng) * (rng() % 2 ? 100.0 : 10000.0));
      }
      else if (kind < 16) {
         s = std::to_string((long long)(rng() % 1000000) - (rng() % 4 == 0 ? 500000 : 0));
      }
      else if (kind < 22) {
         char f[8];
         snprintf(f, sizeof f, "%%.%df", 4 + (int)(rng() % 5));
         s = fmt(f, (unit(rng) - 0.5) * 360.0);
      }
      else if (kind < 27) {
         s = fmt("%.17g", (unit(rng) - 0.5) * 1e6 / (1.0 + (double)(rng() % 1000)));
      }
      else {
         char f[16];
         snprintf(f, sizeof f, "%%.%dE", 2 + (int)(rng() % 8));
         s = fmt(f, unit(rng) * 9.0 * __builtin_pow(10.0, (double)((int)(rng() % 61) - 30)));
      }
   }
   return v;
}

std::vector<std::string> fullPrecision()
{
   std::mt19937_64 rng(8);
   std::uniform_real_distribution<double> unit(0.0, 1.0);
   std::vector<std::string> v(kTexts);
   for (auto& s : v)
      s = fmt("%.17g", unit(rng) * __builtin_pow(10.0, (double)((int)(rng() % 41) - 20)));
   return v;
}

template <typename Peer>
void run(benchmark::State& state, const std::vector<std::string>& v, Peer peer)
{
   size_t i = 0, j = 0;
   sideBySide(state, 256,
      [&] {
         const std::string& s = v[i++ % kTexts];
         double x;
         benchmark::DoNotOptimize(rtxUTF8StrToDouble((const ZQUTF8CHAR*)s.c_str(), &x));
         benchmark::DoNotOptimize(x);
      },
      [&] {
         const std::string& s = v[j++ % kTexts];
         double x;
         benchmark::DoNotOptimize(peer(s.c_str(), &x));
         benchmark::DoNotOptimize(x);
      });
}

int strtodPeer(const char* p, double* x)
{
   char* end;
   *x = strtod(p, &end);
   return *end != 0;
}

int fromCharsPeer(const char* p, double* x)
{
   size_t n = strlen(p);
   return (int)std::from_chars(p, p + n, *x).ec;
}

void XmlMix_vs_strtod(benchmark::State& st) { run(st, xmlMix(), strtodPeer); }
void XmlMix_vs_from_chars(benchmark::State& st) { run(st, xmlMix(), fromCharsPeer); }
void Digits17_vs_strtod(benchmark::State& st) { run(st, fullPrecision(), strtodPeer); }
void Digits17_vs_from_chars(benchmark::State& st) { run(st, fullPrecision(), fromCharsPeer); }

} // namespace

BENCHMARK(XmlMix_vs_strtod);
BENCHMARK(XmlMix_vs_from_chars);
BENCHMARK(Digits17_vs_strtod);
BENCHMARK(Digits17_vs_from_chars);

BENCHMARK_MAIN();
