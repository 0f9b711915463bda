/*
 * rtxContext.cpp - the context record: initialisation and release, the
 * message buffer set-up, copying, heap sharing, flags and the stack of
 * element names that tells error records where a failure happened.
 */
#define RTX_MODULE "rtxsrc/rtxContext"

#include "rtxContext.h"
#include "rtxCharStr.h"
#include "rtxCtxtPriv.h"
#include "rtxDiagBitTracePriv.h"
#include "rtxDigitsPriv.h"
#include "rtxDList.h"
#include "rtxErrPriv.h"
#include "rtxIntToCharStr.h"
#include "rtxMemHeapPriv.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"

#include <stddef.h>
#include <stdint.h>

#include <string.h>

/* ---- initialisation ------------------------------------------------------ */

void rtxPreInitContext(ZQCTXT* pctxt)
{
   memset(pctxt, 0, sizeof *pctxt);
   pctxt->buffer.bitOffset = 8;
   pctxt->initCode = RTXCTXT_INIT_CODE;
   pctxt->indent = 0;
   /* All ones means no stream mark holds a buffer index. */
   pctxt->savedByteIndex = 0xFFFFFFFFu;
}

int rtxInitContext(ZQCTXT* pctxt)
{
   rtxErrInit();
   rtxPreInitContext(pctxt);
   return rtxMemHeapCreate(pctxt);
}

int rtxInitContextExt(ZQCTXT* pctxt, void* (*malloc_func)(size_t),
                      void* (*realloc_func)(void*, size_t), void (*free_func)(void*))
{
   rtxErrInit();
   rtxPreInitContext(pctxt);
   return rtxMemHeapCreateExt(pctxt, malloc_func, realloc_func, free_func);
}

int rtxInitThreadContext(ZQCTXT* pctxt, const ZQCTXT* pSrcCtxt)
{
   int stat = rtxInitContext(pctxt);
   if (pSrcCtxt) pctxt->pSharedData = pSrcCtxt->pSharedData;
   return stat;
}

int rtxCheckContext(ZQCTXT* pctxt)
{
   return (pctxt && pctxt->initCode == RTXCTXT_INIT_CODE) ? 0 : RTXERR_NOT_INITIALIZED;
}

/* ---- message buffer ------------------------------------------------------ */

int rtxInitContextBuffer(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz)
{
   if (pctxt->initCode != RTXCTXT_INIT_CODE)
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);

   if (bufaddr) {
      pctxt->buffer.data = bufaddr;
      pctxt->buffer.size = bufsiz;
      pctxt->buffer.dynamic = FALSE;
   }
   else {
      ZQSIZE n = bufsiz ? bufsiz : 1024;
      /* A buffer that serves a stream is system memory, so that a heap
       * reset leaves it alone.  The one it replaces has already gone out
       * to the stream and nobody else holds it. */
      ZQBOOL sysMem = rtxiCtxtStreamUsesCtxtBuf(pctxt);
      if (sysMem && pctxt->buffer.dynamic && pctxt->buffer.data) {
         rtxMemHeapSysFreePtr(pctxt, pctxt->buffer.data);
         pctxt->buffer.data = 0;
      }
      /* Zeroed: bytes a cursor move passes over read as zero bits. */
      ZQOCTET* data = (ZQOCTET*)(sysMem ? rtxMemHeapSysAllocZ(pctxt, n)
                                        : rtxMemHeapAllocZ(pctxt, n));
      pctxt->buffer.data = data;
      if (!data) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      pctxt->buffer.size = n;
      pctxt->buffer.dynamic = TRUE;
   }
   pctxt->buffer.bitOffset = 8;
   pctxt->buffer.byteIndex = 0;
   return 0;
}

int rtxCtxtSetBufPtr(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz)
{
   int stat = rtxInitContextBuffer(pctxt, bufaddr, bufsiz);
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   rtxCtxtSetFlag(pctxt, RTXCTXT_SETBUFPTR);
   return 0;
}

void rtxiCtxtForgetLostBuffer(ZQCTXT* pctxt)
{
   ZQRTBuffer* b = &pctxt->buffer;
   if (!b->dynamic || !b->data || rtxiCtxtStreamUsesCtxtBuf(pctxt)) return;
   /* A buffer the caller marked saved is still a live element. */
   if (rtxMemHeapCheckPtr(pctxt, b->data)) return;
   b->data = 0;
   b->size = 0;
   b->byteIndex = 0;
   b->bitOffset = 8;
}

