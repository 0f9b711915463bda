// Error records of a context: starting and extending records, staging of
// parameters, the reserved out-of-memory record, copies, counts, resets,
// the registry of status-text tables and the run-time assertion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "ctxTest.h"
#include "rtxContext.h"
#include "rtxError.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"

using namespace ctxtest;

namespace {

// Passed as the module of most locations. Its storage is static, so a location that points at it
// stays readable after the context it came from is freed.
const char* kMod = "rtxsrc/rtxTest";

// The tests look straight into ctxt.errInfo, which has two parts: the list of records and the
// reserved record. While unlinked, the reserved record collects the parameters staged for the next
// record. When the heap is exhausted, it is itself linked into the list as the out-of-memory
// record.
class ErrTest : public CtxFixture {
protected:
   // Walks i nodes from the head, so 0 is the oldest record. Past the end the walk stops at null:
   // with two records, rec(2) gives nullptr. The result is the live record, so later calls on the
   // context show through it.
   ZQRTErrInfo* rec(ZQUINT32 i)
   {
      ZQRTDListNode* n = ctxt.errInfo.list.head;
      while (n && i--) n = n->next;
      return n ? (ZQRTErrInfo*)n->data : nullptr;
   }
   // Makes a std::string so that EXPECT_EQ compares text and not addresses. The slot must be
   // filled, since a std::string cannot be built from null; callers therefore assert parmcnt
   // first.
   std::string parm(ZQRTErrInfo* r, int i) { return (const char*)r->parms[i]; }
};

TEST_F(ErrTest, SetDataStartsThenExtendsTheCurrentRecord)
{
   EXPECT_EQ(0, rtxErrGetStatus(&ctxt));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxErrSetData(&ctxt, RTXERR_INVALID_PARAM, kMod, 10));
   // The call hands back the status it was given, RTXERR_READ, even though the record keeps
   // RTXERR_INVALID_PARAM. A caller can thus return the result directly.
   EXPECT_EQ(RTXERR_READ, rtxErrSetData(&ctxt, RTXERR_READ, "rtxsrc/rtxCaller", 20));
   ASSERT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
   ZQRTErrInfo* r = rec(0);
   EXPECT_EQ(RTXERR_INVALID_PARAM, r->status);  // the first status is the cause
   ASSERT_EQ(2, r->stkx);
   EXPECT_STREQ(kMod, r->stack[0].module);
   EXPECT_EQ(10, r->stack[0].lineno);
   EXPECT_STREQ("rtxsrc/rtxCaller", r->stack[1].module);
   EXPECT_EQ(20, r->stack[1].lineno);
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxErrGetStatus(&ctxt));
   // No element name was pushed, so the record has a null path, not an empty text.
   EXPECT_EQ(nullptr, r->elemName);
}

TEST_F(ErrTest, TwoNewRecordsGiveMultiple)
{
   // Unlike rtxErrSetData, this call starts a record even when one is current. With one record the
   // context's status is that record's own; with two it becomes RTXERR_MULTIPLE, and the single
   // causes must be asked for by position.
   rtxErrSetNewData(&ctxt, RTXERR_READ, kMod, 1);
   rtxErrSetNewData(&ctxt, RTXERR_WRITE, kMod, 2);
   EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(RTXERR_MULTIPLE, rtxErrGetStatus(&ctxt));
   EXPECT_EQ(RTXERR_READ, rtxErrGetFirstError(&ctxt));
   EXPECT_EQ(RTXERR_WRITE, rtxErrGetLastError(&ctxt));
   rtxErrReset(&ctxt);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
   // With no record left, both ends of the list report 0 and not an error.
   EXPECT_EQ(0, rtxErrGetFirstError(&ctxt));
   EXPECT_EQ(0, rtxErrGetLastError(&ctxt));
}

TEST_F(ErrTest, LocationsBeyondEightAreDropped)
{
   for (int i = 1; i <= 9; i++) rtxErrSetData(&ctxt, RTXERR_READ, kMod, i);
   ZQRTErrInfo* r = rec(0);
   ASSERT_EQ(ZQ_K_MAXERRSTKX, r->stkx);
   EXPECT_EQ(1, r->stack[0].lineno);
   EXPECT_EQ(8, r->stack[7].lineno);
}

