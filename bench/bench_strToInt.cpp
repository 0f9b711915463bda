/*
 * bench_strToInt.cpp - decimal text to integers against strtol / strtoll
 * and std::from_chars, on short (1-4 digit) and long (9-10, 17-19 digit)
 * numbers.  Each call parses a NUL-terminated text: rtxUTF8StrToInt and
 * strtol measure it themselves, from_chars is given the end.
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

// Size of the text pool; run() takes its index modulo this, so a long run goes round the same
// texts again.
const int kTexts = 1024;

// The seed is fixed, so equal arguments give equal texts, and the strtol and from_chars variants
// of a benchmark parse the same input. The first digit is drawn from 1 to 9, so a text has exactly
// the drawn number of digits, with no leading zero.
std::vector<std::string> texts(int minDigits, int maxDigits, bool wide)
{
   std::mt19937_64 rng(11);
   std::vector<std::string> v(kTexts);
   for (auto& s : v) {
      int digits = minDigits + (int)(rng() % (maxDigits - minDigits + 1));
      s = (rng() & 1) ? "-" : "";
      s += (char)('1' + rng() % 9);
      for (int i = 1; i < digits; i++) s += (char)('0' + rng() % 10);
      // The index skips the sign. With a leading 1 the largest magnitude is 1999999999, below the
      // 32-bit limit of 2147483647; a leading 3 would overflow.
      if (!wide && digits == 10) s[s[0] == '-' ? 1 : 0] = '1';   /* stay in range */
      // Likewise 1999999999999999999 stays below the 64-bit limit of 9223372036854775807.
      if (wide && digits == 19) s[s[0] == '-' ? 1 : 0] = '1';
   }
   return v;
}

// T appears only inside the lambdas, so callers must name it. Each side has its own counter from
// 0, so the nth call of either parses the same text.
template <typename T, typename Ours, typename Peer>
void run(benchmark::State& state, const std::vector<std::string>& v, Ours ours, Peer peer)
{
   size_t i = 0, j = 0;
   sideBySide(state, 256,
      [&] {
         const std::string& s = v[i++ % kTexts];
         T x;
         benchmark::DoNotOptimize(ours(s.c_str(), &x));
         benchmark::DoNotOptimize(x);
      },
      [&] {
         const std::string& s = v[j++ % kTexts];
         T x;
         benchmark::DoNotOptimize(peer(s, &x));
         benchmark::DoNotOptimize(x);
      });
}

int oursInt(const char* s, ZQINT32* x) { return rtxUTF8StrToInt((const ZQUTF8CHAR*)s, x); }
int oursInt64(const char* s, ZQINT64* x) { return rtxUTF8StrToInt64((const ZQUTF8CHAR*)s, x); }

// Parses as 64-bit for either T; the narrowing cast loses nothing because texts() keeps 32-bit
// input in range. Returns 0 when the whole text was consumed.
template <typename T> int strtolPeer(const std::string& s, T* x)
{
   char* end;
   *x = (T)strtoll(s.c_str(), &end, 10);
   return *end != 0;
}
/* from_chars is handed the length, as our Strn form would be; the text is
   measured first so that both sides see a NUL-terminated text. */
template <typename T> int fromCharsPeer(const std::string& s, T* x)
{
   const char* p = s.c_str();
   size_t n = strlen(p);
   return (int)std::from_chars(p, p + n, *x).ec;
}

void Int_short_vs_strtol(benchmark::State& st)
{
   // The temporary vector lives until run() returns, so the reference held by its lambdas stays
   // valid.
   run<ZQINT32>(st, texts(1, 4, false), oursInt, strtolPeer<ZQINT32>);
}
void Int_short_vs_from_chars(benchmark::State& st)
{
   run<ZQINT32>(st, texts(1, 4, false), oursInt, fromCharsPeer<ZQINT32>);
}
void Int_long_vs_strtol(benchmark::State& st)
{
   run<ZQINT32>(st, texts(9, 10, false), oursInt, strtolPeer<ZQINT32>);
}
void Int_long_vs_from_chars(benchmark::State& st)
{
   run<ZQINT32>(st, texts(9, 10, false), oursInt, fromCharsPeer<ZQINT32>);
}
void Int64_short_vs_strtoll(benchmark::State& st)
{
   run<ZQINT64>(st, texts(1, 4, true), oursInt64, strtolPeer<ZQINT64>);
}
void Int64_short_vs_from_chars(benchmark::State& st)
{
   run<ZQINT64>(st, texts(1, 4, true), oursInt64, fromCharsPeer<ZQINT64>);
}
void Int64_long_vs_strtoll(benchmark::State& st)
{
   run<ZQINT64>(st, texts(17, 19, true), oursInt64, strtolPeer<ZQINT64>);
}
void Int64_long_vs_from_chars(benchmark::State& st)
{
   run<ZQINT64>(st, texts(17, 19, true), oursInt64, fromCharsPeer<ZQINT64>);
}

} // namespace

BENCHMARK(Int_short_vs_strtol);
BENCHMARK(Int_short_vs_from_chars);
BENCHMARK(Int_long_vs_strtol);
BENCHMARK(Int_long_vs_from_chars);
BENCHMARK(Int64_short_vs_strtoll);
BENCHMARK(Int64_short_vs_from_chars);
BENCHMARK(Int64_long_vs_strtoll);
BENCHMARK(Int64_long_vs_from_chars);

BENCHMARK_MAIN();
