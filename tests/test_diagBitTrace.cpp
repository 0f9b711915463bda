// Bit-field trace: recording fields, the text listing and the HTML report.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "failalloc.h"
#include "rtx.h"
#include "scopedCtxt.h"
#include "stdoutcapture.h"

namespace {

const ZQUTF8CHAR* U(const char* s) { return (const ZQUTF8CHAR*)s; }

const char kHead[] = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html lang=\"en-US\">\n<head>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>EXI 1.0 Encoding</title>\n<style type=\"text/css\">\ncode           { font-family: monospace; }\n\ndiv.exampleInner pre { margin-left: 1em;\n                       margin-top: 0em; margin-bottom: 0em}\ndiv.exampleOuter {border: 4px double gray;\n                  margin: 0em; padding: 0em}\ndiv.exampleInner { background-color: #d5dee3;\n                   border-top-width: 4px;\n                   border-top-style: double;\n                   border-top-color: #d3d3d3;\n                   border-bottom-width: 4px;\n                   border-bottom-style: double;\n                   border-bottom-color: #d3d3d3;\n                   padding: 4px; margin: 0em }\ndiv.exampleWrapper { margin: 4px }\ndiv.exampleHeader { font-weight: bold;\n                    margin: 4px}\n\ntr.silver td { color: silver }\n\ntr.bold td { font-weight: bold }\n\ntd.xml { \n  background-color: gray; color: white; font-weight: bold; font-size: 100%\n}\n</style>\n</head>\n";

const char kTop[] = "<body>\n\n<h1><a name=\"title\" id=\"title\"></a>EXI 1.0 Encoding</h1>\n"
                    "<table border=\"1\" width=\"800\"><thead>\n";
const char kTail[] = "</thead>\n</table>\n</body>\n</html>\n";

/* A context over a caller's message, printing into a string. */
struct TraceCtxt : Ctxt {
   std::string out;
   ZQRTDiagBitFieldList list;
   explicit TraceCtxt(const std::vector<ZQOCTET>& msg) : bytes(msg)
   {
      EXPECT_EQ(rtxCtxtSetBufPtr(&c, bytes.data(), bytes.size()), 0);
      EXPECT_EQ(rtxSetPrintStream(&c, appendToStringCB, &out), 0);
      rtxDiagBitFieldListInit(&c, &list);
   }
   /* Records a field of n bits read from the message under the name. */
   void field(const char* name, ZQUINT32 n, const char* suffix = nullptr)
   {
      if (name) rtxCtxtPushElemName(&c, U(name));
      ASSERT_NE(rtxDiagNewBitField(&list, suffix), nullptr);
      skip(n);
      rtxDiagSetBitFldCount(&list);
      if (name) rtxCtxtPopElemName(&c);
   }
   void skip(ZQUINT32 n)
   {
      ZQUINT32 v;
      for (; n > 0; n -= (n > 16 ? 16 : n)) ASSERT_EQ(rtxDecBits(&c, &v, n > 16 ? 16 : n), 0);
   }
   std::string html(const char* var = nullptr)
   {
      StdoutCapture cap;
      EXPECT_EQ(rtxDiagBitTracePrintHTML("stdout", &list, var), 0);
      return cap.take();
   }
private:
   std::vector<ZQOCTET> bytes;
};

std::string line(const char* bits, const char* hex, const char* chars)
{
   return std::string(bits) + "    " + hex + "    " + chars + "\n";
}

} // namespace

/* Byte 0xA1 as a 3-bit and a 5-bit field: the second field continues the
   first one's line, whose bits it blanks out. */
