// Context and buffer classes: reference-counted contexts and their holders,
// the error queries, the message buffer base, owned strings, memory buffer
// objects and objects placed on a context heap.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "ZQRTCtxtHolder.h"
#include "ZQRTMemBuf.h"
#include "ZQRTMemoryInputStream.h"
#include "ZQRTMsgBuf.h"
#include "ZQRTString.h"
#include "ctxTest.h"
#include "failalloc.h"
#include "rtx.h"
#include "stdoutcapture.h"

namespace {

// A context object that reports its deletion.
struct TrackedContext : ZQRTContext {
   bool* gone;
   explicit TrackedContext(bool* g) : gone(g) { *gone = false; }
   ~TrackedContext() override { *gone = true; }
};

// The error list as the C functions format it.
std::string cText(ZQCTXT* pctxt)
{
   char buf[2000];
   return rtxErrGetTextBuf(pctxt, buf, sizeof buf);
}

TEST(CtxtHolder, OwnContextLivesAsLongAsTheLastReference)
{
   FailAllocScope fa;  // counts what the contexts take from the system
   {
      ZQRTCtxtHolder* first = new ZQRTCtxtHolder(nullptr);
      ZQRTContext* c = first->getContext();  // the temporary copy is gone again
      ASSERT_NE(c, nullptr);
      EXPECT_TRUE(c->isInitialized());
      EXPECT_EQ(c->getRefCount(), 1u);
      EXPECT_EQ(first->getCtxtPtr(), c->getPtr());
      EXPECT_NE(rtxMemHeapAlloc(first->getCtxtPtr(), 100), nullptr);

      ZQRTCtxtHolder* second = new ZQRTCtxtHolder(c);
      EXPECT_EQ(c->getRefCount(), 2u);
      {
         ZQRTCtxtPtr p = second->getContext();
         EXPECT_EQ(c->getRefCount(), 3u);
         ZQRTCtxtPtr q(p);
         EXPECT_EQ(c->getRefCount(), 4u);
      }
      EXPECT_EQ(c->getRefCount(), 2u);
      delete first;
      EXPECT_EQ(c->getRefCount(), 1u);
      EXPECT_GT(failAllocOutstanding(), 0);
      delete second;
   }
   EXPECT_EQ(failAllocOutstanding(), 0) << "the last holder leaves the context's heap behind";
}

TEST(CtxtHolder, GivenContextIsDeletedWithTheLastCountedReference)
{
   bool gone;
   TrackedContext* c = new TrackedContext(&gone);
   {
      ZQRTCtxtHolder a(c);
      ZQRTCtxtHolder b(a);  // a copied holder counts too
      EXPECT_EQ(c->getRefCount(), 2u);
   }
   EXPECT_TRUE(gone);

   // A counted pointer outliving every holder keeps the context.
   c = new TrackedContext(&gone);
   ZQRTCtxtPtr keep;
   {
      ZQRTCtxtHolder h(c);
      keep = h.getContext();
      EXPECT_EQ(c->getRefCount(), 2u);
   }
   EXPECT_FALSE(gone);
   EXPECT_EQ(c->getRefCount(), 1u);
   keep = nullptr;  // plain assignment releases the old target
   EXPECT_TRUE(gone);
}

TEST(CtxtPtr, PlainPointersAreTakenWithoutAReference)
{
   bool goneA, goneB;
   TrackedContext* a = new TrackedContext(&goneA);
   TrackedContext* b = new TrackedContext(&goneB);
   a->_ref();
   {
      ZQRTCtxtPtr p(a);  // takes the reference made above
      EXPECT_EQ(a->getRefCount(), 1u);
      p = p;  // self-assignment keeps the count
      EXPECT_EQ(a->getRefCount(), 1u);
      EXPECT_FALSE(goneA);
      ZQRTCtxtPtr q(p);
      EXPECT_EQ(a->getRefCount(), 2u);
      q = b;  // q lets a go and takes b as it is
      EXPECT_EQ(a->getRefCount(), 1u);
      EXPECT_EQ(b->getRefCount(), 0u);
      EXPECT_EQ(q.get(), b);
      EXPECT_EQ(q->getRefCount(), 0u);
   }
   // b never had a counted reference: its only owner still releases it.
   EXPECT_TRUE(goneA);
   EXPECT_TRUE(goneB);
}

TEST(CtxtHolder, ErrorQueries)
{
   ZQRTCtxtHolder h;
   unsigned int n = 99;
   char* text = h.getErrorInfo();
   ASSERT_NE(text, nullptr);
   EXPECT_STREQ(text, "");
   delete[] text;
   ZQRTContext* c = h.getContext();
   text = c->getErrorInfo(&n);
   ASSERT_NE(text, nullptr);
   EXPECT_STREQ(text, "");
   EXPECT_EQ(n, 0u);
   delete[] text;
   EXPECT_EQ(h.getStatus(), 0);

   ZQCTXT* pctxt = h.getCtxtPtr();
   rtxErrAddStrParm(pctxt, "width");
   rtxErrSetNewData(pctxt, RTXERR_INVALID_PARAM, "tests/inner", 10);
   rtxErrSetData(pctxt, RTXERR_INVALID_PARAM, "tests/outer", 20);
   rtxErrSetNewData(pctxt, RTXERR_END_OF_BUFFER, "tests/other", 30);
   const std::string expected = cText(pctxt);
   ASSERT_NE(expected, "");
   EXPECT_EQ(h.getStatus(), RTXERR_END_OF_BUFFER);

   // Allocating forms: a copy of the formatted list, its length through n.
   text = c->getErrorInfo(&n);
   EXPECT_EQ(text, expected);
   EXPECT_EQ(n, expected.size());
   delete[] text;
   n = 0;
   text = h.getErrorInfo(nullptr, n);
   EXPECT_EQ(text, expected);
   EXPECT_EQ(n, expected.size());
   delete[] text;

   // With a buffer: formatted into it as the C function does at that size.
   char buf[40], cbuf[40];
   n = sizeof buf;
   EXPECT_EQ(h.getErrorInfo(buf, n), buf);
   EXPECT_STREQ(buf, rtxErrGetTextBuf(pctxt, cbuf, sizeof cbuf));
   EXPECT_EQ(n, sizeof buf);

   StdoutCapture cap;
   rtxErrPrint(pctxt);
   const std::string printed = cap.take();
   h.printErrorInfo();
   EXPECT_EQ(cap.take(), printed);

   h.resetErrorInfo();
   EXPECT_EQ(h.getStatus(), 0);
   EXPECT_EQ(rtxErrGetErrorCnt(pctxt), 0u);
}

TEST(CtxtObject, TakesOverARecordAndItsStream)
{
   FailAllocScope fa;
   static const ZQOCTET data[] = {1, 2, 3, 4, 5, 6};
   // A memory reader alone, and with the buffered layer on it.
   for (bool layered : {false, true}) {
      SCOPED_TRACE(layered ? "buffered layer" : "memory reader");
      ZQRTContext* c;
      {
         ZQCTXT* src = new ZQCTXT;
         ASSERT_EQ(rtxInitContext(src), 0);
         ASSERT_NE(rtxMemHeapAlloc(src, 64), nullptr);
         ASSERT_EQ(rtxStreamMemoryCreateReader(src, data, sizeof data), 0);
         if (layered) {
            ASSERT_EQ(rtxStreamBufferedCreate(src, 0), 0);
         }
         c = new ZQRTContext(src);
         // The caller's record is gone: nothing may reach it any more.
         memset(src, 0xA5, sizeof *src);
         delete src;
      }
      {
         ZQRTInputStream in(c, 1);
         ASSERT_EQ(in.getInitStatus(), 0);
         ZQOCTET got[6] = {0};
         EXPECT_EQ(in.read(got, 2), 2);
         EXPECT_EQ(in.mark(10), 0);
         EXPECT_EQ(in.read(got + 2, 3), 3);
         EXPECT_EQ(in.reset(), 0);
         EXPECT_EQ(in.readBlocking(got + 2, 4), 4);
         EXPECT_EQ(memcmp(got, data, sizeof data), 0);
      }  // the stream object held the only reference
      EXPECT_EQ(failAllocOutstanding(), 0) << "the object frees the record it took over";
   }
}

TEST(CtxtObject, TakesOverABitFieldListAndItsCapture)
{
   FailAllocScope fa;
   static const ZQOCTET data[64] = {9, 8, 7};
   ZQRTContext* c;
   {
      ZQCTXT* src = new ZQCTXT;
      ASSERT_EQ(rtxInitContext(src), 0);
      ASSERT_EQ(rtxStreamMemoryCreateReader(src, data, sizeof data), 0);
      ASSERT_EQ(rtxDiagCtxtBitFieldListInit(src), 0);
      c = new ZQRTContext(src);
      memset(src, 0xA5, sizeof *src);
      delete src;
   }
   {
      ZQRTInputStream in(c, 1);
      ZQCTXT* pctxt = in.getCtxtPtr();
      ZQRTDiagBitFieldList* list = (ZQRTDiagBitFieldList*)pctxt->pBitFieldList;
      ASSERT_NE(list, nullptr);
      ASSERT_NE(list->pCaptureBuf, nullptr);
      // The capture grows on the object's heap; the list takes new fields.
      ZQOCTET got[sizeof data];
      EXPECT_EQ(in.readBlocking(got, sizeof got), (int)sizeof got);
      EXPECT_EQ(rtxMemBufGetDataLen(list->pCaptureBuf), sizeof data);
      EXPECT_NE(rtxDiagNewBitField(list, "f"), nullptr);
      EXPECT_EQ(list->fieldList.count, 1u);
   }
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST(CtxtObject, TakesOverAnOutOfMemoryRecord)
{
   // The record kept for an out-of-memory failure lives inside the context
   // record; in the object's copy it must be the copy's, with a heap record
   // after it.
   ctxtest::resetAlloc();
   ZQCTXT* src = new ZQCTXT;
   ASSERT_EQ(rtxInitContextExt(src, ctxtest::testMalloc, ctxtest::testRealloc,
                               ctxtest::testFree), 0);
   ASSERT_TRUE(ctxtest::exhaustHeap(src));
   rtxErrSetNewData(src, RTXERR_NO_MEMORY, "rtxsrc/rtxTest", 1);
   ctxtest::g_fail = false;
   rtxErrSetNewData(src, RTXERR_READ, "rtxsrc/rtxTest", 2);
   ASSERT_EQ(rtxErrGetErrorCnt(src), 2u);
   std::string before = cText(src);

   ZQRTContext* c = new ZQRTContext(src);
   memset(src, 0xA5, sizeof *src);
   delete src;
   {
      ZQRTCtxtHolder h(c);
      EXPECT_EQ(rtxErrGetErrorCnt(h.getCtxtPtr()), 2u);
      EXPECT_EQ(cText(h.getCtxtPtr()), before);
      EXPECT_EQ(h.getStatus(), RTXERR_READ);
      rtxErrResetLastErrors(h.getCtxtPtr(), 1);
      EXPECT_EQ(h.getStatus(), RTXERR_NO_MEMORY);
      // Recorded again, then reset and freed with the object.
      rtxErrSetNewData(h.getCtxtPtr(), RTXERR_FAILED, "rtxsrc/rtxTest", 3);
      EXPECT_EQ(rtxErrGetErrorCnt(h.getCtxtPtr()), 2u);
   }
   EXPECT_EQ(ctxtest::g_live, 0);
}

TEST(CtxtObject, FailedInitialisation)
{
   FailAllocScope fa(1, true);  // no memory at all: the heap cannot be made
   {
      ZQRTCtxtHolder h;
      ZQRTContext* c = h.getContext();
      ASSERT_NE(c, nullptr);
      EXPECT_FALSE(c->isInitialized());
      unsigned int n = 5;
      EXPECT_EQ(c->getErrorInfo(&n), nullptr);
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(h.getStatus(), 0);

      ZQRTMemoryInputStream in(c, (const ZQOCTET*)"ab", 2);
      EXPECT_EQ(in.getInitStatus(), RTXERR_NOT_INITIALIZED);
      ZQOCTET b;
      EXPECT_EQ(in.read(&b, 1), RTXERR_NOT_INITIALIZED);
   }
   EXPECT_EQ(failAllocOutstanding(), 0);
}

// The message buffer base with the one slot it leaves to derived buffers.
struct TestMsgBuf : ZQRTMessageBuffer {
   explicit TestMsgBuf(ZQRTContext* c = nullptr) : ZQRTMessageBuffer((Type)7, c) {}
   void reserved8() override {}
};

TEST(MessageBuffer, InitBufferAndDiagFollowTheContextStatus)
{
   TestMsgBuf mb;
   EXPECT_EQ(mb.getBufferType(), (ZQRTMessageBufferIF::Type)7);
   EXPECT_EQ(mb.reserved0() | mb.reserved4() | mb.reserved6(), 0);

   ZQOCTET block[16] = {0};
   ASSERT_EQ(mb.initBuffer(block, sizeof block), 0);
   ZQCTXT* pctxt = mb.getCtxtPtr();
   EXPECT_EQ(mb.getMsgPtr(), block);
   EXPECT_EQ(pctxt->buffer.size, sizeof block);
   ASSERT_EQ(rtxWriteBytes(pctxt, (const ZQOCTET*)"xyz", 3), 0);
   EXPECT_EQ(mb.getByteIndex(), 3u);

   mb.setDiag(TRUE);
   EXPECT_TRUE(rtxDiagEnabled(pctxt));

   // A context that reports an error refuses both and keeps its buffer.
   rtxErrSetNewData(pctxt, RTXERR_BAD_VALUE, "tests/msgbuf", 1);
   ZQOCTET other[8];
   EXPECT_EQ(mb.initBuffer(other, sizeof other), RTXERR_BAD_VALUE);
   EXPECT_EQ(mb.getMsgPtr(), block);
   mb.setDiag(FALSE);
   EXPECT_TRUE(rtxDiagEnabled(pctxt));
   EXPECT_EQ(rtxErrGetErrorCnt(pctxt), 1u);

   mb.resetErrorInfo();
   EXPECT_EQ(mb.initBuffer(nullptr, 0), 0);  // a dynamic buffer
   EXPECT_TRUE(pctxt->buffer.dynamic);
   EXPECT_NE(mb.getMsgPtr(), block);
}

TEST(MessageBuffer, SharesTheHoldersContext)
{
   bool gone;
   TrackedContext* c = new TrackedContext(&gone);
   {
      ZQRTCtxtHolder h(c);
      TestMsgBuf enc(c), dec(c);
      EXPECT_EQ(c->getRefCount(), 3u);
      EXPECT_EQ(enc.getCtxtPtr(), dec.getCtxtPtr());
      ZQRTMessageBufferIF& ifc = enc;
      EXPECT_EQ(ifc.getContext().get(), c);
   }
   EXPECT_TRUE(gone);
}

TEST(String, ValuesCopiesAndAssignment)
{
   struct Case { const char* in; const char* value; };
   static const Case cases[] = {
      {nullptr, ""}, {"", ""}, {"abc", "abc"}, {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},
   };
   for (const Case& tc : cases) {
      ZQRTString s(tc.in);
      ASSERT_NE(s.getValue(), nullptr);
      EXPECT_STREQ(s.getValue(), tc.value);
      EXPECT_EQ((const void*)s.getUTF8Value(), (const void*)s.getValue());
      if (tc.in != nullptr) {
         EXPECT_NE(s.getValue(), tc.in);  // a copy
      }
   }
   ZQRTString empty;
   EXPECT_STREQ(empty.getValue(), "");

   ZQRTString s("first");
   s.setValue((const char*)nullptr);
   s.setValue((const ZQUTF8CHAR*)nullptr);
   EXPECT_STREQ(s.getValue(), "first");
   s.setValue((const ZQUTF8CHAR*)"second");
   EXPECT_STREQ(s.getValue(), "second");

   ZQRTString& self = s;
   s = self;
   EXPECT_STREQ(s.getValue(), "second");

   ZQRTString t(s);
   EXPECT_NE(t.getValue(), s.getValue());
   t = ZQRTString("third");
   EXPECT_STREQ(t.getValue(), "third");
   EXPECT_STREQ(s.getValue(), "second");

   ZQRTStringIF* c = t.clone();
   t.setValue("changed");
   EXPECT_STREQ(c->getValue(), "third");
   delete c;

   StdoutCapture cap;
   rtxPrintCharStr("name", "third");
   const std::string expected = cap.take();
   ZQRTString("third").print("name");
   EXPECT_EQ(cap.take(), expected);
}

TEST(MemBuf, StartsEmptyAndFreesItsStorage)
{
   using namespace ctxtest;
   resetAlloc();
   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContextExt(&ctxt, testMalloc, testRealloc, testFree), 0);
   const long before = g_live;
   {
      ZQRTMemBuf mb;
      ZQRTMEMBUF zero;
      memset(&zero, 0, sizeof zero);
      EXPECT_EQ(memcmp(static_cast<ZQRTMEMBUF*>(&mb), &zero, sizeof zero), 0);

      rtxMemBufInit(&ctxt, &mb, 16);
      rtxMemBufSetUseSysMem(&mb, TRUE);
      ASSERT_EQ(rtxMemBufAppend(&mb, (const ZQOCTET*)"0123456789abcdefXYZ", 19), 0);
      EXPECT_EQ(rtxMemBufGetDataLen(&mb), 19u);
      EXPECT_GT(g_live, before);
   }
   EXPECT_EQ(g_live, before) << "the object's storage outlived it";
   rtxFreeContext(&ctxt);
   EXPECT_EQ(g_live, 0);
}

TEST(Placement, ObjectsOnAContextHeapGoWithIt)
{
   using namespace ctxtest;
   resetAlloc();
   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContextExt(&ctxt, testMalloc, testRealloc, testFree), 0);

