/*
 * Runs the tokenizer in its cutting form, which writes NULs into the text, and in its const form,
 * which leaves the text alone and reports lengths. Two helpers drive a first/next loop until it
 * returns null, check after each call that the shared ZQRTTokenCtxt mirrors the result, and hand
 * back the tokens for comparison. The first call stores text, end and delimiters in that state, so
 * each next call depends on it. The tests then set the state's position directly to check
 * skipping, and run bad arguments in child processes.
 */
#include <gtest/gtest.h>
#include "rtx.h"

#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

/* All tokens of the cutting tokenizer, over a writable copy of text. */
std::vector<std::string> cutTokens(std::string text, const char* delims, std::string* after = nullptr)
{
   std::vector<std::string> out;
   ZQRTTokenCtxt tc;
   std::vector<char> buf(text.begin(), text.end());
   buf.push_back('@');   /* a byte past the end that must stay untouched */
   char* data = buf.data();
   // The size passed excludes the '@', so a write at or beyond the given end shows up in that
   // byte.
   for (char* tok = rtxTokGetFirst(&tc, data, (ZQSIZE)text.size(), delims, (ZQSIZE)strlen(delims));
        tok != nullptr; tok = rtxTokGetNext(&tc)) {
      EXPECT_EQ(tc.pLastToken, tok);
      EXPECT_EQ(tc.lastTokenSize, strlen(tok));
      out.push_back(tok);
   }
   // The call that finds no token also clears the token fields, so no stale pointer into the text
   // remains.
   EXPECT_EQ(tc.pLastToken, nullptr);
   EXPECT_EQ(tc.lastTokenSize, 0u);
   EXPECT_EQ(buf.back(), '@');
   // Built with a length because the cut text holds NULs that would end a C string early.
   if (after) *after = std::string(data, text.size());
   return out;
}

