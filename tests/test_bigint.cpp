/*
 * test_bigint.cpp - big integers: setters, two's-complement bytes, text in
 * every radix, comparison, copies, arithmetic, the byte-array helpers,
 * failing allocation and use the way a codec makes it.
 */
#include <gtest/gtest.h>

#include "failalloc.h"
#include "rtxBigIntPriv.h"
#include "stdoutcapture.h"
#include "stringsCtxt.h"

#include <limits.h>
#include <string>
#include <thread>
#include <vector>

namespace {

/* A record freed with the test's context. */
struct Big {
   ZQBigInt v;
   ZQCTXT* c;
   // The record is initialised before any setter sees it, since setters look at the buffer and
   // capacity it already has.
   explicit Big(ZQCTXT* pctxt) : c(pctxt) { rtxBigIntInit(&v); }
   // Radix 0 lets a prefix such as 0x choose the base, and plain digits are decimal. Bad text is
   // reported as a test failure, and the test goes on.
   Big(ZQCTXT* pctxt, const char* text) : c(pctxt)
   {
      rtxBigIntInit(&v);
      EXPECT_EQ(rtxBigIntSetStr(c, &v, text, 0), 0) << text;
   }
   // Needs the context to be still alive, so a test must declare its context before its records:
   // locals are destroyed in reverse order.
   ~Big() { rtxBigIntFree(c, &v); }
   // A copy would share the magnitude pointer, and both destructors would then free the same
   // block.
   Big(const Big&) = delete;
   Big& operator=(const Big&) = delete;
   // Lets a test pass &v straight to the library as a record pointer. The fields themselves are
   // reached through the member, as in v.v.length.
   ZQBigInt* operator&() { return &v; }
};

/* Text of the value in a radix, or the status in angle brackets. */
std::string text(ZQCTXT* pctxt, const ZQBigInt* p, int radix = 10)
{
   // The bound counts digits only, and the 8 spare bytes hold a sign and the NUL. For an
   // unsupported radix the bound is 0, and the buffer is still large enough for the call to be
   // made and to report its status.
   std::vector<char> buf(rtxBigIntDigitsNum(p, radix) + 8);
   int stat = rtxBigIntToString(pctxt, p, radix, buf.data(), buf.size());
   return stat == 0 ? std::string(buf.data()) : "<" + std::to_string(stat) + ">";
}

std::string hex(const ZQOCTET* p, size_t n)
{
   std::string s;
   for (size_t i = 0; i < n; i++) {
      // Two hex digits and the NUL.
      char b[3];
      snprintf(b, sizeof b, "%02x", p[i]);
      s += b;
   }
   return s;
}

std::string bytesOf(const std::string& hexText)
{
   // Turns pairs of hex digits into bytes, zero bytes included. The loop condition drops an odd
   // digit at the end.
   std::string s;
   for (size_t i = 0; i + 1 < hexText.size(); i += 2)
      s += (char)std::stoi(hexText.substr(i, 2), nullptr, 16);
   return s;
}

/* The record invariant: no leading zero byte, zero is sign 0 length 0,
   length within capacity. */
void expectValid(const ZQBigInt& v)
{
   // Called after an operation to check the stored form, which the printed text alone would not
   // show: a zero with sign -1 could still print as 0.
   EXPECT_LE(v.length, v.capacity);
   if (v.length == 0) {
      EXPECT_EQ(v.sign, 0);
   }
   else {
      // The magnitude is stored with its most significant byte first, so a leading zero byte is
      // one at index 0. It is read only when the length is not 0, as an empty record may have no
      // buffer.
      EXPECT_NE(v.magnitude[0], 0);
      EXPECT_TRUE(v.sign == 1 || v.sign == -1);
   }
}

}  // namespace

TEST(BigInt, SetFromText)
{
   TestCtxt t;
   // Hex and binary text is two's complement, filled up with zero bits to whole bytes, and the top
   // bit of the first byte is the sign. So "FFFF" is -1, but "FFF" becomes 0F FF and is 4095. A
   // minus sign goes with decimal and octal text only. Prefixes count only with radix 0 and only
   // in lower case, and a leading 0 alone does not mean octal: "017" is 17.
   struct { const char* in; int radix; int stat; const char* dec; } cases[] = {
      { "0x7F", 0, 0, "127" }, { "0xFF", 0, 0, "-1" }, { "0x0FF", 0, 0, "255" },
      { "0b10000000", 0, 0, "-128" }, { "0o17", 0, 0, "15" }, { "-42", 0, 0, "-42" },
      { "000", 0, 0, "0" }, { "-0", 0, 0, "0" }, { "017", 0, 0, "17" }, { "0", 0, 0, "0" },
      { " \t42\r\n ", 0, 0, "42" }, { "0xff00", 0, 0, "-256" }, { "0x0000ff", 0, 0, "255" },
      { "FFF", 16, 0, "4095" }, { "0FF", 16, 0, "255" }, { "80", 16, 0, "-128" },
      { "FFFF", 16, 0, "-1" }, { "00", 16, 0, "0" }, { "1", 2, 0, "1" },
      { "11111111", 2, 0, "-1" }, { "011111111", 2, 0, "255" }, { "777", 8, 0, "511" },
      { "-100", 8, 0, "-64" }, { "00012", 10, 0, "12" },
      { "9999999999999999999", 10, 0, "9999999999999999999" },
      { "10000000000000000000", 10, 0, "10000000000000000000" },
      { "-340282366920938463463374607431768211456", 0, 0,
        "-340282366920938463463374607431768211456" },
      /* errors */
      { "0x", 0, RTXERR_BAD_VALUE, nullptr }, { "0b", 0, RTXERR_BAD_VALUE, nullptr },
      { "12a", 0, RTXERR_BAD_VALUE, nullptr }, { "", 0, RTXERR_BAD_VALUE, nullptr },
      { "  ", 10, RTXERR_BAD_VALUE, nullptr }, { "-", 0, RTXERR_BAD_VALUE, nullptr },
      { "0x1F", 16, RTXERR_BAD_VALUE, nullptr }, { "-ff", 16, RTXERR_BAD_VALUE, nullptr },
      { "0X1F", 0, RTXERR_BAD_VALUE, nullptr }, { "0o8", 0, RTXERR_BAD_VALUE, nullptr },
      { "0b12", 0, RTXERR_BAD_VALUE, nullptr }, { "-0x10", 0, RTXERR_BAD_VALUE, nullptr },
      { "1+5", 10, RTXERR_BAD_VALUE, nullptr }, { "+5", 10, RTXERR_BAD_VALUE, nullptr },
      { "1 5", 10, RTXERR_BAD_VALUE, nullptr }, { "1-0", 10, RTXERR_BAD_VALUE, nullptr },
      { "12", 3, RTXERR_INVALID_PARAM, nullptr }, { "12", 36, RTXERR_INVALID_PARAM, nullptr },
   };
   for (auto& c : cases) {
      Big v(&t);
      // Gives the record a known value first, so that a refused text can be shown to leave it
      // alone.
      ASSERT_EQ(rtxBigIntSetInt64(&t, &v, 777), 0);
      int stat = rtxBigIntSetStr(&t, &v, c.in, c.radix);
      EXPECT_EQ(stat, c.stat) << c.in;
      if (c.stat == 0) {
         EXPECT_EQ(text(&t, &v), c.dec) << c.in;
         expectValid(v.v);
      }
      else {
         EXPECT_EQ(t.lastModule(), "rtxsrc/rtxBigInt") << c.in;
         EXPECT_EQ(text(&t, &v), "777") << c.in << ": bad text changed the value";
      }
   }
   /* Only nchars are read, and a NUL among them is not a digit. */
   Big v(&t);
   EXPECT_EQ(rtxBigIntSetStrn(&t, &v, "12345", 3, 10), 0);
   EXPECT_EQ(text(&t, &v), "123");
   // The literal is split so that the 3 does not become part of the octal escape before it. The
   // four characters are then 1, 2, NUL and 3.
   EXPECT_EQ(rtxBigIntSetStrn(&t, &v, "12\0" "3", 4, 10), RTXERR_BAD_VALUE);
   EXPECT_EQ(rtxBigIntSetStr(&t, &v, nullptr, 10), RTXERR_INVALID_PARAM);
}

