/*
 * Checks a Base64 codec from four sides: encoding, a pass that only computes the decoded length,
 * decoding into a new block, and decoding into a caller's buffer. Small helpers turn each call
 * into a string holding either the bytes or the status in angle brackets, so one comparison covers
 * success and failure. Fixed tables pin down padding, white space and short last groups, and then
 * Python's results and random data check that the length pass and both decoders agree. Failure
 * tests also read the error record of the context, so they depend on how many errors it has
 * already collected.
 */
#include <gtest/gtest.h>
#include "stringsCtxt.h"

#include <string.h>
#include <random>
#include <string>
#include <vector>

#include "base64Cases.h"

namespace {

// Returns the text, or the status as "<n>" so that a failure shows up in the comparison. If plen
// is given it receives the raw return value, negative on failure too. The terminating NUL is
// checked here and is not counted in the length.
std::string encode(ZQCTXT* pctxt, const std::string& bytes, int* plen = nullptr)
{
   char* text = nullptr;
   int len = rtxBase64EncodeData(pctxt, (const ZQOCTET*)bytes.data(), bytes.size(), &text);
   if (plen) *plen = len;
   if (len < 0) return "<" + std::to_string(len) + ">";
   EXPECT_EQ(text[len], '\0');
   return std::string(text, (size_t)len);
}

// Passes the string's own size, so white space and any NUL inside the text count as characters.
int binLen(const std::string& s) { return rtxBase64GetBinDataLen(s.data(), s.size()); }

/* Decoded bytes, or the status in angle brackets. */
std::string decode(ZQCTXT* pctxt, const std::string& s)
{
   // The decoded block is not freed here. It stays with the context, which is why the long random
   // test resets its context every round.
   ZQOCTET* data = nullptr;
   int n = rtxBase64DecodeData(pctxt, s.data(), s.size(), &data);
   if (n < 0) return "<" + std::to_string(n) + ">";
   return std::string((const char*)data, (size_t)n);
}

/* Captures standard output around a call. */
template <typename F> std::string captured(F fn)
{
   testing::internal::CaptureStdout();
   fn();
   // Pushes text still held in the C library's buffer into the capture before it is read back.
   fflush(stdout);
   return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Base64, Encode)
{
   TestCtxt t;
   // The length is given separately because some inputs hold NUL bytes, which would end a plain C
   // string early.
   struct { const char* in; size_t n; const char* out; } cases[] = {
      { "abc", 3, "YWJj" }, { "a", 1, "YQ==" }, { "ab", 2, "YWI=" }, { "", 0, "" },
      { "abcd", 4, "YWJjZA==" }, { "\xff\xfe\xfd", 3, "//79" }, { "\0\0\0", 3, "AAAA" },
      { "\xfb\xff", 2, "+/8=" },
      { "Many hands make light work.", 27, "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu" },
   };
   for (auto& c : cases) {
      int len;
      EXPECT_EQ(encode(&t, std::string(c.in, c.n), &len), c.out);
      // Every started group of 3 bytes gives 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8, and 0
      // bytes give 0.
      EXPECT_EQ(len, (int)((c.n + 2) / 3 * 4));
   }
   char* text;
   EXPECT_EQ(rtxBase64EncodeData(&t, nullptr, 3, &text), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxBase64EncodeData(&t, (const ZQOCTET*)"a", 1, nullptr), RTXERR_INVALID_PARAM);
}

TEST(Base64, LengthPass)
{
   // Each padded block counts by itself: "YQ==YWJj" is 1 + 3 = 4 bytes. After a pad the grouping
   // starts afresh, so the lone Y in "YQ==Y" is an error although five characters came before it.
   struct { const char* text; int len; } cases[] = {
      { "YWJj", 3 }, { "YQ==", 1 }, { "YWI=", 2 }, { "YQ==YWJj", 4 },
      { "Y===", RTXERR_INVALID_BASE64 }, { "", 0 },
      /* an unpadded last group: 2 or 3 characters hold 1 or 2 bytes, 1 none */
      { "YWJjYQ", 4 }, { "YW", 1 }, { "YWJ", 2 }, { "YWJjYWI", 5 }, { "Y W\n", 1 },
      { "Y", RTXERR_INVALID_BASE64 }, { "YWJjY", RTXERR_INVALID_BASE64 },
      { "YQ==Y", RTXERR_INVALID_BASE64 }, { "YQ==YW", 2 }, { "YQ==Y ", RTXERR_INVALID_BASE64 },
      { " Y W\r\nJ j\t", 3 }, { "YQ\n=\n=", 1 },          /* white space anywhere */
      { "YQ=", 1 }, { "YQ===", 1 }, { "YQ= =YWI=", 3 },  /* runs of = */
      { "YWI=YQ==YWJj", 6 },                              /* several padded blocks */
      { "=", RTXERR_INVALID_BASE64 }, { "YWJj=", RTXERR_INVALID_BASE64 },
      { "YWJjY=", RTXERR_INVALID_BASE64 },
      { "YW!j", 3 },                            /* characters are not looked at */
      { "YWJjYWJjYWJjYWJj", 12 }, { "YWJjYWJjYWJjYWJjYQ==", 13 },
      { "YWJjYWJ jYWJjYWJjYWJj", 15 }, { "YWJjYWJjYW==YWJj", 10 },
   };
   for (auto& c : cases) EXPECT_EQ(binLen(c.text), c.len) << c.text;
   // Three characters carry 18 bits, which is two whole bytes.
   EXPECT_EQ(rtxBase64GetBinDataLen("YWJj", 3), 2);    /* only nchars are read */
   // A null pointer is accepted as empty text when the count is 0, and refused as soon as
   // characters are claimed.
   EXPECT_EQ(rtxBase64GetBinDataLen(nullptr, 0), 0);
   EXPECT_EQ(rtxBase64GetBinDataLen(nullptr, 4), RTXERR_INVALID_PARAM);
}

TEST(Base64, Decode)
{
   TestCtxt t;
   // The expected value is a std::string so that decoded zero bytes, as in "AAAA", take part in
   // the comparison.
   struct { const char* text; std::string out; } cases[] = {
      { "YWJj", "abc" }, { "YQ==", "a" }, { "YWI=", "ab" }, { "YQ==YWJj", "aabc" },
      { "YWJjYQ", "abca" }, { "YWJjYWI", "abcab" }, { "YQ==YW", "aa" },
      { " YW\nJj \r\n", "abc" }, { "Y Q = =", "a" },
      { "//79", "\xff\xfe\xfd" }, { "+/8=", "\xfb\xff" }, { "AAAA", std::string(3, '\0') },
      { "YWI=YQ==YWJj", "abaabc" },
      { "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu", "Many hands make light work." },
   };
   for (auto& c : cases) EXPECT_EQ(decode(&t, c.text), c.out) << c.text;
   // One context served the whole table, so this single count shows that no case recorded an
   // error.
   EXPECT_EQ(rtxErrGetErrorCnt(&t), 0u);

   /* Nothing to decode: no block, no failure. */
   ZQOCTET* data = (ZQOCTET*)1;
   // The pointer starts out non-null, so the null check that follows proves the call wrote to it.
   EXPECT_EQ(rtxBase64DecodeData(&t, "  ", 2, &data), 0);
   EXPECT_EQ(data, nullptr);
}

TEST(Base64, DecodeFailuresAreRecorded)
{
   // std::string is used because one text has a NUL in the middle, which must be seen as a bad
   // character and not as the end.
   struct { std::string text; } bad[] = {
      { "YW!j" }, { "Y===" }, { "YWJj\x80WJj" }, { std::string("YW\0j", 4) }, { "YW-j" },
      { "Y!" },     /* a bad character in a short last group */
      { "YWJjY" }, { "Y" },   /* a lone last character holds no byte */
   };
   for (auto& c : bad) {
      // A fresh context for each case keeps the expected error count at exactly 1.
      TestCtxt t;
      EXPECT_EQ(decode(&t, c.text), "<" + std::to_string(RTXERR_INVALID_BASE64) + ">");
      EXPECT_EQ(t.lastStatus(), RTXERR_INVALID_BASE64);
      EXPECT_EQ(t.lastModule(), "rtxsrc/rtxBase64");
      EXPECT_EQ(rtxErrGetErrorCnt(&t), 1u);
   }
   TestCtxt t;
   ZQOCTET* data;
   EXPECT_EQ(rtxBase64DecodeData(&t, "YWJj", 4, nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxBase64DecodeData(&t, nullptr, 4, &data), RTXERR_INVALID_PARAM);
}

TEST(Base64, DecodeIntoCallersBuffer)
{
   ZQOCTET buf[8];
   memset(buf, '#', sizeof buf);
   // Decoding into a buffer is called here without a context, and errors then come back through
   // the return value alone. The fourth '#' must survive, as "YWJj" gives 3 bytes.
   EXPECT_EQ(rtxBase64DecodeDataToFSB(nullptr, "YWJj", 4, buf, 3), 3);
   EXPECT_EQ(memcmp(buf, "abc#", 4), 0);
   EXPECT_EQ(rtxBase64DecodeDataToFSB(nullptr, "YWJj", 4, buf, 2), RTXERR_BUFFER_OVERFLOW);
   EXPECT_EQ(rtxBase64DecodeDataToFSB(nullptr, "YW!j", 4, buf, 8), RTXERR_INVALID_BASE64);
   EXPECT_EQ(rtxBase64DecodeDataToFSB(nullptr, "Y===", 4, buf, 8), RTXERR_INVALID_BASE64);

   /* A buffer of exactly the decoded length: nothing is written past it,
      whatever the length (the fast path stores 8 bytes at a time). */
   TestCtxt enc;
   // Lengths 0 to 40 cover every remainder of 3 and texts of up to 56 characters. The 64-byte area
   // leaves at least 24 bytes behind the result to reveal a write past the end.
   for (size_t n = 0; n <= 40; n++) {
      std::string bytes;
      for (size_t k = 0; k < n; k++) bytes += (char)('a' + k % 3);
      std::string text = encode(&enc, bytes);
      ZQOCTET area[64];
      memset(area, '#', sizeof area);
      ASSERT_EQ(rtxBase64DecodeDataToFSB(nullptr, text.data(), text.size(), area, n), (int)n);
      EXPECT_EQ(std::string((const char*)area, n), bytes);
      for (size_t k = n; k < sizeof area; k++) ASSERT_EQ(area[k], '#') << n;
   }

   TestCtxt t;
   // The text holds 3 + 1 = 4 bytes, one more than the 3 allowed.
   EXPECT_EQ(rtxBase64DecodeDataToFSB(&t, "YWJjYQ==", 8, buf, 3), RTXERR_BUFFER_OVERFLOW);
   EXPECT_EQ(t.lastStatus(), RTXERR_BUFFER_OVERFLOW);
   EXPECT_EQ(rtxBase64DecodeDataToFSB(&t, "Y===", 4, buf, 8), RTXERR_INVALID_BASE64);
   EXPECT_EQ(t.lastStatus(), RTXERR_INVALID_BASE64);
   EXPECT_EQ(rtxErrGetErrorCnt(&t), 2u);
}

TEST(Base64, TraceLines)
{
   TestCtxt t;
   ZQOCTET buf[8];
   EXPECT_EQ(captured([&] { rtxBase64DecodeDataToFSB(&t, "YW!j", 4, buf, 8); }), "");
   rtxSetDiag(&t, TRUE);
   // The bad character is named by its index in the text, counted from 0, and by its character
   // code: '!' is 33.
   EXPECT_EQ(captured([&] { rtxBase64DecodeDataToFSB(&t, "YW!j", 4, buf, 8); }),
             "bad char: offset = 2, ch = ! (33)\n");
   // The offset counts the space too: the '=' stands at index 6, with only the Y before it in its
   // group.
   EXPECT_EQ(captured([&] { rtxBase64DecodeDataToFSB(&t, "YWJj Y=", 7, buf, 8); }),
             "invalid number of characters 1 detected in partial block at offset 6\n");
   rtxSetDiag(&t, FALSE);

   /* Without a context the process-wide switch decides. */
   EXPECT_EQ(captured([] { rtxBase64GetBinDataLen("=", 1); }), "");
   rtxSetGlobalDiag(TRUE);
   std::string out = captured([] { rtxBase64GetBinDataLen("YWJjYWJj=", 9); });
   // The switch is process-wide, so it goes off before anything else runs. Left on, it would add
   // trace lines to the output of later tests.
   rtxSetGlobalDiag(FALSE);
   EXPECT_EQ(out, "invalid number of characters 0 detected in partial block at offset 8\n");

   rtxSetDiag(&t, TRUE);
   // Without a pad the error is found at the end of the text, so the offset is the length 6 and
   // not the index 4 of the lone Y.
   EXPECT_EQ(captured([&] { rtxBase64DecodeDataToFSB(&t, "YWJjY ", 6, buf, 8); }),
             "invalid number of characters 1 detected in partial block at offset 6\n");
   rtxSetDiag(&t, FALSE);
}

/* Against Python's base64 module (tests/support/base64Cases.py wrote the
   cases): our encoding is Python's padded text, and both the padded and
   the unpadded text decode to the bytes, into a new block and into a
   buffer of exactly their length. */
TEST(Base64, AgreesWithPython)
{
   TestCtxt t;
   for (const Base64Case& c : kBase64Cases) {
      std::string bytes;
      // Takes two hex digits per byte, so every case needs an even number of them.
      for (const char* h = c.hex; *h != 0; h += 2)
         bytes += (char)std::stoi(std::string(h, 2), nullptr, 16);
      EXPECT_EQ(encode(&t, bytes), c.padded) << c.hex;
      for (const char* text : { c.padded, c.unpadded }) {
         const size_t n = strlen(text);
         EXPECT_EQ(rtxBase64GetBinDataLen(text, n), (int)bytes.size()) << text;
         EXPECT_EQ(decode(&t, text), bytes) << text;
         // The extra byte detects a write past the end, and it keeps the buffer pointer valid when
         // the case decodes to nothing.
         std::vector<ZQOCTET> exact(bytes.size() + 1, '#');
         ASSERT_EQ(rtxBase64DecodeDataToFSB(nullptr, text, n, exact.data(), bytes.size()),
                   (int)bytes.size()) << text;
         EXPECT_EQ(std::string((const char*)exact.data(), bytes.size()), bytes) << text;
         EXPECT_EQ(exact[bytes.size()], '#') << text;
      }
   }
   EXPECT_EQ(rtxErrGetErrorCnt(&t), 0u);
}

/* Random data through encode and decode, with white space and line breaks
   scattered into the text; the length pass agrees with the decoder. */
TEST(Base64, RandomRoundTrips)
{
   const unsigned seed = 1222;
   // The fixed seed repeats the same data in each run, so the seed and round in a failure message
   // are enough to find the case again.
   std::mt19937 rng(seed);
   TestCtxt t;
   for (int iter = 0; iter < 400; iter++) {
      std::string bytes(rng() % 200, '\0');
      for (char& c : bytes) c = (char)rng();
      std::string text = encode(&t, bytes);
      ASSERT_EQ(decode(&t, text), bytes) << "seed " << seed << " iter " << iter;
      std::string spaced;
      for (char c : text) {
         // About one character in five gets one of six white space characters put in front of it,
         // also inside groups and between pads.
         if (rng() % 5 == 0) spaced += " \t\r\n\v\f"[rng() % 6];
         spaced += c;
      }
      ASSERT_EQ(binLen(spaced), (int)bytes.size()) << "seed " << seed << " iter " << iter;
      ASSERT_EQ(decode(&t, spaced), bytes) << "seed " << seed << " iter " << iter;
      // Releases the blocks of this round, which would otherwise pile up over 400 rounds.
      rtxMemReset(&t);
   }
}

TEST(Base64, AllocationFailure)
{
   TestCtxt t(true);
   std::string bytes(300000, 'z');
   // Valid text has to be made before the failure is armed, as the decoder needs it further down.
   std::string text = encode(&t, bytes);
   rtxMemReset(&t);
   failAllocReset(1, true);
   int len = 0;
   EXPECT_EQ(encode(&t, bytes, &len), "<" + std::to_string(RTXERR_NO_MEMORY) + ">");
   EXPECT_EQ(decode(&t, text), "<" + std::to_string(RTXERR_NO_MEMORY) + ">");
   EXPECT_EQ(t.lastStatus(), RTXERR_NO_MEMORY);
   // Ends the forced failure before the context is destroyed and later tests allocate.
   failAllocReset();
}
