// The context record: initialisation and release, buffer set-up, copying,
// heap sharing, flags, the element-name stack, position mark and reset.
#include <gtest/gtest.h>

#include <stddef.h>
#include <sys/mman.h>
#include <unistd.h>
#include <string.h>
#include <string>
#include <type_traits>
#include <vector>

#include "ctxTest.h"
#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxPrintStream.h"
#include "rtxBuffer.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"

using namespace ctxtest;

namespace {

class CtxTest : public CtxFixture {
protected:
   // Text of the newest name on the stack. The stack must not be empty, because the tail node is
   // read without a check.
   const char* top() { return (const char*)ctxt.elemNameStack.tail->data; }
};

// The records are shared with generated code: field order and widths are
// part of the interface.
#define FIELD_TYPE(rec, field, type) \
   static_assert(std::is_same<decltype(rec::field), type>::value, #rec "." #field)

// Types are compared while compiling, so a changed width or signedness stops the build. Field
// order is compared at run time through offsets.
TEST(CtxLayout, RecordsKeepTheirFieldOrderAndWidths)
{
   FIELD_TYPE(ZQRTBuffer, data, ZQOCTET*);
   FIELD_TYPE(ZQRTBuffer, byteIndex, uint32_t);
   FIELD_TYPE(ZQRTBuffer, size, uint32_t);
   FIELD_TYPE(ZQRTBuffer, bitOffset, int16_t);
   FIELD_TYPE(ZQRTBuffer, dynamic, uint8_t);
   FIELD_TYPE(ZQRTErrLocn, module, const char*);
   FIELD_TYPE(ZQRTErrLocn, lineno, int32_t);
   FIELD_TYPE(ZQRTErrInfo, stack, ZQRTErrLocn[8]);
   FIELD_TYPE(ZQRTErrInfo, status, int16_t);
   FIELD_TYPE(ZQRTErrInfo, stkx, uint8_t);
   FIELD_TYPE(ZQRTErrInfo, parmcnt, uint8_t);
   FIELD_TYPE(ZQRTErrInfo, parms, ZQUTF8CHAR* [5]);
   FIELD_TYPE(ZQRTErrInfo, elemName, ZQUTF8CHAR*);
   FIELD_TYPE(ZQRTErrInfoList, list, ZQRTDList);
   FIELD_TYPE(ZQRTErrInfoList, reserved, ZQRTErrInfo);
   FIELD_TYPE(ZQRTErrInfoList, reservedNode, ZQRTDListNode);
   FIELD_TYPE(ZQRTErrTableEntry, texts, const char* const*);
   FIELD_TYPE(ZQRTErrTableEntry, start, int32_t);
   FIELD_TYPE(ZQRTErrTableEntry, end, int32_t);
   FIELD_TYPE(ZQCTXT, pMemHeap, ZQRTMemHeap*);
   FIELD_TYPE(ZQCTXT, buffer, ZQRTBuffer);
   FIELD_TYPE(ZQCTXT, savedByteIndex, uint32_t);
   FIELD_TYPE(ZQCTXT, savedFlags, uint32_t);
   FIELD_TYPE(ZQCTXT, errInfo, ZQRTErrInfoList);
   FIELD_TYPE(ZQCTXT, initCode, uint32_t);
   FIELD_TYPE(ZQCTXT, flags, uint32_t);
   FIELD_TYPE(ZQCTXT, diagLevel, uint8_t);
   FIELD_TYPE(ZQCTXT, lastByte, uint8_t);
   FIELD_TYPE(ZQCTXT, pStream, ZQRTSTREAM*);
   FIELD_TYPE(ZQCTXT, pPrintStream, ZQRTPrintStream*);
   FIELD_TYPE(ZQCTXT, elemNameStack, ZQRTDList);
   FIELD_TYPE(ZQCTXT, extObjects, void* [3]);
   FIELD_TYPE(ZQCTXT, pSharedData, void*);
   FIELD_TYPE(ZQCTXT, freeHook, void (*)(ZQCTXT*));
   FIELD_TYPE(ZQCTXT, indent, uint16_t);
   // Only the fact that this field is a pointer is fixed here, not the type it points to.
   static_assert(std::is_pointer<decltype(ZQCTXT::pBitFieldList)>::value, "pBitFieldList");

   // Each inner list holds the offsets of one record in the required order. Only their order is
   // compared, not their values, so padding and pointer size may differ between platforms. A new
   // field in one of these records needs an entry at its place here.
   const std::vector<std::vector<size_t>> orders = {
      {offsetof(ZQRTBuffer, data), offsetof(ZQRTBuffer, byteIndex), offsetof(ZQRTBuffer, size),
       offsetof(ZQRTBuffer, bitOffset), offsetof(ZQRTBuffer, dynamic)},
      {offsetof(ZQRTErrInfo, stack), offsetof(ZQRTErrInfo, status), offsetof(ZQRTErrInfo, stkx),
       offsetof(ZQRTErrInfo, parmcnt), offsetof(ZQRTErrInfo, parms),
       offsetof(ZQRTErrInfo, elemName)},
      {offsetof(ZQRTErrInfoList, list), offsetof(ZQRTErrInfoList, reserved),
       offsetof(ZQRTErrInfoList, reservedNode)},
      {offsetof(ZQRTErrTableEntry, texts), offsetof(ZQRTErrTableEntry, start),
       offsetof(ZQRTErrTableEntry, end)},
      {offsetof(ZQCTXT, pMemHeap), offsetof(ZQCTXT, buffer), offsetof(ZQCTXT, savedByteIndex),
       offsetof(ZQCTXT, savedFlags), offsetof(ZQCTXT, errInfo), offsetof(ZQCTXT, initCode),
       offsetof(ZQCTXT, flags), offsetof(ZQCTXT, diagLevel), offsetof(ZQCTXT, lastByte),
       offsetof(ZQCTXT, pStream), offsetof(ZQCTXT, pPrintStream),
       offsetof(ZQCTXT, elemNameStack), offsetof(ZQCTXT, extObjects),
       offsetof(ZQCTXT, pSharedData), offsetof(ZQCTXT, freeHook),
       offsetof(ZQCTXT, pBitFieldList), offsetof(ZQCTXT, indent)},
   };
   for (size_t r = 0; r < orders.size(); r++) {
      for (size_t i = 1; i < orders[r].size(); i++)
         EXPECT_LT(orders[r][i - 1], orders[r][i]) << "record " << r << " field " << i;
   }
   // The heap functions take the context itself as the heap handle.
   EXPECT_EQ(0u, offsetof(ZQCTXT, pMemHeap));
}

TEST(CtxLifecycle, InitialisationMarksAndFreeUnmarks)
{
   ZQCTXT c;
   memset(&c, 0, sizeof c);
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxCheckContext(&c));
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxCheckContext(nullptr));

