

/*
 * bench_stream.cpp - byte access through streams against what a user would
 * write by hand: a 64 MiB file read with rtxReadBytes through a file stream
 * against fread, written with rtxWriteBytes against fwrite, and the same
 * through memory streams against memcpy, in requests of 1 to 65536 bytes.
 * The ratio counter is peer time / our time (above 1: ours is faster).
 *
 * FileReadWhole is the plain form of the file read: one file in the page
 * cache, every batch opens it, reads all of it in 4096-byte requests into a
 * destination at a given offset into a page, and closes it (ours:
 * rtxStreamFileCreateReader, rtxReadBytes, rtxStreamClose; the peer: fopen,
 * setvbuf with a 64 KiB buffer, fread, fclose; peer_page:1 puts that
 * buffer on a page of its own, :0 takes it from malloc).  The two take turns, which
 * one goes first alternating; the counters are the medians of the batches,
 * and both sides must have read the file's bytes.
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const size_t kTotal = 64u * 1024 * 1024;

std::string scratch(const char* name)
{
   const char* dir = std::getenv("ZQRT_TEST_TMP");
   std::string d = dir && *dir ? dir : "/tmp";
   return d + "/bench_stream_" + std::to_string((long)getpid()) + "_" + name;
}

const std::vector<ZQOCTET>& source()
{
   static std::vector<ZQOCTET> bytes = [] {
      std::vector<ZQOCTET> b(kTotal);
      ZQUINT32 x = 12345;
      for (auto& c : b) { x = x * 1103515245u + 12345u; c = (ZQOCTET)(x >> 24); }
      return b;
   }();
   return bytes;
}

bool g_inputMade = false;

/* Writes the 64 MiB of source() to a new file. */
std::string writeInput(const char* name)
{
   std::string p = scratch(name);
   FILE* fp = std::fopen(p.c_str(), "wb");
   if (!fp || std::fwrite(source().data(), 1, kTotal, fp) != kTotal) std::abort();
   // Written back before any timing: writeback of a fresh file would
   // otherwise run during whichever reads come first.
   if (std::fflush(fp) != 0 || fsync(fileno(fp)) != 0) std::abort();
   std::fclose(fp);
   return p;
}

/* Two input files of the same bytes, written once: one for each reader,
   so that neither finds the other's pages in the cache. */
const std::string& inputFile(int which)
{
   static const std::string paths[2] = {(g_inputMade = true, writeInput("in0.bin")),
                                        writeInput("in1.bin")};
   return paths[which];
}

std::vector<ZQOCTET>& sink()
{
   static std::vector<ZQOCTET> bytes(kTotal);
   return bytes;
}

/* All kTotal bytes of src through rtxWriteBytes, n bytes a call. */
void writeInSlices(ZQCTXT* pctxt, const ZQOCTET* src, ZQSIZE n)
{
   for (size_t done = 0; done < kTotal; done += n)
      if (rtxWriteBytes(pctxt, src + done, n) != 0) std::abort();
}

/* The memory peer: kTotal bytes copied with memcpy, n bytes a call. */
void memcpyInSlices(ZQOCTET* dst, const ZQOCTET* src, size_t n)
{
   for (size_t done = 0; done < kTotal; done += n) std::memcpy(dst + done, src + done, n);
   benchmark::DoNotOptimize(dst);
   benchmark::ClobberMemory();
}

/* Both readers go through the file together, in turns of kTurn bytes, and
   which one goes first alternates from turn to turn.  A file of this size
   is read from memory at the speed the machine's memory gives at that
   moment, which on a shared machine drifts by more than the difference
   measured here: turns of a fraction of a millisecond let both sides see
   the same drift. */
const size_t kTurn = 256u * 1024;

