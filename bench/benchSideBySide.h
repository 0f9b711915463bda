/*
 * benchSideBySide.h - runs our function and a peer's in alternating
 * batches within one benchmark and reports both per-call times and their
 * ratio (peer time / our time: above 1 means ours is faster).
 *
 * Times are the thread's CPU time, so that on a shared machine the time the
 * thread spends waiting for a core counts for neither side.
 */
#ifndef ZQRT_BENCH_SIDEBYSIDE_H
#define ZQRT_BENCH_SIDEBYSIDE_H

#include <benchmark/benchmark.h>

#include <time.h>

/* The calling thread's CPU time in nanoseconds. */
inline double sideBySideNow()
{
   struct timespec ts;
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
   return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

template <typename Ours, typename Peer>
void sideBySide(benchmark::State& state, int batch, Ours ours, Peer peer)
{
   double oursNs = 0, peerNs = 0;
   for (auto _ : state) {
      double t0 = sideBySideNow();
      for (int i = 0; i < batch; i++) ours();
      double t1 = sideBySideNow();
      for (int i = 0; i < batch; i++) peer();
      double t2 = sideBySideNow();
      oursNs += t1 - t0;
      peerNs += t2 - t1;
   }
   double calls = (double)state.iterations() * batch;
   state.counters["ours_ns"] = oursNs / calls;
   state.counters["peer_ns"] = peerNs / calls;
   state.counters["ratio"] = peerNs / oursNs;
}

#endif