   // The record is filled with a nonzero pattern first, so the checks below show that
   // pre-initialisation wrote these fields itself and did not rely on cleared memory.
   memset(&c, 0x5a, sizeof c);
   rtxPreInitContext(&c);
   EXPECT_EQ(0, rtxCheckContext(&c));
   EXPECT_EQ(RTXCTXT_INIT_CODE, c.initCode);
   // Pre-initialisation sets the mark that rtxCheckContext looks for but creates no heap. That
   // comes with rtxInitContext.
   EXPECT_EQ(nullptr, c.pMemHeap);
   // A bit offset of 8 means that no bit of the current byte is used yet; the bit position counts
   // 8 minus this value.
   EXPECT_EQ(8, c.buffer.bitOffset);
   EXPECT_EQ(0u, c.buffer.byteIndex);
   EXPECT_EQ(nullptr, c.buffer.data);
   EXPECT_EQ(0xFFFFFFFFu, c.savedByteIndex);
   EXPECT_EQ(0u, c.flags);
   EXPECT_EQ(0, c.indent);
   EXPECT_EQ(0u, c.errInfo.list.count);
   EXPECT_EQ(nullptr, c.freeHook);

   ASSERT_EQ(0, rtxInitContext(&c));
   EXPECT_NE(nullptr, c.pMemHeap);
   rtxFreeContext(&c);
   // Without a free hook, release clears the mark, so a later check refuses the context. With a
   // hook set the mark stays, as FreeHookRunsLastAndOnce shows.
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxCheckContext(&c));
   EXPECT_EQ(nullptr, c.pMemHeap);

   // A freed context may be initialised again.
   ASSERT_EQ(0, rtxInitContext(&c));
   rtxFreeContext(&c);
}

TEST(CtxLifecycle, ThreadContextSharesOnlyTheSharedData)
{
   ZQCTXT parent, child;
   ASSERT_EQ(0, rtxInitContext(&parent));
   // The shared data is a local variable, so both contexts only borrow it and neither release may
   // try to free it.
   int shared = 7;
   parent.pSharedData = &shared;
   ASSERT_EQ(0, rtxInitThreadContext(&child, &parent));
   EXPECT_EQ(&shared, child.pSharedData);
   // Each context has a heap of its own, so freeing the child first leaves the parent's memory
   // alone.
   EXPECT_NE(parent.pMemHeap, child.pMemHeap);
   rtxFreeContext(&child);
   rtxFreeContext(&parent);
}

// Gives the context one of each kind of thing it can own: a dynamic buffer, plain and indexed
// names, an error record with parameters, a large block and a print stream.
TEST_F(CtxTest, FreeReleasesEverythingTheContextOwns)
{
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 0));
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"a");
   rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"b", 3);
   // One parameter is added before the error is recorded and another after it, so the release
   // meets both situations.
   rtxErrAddStrParm(&ctxt, "p");
   rtxErrSetNewData(&ctxt, RTXERR_FAILED, "rtxsrc/rtxTest", 1);
   rtxErrAddStrParm(&ctxt, "staged");
   ASSERT_NE(nullptr, rtxMemHeapAlloc(&ctxt, 100000));  // a raw block
   ASSERT_EQ(0, rtxSetPrintStream(&ctxt, rtxPrintStreamToStdoutCB, nullptr));
   ASSERT_NE(nullptr, ctxt.pPrintStream);
   // Shows that blocks really are outstanding at this point; otherwise the count at tear-down
   // would prove nothing.
   EXPECT_GT(g_live, 0);
   // TearDown frees the context and checks that every block came back.
}

struct ExtRec {
   // This must stay the first member. The context knows the object only as a void pointer and
   // finds the function at its start.
   ZQExtObjFreeFunc freeFunc;
   // A pointer to the test's own list, so the calls can still be read after the record's memory is
   // gone.
   std::vector<int>* calls;
   int id;
};

// Notes the call but does not free obj. The context gives the block back itself after the function
// returns, so freeing it here would release it twice.
void extFree(ZQCTXT* pctxt, void* obj)
{
   auto* rec = (ExtRec*)obj;
   EXPECT_NE(nullptr, pctxt->pMemHeap);  // the heap is still there
   rec->calls->push_back(rec->id);
}

TEST_F(CtxTest, FreeCallsExtensionFreeFunctionsInSlotOrder)
{
   std::vector<int> calls;
   for (int i = 0; i < 3; i++) {
      if (i == 1) continue;  // an empty slot is skipped
      // The block comes uninitialised, so the whole record is assigned before the context gets to
      // see it.
      auto* rec = (ExtRec*)rtxMemHeapSysAlloc(&ctxt, sizeof(ExtRec));
      ASSERT_NE(nullptr, rec);
      *rec = ExtRec{extFree, &calls, i};
      ctxt.extObjects[i] = rec;
   }
   // A record without a free function is only given back.
   auto* bare = (ExtRec*)rtxMemHeapSysAllocZ(&ctxt, sizeof(ExtRec));
   // The zeroed record has a null free function and sits between the two records that have one.
   // The expected {0, 2} shows that it neither ends the walk nor causes a call, and the live count
   // of 0 shows that its block was released as well.
   ctxt.extObjects[1] = bare;
   rtxFreeContext(&ctxt);
   EXPECT_EQ((std::vector<int>{0, 2}), calls);
   EXPECT_EQ(0, g_live);
   // The fixture frees the context again at tear-down, so it has to be initialised once more.
   rtxInitContext(&ctxt);
}

// The hook is a plain function pointer and can carry no state, so what it sees goes into globals.
// The values are copied during the call because they show the context at that moment, not after
// the release has returned.
int g_hookCalls;
ZQUINT32 g_hookInitCode;
void* g_hookHeap;
void freeHook(ZQCTXT* pctxt)
{
   g_hookCalls++;
   g_hookInitCode = pctxt->initCode;
   g_hookHeap = pctxt->pMemHeap;
}

TEST_F(CtxTest, FreeHookRunsLastAndOnce)
{
   // Globals keep their value between runs of the test, so the count starts from zero here.
   g_hookCalls = 0;
   ctxt.freeHook = freeHook;
   rtxFreeContext(&ctxt);
   EXPECT_EQ(1, g_hookCalls);
   EXPECT_EQ(RTXCTXT_INIT_CODE, g_hookInitCode);
   EXPECT_EQ(nullptr, g_hookHeap);      // released before the hook
   // This differs from a release without a hook, which clears the mark. Code that sets a hook
   // therefore cannot tell from rtxCheckContext that the context was freed.
   EXPECT_EQ(RTXCTXT_INIT_CODE, ctxt.initCode);  // untouched after it
   EXPECT_EQ(0, g_live);
   // The hook is taken out before the context is set up again, so that tear-down goes through the
   // ordinary release.
   ctxt.freeHook = nullptr;
   rtxInitContext(&ctxt);
}

