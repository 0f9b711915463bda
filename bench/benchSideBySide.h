/*
 * benchSideBySide.h - runs our function and a peer's in alternating
 * batches within one benchmark and reports both per-call times and their
 * ratio (peer time / our time: above 1 means ours is faster).
 */
#ifndef ZQRT_BENCH_SIDEBYSIDE_H
#define ZQRT_BENCH_SIDEBYSIDE_H

#include <benchmark/benchmark.h>

#include <chrono>

template <typename Ours, typename Peer>
void sideBySide(benchmark::State& state, int batch, Ours ours, Peer peer)
{
   using clock = std::chrono::steady_clock;
   double oursNs = 0, peerNs = 0;
   for (auto _ : state) {
      auto t0 = clock::now();
      for (int i = 0; i < batch; i++) ours();
      auto t1 = clock::now();
      for (int i = 0; i < batch; i++) peer();
      auto t2 = clock::now();
      oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
      peerNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
   }
   double calls = (double)state.iterations() * batch;
   state.counters["ours_ns"] = oursNs / calls;
   state.counters["peer_ns"] = peerNs / calls;
   state.counters["ratio"] = peerNs / oursNs;
}

#endif
