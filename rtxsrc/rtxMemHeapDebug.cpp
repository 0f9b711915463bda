/*
 * rtxMemHeapDebug.cpp - the heap's consistency check, which stops the
 * process with a report at the first broken invariant, and the heap dump.
 * All output goes through the print stream of calls without a context.
 */
#define RTX_MODULE "rtxsrc/rtxMemHeapDebug"

#include "rtxMemHeapPriv.h"
#include "rtxPrintStream.h"

using namespace zqrt_mem;

// Walks the heap's raw ring and block ring, either to test them or to print them, and only reads
// heap memory. The check takes the raw ring first and then each memory block; a failed numbered
// test goes through failRaw or fail, which print a report and end the process, so the check
// returns normally only when no test failed. Within a block the element walk must precede the
// free-ring walk, because it yields the free count that bounds the ring walk. The dump shares the
// print helpers but applies none of the tests.
void _rtxMemHeapPrint(const char* text)
{
   rtxPrintToStream(nullptr, "%s\n", text);
}

void _rtxMemPrintRawMemBlk(const ZQRTMemRawBlk* pRawBlk, const char* label)
{
   rtxPrintToStream(nullptr, "%s ", label);
   if (pRawBlk == nullptr) {
      rtxPrintToStream(nullptr, "Raw mem block = NULL\n");
      return;
   }
   const ZQRTMemElem* e = rawElem(pRawBlk);
   rtxPrintToStream(nullptr, "Raw mem block, ptr = %p, size = %u, refCnt = %u %s\n",
                    dataOf(e), (unsigned)pRawBlk->size, (unsigned)e->refcnt,
                    (e->flags & RTMEM_SAVED) ? ", saved" : "");
}

void _rtxMemPrintMemBlk(const ZQRTMemBlk* pMemBlk, const char* label)
{
   rtxPrintToStream(nullptr, "%s ", label);
   if (pMemBlk == nullptr) {
      rtxPrintToStream(nullptr, "pMemBlk = NULL\n");
      return;
   }
   // The size covers the units between the two borders, element headers included. With nunits 124
   // the elements fill units 2 to 123, so 122 * 8 = 976 bytes are printed.
   rtxPrintToStream(nullptr, "Mem block, ptr = %p, size = %u, nsaved = %u, maxFreeElem = ",
                    (const void*)pMemBlk, ((unsigned)pMemBlk->nunits - 2u) * RTXMEM_UNIT,
                    (unsigned)pMemBlk->nsaved);
   // The bound counts the header unit, so one unit is taken off to give data bytes: 5 units print
   // as 32. The unknown mark prints as a question mark.
   unsigned m = pMemBlk->maxFreeElem;
   if (m < RTXMEM_MAXFREE_UNKNOWN)
      /* A block without free space has maxFreeElem 0: report 0 bytes. */
      rtxPrintToStream(nullptr, "%u\n", m == 0 ? 0u : (m - 1u) * RTXMEM_UNIT);
   else
      rtxPrintToStream(nullptr, "?\n");
}

// The size is computed signed because a report can name a border, whose nunits is 0; that prints
// as -8 rather than as a huge unsigned number.
void _rtxMemPrintMemElem(const ZQRTMemBlk* pMemBlk, const ZQRTMemElem* pElem,
                         const char* label)
{
   if (pElem == nullptr) {
      rtxPrintToStream(nullptr, "pMemBlk = %p: %s = NULL\n", (const void*)pMemBlk, label);
   } else if (pElem->flags & RTMEM_FREE) {
      rtxPrintToStream(nullptr, "%s = %p, data = %p, size = %i free\n", label,
                       (const void*)pElem, dataOf(pElem),
                       ((int)pElem->nunits - 1) * (int)RTXMEM_UNIT);
   } else {
      rtxPrintToStream(nullptr, "%s = %p, data = %p, size = %i, refCnt = %u%s\n", label,
                       (const void*)pElem, dataOf(pElem),
                       ((int)pElem->nunits - 1) * (int)RTXMEM_UNIT,
                       (unsigned)pElem->refcnt,
                       (pElem->flags & RTMEM_SAVED) ? ", saved" : "");
   }
}

static void reportHead(const char* file, int line, int errNum, const char* errText)
{
   rtxPrintToStream(nullptr, "Memory report at %s, line %i\n", file, line);
   rtxPrintToStream(nullptr, "Error %d: %s.\n", errNum, errText);
}

