/*
 * rtxError.cpp - error records of a context: starting and extending
 * records, staging of parameters, the reserved out-of-memory record,
 * copies, counts, resets, the registry of status-text tables and the
 * run-time assertion.
 *
 * The list errInfo.list holds the records in the order they were started;
 * its tail is the current record.  errInfo.reserved lives inside the
 * context and is used twice over:
 *   - its parms/parmcnt stage the parameters of the next status recorded;
 *   - when no record can be allocated for RTXERR_NO_MEMORY it is linked
 *     into the list through errInfo.reservedNode and becomes the current
 *     record, so the first out-of-memory failure is never lost.  It
 *     keeps the parameters staged for that failure: parms[0..parmcnt) are
 *     its own from then on, and parameters staged while it is linked wait
 *     in the slots after them (parmcnt does not count them) for the next
 *     status recorded.
 * The reserved record is never freed; resets only unlink it.
 *
 * Nothing here records an error itself: a failed allocation is reported by
 * the return value only, so recording can never recurse.
 */
#include "rtxError.h"
#include "rtxCtxtPriv.h"
#include "rtxErrPriv.h"
#include "rtxDList.h"
#include "rtxIntToCharStr.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>

/* ---- registry of status-text tables ------------------------------------- */

/* Every context initialisation registers the built-in table, so first calls
 * may come from several threads at once.  Additions are serialised; an
 * entry is complete before the count that publishes it is stored, so the
 * lookup reads the count once and needs no lock. */
static ZQRTErrTableEntry g_errTables[ZQ_K_MAXERRTABLES];
static std::atomic<int> g_errTableCount{0};
static std::mutex g_errTableLock;

ZQBOOL rtxErrAddErrorTableEntry(const char* const* texts, ZQINT32 start, ZQINT32 end)
{
   std::lock_guard<std::mutex> hold(g_errTableLock);
   int n = g_errTableCount.load(std::memory_order_relaxed);
   if (n > ZQ_K_MAXERRTABLES - 1) return FALSE;
   for (int i = 0; i < n; i++) {
      if (g_errTables[i].texts == texts) return FALSE;
   }
   g_errTables[n].texts = texts;
   g_errTables[n].start = start;
   g_errTables[n].end = end;
   g_errTableCount.store(n + 1, std::memory_order_release);
   return TRUE;
}

ZQBOOL rtxErrInit(void)
{
   /* Once the built-in table is in, later calls need not take the lock. */
   int n = g_errTableCount.load(std::memory_order_acquire);
   for (int i = 0; i < n; i++) {
      if (g_errTables[i].texts == rtxiBuiltinStatusTexts) return FALSE;
   }
   return rtxErrAddErrorTableEntry(rtxiBuiltinStatusTexts, -1, -99);
}

const char* rtxiErrLookupText(int status)
{
   int n = g_errTableCount.load(std::memory_order_acquire);
   for (int i = 0; i < n; i++) {
      const ZQRTErrTableEntry* e = &g_errTables[i];
      if (status <= e->start && status > e->end)
         return e->texts ? e->texts[(ZQINT64)e->start - status] : 0;
   }
   return 0;
}

/* ---- helpers --------------------------------------------------------------- */

static inline ZQRTErrInfo* currentRecord(const ZQCTXT* pctxt)
{
   const ZQRTDListNode* tail = pctxt->errInfo.list.tail;
   return tail ? (ZQRTErrInfo*)tail->data : 0;
}

static inline ZQBOOL reservedInList(const ZQCTXT* pctxt)
{
   const ZQRTErrInfoList* ei = &pctxt->errInfo;
   for (const ZQRTDListNode* n = ei->list.tail; n; n = n->prev) {
      if (n == &ei->reservedNode) return TRUE;
   }
   return FALSE;
}

/* The element-name stack joined with '.', in a new heap text; null when the
 * stack is empty or memory is short.  Unlike rtxDListToUTF8Str this records
 * nothing: it runs while a record is being written. */
