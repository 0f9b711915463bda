// Status texts and error reports: the built-in table, a record's message
// with its parameters, the report of a context's records into a buffer, to
// standard output and to a logging callback.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "ctxTest.h"
#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"

using namespace ctxtest;

namespace {

// Every built-in status with its text, as the library documents them.
const struct {
   // Rows must run from -1 down to -66 without a gap, because EveryBuiltInText counts down beside
   // them. That is why -40 has a row although it is written as a bare number.
   int status;
   const char* text;
} kTexts[] = {
   {RTXERR_BUFFER_OVERFLOW, "Encode buffer overflow"},
   {RTXERR_END_OF_BUFFER, "Unexpected end of buffer on decode"},
   {RTXERR_ID_NOT_FOUND, "Unexpected identifier encountered: expected = %s, parsed = %s"},
   {RTXERR_INVALID_ENUM, "Enumerated value %s not in defined set"},
   {RTXERR_SET_DUPLICATE, "Duplicate element in ASN.1 SET or XSD all type"},
   {RTXERR_SET_MISSING, "Missing required element in ASN.1 SET or XSD all type"},
   {RTXERR_NOT_IN_SET, "Element index %s not within bounds of ASN.1 SET or XSD all type"},
   {RTXERR_SEQ_OVERFLOW, "Max elements defined for repeating field exceeded"},
   {RTXERR_INVALID_OPTION, "Element with identifier %s is an invalid option in choice"},
   {RTXERR_NO_MEMORY, "No dynamic memory available"},
   {RTXERR_INVALID_HEX, "Invalid hex string"},
   {RTXERR_INVALID_REAL, "Invalid real value"},
   {RTXERR_STRING_OVERFLOW, "Max items in sized character or binary string field exceeded"},
   {RTXERR_BAD_VALUE, "Invalid value specification"},
   {RTXERR_TOO_DEEP, "Nesting level too deep"},
   {RTXERR_CONSTRAINT, "Value constraint violation: field %s, value %s"},
   {RTXERR_END_OF_FILE, "Unexpected end of file detected"},
   {RTXERR_INVALID_UTF8, "Invalid UTF-8 character at index %s"},
   {RTXERR_OUT_OF_BOUNDS, "Array index out of bounds"},
   {RTXERR_INVALID_PARAM, "Invalid parameter passed to function or method"},
   {RTXERR_INVALID_FORMAT, "Invalid value format"},
   {RTXERR_NOT_INITIALIZED, "Context is not initialized"},
   {RTXERR_TOO_BIG, "Value will not fit in target variable"},
   {RTXERR_INVALID_CHAR, "Character is not within the defined character set"},
   {RTXERR_XML_STATE, "Invalid XML state for attempted operation"},
   {RTXERR_XML_PARSE, "Error condition returned from XML parser:\n%s"},
   {RTXERR_SEQ_ORDER, "Sequence elements not in correct order"},
   {RTXERR_FILE_NOT_FOUND, "File not found or can't be opened"},
   {RTXERR_READ, "Read error"},
   {RTXERR_WRITE, "Write error"},
   {RTXERR_INVALID_BASE64, "Invalid Base64 string"},
   {RTXERR_SOCKET, "Socket error"},
   {RTXERR_INVALID_ATTR, "Attribute \"%s.%s\" not defined"},
   {RTXERR_REGEXP, "Regexp error: %s: %s"},
   {RTXERR_PATTERN, "Pattern match violation: field %s, value %s"},
   {RTXERR_ATTR_MISSING, "Missing required attribute \"%s\""},
   {RTXERR_HOST_NOT_FOUND, "Host name could not be resolved"},
   {RTXERR_HTTP, "HTTP error: %s"},
   {RTXERR_SOAP, "SOAP error. Code: %s, Reason:\n%s"},
   {-40, ""},
   {RTXERR_UNEXPECTED_ELEMENT, "Unexpected element \"%s\" found"},
   {RTXERR_INVALID_OCCURRENCE, "Invalid number of occurences of element %s (%s)"},
   {RTXERR_INVALID_MSGBUF, "Invalid message buffer"},
   {RTXERR_DECODE_ELEMENT, "Decode \"%s\" for element \"%s.%s\" failed"},
   {RTXERR_DECODE_ATTR, "Decode of attribute \"%s.%s\" failed"},
   {RTXERR_STREAM_IN_USE, "Current stream must be closed before opening a new stream"},
   {RTXERR_NULL_POINTER, "Unexpected null pointer value: %s"},
   {RTXERR_FAILED, "General failure: %s"},
   {RTXERR_ATTR_FIXED_VALUE, "Attribute '%s' value '%s' does not match defined fixed value"},
   {RTXERR_MULTIPLE, "Multiple errors; see context error list for details on each error"},
   {RTXERR_NO_TYPE_INFO, "Derived type could not be decoded due to missing type info"},
   {RTXERR_ADDR_IN_USE, "Address is already in use"},
   {RTXERR_CONN_RESET, "Remote connection was reset"},
   {RTXERR_UNREACHABLE, "Host was unreachable due to network or host failure"},
   {RTXERR_NOT_CONNECTED, "Socket is not connected"},
   {RTXERR_CONN_REFUSED, "Connection refused"},
   {RTXERR_INVALID_SOCKOPT, "Invalid socket option"},
   {RTXERR_SOAP_FAULT, "SOAP fault message"},
   {RTXERR_MARK_NOT_SUPPORTED, "Mark is not supported on this type of stream"},
   {RTXERR_NOT_SUPPORTED, "Feature not supported: %s"},
   {RTXERR_UNBALANCED, "Unbalanced structure detected"},
   {RTXERR_EXPECTED_NAME, "Expected name in name/value pair but encountered value instead"},
   {RTXERR_INVALID_UNICODE, "Invalid Unicode character encountered"},
   {RTXERR_INVALID_BOOL, "Invalid Boolean value keyword encountered"},
   {RTXERR_INVALID_NULL, "Invalid null or nil value keyword encountered"},
   {RTXERR_INVALID_LENGTH, "Invalid field length detected"},
};

// Formats into a buffer with one extra byte behind the size it reports, and checks that this byte
// is still '#'. The size must be at least 1: with 0 nothing is written, and the returned string
// would have no NUL to end at.
std::string fmt(ZQRTErrInfo* rec, size_t size)
{
   std::vector<char> buf(size + 1, '#');
   rtxErrFmtMsg(rec, buf.data(), size);
   EXPECT_EQ('#', buf[size]) << "wrote past the buffer";
   return buf.data();
}

// Builds a record outside any context. The parameters point at the caller's texts, which must
// outlive it, so such a record must not reach code that frees parameters. More than five would run
// past the slots.
ZQRTErrInfo record(int status, std::vector<const char*> parms = {})
{
   ZQRTErrInfo rec = {};
   rec.status = (ZQINT16)status;
   for (size_t i = 0; i < parms.size(); i++) rec.parms[i] = (ZQUTF8CHAR*)parms[i];
   rec.parmcnt = (ZQUINT8)parms.size();
   return rec;
}

TEST(ErrText, EveryBuiltInText)
{
   ZQCTXT ctxt;
   ASSERT_EQ(0, rtxInitContext(&ctxt));  // registers the table
   int expected = -1;
   for (const auto& t : kTexts) {
      // This stops at the first row out of step, since each later row would then be compared with
      // the wrong number.
      ASSERT_EQ(expected--, t.status);
      ZQRTErrInfo rec = record(t.status);
      std::string text = t.text;  // placeholders without a parameter show "?"
      // The loop ends because "?" contains no new placeholder. "Attribute \"%s.%s\" not defined",
      // for example, takes two rounds and shows ?.? between the quotes.
      for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, "?");
      EXPECT_EQ(text, fmt(&rec, 400)) << t.status;
   }
   // -67 is the first status below the table and -32768 the lowest a 16-bit status can hold.
   for (int status : {-67, -80, -98, -99, -1000, -32768}) {
      ZQRTErrInfo rec = record(status);
      EXPECT_EQ("unrecognized completion status", fmt(&rec, 100)) << status;
   }
   // Zero and positive values are not failures and share one text, up to the 16-bit maximum.
   for (int status : {0, 1, 32767}) {
      ZQRTErrInfo rec = record(status);
      EXPECT_EQ("normal completion status", fmt(&rec, 100)) << status;
   }
   rtxFreeContext(&ctxt);
}