/* ---- release -------------------------------------------------------------- */

void rtxFreeContext(ZQCTXT* pctxt)
{
   if (!pctxt) return;

   /* Which allocator a buffer left behind came from is known only while
    * the stream is attached: releasing it detaches it. */
   ZQBOOL sysBuf = rtxiCtxtStreamUsesCtxtBuf(pctxt);

   /* The stream goes first: closing it may still flush the buffer. */
   rtxiCtxtReleaseStreams(pctxt);

   if (pctxt->buffer.dynamic && pctxt->buffer.data) {
      if (sysBuf)
         rtxMemHeapSysFreePtr(pctxt, pctxt->buffer.data);
      else if (!rtxMemHeapIsEmpty(pctxt))
         rtxMemHeapFreePtr(pctxt, pctxt->buffer.data);
      pctxt->buffer.data = 0;
   }

   rtxErrReset(pctxt);

   for (int i = 0; i < 3; i++) {
      void* obj = pctxt->extObjects[i];
      if (!obj) continue;
      ZQExtObjFreeFunc freeFunc;
      memcpy(&freeFunc, obj, sizeof freeFunc);
      if (freeFunc) freeFunc(pctxt, obj);
      rtxMemHeapSysFreePtr(pctxt, obj);
      pctxt->extObjects[i] = 0;
   }

   rtxMemHeapRelease(pctxt);

   /* The hook may dispose of the context's storage: touch nothing after. */
   if (pctxt->freeHook) {
      pctxt->freeHook(pctxt);
      return;
   }
   pctxt->initCode = 0;
}

/* ---- copying, heap sharing, flags ---------------------------------------- */

void rtxCopyContext(ZQCTXT* pdest, ZQCTXT* psrc)
{
   pdest->buffer = psrc->buffer;
   pdest->flags = psrc->flags;
   pdest->pStream = psrc->pStream;
}

/* True when the context holds records of its heap's system allocator:
 * they are given back through that heap's free function later on. */
static ZQBOOL holdsSysMemory(const ZQCTXT* pctxt)
{
   return pctxt->pStream || pctxt->pPrintStream || pctxt->extObjects[0] ||
          pctxt->extObjects[1] || pctxt->extObjects[2];
}

static ZQBOOL sameSysFuncs(const ZQRTMemHeap* a, const ZQRTMemHeap* b)
{
   return a->allocFunc == b->allocFunc && a->reallocFunc == b->reallocFunc &&
          a->freeFunc == b->freeFunc;
}

void rtxCtxtSetMemHeap(ZQCTXT* pctxt, ZQCTXT* pSrcCtxt)
{
   if (!pctxt || !pSrcCtxt || pctxt->pMemHeap == pSrcCtxt->pMemHeap) return;
   /* System memory goes back to the allocator that made it: while the
    * context holds some (a stream, a print stream, extension records), it
    * does not move to a heap whose allocation functions differ. */
   if (pctxt->pMemHeap && pSrcCtxt->pMemHeap && holdsSysMemory(pctxt) &&
       !sameSysFuncs(pctxt->pMemHeap, pSrcCtxt->pMemHeap)) {
      rtxErrAddStrParm(pctxt, "heap with other allocation functions while system memory is held");
      LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
      return;
   }
   /* A dynamic message buffer taken from the heap being dropped moves to
    * the new heap, so that it neither dangles nor is later given back to
    * the wrong heap.  Without memory for the move it is given up. */
   ZQRTBuffer* b = &pctxt->buffer;
   if (b->dynamic && b->data && rtxMemHeapCheckPtr(pctxt, b->data)) {
      ZQOCTET* moved = (ZQOCTET*)rtxMemHeapAlloc(pSrcCtxt, b->size ? b->size : 1);
      if (moved) memcpy(moved, b->data, b->size);
      rtxMemHeapFreePtr(pctxt, b->data);
      b->data = moved;
      if (!moved) {
         b->size = 0;
         b->byteIndex = 0;
         b->bitOffset = 8;
      }
   }
   /* Error records and name-stack nodes live in the heap being dropped;
    * they are given back to it before it goes.  The bit-field trace's own
    * list and a capture buffer from that heap are let go as on a reset. */
   rtxiDiagBitTraceHeapReset(pctxt);
   rtxErrReset(pctxt);
   rtxMemHeapRelease(pctxt);
   pctxt->pMemHeap = pSrcCtxt->pMemHeap;
   rtxMemHeapAddRef(pctxt);
}

