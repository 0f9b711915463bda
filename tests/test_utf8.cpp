// UTF-8 text: measuring, decoding and encoding, conversion to 16-bit units
// with its failure records, copies, comparison, search, trimming, tokens
// and the hash.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rtx.h"
#include "scopedCtxt.h"

namespace {

// The cast copies nothing, so the result lives as long as the text behind it. For a temporary
// std::string that is the end of the full expression, enough for a direct call argument.
const ZQUTF8CHAR* U(const char* s) { return reinterpret_cast<const ZQUTF8CHAR*>(s); }
const ZQUTF8CHAR* U(const std::string& s) { return U(s.c_str()); }

// The newest error record of a context: status, first parameter, first
// location.
struct LastError {
   // The defaults double as the answer for a context without records. Both texts are copied into
   // std::string, so a result outlives a later rtxErrReset.
   ZQUINT32 count = 0;
   int status = 0;
   int parmcnt = 0;
   std::string parm0;
   std::string module0;
   int stkx = 0;
};

// Reads the tail of the error list, which is the newest record. The count is taken before the
// early return, so it is right even when there is no record to read.
LastError lastError(ZQCTXT* pctxt) {
   LastError e;
   e.count = rtxErrGetErrorCnt(pctxt);
   if (pctxt->errInfo.list.tail == nullptr || pctxt->errInfo.list.tail->data == nullptr) return e;
   const ZQRTErrInfo* rec = static_cast<const ZQRTErrInfo*>(pctxt->errInfo.list.tail->data);
   e.status = rec->status;
   e.parmcnt = rec->parmcnt;
   // parms is read only when parmcnt says an entry exists, and stack below follows stkx in the
   // same way; otherwise the texts stay empty.
   if (rec->parmcnt > 0 && rec->parms[0] != nullptr)
      e.parm0 = reinterpret_cast<const char*>(rec->parms[0]);
   e.stkx = rec->stkx;
   if (rec->stkx > 0 && rec->stack[0].module != nullptr) e.module0 = rec->stack[0].module;
   return e;
}

// A heap copy of exactly the bytes and the NUL, so that the sanitizer sees
// any read past the end.
std::unique_ptr<ZQUTF8CHAR[]> exact(const std::string& s) {
   // Sized from the string's length, so NULs inside the text are copied too, and one more is added
   // at the end.
   std::unique_ptr<ZQUTF8CHAR[]> p(new ZQUTF8CHAR[s.size() + 1]);
   memcpy(p.get(), s.data(), s.size());
   p[s.size()] = 0;
   return p;
}

// A, then 2-, 3- and 4-byte sequences: é, €, U+1F600.
const std::string kMixed = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

} // namespace

TEST(UTF8Measure, LengthsInBytesAndCharacters) {
   // The four sequences take 1 + 2 + 3 + 4 = 10 bytes and start at offsets 0, 1, 3 and 6, which
   // later tests rely on.
   EXPECT_EQ(rtxUTF8LenBytes(U(kMixed)), 10u);
   EXPECT_EQ(rtxUTF8Len(U(kMixed)), 4u);
   // Null text measures as empty. A result of 0 from the character count is therefore ambiguous:
   // null, empty and invalid text all give it.
   EXPECT_EQ(rtxUTF8LenBytes(nullptr), 0u);
   EXPECT_EQ(rtxUTF8Len(nullptr), 0u);
   EXPECT_EQ(rtxUTF8Len(U("")), 0u);
   // Word-at-a-time ASCII runs followed by multi-byte text.
   std::string longText = std::string(37, 'x') + kMixed + std::string(9, 'y');
   EXPECT_EQ(rtxUTF8Len(U(longText)), 37u + 4u + 9u);

   // Only lead bytes are looked at: a sequence cut short by the count still
   // counts; an invalid lead byte anywhere gives 0.
   EXPECT_EQ(rtxCalcUTF8Len(U(kMixed), 5), 3u);
   EXPECT_EQ(rtxCalcUTF8Len(U(kMixed), 0), 0u);
   EXPECT_EQ(rtxUTF8Len(U("abc\x80")), 0u);
   // The bad byte comes after 20 ASCII bytes, so a fast path over the ASCII run must not hide it
   // or leave a partial count.
   EXPECT_EQ(rtxUTF8Len(U((std::string(20, 'a') + "\xFF").c_str())), 0u);
   EXPECT_EQ(rtxUTF8Len(U("\xC3" "A")), 1u); // continuation not examined
}

