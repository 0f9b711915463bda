// Stack: order, empty and null stacks, a failed push.
#include <gtest/gtest.h>

#include "ctxTest.h"
#include "rtx.h"
#include "scopedCtxt.h"

TEST(Stack, PushPopPeek) {
   Ctxt ctxt;
   int a, b;
   ZQRTStack* s = rtxStackCreate(&ctxt);
   ASSERT_NE(s, nullptr);
   EXPECT_EQ(s->pctxt, &ctxt.c);
   EXPECT_EQ(rtxStackPeek(s), nullptr);
   EXPECT_EQ(rtxStackPop(s), nullptr);
   ASSERT_EQ(rtxStackPush(s, &a), 0);
   ASSERT_EQ(rtxStackPush(s, &b), 0);
   EXPECT_EQ(s->dlist.count, 2u);
   EXPECT_EQ(rtxStackPeek(s), &b);
   ZQRTDListNode* top = s->dlist.head;
   EXPECT_EQ(rtxStackPop(s), &b);
   EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, top));   // the node went back
   EXPECT_EQ(rtxStackPeek(s), &a);
   EXPECT_EQ(rtxStackPop(s), &a);
   EXPECT_EQ(rtxStackPop(s), nullptr);
   EXPECT_EQ(s->dlist.count, 0u);
   ASSERT_EQ(rtxStackPush(s, nullptr), 0);   // a null item is an item
   EXPECT_EQ(s->dlist.count, 1u);
   EXPECT_EQ(rtxStackPop(s), nullptr);
   EXPECT_EQ(s->dlist.count, 0u);

   // Null stacks and a stack without a context.
   EXPECT_EQ(rtxStackPush(nullptr, &a), RTXERR_NULL_POINTER);
   EXPECT_EQ(rtxStackPop(nullptr), nullptr);
   EXPECT_EQ(rtxStackPeek(nullptr), nullptr);
   rtxStackInit(&ctxt, nullptr);
   ZQRTStack bare;
   rtxStackInit(nullptr, &bare);
   EXPECT_EQ(rtxStackPush(&bare, &a), RTXERR_NULL_POINTER);
   EXPECT_EQ(rtxStackPop(&bare), nullptr);
   EXPECT_EQ(rtxStackCreate(nullptr), nullptr);
}

// A context on the counting allocator: every block back at the end.
class StackAlloc : public ctxtest::CtxFixture {};

TEST_F(StackAlloc, FailedPushKeepsTheStack) {
   using namespace ctxtest;
   int a, b;
   ZQRTStack s;
   rtxStackInit(&ctxt, &s);
   ASSERT_EQ(rtxStackPush(&s, &a), 0);
   ASSERT_TRUE(exhaustHeap(&ctxt));
   EXPECT_EQ(rtxStackPush(&s, &b), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxStackCreate(&ctxt), nullptr);
   EXPECT_EQ(rtxStackPeek(&s), &a);
   EXPECT_EQ(rtxStackPop(&s), &a);
}
