/*
 * bench_heapDecode.cpp - the context heap under a decoder's allocation
 * pattern, beside glibc malloc and APR pools.
 *
 * A message is a tree that a decoder builds as it reads, depth first:
 *   record  one allocation: 1 to 8 child slots, then inline fields of 16 to
 *           200 bytes (mostly small);
 *   leaf    8 to 200 bytes, mostly small;
 *   array   a SEQUENCE OF: 4 slots at first, doubled by reallocation as its
 *           elements (records and leaves) arrive;
 *   string  5% of the children: 16 bytes at first, grown by reallocation in
 *           1 to 4 steps of 8 to 40 bytes as its text arrives.
 * Every allocation is written in full (the grown part of a reallocation as
 * it arrives, unused array slots cleared).  Then the message is let go:
 * rtxMemReset on one context (ours), a free of every node by walking the
 * tree (glibc), apr_pool_clear (APR; a pool cannot grow an allocation, so a
 * reallocation there is a new allocation and a copy).
 *
 *   PerMessage  64 messages of 200 to 600 nodes replayed on one context or
 *               pool, a reset after each; time per message.
 *   Fresh       one message of 20,000 or 100,000 nodes (about 0.9 and 4.5
 *               MB) decoded into a context made for it (default block size)
 *               and freed with it; APR: a pool made and destroyed; time per
 *               node.  Each batch starts after malloc_trim(0), from the
 *               process heap of a fresh process (see bench/README.md).
 *
 * PerMessage also times the floor: no allocator at all, a bump pointer in
 * line (floor_ns), which is what building and writing the tree costs.
 *
 * Each round times one batch of every contender, in an order that turns
 * each round; the figures are the medians over the rounds (thread CPU time).
 * Before timing, every contender's tree is checked to hold the same bytes.
 * Counters: ours_ns, glibc_ns, apr_ns, and the ratios glibc/ours, apr/ours
 * (above 1: the heap is faster).  Pin the program to one core.
 */
// bench-peers: apr
#include "benchSideBySide.h"
#include "rtx.h"

#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#ifdef ZQRT_HAVE_APR
#include <apr_general.h>
#include <apr_pools.h>
#endif