TEST_F(ErrTest, StagedParametersMoveIntoTheNextRecord)
{
   // Fills the five parameter slots with "0" to "4". The two calls after the loop must be refused
   // and leave the count at 5, whichever type of parameter they bring.
   for (int i = 0; i < 5; i++) EXPECT_TRUE(rtxErrAddStrParm(&ctxt, std::to_string(i).c_str()));
   EXPECT_FALSE(rtxErrAddStrParm(&ctxt, "six"));
   EXPECT_FALSE(rtxErrAddIntParm(&ctxt, 6));
   EXPECT_EQ(5, ctxt.errInfo.reserved.parmcnt);

   rtxErrSetNewData(&ctxt, RTXERR_FAILED, kMod, 1);
   ZQRTErrInfo* r = rec(0);
   ASSERT_EQ(5, r->parmcnt);
   for (int i = 0; i < 5; i++) EXPECT_EQ(std::to_string(i), parm(r, i));
   EXPECT_EQ(0, ctxt.errInfo.reserved.parmcnt);
   // Slots are cleared along with the count: the texts moved, and a pointer left behind would be
   // held by both the record and the staging area.
   for (auto* p : ctxt.errInfo.reserved.parms) EXPECT_EQ(nullptr, p);

   // Passing the failure up adds a location and keeps the parameters.
   rtxErrSetData(&ctxt, RTXERR_FAILED, kMod, 2);
   EXPECT_EQ(5, r->parmcnt);
   // Parameters staged before a later pass-up replace the record's.
   rtxErrAddStrParm(&ctxt, "late");
   rtxErrSetData(&ctxt, RTXERR_FAILED, kMod, 3);
   ASSERT_EQ(1, r->parmcnt);
   EXPECT_EQ("late", parm(r, 0));
   EXPECT_EQ(RTXERR_FAILED, r->status);
}

TEST_F(ErrTest, ParameterTexts)
{
   // Six octets with no NUL after them, so the buffer parameter has to be bounded by the size.
   // With byteIndex at 2, 6 - 2 = 4 octets are unread: "cdef".
   static ZQOCTET msg[] = {'a', 'b', 'c', 'd', 'e', 'f'};
   rtxInitContextBuffer(&ctxt, msg, sizeof msg);
   ctxt.buffer.byteIndex = 2;
   // The unread part of another buffer, the context's own put back after.
   auto withBuffer = [&](ZQOCTET* data, ZQUINT32 size, ZQUINT32 index) {
      // The whole structure is saved and put back before returning, so cases that use the
      // context's own buffer do not depend on their place in the table.
      ZQRTBuffer keep = ctxt.buffer;
      ctxt.buffer.data = data;
      ctxt.buffer.size = size;
      ctxt.buffer.byteIndex = index;
      ZQBOOL ok = rtxErrAddCtxtBufParm(&ctxt);
      ctxt.buffer = keep;
      return ok;
   };

   // One way of staging a parameter and the text it must give. The length of a counted string is
   // an upper limit that a NUL cuts short: "abc" with (size_t)-1 stays "abc". An index of 9 in a
   // buffer of 6 gives an empty text, where an unsigned 6 - 9 would wrap to a huge length.
   struct Case {
      std::function<ZQBOOL()> stage;
      const char* text;
   } cases[] = {
      {[&] { return rtxErrAddStrParm(&ctxt, nullptr); }, "(null)"},
      {[&] { return rtxErrAddStrnParm(&ctxt, "abcdef", 3); }, "abc"},
      {[&] { return rtxErrAddStrnParm(&ctxt, "ab", 100); }, "ab"},
      {[&] { return rtxErrAddStrnParm(&ctxt, nullptr, 2); }, "(null)"},
      {[&] { return rtxErrAddStrnParm(&ctxt, "abc", (size_t)-1); }, "abc"},
      {[&] { return rtxErrAddCtxtBufParm(&ctxt); }, "cdef"},
      {[&] { return withBuffer(nullptr, 0, 0); }, "(null)"},
      {[&] { return withBuffer(msg, sizeof msg, sizeof msg + 3); }, ""},
      {[&] { return rtxErrAddIntParm(&ctxt, INT32_MIN); }, "-2147483648"},
      {[&] { return rtxErrAddUIntParm(&ctxt, UINT32_MAX); }, "4294967295"},
      {[&] { return rtxErrAddInt64Parm(&ctxt, INT64_MIN); }, "-9223372036854775808"},
      {[&] { return rtxErrAddUInt64Parm(&ctxt, UINT64_MAX); }, "18446744073709551615"},
      {[&] { return rtxErrAddDoubleParm(&ctxt, 1.5); }, "1.500000E+00"},
      {[&] { return rtxErrAddElemNameParm(&ctxt); }, "?"},
   };
   for (const Case& c : cases) {
      // Puts every case in slot 0. Without it the fourteen cases would run into the limit of five.
      rtxErrFreeParms(&ctxt);
      // Must stop the test on failure, as slot 0 would then hold no text to compare.
      ASSERT_TRUE(c.stage()) << c.text;
      ASSERT_EQ(1, ctxt.errInfo.reserved.parmcnt);
      EXPECT_STREQ(c.text, (const char*)ctxt.errInfo.reserved.parms[0]);
   }

   // The table's last case had an empty name stack and gave "?". With names pushed, the path runs
   // from the outermost name inwards, joined by dots.
   rtxErrFreeParms(&ctxt);
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"a");
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"b");
   ASSERT_TRUE(rtxErrAddElemNameParm(&ctxt));
   EXPECT_STREQ("a.b", (const char*)ctxt.errInfo.reserved.parms[0]);
}

