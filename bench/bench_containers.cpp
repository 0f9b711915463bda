// Containers beside the peers a user would pick instead, timed in the same
// loop:
//   - text-keyed hash map (ZQRTHashMapStr2Int) beside GLib's GHashTable and
//     std::unordered_map, all three on the same hash function
//     (rtxUTF8StrHash) and a strcmp equality: search of present and absent
//     keys at 1,000 and 100,000 entries, and building a map of that size;
//     the present keys are searched both by the stored key pointers and by
//     copies of the texts elsewhere in memory (as a decoder's keys would be);
//   - bit set set/test beside std::vector<bool>;
//   - pointer array append beside std::vector<void*>::push_back.
//
// Counters: ours_ns, glib_ns, std_ns (per operation) and ratio_glib,
// ratio_std = peer time / our time (above 1: ours is faster).  The bit set
// and pointer array benches have one peer: peer_ns and ratio.
//
// bench-peers: glib
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "benchSideBySide.h"
#include "rtx.h"

#ifdef ZQRT_HAVE_GLIB
#include <glib.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

const ZQUTF8CHAR* U(const char* s) { return reinterpret_cast<const ZQUTF8CHAR*>(s); }

struct KeySet {
   std::vector<std::string> present, absent, copies;   // copies: of present
   std::vector<const char*> presentOrder, absentOrder, copyOrder;   // shuffled lookups
};

const KeySet& keys(size_t n) {
   static KeySet k1000, k100000;
   KeySet& k = n == 1000 ? k1000 : k100000;
   if (k.present.empty()) {
      for (size_t i = 0; i < n; i++) {
         k.present.push_back("element/name/" + std::to_string(i * 7919));
         k.absent.push_back("element/none/" + std::to_string(i * 7919));
      }
      std::mt19937 rng(1);
      for (const std::string& s : k.present) k.presentOrder.push_back(s.c_str());
      for (const std::string& s : k.absent) k.absentOrder.push_back(s.c_str());
      std::shuffle(k.presentOrder.begin(), k.presentOrder.end(), rng);
      std::shuffle(k.absentOrder.begin(), k.absentOrder.end(), rng);
      // Made after the shuffles above, so that those stay as they were.
      k.copies = k.present;
      for (const std::string& s : k.copies) k.copyOrder.push_back(s.c_str());
      std::shuffle(k.copyOrder.begin(), k.copyOrder.end(), rng);
   }
   return k;
}

struct StrHash {
   size_t operator()(const char* s) const { return rtxUTF8StrHash(U(s)); }
};
struct StrEq {
   bool operator()(const char* a, const char* b) const { return strcmp(a, b) == 0; }
};
using StdMap = std::unordered_map<const char*, int, StrHash, StrEq>;

#ifdef ZQRT_HAVE_GLIB
guint glibHash(gconstpointer p) { return rtxUTF8StrHash(static_cast<const ZQUTF8CHAR*>(p)); }
gboolean glibEqual(gconstpointer a, gconstpointer b) {
   return strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}
#endif

// Runs each contestant once per iteration over `ops` operations and sets
// the per-operation times and ratios.
template <class Ours, class Glib, class Std>
void threeWay(benchmark::State& state, double ops, Ours ours, Glib glib, Std stdm) {
   double oursNs = 0, glibNs = 0, stdNs = 0;
   for (auto _ : state) {
      auto t0 = Clock::now();
      ours();
      auto t1 = Clock::now();
      glib();
      auto t2 = Clock::now();
      stdm();
      auto t3 = Clock::now();
      oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
      glibNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
      stdNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
   }
   double calls = (double)state.iterations() * ops;
   state.counters["ours_ns"] = oursNs / calls;
   state.counters["std_ns"] = stdNs / calls;
   state.counters["ratio_std"] = stdNs / oursNs;
#ifdef ZQRT_HAVE_GLIB
   state.counters["glib_ns"] = glibNs / calls;
   state.counters["ratio_glib"] = glibNs / oursNs;
#else
   (void)glibNs;
#endif
}

// Search of the probes in maps of the first n present keys.
void searchThreeWay(benchmark::State& state, size_t n, const std::vector<const char*>& probes) {
   const KeySet& k = keys(n);
   ZQCTXT ctxt;
   rtxInitContext(&ctxt);
   ZQRTHashMapStr2Int ours;
   rtxHashMapStr2IntInit(&ctxt, &ours, 0, rtxUTF8StrHash, rtxUTF8StrEqual);
   StdMap stdm;
   for (size_t i = 0; i < n; i++) {
      rtxHashMapStr2IntInsert(&ctxt, &ours, U(k.present[i].c_str()), (ZQINT32)i);
      stdm.emplace(k.present[i].c_str(), (int)i);
   }
#ifdef ZQRT_HAVE_GLIB
   GHashTable* g = g_hash_table_new(glibHash, glibEqual);
   for (size_t i = 0; i < n; i++)
      g_hash_table_insert(g, (gpointer)k.present[i].c_str(), GINT_TO_POINTER((int)i + 1));
#endif
   long found = 0;
   threeWay(state, (double)probes.size(),
      [&] {
         for (const char* p : probes) {
            ZQINT32 v;
            found += rtxHashMapStr2IntSearch(&ours, U(p), &v);
         }
      },
      [&] {
#ifdef ZQRT_HAVE_GLIB
         for (const char* p : probes) found += g_hash_table_lookup(g, p) != nullptr;
#endif
      },
      [&] {
         for (const char* p : probes) found += stdm.find(p) != stdm.end();
      });
   benchmark::DoNotOptimize(found);
#ifdef ZQRT_HAVE_GLIB
   g_hash_table_destroy(g);
#endif
   rtxHashMapStr2IntFree(&ctxt, &ours);
   rtxFreeContext(&ctxt);
}

