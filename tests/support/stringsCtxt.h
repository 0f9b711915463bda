/*
 * stringsCtxt.h - a context initialised for the length of a test, with the
 * helpers the text-conversion suites share.
 */
#ifndef ZQRT_TEST_STRINGSCTXT_H
#define ZQRT_TEST_STRINGSCTXT_H

#include "rtx.h"
#include "failalloc.h"

#include <string.h>
#include <string>

/* Empty blocks go back at once, so that rtxMemHeapIsEmpty tells whether
   anything is still allocated.  With failingSystem, the heap takes its
   memory from the counting allocator of failalloc.h, which a test can make
   refuse every request (failAllocReset(1, true)): requests larger than a
   heap block then fail. */
struct TestCtxt {
   ZQCTXT ctxt;
   explicit TestCtxt(bool failingSystem = false)
   {
      if (failingSystem) {
         failAllocReset();
         rtxInitContextExt(&ctxt, failAllocMalloc, failAllocRealloc, failAllocFree);
      }
      else {
         rtxInitContext(&ctxt);
      }
      rtxMemHeapSetFlags(&ctxt, RTMH_FREEEMPTYBLOCKS);
   }
   ~TestCtxt() { rtxFreeContext(&ctxt); }
   TestCtxt(const TestCtxt&) = delete;
   TestCtxt& operator=(const TestCtxt&) = delete;
   ZQCTXT* operator&() { return &ctxt; }

   /* Status of the current (last) error record, 0 when there is none. */
   int lastStatus() const { return rtxErrGetLastError(&ctxt); }
   /* The module of the first location of the last record. */
   std::string lastModule() const
   {
      const ZQRTDListNode* node = ctxt.errInfo.list.tail;
      if (node == 0 || node->data == 0) return "";
      const ZQRTErrInfo* info = (const ZQRTErrInfo*)node->data;
      return info->stkx ? info->stack[0].module : "";
   }
   /* A NUL-terminated heap copy of s. */
   char* heapText(const std::string& s)
   {
      char* p = (char*)rtxMemHeapAlloc(&ctxt, s.size() + 1);
      memcpy(p, s.c_str(), s.size() + 1);
      return p;
   }
};

#endif