TEST(BigInt, SetFromInt64)
{
   TestCtxt t;
   // INT64_MIN is the hard case: its magnitude 2^63 does not fit a positive ZQINT64, yet it needs
   // just 8 bytes. Zero has length 0 and not one zero byte.
   struct { ZQINT64 v; const char* dec; ZQUINT32 len; } cases[] = {
      { 0, "0", 0 }, { 1, "1", 1 }, { -1, "-1", 1 }, { 255, "255", 1 }, { 256, "256", 2 },
      { INT64_MAX, "9223372036854775807", 8 }, { INT64_MIN, "-9223372036854775808", 8 },
   };
   for (auto& c : cases) {
      Big v(&t);
      ASSERT_EQ(rtxBigIntSetInt64(&t, &v, c.v), 0);
      EXPECT_EQ(text(&t, &v), c.dec);
      EXPECT_EQ(v.v.length, c.len);
      expectValid(v.v);
   }
   Big u(&t);
   // All 64 bits are value bits here, so the largest input must stay positive and not turn into
   // -1.
   ASSERT_EQ(rtxBigIntSetUInt64(&t, &u, UINT64_MAX), 0);
   EXPECT_EQ(text(&t, &u), "18446744073709551615");
   EXPECT_EQ(u.v.capacity, 8u);
}

/* Bytes in, value, and the shortest two's-complement form out. */
TEST(BigInt, TwosComplementBytes)
{
   TestCtxt t;
   // The len column counts magnitude bytes and out is the encoded form, and the two can differ.
   // 128 has the one-byte magnitude 80 but is encoded as 0080, because 80 alone would mean -128.
   // In the other direction ffff0000 is -65536, whose magnitude 010000 takes 3 bytes, and it
   // shortens to ff0000.
   struct { const char* in; const char* dec; const char* out; ZQUINT32 len; } cases[] = {
      { "0080", "128", "0080", 1 }, { "80", "-128", "80", 1 }, { "ffff", "-1", "ff", 1 },
      { "ff", "-1", "ff", 1 }, { "ff00", "-256", "ff00", 2 }, { "ff7f", "-129", "ff7f", 1 },
      { "8000", "-32768", "8000", 2 }, { "ffff0000", "-65536", "ff0000", 3 },
      { "7f", "127", "7f", 1 }, { "000001", "1", "01", 1 }, { "0000", "0", "00", 0 },
      { "", "0", "00", 0 }, { "ff800000", "-8388608", "800000", 3 },
      { "ff7fffff", "-8388609", "ff7fffff", 3 }, { "ff000001", "-16777215", "ff000001", 3 },
      { "00ff", "255", "00ff", 1 }, { "ffffff00", "-256", "ff00", 2 },
      { "c00000000000000000", "-1180591620717411303424", "c00000000000000000", 9 },
   };
   for (auto& c : cases) {
      Big v(&t);
      std::string in = bytesOf(c.in);
      ASSERT_EQ(rtxBigIntSetBytes(&t, &v, (const ZQOCTET*)in.data(), in.size()), 0) << c.in;
      EXPECT_EQ(text(&t, &v), c.dec) << c.in;
      EXPECT_EQ(v.v.length, c.len) << c.in;
      expectValid(v.v);
      size_t n = strlen(c.out) / 2;
      // Zero has no magnitude bytes but still takes one byte, 00, when encoded.
      EXPECT_EQ(rtxBigIntGetDataLen(&v), (int)n) << c.in;
      std::vector<ZQOCTET> buf(n);
      EXPECT_EQ(rtxBigIntGetData(&t, &v, buf.data(), n), (int)n) << c.in;
      EXPECT_EQ(hex(buf.data(), n), c.out) << c.in;
      // Hex text shows the same bytes as the encoded form, sign byte included.
      EXPECT_EQ(text(&t, &v, 16), c.out) << c.in;
      /* One byte short. */
      EXPECT_EQ(rtxBigIntGetData(&t, &v, buf.data(), n - 1), RTXERR_STRING_OVERFLOW);
      EXPECT_EQ(t.lastModule(), "rtxsrc/rtxBigInt");
   }
}

