/*
 * bench_elemName.cpp - the element-name stack as generated code drives it:
 * a name pushed and popped around every element, an indexed name around
 * every element of a sequence-of, at a nesting depth of a few levels.
 *
 * The peer is what a hand-written codec keeps instead: an array of name
 * pointers, and for an indexed name the text made with snprintf into a
 * buffer of its own.  ratio = peer time / our time.
 */
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdio.h>

namespace {

struct Ctxt {
   ZQCTXT c;
   Ctxt() {
      rtxInitContext(&c);
      /* The depth a record's fields sit at. */
      rtxCtxtPushElemName(&c, (const ZQUTF8CHAR*)"Message");
      rtxCtxtPushElemName(&c, (const ZQUTF8CHAR*)"body");
   }
   ~Ctxt() { rtxFreeContext(&c); }
};

struct PeerStack {
   const char* names[64];
   char texts[64][48];
   unsigned depth = 2;
};

const ZQUTF8CHAR* const kNames[4] = {
   (const ZQUTF8CHAR*)"id", (const ZQUTF8CHAR*)"priority",
   (const ZQUTF8CHAR*)"payload", (const ZQUTF8CHAR*)"timestamp"};

void PushPop(benchmark::State& state)
{
   Ctxt ctx;
   PeerStack ps;
   unsigned i = 0, j = 0;
   sideBySide(state, 1000,
      [&] {
         rtxCtxtPushElemName(&ctx.c, kNames[i++ & 3]);
         benchmark::DoNotOptimize(ctx.c.elemNameStack.tail);
         rtxCtxtPopElemName(&ctx.c);
      },
      [&] {
         ps.names[ps.depth++] = (const char*)kNames[j++ & 3];
         benchmark::DoNotOptimize(ps.names[ps.depth - 1]);
         ps.depth--;
      });
}

void IndexedPushPop(benchmark::State& state)
{
   Ctxt ctx;
   PeerStack ps;
   ZQSIZE i = 0, j = 0;
   sideBySide(state, 1000,
      [&] {
         rtxCtxtPushArrayElemName(&ctx.c, (const ZQUTF8CHAR*)"item", i++ & 255);
         benchmark::DoNotOptimize(ctx.c.elemNameStack.tail);
         rtxCtxtPopArrayElemName(&ctx.c);
      },
      [&] {
         char* t = ps.texts[ps.depth];
         snprintf(t, sizeof ps.texts[0], "%s[%u]", "item", (unsigned)(j++ & 255));
         ps.names[ps.depth++] = t;
         benchmark::DoNotOptimize(ps.names[ps.depth - 1]);
         ps.depth--;
      });
}

} // namespace

BENCHMARK(PushPop);
BENCHMARK(IndexedPushPop);

BENCHMARK_MAIN();