TEST_F(CtxTest, InitContextBuffer)
{
   // A null buffer asks for one from the heap, and a size of 0 then selects the default of 1024
   // bytes.
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 0));
   EXPECT_NE(nullptr, ctxt.buffer.data);
   EXPECT_EQ(1024u, ctxt.buffer.size);
   EXPECT_EQ(0u, ctxt.buffer.byteIndex);
   EXPECT_EQ(8, ctxt.buffer.bitOffset);
   EXPECT_TRUE(ctxt.buffer.dynamic);
   // The next set-up replaces the pointer, so the block is given back by hand first.
   rtxMemHeapFreePtr(&ctxt, ctxt.buffer.data);

   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 10));
   EXPECT_EQ(10u, ctxt.buffer.size);
   rtxMemHeapFreePtr(&ctxt, ctxt.buffer.data);

   ZQOCTET mine[16];
   // A used cursor is put in place so that the checks below prove the set-up rewinds it: 5 goes to
   // 0 and 3 goes to 8.
   ctxt.buffer.byteIndex = 5;
   ctxt.buffer.bitOffset = 3;
   ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, mine, sizeof mine));
   EXPECT_EQ(mine, ctxt.buffer.data);
   EXPECT_EQ(16u, ctxt.buffer.size);
   EXPECT_FALSE(ctxt.buffer.dynamic);
   EXPECT_EQ(0u, ctxt.buffer.byteIndex);
   EXPECT_EQ(8, ctxt.buffer.bitOffset);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
}

TEST_F(CtxTest, InitContextBufferFailures)
{
   ZQOCTET mine[4];
   // A working 4-byte buffer comes first, to show what a failed set-up leaves of it.
   rtxInitContextBuffer(&ctxt, mine, sizeof mine);
   ctxt.buffer.byteIndex = 2;
   g_fail = true;
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxInitContextBuffer(&ctxt, nullptr, 100000));
   // After a failed allocation the data pointer is null, but size and byteIndex still hold the old
   // 4 and 2. The status or the pointer tells whether there is a buffer; the size does not.
   EXPECT_EQ(nullptr, ctxt.buffer.data);
   EXPECT_EQ(4u, ctxt.buffer.size);
   EXPECT_EQ(2u, ctxt.buffer.byteIndex);
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrGetStatus(&ctxt));
   g_fail = false;
   rtxErrReset(&ctxt);

   // Only the mark is removed; the rest of the context still works, which is why the error can be
   // recorded and read back. The mark is restored at the end so that tear-down finds a valid
   // context.
   ctxt.initCode = 0;
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxInitContextBuffer(&ctxt, mine, sizeof mine));
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxErrGetStatus(&ctxt));
   ctxt.initCode = RTXCTXT_INIT_CODE;
}

TEST_F(CtxTest, SetBufPtrSetsTheFlagOnlyOnSuccess)
{
   ZQOCTET mine[8];
   ctxt.initCode = 0;
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxCtxtSetBufPtr(&ctxt, mine, sizeof mine));
   EXPECT_EQ(0u, ctxt.flags & RTXCTXT_SETBUFPTR);
   // The failure arises in the inner set-up and is passed on by the outer call. That gives one
   // record with two locations, not two records.
   ASSERT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
   auto* rec = (ZQRTErrInfo*)ctxt.errInfo.list.head->data;
   ASSERT_EQ(2, rec->stkx);  // where it failed, then the pass-up
   EXPECT_STREQ("rtxsrc/rtxContext", rec->stack[0].module);
   EXPECT_STREQ("rtxsrc/rtxContext", rec->stack[1].module);
   ctxt.initCode = RTXCTXT_INIT_CODE;

   EXPECT_EQ(0, rtxCtxtSetBufPtr(&ctxt, mine, sizeof mine));
   EXPECT_EQ(RTXCTXT_SETBUFPTR, ctxt.flags & RTXCTXT_SETBUFPTR);
   EXPECT_EQ(mine, ctxt.buffer.data);
}

TEST_F(CtxTest, FlagsAndCopy)
{
   rtxCtxtSetFlag(&ctxt, 0x11);
   rtxCtxtSetFlag(&ctxt, RTXCTXT_DIAG);
   rtxCtxtClearFlag(&ctxt, 0x01);
   // Setting ORs bits in and clearing removes only the named ones: 0x11 without 0x01 leaves 0x10,
   // next to the diagnostic bit.
   EXPECT_EQ(RTXCTXT_DIAG | 0x10u, ctxt.flags);

   ZQOCTET mine[8];
   rtxInitContextBuffer(&ctxt, mine, sizeof mine);
   ctxt.buffer.byteIndex = 3;
   ctxt.buffer.bitOffset = 2;
   ZQRTSTREAM strm = {};
   ctxt.pStream = &strm;

   ZQCTXT dest;
   ASSERT_EQ(0, rtxInitContext(&dest));
   // The destination gets a name, an error and a heap of its own, so that the checks after the
   // copy can show which parts are not overwritten.
   rtxCtxtPushElemName(&dest, (const ZQUTF8CHAR*)"kept");
   rtxErrSetNewData(&dest, RTXERR_READ, "rtxsrc/rtxTest", 1);
   void* heap = dest.pMemHeap;
   rtxCopyContext(&dest, &ctxt);
   // The buffer descriptor is copied bit for bit, including the data pointer. Both contexts then
   // use the same bytes, and no second buffer is made.
   EXPECT_EQ(0, memcmp(&ctxt.buffer, &dest.buffer, sizeof dest.buffer));
   EXPECT_EQ(ctxt.flags, dest.flags);
   EXPECT_EQ(&strm, dest.pStream);
   EXPECT_EQ(heap, dest.pMemHeap);
   EXPECT_EQ(1u, dest.elemNameStack.count);
   EXPECT_EQ(RTXERR_READ, rtxErrGetStatus(&dest));
   // The stream and the buffer are local variables that dest only borrowed through the copy. They
   // are detached before the release so that it does not handle them as its own.
   dest.pStream = nullptr;
   dest.buffer.data = nullptr;
   rtxFreeContext(&dest);
}