void rtxCtxtSetFlag(ZQCTXT* pctxt, ZQUINT32 mask)
{
   pctxt->flags |= mask;
}

void rtxCtxtClearFlag(ZQCTXT* pctxt, ZQUINT32 mask)
{
   pctxt->flags &= ~mask;
}

/* ---- element-name stack (tail = top) -------------------------------------
 *
 * Generated code pushes and pops a name for every element it codes, so the
 * nodes are not heap elements: each heap keeps a slab of name slots (system
 * memory, made on first use, freed with the heap record) and the stack of
 * one context at a time, the slab's owner, takes slot d for the node at
 * depth d.  A push is then a few stores and a pop an unlink, and the index
 * text of an array element is written into its slot's own text buffer
 * instead of a heap text.  Other contexts on the same heap, stacks deeper
 * than the slab and array names too long for a slot use heap nodes and heap
 * texts as before; every reader of the stack sees the same list either way.
 *
 * The stack's owner gives the slab up when its stack empties.  A slot node
 * is known by its address: the top of a stack of depth d is the owner's
 * slot d - 1 or a heap node, so a pop finds the slot from the count and
 * only compares the tail with it.  The zero headers in front of a slot's
 * node and text carry no code guard, so a slot given to rtxMemHeapFreePtr
 * by mistake is refused instead of being read as a heap element. */

namespace {

const unsigned kNameSlots = 64;

/* A slot of 128 bytes: the node and the text buffer, each after a zero
 * header. */
const unsigned kSlotText = 128 - 2 * sizeof(ZQRTMemElem) - sizeof(ZQRTDListNode);
/* name, "[", at most 10 digits, "]", NUL */
const unsigned kMaxSlotName = kSlotText - 13;

struct NameSlot {
   ZQRTMemElem noGuard;
   ZQRTDListNode node;
   ZQRTMemElem noTextGuard;
   char text[kSlotText];
};
static_assert(sizeof(NameSlot) == 128, "slot size");
static_assert(offsetof(NameSlot, node) == sizeof(ZQRTMemElem), "header before node");
static_assert(offsetof(NameSlot, text) == offsetof(NameSlot, noTextGuard) + sizeof(ZQRTMemElem),
              "header before text");

} // namespace

struct ZQRTNameSlab {
   NameSlot slot[kNameSlots];
};

/* The text buffer of the slot whose node is n. */
static inline char* textOf(const ZQRTDListNode* n)
{
   return (char*)n + (offsetof(NameSlot, text) - offsetof(NameSlot, node));
}

/* The slab for the next push onto pctxt's stack when it has to be claimed
 * first, or null for a heap node. */
static ZQRTNameSlab* claimSlab(ZQCTXT* pctxt)
{
   if (pctxt->elemNameStack.count >= kNameSlots) return 0;
   if (!pctxt->pMemHeap && rtxMemHeapCreate(pctxt) != 0) return 0;
   ZQRTMemHeapExt* x = zqrt_mem::extOf(pctxt->pMemHeap);
   if (x->nameOwner && x->nameOwner != pctxt) return 0;
   if (!x->nameSlab) {
      x->nameSlab = (ZQRTNameSlab*)pctxt->pMemHeap->allocFunc(sizeof(ZQRTNameSlab));
      if (!x->nameSlab) return 0;
      memset(x->nameSlab, 0, sizeof(ZQRTNameSlab));
   }
   x->nameOwner = pctxt;
   return x->nameSlab;
}

/* The node of the slot for the next push when pctxt owns the slab and the
 * slab is deep enough, else null. */