TEST(BitTrace, TwoFieldsShareAByte)
{
   TraceCtxt t({ 0xA1 });
   rtxCtxtPushElemName(&t, U("seq"));
   t.field("a", 3);
   t.field("b", 5);
   ASSERT_EQ(rtxDiagBitTracePrint(&t.list, "v"), 0);
   EXPECT_EQ(t.out,
      "v.seq.a\nbit offset: 0\tbit count: 3\tnext bit offset: 3\n" +
      line("101----- -------- -------- --------", "--------", "----") + "\n" +
      "v.seq.b\nbit offset: 3\tbit count: 5\tnext bit offset: 0\n" +
      line("---00001 -------- -------- --------", "a1------", ".---") + "\n");

   /* a second call prints only fields added since, on the same line state */
   t.out.clear();
   ASSERT_EQ(rtxDiagBitTracePrint(&t.list, "v"), 0);
   EXPECT_EQ(t.out, "");
}

TEST(BitTrace, GapsLineBoundariesAndLaterFields)
{
   TraceCtxt t({ 'A', 'B', 'C', 'D', 0x5A, 0xFF });
   t.field(nullptr, 0, "gap");      /* 0 bits; the next field starts 4 bits on */
   t.skip(4);
   t.field("x", 28);                /* ends on the line boundary: no partial line */
   ASSERT_EQ(rtxDiagBitTracePrint(&t.list, nullptr), 0);
   EXPECT_EQ(t.out,
      "gap\nbit offset: 0\tbit count: 0\tnext bit offset: 4\n" +
      line("xxxx---- -------- -------- --------", "--------", "----") + "\n" +
      "x\nbit offset: 4\tbit count: 28\tnext bit offset: 0\n" +
      /* the gap bits add nothing to the byte, so the first byte shows 01 */
      line("----0001 01000010 01000011 01000100", "01424344", ".BCD") + "\n");

   t.out.clear();
   t.field("y", 12);
   ASSERT_EQ(rtxDiagBitTracePrint(&t.list, nullptr), 0);
   EXPECT_EQ(t.out, "y\nbit offset: 32\tbit count: 12\tnext bit offset: 0\n" +
                    line("01011010 1111---- -------- --------", "5a------", "Z---") + "\n");
}

TEST(BitTrace, DisabledCounterAndLastFieldOperations)
{
   TraceCtxt t({ 0x12, 0x34, 0x56 });
   EXPECT_TRUE(rtxDiagSetBitFldDisabled(&t.list, TRUE));
   EXPECT_TRUE(rtxDiagSetBitFldDisabled(&t.list, TRUE));
   EXPECT_TRUE(rtxDiagSetBitFldDisabled(&t.list, FALSE));
   EXPECT_EQ(rtxDiagNewBitField(&t.list, nullptr), nullptr);
   EXPECT_FALSE(rtxDiagSetBitFldDisabled(&t.list, FALSE));
   EXPECT_FALSE(rtxDiagSetBitFldDisabled(&t.list, FALSE));   /* stays 0 */
   EXPECT_TRUE(rtxDiagSetBitFldDisabled(nullptr, FALSE));
   EXPECT_EQ(rtxDiagNewBitField(nullptr, nullptr), nullptr);
   EXPECT_EQ(t.list.fieldList.count, 0u);

   /* operations on the last field are no-ops without one */
   rtxDiagInsBitFieldLen(&t.list);
   rtxDiagSetBitFldCount(&t.list);
   rtxDiagBitFldAppendNamePart(&t.list, "p");
   EXPECT_EQ(t.list.fieldList.count, 0u);

   rtxCtxtPushElemName(&t, U("name"));
   ZQRTDiagBitField* f = rtxDiagNewBitField(&t.list, nullptr);
   ASSERT_NE(f, nullptr);
   t.skip(2);
   rtxDiagSetBitFldOffset(&t.list);        /* still open: the start moves */
   EXPECT_EQ(f->bitOffset, 2u);
   t.skip(6);
   rtxDiagInsBitFieldLen(&t.list);         /* closes it, opens "name length" */
   EXPECT_EQ(f->bitCount, 6u);
   t.skip(8);
   rtxDiagSetBitFldCount(&t.list);
   rtxDiagSetBitFldOffset(&t.list);        /* closed: no move */
   ASSERT_EQ(t.list.fieldList.count, 2u);
   ZQRTDiagBitField* len = (ZQRTDiagBitField*)t.list.fieldList.tail->data;
   EXPECT_EQ(len->bitOffset, 8u);
   EXPECT_EQ(len->bitCount, 8u);

   /* the length field shares the name; extending it leaves the first
      field's name as it was */
   rtxDiagBitFldAppendNamePart(&t.list, "part");
   EXPECT_STREQ((const char*)len->elemName, "name.part");
   EXPECT_STREQ((const char*)f->elemName, "name");
   rtxDiagSetBitFldNameSuffix(&t.list, "count");

   /* while disabled, the last field is left alone */
   rtxDiagSetBitFldDisabled(&t.list, TRUE);
   rtxDiagSetBitFldNameSuffix(&t.list, "other");
   rtxDiagSetBitFldDisabled(&t.list, FALSE);

   ASSERT_EQ(rtxDiagBitTracePrint(&t.list, nullptr), 0);
   EXPECT_EQ(t.out,
      /* the first field starts the line at its own first bit: the line
         does not know that two bits of the byte went before it */
      "name\nbit offset: 2\tbit count: 6\tnext bit offset: 8\n" +
      line("010010-- -------- -------- --------", "--------", "----") + "\n" +
      "name.part count\nbit offset: 8\tbit count: 8\tnext bit offset: 0\n" +
      line("------00 110100-- -------- --------", "48------", "H---") + "\n");
}

