// Trace switches, the level filter and the trace functions' routes.
#include <gtest/gtest.h>

#include <string>

#include "rtx.h"
#include "stdoutcapture.h"

namespace {

// Drives the trace functions through their three gates and compares the text that comes out. A
// call first needs tracing switched on, for its context or process-wide; the level filter then
// judges the marker at the start of the format; what passes goes to standard output or to a print
// stream. Since the global switch and g_PrintStream outlive a test, the fixture clears both before
// each test and afterwards puts the stream back and turns the switch off. Tests attach string
// sinks or capture standard output to see which route was taken.
struct DiagTest : ::testing::Test {
   ZQCTXT ctxt;
   // Copied while the fixture is constructed, so it holds the earlier stream before SetUp clears
   // the global.
   ZQRTPrintStream savedGlobal = g_PrintStream;
   void SetUp() override
   {
      rtxSetGlobalDiag(FALSE);
      g_PrintStream = ZQRTPrintStream{nullptr, nullptr};
      ASSERT_EQ(rtxInitContext(&ctxt), 0);
   }
   void TearDown() override
   {
      rtxFreeContext(&ctxt);
      rtxSetGlobalDiag(FALSE);
      g_PrintStream = savedGlobal;
   }
};

/* Prints the same levelled message through rtxDiagPrint and rtxDiagStream
   (the latter reaching standard output through the routing) and returns
   what standard output received from each, joined by '|'. */
std::string traceBoth(ZQCTXT* pctxt, const char* fmt)
{
   StdoutCapture cap;
   rtxDiagPrint(pctxt, fmt, 1);
   // Taken before the second call, so that each function's output can be told apart.
   std::string printed = cap.take();
   rtxDiagStream(pctxt, fmt, 1);
   return printed + "|" + cap.take();
}

} // namespace

TEST_F(DiagTest, Switches)
{
   EXPECT_FALSE(rtxDiagEnabled(nullptr));
   EXPECT_FALSE(rtxDiagEnabled(&ctxt));

   EXPECT_FALSE(rtxSetDiag(&ctxt, TRUE));
   EXPECT_EQ(ctxt.flags, RTXCTXT_DIAG);
   EXPECT_EQ(ctxt.diagLevel, 0);
   EXPECT_TRUE(rtxDiagEnabled(&ctxt));
   EXPECT_FALSE(rtxDiagEnabled(nullptr));
   EXPECT_TRUE(rtxSetDiag(&ctxt, FALSE));
   EXPECT_EQ(ctxt.flags, 0u);

   /* The previous value reported includes the process-wide switch. */
   EXPECT_FALSE(rtxSetGlobalDiag(TRUE));
   EXPECT_TRUE(rtxDiagEnabled(nullptr));
   EXPECT_TRUE(rtxDiagEnabled(&ctxt));
   // Reports TRUE although this context's own flag was clear, because the global switch is on; the
   // call still sets the flag, which keeps tracing on once the global switch goes off below.
   EXPECT_TRUE(rtxSetDiag(&ctxt, TRUE));
   EXPECT_TRUE(rtxSetDiag(nullptr, FALSE));
   EXPECT_TRUE(rtxSetGlobalDiag(FALSE));
   EXPECT_TRUE(rtxDiagEnabled(&ctxt));

   // The assignment also clears the trace flag, so the next call reports FALSE; setting a level
   // turns tracing on as well as storing the level.
   ctxt.flags = 0x1234;   /* other flags survive */
   EXPECT_FALSE(rtxDiagSetTraceLevel(&ctxt, 2));
   EXPECT_EQ(ctxt.flags, 0x1234u | RTXCTXT_DIAG);
   EXPECT_EQ(ctxt.diagLevel, 2);
   EXPECT_TRUE(rtxDiagSetTraceLevel(&ctxt, 3));
}