TEST(UTF8Encode, ShortestFormsAndRoundTrip) {
   struct Case { ZQUINT32 value; std::vector<ZQOCTET> bytes; };
   // The values sit on both sides of each length change: 7, 11, 16, 21, 26 and 31 payload bits for
   // one to six bytes. For example 0x7FF fills 11 bits and gives DF BF, while 0x800 needs a third
   // byte.
   const Case cases[] = {
      { 0x0, { 0x00 } },
      { 0x7F, { 0x7F } },
      { 0x80, { 0xC2, 0x80 } },
      { 0x7FF, { 0xDF, 0xBF } },
      { 0x800, { 0xE0, 0xA0, 0x80 } },
      { 0xFFFF, { 0xEF, 0xBF, 0xBF } },
      { 0x10000, { 0xF0, 0x90, 0x80, 0x80 } },
      { 0x1FFFFF, { 0xF7, 0xBF, 0xBF, 0xBF } },
      { 0x200000, { 0xF8, 0x88, 0x80, 0x80, 0x80 } },
      { 0x3FFFFFF, { 0xFB, 0xBF, 0xBF, 0xBF, 0xBF } },
      { 0x4000000, { 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80 } },
      { 0x7FFFFFFF, { 0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF } },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      ZQOCTET buf[8] = { 0 };
      int n = rtxUTF8EncodeChar(c.value, buf, sizeof buf);
      ASSERT_EQ(n, (int)c.bytes.size());
      // The size function must agree with the encoder, since a caller may use it to reserve room
      // before encoding.
      EXPECT_EQ(rtxUTF8CharSize(c.value), n);
      EXPECT_EQ(std::vector<ZQOCTET>(buf, buf + n), c.bytes);
      int size = n;
      // size goes in as the bytes available and comes back as the bytes used, so exact room must
      // be enough for decoding.
      EXPECT_EQ(rtxUTF8DecodeChar(nullptr, buf, &size), (int)c.value);
      EXPECT_EQ(size, n);
      // One byte short: -1 and nothing written.
      ZQOCTET small[8];
      // No encoding in the table starts with 0xAA, so a changed first byte would reveal a partial
      // write. For the one-byte values the room passed is 0, which has to fail as well.
      memset(small, 0xAA, sizeof small);
      EXPECT_EQ(rtxUTF8EncodeChar(c.value, small, (size_t)n - 1), -1);
      EXPECT_EQ(small[0], 0xAA);
   }
   // 31 bits is the most six bytes carry.
   ZQOCTET buf[8];
   EXPECT_EQ(rtxUTF8EncodeChar(0x80000000U, buf, sizeof buf), -1);
   // A null destination fails like one that is too small, whatever size is claimed for it.
   EXPECT_EQ(rtxUTF8EncodeChar(0x41, nullptr, 4), -1);
}

TEST(UTF8Decode, DecodeCharTable) {
   // avail is the value of size before the call and consumed the value after it. In the failing
   // rows the two are equal: a failure leaves size alone, so a caller must test the result before
   // advancing by it.
   struct Case { std::string bytes; int avail; int result; int consumed; };
   // Payload bits are joined six at a time. F0 9F 98 80 carries 0, 0x1F, 0x18 and 0, so the result
   // is 0x1F000 + 0x600 = 0x1F600. The value itself is not range-checked, as the last three rows
   // show.
   const Case cases[] = {
      { "A", 0, 'A', 1 },                          // one byte whatever the size says
      { "A", -5, 'A', 1 },
      { "\xC3\xA9", 2, 0xE9, 2 },
      { "\xC3\xA9", 1, RTXERR_INVALID_UTF8, 1 },  // needs more than available
      { "\xC3" "A", 2, RTXERR_INVALID_UTF8, 2 },  // continuation expected
      { "\x80", 5, RTXERR_INVALID_UTF8, 5 },      // lone continuation
      { "\xFE\x80", 5, RTXERR_INVALID_UTF8, 5 },
      { "\xF0\x9F\x98\x80", 4, 0x1F600, 4 },
      { "\xC0\x80", 2, 0, 2 },                    // overlong accepted
      { "\xED\xA0\x80", 3, 0xD800, 3 },           // surrogate accepted
      { "\xF4\x90\x80\x80", 4, 0x110000, 4 },     // beyond U+10FFFF accepted
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.bytes);
      auto text = exact(c.bytes);
      int size = c.avail;
      EXPECT_EQ(rtxUTF8DecodeChar(nullptr, text.get(), &size), c.result);
      EXPECT_EQ(size, c.consumed);
   }
   // Null text and a null size pointer both give the same status as broken text, and neither is
   // followed.
   int size = 1;
   EXPECT_EQ(rtxUTF8DecodeChar(nullptr, nullptr, &size), RTXERR_INVALID_UTF8);
   EXPECT_EQ(rtxUTF8DecodeChar(nullptr, U("A"), nullptr), RTXERR_INVALID_UTF8);
}

