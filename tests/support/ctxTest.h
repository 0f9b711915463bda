/*
 * ctxTest.h - for context and error tests: an allocator that counts the
 * blocks it has handed out and fails on request, so that tests see leaks
 * and the out-of-memory paths, and a fixture with a context on it.
 */
#ifndef CTXTEST_H
#define CTXTEST_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include "rtxContext.h"

#include "rtxMemory.h"

namespace ctxtest {

inline long g_live = 0;      /* blocks handed out and not given back */
inline bool g_fail = false;  /* while set, every request fails */

inline void* testMalloc(size_t n)
{
   if (g_fail) return nullptr;
   void* p = malloc(n ? n : 1);
   if (p) g_live++;
   return p;
}

inline void* testRealloc(void* p, size_t n)
{
   if (g_fail) return nullptr;
   void* q = realloc(p, n ? n : 1);
   if (q && !p) g_live++;
   return q;
}

inline void testFree(void* p)
{
   if (p) {
      g_live--;
      free(p);
   }
}

/* Resets the counters; call at the start of each test. */
inline void resetAlloc()
{
   g_live = 0;
   g_fail = false;
}

/* Makes the allocator fail and uses up what the heap still has in its
 * blocks; returns true when the heap hands out nothing more. */
inline bool exhaustHeap(void* heapHandle)
{
   g_fail = true;
   for (int i = 0; i < 1000000 && rtxMemHeapAlloc(heapHandle, 1); i++) {
   }
   return rtxMemHeapAlloc(heapHandle, 1) == nullptr;
}

/* A context on the counting allocator; every block must be back after
 * rtxFreeContext. */
class CtxFixture : public ::testing::Test {
protected:
   ZQCTXT ctxt;
   void SetUp() override
   {
      resetAlloc();
      ASSERT_EQ(0, rtxInitContextExt(&ctxt, testMalloc, testRealloc, testFree));
   }
   void TearDown() override
   {
      g_fail = false;
      ctxt.pStream = nullptr;  // streams in these tests are the test's own
      rtxFreeContext(&ctxt);
      EXPECT_EQ(0, g_live) << "blocks left after rtxFreeContext";
   }
};

}  // namespace ctxtest

#endif /* CTXTEST_H */