TEST(BitTrace, NamesInBothPrinters)
{
   TraceCtxt t({ 0 });
   /* an empty name takes the element path */
   ZQRTDiagBitField* f = rtxDiagNewBitField(&t.list, "suffix-that-is-longer-than-thirty-two-chars");
   ASSERT_NE(f, nullptr);
   EXPECT_EQ(f->elemName, nullptr);
   rtxCtxtPushElemName(&t, U("p"));
   rtxCtxtPushElemName(&t, U("q"));
   rtxDiagBitFldAppendNamePart(&t.list, "ignored");
   EXPECT_STREQ((const char*)f->elemName, "p.q");
   rtxDiagBitFldAppendNamePart(&t.list, "r");
   EXPECT_STREQ((const char*)f->elemName, "p.q.r");
   t.skip(8);
   rtxDiagSetBitFldCount(&t.list);
   ASSERT_EQ(rtxDiagBitTracePrint(&t.list, ""), 0);
   EXPECT_EQ(t.out.substr(0, t.out.find('\n')), "p.q.r suffix-that-is-longer-than-thirt");
}

TEST(BitTrace, HtmlReport)
{
   TraceCtxt empty({ 0 });
   EXPECT_EQ(empty.html(), std::string(kHead) + kTop + kTail);

   TraceCtxt t({ 0xA1, '<' });
   rtxCtxtPushElemName(&t, U("a<b>&\"c\""));
   t.field(nullptr, 3);
   t.field(nullptr, 13);
   const std::string hdr0 = "<tr>\n<td colspan=\"3\" class=\"xml\">\n<code>\n"
                            "v.a&lt;b&gt;&amp;&quot;c&quot;<br/>\n";
   const std::string cells = "</code></td>\n</tr>\n\n<tr>\n"
                             "<td align=\"left\" width=\"60%\"><code>\n";
   EXPECT_EQ(t.html("v"),
      std::string(kHead) + kTop +
      hdr0 + "bit offset: 0 bit count: 3 next bit offset: 3" + cells +
      "101----- -------- -------- --------\n</code></td>\n"
      "<td align=\"left\" width=\"25%\"><code>\n--------\n</code></td>\n"
      "<td align=\"left\" width=\"15%\"><code>\n----\n</code></td>\n</tr>\n\n" +
      hdr0 + "bit offset: 3 bit count: 13 next bit offset: 0" + cells +
      "---00001 00111100 -------- --------\n</code></td>\n"
      "<td align=\"left\" width=\"25%\"><code>\na13c----\n</code></td>\n"
      "<td align=\"left\" width=\"15%\"><code>\n.&lt;--\n</code></td>\n</tr>\n\n" +
      kTail);

   /* the same report into a file; the text listing's line state is not
      used or changed */
   std::string path = scratchPath("bittrace.html");
   ASSERT_EQ(rtxDiagBitTracePrintHTML(path.c_str(), &t.list, "v"), 0);
   EXPECT_EQ(readWholeFile(path), t.html("v"));
   EXPECT_EQ(t.list.pLastPrinted, nullptr);
   EXPECT_EQ(t.list.line.bitsIndex, 0u);

   StdoutCapture cap;
   EXPECT_LT(rtxDiagBitTracePrintHTML("/nonexistent-dir/x.html", &t.list, nullptr), 0);
   EXPECT_EQ(cap.take(), "could not open /nonexistent-dir/x.html for write access\n");
   EXPECT_EQ(rtxDiagBitTracePrintHTML("/dev/full", &t.list, nullptr), RTXERR_WRITE);
   EXPECT_EQ(rtxDiagBitTracePrintHTML("x", nullptr, nullptr), 0);
}