// Here atEnd says whether the end of the text closes the last token. The length starts at 99
// before each call, so the final 0 must have been written by the call that found nothing.
std::vector<std::string> constTokens(const std::string& text, const char* delims, bool atEnd)
{
   std::vector<std::string> out;
   ZQRTTokenCtxt tc;
   ZQSIZE len = 99;
   for (const char* tok = rtxTokGetFirstConst(&tc, text.data(), (ZQSIZE)text.size(), delims,
                                              (ZQSIZE)strlen(delims), &len, atEnd);
        tok != nullptr; tok = rtxTokGetNextConst(&tc, &len)) {
      EXPECT_EQ(tc.pLastToken, tok);
      EXPECT_EQ(tc.lastTokenSize, len);
      out.push_back(std::string(tok, len));
      len = 99;
   }
   EXPECT_EQ(len, 0u);
   return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(Token, CutsInPlaceAndNeedsATrailingDelimiter)
{
   std::string after;
   // No delimiter follows "c", so it is not returned: its NUL would have to go past the end.
   EXPECT_EQ(cutTokens("a b  c", " ", &after), (V{ "a", "b" }));
   EXPECT_EQ(after, std::string("a\0b\0 c", 6));   /* delimiters after tokens became NUL */
   struct { const char* text; const char* delims; V tokens; } cases[] = {
      { "a b  c ", " ", { "a", "b", "c" } },
      { "  lead,trail, ", ", ", { "lead", "trail" } },
      { "x;y,z;", ",;", { "x", "y", "z" } },
      { "", " ", {} }, { "    ", " ", {} }, { "word", " ", {} },
   };
   for (auto& c : cases) EXPECT_EQ(cutTokens(c.text, c.delims), c.tokens) << c.text;

   /* The end given is respected even inside a longer text. */
   char text[] = "ab cd ef ";
   // With 5 bytes given, "cd" ends exactly at the end and the space at index 5 lies outside. The
   // token is withheld and that space stays.
   ZQRTTokenCtxt tc;
   EXPECT_STREQ(rtxTokGetFirst(&tc, text, 5, " ", 1), "ab");
   EXPECT_EQ(rtxTokGetNext(&tc), nullptr);
   EXPECT_EQ(text[5], ' ');

   EXPECT_EQ(rtxTokGetFirst(&tc, nullptr, 10, " ", 1), nullptr);
   EXPECT_EQ(rtxTokGetNext(&tc), nullptr);
}

TEST(Token, ConstFormLeavesTheText)
{
   const std::string text = "a b  c";
   EXPECT_EQ(constTokens(text, " ", true), (V{ "a", "b", "c" }));
   EXPECT_EQ(constTokens(text, " ", false), (V{ "a", "b" }));
   EXPECT_EQ(text, "a b  c");
   EXPECT_EQ(constTokens("  one,two ,", ", ", true), (V{ "one", "two" }));
   EXPECT_EQ(constTokens("", " ", true), V{});
   EXPECT_EQ(constTokens("   ", " ", true), V{});
   EXPECT_EQ(constTokens("solo", " ", true), V{ "solo" });
   EXPECT_EQ(constTokens("solo", " ", false), V{});

   /* Position stays on the delimiter after the token; a null length
      pointer is allowed. */
   ZQRTTokenCtxt tc;
   // The first token stops at offset 2, on the space. The next call skips it, returns offset 3 and
   // stops at offset 5, the end.
   const char* s = "ab cd";
   EXPECT_EQ(rtxTokGetFirstConst(&tc, s, 5, " ", 1, nullptr, TRUE), s);
   EXPECT_EQ(tc.pStr, s + 2);
   EXPECT_EQ(rtxTokGetNextConst(&tc, nullptr), s + 3);
   EXPECT_EQ(tc.pStr, s + 5);
   EXPECT_EQ(rtxTokGetNextConst(&tc, nullptr), nullptr);
   ZQSIZE len = 7;
   EXPECT_EQ(rtxTokGetFirstConst(&tc, nullptr, 3, " ", 1, &len, TRUE), nullptr);
   EXPECT_EQ(len, 0u);
}

TEST(Token, DelimiterTestsAndSkipping)
{
   ZQRTTokenCtxt tc;
   const char* s = " \t x";
   ZQSIZE len;
   // This call is made for its side effect: it stores the delimiter set that the checks below use.
   rtxTokGetFirstConst(&tc, s, 4, " \t", 2, &len, TRUE);
   EXPECT_EQ(rtxTokIsWhiteSpace(&tc, ' '), 1);
   EXPECT_EQ(rtxTokIsWhiteSpace(&tc, '\t'), 1);
   EXPECT_EQ(rtxTokIsWhiteSpace(&tc, 'x'), 0);
   EXPECT_EQ(rtxTokIsWhiteSpace(&tc, '\0'), 0);

   tc.pStr = s;
   EXPECT_EQ(rtxTokSkipWhiteSpaces(&tc), s + 3);
   tc.pStr = s;
   // The byte at offset 2 is itself a space, so without the end check the skip would run on to the
   // 'x'.
   tc.pEnd = s + 2;   /* never past the end */
   EXPECT_EQ(rtxTokSkipWhiteSpaces(&tc), s + 2);
}

TEST(TokenDeathTest, MissingStateOrDelimitersEndTheProcess)
{
   // Each call below breaks one of the three conditions in this text; the death test runs it in a
   // child process, so the exit does not stop the test program.
   const char* msg = "Run-time assertion 'pTokCtxt != 0 && delimiters != 0 && delimSize != 0' failed";
   char text[] = "a b ";
   ZQRTTokenCtxt tc;
   ZQSIZE len;
   /* The report goes to standard output: send it where the matcher looks. */
   EXPECT_EXIT({ dup2(2, 1); rtxTokGetFirst(nullptr, text, 4, " ", 1); },
               testing::ExitedWithCode(255), msg);
   EXPECT_EXIT({ dup2(2, 1); rtxTokGetFirst(&tc, text, 4, nullptr, 1); },
               testing::ExitedWithCode(255), msg);
   EXPECT_EXIT({ dup2(2, 1); rtxTokGetFirstConst(&tc, text, 4, " ", 0, &len, TRUE); },
               testing::ExitedWithCode(255), msg);
}