ZQUTF8CHAR* rtxiJoinElemNames(ZQCTXT* pctxt)
{
   size_t total = 0;
   for (ZQRTDListNode* n = pctxt->elemNameStack.head; n; n = n->next) {
      total += (n->data ? strlen((const char*)n->data) : 0) + 1;
   }
   if (total == 0) return 0;
   char* text = (char*)rtxMemHeapAlloc(pctxt, total);
   if (!text) return 0;
   char* p = text;
   for (ZQRTDListNode* n = pctxt->elemNameStack.head; n; n = n->next) {
      size_t len = n->data ? strlen((const char*)n->data) : 0;
      memcpy(p, n->data, len);
      p += len;
      *p++ = n->next ? '.' : '\0';
   }
   return (ZQUTF8CHAR*)text;
}

/* Gives back what a record owns: its parameters and its element path. */
static void freeRecordTexts(ZQCTXT* pctxt, ZQRTErrInfo* rec)
{
   rtxErrFreeNodeParms(pctxt, rec);
   if (rec->elemName) {
      rtxMemHeapFreePtr(pctxt, rec->elemName);
      rec->elemName = 0;
   }
}

/* Takes a node out of the list; the reserved record is cleared for its next
 * use, a heap record and its node are freed. */
static void dropRecord(ZQCTXT* pctxt, ZQRTDListNode* node)
{
   ZQRTErrInfoList* ei = &pctxt->errInfo;
   ZQRTErrInfo* rec = (ZQRTErrInfo*)node->data;
   rtxDListRemove(&ei->list, node);
   if (node == &ei->reservedNode) {
      freeRecordTexts(pctxt, &ei->reserved);
      memset(&ei->reserved, 0, sizeof ei->reserved);
      memset(&ei->reservedNode, 0, sizeof ei->reservedNode);
      return;
   }
   if (rec) {
      freeRecordTexts(pctxt, rec);
      rtxMemHeapFreePtr(pctxt, rec);
   }
   rtxMemHeapFreePtr(pctxt, node);
}

/* Where the staged parameters are in the reserved record's parms: from
 * index 0, parmcnt of them; or, while it is linked as a record of its own,
 * in the slots after its own parameters. */
static ZQUINT8 stagedFirst(const ZQCTXT* pctxt, ZQBOOL linked)
{
   const ZQRTErrInfo* stage = &pctxt->errInfo.reserved;
   if (!linked) return 0;
   return stage->parmcnt < ZQ_K_MAXERRPARMS ? stage->parmcnt : ZQ_K_MAXERRPARMS;
}

static ZQUINT8 stagedCount(const ZQCTXT* pctxt, ZQBOOL linked)
{
   const ZQRTErrInfo* stage = &pctxt->errInfo.reserved;
   if (!linked) return stage->parmcnt < ZQ_K_MAXERRPARMS ? stage->parmcnt : ZQ_K_MAXERRPARMS;
   ZQUINT8 n = 0;
   for (ZQUINT8 i = stagedFirst(pctxt, linked); i < ZQ_K_MAXERRPARMS && stage->parms[i]; i++) n++;
   return n;
}

/* Frees the parameters staged and not taken by a record. */
static void dropStaged(ZQCTXT* pctxt)
{
   ZQRTErrInfo* stage = &pctxt->errInfo.reserved;
   ZQBOOL linked = reservedInList(pctxt);
   if (!linked) {
      ZQINT16 keep = stage->status;
      rtxErrFreeNodeParms(pctxt, stage);
      stage->status = keep;
      return;
   }
   for (ZQUINT8 i = stagedFirst(pctxt, linked); i < ZQ_K_MAXERRPARMS; i++) {
      if (stage->parms[i]) rtxMemHeapFreePtr(pctxt, stage->parms[i]);
      stage->parms[i] = 0;
   }
}

/* ---- starting and extending records ------------------------------------ */

ZQRTErrInfo* rtxErrNewNode(ZQCTXT* pctxt)
{
   ZQRTErrInfo* rec = (ZQRTErrInfo*)rtxMemHeapAllocZ(pctxt, sizeof(ZQRTErrInfo));
   if (!rec) return 0;
   if (!rtxDListAppend(pctxt, &pctxt->errInfo.list, rec)) {
      rtxMemHeapFreePtr(pctxt, rec);
      return 0;
   }
   return rec;
}

