/*
 * failalloc.cpp - counting, failing system allocator for tests.
 */
#include "failalloc.h"

#include <stdlib.h>

#include "rtxMemory.h"

static long s_calls;
static long s_outstanding;
static long s_failAt;
static bool s_sticky;
static bool s_failed;

static bool failNow()
{
   ++s_calls;
   // With s_failAt 3, calls 1 and 2 pass and call 3 fails. Call 4 passes again unless s_sticky is
   // set.
   if (s_failAt > 0 && (s_calls == s_failAt || (s_sticky && s_calls > s_failAt))) {
      s_failed = true;
      return true;
   }
   return false;
}

void* failAllocMalloc(size_t size)
{
   if (failNow()) return nullptr;
   // A zero size becomes one byte, so null means only failure.
   void* p = malloc(size ? size : 1);
   if (p) ++s_outstanding;
   return p;
}

void* failAllocRealloc(void* ptr, size_t size)
{
   if (failNow()) return nullptr;
   void* p = realloc(ptr, size ? size : 1);
   // Resizing an existing block replaces one block with one, so only a null ptr adds to the count.
   if (p && ptr == nullptr) ++s_outstanding;
   return p;
}

void failAllocFree(void* ptr)
{
   if (ptr) --s_outstanding;
   free(ptr);
}

void failAllocReset(long failAt, bool sticky)
{
   s_calls = 0;
   // Blocks from before a reset must not be freed through failAllocFree after it, or the count
   // goes negative.
   s_outstanding = 0;
   s_failAt = failAt;
   s_sticky = sticky;
   s_failed = false;
}

long failAllocCalls() { return s_calls; }
long failAllocOutstanding() { return s_outstanding; }
bool failAllocFailed() { return s_failed; }

FailAllocScope::FailAllocScope(long failAt, bool sticky)
{
   failAllocReset(failAt, sticky);
   rtxMemSetAllocFuncs(failAllocMalloc, failAllocRealloc, failAllocFree);
}

FailAllocScope::~FailAllocScope()
{
   // Installs the C library functions, not those set before the scope, so scopes must not be
   // nested.
   rtxMemSetAllocFuncs(malloc, realloc, free);
}