TEST(ErrText, ParametersAndCutOffs)
{
   ZQCTXT ctxt;
   ASSERT_EQ(0, rtxInitContext(&ctxt));
   const std::string wide(250, 'w');
   const struct {
      int status;
      // A null parameter ends the walk like a missing one: with {nullptr, "5"} both placeholders
      // show "?" and the "5" is not used. Parameters beyond the placeholders are appended, each
      // after a blank.
      std::vector<const char*> parms;
      // Fixed text is cut anywhere: size 10 leaves 9 characters and the NUL. A parameter needs one
      // byte more than text and NUL: 23 + 19 characters are refused at size 43 and written at 44,
      // and 27 + 2 are refused at 30 and written at 31. The "?" needs no such spare byte: 17 + 1
      // characters fit size 19.
      size_t size;
      const char* text;
   } cases[] = {
      {RTXERR_CONSTRAINT, {"a", "5"}, 200, "Value constraint violation: field a, value 5"},
      {RTXERR_CONSTRAINT, {"a"}, 200, "Value constraint violation: field a, value ?"},
      {RTXERR_CONSTRAINT, {nullptr, "5"}, 200, "Value constraint violation: field ?, value ?"},
      {RTXERR_NO_MEMORY, {"x"}, 200, "No dynamic memory available x"},
      {RTXERR_NO_MEMORY, {"x", nullptr, "z"}, 200, "No dynamic memory available x"},
      {-40, {}, 200, ""},
      {-40, {"a", "b"}, 200, " a b"},
      {RTXERR_NO_MEMORY, {}, 10, "No dynami"},
      {RTXERR_NO_MEMORY, {}, 1, ""},
      {0, {}, 7, "normal"},
      {-99, {}, 13, "unrecognized"},
      // A parameter is written whole or not at all, and ends the walk.
      {RTXERR_NOT_SUPPORTED, {"stream get position"}, 43, "Feature not supported: "},
      {RTXERR_NOT_SUPPORTED, {"stream get position"}, 44,
       "Feature not supported: stream get position"},
      // "?" needs one free place.
      {RTXERR_INVALID_ENUM, {}, 18, "Enumerated value "},
      {RTXERR_INVALID_ENUM, {}, 19, "Enumerated value ?"},
      // A leftover parameter needs room for its blank too.
      {RTXERR_NO_MEMORY, {"x"}, 30, "No dynamic memory available"},
      {RTXERR_NO_MEMORY, {"x"}, 31, "No dynamic memory available x"},
      {RTXERR_FAILED, {wide.c_str()}, 200, "General failure: "},
   };
   for (const auto& c : cases) {
      ZQRTErrInfo rec = record(c.status, c.parms);
      EXPECT_EQ(c.text, fmt(&rec, c.size)) << c.status << " size " << c.size;
   }

   // A count above five is lowered to five in the record.
   ZQRTErrInfo rec = record(-40, {"a", "b", "c", "d", "e"});
   // The count is raised by hand because record() with seven texts would write past the slots. The
   // formatter must not trust it either, and it writes the lowered value back.
   rec.parmcnt = 7;
   EXPECT_EQ(" a b c d e", fmt(&rec, 100));
   EXPECT_EQ(5, rec.parmcnt);

   char c = 'k';
   // With size 0 there is no room even for a NUL, so the byte must stay as it was, and the buffer
   // pointer is returned all the same.
   EXPECT_EQ(&c, rtxErrFmtMsg(&rec, &c, 0));  // no room: untouched
   EXPECT_EQ('k', c);
   EXPECT_EQ(nullptr, rtxErrFmtMsg(&rec, nullptr, 10));
   rtxFreeContext(&ctxt);
}