int rtxErrSetData(ZQCTXT* pctxt, int status, const char* module, int lineno)
{
   ZQRTErrInfoList* ei = &pctxt->errInfo;
   ZQRTErrInfo* rec = currentRecord(pctxt);
   if (!rec) return rtxErrSetNewData(pctxt, status, module, lineno);

   /* The first status recorded is the cause; later calls add locations. */
   if (rec->status == 0) rec->status = (ZQINT16)status;

   ZQBOOL linked = rec == &ei->reserved || reservedInList(pctxt);
   ZQUINT8 first = stagedFirst(pctxt, linked), n = stagedCount(pctxt, linked);
   if (rec == &ei->reserved) {
      /* What was staged while it is the current record is this call's:
       * the out-of-memory record takes it as its own. */
      rec->parmcnt = (ZQUINT8)(first + n);
   }
   else if (n > 0) {
      ZQINT16 keep = rec->status;
      rtxErrFreeNodeParms(pctxt, rec);
      rec->status = keep;
      for (ZQUINT8 i = 0; i < n; i++) {
         rec->parms[i] = ei->reserved.parms[first + i];
         ei->reserved.parms[first + i] = 0;
      }
      rec->parmcnt = n;
      if (!linked) ei->reserved.parmcnt = 0;
   }

   if (rec->stkx < ZQ_K_MAXERRSTKX) {
      rec->stack[rec->stkx].module = module;
      rec->stack[rec->stkx].lineno = lineno;
      rec->stkx++;
   }

   if (!rec->elemName || rec->elemName[0] == 0) {
      if (rec->elemName) rtxMemHeapFreePtr(pctxt, rec->elemName);
      rec->elemName = rtxiJoinElemNames(pctxt);
   }
   return status;
}

int rtxErrSetNewData(ZQCTXT* pctxt, int status, const char* module, int lineno)
{
   if (rtxErrNewNode(pctxt)) return rtxErrSetData(pctxt, status, module, lineno);

   /* Parameters staged for a status that cannot be recorded are this
    * failure's alone: the next record starts with only its own. */
   ZQRTErrInfoList* ei = &pctxt->errInfo;
   if (status != RTXERR_NO_MEMORY || reservedInList(pctxt)) {
      dropStaged(pctxt);
      return RTXERR_NO_MEMORY;
   }

   /* The out-of-memory record keeps the parameters staged in it; whatever
    * else it holds (a copied record's locations) is not this failure's. */
   ZQRTErrInfo* rec = &ei->reserved;
   rec->status = 0;
   rec->stkx = 0;
   if (rec->elemName) {
      rtxMemHeapFreePtr(pctxt, rec->elemName);
      rec->elemName = 0;
   }
   ei->reservedNode.data = rec;
   rtxDListAppendNode(&ei->list, &ei->reservedNode);
   return rtxErrSetData(pctxt, status, module, lineno);
}

/* ---- staging of parameters ----------------------------------------------- */

/* Stages a heap copy of at most n bytes of text (up to its NUL). */
static ZQBOOL stageText(ZQCTXT* pctxt, const char* text, size_t n)
{
   ZQRTErrInfo* stage = &pctxt->errInfo.reserved;
   ZQBOOL linked = reservedInList(pctxt);
   ZQUINT8 slot = (ZQUINT8)(stagedFirst(pctxt, linked) + stagedCount(pctxt, linked));
   if (slot >= ZQ_K_MAXERRPARMS) return FALSE;
   if (!text) {
      text = "(null)";
      n = 6;
   }
   /* Only the bytes present are allocated, so a large n cannot overflow. */
   size_t len = 0;
   while (len < n && text[len] != 0) len++;
   char* copy = (char*)rtxMemHeapAlloc(pctxt, len + 1);
   if (!copy) return FALSE;
   memcpy(copy, text, len);
   copy[len] = 0;
   stage->parms[slot] = (ZQUTF8CHAR*)copy;
   if (!linked) stage->parmcnt++;
   return TRUE;
}

ZQBOOL rtxErrAddStrParm(ZQCTXT* pctxt, const char* errprm_p)
{
   return stageText(pctxt, errprm_p, errprm_p ? strlen(errprm_p) : 0);
}

ZQBOOL rtxErrAddStrnParm(ZQCTXT* pctxt, const char* errprm_p, size_t len)
{
   return stageText(pctxt, errprm_p, len);
}

