/*
 * bench_socketStream.cpp - reading 256 MiB over a loopback TCP connection
 * through a socket stream against a plain recv loop, in requests of 1 KiB
 * and 64 KiB (each side in turns of 16 MiB): rtxStreamRead (what one receive brings) against recv, and
 * rtxStreamBlockingRead (every byte asked for) against a recv loop that
 * fills each request.  A sender thread keeps the connection full; both
 * halves read the same connection in turn.  The ratio counter is peer
 * time / our time (above 1: ours is faster).
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

/* Each side reads 256 MiB per run, in turns of 16 MiB so that both see the
   same machine load. */
const size_t kTotal = 256u * 1024 * 1024;
const size_t kTurn = 16u * 1024 * 1024;
const int kTurns = (int)(kTotal / kTurn);

/* A loopback connection with a thread sending into it until stopped. */
struct Feed {
   int rd = -1, wr = -1;
   std::atomic<bool> stop{ false };
   std::thread sender;

   Feed()
   {
      int l = socket(AF_INET, SOCK_STREAM, 0);
      struct sockaddr_in a;
      memset(&a, 0, sizeof a);
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t n = sizeof a;
      if (l < 0 || bind(l, (struct sockaddr*)&a, sizeof a) != 0 || listen(l, 1) != 0 ||
          getsockname(l, (struct sockaddr*)&a, &n) != 0)
         std::abort();
      wr = socket(AF_INET, SOCK_STREAM, 0);
      if (connect(wr, (struct sockaddr*)&a, sizeof a) != 0) std::abort();
      rd = accept(l, 0, 0);
      close(l);
      if (rd < 0) std::abort();
      sender = std::thread([this] {
         std::vector<char> block(1u << 20, 'x');
         while (!stop.load(std::memory_order_relaxed)) {
            if (send(wr, block.data(), block.size(), MSG_NOSIGNAL) <= 0) break;
         }
      });
   }
   ~Feed()
   {
      stop = true;
      shutdown(wr, SHUT_RDWR);  // wakes the sender when it waits on a full connection
      sender.join();
      close(wr);
      close(rd);
   }
};

template <bool Blocking>
void SocketRead(benchmark::State& state)
{
   const ZQSIZE req = (ZQSIZE)state.range(0);
   Feed feed;
   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0 || rtxStreamSocketAttach(&ctxt, feed.rd, RTXSTRMF_INPUT) != 0)
      std::abort();
   rtxStreamSocketSetOwnership(&ctxt, FALSE);
   std::vector<ZQOCTET> buf(req);

   auto ours = [&] {
      size_t got = 0;
      while (got < kTurn) {
         int n = Blocking ? rtxStreamBlockingRead(&ctxt, buf.data(), req)
                          : rtxStreamRead(&ctxt, buf.data(), req);
         if (n <= 0) std::abort();
         got += (size_t)n;
      }
      benchmark::DoNotOptimize(buf.data());
   };
   auto peer = [&] {
      size_t got = 0;
      while (got < kTurn) {
         if (Blocking) {
            size_t have = 0;
            while (have < req) {
               ssize_t n = recv(feed.rd, buf.data() + have, req - have, 0);
               if (n <= 0) std::abort();
               have += (size_t)n;
            }
            got += have;
         }
         else {
            ssize_t n = recv(feed.rd, buf.data(), req, 0);
            if (n <= 0) std::abort();
            got += (size_t)n;
         }
      }
      benchmark::DoNotOptimize(buf.data());
   };
   sideBySide(state, 1, ours, peer);
   state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTurn * 2);
   rtxStreamClose(&ctxt);
   rtxFreeContext(&ctxt);
}

} // namespace

BENCHMARK_TEMPLATE(SocketRead, false)->Arg(1024)->Arg(65536)->Iterations(kTurns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(SocketRead, true)->Arg(1024)->Arg(65536)->Iterations(kTurns)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