TEST_F(CtxTest, SharedHeapLivesUntilTheLastHolderGoes)
{
   ZQCTXT other;
   ASSERT_EQ(0, rtxInitContext(&other));
   rtxErrSetNewData(&other, RTXERR_READ, "rtxsrc/rtxTest", 1);

   // Switching heaps drops the reference to the old heap and takes one on the new. The error
   // recorded just above lived in the old heap, so the list must be emptied along with it.
   rtxCtxtSetMemHeap(&other, &ctxt);
   EXPECT_EQ(ctxt.pMemHeap, other.pMemHeap);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&other));  // records of the old heap went with it
   // A second count taken here would keep the heap alive after both contexts are gone, and the
   // live count at the end would not reach 0.
   rtxCtxtSetMemHeap(&other, &ctxt);          // same heap: no second reference
   // A null on either side is ignored, so other still holds the shared heap for the allocation
   // below.
   rtxCtxtSetMemHeap(&other, nullptr);
   rtxCtxtSetMemHeap(nullptr, &ctxt);

   char* p = (char*)rtxMemHeapAlloc(&other, 32);
   ASSERT_NE(nullptr, p);
   strcpy(p, "still here");
   // The context that created the heap goes first, while the other still uses it. Memory already
   // handed out stays readable and new blocks can still be taken.
   rtxFreeContext(&ctxt);  // drops one reference only
   EXPECT_STREQ("still here", p);
   EXPECT_NE(nullptr, rtxMemHeapAlloc(&other, 32));
   EXPECT_GT(g_live, 0);
   rtxFreeContext(&other);  // the last one frees the heap
   EXPECT_EQ(0, g_live);
   rtxInitContext(&ctxt);
}

TEST_F(CtxTest, SetMemHeapMovesADynamicBufferToTheNewHeap)
{
   ZQCTXT other;
   ASSERT_EQ(0, rtxInitContext(&other));
   ASSERT_EQ(0, rtxInitContextBuffer(&other, nullptr, 16));
   // All 16 bytes are filled, well past the cursor at 5, so the later comparison shows that the
   // whole buffer moves and not only the part already consumed.
   memcpy(other.buffer.data, "0123456789abcdef", 16);
   other.buffer.byteIndex = 5;
   other.buffer.bitOffset = 3;

   rtxCtxtSetMemHeap(&other, &ctxt);  // other's own heap goes with its last reference
   ASSERT_NE(nullptr, other.buffer.data);
   // The data must now belong to the shared heap. A pointer into the old heap would dangle,
   // because that heap went away with its last reference.
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, other.buffer.data));
   EXPECT_EQ(0, memcmp(other.buffer.data, "0123456789abcdef", 16));
   EXPECT_EQ(16u, other.buffer.size);
   EXPECT_EQ(5u, other.buffer.byteIndex);
   EXPECT_EQ(3, other.buffer.bitOffset);
   EXPECT_TRUE(other.buffer.dynamic);
   rtxFreeContext(&other);  // gives the buffer back to the shared heap

   // Without memory in the new heap the buffer is given up, not left dangling.
   ASSERT_EQ(0, rtxInitContext(&other));
   ASSERT_EQ(0, rtxInitContextBuffer(&other, nullptr, 16));
   other.buffer.byteIndex = 5;
   // The buffer of other is allocated before the target heap is exhausted, so the only step that
   // can fail is the copy into the new heap.
   ASSERT_TRUE(exhaustHeap(&ctxt));
   rtxCtxtSetMemHeap(&other, &ctxt);
   g_fail = false;
   // When the copy cannot be made, pointer, size and cursor are all cleared together, so nothing
   // can read through a stale size. The contents are lost, and a caller that needs them has to
   // check the pointer after changing heaps.
   EXPECT_EQ(nullptr, other.buffer.data);
   EXPECT_EQ(0u, other.buffer.size);
   EXPECT_EQ(0u, other.buffer.byteIndex);
   rtxFreeContext(&other);

   // A caller's buffer is not the heap's: it stays as it is.
   ZQOCTET mine[4];
   ASSERT_EQ(0, rtxInitContext(&other));
   rtxInitContextBuffer(&other, mine, sizeof mine);
   rtxCtxtSetMemHeap(&other, &ctxt);
   EXPECT_EQ(mine, other.buffer.data);
   rtxFreeContext(&other);
}

TEST_F(CtxTest, FreeGivesASystemBufferBackAfterAnUnopenedStream)
{
   // A stream record the context buffer serves, never opened: releasing it
   // detaches it, and the buffer it leaves is still system memory.
   auto* s = (ZQRTSTREAM*)rtxMemHeapSysAllocZ(&ctxt, sizeof(ZQRTSTREAM));
   ASSERT_NE(nullptr, s);
   s->flags = RTXSTRMF_USECTXTBUF;
   ctxt.pStream = s;
   // The buffer comes from the system allocator and not from the context heap, yet it is marked
   // dynamic. The release has to return it through the matching function, and the live count of 0
   // confirms that it did.
   ctxt.buffer.data = (ZQOCTET*)rtxMemHeapSysAlloc(&ctxt, 64);
   ASSERT_NE(nullptr, ctxt.buffer.data);
   ctxt.buffer.size = 64;
   ctxt.buffer.dynamic = TRUE;
   rtxFreeContext(&ctxt);
   EXPECT_EQ(nullptr, ctxt.pStream);
   EXPECT_EQ(nullptr, ctxt.buffer.data);
   EXPECT_EQ(0, g_live);
   rtxInitContext(&ctxt);
}

TEST_F(CtxTest, ElementNameStack)
{
   const ZQUTF8CHAR* a = (const ZQUTF8CHAR*)"a";
   const ZQUTF8CHAR* b = (const ZQUTF8CHAR*)"b";
   EXPECT_EQ(nullptr, rtxCtxtPopElemName(&ctxt));
   EXPECT_EQ(0, rtxCtxtPushElemName(&ctxt, a));
   EXPECT_EQ(0, rtxCtxtPushElemName(&ctxt, b));
   // The same pointer comes back, so the caller must keep a plain name valid for as long as it is
   // on the stack.
   EXPECT_EQ(b, rtxCtxtPopElemName(&ctxt));  // names are not copied
   EXPECT_EQ(a, rtxCtxtPopElemName(&ctxt));
   EXPECT_EQ(nullptr, rtxCtxtPopElemName(&ctxt));
   EXPECT_EQ(0u, ctxt.elemNameStack.count);
}

TEST_F(CtxTest, TypeNamesOnlyAtTheBottom)
{
   const ZQUTF8CHAR* t = (const ZQUTF8CHAR*)"Type";
   const ZQUTF8CHAR* e = (const ZQUTF8CHAR*)"elem";
   EXPECT_EQ(nullptr, rtxCtxtPopTypeName(&ctxt));
   EXPECT_EQ(0, rtxCtxtPushTypeName(&ctxt, t));
   // Success is reported although nothing was pushed, so the return value does not tell whether
   // the name is on the stack. Together with the refusal to pop from two entries, this lets a
   // nested type push and pop its name without disturbing the outer one.
   EXPECT_EQ(0, rtxCtxtPushTypeName(&ctxt, e));  // not empty: nothing pushed
   EXPECT_EQ(1u, ctxt.elemNameStack.count);
   rtxCtxtPushElemName(&ctxt, e);
   EXPECT_EQ(nullptr, rtxCtxtPopTypeName(&ctxt));  // two entries: unchanged
   EXPECT_EQ(2u, ctxt.elemNameStack.count);
   rtxCtxtPopElemName(&ctxt);
   // With the element name gone, the type name is the single entry again and can be popped.
   EXPECT_EQ(t, rtxCtxtPopTypeName(&ctxt));
   EXPECT_EQ(0u, ctxt.elemNameStack.count);
}

