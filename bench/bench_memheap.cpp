/*
 * bench_memheap.cpp - the context heap beside the allocators a user would
 * pick instead: glibc malloc/free, APR pools, talloc pools and mimalloc.
 *
 *   Message  per message a few hundred to a few thousand allocations of 8 to
 *            64 bytes, then one reset (pool clear, free of each).
 *   Churn    a live set of 1,000 elements, random free and allocate of 8 to
 *            256 bytes (pools cannot free one element: no APR half).
 *   Growth   one buffer grown by reallocation, doubling to 1 MiB and in
 *            16-byte steps to 16 KiB.
 *   Scale    cost per allocation of a message that fills 1 to 10,000 blocks,
 *            in a heap that has its blocks from an earlier message (Scale)
 *            and in a fresh one (ScaleFirst).
 *   First    the first message of a fresh heap by allocation count, 100 to
 *            100,000 allocations of 8 to 64 bytes: the cost per allocation
 *            should not grow with the count.
 *   Decode   a decoder's pattern: a tree of a few hundred nodes of 8 to 200
 *            bytes, some strings grown by reallocation as their text
 *            arrives, then a reset (glibc: each freed by hand).
 *
 * ratio = peer time / our time: above 1 means the heap is faster.  Linking
 * mimalloc replaces malloc for the whole program, so the glibc half and the
 * heap's own system functions call __libc_malloc and friends.
 */
// bench-peers: apr talloc mimalloc
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdlib.h>

#include <random>
#include <vector>

#ifdef ZQRT_HAVE_APR
#include <apr_general.h>
#include <apr_pools.h>
#endif
#ifdef ZQRT_HAVE_TALLOC
#include <talloc.h>
#endif
#ifdef ZQRT_HAVE_MIMALLOC
#include <mimalloc.h>
#endif