TEST_F(DiagTest, TraceLevelEnabled)
{
   struct Case { ZQUINT8 diagLevel; ZQUINT8 level; bool enabled; };
   // Up to 2, a level passes when it is not above diagLevel: 1 admits 1 but refuses 2. At 3 even
   // level 200 passes, while 4 and 255 refuse even level 0.
   const Case cases[] = {
      {0, 0, true}, {0, 1, false}, {1, 1, true}, {1, 2, false}, {2, 2, true}, {2, 3, false},
      {3, 3, true}, {3, 200, true}, {4, 0, false}, {4, 4, false}, {255, 0, false},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(c.diagLevel) << "/" << int(c.level));
      ctxt.diagLevel = c.diagLevel;
      EXPECT_EQ(rtxDiagTraceLevelEnabled(&ctxt, c.level), c.enabled);
   }
   EXPECT_TRUE(rtxDiagTraceLevelEnabled(nullptr, 3));
   /* The switches are not consulted. */
   ctxt.diagLevel = 1;
   EXPECT_FALSE(rtxDiagEnabled(&ctxt));
   EXPECT_TRUE(rtxDiagTraceLevelEnabled(&ctxt, 0));
}

TEST_F(DiagTest, LevelFilter)
{
   rtxSetDiag(&ctxt, TRUE);   /* level stays 0: errors only */
   EXPECT_EQ(traceBoth(&ctxt, "~I info %d\n"), "|");
   EXPECT_EQ(traceBoth(&ctxt, "~E err %d\n"), "~E err 1\n|~E err 1\n");
   EXPECT_EQ(traceBoth(&ctxt, "plain %d\n"), "plain 1\n|plain 1\n");

   struct Case { ZQUINT8 level; const char* fmt; bool printed; };
   // Markers work in either case and stay in the printed text. Unknown ones such as ~X, or ~
   // followed by a space or %, are refused at the lower levels tried here, and ~X passes at 4. A
   // lone ~ or a text without ~ counts as unmarked and passes at level 0.
   const Case cases[] = {
      {0, "~e%d", true},  {0, "~w%d", false}, {1, "~W%d", true}, {1, "~i%d", false},
      {2, "~I%d", true},  {2, "~i%d", true},  {2, "~d%d", false}, {3, "~D%d", true},
      {3, "~d%d", true},  {3, "~X%d", false}, {4, "~X%d", true},  {4, "~d%d", true},
      {0, "~%d", false},  {0, "~", true},     {0, "E%d", true},   {3, "~ %d", false},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(c.level) << " " << c.fmt);
      rtxDiagSetTraceLevel(&ctxt, c.level);
      std::string shown = c.printed ? std::string(c.fmt) : std::string();
      size_t pos = shown.find("%d");
      // The format "~" has no %d, and replacing at npos would throw. For "~W%d" at level 1 the
      // expected result becomes "~W1|~W1"; a filtered row expects just "|".
      if (pos != std::string::npos) shown.replace(pos, 2, "1");
      EXPECT_EQ(traceBoth(&ctxt, c.fmt), shown + "|" + shown);
   }

   /* Without a context every level marker passes, ~X still does not. */
   rtxSetGlobalDiag(TRUE);
   EXPECT_EQ(traceBoth(nullptr, "~D dbg %d\n"), "~D dbg 1\n|~D dbg 1\n");
   EXPECT_EQ(traceBoth(nullptr, "~X %d\n"), "|");
}

TEST_F(DiagTest, NothingIsFormattedWhileTracingIsOff)
{
   /* %n writes the count of characters printed so far: a formatter that
      runs leaves its mark in the variable. */
   std::string streamText;
   ASSERT_EQ(rtxSetPrintStream(&ctxt, appendToStringCB, &streamText), 0);
   // A count written by %n is never negative, so -1 surviving proves that no formatter ran.
   int count = -1;
   const ZQOCTET bytes[2] = {0x41, 0x42};
   {
      StdoutCapture cap;
      rtxDiagPrint(&ctxt, "abc%n\n", &count);
      rtxDiagPrint(nullptr, "abc%n\n", &count);
      rtxDiagStream(&ctxt, "abc%n\n", &count);
      rtxDiagStream(nullptr, "abc%n\n", &count);
      rtxDiagHexDump(&ctxt, bytes, 2);
      rtxDiagStreamHexDump(&ctxt, bytes, 2);
      rtxDiagPrintChars(&ctxt, "xy", 2);
      rtxDiagStreamPrintChars(&ctxt, "xy", 2);
      EXPECT_EQ(cap.take(), "");
   }
   EXPECT_EQ(count, -1);
   EXPECT_EQ(streamText, "");

   /* The same calls with tracing on do format. */
   rtxSetDiag(&ctxt, TRUE);
   {
      StdoutCapture cap;
      // Goes to standard output even though the context has its own print stream; only the stream
      // variants use that.
      rtxDiagPrint(&ctxt, "abc%n\n", &count);
      EXPECT_EQ(cap.take(), "abc\n");
   }
   // Only "abc" precedes %n, so the newline is not counted.
   EXPECT_EQ(count, 3);
}