TEST(BigInt, DataLength)
{
   TestCtxt t;
   // The pairs sit on both sides of a sign bit. -128 fits one byte as 80, while 128 needs 0080 and
   // -129 needs ff7f. The same step comes again at three bytes with 0x800000.
   struct { ZQINT64 v; int len; } cases[] = {
      { 127, 1 }, { 128, 2 }, { -128, 1 }, { -129, 2 }, { -256, 2 }, { -0x800001, 4 },
      { 0, 1 }, { -0x800000, 3 }, { 0x7fffff, 3 }, { 0x800000, 4 }, { INT64_MIN, 8 },
   };
   for (auto& c : cases) {
      Big v(&t);
      ASSERT_EQ(rtxBigIntSetInt64(&t, &v, c.v), 0);
      EXPECT_EQ(rtxBigIntGetDataLen(&v), c.len) << c.v;
   }
}

TEST(BigInt, TextInEveryRadix)
{
   TestCtxt t;
   // Only decimal text carries a minus sign. The other radixes write the two's-complement bytes:
   // -129 is ff7f, and its bits in groups of three, 1 111 111 101 111 111, give the octal 177577.
   // Hex and binary text covers whole bytes, so 1 is 01 and 00000001.
   struct { const char* in; const char* r10; const char* r8; const char* r16; const char* r2; }
   cases[] = {
      { "0", "0", "00", "00", "00000000" },
      { "1", "1", "01", "01", "00000001" },
      { "-1", "-1", "0377", "ff", "11111111" },
      { "8", "8", "10", "08", "00001000" },
      { "-128", "-128", "0200", "80", "10000000" },
      { "255", "255", "0377", "00ff", "0000000011111111" },
      { "-129", "-129", "177577", "ff7f", "1111111101111111" },
      { "-1234567", "-1234567", "73224571", "ed2979", "111011010010100101111001" },
      { "-65536", "-65536", "77600000", "ff0000", "111111110000000000000000" },
      { "-1180591620717411303424", "-1180591620717411303424", "600000000000000000000000",
        "c00000000000000000",
        "11" "0000000000" "0000000000" "0000000000" "0000000000" "0000000000" "0000000000" "0000000000" },
   };
   for (auto& c : cases) {
      Big v(&t, c.in);
      // This array and the radix array below are read with the same index, so their order must
      // match.
      const char* want[] = { c.r10, c.r8, c.r16, c.r2 };
      int radix[] = { 10, 8, 16, 2 };
      for (int k = 0; k < 4; k++) {
         EXPECT_EQ(text(&t, &v, radix[k]), want[k]) << c.in << " radix " << radix[k];
         /* Exactly the text and its NUL fit; one byte less does not. */
         size_t n = strlen(want[k]);
         std::vector<char> buf(n + 1, 'x');
         EXPECT_EQ(rtxBigIntToString(&t, &v, radix[k], buf.data(), n + 1), 0);
         EXPECT_EQ(rtxBigIntToString(&t, &v, radix[k], buf.data(), n), RTXERR_STRING_OVERFLOW)
            << c.in << " radix " << radix[k];
         EXPECT_EQ(t.lastModule(), "rtxsrc/rtxBigInt");
      }
   }
   Big v(&t, "5");
   EXPECT_EQ(text(&t, &v, 3), "<" + std::to_string(RTXERR_INVALID_PARAM) + ">");
}

/* Decimal chunks meet at every length of a few limbs: each power of ten
   and its neighbours prints back as it was set. */
TEST(BigInt, DecimalAroundPowersOfTen)
{
   TestCtxt t;
   // Powers of ten have runs of zeros that have to be printed in full: a chunk written without its
   // leading zeros would make the text too short. The nines just below fill every digit, and the
   // two values also differ in length by one digit.
   for (int digits = 1; digits <= 80; digits++) {
      std::string p10 = "1" + std::string((size_t)digits, '0');
      std::string nines((size_t)digits, '9');
      for (const std::string& s : { p10, nines, "-" + p10, "-" + nines }) {
         Big v(&t, s.c_str());
         EXPECT_EQ(text(&t, &v), s);
      }
   }
}

TEST(BigInt, DigitBoundAndRadixTables)
{
   TestCtxt t;
   // The index is half the radix, so 1, 4, 5 and 8 stand for 2, 8, 10 and 16. The entries are bits
   // per digit times 1024, rounded up where they are not whole: 16 has 4 * 1024 = 4096, and 10 has
   // 3.322 * 1024, which gives 3402.
   const int bits[] = { 0, 1024, 2048, 2648, 3072, 3402, 3672, 3899, 4096, 0 };
   // The largest power of the radix that a byte can count: 2^8 and 16^2 are 256, 8^2 is 64 and
   // 10^2 is 100. Radixes without text support have 0.
   const int radix[] = { 0, 256, 0, 0, 64, 100, 0, 0, 256, 0 };
   for (int i = 0; i <= 9; i++) {
      EXPECT_EQ(rtxBigIntBitsPerDigit(i), bits[i]);
      EXPECT_EQ(rtxBigIntByteRadix(i), radix[i]);
   }
   EXPECT_EQ(rtxBigIntBitsPerDigit(-1), 0);
   Big v(&t, "0x01020304");  /* 4 bytes */
   // One byte is added to the 4 for a possible sign byte, and 8192 is 8 bits times the 1024 scale:
   // 40960 / 3402 gives 12. No 4-byte magnitude has more than 10 decimal digits.
   EXPECT_EQ(rtxBigIntDigitsNum(&v, 10), 5 * 8192 / 3402);
   // Five bytes of two hex digits each, and in the next check of eight binary digits each.
   EXPECT_EQ(rtxBigIntDigitsNum(&v, 16), 10);
   EXPECT_EQ(rtxBigIntDigitsNum(&v, 2), 40);
   /* A negative 4-byte value may need 5 bytes: 40 bits, 14 octal digits. */
   EXPECT_EQ(rtxBigIntDigitsNum(&v, 8), 14);
   /* -129 is 177577: six digits from one byte of magnitude. */
   Big m129(&t, "-129");
   EXPECT_GE(rtxBigIntDigitsNum(&m129, 8), 6);
   // A radix without support gives 0 and not an error code, so callers must not take the result
   // for a usable buffer size.
   EXPECT_EQ(rtxBigIntDigitsNum(&v, 3), 0);
}