static inline ZQRTDListNode* pushSlot(const ZQCTXT* pctxt)
{
   ZQRTMemHeap* h = pctxt->pMemHeap;
   if (h) {
      ZQRTMemHeapExt* x = zqrt_mem::extOf(h);
      ZQUINT32 d = pctxt->elemNameStack.count;
      if (x->nameOwner == pctxt && d < kNameSlots) {
         /* The owner always has a slab. */
         ZQRTNameSlab* sl = x->nameSlab;
         if (!sl) __builtin_unreachable();
         return &sl->slot[d].node;
      }
   }
   return 0;
}

/* Links slot node n as the new top.  A slot that is not linked has a null
 * next already: the slab starts zeroed, a slot leaves the stack as its tail,
 * and rtxiCtxtClearNames clears the links of the slots it lets go. */
static inline void linkSlot(ZQRTDList* st, ZQRTDListNode* n, void* data)
{
   ZQRTDListNode* t = st->tail;
   n->data = data;
   n->prev = t;
   if (t) t->next = n;
   else st->head = n;
   st->tail = n;
   st->count++;
}

/* The top node of pctxt's stack when it is a slot with a node below it,
 * else null.  Only the slab's owner links slots, and it owns the slab while
 * any is linked, so a tail in the slab is the owner's: its slot d - 1 at a
 * depth of d. */
static inline ZQRTDListNode* topSlot(const ZQCTXT* pctxt)
{
   ZQRTMemHeap* h = pctxt->pMemHeap;
   if (h) {
      ZQUINT32 k = pctxt->elemNameStack.count - 1;
      ZQRTNameSlab* sl = zqrt_mem::extOf(h)->nameSlab;
      if (k - 1 < kNameSlots - 1 && sl) {
         ZQRTDListNode* top = &sl->slot[k].node;
         if (pctxt->elemNameStack.tail == top) return top;
      }
   }
   return 0;
}

/* Unlinks top, the top slot with a node below it. */
static inline void unlinkSlot(ZQRTDList* st, ZQRTDListNode* top)
{
   ZQRTDListNode* p = top->prev;
   st->tail = p;
   p->next = 0;
   st->count--;
}

/* The slot that holds node n, or null for a heap node. */
static inline NameSlot* slotOf(const ZQCTXT* pctxt, const ZQRTDListNode* n)
{
   ZQRTMemHeap* h = pctxt->pMemHeap;
   if (!h) return 0;
   ZQRTNameSlab* sl = zqrt_mem::extOf(h)->nameSlab;
   if (!sl) return 0;
   size_t off = (size_t)((uintptr_t)n - (uintptr_t)sl);
   if (off >= sizeof(ZQRTNameSlab)) return 0;
   return &sl->slot[off / sizeof(NameSlot)];
}

/* The owner gives the slab up with its last name. */
static inline void noteEmpty(ZQCTXT* pctxt)
{
   if (pctxt->pMemHeap) {
      ZQRTMemHeapExt* x = zqrt_mem::extOf(pctxt->pMemHeap);
      if (x->nameOwner == pctxt) x->nameOwner = 0;
   }
}

/* Takes the top node off: a slot goes back to the slab, a heap node to the
 * heap. */
static void unlinkTop(ZQCTXT* pctxt, ZQRTDListNode* top, const NameSlot* s)
{
   ZQRTDList* st = &pctxt->elemNameStack;
   if (!s) {
      rtxDListFreeNode(pctxt, st, top);
   } else {
      ZQRTDListNode* p = top->prev;
      st->tail = p;
      if (p) p->next = 0;
      else st->head = 0;
      st->count--;
   }
   if (st->count == 0) noteEmpty(pctxt);
}

void rtxiCtxtClearNames(ZQCTXT* pctxt)
{
   ZQRTDList* st = &pctxt->elemNameStack;
   if (!rtxMemHeapIsEmpty(pctxt)) {
      for (ZQRTDListNode* n = st->head; n;) {
         ZQRTDListNode* next = n->next;
         if (!slotOf(pctxt, n)) rtxMemHeapFreePtr(pctxt, n);
         n = next;
      }
   }
   /* The owner's linked slots are among the first count. */
   ZQRTMemHeap* h = pctxt->pMemHeap;
   if (h && zqrt_mem::extOf(h)->nameOwner == pctxt) {
      ZQRTNameSlab* sl = zqrt_mem::extOf(h)->nameSlab;
      for (ZQUINT32 k = 0; k < st->count && k < kNameSlots; k++) sl->slot[k].node.next = 0;
   }
   rtxDListInit(st);
   noteEmpty(pctxt);
}