namespace {

enum Kind : uint8_t { LEAF, RECORD, ARRAY, STRING };

/* One node of a message; the children of a node are consecutive. */
struct Node {
   Kind kind;
   uint8_t fill;        /* the byte its data is written with */
   uint16_t size;       /* leaf bytes, record inline bytes */
   uint32_t first;      /* first child */
   uint32_t count;      /* children: record slots, array elements, string steps */
   uint8_t steps[4];    /* string growth steps */
};

using Msg = std::vector<Node>;

unsigned pick(std::mt19937& rng, unsigned lo, unsigned hi)
{
   return lo + (unsigned)(rng() % (hi - lo + 1));
}

/* Mostly small: three quarters in the lower band, then fewer and fewer. */
unsigned skewed(std::mt19937& rng, unsigned lo, unsigned a, unsigned b, unsigned hi)
{
   unsigned k = rng() % 100;
   if (k < 75) return pick(rng, lo, a);
   if (k < 95) return pick(rng, a + 1, b);
   return pick(rng, b + 1, hi);
}

/* A tree of about n nodes, breadth first so that children are consecutive. */
Msg makeMsg(std::mt19937& rng, unsigned n)
{
   Msg m;
   std::deque<uint32_t> open;
   auto add = [&](Kind k) {
      Node d{};
      d.kind = k;
      d.fill = (uint8_t)(m.size() * 131 + 7);
      if (k == LEAF) d.size = (uint16_t)skewed(rng, 8, 32, 100, 200);
      if (k == RECORD) d.size = (uint16_t)skewed(rng, 16, 48, 120, 200);
      if (k == STRING) {
         d.count = pick(rng, 1, 4);
         for (unsigned s = 0; s < d.count; s++) d.steps[s] = (uint8_t)pick(rng, 8, 40);
      }
      m.push_back(d);
      if (k == RECORD || k == ARRAY) open.push_back((uint32_t)m.size() - 1);
   };
   add(RECORD);
   while (!open.empty()) {
      uint32_t i = open.front();
      open.pop_front();
      bool rec = m[i].kind == RECORD;
      unsigned k = rec ? pick(rng, 1, 8) : pick(rng, 1, 24);
      /* Every container still open takes at least one child. */
      size_t used = m.size() + open.size();
      unsigned left = used < n ? n - (unsigned)used : 0;
      if (k > left) k = left > 0 ? left : 1;
      m[i].first = (uint32_t)m.size();
      m[i].count = k;
      for (unsigned c = 0; c < k; c++) {
         unsigned r = rng() % 100;
         bool room = m.size() + open.size() < n;
         /* The tree grows until it has its size. */
         if (room && open.empty() && c + 1 == k) add(RECORD);
         else if (!rec) add(room && r < 30 ? RECORD : LEAF);
         else if (r < 5) add(STRING);
         else if (room && r < 13) add(ARRAY);
         else if (room && r < 35) add(RECORD);
         else add(LEAF);
      }
   }
   return m;
}

/* Builds node i of m with allocator a, depth first as a decoder would. */
template <class A>
void* build(A& a, const Msg& m, uint32_t i)
{
   const Node& d = m[i];
   switch (d.kind) {
   case LEAF: {
      void* p = a.alloc(d.size);
      memset(p, d.fill, d.size);
      return p;
   }
   case STRING: {
      size_t len = 16;
      char* p = (char*)a.alloc(len);
      memset(p, d.fill, len);
      for (unsigned s = 0; s < d.count; s++) {
         p = (char*)a.grow(p, len, len + d.steps[s]);
         memset(p + len, d.fill, d.steps[s]);
         len += d.steps[s];
      }
      return p;
   }
   case RECORD: {
      size_t slots = (size_t)d.count * sizeof(void*);
      void** p = (void**)a.alloc(slots + d.size);
      memset((char*)p + slots, d.fill, d.size);
      for (uint32_t c = 0; c < d.count; c++) p[c] = build(a, m, d.first + c);
      return p;
   }
   case ARRAY: {
      size_t cap = 4;
      void** p = (void**)a.alloc(cap * sizeof(void*));
      for (uint32_t c = 0; c < d.count; c++) {
         if (c == cap) {
            p = (void**)a.grow(p, cap * sizeof(void*), 2 * cap * sizeof(void*));
            cap *= 2;
         }
         p[c] = build(a, m, d.first + c);
      }
      memset(p + d.count, 0, (cap - d.count) * sizeof(void*));
      return p;
   }
   }
   return nullptr;
}

size_t dataSize(const Node& d)
{
   switch (d.kind) {
   case LEAF: return d.size;
   case RECORD: return d.size;
   case STRING: {
      size_t len = 16;
      for (unsigned s = 0; s < d.count; s++) len += d.steps[s];
      return len;
   }
   default: return 0;
   }
}

/* FNV-1a over the tree's bytes in depth-first order, pointers followed. */
void digest(const Msg& m, uint32_t i, const void* p, uint64_t& h)
{
   const Node& d = m[i];
   const unsigned char* b = (const unsigned char*)p;
   size_t off = 0;
   if (d.kind == RECORD) off = (size_t)d.count * sizeof(void*);
   for (size_t k = 0, n = dataSize(d); k < n; k++) {
      h ^= b[off + k];
      h *= 1099511628211ull;
   }
   if (d.kind == RECORD || d.kind == ARRAY) {
      void* const* slot = (void* const*)p;
      for (uint32_t c = 0; c < d.count; c++) digest(m, d.first + c, slot[c], h);
      h ^= d.count;
      h *= 1099511628211ull;
   }
}

uint64_t digestOf(const Msg& m, const void* root)
{
   uint64_t h = 1469598103934665603ull;
   digest(m, 0, root, h);
   return h;
}

/* ---- the contenders ---- */

struct Ours {
   ZQCTXT ctxt;
   Ours() { rtxInitContext(&ctxt); }
   ~Ours() { rtxFreeContext(&ctxt); }
   void* alloc(size_t n) { return rtxMemAlloc(&ctxt, n); }
   void* grow(void* p, size_t, size_t n) { return rtxMemRealloc(&ctxt, p, n); }
   void* decode(const Msg& m) { return build(*this, m, 0); }
   void release(const Msg&, void*) { rtxMemReset(&ctxt); }
};

struct Glibc {
   void* alloc(size_t n) { return malloc(n); }
   void* grow(void* p, size_t, size_t n) { return realloc(p, n); }
   void* decode(const Msg& m) { return build(*this, m, 0); }
   /* A decoder's free: children first, then the node. */
   static void freeTree(const Msg& m, uint32_t i, void* p) {
      const Node& d = m[i];
      if (d.kind == RECORD || d.kind == ARRAY) {
         void** slot = (void**)p;
         for (uint32_t c = 0; c < d.count; c++) freeTree(m, d.first + c, slot[c]);
      }
      free(p);
   }
   void release(const Msg& m, void* root) { freeTree(m, 0, root); }
};

#ifdef ZQRT_HAVE_APR
struct Apr {
   apr_pool_t* pool = nullptr;
   Apr() { apr_initialize(); apr_pool_create(&pool, nullptr); }
   ~Apr() { apr_pool_destroy(pool); apr_terminate(); }
   void* alloc(size_t n) { return apr_palloc(pool, n); }
   void* grow(void* p, size_t old, size_t n) {
      void* q = apr_palloc(pool, n);
      memcpy(q, p, old);
      return q;
   }
   void* decode(const Msg& m) { return build(*this, m, 0); }
   void release(const Msg&, void*) { apr_pool_clear(pool); }
};
#endif

/* No allocator at all: a bump pointer in line over one arena, a growth a
 * new allocation and a copy, a reset one store.  What the tree costs to
 * build and write whatever the allocator; no allocator comes below it. */
struct Floor {
   static const size_t kArena = 4u << 20;
   char* arena = (char*)malloc(kArena);
   size_t top = 0;
   ~Floor() { free(arena); }
   void* alloc(size_t n) {
      void* p = arena + top;
      top += (n + 7) & ~(size_t)7;
      if (top > kArena) abort();
      return p;
   }
   void* grow(void* p, size_t old, size_t n) {
      void* q = alloc(n);
      memcpy(q, p, old);
      return q;
   }
   void* decode(const Msg& m) { return build(*this, m, 0); }
   void release(const Msg&, void*) { top = 0; }
};

/* Rounds of one timed batch per contender, in turns; medians at the end. */
struct Rounds {
   std::vector<double> t[4];
   void time(int c, double ns) { t[c].push_back(ns); }
   double median(int c) {
      std::vector<double>& v = t[c];
      if (v.empty()) return 0;
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
   }
   void report(benchmark::State& state, double per) {
      double o = median(0) / per, g = median(1) / per, a = median(2) / per;
      state.counters["ours_ns"] = o;
      state.counters["glibc_ns"] = g;
      state.counters["glibc/ours"] = o > 0 ? g / o : 0;
      if (a > 0) {
         state.counters["apr_ns"] = a;
         state.counters["apr/ours"] = o > 0 ? a / o : 0;
      }
      if (!t[3].empty()) state.counters["floor_ns"] = median(3) / per;
   }
};

template <class F>
double timed(F f)
{
   double t0 = sideBySideNow();
   f();
   return sideBySideSpan(t0, sideBySideNow());
}

const int kContenders = 3;

void PerMessage(benchmark::State& state)
{
   static const std::vector<Msg> msgs = [] {
      std::mt19937 rng(2027);
      std::vector<Msg> v;
      for (int k = 0; k < 64; k++) v.push_back(makeMsg(rng, pick(rng, 200, 600)));
      return v;
   }();
   Ours ours;
   Glibc glibc;
   Floor floor;
#ifdef ZQRT_HAVE_APR
   Apr apr;
#endif
   /* Same bytes from every contender. */
   for (const Msg& m : msgs) {
      void* r = ours.decode(m);
      uint64_t h = digestOf(m, r);
      ours.release(m, r);
      r = glibc.decode(m);
      bool same = digestOf(m, r) == h;
      glibc.release(m, r);
      r = floor.decode(m);
      same = same && digestOf(m, r) == h;
      floor.release(m, r);
#ifdef ZQRT_HAVE_APR
      r = apr.decode(m);
      same = same && digestOf(m, r) == h;
      apr.release(m, r);
#endif
      if (!same) { state.SkipWithError("contenders built different trees"); return; }
   }
   auto replay = [&](auto& a) {
      for (const Msg& m : msgs) {
         void* r = a.decode(m);
         benchmark::DoNotOptimize(r);
         a.release(m, r);
      }
   };
   Rounds rounds;
   int turn = 0;
   for (auto _ : state) {
      for (int k = 0; k < kContenders + 1; k++) {
         switch ((turn + k) % (kContenders + 1)) {
         case 0: rounds.time(0, timed([&] { replay(ours); })); break;
         case 1: rounds.time(1, timed([&] { replay(glibc); })); break;
#ifdef ZQRT_HAVE_APR
         case 2: rounds.time(2, timed([&] { replay(apr); })); break;
#endif
         case 3: rounds.time(3, timed([&] { replay(floor); })); break;
         default: break;
         }
      }
      turn++;
   }
   size_t nodes = 0;
   for (const Msg& m : msgs) nodes += m.size();
   state.counters["nodes/msg"] = (double)nodes / msgs.size();
   rounds.report(state, (double)msgs.size());
}

void Fresh(benchmark::State& state)
{
   const Msg m = [&] {
      std::mt19937 rng(4049);
      return makeMsg(rng, (unsigned)state.range(0));
   }();
   /* One fresh context (pool) per message, gone with the message. */
   auto oursOnce = [&](uint64_t* h) {
      Ours o;
      void* r = o.decode(m);
      if (h) *h = digestOf(m, r);
      benchmark::DoNotOptimize(r);
   };
   auto glibcOnce = [&](uint64_t* h) {
      Glibc g;
      void* r = g.decode(m);
      if (h) *h = digestOf(m, r);
      benchmark::DoNotOptimize(r);
      g.release(m, r);
   };
#ifdef ZQRT_HAVE_APR
   apr_initialize();
   auto aprOnce = [&](uint64_t* h) {
      Apr a;
      void* r = a.decode(m);
      if (h) *h = digestOf(m, r);
      benchmark::DoNotOptimize(r);
   };
#endif
   uint64_t h0 = 0, h1 = 0, h2 = 0;
   oursOnce(&h0);
   glibcOnce(&h1);
   bool same = h0 == h1;
#ifdef ZQRT_HAVE_APR
   aprOnce(&h2);
   same = same && h0 == h2;
#endif
   if (!same) { state.SkipWithError("contenders built different trees"); return; }
   Rounds rounds;
   int turn = 0;
   for (auto _ : state) {
      for (int k = 0; k < kContenders; k++) {
         /* Every batch starts from the same process heap: what the last
          * one freed is merged and given back, as in a fresh process. */
         malloc_trim(0);
         switch ((turn + k) % kContenders) {
         case 0: rounds.time(0, timed([&] { oursOnce(nullptr); })); break;
         case 1: rounds.time(1, timed([&] { glibcOnce(nullptr); })); break;
#ifdef ZQRT_HAVE_APR
         case 2: rounds.time(2, timed([&] { aprOnce(nullptr); })); break;
#endif
         default: break;
         }
      }
      turn++;
   }
   size_t bytes = 0;
   for (const Node& d : m) {
      bytes += dataSize(d);
      if (d.kind == RECORD || d.kind == ARRAY) bytes += (size_t)d.count * sizeof(void*);
   }
   state.counters["nodes"] = (double)m.size();
   state.counters["MB"] = (double)bytes / 1e6;
   rounds.report(state, (double)m.size());
#ifdef ZQRT_HAVE_APR
   apr_terminate();
#endif
}

} // namespace

BENCHMARK(PerMessage)->Iterations(101);
BENCHMARK(Fresh)->ArgName("nodes")->Arg(20000)->Arg(100000)->Iterations(31);

BENCHMARK_MAIN();
