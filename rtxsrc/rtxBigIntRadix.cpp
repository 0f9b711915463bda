/*
 * rtxBigIntRadix.cpp - internal: long decimal text to limbs and back in
 * subquadratic time.
 *
 * Both directions are one base conversion, run bottom-up.  The source
 * limbs (decimal chunks of kDecChunk digits for text, binary limbs for a
 * value) are cut into blocks of a few dozen limbs; each is converted the
 * quadratic way (Horner's rule, or repeated division by the chunk base),
 * which is fastest at that size.  Then pairs of neighbouring blocks are
 * joined, level by level: joined = high * Q_k + low, where Q_k is the
 * source base raised to the limbs of a level-k block, held in the target
 * base (Q_0 the base itself converted and squared, Q_k+1 = Q_k squared).
 * A level-k block always has fewer limbs than Q_k, so every block of a
 * level sits in a slot of that many limbs.  The joins multiply over a
 * base policy: the binary base 2^kLimbBits for text to value, the chunk
 * base 10^kDecChunk for value to text, so the decimal side divides only in
 * its first blocks.  A product takes Karatsuba's method, or a number-
 * theoretic transform (rtxBigIntNtt) over small pieces of the limbs with
 * the carries run in the base, whichever a cost estimate finds cheaper:
 * the transform from some thousands of limbs on (fewer in base 10^k and on
 * 32-bit ABIs, where Karatsuba's method costs more).
 *
 * Cost: the conversion makes about log2(n / kBlock) levels of joins, each
 * some three products of half the value's size in all: O(n log^2 n) once
 * the joins are long enough for the transform, O(n^1.585) below.  Work
 * space from the context heap of some 20 times the value's size (slots
 * rounded up to powers of two, the powers, the Karatsuba scratch), and
 * for a transform product some 45 bytes for each piece of the product
 * (the pieces, the coefficients, four residues for each point).
 */
#include "rtxBigIntPriv.h"

using namespace zqrt_bigint;

namespace {

/* The weights of a transform step against a basecase limb product in
   each base (nttCost), from timing both ways on balanced and 4:1
   operands of 256 to 25,600 limbs: on x86-64, and for 32-bit limbs on ARM
   (under qemu). */
#if defined(__SIZEOF_INT128__)
const size_t kNttWeightBin = 710, kNttWeightDec = 620;
#else
const size_t kNttWeightBin = 830, kNttWeightDec = 1330;
#endif

/* ---- the two bases ---- */

struct BinBase {
   static const size_t kKaratsuba = 24, kNttMin = 256, kNttWeight = kNttWeightBin;
   static inline Limb add(Limb a, Limb b, Limb& carry)
   {
      DLimb t = (DLimb)a + b + carry;
      carry = (Limb)(t >> kLimbBits);
      return (Limb)t;
   }
   static inline Limb sub(Limb a, Limb b, Limb& borrow)
   {
      DLimb t = (DLimb)a - b - borrow;
      borrow = (Limb)(t >> kLimbBits) & 1;
      return (Limb)t;
   }
   /* a * b + c + d, low limb returned, high limb in *hi (never overflows:
      (B-1)^2 + 2(B-1) < B^2). */
   static inline Limb mulAdd(Limb a, Limb b, Limb c, Limb d, Limb* hi)
   {
      DLimb t = (DLimb)a * b + c + d;
      *hi = (Limb)(t >> kLimbBits);
      return (Limb)t;
   }
   /* The low limb of the column sum over * B^2 + acc; the rest carries. */
   static inline Limb column(Limb over, DLimb acc, DLimb* carry)
   {
      *carry = (acc >> kLimbBits) | ((DLimb)over << kLimbBits);
      return (Limb)acc;
   }