TEST(BigInt, Print)
{
   TestCtxt t;
   Big v(&t, "-129");
   StdoutCapture out;
   EXPECT_EQ(rtxBigIntPrint("v", &v, 16), 0);
   EXPECT_EQ(rtxBigIntPrint("v", &v, 10), 0);
   /* Longer than the digit bound: printed all the same. */
   EXPECT_EQ(rtxBigIntPrint("v", &v, 8), 0);
   EXPECT_EQ(rtxBigIntPrint("v", &v, 2), 0);
   // The refused radix must print nothing, which the comparison of the whole output below
   // confirms.
   EXPECT_EQ(rtxBigIntPrint("v", &v, 7), RTXERR_INVALID_PARAM);
   // Hex, octal and binary output gets a prefix and shows two's complement, while decimal has
   // neither.
   EXPECT_EQ(out.take(), "v = '0xff7f'\nv = '-129'\nv = '0o177577'\nv = '0b1111111101111111'\n");
}

TEST(BigInt, Compare)
{
   TestCtxt t;
   // The sign decides first. Between two negative values the larger magnitude is the smaller
   // number, so -256 comes before -255. The last pair is one value written in decimal and in hex.
   struct { const char* a; const char* b; int c; } cases[] = {
      { "-5", "3", -1 }, { "-5", "-3", -1 }, { "300", "299", 1 }, { "0", "0", 0 },
      { "0", "-1", 1 }, { "0", "1", -1 }, { "256", "255", 1 }, { "-256", "-255", -1 },
      { "0x0100", "0x0101", -1 }, { "123456789012345678901234567890", "0x018ee90ff6c373e0ee4e3f0ad2", 0 },
   };
   for (auto& c : cases) {
      Big a(&t, c.a), b(&t, c.b);
      EXPECT_EQ(rtxBigIntCompare(&a, &b), c.c) << c.a << " " << c.b;
      // Swapping the operands must flip the result exactly, so the function has to return -1, 0 or
      // 1 and not just a value of the right sign.
      EXPECT_EQ(rtxBigIntCompare(&b, &a), -c.c) << c.a << " " << c.b;
      EXPECT_EQ(rtxBigIntStrCompare(&t, c.a, c.b), c.c) << c.a << " " << c.b;
   }
   /* Text that does not parse counts as zero and records nothing; texts
      beyond the 256-byte local buffers are compared all the same. */
   rtxErrReset(&t);
   EXPECT_EQ(rtxBigIntStrCompare(&t, "12a", "0"), 0);
   // "junk" counts as 0, and -1 is less than 0.
   EXPECT_EQ(rtxBigIntStrCompare(&t, "-1", "junk"), -1);
   EXPECT_EQ(t.lastStatus(), 0);
   // Numbers of 701 digits need 291 bytes of magnitude. They have equal length and differ only in
   // the leading digit.
   std::string big = "1" + std::string(700, '0'), bigger = "2" + std::string(700, '0');
   EXPECT_EQ(rtxBigIntStrCompare(&t, big.c_str(), bigger.c_str()), -1);
}

TEST(BigInt, AddSubtractMultiply)
{
   TestCtxt t;
   // The signs decide whether magnitudes are added or subtracted: -3 + 4 subtracts, and -3 - 4
   // adds. Results of zero, such as -5 + 5, must come out with sign 0, which expectValid checks.
   struct { const char* a; const char* b; const char* sum; const char* diff; const char* prod; }
   cases[] = {
      { "0x01FF", "0x01", "512", "510", "511" },
      { "0x00FF", "1", "256", "254", "255" },
      { "256", "-1", "255", "257", "-256" },
      { "0x020005", "1", "131078", "131076", "131077" },
      { "5", "5", "10", "0", "25" },
      { "255", "255", "510", "0", "65025" },
      { "-3", "4", "1", "-7", "-12" },
      { "-3", "-4", "-7", "1", "12" },
      { "3", "-4", "-1", "7", "-12" },
      { "0", "-4", "-4", "4", "0" },
      { "-4", "0", "-4", "-4", "0" },
      { "0", "0", "0", "0", "0" },
      { "-5", "5", "0", "-10", "-25" },
      /* carries and borrows across whole machine words */
      { "18446744073709551615", "1", "18446744073709551616", "18446744073709551614",
        "18446744073709551615" },
      { "340282366920938463463374607431768211456", "-1", "340282366920938463463374607431768211455",
        "340282366920938463463374607431768211457", "-340282366920938463463374607431768211456" },
      { "340282366920938463463374607431768211455", "340282366920938463463374607431768211455",
        "680564733841876926926749214863536422910", "0",
        "115792089237316195423570985008687907852589419931798687112530834793049593217025" },
      { "-18446744073709551616", "18446744073709551617", "1", "-36893488147419103233",
        "-340282366920938463481821351505477763072" },
   };
   for (auto& c : cases) {
      // One result record serves all three operations, so each must replace the previous value
      // whatever its length and sign were.
      Big a(&t, c.a), b(&t, c.b), r(&t);
      ASSERT_EQ(rtxBigIntAdd(&t, &r, &a, &b), 0);
      EXPECT_EQ(text(&t, &r), c.sum) << c.a << " + " << c.b;
      expectValid(r.v);
      ASSERT_EQ(rtxBigIntSubtract(&t, &r, &a, &b), 0);
      EXPECT_EQ(text(&t, &r), c.diff) << c.a << " - " << c.b;
      expectValid(r.v);
      ASSERT_EQ(rtxBigIntMultiply(&t, &r, &a, &b), 0);
      EXPECT_EQ(text(&t, &r), c.prod) << c.a << " * " << c.b;
      expectValid(r.v);
   }
   /* 0xFF + 1 is 0x0100: length 2.  The result may be an operand. */
   Big a(&t, "255"), one(&t, "1");
   // The carry adds a byte to a record that is also being read as an operand.
   ASSERT_EQ(rtxBigIntAdd(&t, &a, &a, &one), 0);
   EXPECT_EQ(a.v.length, 2u);
   EXPECT_EQ(hex(a.v.magnitude, 2), "0100");
   // Here the result is both operands at once: 256 * 256 = 65536.
   ASSERT_EQ(rtxBigIntMultiply(&t, &a, &a, &a), 0);
   EXPECT_EQ(text(&t, &a), "65536");
   // Now the result is the second operand, so 1 - 65536 must not read a value that is already
   // overwritten.
   ASSERT_EQ(rtxBigIntSubtract(&t, &a, &one, &a), 0);
   EXPECT_EQ(text(&t, &a), "-65535");
   EXPECT_EQ(rtxBigIntAdd(&t, nullptr, &a, &one), RTXERR_INVALID_PARAM);
   EXPECT_EQ(t.lastModule(), "rtxsrc/rtxBigIntArithmetic");
}