/* In stream mode the bytes come from the capture buffer that the list put on
   the input stream; without one only the error line is printed. */
TEST(BitTrace, StreamModeUsesTheCapture)
{
   Ctxt ctx;
   std::string out;
   rtxSetPrintStream(&ctx, appendToStringCB, &out);
   const ZQOCTET msg[] = { 0xF0, 0x0F };
   ASSERT_EQ(rtxStreamMemoryCreateReader(&ctx, msg, sizeof(msg)), 0);
   ASSERT_EQ(rtxDiagCtxtBitFieldListInit(&ctx), 0);
   ZQRTDiagBitFieldList* list = (ZQRTDiagBitFieldList*)ctx.c.pBitFieldList;
   ASSERT_NE(list, nullptr);
   ASSERT_NE(list->pCaptureBuf, nullptr);
   EXPECT_EQ(rtxStreamGetCapture(&ctx), list->pCaptureBuf);
   ZQUINT32 v;
   rtxDiagNewBitField(list, nullptr);
   ASSERT_EQ(rtxDecBits(&ctx, &v, 12), 0);
   rtxDiagSetBitFldCount(list);
   ASSERT_EQ(rtxDiagBitTracePrint(list, "m"), 0);
   EXPECT_EQ(out, "m\nbit offset: 0\tbit count: 12\tnext bit offset: 0\n" +
                  line("11110000 0000---- -------- --------", "f0------", ".---") + "\n");

   rtxStreamSetCapture(&ctx, nullptr);
   out.clear();
   StdoutCapture cap;
   EXPECT_EQ(rtxDiagBitTracePrint(list, "m"), 0);
   EXPECT_EQ(rtxDiagBitTracePrintHTML("stdout", list, "m"), 0);
   EXPECT_EQ(cap.take(), "ERROR: capture buffer was not assigned to stream\n"
                         "ERROR: capture buffer was not assigned to stream\n");
   EXPECT_EQ(out, "");
}

/* One context over many messages read from a stream, the heap reset between
   them: the reset drops the list and detaches its capture buffer, and the
   next message gets a new list. */