TEST(UTF8Decode, DecodeCharRecordsWithContext) {
   Ctxt ctxt;
   int size = 2;
   // The same broken pair as in the table, now with a context: the status is unchanged, and one
   // record is added that carries a parameter and the module.
   EXPECT_EQ(rtxUTF8DecodeChar(&ctxt, U("\xC3" "A"), &size), RTXERR_INVALID_UTF8);
   LastError e = lastError(&ctxt);
   EXPECT_EQ(e.count, 1u);
   EXPECT_EQ(e.status, RTXERR_INVALID_UTF8);
   EXPECT_EQ(e.parmcnt, 1);
   EXPECT_EQ(e.parm0, "0");
   EXPECT_EQ(e.module0, "rtxsrc/rtxUTF8");

   // Without this reset the count below would be 2. Null text is recorded without a parameter, so
   // code that reads the record must check parmcnt first.
   rtxErrReset(&ctxt);
   EXPECT_EQ(rtxUTF8DecodeChar(&ctxt, nullptr, &size), RTXERR_INVALID_UTF8);
   e = lastError(&ctxt);
   EXPECT_EQ(e.count, 1u);
   EXPECT_EQ(e.status, RTXERR_INVALID_UTF8);
   EXPECT_EQ(e.parmcnt, 0);
}