TEST(BigInt, DivideByInt)
{
   TestCtxt t;
   // The division works on magnitudes: the quotient is cut toward zero and gets the sign, while
   // the remainder stays non-negative. So -1000 / 7 gives -142 and 6, from 1000 = 142 * 7 + 6. The
   // INT32_MIN row matters because its magnitude 2^31 does not fit a ZQINT32: 2^63 / 2^31 =
   // 4294967296.
   struct { const char* a; ZQINT32 d; const char* q; ZQINT32 r; } cases[] = {
      { "1000", 7, "142", 6 }, { "-1000", 7, "-142", 6 }, { "1000", -7, "-142", 6 },
      { "-1000", -7, "142", 6 }, { "5", 7, "0", 5 }, { "-5", 7, "0", 5 }, { "0", 7, "0", 0 },
      { "4294967296", 2, "2147483648", 0 }, { "4294967297", 65536, "65536", 1 },
      { "123456789012345678901234567890", 1000000007, "123456788148148161864", 197434842 },
      { "-9223372036854775808", INT32_MIN, "4294967296", 0 },
      { "9223372036854775807", INT32_MAX, "4294967298", 1 },
   };
   for (auto& c : cases) {
      Big a(&t, c.a), q(&t);
      // A value no division can return, so that a remainder of 0 is known to have been written.
      ZQINT32 r = -99;
      ASSERT_EQ(rtxBigIntDivideByInt(&t, &a, c.d, &q, &r), 0) << c.a;
      EXPECT_EQ(text(&t, &q), c.q) << c.a << " / " << c.d;
      EXPECT_EQ(r, c.r) << c.a << " / " << c.d;
      expectValid(q.v);
      /* In place. */
      ASSERT_EQ(rtxBigIntDivideByInt(&t, &a, c.d, &a, &r), 0);
      EXPECT_EQ(text(&t, &a), c.q);
   }
   Big a(&t, "10"), q(&t);
   ZQINT32 r = 5;
   EXPECT_EQ(rtxBigIntDivideByInt(&t, &a, 0, &q, &r), RTXERR_INVALID_PARAM);
   EXPECT_EQ(t.lastModule(), "rtxsrc/rtxBigIntCommon");
}

TEST(BigInt, Copies)
{
   TestCtxt t;
   // The lengths run from 0 to 10 bytes, so the 4-byte buffer used further down is large enough
   // for every value but the last.
   for (const char* s : { "0", "-129", "255", "-256", "0x0102030405060708090a" }) {
      Big src(&t, s);
      ZQBigInt d;
      rtxBigIntInit(&d);
      ASSERT_EQ(rtxBigIntCopy(&t, &src, &d), 0);
      EXPECT_EQ(text(&t, &d), text(&t, &src));
      // The copy gets exactly as much room as the value needs, whatever the capacity of the source
      // is.
      EXPECT_EQ(d.capacity, src.v.length);
      EXPECT_EQ(d.ownsMagnitude, 1);
      EXPECT_NE(d.magnitude != nullptr ? d.magnitude : (ZQOCTET*)1, src.v.magnitude);
      rtxBigIntFree(&t, &d);

      /* Into the destination's own buffer while it is large enough. */
      ZQOCTET own[4];
      // The initialisers are length, magnitude, sign, capacity and ownsMagnitude. The last one, 0,
      // marks the buffer as the caller's, so it must not be freed.
      ZQBigInt f = { 0, own, 0, sizeof own, 0 };
      ASSERT_EQ(rtxBigIntFastCopy(&t, &src, &f), 0);
      EXPECT_EQ(text(&t, &f), text(&t, &src));
      // The record still points at the local buffer exactly when the value fits its 4 bytes. The
      // 10-byte value must have moved to a block of its own.
      EXPECT_EQ(f.magnitude == own, src.v.length <= 4) << s;
      // Called in both cases: it releases a heap block, and it must leave the local array alone.
      rtxBigIntFree(&t, &f);
   }
   /* Copy and inverse: a negative value becomes its two's-complement bytes. */
   struct { const char* in; const char* mag; } inv[] = {
      { "-129", "ff7f" }, { "-1", "ff" }, { "-128", "80" }, { "-256", "ff00" },
      { "255", "ff" }, { "0", "" },
   };
   for (auto& c : inv) {
      Big src(&t, c.in);
      ZQBigInt d;
      // A sign no valid record has, which shows that the call sets the field itself.
      d.sign = 5;
      ASSERT_EQ(rtxBigIntCopyAndInverse(&t, &src, &d), 0);
      EXPECT_EQ(hex(d.magnitude, d.length), c.mag) << c.in;
      // The bytes now carry the sign themselves, so the sign field is 1 even for a negative
      // source.
      EXPECT_EQ(d.sign, d.length ? 1 : 0) << c.in;
      // The spare byte is for a sign byte: -129 has the one-byte magnitude 81 but becomes ff7f.
      // Zero gets no room at all.
      EXPECT_EQ(d.capacity, d.length ? src.v.length + 1 : 0) << c.in;
      rtxBigIntFree(&t, &d);
   }
}

/* A caller's buffer serves while it is large enough; then the setter takes
   a heap block and the buffer is left alone. */
