/*
 * test_bigint_gmp.cpp - big integers against GMP: random values of 0 to
 * 600 bytes of both signs, set from decimal and hex text and from bytes,
 * written in every radix and as bytes, compared, added, subtracted,
 * multiplied and divided by random machine integers.
 *
 * Built with GMP where the build finds it (ZQRT_HAVE_GMP); skipped
 * otherwise.  The seed is fixed and printed with every failure.
 */
#include <gtest/gtest.h>

#include "rtx.h"
#include "scopedCtxt.h"

#include <memory>
#include <random>
#include <string.h>
#include <string>
#include <vector>

#ifdef ZQRT_HAVE_GMP
#include <gmp.h>

namespace {

const unsigned kSeed = 20261223;
#if defined(__arm__)
const int kValues = 1000;  /* under the emulator */
#else
const int kValues = 3000;
#endif

struct Mpz {
   mpz_t v;
   Mpz() { mpz_init(v); }
   ~Mpz() { mpz_clear(v); }
   Mpz(const Mpz&) = delete;
   Mpz& operator=(const Mpz&) = delete;
   operator mpz_ptr() { return v; }
};

std::string str(mpz_srcptr v, int base)
{
   std::vector<char> buf(mpz_sizeinbase(v, base) + 3);
   mpz_get_str(buf.data(), base, v);
   return buf.data();
}

/* Our record's value, read from its sign and magnitude. */
void toMpz(const ZQBigInt& b, mpz_ptr out)
{
   mpz_import(out, b.length, 1, 1, 1, 0, b.magnitude);
   if (b.sign < 0) mpz_neg(out, out);
}

/* The shortest two's-complement length of v, and v as that many bytes
   taken unsigned (v + 2^(8n) for a negative v). */
size_t twosComplement(mpz_srcptr v, mpz_ptr image)
{
   size_t n = 1;
   Mpz lo, hi;
   for (;; n++) {
      mpz_set_ui(hi, 1);
      mpz_mul_2exp(hi, hi, 8 * n - 1);
      mpz_neg(lo, hi);
      if (mpz_cmp(v, lo) >= 0 && mpz_cmp(v, hi) < 0) break;
   }
   mpz_set(image, v);
   if (mpz_sgn(v) < 0) {
      Mpz m;
      mpz_set_ui(m, 1);
      mpz_mul_2exp(m, m, 8 * n);
      mpz_add(image, image, m);
   }
   return n;
}

std::string padLeft(const std::string& s, size_t n, char c)
{
   return s.size() >= n ? s : std::string(n - s.size(), c) + s;
}

std::string ours(ZQCTXT* pctxt, const ZQBigInt* b, int radix)
{
   std::vector<char> buf((size_t)rtxBigIntGetDataLen(b) * 8 + 16);
   int stat = rtxBigIntToString(pctxt, b, radix, buf.data(), buf.size());
   return stat == 0 ? std::string(buf.data()) : "<" + std::to_string(stat) + ">";
}

struct Value {
   ZQBigInt b;
   Mpz m;
};

}  // namespace