// This decoder takes no length and relies on the terminating NUL, which breaks off a sequence
// because it is not a continuation byte. On failure it returns -1 and stores 0 as the bytes
// consumed; the 99 set before each call proves that the 0 is written.
TEST(UTF8Decode, CharToWCStopsAtTheNul) {
   struct Case { std::string bytes; int result; ZQUINT32 consumed; };
   const Case cases[] = {
      { "A", 'A', 1 },
      { "\xC3\xA9", 0xE9, 2 },
      { "\xC3", -1, 0 },               // the NUL is no continuation byte
      { "\xF0\x9F\x98", -1, 0 },
      { "\xFF", -1, 0 },
      { "\x80", -1, 0 },
      { "\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6 },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.bytes);
      auto text = exact(c.bytes);
      ZQUINT32 n = 99;
      EXPECT_EQ(rtxUTF8CharToWC(text.get(), &n), c.result);
      EXPECT_EQ(n, c.consumed);
   }
}

// Each case goes through validation and conversion, which must agree on the status and the
// recorded index. The index is where the broken sequence starts, not where the offending byte
// stands: in "xy" E2 82 "A" the bad byte is at 4, but 2 is recorded.
TEST(UTF8ToUnicode, ConversionAndFailureRecords) {
   struct Case {
      const char* name;
      std::string bytes;
      int status;          // 0: valid
      const char* parm;    // byte index recorded for RTXERR_INVALID_UTF8
      std::vector<ZQUINT16> units;
   };
   // A unit keeps the low 16 bits of the value: 0x1F600 becomes 0xF600 and 0x110000 becomes 0. A
   // sequence cut short by the NUL is valid here and yields the bits read so far, as E2 82 gives
   // (2 << 6) | 2 = 0x82; rtxUTF8CharToWC returns -1 for such text.
   const Case cases[] = {
      { "mixed", kMixed, 0, nullptr, { 0x41, 0xE9, 0x20AC, 0xF600 } },
      { "empty", "", 0, nullptr, {} },
      { "overlong", "\xC0\x80", 0, nullptr, { 0 } },
      { "surrogate", "\xED\xA0\x80", 0, nullptr, { 0xD800 } },
      { "five-byte", "\xF8\x88\x80\x80\x81", 0, nullptr, { 0x0001 } },
      { "six-byte", "\xFD\xBF\xBF\xBF\xBF\xBF", 0, nullptr, { 0xFFFF } },
      { "beyond-U+10FFFF", "\xF4\x90\x80\x80", 0, nullptr, { 0x0000 } },
      { "cut-short-2", "ab\xC3", 0, nullptr, { 'a', 'b', 0x0003 } },
      { "cut-short-3", "\xE2\x82", 0, nullptr, { 0x0082 } },
      { "cut-short-2-byte-run", "\xC3\xA9\xCE\xB1\xD0", 0, nullptr, { 0xE9, 0x3B1, 0x10 } },
      { "lone-continuation", "abc\x80", RTXERR_INVALID_UTF8, "3", {} },
      { "continuation-expected", "\xC3" "A", RTXERR_INVALID_UTF8, "0", {} },
      { "second-continuation", "xy\xE2\x82" "A", RTXERR_INVALID_UTF8, "2", {} },
      { "lead-as-continuation-2", "\xC3\xC3\xA9", RTXERR_INVALID_UTF8, "0", {} },
      { "lead-as-continuation-3a", "z\xE2\xC3\xA9", RTXERR_INVALID_UTF8, "1", {} },
      { "lead-as-continuation-3b", "z\xE2\x82\xE2\x82\xAC", RTXERR_INVALID_UTF8, "1", {} },
      { "ascii-as-continuation-3", "z\xE2\x82" "0", RTXERR_INVALID_UTF8, "1", {} },
      { "break-in-2-byte-run", "\xC3\xA9\xCE\xB1\xC3" "A", RTXERR_INVALID_UTF8, "4", {} },
      { "FE", "\xC3\xA9\xFE", RTXERR_INVALID_UTF8, "2", {} },
      { "FF", "\xFF", RTXERR_INVALID_UTF8, "0", {} },
      { "after-ascii-run", std::string(37, 'q') + "\x80", RTXERR_INVALID_UTF8, "37", {} },
      { "after-long-run", std::string(70, 'q') + "\xC3\xA9\xBF", RTXERR_INVALID_UTF8, "72", {} },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto text = exact(c.bytes);
      {
         // Validation gets a context of its own, so its record is not mixed with the one the
         // conversion below makes.
         Ctxt ctxt;
         EXPECT_EQ(rtxValidateUTF8(&ctxt, text.get()), c.status);
         LastError e = lastError(&ctxt);
         if (c.status == 0) {
            EXPECT_EQ(e.count, 0u);
         }
         else {
            EXPECT_EQ(e.count, 1u);
            EXPECT_EQ(e.status, c.status);
            EXPECT_EQ(e.parmcnt, 1);
            EXPECT_EQ(e.parm0, c.parm);
            EXPECT_EQ(e.module0, "rtxsrc/rtxUTF8");
         }
      }
      Ctxt ctxt;
      // The array must be large enough that broken text fails for its bytes and not for lack of
      // room: the longest case converts 71 units before it reaches the bad byte.
      ZQUINT16 units[80];
      int n = rtxUTF8ToUnicode(&ctxt, text.get(), units, 80);
      if (c.status == 0) {
         ASSERT_EQ(n, (int)c.units.size());
         EXPECT_EQ(std::vector<ZQUINT16>(units, units + n), c.units);
      }
      else {
         EXPECT_EQ(n, c.status);
         EXPECT_EQ(lastError(&ctxt).parm0, c.parm);
      }
      // A null context is accepted: the status is the same and there is nowhere to record it.
      EXPECT_EQ(rtxValidateUTF8(nullptr, text.get()), c.status);
   }
}

TEST(UTF8ToUnicode, UnitArrayBound) {
   // room counts units, not bytes. The result is the number of units written, and no terminator is
   // added, so "abc" fits in exactly 3.
   struct Case { std::string text; size_t room; int result; };
   const Case cases[] = {
      { "abc", 2, RTXERR_BUFFER_OVERFLOW },
      { "abc", 3, 3 },
      { std::string(9, 'z'), 8, RTXERR_BUFFER_OVERFLOW },
      { std::string(16, 'z'), 16, 16 },
      { std::string(12, 'z'), 5, RTXERR_BUFFER_OVERFLOW }, // word path stops at the bound
      { "a\xC3\xA9\xE2\x82\xAC", 2, RTXERR_BUFFER_OVERFLOW },
      { "", 0, 0 },
      { "\x80", 0, RTXERR_BUFFER_OVERFLOW }, // the bound is checked first
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      Ctxt ctxt;
      // Four extra units filled with 0xEEEE stand behind the room given. They must survive in the
      // successful cases too, which shows that no terminating unit is written.
      std::vector<ZQUINT16> units(c.room + 4, 0xEEEE);
      EXPECT_EQ(rtxUTF8ToUnicode(&ctxt, U(c.text), units.data(), c.room), c.result);
      for (size_t i = c.room; i < units.size(); i++) EXPECT_EQ(units[i], 0xEEEE) << i;
      if (c.result < 0) {
         LastError e = lastError(&ctxt);
         EXPECT_EQ(e.count, 1u);
         EXPECT_EQ(e.status, c.result);
         EXPECT_EQ(e.parmcnt, 0);
      }
   }
   // A four-byte sequence takes one unit, not a surrogate pair, so room for one is enough.
   ZQUINT16 one;
   EXPECT_EQ(rtxUTF8ToUnicode(nullptr, U("\xF0\x9F\x98\x80"), &one, 1), 1);
   EXPECT_EQ(one, 0xF600);
}

TEST(UTF8ToDynUniStr, ConvertsOnTheHeapAndPassesFailuresUp) {
   Ctxt ctxt;
   const ZQUINT16* units = nullptr;
   // The start value 99 shows that the count is stored by the call.
   ZQUINT32 n = 99;
   ASSERT_EQ(rtxUTF8ToDynUniStr(&ctxt, U(kMixed), &units, &n), 0);
   ASSERT_EQ(n, 4u);
   EXPECT_EQ(std::vector<ZQUINT16>(units, units + n),
             (std::vector<ZQUINT16>{ 0x41, 0xE9, 0x20AC, 0xF600 }));
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, units));

   // Empty text is a success with a non-null pointer and a count of 0, so callers can tell it from
   // a failure, which sets the pointer to null.
   ASSERT_EQ(rtxUTF8ToDynUniStr(&ctxt, U(""), &units, &n), 0);
   EXPECT_EQ(n, 0u);
   EXPECT_NE(units, nullptr);
   EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);

   // A broken sequence and an invalid lead byte (which makes the character
   // count 0) both give the converter's record plus this module's location.
   struct Case { const char* text; const char* parm; };
   for (const Case& c : { Case{ "ab\xC3" "A", "2" }, Case{ "\xFF" "abc", "0" } }) {
      SCOPED_TRACE(c.text);
      rtxErrReset(&ctxt);
      // Both outputs start with junk, because a failure must clear them; otherwise a caller that
      // ignores the status could use a stale pointer.
      units = reinterpret_cast<const ZQUINT16*>(1);
      n = 7;
      EXPECT_EQ(rtxUTF8ToDynUniStr(&ctxt, U(c.text), &units, &n), RTXERR_INVALID_UTF8);
      EXPECT_EQ(units, nullptr);
      EXPECT_EQ(n, 0u);
      LastError e = lastError(&ctxt);
      EXPECT_EQ(e.count, 1u);
      EXPECT_EQ(e.status, RTXERR_INVALID_UTF8);
      EXPECT_EQ(e.parm0, c.parm);
      // There is one record with two locations: the converter's at index 0, then the one added as
      // the failure passes up. The assertion comes before stack[1] is read because that entry
      // exists only with two locations.
      ASSERT_EQ(e.stkx, 2);
      const ZQRTErrInfo* rec = static_cast<const ZQRTErrInfo*>(ctxt.c.errInfo.list.tail->data);
      EXPECT_STREQ(rec->stack[1].module, "rtxsrc/rtxUTF8ToDynUniStr");
   }

   rtxErrReset(&ctxt);
   // Each pointer argument is required. These failures arise in this function itself, so its
   // module is the first location of the newest record.
   EXPECT_EQ(rtxUTF8ToDynUniStr(&ctxt, nullptr, &units, &n), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxUTF8ToDynUniStr(&ctxt, U("a"), nullptr, &n), RTXERR_INVALID_PARAM);
   EXPECT_EQ(rtxUTF8ToDynUniStr(&ctxt, U("a"), &units, nullptr), RTXERR_INVALID_PARAM);
   EXPECT_EQ(lastError(&ctxt).module0, "rtxsrc/rtxUTF8ToDynUniStr");
}