// Search: state.range(0) entries, range(1) 1 for present keys, 0 absent.
// The present keys are looked up by the pointers stored in the maps.
void BM_HashMapSearch(benchmark::State& state) {
   const size_t n = (size_t)state.range(0);
   const KeySet& k = keys(n);
   searchThreeWay(state, n, state.range(1) != 0 ? k.presentOrder : k.absentOrder);
}
BENCHMARK(BM_HashMapSearch)->ArgNames({ "entries", "present" })
   ->Args({ 1000, 1 })->Args({ 1000, 0 })->Args({ 100000, 1 })->Args({ 100000, 0 });

// Search of present keys by copies of their texts: each probe compares two
// texts at different places, as when the key comes from a message.
void BM_HashMapSearchCopies(benchmark::State& state) {
   const size_t n = (size_t)state.range(0);
   searchThreeWay(state, n, keys(n).copyOrder);
}
BENCHMARK(BM_HashMapSearchCopies)->ArgName("entries")->Arg(1000)->Arg(100000);

// Building a map of range(0) entries from empty, and freeing it.
void BM_HashMapInsert(benchmark::State& state) {
   const size_t n = (size_t)state.range(0);
   const KeySet& k = keys(n);
   ZQCTXT ctxt;
   rtxInitContext(&ctxt);
   threeWay(state, (double)n,
      [&] {
         ZQRTHashMapStr2Int m;
         rtxHashMapStr2IntInit(&ctxt, &m, 0, rtxUTF8StrHash, rtxUTF8StrEqual);
         for (size_t i = 0; i < n; i++)
            rtxHashMapStr2IntInsert(&ctxt, &m, U(k.present[i].c_str()), (ZQINT32)i);
         benchmark::DoNotOptimize(m.entryCount);
         rtxHashMapStr2IntFree(&ctxt, &m);
      },
      [&] {
#ifdef ZQRT_HAVE_GLIB
         GHashTable* g = g_hash_table_new(glibHash, glibEqual);
         for (size_t i = 0; i < n; i++)
            g_hash_table_insert(g, (gpointer)k.present[i].c_str(), GINT_TO_POINTER((int)i + 1));
         benchmark::DoNotOptimize(g_hash_table_size(g));
         g_hash_table_destroy(g);
#endif
      },
      [&] {
         StdMap m;
         for (size_t i = 0; i < n; i++) m.emplace(k.present[i].c_str(), (int)i);
         benchmark::DoNotOptimize(m.size());
      });
   rtxFreeContext(&ctxt);
}
BENCHMARK(BM_HashMapInsert)->ArgName("entries")->Arg(1000)->Arg(100000);

// Bit set: set 4096 scattered bits below 60000 in a fresh set, then test
// 4096 other positions.
void BM_BitSetSetTest(benchmark::State& state) {
   std::vector<ZQUINT32> pos(4096), probe(4096);
   std::mt19937 rng(3);
   for (auto& p : pos) p = rng() % 60000;
   for (auto& p : probe) p = rng() % 60000;
   ZQCTXT ctxt;
   rtxInitContext(&ctxt);
   long hits = 0;
   sideBySide(state, 1,
      [&] {
         ZQRTDynBitSet s;
         rtxDynBitSetInit(&ctxt, &s, 0);
         for (ZQUINT32 p : pos) rtxDynBitSetSetBit(&ctxt, &s, p);
         for (ZQUINT32 p : probe) hits += rtxDynBitSetTestBit(&s, p);
         rtxDynBitSetFree(&ctxt, &s);
      },
      [&] {
         std::vector<bool> v;
         for (ZQUINT32 p : pos) {
            if (p >= v.size()) v.resize(p + 1);
            v[p] = true;
         }
         for (ZQUINT32 p : probe) hits += p < v.size() && v[p];
      });
   benchmark::DoNotOptimize(hits);
   rtxFreeContext(&ctxt);
}
BENCHMARK(BM_BitSetSetTest);

// Pointer array: append 30000 pointers to an empty array.
void BM_PtrArrayAppend(benchmark::State& state) {
   ZQCTXT ctxt;
   rtxInitContext(&ctxt);
   static char items[30000];
   sideBySide(state, 1,
      [&] {
         ZQRTDynPtrArray a;
         rtxDynPtrArrayInit(&ctxt, &a, 0);
         for (char& c : items) rtxDynPtrArrayAppend(&ctxt, &a, &c);
         benchmark::DoNotOptimize(a.data);
         rtxMemFreePtr(&ctxt, a.data);
      },
      [&] {
         std::vector<void*> v;
         for (char& c : items) v.push_back(&c);
         benchmark::DoNotOptimize(v.data());
      });
   rtxFreeContext(&ctxt);
}
BENCHMARK(BM_PtrArrayAppend);

} // namespace

BENCHMARK_MAIN();