void FileRead(benchmark::State& state)
{
   const ZQSIZE n = (ZQSIZE)state.range(0);
   const size_t turn = n > kTurn ? n : kTurn;
   std::vector<ZQOCTET> dest(n);
   std::vector<char> peerBuf(64 * 1024);
   double oursNs = 0, peerNs = 0;
   int run = 0;
   for (auto _ : state) {
      // The files change places from run to run.
      const int mine = run++ % 2;
      ZQCTXT ctxt;
      rtxInitContext(&ctxt);
      if (rtxStreamFileCreateReader(&ctxt, inputFile(mine).c_str()) != 0) std::abort();
      // fread with as much buffering as the stream has: a named file reads
      // through a 64 KiB buffer.
      FILE* fp = std::fopen(inputFile(1 - mine).c_str(), "rb");
      if (!fp || setvbuf(fp, peerBuf.data(), _IOFBF, peerBuf.size()) != 0) std::abort();
      auto ours = [&] {
         for (size_t done = 0; done < turn; done += n)
            if (rtxReadBytes(&ctxt, dest.data(), n) != 0) std::abort();
         benchmark::DoNotOptimize(dest.data());
      };
      auto peer = [&] {
         for (size_t done = 0; done < turn; done += n)
            if (std::fread(dest.data(), 1, n, fp) != n) std::abort();
         benchmark::DoNotOptimize(dest.data());
      };
      for (size_t at = 0; at < kTotal; at += turn) {
         double t0 = sideBySideNow();
         if ((at / turn) % 2 == 0) ours(); else peer();
         double t1 = sideBySideNow();
         if ((at / turn) % 2 == 0) peer(); else ours();
         double t2 = sideBySideNow();
         ((at / turn) % 2 == 0 ? oursNs : peerNs) += sideBySideSpan(t0, t1);
         ((at / turn) % 2 == 0 ? peerNs : oursNs) += sideBySideSpan(t1, t2);
      }
      std::fclose(fp);
      rtxFreeContext(&ctxt);
   }
   double runs = (double)state.iterations();
   state.counters["ours_ns"] = oursNs / runs;
   state.counters["peer_ns"] = peerNs / runs;
   state.counters["ratio"] = peerNs / oursNs;
   state.SetBytesProcessed((int64_t)(state.iterations() * kTotal));
}

/* A sum of the bytes at a few places of a request, for the check that
   both readers saw the file. */
inline ZQUINT64 sample(const ZQOCTET* p, size_t n)
{
   return (ZQUINT64)p[0] + p[n / 2] * 3u + p[n - 1] * 7u;
}

ZQUINT64 expectedSample(size_t n)
{
   ZQUINT64 s = 0;
   for (size_t at = 0; at < kTotal; at += n) s += sample(source().data() + at, n);
   return s;
}

void FileReadWhole(benchmark::State& state)
{
   const size_t n = 4096, offset = (size_t)state.range(0);
   const std::string& path = inputFile(0);
   const ZQUINT64 expect = expectedSample(n);
   std::vector<ZQOCTET> space(2 * 4096 + n + offset);
   ZQOCTET* dest = (ZQOCTET*)(((uintptr_t)space.data() + 4095) & ~(uintptr_t)4095) + offset;
   // The peer's buffer as malloc gives it, or on a page of its own.
   std::vector<char> peerSpace(64 * 1024 + 4096);
   char* peerBuf = state.range(1) == 0 ? peerSpace.data()
      : (char*)(((uintptr_t)peerSpace.data() + 4095) & ~(uintptr_t)4095);
   ZQUINT64 oursSum = 0, peerSum = 0;
   auto med = sideBySideMedians<2>(state, {
      [&] {
         ZQCTXT ctxt;
         rtxInitContext(&ctxt);
         if (rtxStreamFileCreateReader(&ctxt, path.c_str()) != 0) std::abort();
         ZQUINT64 s = 0;
         for (size_t done = 0; done < kTotal; done += n) {
            if (rtxReadBytes(&ctxt, dest, (ZQSIZE)n) != 0) std::abort();
            s += sample(dest, n);
         }
         if (rtxStreamClose(&ctxt) != 0) std::abort();
         rtxFreeContext(&ctxt);
         oursSum = s;
      },
      [&] {
         FILE* fp = std::fopen(path.c_str(), "rb");
         if (!fp || setvbuf(fp, peerBuf, _IOFBF, 64 * 1024) != 0) std::abort();
         ZQUINT64 s = 0;
         for (size_t done = 0; done < kTotal; done += n) {
            if (std::fread(dest, 1, n, fp) != n) std::abort();
            s += sample(dest, n);
         }
         std::fclose(fp);
         peerSum = s;
      },
   });
   if (oursSum != expect || peerSum != expect) {
      state.SkipWithError("a reader did not read the file's bytes");
      return;
   }
   state.counters["ours_ms"] = med[0] / 1e6;
   state.counters["peer_ms"] = med[1] / 1e6;
   state.counters["ratio"] = med[1] / med[0];
}