   // Objects whose storage is all on the heap are never destroyed: the heap
   // takes them along.
   for (int i = 0; i < 3; i++) {
      ZQRTMemBuf* mb = new (&ctxt) ZQRTMemBuf();
      ASSERT_NE(mb, nullptr);
      ASSERT_TRUE(rtxMemHeapCheckPtr(&ctxt, mb));
      rtxMemBufInit(&ctxt, mb, 32);
      ASSERT_EQ(rtxMemBufSet(mb, 'x', 100), 0);
   }

   // One ended early: its destructor, then the heap's delete.
   ZQRTString* s = new (&ctxt) ZQRTString("on the heap");
   ASSERT_NE(s, nullptr);
   EXPECT_STREQ(s->getValue(), "on the heap");
   s->~ZQRTString();
   operator delete(s, &ctxt);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, s));

   rtxMemReset(&ctxt);
   rtxFreeContext(&ctxt);
   EXPECT_EQ(g_live, 0);
}

TEST(Placement, NoRoomMeansNoObject)
{
   using namespace ctxtest;
   resetAlloc();
   ZQCTXT ctxt;
   ASSERT_EQ(rtxInitContextExt(&ctxt, testMalloc, testRealloc, testFree), 0);
   ASSERT_TRUE(exhaustHeap(&ctxt));
   static int constructed;
   struct Probe {
      Probe() { constructed++; }
   };
   constructed = 0;
   Probe* p = new (&ctxt) Probe();
   EXPECT_EQ(p, nullptr);
   EXPECT_EQ(constructed, 0);
   g_fail = false;
   rtxFreeContext(&ctxt);
   EXPECT_EQ(g_live, 0);
}

}  // namespace