ZQBOOL rtxErrAddCtxtBufParm(ZQCTXT* pctxt)
{
   const ZQRTBuffer* b = &pctxt->buffer;
   if (!b->data) return stageText(pctxt, 0, 0);  /* "(null)", as for any null text */
   if (b->byteIndex >= b->size) return stageText(pctxt, "", 0);
   return stageText(pctxt, (const char*)b->data + b->byteIndex, b->size - b->byteIndex);
}

/* Stages the decimal text of a number, made by toText in an n-byte buffer. */
template <typename T, int (*toText)(T, char*, size_t, char), size_t n>
static ZQBOOL stageNumber(ZQCTXT* pctxt, T value)
{
   char digits[n];
   if (toText(value, digits, n, 0) < 0) return FALSE;
   return rtxErrAddStrParm(pctxt, digits);
}

ZQBOOL rtxErrAddIntParm(ZQCTXT* pctxt, ZQINT32 errParm)
{
   return stageNumber<ZQINT32, rtxIntToCharStr, 16>(pctxt, errParm);
}

ZQBOOL rtxErrAddUIntParm(ZQCTXT* pctxt, ZQUINT32 errParm)
{
   return stageNumber<ZQUINT32, rtxUIntToCharStr, 16>(pctxt, errParm);
}

ZQBOOL rtxErrAddInt64Parm(ZQCTXT* pctxt, ZQINT64 errParm)
{
   return stageNumber<ZQINT64, rtxInt64ToCharStr, 32>(pctxt, errParm);
}

ZQBOOL rtxErrAddUInt64Parm(ZQCTXT* pctxt, ZQUINT64 errParm)
{
   return stageNumber<ZQUINT64, rtxUInt64ToCharStr, 32>(pctxt, errParm);
}

ZQBOOL rtxErrAddDoubleParm(ZQCTXT* pctxt, ZQREAL errParm)
{
   char text[200];
   snprintf(text, sizeof text, "%E", errParm);
   return rtxErrAddStrParm(pctxt, text);
}

ZQBOOL rtxErrAddElemNameParm(ZQCTXT* pctxt)
{
   if (pctxt->elemNameStack.count == 0) return rtxErrAddStrParm(pctxt, "?");
   ZQUTF8CHAR* path = rtxiJoinElemNames(pctxt);
   if (!path) return FALSE;
   ZQBOOL ok = rtxErrAddStrParm(pctxt, (const char*)path);
   rtxMemHeapFreePtr(pctxt, path);
   return ok;
}

void rtxErrFreeNodeParms(ZQCTXT* pctxt, ZQRTErrInfo* pErrInfo)
{
   if (!pErrInfo) return;
   for (int i = 0; i < ZQ_K_MAXERRPARMS; i++) {
      if (pErrInfo->parms[i]) {
         rtxMemHeapFreePtr(pctxt, pErrInfo->parms[i]);
         pErrInfo->parms[i] = 0;
      }
   }
   pErrInfo->parmcnt = 0;
   pErrInfo->status = 0;
}

void rtxErrFreeParms(ZQCTXT* pctxt)
{
   for (ZQRTDListNode* n = pctxt->errInfo.list.head; n; n = n->next) {
      if (n->data != &pctxt->errInfo.reserved)
         rtxErrFreeNodeParms(pctxt, (ZQRTErrInfo*)n->data);
   }
   rtxErrFreeNodeParms(pctxt, &pctxt->errInfo.reserved);
}

/* ---- resets ------------------------------------------------------------- */

/* The heap was freed under the list (rtxMemHeapFreeAll): its nodes and
 * records went with it and must not be read, only forgotten. */
static void forgetRecords(ZQCTXT* pctxt)
{
   ZQRTErrInfoList* ei = &pctxt->errInfo;
   rtxDListInit(&ei->list);
   memset(&ei->reserved, 0, sizeof ei->reserved);
   memset(&ei->reservedNode, 0, sizeof ei->reservedNode);
}

void rtxErrReset(ZQCTXT* pctxt)
{
   rtxiCtxtClearNames(pctxt);
   if (rtxMemHeapIsEmpty(pctxt)) {
      forgetRecords(pctxt);
      return;
   }
   rtxErrFreeParms(pctxt);
   ZQRTDList* list = &pctxt->errInfo.list;
   while (list->head) dropRecord(pctxt, list->head);
   rtxDListInit(list);
}