TEST_F(CtxTest, ArrayElementNames)
{
   EXPECT_FALSE(rtxCtxtPopArrayElemName(&ctxt));
   // Every digit count, and names of odd and even lengths up to and past
   // the longest that an indexed text is written in place for, and on both
   // sides of each length where the name is copied differently.
   const std::string n34(34, 'a'), n35(35, 'b'), n36(36, 'c');
   // The indices run up to 4294967295, the largest 32-bit value with ten digits. With the
   // 88-character name this gives a text of 100 characters before the NUL.
   const std::string n15(15, 'd'), n16(16, 'e'), n31(31, 'f'), n32(32, 'g');
   const std::string n75(75, 'h'), n76(76, 'i'), n87(87, 'j'), n88(88, 'k');
   const struct {
      std::string name;
      ZQSIZE idx;
      std::string text;
   } cases[] = {{"item", 12, "item[12]"},
                {"item", 0, "item[0]"},
                {"item", 4294967295u, "item[4294967295]"},
                {"x", 9, "x[9]"},
                {"xy", 10, "xy[10]"},
                {"xyz", 99, "xyz[99]"},
                {"item", 100, "item[100]"},
                {"items", 999, "items[999]"},
                {"item", 1000, "item[1000]"},
                {n34, 7, n34 + "[7]"},
                {n35, 4294967295u, n35 + "[4294967295]"},
                {n36, 123, n36 + "[123]"},
                {n15, 4294967295u, n15 + "[4294967295]"},
                {n16, 0, n16 + "[0]"},
                {n31, 1000000, n31 + "[1000000]"},
                {n32, 45, n32 + "[45]"},
                {n75, 4294967295u, n75 + "[4294967295]"},
                {n76, 4294967295u, n76 + "[4294967295]"},
                {n87, 4294967295u, n87 + "[4294967295]"},
                {n88, 4294967295u, n88 + "[4294967295]"}};
   for (const auto& c : cases) {
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)c.name.c_str(), c.idx));
      EXPECT_EQ(c.text, (const char*)top());
   }
   for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
      // The address is taken before the pop, while the node still leads to it. Afterwards it is
      // only looked up in the heap and never read, since the text should be gone.
      const void* text = top();
      EXPECT_TRUE(rtxCtxtPopArrayElemName(&ctxt));
      EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, text)) << "popped text not freed";
   }
   EXPECT_FALSE(rtxCtxtPopArrayElemName(&ctxt));
   // Neither the pushes nor the refused pops on an empty stack leave an error record.
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
}

/* A name that ends just before an unmapped page is read no further than
 * its NUL, at every length a short name can have and at the bottom of the
 * stack and above another name. */
TEST_F(CtxTest, ArrayNamesEndingAtAPageEnd)
{
   const size_t page = (size_t)sysconf(_SC_PAGESIZE);
   char* map = (char*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
   ASSERT_NE(MAP_FAILED, (void*)map);
   // The second page is made inaccessible, so reading even one byte past the first page ends the
   // test with a fault.
   ASSERT_EQ(0, mprotect(map + page, page, PROT_NONE));
   for (int depth = 0; depth < 2; depth++) {
      if (depth) {
         ASSERT_EQ(0, rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"outer"));
      }
      for (size_t len = 0; len <= 40; len++) {
         // Places the NUL on the last readable byte. For len = 3 the name starts 4 bytes before
         // the boundary: three letters and then the terminator.
         char* name = map + page - len - 1;
         memset(name, 'n', len);
         name[len] = 0;
         ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)name, (ZQSIZE)len));
         EXPECT_EQ(std::string(len, 'n') + "[" + std::to_string(len) + "]", top());
         EXPECT_TRUE(rtxCtxtPopArrayElemName(&ctxt));
      }
   }
   // Removes the outer name that the second pass left at the bottom.
   rtxCtxtPopElemName(&ctxt);
   EXPECT_EQ(0u, ctxt.elemNameStack.count);
   munmap(map, 2 * page);
}

/* The element path of an error recorded now. */
static std::string pathOfNewError(ZQCTXT* c)
{
   rtxErrSetNewData(c, RTXERR_INVALID_ENUM, "rtxsrc/rtxTest", 1);
   const ZQRTErrInfo* r = (const ZQRTErrInfo*)c->errInfo.list.tail->data;
   std::string path = r->elemName ? (const char*)r->elemName : "";
   rtxErrFreeParms(c);
   return path;
}

// Builds the path a record should hold, with a dot between names but not in front of the first:
// "a" and "s[2]" give "a.s[2]".
static std::string joined(const std::vector<std::string>& names)
{
   std::string s;
   for (const auto& n : names) s += (s.empty() ? "" : ".") + n;
   return s;
}

/* Deep stacks mixing plain names, array names and array names too long to
 * be short, over several messages of one context, each message left with
 * names on the stack at its reset. */
TEST_F(CtxTest, NamePathsAtAnyDepthAcrossMessages)
{
   static const char* const plain[] = {"alpha", "b", "gamma-delta"};
   const char* longName = "aVeryLongElementNameOfFortyCharactersXY";
   for (int msg = 0; msg < 3; msg++) {
      SCOPED_TRACE(msg);
      std::vector<std::string> expect;
      // The messages reach depths of 100, 80 and 60, so each later one reuses a context that held
      // a deeper stack before.
      const int depth = 100 - 20 * msg;
      for (int i = 0; i < depth; i++) {
         // The kind of name follows from the position, so the popping loop below can work out from
         // i alone which pop function each entry needs.
         switch (i % 3) {
         case 0:
            // The factor makes the indices grow from one digit to five: 0 at the bottom, 3003 at
            // position 3 and 99099 at position 99.
            ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"item", i * 1001u));
            expect.push_back("item[" + std::to_string(i * 1001u) + "]");
            break;
         case 1:
            ASSERT_EQ(0, rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)plain[i % 3]));
            expect.push_back(plain[i % 3]);
            break;
         default:
            ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)longName, 7));
            expect.push_back(std::string(longName) + "[7]");
         }
         // Paths are compared at the bottom, at depths 64 and 65, and at the full depth. The third
         // message ends at 60 and so skips the middle two.
         if (i == 0 || i == 63 || i == 64 || i == depth - 1) {
            ASSERT_EQ(joined(expect), pathOfNewError(&ctxt)) << "depth " << i + 1;
         }
      }
      ASSERT_EQ((ZQUINT32)depth, ctxt.elemNameStack.count);
      /* Pop back to 10, then push again over the popped depths. */
      for (int i = depth - 1; i >= 10; i--) {
         if (i % 3 == 1) {
            EXPECT_EQ((const ZQUTF8CHAR*)plain[1], rtxCtxtPopElemName(&ctxt));
         } else {
            EXPECT_TRUE(rtxCtxtPopArrayElemName(&ctxt));
         }
         expect.pop_back();
      }
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"x", 5));
      expect.push_back("x[5]");
      // The path must now be the ten old names and the new one. Text left over from the deeper
      // entries would show up here.
      EXPECT_EQ(joined(expect), pathOfNewError(&ctxt));
      rtxMemHeapCheck(&ctxt, __FILE__, __LINE__);
      // Eleven names are still on the stack. Their nodes live in the heap being reset, so the list
      // has to be cleared with it or its head would point at memory that is free for reuse.
      rtxMemReset(&ctxt);
      EXPECT_EQ(0u, ctxt.elemNameStack.count);
      EXPECT_EQ(nullptr, ctxt.elemNameStack.head);
   }
}