TEST(BigIntGmp, RandomValues)
{
   Ctxt c;
   std::mt19937_64 rng(kSeed);
   Value prev;
   rtxBigIntInit(&prev.b);
   for (int it = 0; it < kValues; it++) {
      SCOPED_TRACE("seed " + std::to_string(kSeed) + " value " + std::to_string(it));
      /* Lengths: mostly short (the codec case), some up to 600 bytes. */
      size_t len = (rng() % 3 == 0) ? rng() % 601 : rng() % 20;
      std::vector<unsigned char> mag(len);
      for (auto& x : mag) x = (unsigned char)rng();
      if (len > 0 && rng() % 4 == 0) mag[0] = (rng() % 2) ? 0x80 : 0xFF;
      Value cur;
      mpz_import(cur.m, len, 1, 1, 1, 0, mag.data());
      if (rng() % 2) mpz_neg(cur.m, cur.m);
      const std::string dec = str(cur.m, 10);

      /* From decimal text. */
      rtxBigIntInit(&cur.b);
      ASSERT_EQ(rtxBigIntSetStr(&c, &cur.b, dec.c_str(), 10), 0);
      Mpz back;
      toMpz(cur.b, back);
      ASSERT_EQ(mpz_cmp(back, cur.m), 0) << dec;
      ASSERT_EQ(cur.b.sign, mpz_sgn(cur.m.v));
      if (cur.b.length > 0) {
         ASSERT_NE(cur.b.magnitude[0], 0);
      }

      /* Text in every radix and the data bytes. */
      Mpz image;
      size_t n = twosComplement(cur.m, image);
      ASSERT_EQ(rtxBigIntGetDataLen(&cur.b), (int)n);
      EXPECT_EQ(ours(&c, &cur.b, 10), dec);
      const std::string hex = padLeft(str(image, 16), 2 * n, '0');
      EXPECT_EQ(ours(&c, &cur.b, 16), hex);
      EXPECT_EQ(ours(&c, &cur.b, 2), padLeft(str(image, 2), 8 * n, '0'));
      std::string oct = str(mpz_sgn(cur.m.v) < 0 ? (mpz_srcptr)image : (mpz_srcptr)cur.m, 8);
      if (oct.size() % 2) oct = "0" + oct;
      EXPECT_EQ(ours(&c, &cur.b, 8), oct);
      std::vector<ZQOCTET> data(n), want(n, 0);
      ASSERT_EQ(rtxBigIntGetData(&c, &cur.b, data.data(), n), (int)n);
      if (mpz_sgn(image.v) != 0) {
         size_t cnt = (mpz_sizeinbase(image, 2) + 7) / 8;
         mpz_export(want.data() + n - cnt, nullptr, 1, 1, 1, 0, image);
      }
      EXPECT_EQ(data, want);

      /* From hex text (two's complement), prefixed hex and bytes. */
      Value h;
      rtxBigIntInit(&h.b);
      ASSERT_EQ(rtxBigIntSetStr(&c, &h.b, hex.c_str(), 16), 0);
      EXPECT_EQ(rtxBigIntCompare(&h.b, &cur.b), 0) << hex;
      ASSERT_EQ(rtxBigIntSetBytes(&c, &h.b, data.data(), n), 0);
      EXPECT_EQ(rtxBigIntCompare(&h.b, &cur.b), 0);
      if (mpz_sgn(cur.m.v) >= 0) {
         std::string px = "0x0" + str(cur.m, 16);
         ASSERT_EQ(rtxBigIntSetStr(&c, &h.b, px.c_str(), 0), 0);
         EXPECT_EQ(rtxBigIntCompare(&h.b, &cur.b), 0) << px;
      }

      /* Against the previous value. */
      EXPECT_EQ(rtxBigIntCompare(&cur.b, &prev.b), (mpz_cmp(cur.m, prev.m) > 0) - (mpz_cmp(cur.m, prev.m) < 0));
      Value r;
      rtxBigIntInit(&r.b);
      ASSERT_EQ(rtxBigIntAdd(&c, &r.b, &cur.b, &prev.b), 0);
      mpz_add(r.m, cur.m, prev.m);
      toMpz(r.b, back);
      EXPECT_EQ(mpz_cmp(back, r.m), 0) << "add";
      ASSERT_EQ(rtxBigIntSubtract(&c, &r.b, &cur.b, &prev.b), 0);
      mpz_sub(r.m, cur.m, prev.m);
      toMpz(r.b, back);
      EXPECT_EQ(mpz_cmp(back, r.m), 0) << "subtract";
      EXPECT_EQ(r.b.sign, mpz_sgn(r.m.v));
      ASSERT_EQ(rtxBigIntMultiply(&c, &r.b, &cur.b, &prev.b), 0);
      mpz_mul(r.m, cur.m, prev.m);
      toMpz(r.b, back);
      EXPECT_EQ(mpz_cmp(back, r.m), 0) << "multiply";
      if (r.b.length > 0) {
         EXPECT_NE(r.b.magnitude[0], 0);
      }

      /* Divided by a random machine integer of either sign. */
      ZQINT32 d = (ZQINT32)(rng() >> (33 + rng() % 31));
      if (d == 0) d = 1;
      if (rng() % 4 == 0) d = -d;
      ZQINT32 rem = -1;
      ASSERT_EQ(rtxBigIntDivideByInt(&c, &cur.b, d, &r.b, &rem), 0);
      Mpz q, mr, a;
      mpz_abs(a, cur.m);
      unsigned long ud = (unsigned long)(d < 0 ? -(ZQINT64)d : d);
      mpz_tdiv_qr_ui(q, mr, a, ud);
      if ((mpz_sgn(cur.m.v) < 0) != (d < 0)) mpz_neg(q, q);
      toMpz(r.b, back);
      EXPECT_EQ(mpz_cmp(back, q), 0) << "divide by " << d;
      EXPECT_EQ(r.b.sign, mpz_sgn(q.v));
      EXPECT_EQ((unsigned long)rem, mpz_get_ui(mr)) << "divide by " << d;

      rtxBigIntFree(&c, &r.b);
      rtxBigIntFree(&c, &h.b);
      rtxBigIntFree(&c, &prev.b);
      prev.b = cur.b;
      mpz_set(prev.m, cur.m);
   }
   rtxBigIntFree(&c, &prev.b);
}

/* rtxBigIntDigitsNum bounds the text of every value at every magnitude
   length from 1 to 20000 bytes: the longest texts of a length L are those
   of +-(256^L - 1) (the most decimal digits, and for a negative value a
   two's complement one byte longer with its top byte 0xFF).  Their lengths
   come from GMP: decimal digits by powers of ten kept beside 256^L, octal
   digits of the two's-complement image.  At a few lengths the text itself
   is written into a buffer of DigitsNum + 1 bytes and compared. */