/* The four entry points start on a 64-byte line, so that the few lines
 * their fast paths take are the same wherever the linker puts them. */
#define NAME_ENTRY __attribute__((aligned(64)))

static int __attribute__((noinline, cold)) pushNameSlow(ZQCTXT* pctxt, const ZQUTF8CHAR* name)
{
   ZQRTDList* st = &pctxt->elemNameStack;
   ZQRTNameSlab* sl = claimSlab(pctxt);
   if (sl) {
      linkSlot(st, &sl->slot[st->count].node, (void*)name);
      return 0;
   }
   return rtxDListAppend(pctxt, st, (void*)name) ? 0 : RTXERR_NO_MEMORY;
}

NAME_ENTRY int rtxCtxtPushElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName)
{
   ZQRTDListNode* n = pushSlot(pctxt);
   if (__builtin_expect(!n, 0)) return pushNameSlow(pctxt, elemName);
   linkSlot(&pctxt->elemNameStack, n, (void*)elemName);
   return 0;
}

static const ZQUTF8CHAR* __attribute__((noinline, cold)) popNameSlow(ZQCTXT* pctxt)
{
   ZQRTDListNode* top = pctxt->elemNameStack.tail;
   if (!top) return 0;
   const ZQUTF8CHAR* name = (const ZQUTF8CHAR*)top->data;
   NameSlot* s = slotOf(pctxt, top);
   /* An indexed name written into its slot is handed out as a heap text, as
      one pushed on a heap node is: the slot's text is overwritten by the
      next push at this depth, and the caller may keep what it popped. */
   if (s && name == (const ZQUTF8CHAR*)s->text) {
      name = rtxUTF8Strdup(pctxt, name);
      if (!name) return 0;
   }
   unlinkTop(pctxt, top, s);
   return name;
}

NAME_ENTRY const ZQUTF8CHAR* rtxCtxtPopElemName(ZQCTXT* pctxt)
{
   /* A slot holding a name of the caller's with a name below it: an unlink
      and nothing else. */
   ZQRTDListNode* top = topSlot(pctxt);
   if (__builtin_expect(top != 0, 1)) {
      void* name = top->data;
      if (__builtin_expect(name != textOf(top), 1)) {
         unlinkSlot(&pctxt->elemNameStack, top);
         return (const ZQUTF8CHAR*)name;
      }
   }
   return popNameSlow(pctxt);
}

/* Writes idx in decimal, "]" and the NUL at p; returns 0. */
static int __attribute__((noinline)) putLongIndex(char* p, ZQSIZE idx)
{
   char tmp[10];
   unsigned k = 0;
   do {
      tmp[k++] = (char)('0' + idx % 10);
      idx /= 10;
   } while (idx);
   while (k) *p++ = tmp[--k];
   memcpy(p, "]", 2);
   return 0;
}

/* Writes "[", idx in decimal, "]" and the NUL at p; returns 0.  The usual
 * indices are written in line, the others by a tail call. */
static inline int putIndex(char* p, ZQSIZE idx)
{
   *p++ = '[';
   if (idx < 10) {
      p[0] = (char)('0' + idx);
      memcpy(p + 1, "]", 2);
      return 0;
   }
   if (idx < 100) {
      memcpy(p, rtxiDigitPairs + 2 * idx, 2);
      memcpy(p + 2, "]", 2);
      return 0;
   }
   if (idx < 1000) {
      unsigned h = (unsigned)idx / 100u;
      p[0] = (char)('0' + h);
      memcpy(p + 1, rtxiDigitPairs + 2 * ((unsigned)idx - h * 100u), 2);
      memcpy(p + 3, "]", 2);
      return 0;
   }
   return putLongIndex(p, idx);
}

/* Copies the text name to t, without its NUL, a byte at a time; returns
 * its length, or more than kMaxSlotName when it is longer than that.  t has
 * room for kSlotText bytes. */