TEST(BigInt, CallerBuffer)
{
   TestCtxt t;
   ZQOCTET own[6] = { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE };
   // Only 4 of the 6 bytes are declared as capacity. The last two stay 0xEE and show a write
   // beyond it.
   ZQBigInt v = { 0, own, 0, 4, 0 };
   ASSERT_EQ(rtxBigIntSetStr(&t, &v, "0x01020304", 0), 0);
   EXPECT_EQ(v.magnitude, own);
   EXPECT_EQ(v.ownsMagnitude, 0);
   // Five bytes no longer fit, so the record has to switch to a block that it owns.
   ASSERT_EQ(rtxBigIntSetStr(&t, &v, "0x0102030405", 0), 0);
   EXPECT_NE(v.magnitude, own);
   EXPECT_EQ(v.ownsMagnitude, 1);
   // The old value is still in the buffer, so moving to the heap neither cleared it nor wrote past
   // the fourth byte.
   EXPECT_EQ(hex(own, 6), "01020304eeee");
   EXPECT_EQ(text(&t, &v, 16), "0102030405");
   rtxBigIntFree(&t, &v);
}

TEST(BigInt, ByteArrayHelpers)
{
   // The array keeps its width, bits pushed out at the front are lost and zeros come in at the
   // back: 010203 shifted by 12 is 203000. A count beyond the width, such as 99 for two bytes,
   // gives all zeros.
   struct { const char* in; ZQUINT32 bits; const char* out; } shifts[] = {
      { "0102", 4, "1020" }, { "8001", 1, "0002" }, { "010203", 8, "020300" },
      { "010203", 12, "203000" }, { "ffff", 16, "0000" }, { "ffff", 99, "0000" },
      { "1234", 0, "1234" }, { "", 3, "" },
   };
   for (auto& c : shifts) {
      std::string b = bytesOf(c.in);
      EXPECT_EQ(rtxBigIntShiftLeft((ZQOCTET*)&b[0], (ZQUINT32)b.size(), c.bits), 0);
      EXPECT_EQ(hex((const ZQOCTET*)b.data(), b.size()), c.out) << c.in << " << " << c.bits;
   }
   // Computes value * m + a in place and keeps only what fits the array: ffff * 2 is 1fffe, stored
   // as fffe. With m = 0 the old value vanishes and 7 is left.
   struct { const char* in; ZQUINT32 m, a; const char* out; } muladds[] = {
      { "0001", 100, 5, "0069" }, { "00ff", 256, 1, "ff01" }, { "ffff", 2, 0, "fffe" },
      { "000000", 0xffffffffu, 0xffffffffu, "ffffff" }, { "0102", 0, 7, "0007" },
   };
   for (auto& c : muladds) {
      std::string b = bytesOf(c.in);
      rtxBigIntDestructiveMulAdd((ZQOCTET*)&b[0], (ZQUINT32)b.size(), c.m, c.a);
      EXPECT_EQ(hex((const ZQOCTET*)b.data(), b.size()), c.out) << c.in;
   }
   // Inverts the bytes as two's complement at the same width and flips the sign field: 0100
   // becomes ff00. This raw step does not normalise, so 0000 comes out with sign -1, whereas an
   // empty record is left as it is.
   struct { const char* in; int sign; const char* out; int outSign; } negs[] = {
      { "ff", 1, "01", -1 }, { "0100", -1, "ff00", 1 }, { "80", 1, "80", -1 },
      { "", 1, "", 1 }, { "0000", 1, "0000", -1 },
   };
   for (auto& c : negs) {
      std::string b = bytesOf(c.in);
      // The record borrows the string's bytes, so the string must outlive it, and ownsMagnitude is
      // 0.
      ZQBigInt v = { (ZQUINT32)b.size(), (ZQOCTET*)&b[0], c.sign, (ZQUINT32)b.size(), 0 };
      EXPECT_EQ(rtxBigIntNegate(&v), 0);
      EXPECT_EQ(hex(v.magnitude, v.length), c.out) << c.in;
      EXPECT_EQ(v.sign, c.outSign) << c.in;
   }
   std::string b = bytesOf("000012");
   ZQBigInt v = { 3, (ZQOCTET*)&b[0], 1, 3, 0 };
   rtxBigIntRemoveLeadingZeroBytes(&v);
   EXPECT_EQ(hex(v.magnitude, v.length), "12");
   b = bytesOf("0000");
   v = { 2, (ZQOCTET*)&b[0], -1, 2, 0 };
   rtxBigIntRemoveLeadingZeroBytes(&v);
   EXPECT_EQ(v.length, 0u);
   // Once all bytes are stripped the value is zero, so the sign must go from -1 to 0 as well.
   EXPECT_EQ(v.sign, 0);
}

/* Lengths near the 32-bit limits are refused before anything is read or
   allocated (records made by hand, their magnitude a single byte). */
TEST(BigInt, HugeLengths)
{
   TestCtxt t;
   ZQOCTET one = 0x80;
   // Claims 4 GiB with one real byte behind it, so a call that read the magnitude before checking
   // the length would run off the end.
   ZQBigInt huge = { 0xFFFFFFFFu, &one, 1, 0xFFFFFFFFu, 0 };
   ZQBigInt limit = { RTX_BIGINT_MAX_LENGTH, &one, 1, RTX_BIGINT_MAX_LENGTH, 0 };
   ZQBigInt r;
   rtxBigIntInit(&r);
   // This call returns only a length and has no status, so it stops at INT_MAX. The digit count
   // does the same.
   EXPECT_EQ(rtxBigIntGetDataLen(&huge), INT_MAX);
   EXPECT_EQ(rtxBigIntDigitsNum(&huge, 2), INT_MAX);
   ZQOCTET buf[4];
   // The length is returned as an int, so a value this long cannot be reported and is refused,
   // although the buffer given is far too small as well.
   EXPECT_EQ(rtxBigIntGetData(&t, &huge, buf, sizeof buf), RTXERR_NOT_SUPPORTED);
   char msg[200];
   rtxErrGetTextBuf(&t, msg, sizeof msg);
   EXPECT_NE(strstr(msg, "big int size > MAXINT"), nullptr) << msg;
   char s[8];
   for (int radix : { 2, 8, 10, 16 })
      EXPECT_EQ(rtxBigIntToString(&t, &huge, radix, s, sizeof s), RTXERR_NOT_SUPPORTED);
   // Each operand alone is at the permitted maximum, but the product would need room for both
   // lengths together.
   EXPECT_EQ(rtxBigIntMultiply(&t, &r, &limit, &limit), RTXERR_NO_MEMORY);
   EXPECT_EQ(t.lastModule(), "rtxsrc/rtxBigIntArithmetic");
   EXPECT_EQ(rtxBigIntAdd(&t, &r, &limit, &limit), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxBigIntFastCopy(&t, &huge, &r), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxBigIntCopyAndInverse(&t, &huge, &r), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxBigIntAdd(&t, &r, &huge, &limit), RTXERR_NO_MEMORY);
   EXPECT_EQ(rtxBigIntDivideByInt(&t, &huge, 3, &r, nullptr), RTXERR_NO_MEMORY);
   // None of the refused calls may have touched the result record.
   EXPECT_EQ(r.length, 0u);
   EXPECT_EQ(r.magnitude, nullptr);
}

