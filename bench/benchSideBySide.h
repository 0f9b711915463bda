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

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

/* The calling thread's CPU time in nanoseconds. */
inline double sideBySideNow()
{
   struct timespec ts;
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
   return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

/* What one reading of that clock costs: the median of 101 back-to-back
   readings, taken once.  The clock is a system call (about a microsecond
   on a machine with the usual mitigations), and every interval between
   two readings holds about one of them; left in, it would be timed as
   part of a batch of short calls on both sides, and pull every ratio
   towards 1. */
inline double sideBySideClockCost()
{
   static const double cost = [] {
      double d[101];
      for (double& x : d) {
         double t0 = sideBySideNow();
         x = sideBySideNow() - t0;
      }
      std::sort(d, d + 101);
      return d[50];
   }();
   return cost;
}

/* The time between two readings, without the clock's own cost. */
inline double sideBySideSpan(double t0, double t1)
{
   double span = t1 - t0 - sideBySideClockCost();
   return span > 0 ? span : 0;
}

template <typename Ours, typename Peer>
void sideBySide(benchmark::State& state, int batch, Ours ours, Peer peer)
{
   double oursNs = 0, peerNs = 0;
   sideBySideClockCost();
   for (auto _ : state) {
      double t0 = sideBySideNow();
      for (int i = 0; i < batch; i++) ours();
      double t1 = sideBySideNow();
      for (int i = 0; i < batch; i++) peer();
      double t2 = sideBySideNow();
      oursNs += sideBySideSpan(t0, t1);
      peerNs += sideBySideSpan(t1, t2);
   }
   double calls = (double)state.iterations() * batch;
   state.counters["ours_ns"] = oursNs / calls;
   state.counters["peer_ns"] = peerNs / calls;
   state.counters["ratio"] = peerNs / oursNs;
}

/* N contenders, each one batch of work, in turns: every iteration runs each
   batch once, and which goes first rotates from one iteration to the next.
   Returns each contender's median batch time in nanoseconds, so that a
   batch that a neighbour on the machine slowed down counts for neither
   side. */
template <size_t N>
std::array<double, N> sideBySideMedians(benchmark::State& state,
                                        const std::array<std::function<void()>, N>& batch)
{
   std::array<std::vector<double>, N> spans;
   size_t turn = 0;
   sideBySideClockCost();
   for (auto _ : state) {
      for (size_t k = 0; k < N; k++) {
         size_t c = (turn + k) % N;
         double t0 = sideBySideNow();
         batch[c]();
         spans[c].push_back(sideBySideSpan(t0, sideBySideNow()));
      }
      turn++;
   }
   std::array<double, N> med{};
   for (size_t c = 0; c < N; c++) {
      std::vector<double>& s = spans[c];
      if (s.empty()) continue;
      std::nth_element(s.begin(), s.begin() + (long)(s.size() / 2), s.end());
      med[c] = s[s.size() / 2];
   }
   return med;
}

#endif