TEST_F(ErrTest, RecordsCarryTheElementPath)
{
   // The path is turned into text when the record starts. Hence "deeper", pushed before the record
   // is merely extended, does not appear in it.
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"msg");
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"body");
   rtxErrSetNewData(&ctxt, RTXERR_INVALID_ENUM, kMod, 1);
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"deeper");
   rtxErrSetData(&ctxt, RTXERR_INVALID_ENUM, kMod, 2);  // path is kept
   EXPECT_STREQ("msg.body", (const char*)rec(0)->elemName);
   rtxErrReset(&ctxt);
   // Three names were pushed and none popped: resetting the errors empties the element name stack
   // as well.
   EXPECT_EQ(0u, ctxt.elemNameStack.count);
   EXPECT_EQ(nullptr, ctxt.elemNameStack.head);
}

TEST_F(ErrTest, ReservedRecordHoldsTheFirstOutOfMemory)
{
   // Allocations from this context fail from here on. Tests that need memory again set g_fail back
   // to false.
   ASSERT_TRUE(exhaustHeap(&ctxt));
   ASSERT_FALSE(rtxErrAddStrParm(&ctxt, "lost"));  // no memory to stage it

   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, kMod, 7));
   ASSERT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
   // Compares addresses: with no memory for a record, the list points at the one embedded in the
   // context.
   EXPECT_EQ(&ctxt.errInfo.reserved, rec(0));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrGetStatus(&ctxt));
   EXPECT_EQ(1, rec(0)->stkx);

   // Passing it up extends the reserved record.
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetData(&ctxt, RTXERR_NO_MEMORY, kMod, 8));
   EXPECT_EQ(2, rec(0)->stkx);
   // A second out-of-memory failure and any other status go unrecorded.
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, kMod, 9));
   // The result is RTXERR_NO_MEMORY and not the RTXERR_READ passed in, because the new record
   // could not be allocated. A caller that returns this value reports the lack of memory.
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_READ, kMod, 10));
   EXPECT_EQ(1u, rtxErrGetErrorCnt(&ctxt));

   rtxErrReset(&ctxt);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
   // The locations must go with the reset. Otherwise the next use would continue after the old
   // two, and the count of 1 expected below would be 3.
   EXPECT_EQ(0, ctxt.errInfo.reserved.stkx);

   // Unlinked, it serves again.
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, kMod, 11));
   ASSERT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(1, rec(0)->stkx);
   EXPECT_EQ(11, rec(0)->stack[0].lineno);
   // The other way of removing records must also unlink the reserved one, which is a member of the
   // context and not a block of its heap.
   rtxErrResetLastErrors(&ctxt, 1);
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
}