TEST(BitTrace, ListPerMessageAcrossHeapResets)
{
   Ctxt ctx;
   std::string out;
   rtxSetPrintStream(&ctx, appendToStringCB, &out);
   std::vector<ZQOCTET> msgs(64);
   for (size_t i = 0; i < msgs.size(); i++) msgs[i] = (ZQOCTET)(i * 7);
   ASSERT_EQ(rtxStreamMemoryCreateReader(&ctx, msgs.data(), msgs.size()), 0);
   for (int m = 0; m < 16; m++) {
      ASSERT_EQ(rtxDiagCtxtBitFieldListInit(&ctx), 0);
      ZQRTDiagBitFieldList* list = (ZQRTDiagBitFieldList*)ctx.c.pBitFieldList;
      ZQUINT32 v;
      for (int f = 0; f < 4; f++) {
         ASSERT_NE(rtxDiagNewBitField(list, "f"), nullptr);
         ASSERT_EQ(rtxDecBits(&ctx, &v, 8), 0);
         rtxDiagSetBitFldCount(list);
      }
      out.clear();
      ASSERT_EQ(rtxDiagBitTracePrint(list, nullptr), 0);
      EXPECT_NE(out.find("bit count: 8"), std::string::npos);
      rtxMemReset(&ctx);
      EXPECT_EQ(ctx.c.pBitFieldList, nullptr);
      EXPECT_EQ(rtxStreamGetCapture(&ctx), nullptr);
   }
}

/* Every allocation failure while recording leaves the list as it was: no
   field half added, no name changed.  (The sanitizer run checks that nothing
   leaks.) */
TEST(BitTrace, AllocationFailuresLeaveTheList)
{
   FailAllocScope fa;
   const std::string part(300, 'p');
   for (long k = 1; k < 40; k++) {
      failAllocReset(0);
      ZQCTXT c;
      ASSERT_EQ(rtxInitContext(&c), 0);
      ZQOCTET msg[4] = { 1, 2, 3, 4 };
      rtxCtxtSetBufPtr(&c, msg, 4);
      ZQRTDiagBitFieldList list;
      rtxDiagBitFieldListInit(&c, &list);
      rtxCtxtPushElemName(&c, U("elem"));
      ASSERT_NE(rtxDiagNewBitField(&list, nullptr), nullptr);
      /* use up the heap's block, so that what follows needs the system */
      failAllocReset(k, true);
      while (rtxMemAlloc(&c, 64) != nullptr) {
      }
      for (int i = 0; i < 3; i++) {
         ZQUINT32 n = list.fieldList.count;
         ZQRTDiagBitField* g = rtxDiagNewBitField(&list, nullptr);
         EXPECT_EQ(list.fieldList.count, n + (g != nullptr));
         n = list.fieldList.count;
         ZQRTDiagBitField* last = (ZQRTDiagBitField*)list.fieldList.tail->data;
         rtxDiagInsBitFieldLen(&list);
         EXPECT_TRUE(list.fieldList.count == n || list.fieldList.count == n + 1);
         if (list.fieldList.count == n) {
            EXPECT_EQ(list.fieldList.tail->data, last);
         }
         last = (ZQRTDiagBitField*)list.fieldList.tail->data;
         std::string before((const char*)last->elemName);
         rtxDiagBitFldAppendNamePart(&list, part.c_str());
         std::string after((const char*)last->elemName);
         EXPECT_TRUE(after == before || after == before + "." + part) << k;
      }
      for (ZQRTSListNode* n = list.fieldList.head; n != nullptr; n = n->next) {
         const ZQRTDiagBitField* f = (const ZQRTDiagBitField*)n->data;
         EXPECT_EQ(std::string((const char*)f->elemName).substr(0, 4), "elem");
      }
      failAllocReset(0);
      rtxFreeContext(&c);
   }
}

/* A report whose names and message bytes hold markup characters and bytes
   beyond ASCII: kept as bittrace-escape.html in the scratch directory, where
   the CI's HTML check reads it. */