   /* Transform pieces: 16 bits each. */
   static const unsigned kPieceBits = 16, kPerLimb = kLimbBits / kPieceBits;
   static const ZQUINT32 kPieceMax = 0xFFFF;
   static ZQUINT64 piecesFor(size_t n) { return (ZQUINT64)n * kPerLimb; }
   /* The n limbs at a as pieces at out; returns the count without leading
      zero pieces. */
   static size_t toPieces(const Limb* a, size_t n, ZQUINT32* out)
   {
      size_t np = 0;
      for (size_t i = 0; i < n; i++)
         for (unsigned k = 0; k < kPerLimb; k++)
            out[np++] = (ZQUINT32)(a[i] >> (k * kPieceBits)) & kPieceMax;
      while (np > 0 && out[np - 1] == 0) np--;
      return np;
   }
   /* r[0..nr) = the sum of c[i] 2^(16 i) for a sum below B^nr.  Each
      c[i] < 2^55 and the carry stays below 2^40, so their sum fits. */
   static void fromCoefficients(const ZQUINT64* c, size_t nc, Limb* r, size_t nr)
   {
      ZQUINT64 carry = 0;
      size_t ci = 0;
      for (size_t i = 0; i < nr; i++) {
         Limb v = 0;
         for (unsigned k = 0; k < kPerLimb; k++, ci++) {
            if (ci < nc) carry += c[ci];
            v |= (Limb)(carry & kPieceMax) << (k * kPieceBits);
            carry >>= kPieceBits;
         }
         r[i] = v;
      }
   }
};

/* Digits below D in single limbs: a + carry <= D and D - b fit a limb
   (a + b may not: 2 * 10^19 is above 2^64). */
struct DecBase {
   static const size_t kKaratsuba = 64, kNttMin = 256, kNttWeight = kNttWeightDec;
   static inline Limb add(Limb a, Limb b, Limb& carry)
   {
      const Limb s = a + carry, nb = kDecBase - b;
      carry = s >= nb;
      return carry ? s - nb : s + b;
   }
   static inline Limb sub(Limb a, Limb b, Limb& borrow)
   {
      const Limb d = b + borrow;
      borrow = a < d;
      return borrow ? a + (kDecBase - d) : a - d;
   }
   /* The column sum mod D; the quotient carries.  A column of n products
      with its carry stays below (n + 1) D^2, so over < D and the
      quotient, below (n + 1) D, fits two limbs. */
   static inline Limb column(Limb over, DLimb acc, DLimb* carry)
   {
      Limb rem = over;
      Limb q1 = rtxiDivDecBase(rem, (Limb)(acc >> kLimbBits), &rem);
      Limb q0 = rtxiDivDecBase(rem, (Limb)acc, &rem);
      *carry = ((DLimb)q1 << kLimbBits) | q0;
      return rem;
   }