void FileWrite(benchmark::State& state)
{
   const ZQSIZE n = (ZQSIZE)state.range(0);
   const ZQOCTET* src = source().data();
   std::string ours = scratch("out_ours.bin"), peer = scratch("out_peer.bin");
   sideBySide(state, 1,
      [&] {
         ZQCTXT ctxt;
         rtxInitContext(&ctxt);
         if (rtxStreamFileCreateWriter(&ctxt, ours.c_str()) != 0) std::abort();
         writeInSlices(&ctxt, src, n);
         if (rtxStreamClose(&ctxt) != 0) std::abort();
         rtxFreeContext(&ctxt);
      },
      [&] {
         FILE* fp = std::fopen(peer.c_str(), "wb");
         for (size_t done = 0; done < kTotal; done += n)
            if (std::fwrite(src + done, 1, n, fp) != n) std::abort();
         std::fclose(fp);
      });
   std::remove(ours.c_str());
   std::remove(peer.c_str());
   state.SetBytesProcessed((int64_t)(state.iterations() * kTotal));
}

void MemoryRead(benchmark::State& state)
{
   const ZQSIZE n = (ZQSIZE)state.range(0);
   const ZQOCTET* src = source().data();
   ZQOCTET* dst = sink().data();
   sideBySide(state, 1,
      [&] {
         ZQCTXT ctxt;
         rtxInitContext(&ctxt);
         if (rtxStreamMemoryCreateReader(&ctxt, src, (ZQSIZE)kTotal) != 0) std::abort();
         for (size_t done = 0; done < kTotal; done += n)
            if (rtxReadBytes(&ctxt, dst + done, n) != 0) std::abort();
         benchmark::DoNotOptimize(dst);
         rtxFreeContext(&ctxt);
      },
      [&] { memcpyInSlices(dst, src, n); });
   state.SetBytesProcessed((int64_t)(state.iterations() * kTotal));
}

/* Writer over the caller's block (attached) or over a block of its own. */
template <bool kOwned>
void MemoryWrite(benchmark::State& state)
{
   const ZQSIZE n = (ZQSIZE)state.range(0);
   const ZQOCTET* src = source().data();
   ZQOCTET* dst = sink().data();
   sideBySide(state, 1,
      [&] {
         ZQCTXT ctxt;
         rtxInitContext(&ctxt);
         int stat = kOwned ? rtxStreamMemoryCreateWriter(&ctxt, 0, 0)
                           : rtxStreamMemoryCreateWriter(&ctxt, dst, (ZQSIZE)kTotal);
         if (stat != 0) std::abort();
         writeInSlices(&ctxt, src, n);
         benchmark::DoNotOptimize(rtxStreamMemoryGetBuffer(&ctxt, 0));
         rtxFreeContext(&ctxt);
      },
      [&] { memcpyInSlices(dst, src, n); });
   state.SetBytesProcessed((int64_t)(state.iterations() * kTotal));
}

void Sizes(benchmark::internal::Benchmark* b)
{
   for (int n : {1, 4, 16, 64, 1024, 4096, 8192, 65536}) b->Arg(n);
   b->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(FileRead)->Apply(Sizes);
BENCHMARK(FileReadWhole)->ArgNames({"page_offset", "peer_page"})
   ->ArgsProduct({{64, 0, 16, 1056}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(FileWrite)->Apply(Sizes);
BENCHMARK(MemoryRead)->Apply(Sizes);
BENCHMARK_TEMPLATE(MemoryWrite, false)->Apply(Sizes);
BENCHMARK_TEMPLATE(MemoryWrite, true)->Apply(Sizes);

int main(int argc, char** argv)
{
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   if (g_inputMade)
      for (int which = 0; which < 2; which++) std::remove(inputFile(which).c_str());
   return 0;
}