TEST_F(ErrTest, ReservedRecordStartsClean)
{
   // A copy fills the reserved record of the destination too; as an
   // out-of-memory record it keeps only the parameters staged in it, none
   // of the copied status and locations.
   ZQCTXT src;
   ASSERT_EQ(0, rtxInitContext(&src));
   // Gives the source's reserved record a status and a location by hand, next to one properly
   // staged parameter, so that the copy has something to leave behind.
   src.errInfo.reserved.status = RTXERR_READ;
   src.errInfo.reserved.stkx = 1;
   src.errInfo.reserved.stack[0] = ZQRTErrLocn{kMod, 5};
   rtxErrAddStrParm(&src, "what");
   ASSERT_EQ(0, rtxErrCopy(&ctxt, &src));
   // The source goes before the parameter is read, so "what" must by then be a copy that belongs
   // to the destination.
   rtxFreeContext(&src);
   ASSERT_TRUE(exhaustHeap(&ctxt));
   rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, kMod, 1);
   ASSERT_EQ(&ctxt.errInfo.reserved, rec(0));
   ASSERT_EQ(1, rec(0)->parmcnt);
   EXPECT_EQ("what", parm(rec(0), 0));
   EXPECT_EQ(RTXERR_NO_MEMORY, rec(0)->status);
   ASSERT_EQ(1, rec(0)->stkx);
   EXPECT_EQ(1, rec(0)->stack[0].lineno);
}

/* The out-of-memory record shows the parameters staged for it; once memory
   is back, each later record shows only the parameters staged for it (and
   a failure that cannot be recorded takes its own with it). */
TEST_F(ErrTest, OutOfMemoryRecordKeepsItsParametersAndLaterRecordsOnlyTheirs)
{
   char text[200];
   // Staged while there is still memory, since staging a text needs some itself.
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "table entry"));
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, kMod, 1));
   ASSERT_EQ(&ctxt.errInfo.reserved, rec(0));
   ASSERT_EQ(1, rec(0)->parmcnt);
   EXPECT_STREQ("No dynamic memory available table entry", rtxErrFmtMsg(rec(0), text, sizeof text));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetData(&ctxt, RTXERR_NO_MEMORY, kMod, 2));
   EXPECT_EQ(1, rec(0)->parmcnt);

   g_fail = false;  // memory is back
   // What to stage before a failure and the status to record it with. The empty first step would
   // expose parameters left over from the out-of-memory record.
   struct Step { std::vector<const char*> staged; int status; } steps[] = {
      {{}, RTXERR_READ},                  // nothing staged: no parameters
      {{"x", "y"}, RTXERR_INVALID_ENUM},  // exactly its own two
      {{"z"}, RTXERR_WRITE},
   };
   // Record 0 is the out-of-memory record, so the three steps land at 1, 2 and 3.
   ZQUINT32 n = 1;
   for (const Step& st : steps) {
      for (const char* t : st.staged) ASSERT_TRUE(rtxErrAddStrParm(&ctxt, t));
      // The out-of-memory record does not show what waits for the next one.
      EXPECT_EQ(1, ctxt.errInfo.reserved.parmcnt);
      EXPECT_EQ(st.status, rtxErrSetNewData(&ctxt, st.status, kMod, 10));
      ZQRTErrInfo* r = rec(n++);
      ASSERT_NE(nullptr, r);
      ASSERT_EQ(st.staged.size(), (size_t)r->parmcnt);
      for (size_t i = 0; i < st.staged.size(); i++) EXPECT_EQ(st.staged[i], parm(r, (int)i));
   }
   EXPECT_STREQ("No dynamic memory available table entry", rtxErrFmtMsg(rec(0), text, sizeof text));

   // Passing a failure up while the out-of-memory record is current adds
   // what was staged for that call to it; staging never overruns its five.
   rtxErrResetLastErrors(&ctxt, 3);
   ASSERT_EQ(&ctxt.errInfo.reserved, rec(0));
   // The record already holds "table entry", so there is room for four of these: 1 + 4 = 5. The
   // results are not checked because one of the five calls cannot succeed.
   for (int i = 0; i < 5; i++) rtxErrAddStrParm(&ctxt, "more");
   EXPECT_EQ(RTXERR_READ, rtxErrSetData(&ctxt, RTXERR_READ, kMod, 3));
   EXPECT_EQ(5, rec(0)->parmcnt);
   EXPECT_FALSE(rtxErrAddStrParm(&ctxt, "no room"));
   rtxErrReset(&ctxt);
   EXPECT_EQ(0, ctxt.errInfo.reserved.parmcnt);
   // After the reset the reserved record is unlinked and stages again, and "fresh" moves on into
   // an ordinary record.
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "fresh"));
   EXPECT_EQ(RTXERR_READ, rtxErrSetNewData(&ctxt, RTXERR_READ, kMod, 4));
   ASSERT_EQ(1, rec(0)->parmcnt);
   EXPECT_EQ("fresh", parm(rec(0), 0));

   // A failure that cannot be recorded while the record is linked drops
   // what was staged for it; the record keeps its own.
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "mine"));
   ASSERT_TRUE(exhaustHeap(&ctxt));
   rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, kMod, 5);
   g_fail = false;
   ASSERT_TRUE(rtxErrAddStrParm(&ctxt, "lost with it"));
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrSetNewData(&ctxt, RTXERR_WRITE, kMod, 6));
   g_fail = false;
   EXPECT_EQ(RTXERR_WRITE, rtxErrSetNewData(&ctxt, RTXERR_WRITE, kMod, 7));
   ASSERT_EQ(3u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(0, rec(2)->parmcnt);
   ASSERT_EQ(1, rec(1)->parmcnt);
   EXPECT_EQ("mine", parm(rec(1), 0));
}