TEST(UTF8Copy, DupAndRefOrDup) {
   Ctxt ctxt;
   // A copy made on the context's heap starts with a reference count of 1, which the sharing check
   // below builds on.
   ZQUTF8CHAR* d = rtxUTF8Strdup(&ctxt, U(kMixed));
   ASSERT_NE(d, nullptr);
   EXPECT_STREQ(reinterpret_cast<char*>(d), kMixed.c_str());
   EXPECT_EQ(rtxUTF8Strdup(&ctxt, nullptr), nullptr);

   // Strndup copies NUL bytes inside as they are and adds one.
   ZQUTF8CHAR* nd = rtxUTF8Strndup(&ctxt, U("a\0bc"), 3);
   ASSERT_NE(nd, nullptr);
   // Three bytes are asked for, so 'c' is left out and the fourth byte compared is the NUL that
   // was added.
   EXPECT_EQ(std::string(reinterpret_cast<char*>(nd), 4), std::string("a\0b\0", 4));
   EXPECT_EQ(rtxUTF8Strndup(&ctxt, nullptr, 3), nullptr);

   // Text of this heap is shared by reference; other text is copied.
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&ctxt, d), 1);
   // The same pointer comes back and the count goes from 1 to 2: both holders now see one block,
   // so a change through either shows in both.
   EXPECT_EQ(rtxUTF8StrRefOrDup(&ctxt, d), d);
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&ctxt, d), 2);
   const char* constant = "constant";
   const ZQUTF8CHAR* copy = rtxUTF8StrRefOrDup(&ctxt, U(constant));
   ASSERT_NE(copy, nullptr);
   // A literal does not belong to the heap, so a new block with equal text has to come back.
   EXPECT_NE(copy, U(constant));
   EXPECT_STREQ(reinterpret_cast<const char*>(copy), constant);
   EXPECT_EQ(rtxUTF8StrRefOrDup(&ctxt, nullptr), nullptr);

   // Without a context there is no heap to copy to.
   EXPECT_EQ(rtxUTF8Strdup(nullptr, U("a")), nullptr);
   EXPECT_EQ(rtxUTF8StrRefOrDup(nullptr, U("a")), nullptr);
   EXPECT_EQ(rtxUTF8StrJoin(nullptr, U("a"), nullptr, nullptr, nullptr, nullptr), nullptr);
   // The copying functions above report a missing context with a null result; this one returns a
   // status instead.
   const ZQUINT16* units = nullptr;
   ZQUINT32 n = 0;
   EXPECT_EQ(rtxUTF8ToDynUniStr(nullptr, U("a"), &units, &n), RTXERR_INVALID_PARAM);

   // A text of another context's heap is not this heap's: copied.
   Ctxt other;
   // The heap of the context passed in decides, not whether the text lives on some heap. The copy
   // belongs to the second context and does not depend on the first one's block.
   const ZQUTF8CHAR* fromOther = rtxUTF8StrRefOrDup(&other, d);
   EXPECT_NE(fromOther, d);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&other, fromOther));
}