/* A stack emptied by a reset while it held names starts afresh: the next
 * name pushed is the whole list, on a heap holding nothing else and on one
 * holding other data. */
TEST_F(CtxTest, NamesPushedAfterAResetStartAFreshList)
{
   // The four rounds combine two conditions: odd rounds reset the memory and even ones the errors,
   // and from round 2 on the heap also holds an unrelated block.
   for (int round = 0; round < 4; round++) {
      SCOPED_TRACE(round);
      if (round >= 2) {
         ASSERT_NE(nullptr, rtxMemAlloc(&ctxt, 16));
      }
      for (const char* n : {"a", "b", "c"}) {
         ASSERT_EQ(0, rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)n));
      }
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"d", 4));
      // Both kinds of reset empty the name stack, although only one of them resets the heap.
      if (round % 2) rtxMemReset(&ctxt);
      else rtxErrReset(&ctxt);
      ASSERT_EQ(0, rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"x"));
      ASSERT_EQ(1u, ctxt.elemNameStack.count);
      EXPECT_EQ(ctxt.elemNameStack.head, ctxt.elemNameStack.tail);
      // A null link shows that the new node is not chained to one of the four names from before
      // the reset.
      EXPECT_EQ(nullptr, ctxt.elemNameStack.head->next);
      EXPECT_EQ("x", pathOfNewError(&ctxt));
      EXPECT_EQ((const ZQUTF8CHAR*)"x", rtxCtxtPopElemName(&ctxt));
      // Each round starts on an emptied heap, so the block of round 2 does not carry over into
      // round 3.
      rtxMemReset(&ctxt);
   }
}

/* Contexts on one heap each keep their own path, whichever pushes first and
 * however their pushes interleave. */
TEST_F(CtxTest, ContextsSharingAHeapKeepTheirOwnPaths)
{
   ZQCTXT other;
   // The second context first gets a heap of its own, then gives it up for the shared one. From
   // then on its name nodes and texts lie in the same heap as those of ctxt.
   ASSERT_EQ(0, rtxInitContextExt(&other, testMalloc, testRealloc, testFree));
   rtxCtxtSetMemHeap(&other, &ctxt);
   for (int round = 0; round < 2; round++) {
      SCOPED_TRACE(round);
      // The roles swap in the second round, so each context once pushes first and once pushes
      // second.
      ZQCTXT* first = round ? &other : &ctxt;
      ZQCTXT* second = round ? &ctxt : &other;
      ASSERT_EQ(0, rtxCtxtPushElemName(first, (const ZQUTF8CHAR*)"a"));
      ASSERT_EQ(0, rtxCtxtPushElemName(second, (const ZQUTF8CHAR*)"b"));
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(first, (const ZQUTF8CHAR*)"s", 2));
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(second, (const ZQUTF8CHAR*)"t", 3));
      EXPECT_EQ("a.s[2]", pathOfNewError(first));
      EXPECT_EQ("b.t[3]", pathOfNewError(second));
      /* The first empties its stack; then both push again. */
      EXPECT_TRUE(rtxCtxtPopArrayElemName(first));
      // One stack is emptied while the other still holds two names. Afterwards "v[5]" must stand
      // alone for the first context, and "u[4]" must extend the second one's path.
      EXPECT_EQ((const ZQUTF8CHAR*)"a", rtxCtxtPopElemName(first));
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(second, (const ZQUTF8CHAR*)"u", 4));
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(first, (const ZQUTF8CHAR*)"v", 5));
      EXPECT_EQ("b.t[3].u[4]", pathOfNewError(second));
      EXPECT_EQ("v[5]", pathOfNewError(first));
      // Each context resets its own errors and names; the heap they share is not reset by this.
      rtxErrReset(first);
      rtxErrReset(second);
      EXPECT_EQ(0u, first->elemNameStack.count);
      EXPECT_EQ(0u, second->elemNameStack.count);
      rtxMemHeapCheck(&ctxt, __FILE__, __LINE__);
   }
   // This drops one reference only. The heap itself stays with ctxt until tear-down.
   rtxFreeContext(&other);
}

/* Code that pops an array name with the plain pop and frees the text, as
 * it may when the text was always a heap text, does no harm. */
/* An indexed name popped with the plain pop is the caller's heap text: it
   can be freed, and it keeps its value when later names are pushed at the
   same depth (at the bottom of the stack and above another name). */
TEST_F(CtxTest, APoppedArrayTextIsTheCallersHeapText)
{
   for (int depth = 0; depth < 2; depth++) {
      if (depth) {
         ASSERT_EQ(0, rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"outer"));
      }
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"item", 12));
      // The plain pop removes the node but not the text, so from here on the test owns the text
      // and has to free it.
      const ZQUTF8CHAR* kept = rtxCtxtPopElemName(&ctxt);
      ASSERT_NE(nullptr, kept);
      // A new indexed name goes in at the depth just left, which would overwrite the kept text if
      // storage were reused by depth.
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"other", 3));
      EXPECT_STREQ("item[12]", (const char*)kept);
      EXPECT_TRUE(rtxCtxtPopArrayElemName(&ctxt));

      ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"item", 13));
      const ZQUTF8CHAR* text = rtxCtxtPopElemName(&ctxt);
      ASSERT_NE(nullptr, text);
      EXPECT_STREQ("item[13]", (const char*)text);
      // The texts are freed after later pushes and in the opposite order to their popping. The
      // heap check that follows, and the push after it, show that the heap remained consistent.
      EXPECT_EQ(0, rtxMemFreePtr(&ctxt, text));
      EXPECT_EQ(0, rtxMemFreePtr(&ctxt, kept));
      rtxMemHeapCheck(&ctxt, __FILE__, __LINE__);
      ASSERT_EQ(0, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"next", 1));
      EXPECT_STREQ("next[1]", top());
      EXPECT_TRUE(rtxCtxtPopArrayElemName(&ctxt));
      if (depth) rtxCtxtPopElemName(&ctxt);
   }
}

