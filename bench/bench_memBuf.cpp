/*
 * bench_memBuf.cpp - the growable memory buffer against GLib's GByteArray:
 * appending small pieces (as stream capture does) until 64 KiB, then
 * starting over, and the same into storage that has already grown.
 */
// bench-peers: glib
#include "benchSideBySide.h"
#include "rtx.h"

#include <vector>

#ifdef ZQRT_HAVE_GLIB
#include <glib.h>
#endif

namespace {

const size_t kTotal = 64 * 1024;

/* Build a 64 KiB buffer from pieces of the given size, from empty. */
void AppendFromEmpty(benchmark::State& state)
{
   size_t piece = (size_t)state.range(0);
   std::vector<ZQOCTET> bytes(piece, 0x5a);
   ZQCTXT ctxt;
   rtxInitContext(&ctxt);
   sideBySide(state, 4,
      [&] {
         ZQRTMEMBUF mb;
         rtxMemBufInit(&ctxt, &mb, 1024);
         for (size_t n = 0; n < kTotal; n += piece) rtxMemBufAppend(&mb, bytes.data(), (ZQSIZE)piece);
         benchmark::DoNotOptimize(rtxMemBufGetDataLen(&mb));
         rtxMemBufFree(&mb);
      },
      [&] {
#ifdef ZQRT_HAVE_GLIB
         GByteArray* a = g_byte_array_new();
         for (size_t n = 0; n < kTotal; n += piece) g_byte_array_append(a, bytes.data(), (guint)piece);
         benchmark::DoNotOptimize(a->len);
         g_byte_array_free(a, TRUE);
#endif
      });
   state.SetBytesProcessed((int64_t)(state.iterations() * 4 * kTotal));
   rtxFreeContext(&ctxt);
}

/* Reuse: the storage already holds 64 KiB; each round empties and refills. */
void AppendReused(benchmark::State& state)
{
   size_t piece = (size_t)state.range(0);
   std::vector<ZQOCTET> bytes(piece, 0x5a);
   ZQCTXT ctxt;
   rtxInitContext(&ctxt);
   ZQRTMEMBUF mb;
   rtxMemBufInit(&ctxt, &mb, 1024);
   rtxMemBufPreAllocate(&mb, kTotal);
#ifdef ZQRT_HAVE_GLIB
   GByteArray* a = g_byte_array_sized_new((guint)kTotal);
#endif
   sideBySide(state, 4,
      [&] {
         rtxMemBufReset(&mb);
         for (size_t n = 0; n < kTotal; n += piece) rtxMemBufAppend(&mb, bytes.data(), (ZQSIZE)piece);
         benchmark::DoNotOptimize(rtxMemBufGetDataLen(&mb));
      },
      [&] {
#ifdef ZQRT_HAVE_GLIB
         g_byte_array_set_size(a, 0);
         for (size_t n = 0; n < kTotal; n += piece) g_byte_array_append(a, bytes.data(), (guint)piece);
         benchmark::DoNotOptimize(a->len);
#endif
      });
   state.SetBytesProcessed((int64_t)(state.iterations() * 4 * kTotal));
#ifdef ZQRT_HAVE_GLIB
   g_byte_array_free(a, TRUE);
#endif
   rtxMemBufFree(&mb);
   rtxFreeContext(&ctxt);
}

} // namespace

BENCHMARK(AppendFromEmpty)->Arg(1)->Arg(16)->Arg(256);
BENCHMARK(AppendReused)->Arg(1)->Arg(16)->Arg(256);

BENCHMARK_MAIN();
