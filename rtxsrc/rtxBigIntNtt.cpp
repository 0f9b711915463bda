/*
 * rtxBigIntNtt.cpp - internal: exact convolution of long vectors of small
 * pieces by number-theoretic transforms, for the products of long big
 * integers.
 *
 * The convolution is taken modulo two primes, p1 = 119 * 2^23 + 1 and
 * p2 = 7 * 2^26 + 1 (3 is a primitive root of both), so transforms of up
 * to 2^23 points exist in both; the Chinese remainder theorem then gives
 * each coefficient modulo p1 p2 (about 4.7 * 10^17), which is the
 * coefficient itself while min(na, nb) * (largest piece)^2 stays below
 * p1 p2.  The residues are multiplied in Montgomery form with R = 2^32:
 * a 32 x 32 -> 64-bit product and two 32-bit multiplications, native on
 * 32-bit ARM as on 64-bit hosts.
 *
 * The forward transform is decimation in frequency (natural order in,
 * bit-reversed out), the inverse decimation in time (bit-reversed in,
 * natural out), so no permutation is needed between them.  The roots of
 * unity of each stage are laid out in one table per direction: entry
 * h + j holds w^j for w of order 2h.
 */
#include "rtxBigIntPriv.h"

namespace {

typedef ZQUINT32 u32;
typedef ZQUINT64 u64;

/* -p^-1 mod 2^32 by Newton's iteration (each step doubles the good bits). */
constexpr u32 negInverse(u32 p)
{
   u32 x = p;  /* right to 3 bits for odd p */
   for (int i = 0; i < 4; i++) x *= 2 - p * x;
   return 0u - x;
}

constexpr u32 powMod(u64 b, u64 e, u32 p)
{
   u64 r = 1;
   b %= p;
   for (; e > 0; e >>= 1) {
      if (e & 1) r = r * b % p;
      b = b * b % p;
   }
   return (u32)r;
}

struct Prime {
   u32 p;
   u32 negInv; /* -p^-1 mod 2^32 */
   u32 r2;     /* 2^64 mod p, which takes a residue into Montgomery form */
   u32 root;   /* a primitive root */
   unsigned maxLog; /* 2^maxLog divides p - 1 */
};

constexpr Prime makePrime(u32 p, u32 root, unsigned maxLog)
{
   return Prime{ p, negInverse(p), (u32)((((u64)0 - 1) % p + 1) % p), root, maxLog };
}

const Prime kP1 = makePrime(998244353u, 3, 23);
const Prime kP2 = makePrime(469762049u, 3, 26);
/* p1^-1 mod p2, in Montgomery form modulo p2. */
const u32 kP1InvMont = (u32)(((u64)powMod(998244353u, 469762049u - 2, 469762049u) << 32) %
                             469762049u);

/* x y R^-1 mod p for x y < p 2^32. */
inline u32 redc(u64 t, u32 p, u32 negInv)
{
   const u32 m = (u32)t * negInv;
   const u64 u = (t + (u64)m * p) >> 32;
   return u >= p ? (u32)(u - p) : (u32)u;
}

/* The transforms keep residues in [0, 2p) and reduce lazily: for t below
   4p^2, (t + m p) / R is below 4p^2 / 2^32 + p < 2p, as 4p < 2^32.  So a
   product needs no correction, a sum or difference of two such residues
   (below 4p) one conditional subtraction of 2p. */
inline u32 redcLazy(u64 t, u32 p, u32 negInv)
{
   const u32 m = (u32)t * negInv;
   return (u32)((t + (u64)m * p) >> 32);
}

inline u32 under2p(u32 x, u32 p2) { return x >= p2 ? x - p2 : x; }

/* x^e in Montgomery form for x in that form. */
u32 powMont(u32 x, u64 e, const Prime& q)
{
   u32 r = redc(q.r2, q.p, q.negInv); /* 1 */
   for (; e > 0; e >>= 1) {
      if (e & 1) r = redc((u64)r * x, q.p, q.negInv);
      x = redc((u64)x * x, q.p, q.negInv);
   }
   return r;
}

/* tw[h + j] = w^j for w of order 2h, every h = 1, 2, ..., n / 2, and itw
   the same for w^-1, in Montgomery form, reduced; w at h = n / 2 is wn, a
   root of order n.  The top level is built in runs of kRun powers, each
   run the one before times w^kRun, so that the products do not wait on
   one another; w^-j = -w^(h-j) for w of order 2h. */
void rootTables(u32* tw, u32* itw, size_t n, u32 wn, const Prime& q)
{
   const size_t kRun = 64;
   const u32 p = q.p, ni = q.negInv;
   const size_t h = n / 2;
   u32* t = tw + h;
   const size_t run = h < kRun ? h : kRun;
   t[0] = redc(q.r2, p, ni);
   for (size_t j = 1; j < run; j++) t[j] = redc((u64)t[j - 1] * wn, p, ni);
   const u32 step = redc((u64)t[run - 1] * wn, p, ni);
   for (size_t i = run; i < h; i++) t[i] = redc((u64)t[i - run] * step, p, ni);
   for (size_t k = h / 2; k >= 1; k /= 2)
      for (size_t j = 0; j < k; j++) tw[k + j] = tw[2 * k + 2 * j];
   for (size_t k = 1; k <= h; k *= 2) {
      itw[k] = tw[k];
      for (size_t j = 1; j < k; j++) itw[k + j] = p - tw[2 * k - j];
   }
}

/* Decimation in frequency, residues in [0, 2p) in and out. */
void forward(u32* a, size_t n, const u32* tw, const Prime& q)
{
   const u32 p = q.p, ni = q.negInv, p2 = 2 * p;
   for (size_t h = n / 2; h >= 2; h /= 2) {
      const u32* w = tw + h;
      for (size_t s = 0; s < n; s += 2 * h) {
         u32* x = a + s;
         u32* y = x + h;
         for (size_t j = 0; j < h; j++) {
            const u32 u = x[j], v = y[j];
            x[j] = under2p(u + v, p2);
            y[j] = redcLazy((u64)(u + p2 - v) * w[j], p, ni);
         }
      }
   }
   /* The last stage's root is 1. */
   for (size_t s = 0; s < n; s += 2) {
      const u32 u = a[s], v = a[s + 1];
      a[s] = under2p(u + v, p2);
      a[s + 1] = under2p(u + p2 - v, p2);
   }
}

/* Decimation in time, residues in [0, 2p) in and out. */
void inverse(u32* a, size_t n, const u32* tw, const Prime& q)
{
   const u32 p = q.p, ni = q.negInv, p2 = 2 * p;
   for (size_t s = 0; s < n; s += 2) {
      const u32 u = a[s], v = a[s + 1];
      a[s] = under2p(u + v, p2);
      a[s + 1] = under2p(u + p2 - v, p2);
   }
   for (size_t h = 2; h < n; h *= 2) {
      const u32* w = tw + h;
      for (size_t s = 0; s < n; s += 2 * h) {
         u32* x = a + s;
         u32* y = x + h;
         for (size_t j = 0; j < h; j++) {
            const u32 u = x[j], v = redcLazy((u64)y[j] * w[j], p, ni);
            x[j] = under2p(u + v, p2);
            y[j] = under2p(u + p2 - v, p2);
         }
      }
   }
}

/* fa = the cyclic convolution of a and b (zero-padded to n) modulo q, in
   [0, 2p); fb, tw and itw are work space of n residues each (fb is not
   touched for a square). */
void convolveMod(const u32* a, size_t na, const u32* b, size_t nb, bool square, size_t n,
                 const Prime& q, u32* fa, u32* fb, u32* tw, u32* itw)
{
   const u32 p = q.p, ni = q.negInv;
   const u32 g = redc((u64)q.root * q.r2, p, ni);
   rootTables(tw, itw, n, powMont(g, (p - 1) / n, q), q);
   /* The pieces are below p, so already residues. */
   memcpy(fa, a, na * sizeof(u32));
   memset(fa + na, 0, (n - na) * sizeof(u32));
   forward(fa, n, tw, q);
   if (!square) {
      memcpy(fb, b, nb * sizeof(u32));
      memset(fb + nb, 0, (n - nb) * sizeof(u32));
      forward(fb, n, tw, q);
   }
   else {
      fb = fa;
   }
   /* redc(redc(x y) s) = x y / n for s = R^2 / n: the inverse transform's
      factor n and the Montgomery factor taken out at once. */
   const u32 nInv = p - (p - 1) / (u32)n;
   const u32 s = redc((u64)redc((u64)nInv * q.r2, p, ni) * q.r2, p, ni);
   for (size_t i = 0; i < n; i++) {
      const u32 xy = redcLazy((u64)fa[i] * fb[i], p, ni);
      fa[i] = redcLazy((u64)xy * s, p, ni);
   }
   inverse(fa, n, itw, q);
}

}  // namespace