extern "C" {
void* __libc_malloc(size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

enum Peer { GLIBC, APR, TALLOC, MIMALLOC };

struct Heap {
   void* h = nullptr;
   Heap() { rtxMemHeapCreateExt(&h, __libc_malloc, __libc_realloc, __libc_free); }
   ~Heap() { rtxMemHeapRelease(&h); }
};

/* Message sizes and counts from a fixed seed. */
struct Messages {
   std::vector<std::vector<unsigned>> msgs;
   explicit Messages(unsigned count, unsigned minN = 300, unsigned maxN = 3000) {
      std::mt19937 rng(7);
      for (unsigned m = 0; m < count; m++) {
         unsigned n = minN + rng() % (maxN - minN + 1);
         std::vector<unsigned> sizes(n);
         for (auto& s : sizes) s = 8 + rng() % 57;
         msgs.push_back(std::move(sizes));
      }
   }
};

struct PeerState {
   std::vector<void*> ptrs;
#ifdef ZQRT_HAVE_APR
   apr_pool_t* pool = nullptr;
#endif
#ifdef ZQRT_HAVE_TALLOC
   void* tpool = nullptr;
   void* tctx = nullptr;
#endif
   PeerState() {
#ifdef ZQRT_HAVE_APR
      apr_initialize();
      apr_pool_create(&pool, nullptr);
#endif
#ifdef ZQRT_HAVE_TALLOC
      tctx = talloc_new(nullptr);
      tpool = talloc_pool(tctx, 1u << 20);
#endif
   }
   ~PeerState() {
#ifdef ZQRT_HAVE_APR
      apr_pool_destroy(pool);
#endif
#ifdef ZQRT_HAVE_TALLOC
      talloc_free(tctx);
#endif
   }
};

bool havePeer(Peer p)
{
   switch (p) {
   case GLIBC: return true;
#ifdef ZQRT_HAVE_APR
   case APR: return true;
#endif
#ifdef ZQRT_HAVE_TALLOC
   case TALLOC: return true;
#endif
#ifdef ZQRT_HAVE_MIMALLOC
   case MIMALLOC: return true;
#endif
   default: return false;
   }
}

/* One message through a malloc-style peer: each block freed by hand. */
template <void* (*Alloc)(size_t), void (*Free)(void*)>
void mallocMessage(PeerState& st, const std::vector<unsigned>& sizes)
{
   st.ptrs.clear();
   for (unsigned s : sizes) {
      char* q = (char*)Alloc(s);
      *q = 1;
      st.ptrs.push_back(q);
   }
   for (void* q : st.ptrs) Free(q);
}

/* Frees one block of a peer that has a free call of its own. */
void peerFree(Peer p, void* q)
{
   switch (p) {
#ifdef ZQRT_HAVE_TALLOC
   case TALLOC: talloc_free(q); break;
#endif
#ifdef ZQRT_HAVE_MIMALLOC
   case MIMALLOC: mi_free(q); break;
#endif
   default: __libc_free(q); break;
   }
}

/* One message through a peer: allocate each size, touch it, then let go. */
void peerMessage(Peer p, PeerState& st, const std::vector<unsigned>& sizes)
{
   switch (p) {
   case GLIBC: mallocMessage<__libc_malloc, __libc_free>(st, sizes); break;
#ifdef ZQRT_HAVE_APR
   case APR:
      for (unsigned s : sizes) *(char*)apr_palloc(st.pool, s) = 1;
      apr_pool_clear(st.pool);
      break;
#endif
#ifdef ZQRT_HAVE_TALLOC
   case TALLOC:
      for (unsigned s : sizes) *(char*)talloc_size(st.tpool, s) = 1;
      talloc_free_children(st.tpool);
      break;
#endif
#ifdef ZQRT_HAVE_MIMALLOC
   case MIMALLOC: mallocMessage<mi_malloc, mi_free>(st, sizes); break;
#endif
   default: break;
   }
}

void ourMessage(Heap& h, const std::vector<unsigned>& sizes)
{
   for (unsigned s : sizes) *(char*)rtxMemAlloc(&h.h, s) = 1;
   rtxMemHeapReset(&h.h);
}

void Message(benchmark::State& state)
{
   Peer peer = (Peer)state.range(0);
   if (!havePeer(peer)) { state.SkipWithError("peer not installed"); return; }
   static const Messages m(64);
   Heap h;
   PeerState st;
   size_t i = 0, j = 0;
   sideBySide(state, 1,
      [&] { ourMessage(h, m.msgs[i++ % m.msgs.size()]); },
      [&] { peerMessage(peer, st, m.msgs[j++ % m.msgs.size()]); });
}

/* ---- churn ---- */

struct ChurnScript {
   std::vector<unsigned> slot, size;
   ChurnScript() {
      std::mt19937 rng(11);
      for (int k = 0; k < 1 << 16; k++) {
         slot.push_back(rng() % 1000);
         size.push_back(8 + rng() % 249);
      }
   }
};

void Churn(benchmark::State& state)
{
   Peer peer = (Peer)state.range(0);
   if (peer == APR || !havePeer(peer)) { state.SkipWithError("peer not available"); return; }
   static const ChurnScript cs;
   Heap h;
   PeerState st;
   std::vector<void*> ours(1000), theirs(1000);
   auto palloc = [&](size_t n) -> void* {
      switch (peer) {
#ifdef ZQRT_HAVE_TALLOC
      case TALLOC: return talloc_size(st.tctx, n);
#endif
#ifdef ZQRT_HAVE_MIMALLOC
      case MIMALLOC: return mi_malloc(n);
#endif
      default: return __libc_malloc(n);
      }
   };
   auto pfree = [&](void* q) { peerFree(peer, q); };
   for (int k = 0; k < 1000; k++) {
      ours[k] = rtxMemHeapAlloc(&h.h, cs.size[k]);
      theirs[k] = palloc(cs.size[k]);
   }
   size_t i = 0, j = 0;
   const size_t mask = cs.slot.size() - 1;
   sideBySide(state, 1000,
      [&] {
         unsigned s = cs.slot[i & mask];
         rtxMemHeapFreePtr(&h.h, ours[s]);
         ours[s] = rtxMemAlloc(&h.h, cs.size[i & mask]);
         *(char*)ours[s] = 1;
         i++;
      },
      [&] {
         unsigned s = cs.slot[j & mask];
         pfree(theirs[s]);
         theirs[s] = palloc(cs.size[j & mask]);
         *(char*)theirs[s] = 1;
         j++;
      });
   for (void* q : theirs) pfree(q);
}

/* ---- growth ---- */

void Growth(benchmark::State& state)
{
   Peer peer = (Peer)state.range(0);
   bool doubling = state.range(1) != 0;
   if (peer == APR || !havePeer(peer)) { state.SkipWithError("peer not available"); return; }
   Heap h;
   PeerState st;
   const size_t limit = doubling ? (1u << 20) : (16u << 10);
   auto next = [&](size_t n) { return doubling ? n * 2 : n + 16; };
   auto prealloc = [&](void* q, size_t n) -> void* {
      switch (peer) {
#ifdef ZQRT_HAVE_TALLOC
      case TALLOC: return talloc_realloc_size(st.tctx, q, n);
#endif
#ifdef ZQRT_HAVE_MIMALLOC
      case MIMALLOC: return mi_realloc(q, n);
#endif
      default: return __libc_realloc(q, n);
      }
   };
   auto pfree = [&](void* q) { peerFree(peer, q); };
   sideBySide(state, 1,
      [&] {
         void* q = nullptr;
         for (size_t n = 16; n <= limit; n = next(n)) {
            q = rtxMemHeapRealloc(&h.h, q, n);
            ((char*)q)[n - 1] = 1;
         }
         rtxMemHeapFreePtr(&h.h, q);
      },
      [&] {
         void* q = nullptr;
         for (size_t n = 16; n <= limit; n = next(n)) {
            q = prealloc(q, n);
            ((char*)q)[n - 1] = 1;
         }
         pfree(q);
      });
}

/* ---- scale ---- */

/* Steady state: the heap already has the blocks from an earlier message. */
void Scale(benchmark::State& state)
{
   const unsigned blocks = (unsigned)state.range(0);
   /* A 32-byte element takes 5 units; a default block holds about 100. */
   const unsigned perBlock = (4096 - 64) / 40;
   const std::vector<unsigned> sizes(blocks * perBlock, 32);
   Heap h;
   PeerState st;
   ourMessage(h, sizes);
   sideBySide(state, 1,
      [&] { ourMessage(h, sizes); },
      [&] { peerMessage(GLIBC, st, sizes); });
   state.counters["ours_ns"] = benchmark::Counter(state.counters["ours_ns"] / sizes.size());
   state.counters["peer_ns"] = benchmark::Counter(state.counters["peer_ns"] / sizes.size());
}

/* First message of a fresh heap: every block is new, and each new block
 * follows a walk once round the ring of the full ones. */
void ScaleFirst(benchmark::State& state)
{
   const unsigned blocks = (unsigned)state.range(0);
   const unsigned perBlock = (4096 - 64) / 40;
   const std::vector<unsigned> sizes(blocks * perBlock, 32);
   PeerState st;
   sideBySide(state, 1,
      [&] { Heap h; for (unsigned s : sizes) *(char*)rtxMemAlloc(&h.h, s) = 1; },
      [&] { peerMessage(GLIBC, st, sizes); });
   state.counters["ours_ns"] = benchmark::Counter(state.counters["ours_ns"] / sizes.size());
   state.counters["peer_ns"] = benchmark::Counter(state.counters["peer_ns"] / sizes.size());
}

/* First message of a fresh heap, counted in allocations. */
void FirstMessage(benchmark::State& state)
{
   const unsigned n = (unsigned)state.range(0);
   std::vector<unsigned> sizes(n);
   std::mt19937 rng(5);
   for (auto& s : sizes) s = 8 + rng() % 57;
   PeerState st;
   sideBySide(state, 1,
      [&] { Heap h; for (unsigned s : sizes) *(char*)rtxMemAlloc(&h.h, s) = 1; },
      [&] { peerMessage(GLIBC, st, sizes); });
   state.counters["ours_ns"] = benchmark::Counter(state.counters["ours_ns"] / n);
   state.counters["peer_ns"] = benchmark::Counter(state.counters["peer_ns"] / n);
}

/* A decoded tree: each step allocates a node (8 to 200 bytes) or grows the
 * string of the last node by reallocation (a quarter of the steps). */
struct DecodeScript {
   std::vector<unsigned> size;   /* 0: grow the current string */
   DecodeScript() {
      std::mt19937 rng(13);
      for (int k = 0; k < 400; k++) {
         if (k > 0 && rng() % 4 == 0) size.push_back(0);
         else size.push_back(8 + rng() % 193);
      }
   }
};

void DecodeLike(benchmark::State& state)
{
   static const DecodeScript ds;
   Heap h;
   std::vector<void*> ptrs;
   ptrs.reserve(ds.size.size());
   auto run = [&](auto alloc, auto grow) {
      void* str = nullptr;
      size_t len = 0;
      for (unsigned s : ds.size) {
         if (s == 0 && str != nullptr) {
            len += 16;
            str = grow(str, len);
            ((char*)str)[len - 1] = 1;
            ptrs.back() = str;
         } else {
            str = alloc(s ? s : 16);
            len = s ? s : 16;
            *(char*)str = 1;
            ptrs.push_back(str);
         }
      }
   };
   sideBySide(state, 1,
      [&] {
         ptrs.clear();
         run([&](size_t n) { return rtxMemAlloc(&h.h, n); },
             [&](void* q, size_t n) { return rtxMemHeapRealloc(&h.h, q, n); });
         rtxMemHeapReset(&h.h);
      },
      [&] {
         ptrs.clear();
         run(__libc_malloc, __libc_realloc);
         for (void* q : ptrs) __libc_free(q);
      });
}

void peerArgs(benchmark::internal::Benchmark* b)
{
   b->ArgName("peer");
   for (int p = GLIBC; p <= MIMALLOC; p++) b->Arg(p);
}

} // namespace

BENCHMARK(Message)->Apply(peerArgs);
BENCHMARK(Churn)->Apply(peerArgs);
BENCHMARK(Growth)->ArgNames({"peer", "doubling"})
   ->ArgsProduct({{GLIBC, TALLOC, MIMALLOC}, {1, 0}});
BENCHMARK(Scale)->ArgName("blocks")->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(ScaleFirst)->ArgName("blocks")->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(FirstMessage)->ArgName("allocs")->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(DecodeLike);

BENCHMARK_MAIN();