TEST(UTF8Copy, StrncpyStrcpyBounds) {
   ZQUTF8CHAR dest[8];
   struct Case { size_t destsize; size_t nbytes; bool ok; };
   // The destination needs nbytes + 1 bytes for the NUL. Size 4 for 4 bytes is refused, 5 works,
   // and a count of 0 writes just the NUL.
   for (const Case& c : { Case{ 4, 4, false }, Case{ 5, 4, true }, Case{ 8, 0, true } }) {
      memset(dest, 'x', sizeof dest);
      ZQUTF8CHAR* r = rtxUTF8Strncpy(dest, c.destsize, U("ab\0d"), c.nbytes);
      if (!c.ok) {
         // A refusal happens before anything is written, so the destination still holds its old
         // first byte; there is no truncated copy.
         EXPECT_EQ(r, nullptr);
         EXPECT_EQ(dest[0], 'x');
         continue;
      }
      ASSERT_EQ(r, dest);
      EXPECT_EQ(memcmp(dest, "ab\0d", c.nbytes), 0); // does not stop at the NUL
      EXPECT_EQ(dest[c.nbytes], 0);
   }
   EXPECT_EQ(rtxUTF8Strncpy(nullptr, 8, U("a"), 1), nullptr);
   EXPECT_EQ(rtxUTF8Strncpy(dest, 8, nullptr, 1), nullptr);

   // The same rule with the length taken from the text: "abc" needs 4 bytes, and even empty text
   // needs 1, so size 0 is refused.
   EXPECT_EQ(rtxUTF8Strcpy(dest, 3, U("abc")), nullptr);
   EXPECT_EQ(rtxUTF8Strcpy(dest, 0, U("")), nullptr);
   EXPECT_EQ(rtxUTF8Strcpy(dest, 4, nullptr), nullptr);
   ASSERT_EQ(rtxUTF8Strcpy(dest, 4, U("abc")), dest);
   EXPECT_STREQ(reinterpret_cast<char*>(dest), "abc");
}

