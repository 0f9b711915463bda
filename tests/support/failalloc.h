/*
 * failalloc.h - a counting system allocator for tests, installable with
 * rtxMemSetAllocFuncs (or passed to rtxMemHeapCreateExt/rtxInitContextExt).
 *
 * It counts allocation calls (malloc and realloc) and the blocks it has
 * handed out and not yet had back, and can fail its k-th allocation call:
 *
 *   FailAllocScope fa;            // installs the functions, restores on exit
 *   failAllocReset(3);            // the 3rd call from now returns null
 *   ... run the code ...
 *   EXPECT_EQ(failAllocOutstanding(), 0);
 */
#ifndef ZQRT_TEST_FAILALLOC_H
#define ZQRT_TEST_FAILALLOC_H

#include <stddef.h>

void* failAllocMalloc(size_t size);
void* failAllocRealloc(void* ptr, size_t size);
void  failAllocFree(void* ptr);

/* Zeroes the counters.  failAt k > 0 makes the k-th allocation call from
 * now fail (with sticky set, that call and every later one); 0 never. */
void failAllocReset(long failAt = 0, bool sticky = false);

long failAllocCalls();        /* malloc and realloc calls since the reset */
long failAllocOutstanding();  /* blocks handed out and not yet freed */
bool failAllocFailed();       /* a call has been failed since the reset */

/* Installs the counting functions as the process-wide heap functions for the
 * scope's lifetime (malloc, realloc and free are put back afterwards). */
struct FailAllocScope {
   explicit FailAllocScope(long failAt = 0, bool sticky = false);
   ~FailAllocScope();
   FailAllocScope(const FailAllocScope&) = delete;
   FailAllocScope& operator=(const FailAllocScope&) = delete;
};

#endif