TEST_F(ErrTest, ResetLastErrorsRemovesFromTheEnd)
{
   // Statuses -1, -2 and -3 mark the records from oldest to newest. Counts of 0 and -2 remove
   // nothing, 1 takes away -3, and 10 is cut to the two that remain.
   for (int i = 1; i <= 3; i++) rtxErrSetNewData(&ctxt, -i, kMod, i);
   EXPECT_EQ(0, rtxErrResetLastErrors(&ctxt, 0));
   EXPECT_EQ(0, rtxErrResetLastErrors(&ctxt, -2));
   EXPECT_EQ(3u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(0, rtxErrResetLastErrors(&ctxt, 1));
   EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(-2, rtxErrGetLastError(&ctxt));
   EXPECT_EQ(0, rtxErrResetLastErrors(&ctxt, 10));
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
   // Both ends must be null once the list is empty, or the next append would hang on to a removed
   // node.
   EXPECT_EQ(nullptr, ctxt.errInfo.list.head);
   EXPECT_EQ(nullptr, ctxt.errInfo.list.tail);
}

TEST_F(ErrTest, FreeParmsClearsParametersAndStatuses)
{
   // Leaves one parameter in a record and one staged, as the call clears both places. The record
   // itself stays linked, so the count is still 1 while its status reads 0.
   rtxErrAddStrParm(&ctxt, "p");
   rtxErrSetNewData(&ctxt, RTXERR_FAILED, kMod, 1);
   rtxErrAddStrParm(&ctxt, "staged");
   rtxErrFreeParms(&ctxt);
   EXPECT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(0, rec(0)->status);
   EXPECT_EQ(0, rec(0)->parmcnt);
   EXPECT_EQ(nullptr, rec(0)->parms[0]);
   EXPECT_EQ(0, ctxt.errInfo.reserved.parmcnt);
}

TEST_F(ErrTest, CopyGivesTheSameRecordsInOrder)
{
   // The first record has a path, two parameters and two locations. The second, made after the
   // name is popped, has neither path nor parameters, so the comparison below meets both filled
   // and null fields.
   rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"e");
   rtxErrAddStrParm(&ctxt, "x");
   rtxErrAddIntParm(&ctxt, 5);
   rtxErrSetNewData(&ctxt, RTXERR_CONSTRAINT, kMod, 1);
   rtxErrSetData(&ctxt, RTXERR_CONSTRAINT, "rtxsrc/rtxUp", 2);
   rtxCtxtPopElemName(&ctxt);
   rtxErrSetNewData(&ctxt, RTXERR_READ, kMod, 3);
   rtxErrAddStrParm(&ctxt, "staged");

   ZQCTXT dest;
   ASSERT_EQ(0, rtxInitContext(&dest));
   rtxErrSetNewData(&dest, RTXERR_WRITE, kMod, 99);  // replaced by the copy
   ASSERT_EQ(0, rtxErrCopy(&dest, &ctxt));
   ASSERT_EQ(2u, rtxErrGetErrorCnt(&dest));
   ZQRTDListNode* d = dest.errInfo.list.head;
   // Walks both lists in step. d needs no null check because both lists were just found to hold
   // two records.
   for (ZQRTDListNode* s = ctxt.errInfo.list.head; s; s = s->next, d = d->next) {
      auto* a = (ZQRTErrInfo*)s->data;
      auto* b = (ZQRTErrInfo*)d->data;
      EXPECT_EQ(a->status, b->status);
      ASSERT_EQ(a->stkx, b->stkx);
      for (int i = 0; i < a->stkx; i++) {
         EXPECT_STREQ(a->stack[i].module, b->stack[i].module);
         EXPECT_EQ(a->stack[i].lineno, b->stack[i].lineno);
      }
      ASSERT_EQ(a->parmcnt, b->parmcnt);
      for (int i = 0; i < a->parmcnt; i++) {
         EXPECT_NE(a->parms[i], b->parms[i]);  // a copy in dest's heap
         EXPECT_STREQ((char*)a->parms[i], (char*)b->parms[i]);
      }
      if (a->elemName) {
         EXPECT_STREQ((char*)a->elemName, (char*)b->elemName);
      }
      else {
         EXPECT_EQ(nullptr, b->elemName);
      }
   }
   EXPECT_STREQ("e", (char*)((ZQRTErrInfo*)dest.errInfo.list.head->data)->elemName);
   ASSERT_EQ(1, dest.errInfo.reserved.parmcnt);
   EXPECT_STREQ("staged", (char*)dest.errInfo.reserved.parms[0]);
   rtxFreeContext(&dest);

   // Onto itself: the records stay as they are.
   EXPECT_EQ(0, rtxErrCopy(&ctxt, &ctxt));
   // A copy that cleared its destination first would lose the source here, as they are the same
   // context.
   EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctxt));
   EXPECT_EQ(RTXERR_CONSTRAINT, rtxErrGetFirstError(&ctxt));
   EXPECT_EQ(1, ctxt.errInfo.reserved.parmcnt);
}