/* Runs body(context, k) for k = 1, 2, ..., the k-th allocation call failing,
   on a fresh context whose every heap request goes to the failing
   allocator; each run must leak nothing.  Stops after the first run in
   which no call failed, which must come before limit, and returns its k. */
template <class Body>
long eachAllocationFailing(long limit, Body body)
{
   long k = 1;
   for (;; k++) {
      // Set up before the context, so that the allocations of the context itself are counted and
      // can fail too.
      FailAllocScope fa(k);
      ZQCTXT c;
      // When the failing call falls into the setup there is no context to use, so this run skips
      // the body and the next one starts.
      if (rtxInitContext(&c) != 0) continue;
      rtxMemHeapSetFlags(&c, RTMH_USESYSALLOC);
      body(c, k);
      // The context must be freed before the count is checked, since blocks it still holds would
      // look like leaks.
      rtxFreeContext(&c);
      EXPECT_EQ(failAllocOutstanding(), 0) << "allocation " << k;
      // No failure means k has passed the last allocation, so every earlier one has had its turn.
      if (!failAllocFailed()) break;
      if (k >= limit) {
         ADD_FAILURE() << "the run should complete within " << limit << " allocations";
         break;
      }
   }
   return k;
}

/* Every allocation of a scripted run fails in turn: each failing call
   returns RTXERR_NO_MEMORY, leaves the records it would have written valid
   and holding what they held, and nothing leaks. */
TEST(BigInt, FailingAllocation)
{
   // These lengths, 900 digits and 601 bytes, give magnitudes of several hundred bytes.
   const std::string longDec = "-" + std::string(900, '7');
   const std::string longBytes = "\x80" + std::string(600, '\x5a');
   const std::string longerDec = std::string(1800, '3');
   /* Long enough for the block-joining conversion of decimal text. */
   const std::string longestDec = "9" + std::string(3999, '4');
   int totalFailures = 0;
   const long runs = eachAllocationFailing(400, [&](ZQCTXT& c, long k) {
      ZQBigInt a, b, r, q;
      rtxBigIntInit(&a);
      rtxBigIntInit(&b);
      rtxBigIntInit(&r);
      rtxBigIntInit(&q);
      int failures = 0;
      /* Runs one step; on failure checks that the record kept its value. */
      auto step = [&](ZQBigInt* out, auto fn) {
         // Large enough for every old value in the script: the longest is a product of 374 and 601
         // bytes, about 975 bytes.
         ZQOCTET before[2048];
         ZQUINT32 len = out->length;
         ZQINT32 sign = out->sign;
         ASSERT_LE(len, sizeof before);
         if (len) memcpy(before, out->magnitude, len);
         int stat = fn();
         if (stat == 0) {
            expectValid(*out);
            return;
         }
         failures++;
         EXPECT_EQ(stat, RTXERR_NO_MEMORY) << "allocation " << k;
         EXPECT_EQ(out->length, len);
         EXPECT_EQ(out->sign, sign);
         if (len) {
            EXPECT_EQ(memcmp(before, out->magnitude, len), 0) << "allocation " << k;
         }
      };
      step(&a, [&] { return rtxBigIntSetStr(&c, &a, longDec.c_str(), 10); });
      step(&b, [&] {
         return rtxBigIntSetBytes(&c, &b, (const ZQOCTET*)longBytes.data(), longBytes.size());
      });
      step(&r, [&] { return rtxBigIntMultiply(&c, &r, &a, &b); });
      // The result is also an operand, here the first and in the next step the second. A failure
      // must therefore leave an input intact as well.
      step(&r, [&] { return rtxBigIntAdd(&c, &r, &r, &a); });
      step(&r, [&] { return rtxBigIntSubtract(&c, &r, &b, &r); });
      step(&q, [&] { return rtxBigIntFastCopy(&c, &r, &q); });
      step(&q, [&] { ZQINT32 rem; return rtxBigIntDivideByInt(&c, &a, 1000, &q, &rem); });
      step(&a, [&] { return rtxBigIntSetStr(&c, &a, "0x7f", 0); });
      // Skips the minus sign. The sevens that remain are valid octal digits too.
      step(&a, [&] { return rtxBigIntSetStr(&c, &a, longDec.c_str() + 1, 8); });
      /* Growing an owned block: the reallocation fails with the old block
         and value kept. */
      step(&b, [&] { return rtxBigIntSetStr(&c, &b, longerDec.c_str(), 0); });
      step(&b, [&] { return rtxBigIntSetStr(&c, &b, longestDec.c_str(), 0); });
      step(&r, [&] { return rtxBigIntMultiply(&c, &r, &b, &b); });
      // The longest product has about 3322 bytes, or 26576 binary digits. The text thus fits in
      // every radix, and running out of memory is the only failure expected.
      std::vector<char> s(65536);
      for (int radix : { 10, 8, 16, 2 }) {
         int stat = rtxBigIntToString(&c, &r, radix, s.data(), s.size());
         if (stat != 0) {
            failures++;
            EXPECT_EQ(stat, RTXERR_NO_MEMORY);
         }
      }
      step(&q, [&] { return rtxBigIntCopyAndInverse(&c, &r, &q); });
      rtxBigIntFree(&c, &a);
      rtxBigIntFree(&c, &b);
      rtxBigIntFree(&c, &r);
      rtxBigIntFree(&c, &q);
      totalFailures += failures;
   });
   /* Each allocation of the script failed once, and was seen to fail. */
   EXPECT_GT(runs, 10);
   // The last run has no failure, and one more may have hit the setup of the context, where the
   // body does not run. Each of the others must have counted at least one.
   EXPECT_GE(totalFailures, runs - 2);
}