TEST_F(CtxTest, NamePushesWithoutMemory)
{
   ASSERT_TRUE(exhaustHeap(&ctxt));
   // Even a plain push needs memory, for its list node, although the name itself is not copied.
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"x"));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxCtxtPushTypeName(&ctxt, (const ZQUTF8CHAR*)"x"));
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));  // plain pushes record nothing
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxCtxtPushArrayElemName(&ctxt, (const ZQUTF8CHAR*)"x", 1));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrGetStatus(&ctxt));  // this one records
   // A failed push leaves no half-made entry behind, so the caller must not pop after one.
   EXPECT_EQ(0u, ctxt.elemNameStack.count);
}

// ---- positions ------------------------------------------------------------

struct FakeStream {
   static inline ZQUINT32 pos;
   static inline int status;
   static inline int calls;
   static int getPos(ZQRTSTREAM*, ZQUINT32* p)
   {
      calls++;
      *p = pos;
      // The position is stored even when a failure is returned, so a caller must go by the status.
      return status;
   }
   static int setPos(ZQRTSTREAM*, ZQUINT32 p)
   {
      calls++;
      // A failing call leaves the position alone, as a seek that did not happen.
      if (status == 0) pos = p;
      return status;
   }
};

class PosTest : public CtxTest {
protected:
   ZQOCTET data[64] = {};
   ZQRTSTREAM strm = {};
   void SetUp() override
   {
      CtxTest::SetUp();
      // The context gets a 64-byte buffer owned by the fixture, and tests may change its size and
      // cursor freely.
      rtxInitContextBuffer(&ctxt, data, sizeof data);
      FakeStream::pos = 0;
      FakeStream::status = 0;
      FakeStream::calls = 0;
   }
   // Connects the stream record with a chosen set of flags and kind. Without ops both position
   // functions are null, which is how a stream that cannot seek looks to the context.
   void attach(ZQUINT16 flags, ZQUINT32 kind, bool ops)
   {
      strm.flags = flags;
      strm.kind = kind;
      strm.getPos = ops ? FakeStream::getPos : nullptr;
      strm.setPos = ops ? FakeStream::setPos : nullptr;
      ctxt.pStream = &strm;
   }
};

TEST_F(PosTest, BitOffsetAndByteCount)
{
   EXPECT_EQ(0u, rtxCtxtGetBitOffset(&ctxt));
   ctxt.buffer.bitOffset = 5;
   // Three of the eight bits are used: 8 - 5 = 3. With two whole bytes before them the position
   // becomes 2 * 8 + 3 = 19.
   EXPECT_EQ(3u, rtxCtxtGetBitOffset(&ctxt));
   ctxt.buffer.byteIndex = 2;
   EXPECT_EQ(19u, rtxCtxtGetBitOffset(&ctxt));
   EXPECT_EQ(2u, rtxCtxtGetIOByteCount(&ctxt));

   attach(RTXSTRMF_INPUT, RTXSTREAM_MEMORY, true);
   strm.bytesProcessed = 100;
   // The value differs from both 100 and 102, so the byte count can only have come from this field
   // and not from the cursor arithmetic.
   strm.ioBytes = 77;
   EXPECT_EQ(102u * 8 + 3, rtxCtxtGetBitOffset(&ctxt));
   EXPECT_EQ(77u, rtxCtxtGetIOByteCount(&ctxt));
   rtxCtxtSetFlag(&ctxt, RTXCTXT_SETBUFPTR);  // the stream is ignored
   EXPECT_EQ(19u, rtxCtxtGetBitOffset(&ctxt));

   // Unsigned 32-bit arithmetic wraps.
   rtxCtxtClearFlag(&ctxt, RTXCTXT_SETBUFPTR);
   // 0x20000000 bytes times 8 is exactly 2 to the power 32 and wraps to 0, so only the 19 bits
   // from the buffer remain.
   strm.bytesProcessed = 0x20000000u;
   EXPECT_EQ(19u, rtxCtxtGetBitOffset(&ctxt));
}

TEST_F(PosTest, WithoutStreamTheCursorIsThePosition)
{
   ZQUINT32 pos = 99;
   ctxt.buffer.byteIndex = 7;
   EXPECT_EQ(0, rtxMarkPos(&ctxt, &pos));
   EXPECT_EQ(7u, pos);
   ctxt.buffer.byteIndex = 20;
   EXPECT_EQ(0, rtxResetToPos(&ctxt, pos));
   EXPECT_EQ(7u, ctxt.buffer.byteIndex);

   // The stream offers position functions, but a buffer set by pointer takes precedence. The call
   // count of 0 proves that the stream was not asked.
   attach(RTXSTRMF_INPUT | RTXSTRMF_USECTXTBUF, RTXSTREAM_MEMORY, true);
   rtxCtxtSetFlag(&ctxt, RTXCTXT_SETBUFPTR);
   EXPECT_EQ(0, rtxMarkPos(&ctxt, &pos));
   EXPECT_EQ(7u, pos);
   EXPECT_EQ(0, FakeStream::calls);
}

TEST_F(PosTest, StreamOwnedPositionsGoToTheStream)
{
   // The first case does not use the context buffer. The other two do, but their kinds still leave
   // positions to the stream itself.
   const struct {
      ZQUINT16 flags;
      ZQUINT32 kind;
   } cases[] = {
      {RTXSTRMF_INPUT, RTXSTREAM_FILE},
      {RTXSTRMF_INPUT | RTXSTRMF_USECTXTBUF, RTXSTREAM_DIRECTBUF},
      {RTXSTRMF_INPUT | RTXSTRMF_USECTXTBUF, RTXSTREAM_CTXTBUF},
   };
   for (const auto& c : cases) {
      attach(c.flags, c.kind, true);
      FakeStream::pos = 1234;
      FakeStream::status = 0;
      ZQUINT32 pos = 0;
      EXPECT_EQ(0, rtxMarkPos(&ctxt, &pos));
      EXPECT_EQ(1234u, pos);
      EXPECT_EQ(0, rtxResetToPos(&ctxt, 55));
      EXPECT_EQ(55u, FakeStream::pos);
      // The stream moved, and the cursor in the context buffer must not move with it.
      EXPECT_EQ(0u, ctxt.buffer.byteIndex);

      FakeStream::status = RTXERR_READ;
      // A nonzero cursor makes it visible that a failed reset changes nothing.
      ctxt.buffer.byteIndex = 4;
      EXPECT_EQ(RTXERR_READ, rtxMarkPos(&ctxt, &pos));
      EXPECT_EQ(RTXERR_READ, rtxResetToPos(&ctxt, 9));
      EXPECT_EQ(4u, ctxt.buffer.byteIndex);
      // A stream's failure is passed up: both land in one record.
      ASSERT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
      auto* rec = (ZQRTErrInfo*)ctxt.errInfo.list.head->data;
      EXPECT_EQ(RTXERR_READ, rec->status);
      ASSERT_EQ(2, rec->stkx);
      EXPECT_STREQ("rtxsrc/rtxContextPos", rec->stack[1].module);
      rtxErrReset(&ctxt);
      ctxt.buffer.byteIndex = 0;
   }

   attach(RTXSTRMF_INPUT, RTXSTREAM_SOCKET, false);
   ZQUINT32 pos;
   EXPECT_EQ(RTXERR_NOT_SUPPORTED, rtxMarkPos(&ctxt, &pos));
   EXPECT_EQ(RTXERR_NOT_SUPPORTED, rtxResetToPos(&ctxt, 0));
   // The head is the older of the failures, so its parameter names the get operation that
   // rtxMarkPos needed.
   auto* rec = (ZQRTErrInfo*)ctxt.errInfo.list.head->data;
   ASSERT_EQ(1, rec->parmcnt);
   EXPECT_STREQ("stream get position", (const char*)rec->parms[0]);
}