TEST_F(ErrTest, CopyWithoutMemoryLeavesTheDestinationEmpty)
{
   ZQCTXT src;
   ASSERT_EQ(0, rtxInitContext(&src));
   // Gives the source fifty records with text, so the copy cannot succeed without memory in the
   // destination.
   for (int i = 0; i < 50; i++) {
      rtxErrAddStrParm(&src, "some parameter text");
      rtxErrSetNewData(&src, RTXERR_FAILED, kMod, i);
   }
   rtxErrSetNewData(&ctxt, RTXERR_WRITE, kMod, 1);
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxErrCopy(&ctxt, &src));
   // Neither the old RTXERR_WRITE record, nor part of the copy, nor an out-of-memory record
   // remains; the return value alone tells of the failure.
   EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
   rtxFreeContext(&src);
}

TEST_F(ErrTest, HeapCreationFailureIsReportedWithoutRecord)
{
   // Both ways of giving a context its allocator.
   for (bool processWide : {false, true}) {
      ZQCTXT c;
      g_fail = true;
      int stat;
      if (processWide) {
         // These functions apply to the whole process, so the standard ones are put back right
         // after the context is set up, before other tests can use them.
         rtxMemSetAllocFuncs(testMalloc, testRealloc, testFree);
         stat = rtxInitContext(&c);
         rtxMemSetAllocFuncs(malloc, realloc, free);
      }
      else {
         stat = rtxInitContextExt(&c, testMalloc, testRealloc, testFree);
      }
      g_fail = false;
      EXPECT_EQ(RTXERR_NO_MEMORY, stat);
      EXPECT_EQ(nullptr, c.pMemHeap);
      EXPECT_EQ(0u, rtxErrGetErrorCnt(&c));
      // The context counts as initialised even though it has no heap, so it still has to be freed.
      // After that the same check reports RTXERR_NOT_INITIALIZED.
      EXPECT_EQ(0, rtxCheckContext(&c));
      rtxFreeContext(&c);
      EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxCheckContext(&c));
   }
}