TEST(BigIntGmp, DigitsNumBoundsEveryLength)
{
   Ctxt c;
   const size_t kMaxLen = 20000;
   Mpz p256, p10, v, image;
   mpz_set_ui(p256, 1);
   mpz_set_ui(p10, 1);
   size_t decDigits = 0;  /* digits of 256^L - 1: the least k with 10^k > it */
   std::vector<ZQOCTET> ff(kMaxLen, 0xFF);
   for (size_t len = 1; len <= kMaxLen; len++) {
      mpz_mul_2exp(p256, p256, 8);
      while (mpz_cmp(p10, p256) < 0) {
         mpz_mul_ui(p10, p10, 10);
         decDigits++;
      }
      mpz_sub_ui(v, p256, 1);
      for (int sign : { 1, -1 }) {
         ZQBigInt b = { (ZQUINT32)len, ff.data(), sign, (ZQUINT32)len, 0 };
         /* Octal of the magnitude, or of 2^(8(L+1)) - (256^L - 1). */
         if (sign > 0) {
            mpz_set(image, v);
         }
         else {
            mpz_mul_2exp(image, p256, 8);
            mpz_sub(image, image, v);
         }
         size_t oct = mpz_sizeinbase(image, 8);
         oct += oct % 2;
         const size_t dec = decDigits + (sign < 0 ? 1 : 0);
         ASSERT_GE((size_t)rtxBigIntDigitsNum(&b, 10), dec) << "length " << len << " sign " << sign;
         ASSERT_GE((size_t)rtxBigIntDigitsNum(&b, 8), oct) << "length " << len << " sign " << sign;
         if (len % 1999 == 0 || len == 1749 || len == 9879) {
            Mpz m;
            mpz_set(m, v);
            if (sign < 0) mpz_neg(m, m);
            for (int radix : { 10, 8, 16, 2 }) {
               std::vector<char> text((size_t)rtxBigIntDigitsNum(&b, radix) + 1);
               ASSERT_EQ(rtxBigIntToString(&c, &b, radix, text.data(), text.size()), 0)
                  << "length " << len << " sign " << sign << " radix " << radix;
               if (radix == 10) {
                  EXPECT_EQ(std::string(text.data()), str(m, 10)) << len;
               }
               if (radix == 8) {
                  EXPECT_EQ(strlen(text.data()), oct) << len;
               }
            }
         }
      }
   }
}

/* Long decimal text both ways against GMP, at lengths where the
   conversion joins blocks over many levels: random values, and values
   whose limbs or chunks are all at their extremes (10^k - 1, 10^k,
   2^k - 1, 2^k), where the carries and borrows of the joins run longest. */
TEST(BigIntGmp, LongDecimalText)
{
   Ctxt c;
   std::mt19937_64 rng(kSeed + 1);
   std::vector<std::pair<std::string, Mpz*>> cases;
   std::vector<std::unique_ptr<Mpz>> keep;
   auto add = [&](const char* what) {
      keep.emplace_back(new Mpz);
      cases.emplace_back(what, keep.back().get());
      return (mpz_ptr)*keep.back();
   };
#if defined(__arm__)
   const int kRandom = 4;
#else
   const int kRandom = 16;
#endif
   for (int i = 0; i < kRandom; i++) {
      size_t len = 1 + rng() % 40000;
      std::vector<unsigned char> mag(len);
      for (auto& x : mag) x = (unsigned char)rng();
      mpz_ptr v = add("random");
      mpz_import(v, len, 1, 1, 1, 0, mag.data());
      if (rng() % 2) mpz_neg(v, v);
   }
   for (unsigned long k : { 1000ul, 4567ul, 29999ul, 100000ul }) {
      mpz_ptr v = add("10^k - 1");
      mpz_ui_pow_ui(v, 10, k);
      mpz_set(add("10^k"), v);
      mpz_sub_ui(v, v, 1);
   }
   for (unsigned long k : { 2048ul, 9000ul, 65536ul, 300000ul }) {
      mpz_ptr v = add("2^k - 1");
      mpz_setbit(v, k);
      mpz_set(add("2^k"), v);
      mpz_sub_ui(v, v, 1);
      mpz_neg(v, v);
   }
   for (auto& cs : cases) {
      mpz_ptr want = *cs.second;
      const std::string dec = str(want, 10);
      SCOPED_TRACE(cs.first + ", " + std::to_string(dec.size()) + " characters");
      ZQBigInt b;
      rtxBigIntInit(&b);
      ASSERT_EQ(rtxBigIntSetStr(&c, &b, dec.c_str(), 10), 0);
      Mpz back;
      toMpz(b, back);
      EXPECT_EQ(mpz_cmp(back, want), 0);
      EXPECT_EQ(ours(&c, &b, 10), dec);
      rtxBigIntFree(&c, &b);
   }
}

#else

TEST(BigIntGmp, RandomValues)
{
   GTEST_SKIP() << "GMP was not found at build time";
}

#endif