/* A product long enough for the transform (64 KiB operands): each of its
   allocations fails in turn with RTXERR_NO_MEMORY, the result record
   keeping its value and nothing leaking; once none fails it matches the
   product made with the heap's own allocator. */
TEST(BigInt, FailingAllocationLongProduct)
{
   // 131072 hex digits make 65536 bytes. The first digits, 7 and 6, leave the top bit clear, so
   // both operands are positive.
   const std::string hexA = "7" + std::string(131071, 'd');
   const std::string hexB = "6" + std::string(131071, 'f');
   // The operands and the expected product live in a context of their own, outside the failing
   // runs, so they are made once and only read there.
   ZQCTXT ref;
   ASSERT_EQ(rtxInitContext(&ref), 0);
   ZQBigInt a, b, want, old;
   rtxBigIntInit(&a);
   rtxBigIntInit(&b);
   rtxBigIntInit(&want);
   rtxBigIntInit(&old);
   ASSERT_EQ(rtxBigIntSetInt64(&ref, &old, -5), 0);
   ASSERT_EQ(rtxBigIntSetStr(&ref, &a, hexA.c_str(), 16), 0);
   ASSERT_EQ(rtxBigIntSetStr(&ref, &b, hexB.c_str(), 16), 0);
   ASSERT_EQ(rtxBigIntMultiply(&ref, &want, &a, &b), 0);
   int failures = 0;
   eachAllocationFailing(40, [&](ZQCTXT& c, long k) {
      ZQBigInt r;
      rtxBigIntInit(&r);
      // This setter allocates too and can be the call that fails. The result then holds no value
      // worth comparing, so the product is skipped.
      if (rtxBigIntSetInt64(&c, &r, -5) == 0) {
         const int stat = rtxBigIntMultiply(&c, &r, &a, &b);
         if (stat == 0) {
            EXPECT_EQ(rtxBigIntCompare(&r, &want), 0);
         }
         else {
            failures++;
            EXPECT_EQ(stat, RTXERR_NO_MEMORY) << "allocation " << k;
            EXPECT_EQ(rtxBigIntCompare(&r, &old), 0);
         }
      }
      rtxBigIntFree(&c, &r);
   });
   /* The work space, the transform's three blocks, the result. */
   EXPECT_GE(failures, 5);
   rtxBigIntFree(&ref, &a);
   rtxBigIntFree(&ref, &b);
   rtxBigIntFree(&ref, &want);
   rtxBigIntFree(&ref, &old);
   rtxFreeContext(&ref);
}

/* A codec's use: one context across many messages with rtxMemReset
   between them, each decoding INTEGER contents, turning them to decimal
   and back and encoding them again. */
TEST(BigInt, MessagesOnOneContext)
{
   TestCtxt t;
   for (int msg = 0; msg < 50; msg++) {
      std::string bytes;
      // Even messages start with a byte from 0 to 48 and are positive. Odd ones start with 0x81 to
      // 0xB1, so the top bit is set and the value is negative.
      bytes += (char)(msg % 2 ? 0x80 + msg : msg);
      for (int i = 0; i < msg * 7; i++) bytes += (char)(i * 31 + msg);
      ZQBigInt v, w;
      rtxBigIntInit(&v);
      rtxBigIntInit(&w);
      ASSERT_EQ(rtxBigIntSetBytes(&t, &v, (const ZQOCTET*)bytes.data(), bytes.size()), 0);
      std::string dec = text(&t, &v);
      ASSERT_EQ(rtxBigIntSetStr(&t, &w, dec.c_str(), 10), 0);
      EXPECT_EQ(rtxBigIntCompare(&v, &w), 0);
      // One byte more than the input, so the encoder is not held to an exact fit.
      std::vector<ZQOCTET> out(bytes.size() + 1);
      int n = rtxBigIntGetData(&t, &w, out.data(), out.size());
      ASSERT_GT(n, 0);
      /* The shortest form: the input less redundant sign bytes. */
      EXPECT_EQ(bytes.substr(bytes.size() - (size_t)n), std::string((char*)out.data(), (size_t)n));
      // Releases the memory of both records at once without freeing them singly. Their pointers
      // are stale after this, and the next round starts with new records.
      rtxMemReset(&t);
      EXPECT_TRUE(rtxMemHeapIsEmpty(&t));
   }
}

/* Contexts on separate threads share nothing. */
TEST(BigInt, ContextsOnThreads)
{
   std::vector<std::thread> threads;
   // Each thread writes only its own int, so no lock is needed.
   std::vector<int> bad(4, 0);
   for (int th = 0; th < 4; th++) {
      // The index is copied because the loop goes on changing it. The vector is shared by
      // reference and outlives the threads, which are joined before the test ends.
      threads.emplace_back([th, &bad] {
         ZQCTXT c;
         if (rtxInitContext(&c) != 0) {
            bad[th]++;
            return;
         }
         for (int i = 0; i < 200; i++) {
            // The first digit differs by thread and the length runs from 1 to 60 digits, so values
            // leaking between threads would show up in the text.
            std::string s = std::to_string(th + 1) + std::string((size_t)(i % 60), '3');
            ZQBigInt v, sq;
            rtxBigIntInit(&v);
            rtxBigIntInit(&sq);
            char out[400];
            // Stops at the first failing call. The square is divided by 1 in place with no
            // remainder asked for, and then the original value must still print as the text it
            // came from.
            if (rtxBigIntSetStr(&c, &v, s.c_str(), 10) != 0 ||
                rtxBigIntMultiply(&c, &sq, &v, &v) != 0 ||
                rtxBigIntDivideByInt(&c, &sq, 1, &sq, nullptr) != 0 ||
                rtxBigIntToString(&c, &v, 10, out, sizeof out) != 0 || s != out)
               bad[th]++;
            rtxBigIntFree(&c, &v);
            rtxBigIntFree(&c, &sq);
         }
         rtxFreeContext(&c);
      });
   }
   // All threads must have finished before the counters are read.
   for (auto& th : threads) th.join();
   for (int th = 0; th < 4; th++) EXPECT_EQ(bad[th], 0) << "thread " << th;
}