   /* Transform pieces: 5 decimal digits each, cut from the digit string
      of the chunks (kDecChunk digits a chunk) regardless of where the
      chunks begin. */
   static const unsigned kPieceDigits = 5;
   static const ZQUINT32 kPieceMax = 99999;
   static ZQUINT64 piecesFor(size_t n)
   {
      return ((ZQUINT64)n * kDecChunk + kPieceDigits - 1) / kPieceDigits;
   }
   /* The n chunks at a as pieces at out; returns the count without
      leading zero pieces. */
   static size_t toPieces(const Limb* a, size_t n, ZQUINT32* out)
   {
      size_t np = 0;
      ZQUINT32 acc = 0;
      unsigned have = 0;
      for (size_t i = 0; i < n; i++) {
         Limb v = a[i];
         for (unsigned left = kDecChunk; left > 0;) {
            const unsigned take = kPieceDigits - have < left ? kPieceDigits - have : left;
            Limb low;
            v = divPow10(v, take, &low);
            acc += (ZQUINT32)low * kPow10[have];
            have += take;
            left -= take;
            if (have == kPieceDigits) {
               out[np++] = acc;
               acc = 0;
               have = 0;
            }
         }
      }
      if (have > 0) out[np++] = acc;
      while (np > 0 && out[np - 1] == 0) np--;
      return np;
   }
   /* r[0..nr) = the sum of c[i] 10^(5 i) for a sum below D^nr: the
      carries run in base 10^5, and the pieces so made are regrouped into
      chunks. */
   static void fromCoefficients(const ZQUINT64* c, size_t nc, Limb* r, size_t nr)
   {
      ZQUINT64 carry = 0;
      size_t ci = 0;
      ZQUINT32 piece = 0;
      unsigned left = 0; /* digits of piece not yet taken */
      for (size_t i = 0; i < nr; i++) {
         Limb v = 0, scale = 1;
         for (unsigned have = 0; have < kDecChunk;) {
            if (left == 0) {
               if (ci < nc) carry += c[ci];
               ci++;
               carry = div1e5(carry, &piece);
               left = kPieceDigits;
            }
            const unsigned take = left < kDecChunk - have ? left : kDecChunk - have;
            ZQUINT32 low;
            piece = divPow10(piece, take, &low);
            v += (Limb)low * scale;
            scale *= kPow10[take];
            left -= take;
            have += take;
         }
         r[i] = v;
      }
   }

private:
   static const ZQUINT32 kPow10[kPieceDigits + 1];
   /* x / 10^k, *low = x mod 10^k for k from 1 to kPieceDigits, each by a
      constant divisor, which the compiler multiplies by its reciprocal. */
   template <typename T> static inline T divPow10(T x, unsigned k, T* low)
   {
      switch (k) {
      case 1: *low = x % 10; return x / 10;
      case 2: *low = x % 100; return x / 100;
      case 3: *low = x % 1000; return x / 1000;
      case 4: *low = x % 10000; return x / 10000;
      default: *low = x % 100000; return x / 100000;
      }
   }
   /* x / 10^5 and *rem = x mod 10^5 for x below 2^63.  Without a double
      64-bit word the compiler divides by a library call; so the quotient
      is the high half of x m, m = ceil(2^80 / 10^5), shifted by 16 (exact
      as x (m 10^5 - 2^80) < 2^80), the high half made of four 32 x 32-bit
      products. */
   static inline ZQUINT64 div1e5(ZQUINT64 x, ZQUINT32* rem)
   {
#if defined(__SIZEOF_INT128__)
      const ZQUINT64 q = x / 100000;
#else
      const ZQUINT64 m = 12089258196146291748ull;
      const ZQUINT64 x0 = (ZQUINT32)x, x1 = x >> 32, m0 = (ZQUINT32)m, m1 = m >> 32;
      const ZQUINT64 lo = x0 * m0, mid1 = x1 * m0, mid2 = x0 * m1;
      const ZQUINT64 t = (lo >> 32) + (ZQUINT32)mid1 + (ZQUINT32)mid2;
      const ZQUINT64 q = (x1 * m1 + (mid1 >> 32) + (mid2 >> 32) + (t >> 32)) >> 16;
#endif
      *rem = (ZQUINT32)(x - q * 100000);
      return q;
   }
};

const ZQUINT32 DecBase::kPow10[DecBase::kPieceDigits + 1] = { 1, 10, 100, 1000, 10000, 100000 };

/* ---- limb-vector arithmetic over a base ---- */

inline size_t trimmed(const Limb* a, size_t n)
{
   while (n > 0 && a[n - 1] == 0) n--;
   return n;
}

/* r[0..n) = a + b (n limbs each); returns the carry out. */
template <class B> Limb addN(Limb* r, const Limb* a, const Limb* b, size_t n)
{
   Limb c = 0;
   for (size_t i = 0; i < n; i++) r[i] = B::add(a[i], b[i], c);
   return c;
}

/* r[0..nr) = r op a[0..na) for na <= nr, op the base's add or sub with
   its carry or borrow run on through r; returns the carry out of r. */
template <Limb (*op)(Limb, Limb, Limb&)>
Limb applyInto(Limb* r, size_t nr, const Limb* a, size_t na)
{
   Limb c = 0;
   size_t i = 0;
   for (; i < na; i++) r[i] = op(r[i], a[i], c);
   for (; c != 0 && i < nr; i++) r[i] = op(r[i], 0, c);
   return c;
}

template <class B> Limb addInto(Limb* r, size_t nr, const Limb* a, size_t na)
{
   return applyInto<B::add>(r, nr, a, na);
}

/* r >= a. */
template <class B> void subInto(Limb* r, size_t nr, const Limb* a, size_t na)
{
   applyInto<B::sub>(r, nr, a, na);
}

/* r[0..na+nb) = a * b, schoolbook by columns: the products of a column
   are summed in binary into three limbs (a double limb and an overflow
   limb) with the carry from the column before, so that they do not wait
   on one another's carries; then the base takes its digit off the sum
   (B::column).  In base D the column is so divided by D once, not each
   product. */
template <class B> void mulBasecase(Limb* r, const Limb* a, size_t na, const Limb* b, size_t nb)
{
   DLimb carry = 0;
   for (size_t k = 0; k + 1 < na + nb; k++) {
      DLimb acc = carry;
      Limb over = 0;
      const size_t first = k >= nb ? k - nb + 1 : 0;
      const size_t last = k < na ? k : na - 1;
      for (size_t i = first; i <= last; i++) {
         DLimb t = (DLimb)a[i] * b[k - i];
         acc += t;
         over += acc < t;
      }
      r[k] = B::column(over, acc, &carry);
   }
   /* The product has na + nb digits: the last carry is one. */
   r[na + nb - 1] = (Limb)carry;
}

/* Operands from B::kKaratsuba limbs on are split (in base D later, as its
   adds cost more beside its columns); the scratch is counted for the
   smallest of the two. */
const size_t kKaratsubaMin = 24;

/* Scratch limbs kmulEq needs for n-limb operands. */
size_t kmulScratch(size_t n)
{
   size_t s = 0;
   while (n >= kKaratsubaMin) {
      size_t h = n - n / 2;
      s += 4 * (h + 1);
      n = h + 1;
   }
   return s + 1;
}

/* s[0..h] = a0 + a1 for a0 = a[0..m), a1 = a[m..m+h), h = m or m + 1: the
   top limb is the carry, 0 or 1. */
template <class B> void halvesSum(Limb* s, const Limb* a, size_t m, size_t h)
{
   Limb c = addN<B>(s, a, a + m, m);
   if (h > m) s[m] = B::add(a[m + m], 0, c);
   s[h] = c;
}

/* r[0..2n) = a * b for n-limb operands; t has kmulScratch(n) limbs.
   a = a1 B^m + a0, b likewise: r = z2 B^2m + (z1 - z2 - z0) B^m + z0 with
   z1 = (a0 + a1)(b0 + b1). */
template <class B> void kmulEq(Limb* r, const Limb* a, const Limb* b, size_t n, Limb* t)
{
   if (n < B::kKaratsuba) {
      mulBasecase<B>(r, a, n, b, n);
      return;
   }
   const size_t m = n / 2, h = n - m;  /* h >= m */
   Limb* sa = t;
   Limb* sb = sa + (h + 1);
   Limb* z1 = sb + (h + 1);
   Limb* rest = z1 + 2 * (h + 1);
   halvesSum<B>(sa, a, m, h);
   halvesSum<B>(sb, b, m, h);
   kmulEq<B>(r, a, b, m, rest);                 /* z0 at r[0..2m) */
   kmulEq<B>(r + 2 * m, a + m, b + m, h, rest); /* z2 at r[2m..2n) */
   kmulEq<B>(z1, sa, sb, h + 1, rest);
   size_t nz = 2 * (h + 1);
   subInto<B>(z1, nz, r, 2 * m);
   subInto<B>(z1, nz, r + 2 * m, 2 * h);
   while (nz > 0 && z1[nz - 1] == 0) nz--;
   addInto<B>(r + m, 2 * n - m, z1, nz);
}

/* Scratch limbs mul needs when its shorter operand has nb limbs. */
size_t mulScratch(size_t nb) { return 3 * nb + kmulScratch(nb); }

/* r[0..na+nb) = a * b by the convolution of the operands' transform
   pieces, with the carries run in the base.  Returns 1 when done, 0 when
   the transform refuses such long operands (r untouched), -1 when the
   context heap has no room. */
template <class B> int nttMul(ZQCTXT* pctxt, Limb* r, const Limb* a, size_t na, const Limb* b,
                              size_t nb)
{
   const bool square = a == b && na == nb;
   const ZQUINT64 pa = B::piecesFor(na), pb = square ? 0 : B::piecesFor(nb);
   /* Counted in 64 bits; the transform takes at most 2^23 points. */
   if ((square ? 2 * pa : pa + pb) > ((ZQUINT64)1 << 23) + 1) return 0;
   Scratch<ZQUINT32, 1> pieces(pctxt);
   Scratch<ZQUINT64, 1> coef(pctxt);
   if (!pieces.reserve(pa + pb) || !coef.reserve(pa + (square ? pa : pb))) return -1;
   ZQUINT32* xa = pieces.get();
   ZQUINT32* xb = square ? xa : xa + pa;
   const size_t ma = B::toPieces(a, na, xa);
   const size_t mb = square ? ma : B::toPieces(b, nb, xb);
   if (ma == 0 || mb == 0) {
      memset(r, 0, (na + nb) * sizeof(Limb));
      return 1;
   }
   const int st = rtxiNttConvolve(pctxt, xa, ma, xb, mb, B::kPieceMax, coef.get());
   if (st > 0) B::fromCoefficients(coef.get(), ma + mb - 1, r, na + nb);
   return st;
}

/* Estimated costs of the two ways to multiply na >= nb limbs, in one
   unit: Karatsuba's method makes 3^k basecase products of m x m limbs for
   each of the ceil(na / nb) pieces of the longer operand, with k the
   halvings of nb down to m below B::kKaratsuba; the transform makes
   O(N log N) steps for N points, the pieces of the product rounded up to
   a power of two (which makes its cost a staircase).  B::kNttWeight / 256
   weighs a transform step against a basecase limb product, both measured
   on the ABI.  Counted in 64 bits, each far below 2^64 at the longest
   operands. */
template <class B> ZQUINT64 karatsubaCost(size_t na, size_t nb)
{
   ZQUINT64 k3 = 1, m = nb;
   for (; m >= B::kKaratsuba; m = m - m / 2) k3 *= 3;
   return k3 * m * m * ((na + nb - 1) / nb);
}

template <class B> ZQUINT64 nttCost(size_t na, size_t nb)
{
   const ZQUINT64 points = B::piecesFor(na) + B::piecesFor(nb);
   ZQUINT64 n = 2, lg = 1;
   for (; n < points; n *= 2) lg++;
   return n * lg * B::kNttWeight / 256;
}

/* r[0..na+nb) = a * b for na >= nb > 0: by transform when the shorter
   operand has B::kNttMin limbs or more and the transform costs less; else the longer operand in pieces of nb limbs,
   each multiplied with Karatsuba's method (the last one padded with zeros
   to nb limbs); t has mulScratch(nb) limbs.  False when the context heap
   has no room for the transform's work space. */
template <class B>
bool mul(ZQCTXT* pctxt, Limb* r, const Limb* a, size_t na, const Limb* b, size_t nb, Limb* t)
{
   if (nb >= B::kNttMin && nttCost<B>(na, nb) < karatsubaCost<B>(na, nb)) {
      const int st = nttMul<B>(pctxt, r, a, na, b, nb);
      if (st != 0) return st > 0;
   }
   if (nb < B::kKaratsuba) {
      mulBasecase<B>(r, a, na, b, nb);
      return true;
   }
   Limb* piece = t;
   Limb* pad = piece + 2 * nb;
   Limb* rest = pad + nb;
   for (size_t i = 0; i < na + nb; i++) r[i] = 0;
   for (size_t i = 0; i < na; i += nb) {
      const Limb* ai = a + i;
      const size_t len = na - i < nb ? na - i : nb;
      if (len < nb) {
         memcpy(pad, ai, len * sizeof(Limb));
         for (size_t k = len; k < nb; k++) pad[k] = 0;
         ai = pad;
      }
      kmulEq<B>(piece, ai, b, nb, rest);
      addInto<B>(r + i, na + nb - i, piece, trimmed(piece, 2 * nb));
   }
   return true;
}

/* ---- the block conversions ---- */

/* Horner's rule: the n decimal chunks at c (little-endian) as binary limbs
   at out, which has room for n limbs; returns the limbs used. */
size_t chunksToBinary(const Limb* c, size_t n, Limb* out)
{
   size_t nl = 0;
   for (size_t k = n; k-- > 0;) {
      Limb carry = c[k];
      for (size_t i = 0; i < nl; i++) out[i] = BinBase::mulAdd(out[i], kDecBase, 0, carry, &carry);
      if (carry != 0) out[nl++] = carry;
   }
   return nl;
}

/* Repeated division by the chunk base: the n binary limbs at w (destroyed)
   as decimal chunks at out, which has room for n + n / 8 + 1; returns the
   chunks used. */
size_t binaryToChunks(Limb* w, size_t n, Limb* out)
{
   size_t nc = 0;
   n = trimmed(w, n);
   while (n > 0) {
      Limb rem = 0;
      for (size_t i = n; i-- > 0;) w[i] = rtxiDivDecBase(rem, w[i], &rem);
      if (w[n - 1] == 0) n--;
      out[nc++] = rem;
   }
   return nc;
}

/* ---- the bottom-up conversion ---- */

/* Each direction: its block conversion, the source limbs of a block
   (kBlock, a power of two), the most source limbs converted directly in
   one block (kDirect: a join pays off only once its multiplication is well
   above the Karatsuba threshold), and the target limbs that hold a value
   of kBlock + 1 source limbs (a decimal chunk is below 2^kLimbBits; a
   binary limb takes at most 1.07 chunks: 64 / log2(10^19), 32 /
   log2(10^9)). */
template <class B> struct Direction;

template <> struct Direction<BinBase> {
   /* text to value: source decimal chunks, target binary limbs */
   static const size_t kBlock = 64, kDirect = 160;
   static size_t block(const Limb* src, size_t n, Limb* out, Limb*)
   {
      return chunksToBinary(src, n, out);
   }
   static size_t limbsFor(size_t n) { return n; }
};

template <> struct Direction<DecBase> {
   /* value to text: source binary limbs, target decimal chunks */
   static const size_t kBlock = 32, kDirect = 96;
   static size_t block(const Limb* src, size_t n, Limb* out, Limb* work)
   {
      for (size_t i = 0; i < n; i++) work[i] = src[i];
      return binaryToChunks(work, n, out);
   }
   static size_t limbsFor(size_t n) { return n + n / 8 + 1; }
};

/* Converts n source limbs at src into the target base of B, at out; returns
   the target limbs (no leading zero), or -1 when the heap has no room or
   outRoom is too small. */
template <class B> long long convert(ZQCTXT* pctxt, const Limb* src, size_t n, Limb* out,
                                     size_t outRoom)
{
   typedef Direction<B> D;
   const size_t kBlock = D::kBlock;
   if (n <= D::kDirect) {
      if (outRoom < D::limbsFor(n)) return -1;
      Scratch<Limb, 2 * D::kDirect> work(pctxt);
      if (!work.reserve(n + 1)) return -1;
      return (long long)D::block(src, n, out, work.get());
   }
   const size_t nblocks = (n + kBlock - 1) / kBlock;
   /* Levels until one block is left; slot and power sizes per level. */
   size_t levels = 0;
   while (((size_t)1 << levels) < nblocks) levels++;
   size_t powLimbs[64];
   size_t totalPow = 0;
   powLimbs[0] = D::limbsFor(kBlock + 1);
   for (size_t k = 1; k <= levels; k++) powLimbs[k] = 2 * powLimbs[k - 1];
   for (size_t k = 0; k < levels; k++) totalPow += powLimbs[k];
   /* Each level's slots fit slots + top limbs; a join multiplies operands
      of at most half the top slot. */
   const size_t top = powLimbs[levels], half = powLimbs[levels - 1];
   const size_t slots = nblocks * powLimbs[0];
   /* Counted in 64 bits: near the longest values it passes a 32-bit
      size_t, and the reservation refuses it. */
   const ZQUINT64 need = (ZQUINT64)totalPow + 2 * ((ZQUINT64)slots + top) + top +
                         mulScratch(half) + kBlock + 2;
   Scratch<Limb, 1> mem(pctxt);
   if (!mem.reserve(need)) return -1;
   Limb* pow = mem.get();
   Limb* cur = pow + totalPow;
   Limb* next = cur + slots + top;
   Limb* prod = next + slots + top;
   Limb* t = prod + top;
   Limb* work = t + mulScratch(half);

   /* Q_0, the source base to the kBlock: the base itself (the block
      conversion of the two limbs 0, 1) squared log2(kBlock) times. */
   Limb* q = pow;
   prod[0] = 0;
   prod[1] = 1;
   size_t nq = D::block(prod, 2, q, work);
   for (size_t e = 1; e < kBlock; e *= 2) {
      if (!mul<B>(pctxt, prod, q, nq, q, nq, t)) return -1;
      nq = trimmed(prod, 2 * nq);
      memcpy(q, prod, nq * sizeof(Limb));
   }
   for (size_t i = nq; i < powLimbs[0]; i++) q[i] = 0;
   for (size_t k = 1; k < levels; k++) {
      Limb* qn = q + powLimbs[k - 1];
      size_t len = trimmed(q, powLimbs[k - 1]);
      if (!mul<B>(pctxt, prod, q, len, q, len, t)) return -1;
      for (size_t i = 0; i < powLimbs[k]; i++) qn[i] = i < 2 * len ? prod[i] : 0;
      q = qn;
   }

   /* Level 0: every block converted into a slot of powLimbs[0] limbs. */
   size_t slot = powLimbs[0];
   for (size_t b = 0; b < nblocks; b++) {
      const size_t len = b + 1 < nblocks ? kBlock : n - b * kBlock;
      Limb* s = cur + b * slot;
      size_t got = D::block(src + b * kBlock, len, s, work);
      for (size_t i = got; i < slot; i++) s[i] = 0;
   }
   /* Each level joins pairs: high * Q_k + low. */
   size_t count = nblocks;
   q = pow;
   for (size_t k = 0; k < levels; k++) {
      const size_t nslot = powLimbs[k + 1];
      const size_t lenQ = trimmed(q, slot);
      size_t j = 0;
      for (; j + 1 < count; j += 2) {
         const Limb* lo = cur + j * slot;
         const Limb* hi = lo + slot;
         Limb* dst = next + (j / 2) * nslot;
         const size_t nh = trimmed(hi, slot);
         for (size_t i = 0; i < nslot; i++) dst[i] = 0;
         if (nh > 0) {
            const bool done = nh >= lenQ ? mul<B>(pctxt, prod, hi, nh, q, lenQ, t)
                                         : mul<B>(pctxt, prod, q, lenQ, hi, nh, t);
            if (!done) return -1;
            memcpy(dst, prod, trimmed(prod, nh + lenQ) * sizeof(Limb));
         }
         addInto<B>(dst, nslot, lo, trimmed(lo, slot));
      }
      if (j < count) {
         Limb* dst = next + (j / 2) * nslot;
         memcpy(dst, cur + j * slot, slot * sizeof(Limb));
         for (size_t i = slot; i < nslot; i++) dst[i] = 0;
      }
      count = (count + 1) / 2;
      q += slot;
      slot = nslot;
      Limb* swap = cur;
      cur = next;
      next = swap;
   }
   const size_t r = trimmed(cur, slot);
   if (r > outRoom) return -1;
   memcpy(out, cur, r * sizeof(Limb));
   return (long long)r;
}

}  // namespace

bool rtxiLimbsMul(ZQCTXT* pctxt, Limb* r, const Limb* a, size_t na, const Limb* b, size_t nb)
{
   if (na < nb) {
      const Limb* t = a;
      a = b;
      b = t;
      size_t n = na;
      na = nb;
      nb = n;
   }
   Scratch<Limb, 1> work(pctxt);
   if (nb >= BinBase::kKaratsuba && !work.reserve(mulScratch(nb))) return false;
   return mul<BinBase>(pctxt, r, a, na, b, nb, work.get());
}

long long rtxiChunksToLimbs(ZQCTXT* pctxt, const Limb* chunks, size_t n, Limb* out,
                            size_t outRoom)
{
   return convert<BinBase>(pctxt, chunks, n, out, outRoom);
}

long long rtxiLimbsToChunks(ZQCTXT* pctxt, const Limb* limbs, size_t n, Limb* out,
                            size_t outRoom)
{
   return convert<DecBase>(pctxt, limbs, n, out, outRoom);
}