TEST_F(PosTest, BufferedStreamWithPositionOperations)
{
   attach(RTXSTRMF_INPUT | RTXSTRMF_USECTXTBUF, RTXSTREAM_FILE, true);
   // The buffer now stands for stream positions 1000 up to 1040. Position 1010 lies inside that
   // range, at cursor 10.
   strm.bytesProcessed = 1000;
   ctxt.buffer.size = 40;
   FakeStream::pos = 1010;
   ZQUINT32 pos;
   EXPECT_EQ(0, rtxMarkPos(&ctxt, &pos));
   EXPECT_EQ(1010u, pos);

   // Inside the buffered bytes: only the cursor moves.
   EXPECT_EQ(0, rtxResetToPos(&ctxt, 1010));
   EXPECT_EQ(10u, ctxt.buffer.byteIndex);
   // The single call is the one made by rtxMarkPos; moving inside the buffer does not involve the
   // stream.
   EXPECT_EQ(1, FakeStream::calls);
   // Elsewhere: the stream moves and the buffer is emptied.
   EXPECT_EQ(0, rtxResetToPos(&ctxt, 500));
   EXPECT_EQ(500u, FakeStream::pos);
   EXPECT_EQ(0u, ctxt.buffer.byteIndex);
   // A size of 0 says that no buffered bytes are valid, so old bytes cannot be taken for those at
   // position 500.
   EXPECT_EQ(0u, ctxt.buffer.size);
}

TEST_F(PosTest, MarkHeldInTheContextBuffer)
{
   // This stream has no position functions, so going back is possible only within the bytes the
   // buffer still holds.
   attach(RTXSTRMF_INPUT | RTXSTRMF_USECTXTBUF, RTXSTREAM_SOCKET, false);
   ctxt.buffer.size = 30;
   ctxt.buffer.byteIndex = 10;
   ZQUINT32 pos = 99;
   EXPECT_EQ(0, rtxMarkPos(&ctxt, &pos));
   // Positions count from the mark, not from the start of the stream. The first mark is therefore
   // 0, and the place itself, 0 + 10, is kept in the stream record.
   EXPECT_EQ(0u, pos);
   EXPECT_TRUE(strm.flags & RTXSTRMF_POSMARKED);
   EXPECT_EQ(10u, strm.markedBytesProcessed);

   ctxt.buffer.byteIndex = 16;
   EXPECT_EQ(0, rtxMarkPos(&ctxt, &pos));  // the first mark still holds
   // With the mark at 10 and the cursor at 16, the new position is 6.
   EXPECT_EQ(6u, pos);
   EXPECT_EQ(0, rtxResetToPos(&ctxt, 3));
   // Position 3 becomes cursor 10 + 3 = 13. Since this is not the mark itself, the mark stays in
   // force.
   EXPECT_EQ(13u, ctxt.buffer.byteIndex);
   EXPECT_TRUE(strm.flags & RTXSTRMF_POSMARKED);

   // Beyond the bytes held: refused, cursor unchanged.
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxResetToPos(&ctxt, 21));
   EXPECT_EQ(13u, ctxt.buffer.byteIndex);
   rtxErrReset(&ctxt);

   EXPECT_EQ(0, rtxResetToPos(&ctxt, 0));  // back to the mark ends it
   EXPECT_EQ(10u, ctxt.buffer.byteIndex);
   EXPECT_FALSE(strm.flags & RTXSTRMF_POSMARKED);
   // With the mark gone there is nothing to count from, so even position 0 is refused.
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxResetToPos(&ctxt, 0));
   EXPECT_EQ(10u, ctxt.buffer.byteIndex);
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxErrGetStatus(&ctxt));
}

TEST_F(CtxTest, ReadingAMemoryStreamThroughTheBuffer)
{
   std::vector<ZQOCTET> msg(3000);
   // The values repeat only after 256 bytes, so bytes read from a slightly wrong place do not
   // compare equal.
   for (size_t i = 0; i < msg.size(); i++) msg[i] = (ZQOCTET)(i * 7);
   ASSERT_EQ(0, rtxStreamMemoryCreateReader(&ctxt, msg.data(), (ZQSIZE)msg.size()));

   ZQOCTET got[8];
   ASSERT_EQ(0, rtxReadBytes(&ctxt, got, 5));
   // The position counts the 5 bytes the caller took, not how many the stream may have delivered
   // into the buffer.
   EXPECT_EQ(5u * 8, rtxCtxtGetBitOffset(&ctxt));

   ZQUINT32 mark;
   ASSERT_EQ(0, rtxMarkPos(&ctxt, &mark));
   ASSERT_EQ(0, rtxReadBytes(&ctxt, got, 8));
   EXPECT_EQ(0, memcmp(got, &msg[5], 8));
   ASSERT_EQ(0, rtxResetToPos(&ctxt, mark));
   ZQOCTET again[8];
   ASSERT_EQ(0, rtxReadBytes(&ctxt, again, 8));
   EXPECT_EQ(0, memcmp(again, &msg[5], 8));
   // Bytes read twice count once: after the return to 5, the second read of 8 ends at 13.
   EXPECT_EQ(13u * 8, rtxCtxtGetBitOffset(&ctxt));

   // The stream, its buffer and all else go back with the context.
   rtxFreeContext(&ctxt);
   EXPECT_EQ(nullptr, ctxt.pStream);
   EXPECT_EQ(nullptr, ctxt.buffer.data);
   EXPECT_EQ(0, g_live);
   rtxInitContext(&ctxt);
}

}  // namespace