class ReportTest : public CtxFixture {
protected:
   // Two records: a constraint failure inside msg.body passed up once,
   // then an out-of-memory failure outside any element.
   void twoRecords()
   {
      // Names are pushed before the record is made, since that is when a record takes its path.
      // Both are popped before the second record, whose report therefore has no element line.
      rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"msg");
      rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)"body");
      rtxErrAddStrParm(&ctxt, "a");
      rtxErrAddIntParm(&ctxt, 5);
      // Takes the two parameters staged just above, which fill the field and value placeholders.
      // The call after it finds this record and adds rtxOuter as a second location.
      rtxErrSetNewData(&ctxt, RTXERR_CONSTRAINT, "rtxsrc/rtxInner", 10);
      rtxErrSetData(&ctxt, RTXERR_CONSTRAINT, "rtxsrc/rtxOuter", 20);
      rtxCtxtPopElemName(&ctxt);
      rtxCtxtPopElemName(&ctxt);
      rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, "rtxsrc/rtxMemHeap", 321);
   }
   // The flush comes before the captured text is fetched, so output still held in the stdout
   // buffer is not missed.
   std::string captured(void (*print)(ZQCTXT*))
   {
      ::testing::internal::CaptureStdout();
      print(&ctxt);
      fflush(stdout);
      return ::testing::internal::GetCapturedStdout();
   }
};