// The registry is process-wide: everything about it is in this one test.
TEST(ErrTables, RegistryAcceptsFiveDistinctTables)
{
   // The result is ignored because an earlier test in the same process may already have registered
   // the built-in table. The second call is certain to return false.
   rtxErrInit();
   EXPECT_FALSE(rtxErrInit());  // the built-in table is there once only
   EXPECT_FALSE(rtxErrAddErrorTableEntry(rtxiBuiltinStatusTexts, -1, -99));

   // Texts are found by distance from the first status: -1001 is index 0, -1002 the null at 1,
   // -1003 index 2. The closing bound -1004 lies one past the last text and is not covered.
   static const char* const lowTexts[] = {"low one %s", nullptr, "low three"};
   static const char* const shadowTexts[] = {"shadowed"};
   static const char* const t3[] = {"t3"};
   static const char* const t4[] = {"t4"};
   static const char* const t5[] = {"t5"};
   EXPECT_TRUE(rtxErrAddErrorTableEntry(lowTexts, -1001, -1004));
   // Refused although the range is new: a table is known by its array, not by its statuses.
   EXPECT_FALSE(rtxErrAddErrorTableEntry(lowTexts, -2001, -2004));
   EXPECT_TRUE(rtxErrAddErrorTableEntry(shadowTexts, -1, -2));  // overlaps: first wins
   EXPECT_TRUE(rtxErrAddErrorTableEntry(t3, -3001, -3002));
   EXPECT_TRUE(rtxErrAddErrorTableEntry(t4, -4001, -4002));
   // The built-in table and the four accepted above make five, so this one finds no place.
   EXPECT_FALSE(rtxErrAddErrorTableEntry(t5, -5001, -5002));

   char buf[64];
   // Zeroed, so it has no parameters; that is why the %s of the first text comes out as "?".
   ZQRTErrInfo rec = {};
   struct {
      int status;
      const char* text;
   } cases[] = {
      {-1, "Encode buffer overflow"},
      {-1001, "low one ?"},
      {-1002, "unrecognized completion status"},
      {-1003, "low three"},
      {-1004, "unrecognized completion status"},
      {-4001, "t4"},
      {-5001, "unrecognized completion status"},
   };
   for (const auto& c : cases) {
      rec.status = (ZQINT16)c.status;
      EXPECT_STREQ(c.text, rtxErrFmtMsg(&rec, buf, sizeof buf)) << c.status;
   }
}

// The exit status keeps the low eight bits, so -1 is seen as 255. The death test runs its
// statement in a child process, so redirecting standard output there leaves this process as it
// was.
TEST(ErrAssert, AssertionPrintsAndExitsWithMinusOne)
{
   // The report goes to standard output; send it where the death test looks.
   EXPECT_EXIT(
      {
         dup2(2, 1);
         rtxErrAssertionFailed("count > 0", 42, "rtxsrc/rtxThing.cpp");
      },
      ::testing::ExitedWithCode(255),
      "^Run-time assertion 'count > 0' failed\\.  Line 42, File rtxsrc/rtxThing\\.cpp\n$");
}

TEST(ErrAssert, MacroReportsTheCondition)
{
   // The macro passes on the source text of its condition, hence 'n == 1' in the message and not
   // the value of n. The line number is matched as a pattern so that edits above do not break the
   // test.
   int n = 0;
   RTX_ASSERT(n == 0);  // holds: nothing happens
   EXPECT_EXIT(
      {
         dup2(2, 1);
         RTX_ASSERT(n == 1);
      },
      ::testing::ExitedWithCode(255), "^Run-time assertion 'n == 1' failed\\.  Line [0-9]+, File .*test_error\\.cpp\n$");
}

}  // namespace