TEST_F(DiagTest, HexDumpsAndCharacterRuns)
{
   rtxSetDiag(&ctxt, TRUE);   /* level 0: these are not filtered */
   const ZQOCTET bytes[2] = {0x41, 0x42};
   // The hex part is padded to 48 columns (5 characters plus 43 spaces) before the character
   // column.
   std::string dumpLine = "41 42" + std::string(43, ' ') + " AB\n";
   {
      StdoutCapture cap;
      rtxDiagHexDump(&ctxt, bytes, 2);
      rtxDiagPrintChars(&ctxt, "x\ty", 3);
      // An empty run still prints its newline here, whereas the stream variant on the next line
      // adds nothing, hence the single extra newline expected.
      rtxDiagPrintChars(&ctxt, "", 0);
      rtxDiagStreamPrintChars(&ctxt, "", 0);
      EXPECT_EQ(cap.take(), dumpLine + "x\ty\n\n");
   }
   std::string streamText;
   ASSERT_EQ(rtxSetPrintStream(&ctxt, appendToStringCB, &streamText), 0);
   rtxDiagStreamHexDump(&ctxt, bytes, 2);
   // The text is data, not a format, so %c must arrive unchanged.
   rtxDiagStreamPrintChars(&ctxt, "a%c", 3);
   EXPECT_EQ(streamText, dumpLine + std::string("a%c", 3));
}

namespace {
// rtxDiagToStream takes a va_list, so this wrapper turns ordinary arguments into one.
int toStreamV(ZQCTXT* pctxt, const char* fmt, ...)
{
   va_list ap;
   va_start(ap, fmt);
   int stat = rtxDiagToStream(pctxt, fmt, ap);
   va_end(ap);
   return stat;
}
} // namespace

TEST_F(DiagTest, ToStreamRoutesWithoutLookingAtTheSwitches)
{
   ZQCTXT other;
   ASSERT_EQ(rtxInitContext(&other), 0);
   {
      StdoutCapture cap;
      // No switch is on and the context's level is 0, yet a ~D message gets out: this function
      // applies neither check.
      EXPECT_EQ(toStreamV(&ctxt, "~D %s\n", "out"), 0);
      EXPECT_EQ(cap.pending(), "~D out\n");   /* flushed at once */
   }
   std::string globalText, ctxtText;
   ASSERT_EQ(rtxSetGlobalPrintStream(appendToStringCB, &globalText), 0);
   ASSERT_EQ(rtxSetPrintStream(&ctxt, appendToStringCB, &ctxtText), 0);
   toStreamV(&ctxt, "c%d", 1);
   // This context has no stream of its own, so it falls back to the global one, as the null
   // context does.
   toStreamV(&other, "o%d", 2);
   toStreamV(nullptr, "n%d", 3);
   EXPECT_EQ(ctxtText, "c1");
   EXPECT_EQ(globalText, "o2n3");

   /* The stream trace takes the same routes. */
   rtxSetGlobalDiag(TRUE);
   rtxDiagStream(&ctxt, "~I %s", "mine");
   rtxDiagStream(nullptr, "~I %s", "global");
   EXPECT_EQ(ctxtText, "c1");   /* level 0 filters ~I for this context */
   EXPECT_EQ(globalText, "o2n3~I global");
   rtxFreeContext(&other);
}
