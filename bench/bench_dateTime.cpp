/*
 * bench_dateTime.cpp - parsing an XML Schema dateTime with a zone, beside
 * glibc's strptime with the same layout (%Y-%m-%dT%H:%M:%S%z), over a set
 * of texts that vary every field.
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> texts()
{
   std::mt19937 rng(13);
   std::vector<std::string> v;
   for (int i = 0; i < 256; i++) {
      char s[40];
      int off = (int)(rng() % 1681) - 840;
      int a = off < 0 ? -off : off;
      snprintf(s, sizeof s, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
               (int)(1900 + rng() % 200), (int)(1 + rng() % 12), (int)(1 + rng() % 28),
               (int)(rng() % 24), (int)(rng() % 60), (int)(rng() % 60),
               off < 0 ? '-' : '+', a / 60, a % 60);
      v.push_back(s);
   }
   return v;
}

void DateTimeWithZone_vs_strptime(benchmark::State& state)
{
   std::vector<std::string> v = texts();
   for (const std::string& s : v) {
      struct tm tm = {};
      if (strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S%z", &tm) == nullptr) {
         state.SkipWithError("strptime refuses the text");
         return;
      }
   }
   /* 256 texts: the next one is picked with a mask, not a division. */
   size_t i = 0, j = 0;
   sideBySide(state, 256,
      [&] {
         const std::string& s = v[i++ & 255];
         ZQNumDateTime dt;
         benchmark::DoNotOptimize(rtxParseDateTimeString((const ZQUTF8CHAR*)s.data(), s.size(), &dt));
         benchmark::DoNotOptimize(dt);
      },
      [&] {
         const std::string& s = v[j++ & 255];
         struct tm tm;
         memset(&tm, 0, sizeof tm);
         benchmark::DoNotOptimize(strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S%z", &tm));
         benchmark::DoNotOptimize(tm);
      });
}

} // namespace

BENCHMARK(DateTimeWithZone_vs_strptime);

BENCHMARK_MAIN();