void _rtxMemCheckReport(const ZQRTMemBlk* pMemBlk, const ZQRTMemElem* pElem,
                        const char* file, int line, int errNum, const char* errText)
{
   reportHead(file, line, errNum, errText);
   _rtxMemPrintMemBlk(pMemBlk, "pMemBlk");
   if (pElem != nullptr) _rtxMemPrintMemElem(pMemBlk, pElem, "pElem");
   rtxPrintToStream(nullptr, "\n");
}

void _rtxMemCheckReportRaw(const ZQRTMemRawBlk* pRawBlk, const char* file, int line,
                           int errNum, const char* errText)
{
   reportHead(file, line, errNum, errText);
   _rtxMemPrintRawMemBlk(pRawBlk, "pRawBlk");
   rtxPrintToStream(nullptr, "\n");
}

// Callers print their report first, since nothing runs after this call.
[[noreturn]] static void heapBroken()
{
   rtxErrAssertionFailed("memory heap broken", 0, "rtxMemHeapDebug.c");
}

[[noreturn]] static void failRaw(const ZQRTMemRawBlk* r, const char* file, int line,
                                 int num, const char* text)
{
   _rtxMemCheckReportRaw(r, file, line, num, text);
   heapBroken();
}

[[noreturn]] static void fail(const ZQRTMemBlk* b, const ZQRTMemElem* e, const char* file,
                              int line, int num, const char* text)
{
   _rtxMemCheckReport(b, e, file, line, num, text);
   heapBroken();
}

static void checkRawBlocks(const ZQRTMemHeap* h, const char* file, int line)
{
   const ZQRTMemLink* anchor = &h->rawBlkList;
   for (const ZQRTMemLink* l = anchor->pnext; l != anchor; l = l->pnext) {
      const ZQRTMemRawBlk* r = (const ZQRTMemRawBlk*)l;
      // The null test of l comes first so that the later tests may read through it. An element
      // linked to itself would keep the loop from ever reaching the anchor.
      if (l == nullptr || l->pnext == nullptr || l->pnext == l || l->pnext->pprev != l)
         failRaw(r, file, line, 1, "invalid MemLink");
      const ZQRTMemElem* e = rawElem(r);
      if (!(e->flags & RTMEM_RAW)) failRaw(r, file, line, 2, "absent raw block type flag");
      // With beginOff 0 the guard is looked for in the header's own first four bytes, where a raw
      // block keeps it in place of nunits and prevOff.
      if (!codeOk(e)) failRaw(r, file, line, 3, "invalid code guard value");
   }
}