int rtxErrResetLastErrors(ZQCTXT* pctxt, int errorsToReset)
{
   if (rtxMemHeapIsEmpty(pctxt)) {
      if (errorsToReset > 0) forgetRecords(pctxt);
      return 0;
   }
   ZQRTDList* list = &pctxt->errInfo.list;
   for (int i = 0; i < errorsToReset && list->tail; i++) {
      dropRecord(pctxt, list->tail);
   }
   return 0;
}

/* ---- copy --------------------------------------------------------------- */

static ZQBOOL copyRecord(ZQCTXT* pDest, ZQRTErrInfo* to, const ZQRTErrInfo* from)
{
   memcpy(to->stack, from->stack, sizeof to->stack);
   to->status = from->status;
   to->stkx = from->stkx;
   to->parmcnt = 0;
   ZQUINT8 n = from->parmcnt > ZQ_K_MAXERRPARMS ? ZQ_K_MAXERRPARMS : from->parmcnt;
   for (ZQUINT8 i = 0; i < n; i++) {
      if (from->parms[i]) {
         to->parms[i] = rtxUTF8Strdup(pDest, from->parms[i]);
         if (!to->parms[i]) return FALSE;
      }
      to->parmcnt = (ZQUINT8)(i + 1);
   }
   to->elemName = 0;
   if (from->elemName) {
      to->elemName = rtxUTF8Strdup(pDest, from->elemName);
      if (!to->elemName) return FALSE;
   }
   return TRUE;
}

int rtxErrCopy(ZQCTXT* pDestCtxt, const ZQCTXT* pSrcCtxt)
{
   /* A context already holds its own records: resetting it first would
    * only lose them. */
   if (pDestCtxt == pSrcCtxt) return 0;
   rtxErrReset(pDestCtxt);
   ZQRTErrInfoList* dei = &pDestCtxt->errInfo;
   /* The destination's staging area takes what the source has staged, not
    * the parameters of a linked out-of-memory record (copied with it). */
   ZQRTErrInfo staged = pSrcCtxt->errInfo.reserved;
   ZQBOOL linked = reservedInList(pSrcCtxt);
   ZQUINT8 first = stagedFirst(pSrcCtxt, linked), n = stagedCount(pSrcCtxt, linked);
   memmove(staged.parms, staged.parms + first, n * sizeof staged.parms[0]);
   staged.parmcnt = n;
   if (!copyRecord(pDestCtxt, &dei->reserved, &staged)) {
      rtxErrReset(pDestCtxt);
      return RTXERR_NO_MEMORY;
   }
   for (const ZQRTDListNode* n = pSrcCtxt->errInfo.list.head; n; n = n->next) {
      const ZQRTErrInfo* from = (const ZQRTErrInfo*)n->data;
      if (!from) continue;
      ZQRTErrInfo* to = rtxErrNewNode(pDestCtxt);
      if (!to || !copyRecord(pDestCtxt, to, from)) {
         rtxErrReset(pDestCtxt);
         return RTXERR_NO_MEMORY;
      }
   }
   return 0;
}

/* ---- counts ------------------------------------------------------------- */

int rtxErrGetFirstError(const ZQCTXT* pctxt)
{
   const ZQRTDListNode* head = pctxt->errInfo.list.head;
   return (head && head->data) ? ((const ZQRTErrInfo*)head->data)->status : 0;
}

int rtxErrGetLastError(const ZQCTXT* pctxt)
{
   const ZQRTErrInfo* rec = currentRecord(pctxt);
   return rec ? rec->status : 0;
}

ZQUINT32 rtxErrGetErrorCnt(const ZQCTXT* pctxt)
{
   return pctxt->errInfo.list.count;
}

int rtxErrGetStatus(const ZQCTXT* pctxt)
{
   switch (pctxt->errInfo.list.count) {
   case 0: return 0;
   case 1: return rtxErrGetFirstError(pctxt);
   default: return RTXERR_MULTIPLE;
   }
}

/* ---- run-time assertion ------------------------------------------------- */

void rtxErrAssertionFailed(const char* conditionText, int lineNo, const char* fileName)
{
   printf("Run-time assertion '%s' failed.  Line %d, File %s\n",
          conditionText, lineNo, fileName);
   fflush(stdout);
   exit(-1);
}
