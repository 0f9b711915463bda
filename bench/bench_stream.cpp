/*
 * bench_stream.cpp - byte access through streams against what a user would
 * write by hand: a 64 MiB file read with rtxReadBytes through a file stream
 * against fread, written with rtxWriteBytes against fwrite, and the same
 * through memory streams against memcpy, in requests of 1 to 65536 bytes.
 * The ratio counter is peer time / our time (above 1: ours is faster).
 */
#include "benchSideBySide.h"
#include "rtx.h"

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

/* The 64 MiB input file, written once. */
const std::string& inputFile()
{
   static std::string path = [] {
      g_inputMade = true;
      std::string p = scratch("in.bin");
      FILE* fp = std::fopen(p.c_str(), "wb");
      if (!fp || std::fwrite(source().data(), 1, kTotal, fp) != kTotal) std::abort();
      std::fclose(fp);
      return p;
   }();
   return path;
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

void FileRead(benchmark::State& state)
{
   const ZQSIZE n = (ZQSIZE)state.range(0);
   const std::string& path = inputFile();
   std::vector<ZQOCTET> dest(n);
   std::vector<char> peerBuf(64 * 1024);
   sideBySide(state, 1,
      [&] {
         ZQCTXT ctxt;
         rtxInitContext(&ctxt);
         if (rtxStreamFileCreateReader(&ctxt, path.c_str()) != 0) std::abort();
         for (size_t done = 0; done < kTotal; done += n)
            if (rtxReadBytes(&ctxt, dest.data(), n) != 0) std::abort();
         benchmark::DoNotOptimize(dest.data());
         rtxFreeContext(&ctxt);
      },
      [&] {
         // fread with as much buffering as the stream has: a named file
         // reads through a 64 KiB buffer.
         FILE* fp = std::fopen(path.c_str(), "rb");
         if (!fp || setvbuf(fp, peerBuf.data(), _IOFBF, peerBuf.size()) != 0) std::abort();
         for (size_t done = 0; done < kTotal; done += n)
            if (std::fread(dest.data(), 1, n, fp) != n) std::abort();
         benchmark::DoNotOptimize(dest.data());
         std::fclose(fp);
      });
   state.SetBytesProcessed((int64_t)(state.iterations() * kTotal));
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
BENCHMARK(FileWrite)->Apply(Sizes);
BENCHMARK(MemoryRead)->Apply(Sizes);
BENCHMARK_TEMPLATE(MemoryWrite, false)->Apply(Sizes);
BENCHMARK_TEMPLATE(MemoryWrite, true)->Apply(Sizes);

int main(int argc, char** argv)
{
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   if (g_inputMade) std::remove(inputFile().c_str());
   return 0;
}
