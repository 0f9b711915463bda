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
 * text of an array element is written into its slot's own buffer instead of
 * a heap text.  Other contexts on the same heap, stacks deeper than the
 * slab and array names too long for a slot use heap nodes and heap texts as
 * before; every reader of the stack sees the same list either way.
 *
 * The stack's owner gives the slab up when its stack empties.  A slot node
 * is known by its address: the top of a stack of depth d is the owner's
 * slot d - 1 or a heap node.  The zero headers in front of the node and of
 * the text carry no code guard, so a slot given to rtxMemHeapFreePtr by
 * mistake is refused instead of being read as a heap element. */

namespace {

const unsigned kNameSlots = 64;
const unsigned kSlotText = 48;   /* "name[4294967295]" with a name of 35 */

struct NameSlot {
   ZQRTMemElem noGuard;          /* zero: no heap element header */
   ZQRTDListNode node;
   ZQRTMemElem noTextGuard;      /* the same in front of text */
   char text[kSlotText];
};
static_assert(offsetof(NameSlot, node) == sizeof(ZQRTMemElem), "header before node");
static_assert(offsetof(NameSlot, text) == offsetof(NameSlot, noTextGuard) + sizeof(ZQRTMemElem),
              "header before text");

} // namespace

struct ZQRTNameSlab {
   NameSlot slot[kNameSlots];
};

/* The slot for the next push onto pctxt's stack when it has to be claimed
 * first, or null for a heap node. */
static NameSlot* claimSlot(ZQCTXT* pctxt)
{
   ZQUINT32 d = pctxt->elemNameStack.count;
   if (d >= kNameSlots) return 0;
   if (!pctxt->pMemHeap && rtxMemHeapCreate(pctxt) != 0) return 0;
   ZQRTMemHeapExt* x = zqrt_mem::extOf(pctxt->pMemHeap);
   if (x->nameOwner && x->nameOwner != pctxt) return 0;
   if (!x->nameSlab) {
      x->nameSlab = (ZQRTNameSlab*)pctxt->pMemHeap->allocFunc(sizeof(ZQRTNameSlab));
      if (!x->nameSlab) return 0;
      memset(x->nameSlab, 0, sizeof(ZQRTNameSlab));
   }
   x->nameOwner = pctxt;
   return &x->nameSlab->slot[d];
}

/* The owner's slot for the next push, without claiming; null when the
 * context does not own the slab or the stack is as deep as the slab. */
static inline NameSlot* ownSlot(const ZQCTXT* pctxt)
{
   ZQRTMemHeap* h = pctxt->pMemHeap;
   ZQUINT32 d = pctxt->elemNameStack.count;
   if (h) {
      ZQRTMemHeapExt* x = zqrt_mem::extOf(h);
      if (x->nameOwner == pctxt && d < kNameSlots) return &x->nameSlab->slot[d];
   }
   return 0;
}

static inline void linkTop(ZQRTDList* st, ZQRTDListNode* n, void* data)
{
   ZQRTDListNode* t = st->tail;
   n->data = data;
   n->next = 0;
   n->prev = t;
   if (t) t->next = n;
   else st->head = n;
   st->tail = n;
   st->count++;
}

/* The slot that holds node n, or null for a heap node.  Only the slab's
 * owner ever links its slots, and it owns the slab while any is linked. */
static inline NameSlot* slotOf(const ZQCTXT* pctxt, const ZQRTDListNode* n)
{
   ZQRTMemHeap* h = pctxt->pMemHeap;
   if (!h) return 0;
   const char* slab = (const char*)zqrt_mem::extOf(h)->nameSlab;
   if ((size_t)((const char*)n - slab) >= sizeof(ZQRTNameSlab)) return 0;
   return (NameSlot*)((char*)n - offsetof(NameSlot, node));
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
static inline void unlinkTop(ZQCTXT* pctxt, ZQRTDListNode* top, NameSlot* s)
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
   rtxDListInit(st);
   noteEmpty(pctxt);
}

static int __attribute__((noinline)) pushNameSlow(ZQCTXT* pctxt, const ZQUTF8CHAR* name)
{
   NameSlot* s = claimSlot(pctxt);
   if (s) {
      linkTop(&pctxt->elemNameStack, &s->node, (void*)name);
      return 0;
   }
   return rtxDListAppend(pctxt, &pctxt->elemNameStack, (void*)name) ? 0 : RTXERR_NO_MEMORY;
}

int rtxCtxtPushElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName)
{
   NameSlot* s = ownSlot(pctxt);
   if (!s) return pushNameSlow(pctxt, elemName);
   linkTop(&pctxt->elemNameStack, &s->node, (void*)elemName);
   return 0;
}

