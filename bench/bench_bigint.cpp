/*
 * bench_bigint.cpp - big integers of 64 to 4096 bits beside GMP: decimal
 * and hex text to value and back, two's-complement bytes to value and
 * back, multiplication and addition; decimal text both ways also at about
 * 10,000, 30,000 and 100,000 digits, to show how the conversion grows.
 *
 * Both sides write into records kept across calls (ours on a context
 * heap, GMP's mpz_t), as a codec decoding many values would.  GMP has no
 * two's-complement form: its side imports or exports the magnitude and
 * adds or subtracts 2^(8n) for a negative value.
 */
// bench-peers: gmp
#include "benchSideBySide.h"
#include "rtx.h"

#include <random>
#include <string>
#include <vector>

#ifdef ZQRT_HAVE_GMP
#include <gmp.h>
#endif

namespace {

const int kBatch = 64;

struct Fixture {
   ZQCTXT ctxt;
   ZQBigInt a, b, r;
   std::string dec, hex;
   std::vector<ZQOCTET> bytes;  /* two's complement of -a */
   std::vector<char> text;
   std::vector<ZQOCTET> out;
#ifdef ZQRT_HAVE_GMP
   mpz_t ga, gb, gr, pow;
#endif
   explicit Fixture(int bits)
   {
      rtxInitContext(&ctxt);
      rtxBigIntInit(&a);
      rtxBigIntInit(&b);
      rtxBigIntInit(&r);
      std::mt19937_64 rng((unsigned)bits);
      std::vector<ZQOCTET> mag((size_t)bits / 8);
      auto fill = [&](ZQBigInt* v) {
         for (auto& x : mag) x = (ZQOCTET)rng();
         mag[0] |= 0x80;  /* exactly 'bits' bits; positive with a 0 byte in front */
         std::vector<ZQOCTET> pos(mag.size() + 1, 0);
         std::copy(mag.begin(), mag.end(), pos.begin() + 1);
         rtxBigIntSetBytes(&ctxt, v, pos.data(), pos.size());
      };
      fill(&a);
      fill(&b);
      text.resize((size_t)bits + 16);
      rtxBigIntToString(&ctxt, &a, 10, text.data(), text.size());
      dec = text.data();
      rtxBigIntToString(&ctxt, &a, 16, text.data(), text.size());
      hex = text.data();
      /* -a as two's-complement bytes. */
      ZQBigInt neg;
      rtxBigIntInit(&neg);
      rtxBigIntCopy(&ctxt, &a, &neg);
      neg.sign = -1;
      bytes.resize((size_t)rtxBigIntGetDataLen(&neg));
      rtxBigIntGetData(&ctxt, &neg, bytes.data(), bytes.size());
      out.resize(bytes.size() + 8);
#ifdef ZQRT_HAVE_GMP
      mpz_inits(ga, gb, gr, pow, nullptr);
      mpz_import(ga, a.length, 1, 1, 1, 0, a.magnitude);
      mpz_import(gb, b.length, 1, 1, 1, 0, b.magnitude);
      mpz_setbit(pow, 8 * bytes.size());
#endif
   }
   ~Fixture()
   {
#ifdef ZQRT_HAVE_GMP
      mpz_clears(ga, gb, gr, pow, nullptr);
#endif
      rtxFreeContext(&ctxt);
   }
};

/* Calls per timed batch: fewer for the long values. */
int batchFor(int bits) { return bits > 20000 ? 1 : kBatch; }

void TextToValue(benchmark::State& state, int radix)
{
   Fixture f((int)state.range(0));
   const std::string& text = radix == 16 ? f.hex : f.dec;
   sideBySide(state, batchFor((int)state.range(0)),
      [&] { rtxBigIntSetStr(&f.ctxt, &f.r, text.c_str(), radix); },
      [&] {
#ifdef ZQRT_HAVE_GMP
         mpz_set_str(f.gr, text.c_str(), radix);
#endif
      });
}

void ValueToText(benchmark::State& state, int radix)
{
   Fixture f((int)state.range(0));
   sideBySide(state, batchFor((int)state.range(0)),
      [&] {
         rtxBigIntToString(&f.ctxt, &f.a, radix, f.text.data(), f.text.size());
         benchmark::DoNotOptimize(f.text.data());
      },
      [&] {
#ifdef ZQRT_HAVE_GMP
         mpz_get_str(f.text.data(), radix, f.ga);
         benchmark::DoNotOptimize(f.text.data());
#endif
      });
}

void DecimalToValue(benchmark::State& state) { TextToValue(state, 10); }
void ValueToDecimal(benchmark::State& state) { ValueToText(state, 10); }
void HexToValue(benchmark::State& state) { TextToValue(state, 16); }
void ValueToHex(benchmark::State& state) { ValueToText(state, 16); }

void BytesToValue(benchmark::State& state)
{
   Fixture f((int)state.range(0));
   sideBySide(state, kBatch,
      [&] { rtxBigIntSetBytes(&f.ctxt, &f.r, f.bytes.data(), f.bytes.size()); },
      [&] {
#ifdef ZQRT_HAVE_GMP
         mpz_import(f.gr, f.bytes.size(), 1, 1, 1, 0, f.bytes.data());
         if (f.bytes[0] & 0x80) mpz_sub(f.gr, f.gr, f.pow);
#endif
      });
}

void ValueToBytes(benchmark::State& state)
{
   Fixture f((int)state.range(0));
   ZQBigInt neg;
   rtxBigIntInit(&neg);
   rtxBigIntSetBytes(&f.ctxt, &neg, f.bytes.data(), f.bytes.size());
#ifdef ZQRT_HAVE_GMP
   mpz_t gneg, tmp;
   mpz_inits(gneg, tmp, nullptr);
   mpz_neg(gneg, f.ga);
#endif
   sideBySide(state, kBatch,
      [&] {
         rtxBigIntGetData(&f.ctxt, &neg, f.out.data(), f.out.size());
         benchmark::DoNotOptimize(f.out.data());
      },
      [&] {
#ifdef ZQRT_HAVE_GMP
         /* The shortest form's length, then the magnitude of v + 2^(8n). */
         size_t n = (mpz_sizeinbase(gneg, 2) + 8) / 8;
         mpz_add(tmp, gneg, f.pow);
         size_t count;
         mpz_export(f.out.data(), &count, 1, 1, 1, 0, tmp);
         benchmark::DoNotOptimize(n);
         benchmark::DoNotOptimize(f.out.data());
#endif
      });
#ifdef ZQRT_HAVE_GMP
   mpz_clears(gneg, tmp, nullptr);
#endif
}

void Multiply(benchmark::State& state)
{
   Fixture f((int)state.range(0));
   sideBySide(state, kBatch,
      [&] { rtxBigIntMultiply(&f.ctxt, &f.r, &f.a, &f.b); },
      [&] {
#ifdef ZQRT_HAVE_GMP
         mpz_mul(f.gr, f.ga, f.gb);
#endif
      });
}

void Add(benchmark::State& state)
{
   Fixture f((int)state.range(0));
   sideBySide(state, kBatch,
      [&] { rtxBigIntAdd(&f.ctxt, &f.r, &f.a, &f.b); },
      [&] {
#ifdef ZQRT_HAVE_GMP
         mpz_add(f.gr, f.ga, f.gb);
#endif
      });
}

}  // namespace

/* 33220, 99658 and 332193 bits: about 10,000, 30,000 and 100,000 digits. */
BENCHMARK(DecimalToValue)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096)
   ->Arg(33220)->Arg(99658)->Arg(332193);
BENCHMARK(ValueToDecimal)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096)
   ->Arg(33220)->Arg(99658)->Arg(332193);
BENCHMARK(HexToValue)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096);
BENCHMARK(ValueToHex)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096);
BENCHMARK(BytesToValue)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096);
BENCHMARK(ValueToBytes)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096);
BENCHMARK(Multiply)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096);
BENCHMARK(Add)->Arg(64)->Arg(256)->Arg(2048)->Arg(4096);

BENCHMARK_MAIN();