// The report pieces in order: a cut-off report is these up to the first
// piece that does not fit.
const std::vector<std::string> kPieces = {
   "ERROR: Status ", "-16", "\n",
   "Value constraint violation: field a, value 5", "\n",
   "Element name: ", "msg.body", "\n",
   "Stack trace:\n",
   "  Module: ", "rtxsrc/rtxOuter", " Line ", "20", "\n",
   "  Module: ", "rtxsrc/rtxInner", " Line ", "10", "\n",
   "ERROR: Status ", "-10", "\n",
   "No dynamic memory available", "\n",
   "Stack trace:\n",
   "  Module: ", "rtxsrc/rtxMemHeap", " Line ", "321", "\n",
};

TEST_F(ReportTest, BufferReport)
{
   rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, "rtxsrc/rtxMemHeap", 321);
   char buf[400];
   EXPECT_EQ(buf, rtxErrGetTextBuf(&ctxt, buf, sizeof buf));
   EXPECT_STREQ("ERROR: Status -10\n"
                "No dynamic memory available\n"
                "Stack trace:\n"
                "  Module: rtxsrc/rtxMemHeap Line 321\n",
                buf);
   EXPECT_EQ(nullptr, rtxErrGetTextBuf(&ctxt, nullptr, 10));
   EXPECT_EQ(nullptr, rtxErrGetTextBuf(&ctxt, buf, 0));
   rtxErrReset(&ctxt);
   // Without records the result is an empty string, so the report already in the buffer must be
   // overwritten.
   EXPECT_STREQ("", rtxErrGetTextBuf(&ctxt, buf, sizeof buf));
}

TEST_F(ReportTest, BufferReportIsCutAtAPiece)
{
   twoRecords();
   std::string full;
   for (const auto& p : kPieces) full += p;
   // Trying each size from 1 to past the full length puts the cut at every piece boundary and
   // inside every piece.
   for (size_t size = 1; size <= full.size() + 2; size++) {
      std::string expected;
      for (const auto& p : kPieces) {
         // The NUL needs a byte too, hence >=: the first piece has 14 characters, so size 14
         // leaves the report empty and 15 takes it. The loop stops there, because a later piece
         // that is short enough must not be written after a gap.
         if (expected.size() + p.size() >= size) break;
         expected += p;
      }
      std::vector<char> buf(size + 1, '#');
      rtxErrGetTextBuf(&ctxt, buf.data(), size);
      ASSERT_EQ(expected, buf.data()) << "size " << size;
      ASSERT_EQ('#', buf[size]);
   }
}

TEST_F(ReportTest, HeapReportAndItsSize)
{
   size_t n = 0;
   // A null buffer asks for a block from the context's heap. The test does not free these texts;
   // they go back with the context.
   char* text = rtxErrGetText(&ctxt, nullptr, &n);
   ASSERT_NE(nullptr, text);
   EXPECT_STREQ("", text);
   // Even an empty report gets the base size of 200 bytes.
   EXPECT_EQ(200u, n);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, text));

   twoRecords();
   text = rtxErrGetText(&ctxt, nullptr, &n);
   ASSERT_NE(nullptr, text);
   std::string full;
   for (const auto& p : kPieces) full += p;
   EXPECT_EQ(full, text);
   // The block is sized by estimate, not by the text's length: 200 to start with, 100 for each
   // location plus 200 for each record, and 20 plus the path length for a record with a path. Here
   // that is 200 + 400 + 20 + 8 + 300 = 928.
   EXPECT_EQ(200u + 100 * (2 + 2) + 20 + strlen("msg.body") + 100 * (1 + 2), n);
   EXPECT_NE(nullptr, rtxErrGetText(&ctxt, nullptr, nullptr));

   // With a buffer and its size the caller's buffer is used.
   char small[20];
   // With a caller's buffer the size is an input. The status line takes 14 + 3 + 1 = 18 characters
   // and fits 20 bytes with its NUL; the message does not, so the report ends there.
   size_t smallSize = sizeof small;
   EXPECT_EQ(small, rtxErrGetText(&ctxt, small, &smallSize));
   EXPECT_STREQ("ERROR: Status -16\n", small);

   ASSERT_TRUE(exhaustHeap(&ctxt));
   // No block means no report: the caller gets null and has to check for it.
   EXPECT_EQ(nullptr, rtxErrGetText(&ctxt, nullptr, &n));
}