static const ZQUTF8CHAR* __attribute__((noinline)) popNameSlow(ZQCTXT* pctxt)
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

const ZQUTF8CHAR* rtxCtxtPopElemName(ZQCTXT* pctxt)
{
   /* A slot with a name below it: an unlink and nothing else. */
   ZQRTDList* st = &pctxt->elemNameStack;
   ZQRTDListNode* top = st->tail;
   NameSlot* s = top ? slotOf(pctxt, top) : 0;
   if (s && st->count > 1 && top->data != s->text) {
      ZQRTDListNode* p = top->prev;
      st->tail = p;
      p->next = 0;
      st->count--;
      return (const ZQUTF8CHAR*)top->data;
   }
   return popNameSlow(pctxt);
}

/* putDecimal for four digits or more. */
static unsigned __attribute__((noinline)) putLongDecimal(char* p, ZQSIZE idx)
{
   char tmp[10];
   unsigned k = 0;
   do {
      tmp[k++] = (char)('0' + idx % 10);
      idx /= 10;
   } while (idx);
   for (unsigned i = 0; i < k; i++) p[i] = tmp[k - 1 - i];
   return k;
}

/* Writes idx in decimal at p; returns the number of digits. */
static inline unsigned putDecimal(char* p, ZQSIZE idx)
{
   if (idx < 10) {
      p[0] = (char)('0' + idx);
      return 1;
   }
   if (idx < 100) {
      memcpy(p, rtxiDigitPairs + 2 * idx, 2);
      return 2;
   }
   if (idx < 1000) {
      unsigned h = (unsigned)idx / 100u;
      p[0] = (char)('0' + h);
      memcpy(p + 1, rtxiDigitPairs + 2 * ((unsigned)idx - h * 100u), 2);
      return 3;
   }
   return putLongDecimal(p, idx);
}

/* Writes "name[idx]" into the slot's text; false when the name is too long
 * for it.  Names are short: a byte loop beats two library calls. */
static inline bool putIndexedText(NameSlot* s, const ZQUTF8CHAR* name, ZQSIZE idx)
{
   char* t = s->text;
   /* name, "[", at most 10 digits, "]", NUL */
   const unsigned maxName = kSlotText - 13;
   unsigned len = 0;
   for (;;) {  // two bytes a step: the second is read only after a first that is not NUL
      ZQUTF8CHAR c0 = name[len];
      if (c0 == 0) break;
      if (len == maxName) return false;
      ZQUTF8CHAR c1 = name[len + 1];
      t[len] = (char)c0;
      if (c1 == 0) {
         len++;
         break;
      }
      if (len + 1 == maxName) return false;
      t[len + 1] = (char)c1;
      len += 2;
   }
   t[len++] = '[';
   len += putDecimal(t + len, idx);
   t[len++] = ']';
   t[len] = 0;
   return true;
}

static int __attribute__((noinline)) pushArrayNameSlow(ZQCTXT* pctxt,
                                                       const ZQUTF8CHAR* elemName, ZQSIZE idx)
{
   NameSlot* s = claimSlot(pctxt);
   if (s && putIndexedText(s, elemName, idx)) {
      linkTop(&pctxt->elemNameStack, &s->node, s->text);
      return 0;
   }
   char digits[32];
   int stat = rtxSizeToCharStr(idx, digits, sizeof digits, 0);
   if (stat < 0) return LOG_RTERR(pctxt, stat);
   char* text = rtxStrDynJoin(pctxt, (const char*)elemName, "[", digits, "]", 0);
   if (!text) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   if (s) {
      linkTop(&pctxt->elemNameStack, &s->node, text);
      return 0;
   }
   stat = rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)text);
   if (stat != 0) {
      rtxMemHeapFreePtr(pctxt, text);
      return LOG_RTERRNEW(pctxt, stat);
   }
   return 0;
}

int rtxCtxtPushArrayElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName, ZQSIZE idx)
{
   NameSlot* s = ownSlot(pctxt);
   if (!s || !putIndexedText(s, elemName, idx))
      return pushArrayNameSlow(pctxt, elemName, idx);
   linkTop(&pctxt->elemNameStack, &s->node, s->text);
   return 0;
}

ZQBOOL rtxCtxtPopArrayElemName(ZQCTXT* pctxt)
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

int rtxCtxtPushTypeName(ZQCTXT* pctxt, const ZQUTF8CHAR* typeName)
{
   return pctxt->elemNameStack.count == 0 ? rtxCtxtPushElemName(pctxt, typeName) : 0;
}

const ZQUTF8CHAR* rtxCtxtPopTypeName(ZQCTXT* pctxt)
{
   return pctxt->elemNameStack.count == 1 ? rtxCtxtPopElemName(pctxt) : 0;
}