TEST(UTF8Copy, Join) {
   Ctxt ctxt;
   // When the parts add up to no bytes the result is null, not an empty string, whether they are
   // null or empty. Callers cannot take null to mean just a failed allocation.
   EXPECT_EQ(rtxUTF8StrJoin(&ctxt, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
   EXPECT_EQ(rtxUTF8StrJoin(&ctxt, U(""), nullptr, U(""), nullptr, nullptr), nullptr);
   // A null part is skipped and does not end the list, so "c" in third place is still joined.
   ZQUTF8CHAR* j = rtxUTF8StrJoin(&ctxt, U("ab"), nullptr, U("c"), nullptr, nullptr);
   ASSERT_NE(j, nullptr);
   EXPECT_STREQ(reinterpret_cast<char*>(j), "abc");
   j = rtxUTF8StrJoin(&ctxt, U("1"), U("22"), U(""), U("\xC3\xA9"), U("5"));
   ASSERT_NE(j, nullptr);
   EXPECT_STREQ(reinterpret_cast<char*>(j), "122\xC3\xA9" "5");
}

TEST(UTF8Compare, EqualityAndOrder) {
   const ZQUTF8CHAR* null = nullptr;
   // Two null texts are not equal here, although rtxUTF8Strcmp below returns 0 for them. The two
   // functions cannot replace each other where null may occur.
   EXPECT_FALSE(rtxUTF8StrEqual(null, null));
   EXPECT_FALSE(rtxUTF8StrEqual(U("a"), null));
   EXPECT_TRUE(rtxUTF8StrEqual(U("\xC3\xA9"), U("\xC3\xA9")));
   EXPECT_FALSE(rtxUTF8StrEqual(U("a"), U("ab")));

   struct NCase { const char* a; const char* b; size_t n; int equal; int ncmp; };
   // ncmp is the difference of the first unequal bytes, taken as unsigned: 'a' - 'c' is -2 and
   // 0xFF - 0x01 is 0xFE. Where one text ends first, its NUL takes part, giving -'c' or 'c'. With
   // a count of 0 the comparison gives 0, yet the equality test says no.
   const NCase ncases[] = {
      { "abc", "abd", 2, 1, 0 },
      { "abc", "abd", 3, 0, -1 },
      { "abc", "abd", 0, 0, 0 },
      { "a", "c", 1, 0, -2 },
      { "ab", "ab", 10, 1, 0 },   // stops at the NUL
      { "ab", "abc", 5, 0, -'c' },
      { "abc", "ab", 5, 0, 'c' },
      { "\xFF", "\x01", 1, 0, 0xFE }, // unsigned bytes
   };
   for (const NCase& c : ncases) {
      SCOPED_TRACE(std::string(c.a) + "|" + c.b + "|" + std::to_string(c.n));
      EXPECT_EQ(rtxUTF8StrnEqual(U(c.a), U(c.b), c.n), c.equal);
      EXPECT_EQ(rtxUTF8Strncmp(U(c.a), U(c.b), c.n), c.ncmp);
   }
   EXPECT_FALSE(rtxUTF8StrnEqual(null, U("a"), 1));

   struct Case { const ZQUTF8CHAR* a; const ZQUTF8CHAR* b; int cmp; };
   // rtxUTF8Strcmp returns exactly -1, 0 or 1, and null sorts before text. The order is by bytes:
   // é starts with 0xC3, above 'z' at 0x7A.
   const Case cases[] = {
      { null, null, 0 }, { null, U("a"), -1 }, { U("a"), null, 1 },
      { U("a"), U("b"), -1 }, { U("b"), U("a"), 1 }, { U("ab"), U("ab"), 0 },
      { U("\xC3\xA9"), U("z"), 1 }, { U(""), U("a"), -1 },
   };
   for (const Case& c : cases) {
      EXPECT_EQ(rtxUTF8Strcmp(c.a, c.b), c.cmp);
      // Just the sign is compared for the bounded form, because its size is a byte difference and
      // not 1.
      EXPECT_EQ(rtxUTF8Strncmp(c.a, c.b, 100) > 0, c.cmp > 0);
      EXPECT_EQ(rtxUTF8Strncmp(c.a, c.b, 100) < 0, c.cmp < 0);
   }
}

TEST(UTF8Search, StrChr) {
   auto text = exact(kMixed);
   const ZQUTF8CHAR* t = text.get();
   // The search is for a whole character value, and the result points at its lead byte: offsets 0,
   // 1, 3 and 6 in the mixed text.
   EXPECT_EQ(rtxUTF8StrChr(t, 'A'), t);
   EXPECT_EQ(rtxUTF8StrChr(t, 0xE9), t + 1);
   EXPECT_EQ(rtxUTF8StrChr(t, 0x20AC), t + 3);
   EXPECT_EQ(rtxUTF8StrChr(t, 0x1F600), t + 6);
   EXPECT_EQ(rtxUTF8StrChr(t, 0xA9), nullptr); // a continuation byte's bits
   // The terminating NUL is not found, unlike with the standard strchr.
   EXPECT_EQ(rtxUTF8StrChr(t, 0), nullptr);
   EXPECT_EQ(rtxUTF8StrChr(nullptr, 'A'), nullptr);
   // A sequence cut short by the NUL fails to decode; an invalid lead byte
   // makes the character count 0.
   auto cut = exact("ab\xE2\x82");
   // 'b' is found before the search reaches the cut sequence. Searching for 0x82, the bits that
   // sequence carries, runs into it and ends with null.
   EXPECT_EQ(rtxUTF8StrChr(cut.get(), 'b'), cut.get() + 1);
   EXPECT_EQ(rtxUTF8StrChr(cut.get(), 0x82), nullptr);
   // The bad byte comes after the 'a', yet nothing is found: with a character count of 0 the
   // search has nothing to go through.
   EXPECT_EQ(rtxUTF8StrChr(U("ab\x80"), 'a'), nullptr);
}

TEST(UTF8Trim, RemoveWhiteSpace) {
   // start is the offset of the first byte kept and len the number kept; the text itself is not
   // changed. In the first case three bytes are dropped in front and three behind, leaving "x y"
   // with its inner space.
   struct Case { std::string bytes; size_t nbytes; size_t start; int len; };
   const Case cases[] = {
      { " \t x y \r\n", 9, 3, 3 },
      { "\x0B\x0C" "a", 3, 2, 1 },
      { "  ab  cd", 5, 2, 2 },       // only the first nbytes bytes
      { " \t\r\n ", 5, 5, 0 },       // all white space: start at the end
      { "abc", 0, 0, 0 },
      { "\xC2\xA0x", 3, 0, 3 },      // U+00A0 is not white space here
      { std::string("a\0b", 3), 3, 0, 3 },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.bytes);
      const ZQUTF8CHAR* text = U(c.bytes);
      const ZQUTF8CHAR* start = nullptr;
      EXPECT_EQ(rtxUTF8RemoveWhiteSpace(text, c.nbytes, &start), c.len);
      EXPECT_EQ(start, text + c.start);
   }
   const ZQUTF8CHAR* start = U("keep");
   // The error is negative and cannot be mistaken for a length. The start pointer keeps its
   // earlier value, so it must not be used after a failure.
   EXPECT_EQ(rtxUTF8RemoveWhiteSpace(nullptr, 3, &start), RTXERR_INVALID_PARAM);
   EXPECT_STREQ(reinterpret_cast<const char*>(start), "keep");
}

TEST(UTF8Tokens, NextTokSplitsInPlaceAndStopsAtTheNul) {
   struct Case { std::string text; std::vector<std::string> tokens; };
   const Case cases[] = {
      { "  alpha\tbeta \r\n gamma", { "alpha", "beta", "gamma" } },
      { "solo", { "solo" } },
      { "trail ", { "trail" } },
      { "   ", {} },
      { "", {} },
      { "\xC3\xA9t\xC3\xA9\x0B" "x", { "\xC3\xA9t\xC3\xA9", "x" } },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      // The splitter writes into the text, so each case needs a writable copy; its exact size also
      // exposes a step past the NUL.
      auto buf = exact(c.text);
      std::vector<std::string> got;
      ZQUTF8CHAR* p = buf.get();
      // Each round resumes at the pointer the previous call stored. The limit of 10 is above the
      // largest token count, so a call that never advances fails the comparison and does not hang.
      for (int guard = 0; guard < 10; guard++) {
         ZQUTF8CHAR* next = nullptr;
         ZQUTF8CHAR* tok = rtxUTF8StrNextTok(p, &next);
         if (tok == nullptr) break;
         got.push_back(reinterpret_cast<char*>(tok));
         ASSERT_NE(next, nullptr);
         // After a last token that runs up to the NUL, next may point at the NUL but not behind
         // it. The following call then sees empty text and returns null, which ends the loop.
         ASSERT_LE(next, buf.get() + c.text.size()); // never beyond the NUL
         p = next;
      }
      EXPECT_EQ(got, c.tokens);
   }
   EXPECT_EQ(rtxUTF8StrNextTok(nullptr, nullptr), nullptr);
}

TEST(UTF8Hash, Djb2) {
   // The hash starts at 5381, and each byte is added after multiplying by 33: "a" gives 5381 * 33
   // + 97 = 177670. Empty text returns the start value.
   EXPECT_EQ(rtxUTF8StrHash(U("")), 5381u);
   EXPECT_EQ(rtxUTF8StrHash(U("a")), 177670u);
   EXPECT_EQ(rtxUTF8StrHash(U("hello")), 261238937u);
   // Bytes are unsigned and the sum wraps modulo 2^32.
   EXPECT_EQ(rtxUTF8StrHash(U(std::string(40, '\xFF'))), 3852076125u);
}