TEST_F(ReportTest, LongMessagesInTheTwoReports)
{
   // The buffer report formats a message into 200 bytes, printing into 400.
   const std::string wide(250, 'w');
   rtxErrAddStrParm(&ctxt, wide.c_str());
   rtxErrSetNewData(&ctxt, RTXERR_FAILED, "rtxsrc/rtxTest", 1);
   // The buffer is roomy on purpose. The message needs 17 + 250 characters, too many for the 200
   // bytes it is formatted into, so the parameter is dropped although the caller's buffer could
   // hold it.
   char buf[1000];
   rtxErrGetTextBuf(&ctxt, buf, sizeof buf);
   EXPECT_STREQ("ERROR: Status -48\nGeneral failure: \nStack trace:\n"
                "  Module: rtxsrc/rtxTest Line 1\n",
                buf);
   // Printing formats into 400 bytes, where the same 267 characters fit. The layout differs too:
   // the first location follows "Stack trace:" on the same line, with a comma before "Line".
   EXPECT_EQ("ERROR: Status -48\nGeneral failure: " + wide +
                "\nStack trace:  Module: rtxsrc/rtxTest, Line 1\n",
             captured(rtxErrPrint));
}

TEST_F(ReportTest, PrintedReport)
{
   twoRecords();
   EXPECT_EQ("ERROR: Status -16\n"
             "Value constraint violation: field a, value 5\n"
             "Element name: msg.body\n"
             "Stack trace:  Module: rtxsrc/rtxOuter, Line 20\n"
             "  Module: rtxsrc/rtxInner, Line 10\n"
             "ERROR: Status -10\n"
             "No dynamic memory available\n"
             "Stack trace:  Module: rtxsrc/rtxMemHeap, Line 321\n",
             captured(rtxErrPrint));
   EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctxt));  // printing leaves the records

   // A record without locations still ends its last line.
   ZQRTErrInfo bare = record(RTXERR_READ);
   ::testing::internal::CaptureStdout();
   // Prints a single record that belongs to no context. With no path the element line is left out,
   // and with no locations "Stack trace:" still gets its newline.
   rtxErrPrintElement(&bare);
   EXPECT_EQ("ERROR: Status -29\nRead error\nStack trace:\n",
             ::testing::internal::GetCapturedStdout());
}

std::vector<std::string> g_logged;
int logText(const char* text, void* arg)
{
   // Stored as a std::string, so the checks made after the call do not depend on the reporter's
   // buffer still existing.
   g_logged.push_back(text);
   // The argument must arrive unchanged; its address is compared, not what it holds.
   EXPECT_EQ(&g_logged, arg);
   return 0;
}

TEST_F(ReportTest, LogUsingCallback)
{
   // The list is global, so texts from an earlier run of this test in the same process would upset
   // the counts.
   g_logged.clear();
   twoRecords();
   std::string full;
   for (const auto& p : kPieces) full += p;
   rtxErrLogUsingCB(&ctxt, logText, &g_logged);
   // Both records come in one call as one text, not one call for each record.
   ASSERT_EQ(1u, g_logged.size());
   EXPECT_EQ(full, g_logged[0]);
   // The records stay, with parameters freed and statuses cleared.
   ASSERT_EQ(2u, rtxErrGetErrorCnt(&ctxt));
   // Logging has the same effect on the records as rtxErrFreeParms, so a second report would no
   // longer show the statuses. Printing, in contrast, leaves them alone.
   for (ZQRTDListNode* n = ctxt.errInfo.list.head; n; n = n->next) {
      auto* rec = (ZQRTErrInfo*)n->data;
      EXPECT_EQ(0, rec->status);
      EXPECT_EQ(0, rec->parmcnt);
      EXPECT_EQ(nullptr, rec->parms[0]);
   }

   ASSERT_TRUE(exhaustHeap(&ctxt));
   // Without memory for the report the callback is still called once, with a fixed text, so the
   // failure to report is itself logged.
   rtxErrLogUsingCB(&ctxt, logText, &g_logged);
   ASSERT_EQ(2u, g_logged.size());
   EXPECT_EQ("ERROR : no memory available", g_logged[1]);
}

}  // namespace
