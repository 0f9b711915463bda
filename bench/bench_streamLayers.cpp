/*
 * bench_streamLayers.cpp - reading a 64 MiB file through the buffered layer
 * and through the direct-buffer layer with rtxStreamRead, in requests of
 * 1, 16 and 4096 bytes, against fread of the same file in the same
 * requests.  The ratio counter is peer time / our time (above 1: ours is
 * faster).
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const size_t kTotal = 64u * 1024 * 1024;

/* The input file, written once and removed at exit. */
struct InputFile {
   std::string path;
   InputFile()
   {
      const char* dir = std::getenv("ZQRT_TEST_TMP");
      path = std::string(dir && *dir ? dir : "/tmp") + "/bench_layers_" +
         std::to_string((long)getpid()) + ".bin";
      std::vector<unsigned char> block(1u << 20);
      unsigned x = 2463534242u;
      FILE* fp = std::fopen(path.c_str(), "wb");
      if (!fp) std::abort();
      for (size_t done = 0; done < kTotal; done += block.size()) {
         for (auto& c : block) { x ^= x << 13; x ^= x >> 17; x ^= x << 5; c = (unsigned char)x; }
         if (std::fwrite(block.data(), 1, block.size(), fp) != block.size()) std::abort();
      }
      std::fclose(fp);
   }
   ~InputFile() { std::remove(path.c_str()); }
};

const std::string& inputFile()
{
   static InputFile f;
   return f.path;
}

template <int (*Stack)(ZQCTXT*)>
void LayerRead(benchmark::State& state)
{
   const ZQSIZE n = (ZQSIZE)state.range(0);
   const std::string& path = inputFile();
   std::vector<ZQOCTET> dest(n);
   sideBySide(state, 1,
      [&] {
         ZQCTXT ctxt;
         rtxInitContext(&ctxt);
         if (rtxStreamFileCreateReader(&ctxt, path.c_str()) != 0 || Stack(&ctxt) != 0)
            std::abort();
         for (size_t done = 0; done < kTotal;) {
            int got = rtxStreamRead(&ctxt, dest.data(), n);
            if (got <= 0) std::abort();
            done += (size_t)got;
         }
         benchmark::DoNotOptimize(dest.data());
         rtxFreeContext(&ctxt);
      },
      [&] {
         FILE* fp = std::fopen(path.c_str(), "rb");
         for (size_t done = 0; done < kTotal;) {
            size_t got = std::fread(dest.data(), 1, n, fp);
            if (got == 0) std::abort();
            done += got;
         }
         benchmark::DoNotOptimize(dest.data());
         std::fclose(fp);
      });
   state.SetBytesProcessed((int64_t)(state.iterations() * kTotal));
}

int buffered(ZQCTXT* pctxt) { return rtxStreamBufferedCreate(pctxt, 0); }
int directBuf(ZQCTXT* pctxt) { return rtxStreamDirectBufCreate(pctxt); }

void Sizes(benchmark::internal::Benchmark* b)
{
   for (int n : {1, 16, 4096}) b->Arg(n);
   b->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK_TEMPLATE(LayerRead, buffered)->Name("BufferedRead")->Apply(Sizes);
BENCHMARK_TEMPLATE(LayerRead, directBuf)->Name("DirectBufRead")->Apply(Sizes);

BENCHMARK_MAIN();