int rtxiNttConvolve(ZQCTXT* pctxt, const ZQUINT32* a, size_t na, const ZQUINT32* b, size_t nb,
                    ZQUINT32 pieceMax, ZQUINT64* c)
{
   if (na == 0 || nb == 0) return 0;
   const size_t nc = na + nb - 1;
   if (nc > ((size_t)1 << kP1.maxLog) || pieceMax >= kP2.p) return 0;
   /* Every coefficient below p1 p2, or it is not recovered. */
   const u64 modulus = (u64)kP1.p * kP2.p;
   const u64 shortest = na < nb ? na : nb;
   if ((u64)pieceMax * pieceMax > (modulus - 1) / shortest) return 0;
   size_t n = 2;
   while (n < nc) n *= 2;
   const bool square = a == b && na == nb;
   zqrt_bigint::Scratch<u32, 1> mem(pctxt);
   /* At most 4 * 2^23 residues: no size_t passes its range. */
   if (!mem.reserve((u64)4 * n)) return -1;
   u32* fa = mem.get();
   u32* fb = fa + n;
   u32* tw = fb + n;
   u32* itw = tw + n;

   convolveMod(a, na, b, nb, square, n, kP1, fa, fb, tw, itw);
   for (size_t i = 0; i < nc; i++) c[i] = fa[i] >= kP1.p ? fa[i] - kP1.p : fa[i];
   convolveMod(a, na, b, nb, square, n, kP2, fa, fb, tw, itw);
   /* x = r1 + p1 ((r2 - r1) p1^-1 mod p2), below p1 p2 < 2^64.  With r1
      below p1 < 3 p2 and r2 below 2 p2, r2 + 3 p2 - r1 is a positive
      representative of r2 - r1 below 5 p2 < 2^32, and its product with a
      residue stays below p2 2^32, as redc needs: no branch on the
      values. */
   const u32 p2 = kP2.p, ni2 = kP2.negInv;
   for (size_t i = 0; i < nc; i++) {
      const u32 r1 = (u32)c[i];
      const u32 t = redc((u64)(fa[i] + 3 * p2 - r1) * kP1InvMont, p2, ni2);
      c[i] = r1 + (u64)kP1.p * t;
   }
   return 1;
}