TEST(BitTrace, HtmlEscapesNamesAndBytes)
{
   TraceCtxt t({ '<', '&', '"', 0xC3, 0xBC, '>', '\'', 'a' });
   rtxCtxtPushElemName(&t, U("<script>alert(\"x\")</script>"));
   t.field("a&b", 8, "<suffix>");
   t.field("Z\xC3\xBCrich\xFF", 16);
   t.field("\"q\"", 40, "'s'");
   std::string html = t.html("<v>");
   EXPECT_EQ(html.find("<script"), std::string::npos);
   EXPECT_EQ(html.find("<suffix"), std::string::npos);
   EXPECT_EQ(html.find("<v>"), std::string::npos);
   EXPECT_NE(html.find("&lt;v&gt;.&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;.a&amp;b "
                       "&lt;suffix&gt;<br/>"),
             std::string::npos);
   EXPECT_NE(html.find("Z\xC3\xBCrich\xFF<br/>"), std::string::npos);
   /* the characters of the lines */
   EXPECT_NE(html.find("<code>\n&lt;---\n</code>"), std::string::npos);
   EXPECT_NE(html.find("<code>\n-&amp;&quot;-\n</code>"), std::string::npos);
   EXPECT_NE(html.find(".&gt;&#39;a"), std::string::npos);
   std::string path = scratchPath("bittrace-escape.html");
   ASSERT_EQ(rtxDiagBitTracePrintHTML(path.c_str(), &t.list, "<v>"), 0);
   EXPECT_EQ(readWholeFile(path), html);
}

/* A decoder that moves back before an open field and closes it there gives
   the field a count that wrapped below 0; a stray offset is as far out.
   Both printers lay out only the bits inside the message. */
TEST(BitTrace, FieldsReachingPastTheMessage)
{
   TraceCtxt t({ 0x01, 0x02, 0x03, 0x04 });
   t.skip(8);
   ZQUINT32 mark;
   ASSERT_EQ(rtxMarkPos(&t, &mark), 0);
   t.skip(8);
   ASSERT_NE(rtxDiagNewBitField(&t.list, "back"), nullptr);
   t.skip(8);
   ASSERT_EQ(rtxResetToPos(&t, mark), 0);
   rtxDiagSetBitFldCount(&t.list);
   ZQRTDiagBitField* f = (ZQRTDiagBitField*)t.list.fieldList.tail->data;
   ASSERT_EQ(f->bitCount, 0u - 8u);
   ZQRTDiagBitField* stray = rtxDiagNewBitField(&t.list, "stray");
   ASSERT_NE(stray, nullptr);
   stray->bitOffset = 0xFFFFFFF0u;
   stray->bitCount = 0x100u;

   ASSERT_EQ(rtxDiagBitTracePrint(&t.list, nullptr), 0);
   EXPECT_EQ(t.out,
      "back\nbit offset: 16\tbit count: -8\tnext bit offset: -16\n" +
      line("00000011 00000100 -------- --------", "0304----", "..--") + "\n" +
      "stray\nbit offset: -16\tbit count: 256\tnext bit offset: 0\n" +
      line("-------- -------- -------- --------", "--------", "----") + "\n");
   std::string html = t.html();
   EXPECT_NE(html.find("bit count: -8 next bit offset: -16"), std::string::npos);
   EXPECT_NE(html.find("</html>\n"), std::string::npos);
}

/* Moving the context to another heap lets go of the trace list and the
   capture buffer that lived in the old one, as a reset does: the stream
   never writes into the freed heap. */
TEST(BitTrace, ContextMovedToAnotherHeap)
{
   Ctxt a, b;
   std::vector<ZQOCTET> msg(6000);
   for (size_t i = 0; i < msg.size(); i++) msg[i] = (ZQOCTET)i;
   ASSERT_EQ(rtxStreamMemoryCreateReader(&a, msg.data(), msg.size()), 0);
   ASSERT_EQ(rtxDiagCtxtBitFieldListInit(&a), 0);
   ZQUINT32 v;
   for (int i = 0; i < 100; i++) ASSERT_EQ(rtxDecBits(&a, &v, 8), 0);
   rtxCtxtSetMemHeap(&a, &b);
   EXPECT_EQ(a.c.pBitFieldList, nullptr);
   EXPECT_EQ(rtxStreamGetCapture(&a), nullptr);
   for (int i = 0; i < 4000; i++) ASSERT_EQ(rtxDecBits(&a, &v, 8), 0);
   ASSERT_EQ(rtxDiagCtxtBitFieldListInit(&a), 0);
   EXPECT_NE(rtxStreamGetCapture(&a), nullptr);
}