static unsigned copySlotName(char* t, const ZQUTF8CHAR* name)
{
   for (unsigned len = 0;;) {
      ZQUTF8CHAR c = name[len];
      if (c == 0 || len > kMaxSlotName) return len;
      t[len++] = (char)c;
   }
}

/* Writes "name[idx]" into the slot text t; false when the name is too long
 * for it. */
static bool putIndexedText(char* t, const ZQUTF8CHAR* name, ZQSIZE idx)
{
   unsigned len = copySlotName(t, name);
   if (len > kMaxSlotName) return false;
   putIndex(t + len, idx);
   return true;
}

/* Copies a name of less than 32 bytes to t; returns its length, or
 * kSlotText when the name is longer (the general copy then takes it).
 * Every byte read is the name's own: two a step, the second only after a
 * first that is not NUL. */
static inline unsigned quickSlotName(char* t, const ZQUTF8CHAR* name)
{
   for (unsigned len = 0; len < 32; len += 2) {
      ZQUTF8CHAR c0 = name[len];
      if (c0 == 0) return len;
      ZQUTF8CHAR c1 = name[len + 1];
      t[len] = (char)c0;
      if (c1 == 0) return len + 1;
      t[len + 1] = (char)c1;
   }
   return kSlotText;
}

static int __attribute__((noinline, cold)) pushArrayNameSlow(ZQCTXT* pctxt,
                                                       const ZQUTF8CHAR* elemName, ZQSIZE idx)
{
   ZQRTDList* st = &pctxt->elemNameStack;
   ZQRTNameSlab* sl = claimSlab(pctxt);
   NameSlot* s = sl ? &sl->slot[st->count] : 0;
   if (s && putIndexedText(s->text, elemName, idx)) {
      linkSlot(st, &s->node, s->text);
      return 0;
   }
   char digits[32];
   int stat = rtxSizeToCharStr(idx, digits, sizeof digits, 0);
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   char* text = rtxStrDynJoin(pctxt, (const char*)elemName, "[", digits, "]", 0);
   if (!text) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   if (s) {
      linkSlot(st, &s->node, text);
      return 0;
   }
   stat = rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)text);
   if (stat != 0) {
      rtxMemHeapFreePtr(pctxt, text);
      return LOG_RTERRNEW(pctxt, stat);
   }
   return 0;
}

NAME_ENTRY int rtxCtxtPushArrayElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName, ZQSIZE idx)
{
   /* A short name into the owner's slot here, anything else there. */
   ZQRTDListNode* n = pushSlot(pctxt);
   if (__builtin_expect(n != 0, 1)) {
      char* t = textOf(n);
      unsigned len = quickSlotName(t, elemName);
      if (__builtin_expect(len < kSlotText, 1)) {
         linkSlot(&pctxt->elemNameStack, n, t);
         return putIndex(t + len, idx);
      }
   }
   return pushArrayNameSlow(pctxt, elemName, idx);
}

static ZQBOOL __attribute__((noinline, cold)) popArrayNameSlow(ZQCTXT* pctxt)
{
   ZQRTDListNode* top = pctxt->elemNameStack.tail;
   if (!top) return FALSE;
   void* name = top->data;
   NameSlot* s = slotOf(pctxt, top);
   unlinkTop(pctxt, top, s);
   /* A text in the slot's buffer goes with the slot. */
   if (!s || name != s->text) rtxMemHeapFreePtr(pctxt, name);
   return TRUE;
}

NAME_ENTRY ZQBOOL rtxCtxtPopArrayElemName(ZQCTXT* pctxt)
{
   ZQRTDListNode* top = topSlot(pctxt);
   if (__builtin_expect(top && top->data == textOf(top), 1)) {
      unlinkSlot(&pctxt->elemNameStack, top);
      return TRUE;
   }
   return popArrayNameSlow(pctxt);
}

int rtxCtxtPushTypeName(ZQCTXT* pctxt, const ZQUTF8CHAR* typeName)
{
   return pctxt->elemNameStack.count == 0 ? rtxCtxtPushElemName(pctxt, typeName) : 0;
}

const ZQUTF8CHAR* rtxCtxtPopTypeName(ZQCTXT* pctxt)
{
   return pctxt->elemNameStack.count == 1 ? rtxCtxtPopElemName(pctxt) : 0;
}