static void checkMemBlock(const ZQRTMemBlk* b, const char* file, int line)
{
   // A link to itself is valid here, unlike in the raw ring: this ring has no anchor, so a lone
   // block is its own neighbour.
   if (b->link.pnext == nullptr || b->link.pnext->pprev != &b->link)
      fail(b, nullptr, file, line, 4, "invalid MemLink");
   const unsigned char* g = unitPtr(b, 0);
   if (g[0] != RTXMEM_CODE_GUARD || g[1] != RTXMEM_CODE_GUARD ||
       g[2] != RTXMEM_CODE_GUARD || g[3] != RTXMEM_CODE_GUARD)
      fail(b, nullptr, file, line, 5, "invalid code guard value");
   unsigned end = b->nunits;
   if (end < 3) fail(b, nullptr, file, line, 6, "invalid mem block size");
   const ZQRTMemElem* sb = elemAt(b, 1);
   if (sb->nunits != 0 || (sb->flags & RTMEM_FREE))
      fail(b, sb, file, line, 7, "invalid start border elem");
   if (elemAt(b, end)->flags & RTMEM_FREE)
      fail(b, elemAt(b, end), file, line, 8, "invalid end border elem");

   unsigned nfree = 0, largest = 0, nsaved = 0;
   // The size test must precede nextElem: a minimum of 2 guarantees progress, and the limit end -
   // i keeps the next header at or before the end border. With i = 2 and end = 124, a size of 122
   // is the largest accepted and lands exactly on the border.
   for (unsigned i = 2; i < end;) {
      const ZQRTMemElem* e = elemAt(b, i);
      if (e->flags & RTMEM_RAW) fail(b, e, file, line, 9, "raw flag on");
      /* An element reaching past the end border has an invalid size too. */
      if (e->nunits < 2 || e->nunits > end - i)
         fail(b, e, file, line, 10, "invalid mem elem size");
      const ZQRTMemElem* n = nextElem(e);
      if (e->nunits != n->prevOff) {
         rtxPrintToStream(nullptr, "pElem->nunits = %d, pNextElem->prevOff = %d\n",
                          (int)e->nunits, (int)n->prevOff);
         fail(b, e, file, line, 11, "pElem->nunits != pNextElem->prevOff");
      }
      if (e->flags & RTMEM_FREE) {
         nfree++;
         if (e->nunits > largest) largest = e->nunits;
         // Looking only forward is enough, as each neighbouring pair is met once. The end border
         // was already found not free, so a free last element passes.
         if (n->flags & RTMEM_FREE) fail(b, e, file, line, 12, "free elems is not joined");
      } else {
         RTXMEM_CHECK_INDEX(i);
         // Freeing finds the block and the guard through beginOff, so it must be exact for
         // allocated elements. Free ones are not tested, because a split remainder is written with
         // 0 there.
         if (e->beginOff != i) fail(b, e, file, line, 13, "invalid beginOff field");
         if (e->flags & RTMEM_SAVED) nsaved++;
      }
      i += e->nunits;
   }
   if (b->nsaved != nsaved) fail(b, nullptr, file, line, 14, "invalid nsaved field");
   // Only a value that is too low fails, since searches would then skip a block that could serve.
   // A value that is too high merely costs a search.
   if (b->maxFreeElem < RTXMEM_MAXFREE_UNKNOWN && b->maxFreeElem < largest)
      fail(b, nullptr, file, line, 15, "invalid maxFreeElem field");

   /* The ring holds the anchor and one link per free element. */
   unsigned start = b->freeElemOff;
   unsigned l = start, steps = 0, links = 0;
   do {
      // A sound ring has nfree + 1 links, so steps never exceeds nfree at this point; the limit
      // ends a walk caught in a cycle that misses the start link.
      if (l >= end || steps > nfree) fail(b, nullptr, file, line, 16, "broken free list");
      unsigned s = ownerSize(b, l);
      if (s != 0) {
         links++;
         // The owner begins s - 1 units before its link: link 9 with size 8 gives unit 2. The
         // comparison keeps the unsigned subtraction from wrapping on a corrupt size.
         const ZQRTMemElem* owner = (s <= l + 1) ? elemAt(b, l + 1 - s) : nullptr;
         if (owner == nullptr || !(owner->flags & RTMEM_FREE))
            fail(b, owner, file, line, 17, "free list contains allocated elem");
      }
      unsigned m = linkAt(b, l)->nextFree;
      // The index is tested before the back link is read through it, so that read stays inside the
      // block.
      if (m >= end) fail(b, nullptr, file, line, 16, "broken free list");
      if (linkAt(b, m)->prevFree != l)
         fail(b, nullptr, file, line, 18, "invalid prevFree/nextFree");
      l = m;
      steps++;
   } while (l != start);
   // Catches a free element that was never linked, which no search could find: three free elements
   // with two owned links fail here.
   if (links != nfree)
      fail(b, nullptr, file, line, 19, "free list contains not all free elems");
}

void rtxMemHeapCheck(void* ppvMemHeap, const char* file, int line)
{
   const ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr) return;
   checkRawBlocks(h, file, line);
   const ZQRTMemBlk* first = h->curMemBlk;
   if (first == nullptr) return;
   const ZQRTMemBlk* b = first;
   do {
      checkMemBlock(b, file, line);
      b = (const ZQRTMemBlk*)b->link.pnext;
   } while (b != first);
}

void rtxMemHeapPrint(void* ppvMemHeap)
{
   const ZQRTMemHeap* h = heapOf(ppvMemHeap);
   if (h == nullptr) return;
   const ZQRTMemLink* anchor = &h->rawBlkList;
   if (anchor->pnext != anchor) {
      for (const ZQRTMemLink* l = anchor->pnext; l != anchor; l = l->pnext)
         _rtxMemPrintRawMemBlk((const ZQRTMemRawBlk*)l, "pRawBlk");
      rtxPrintToStream(nullptr, "\n");
   }
   const ZQRTMemBlk* first = h->curMemBlk;
   if (first != nullptr) {
      const ZQRTMemBlk* b = first;
      do {
         _rtxMemPrintMemBlk(b, "pMemBlk");
         unsigned end = b->nunits;
         for (unsigned i = 2; i < end;) {
            const ZQRTMemElem* e = elemAt(b, i);
            _rtxMemPrintMemElem(b, e, "  pElem");
            // A zero size would keep i in place forever, so the dump leaves the block and goes on
            // with the next one.
            if (e->nunits == 0) break;
            i += e->nunits;
         }
         rtxPrintToStream(nullptr, "\n");
         b = (const ZQRTMemBlk*)b->link.pnext;
      } while (b != first);
   }
   rtxPrintToStream(nullptr, "\n");
}
