/*
 * rtxDecimalToDouble.cpp - decimal digits to the nearest double: the
 * 128-bit product with its error bound, and the exact decimal fallback.
 */
#include "rtxDecimalToDoublePriv.h"

#include <string.h>

#include "rtxPow5TablePriv.h"

namespace {

const ZQUINT64 kAllOnes = ~(ZQUINT64)0;
const ZQUINT64 kInfinityBits = 0x7FF0000000000000ULL;

double fromBits(ZQUINT64 bits)
{
   double d;
   memcpy(&d, &bits, sizeof d);
   return d;
}

/* a * b as a 128-bit (*phi, *plo).  32-bit ARM has no 128-bit integer
   type: there the four 32 x 32-bit partial products are summed. */
inline void mul64(ZQUINT64 a, ZQUINT64 b, ZQUINT64* phi, ZQUINT64* plo)
{
#ifdef __SIZEOF_INT128__
   __extension__ typedef unsigned __int128 U128;
   U128 p = (U128)a * b;
   *phi = (ZQUINT64)(p >> 64);
   *plo = (ZQUINT64)p;
#else
   ZQUINT64 a0 = (ZQUINT32)a, a1 = a >> 32, b0 = (ZQUINT32)b, b1 = b >> 32;
   ZQUINT64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
   /* at most 3 * (2^32 - 1): no overflow */
   ZQUINT64 mid = (p00 >> 32) + (ZQUINT32)p01 + (ZQUINT32)p10;
   *plo = (mid << 32) | (ZQUINT32)p00;
   *phi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

inline int leadingZeros64(ZQUINT64 x)
{
   return __builtin_clzll(x);   /* x != 0 */
}

/* The outcome of the product step: a double's bits, or no verdict. */
struct Product {
   ZQUINT64 bits;
   bool certain;
};

/* w x 10^q, w != 0, rounded to nearest even through the table of 5^q.

   With w shifted left by lz so that its top bit is set (wn) and the table
   entry T = floor(5^q / 2^e5) (128 bits, top bit set), the 192-bit product
   P = wn x T stands for the value as V = P x 2^(e5 + q - lz), where the
   exact product is P + wn x eps with 0 <= eps < 1 (eps = 0 exactly when
   0 <= q <= 55, where 5^q fits T whole).  So the exact value lies in
   [P, P + 2^64) in P's units, and the rounding is certain unless that
   range reaches the halfway point between two doubles.

   The low half of T is multiplied in only where it can matter: without it
   the top 128 bits of P are short by less than 2^64 in their last place
   (one in hi's), which moves the result only when the bits below its last
   place are all ones, or exactly half with nothing below. */
Product lemire(ZQUINT64 w, ZQINT64 q)
{
   if (q < kRtxiPow5MinExp) return { 0, true };   /* below 2^64 x 10^-343 */
   if (q > kRtxiPow5MaxExp) return { kInfinityBits, true };   /* >= 10^309 */

   int lz = leadingZeros64(w);
   ZQUINT64 wn = w << lz;
   const ZQUINT64* t = rtxiPow5Table[q - kRtxiPow5MinExp];
   ZQUINT64 hi, lo, d = 0;   /* P = (hi, lo, d), most significant first */
   mul64(wn, t[0], &hi, &lo);
   bool exact = (q >= 0 && q <= 55);
   /* floor(log2(5^q)), exact over the table's range */
   int log2Pow5 = (int)((q * 152170) >> 16);

   for (bool full = false;; full = true) {
      int upper = (int)(hi >> 63);
      /* Binary exponent of V's leading bit: P's leading bit is bit 190 +
         upper, and e5 = log2Pow5 - 127. */
      int e2 = 63 + upper + log2Pow5 + (int)q - lz;
      if (e2 > 1023) return { kInfinityBits, true };

      /* sh: the number of P's bits below the result's last bit; 53 bits
         for a normal result, fewer (a larger sh) below the least normal. */
      int sh = 138 + upper;
      ZQUINT64 base = 0;   /* exponent field less one, in place */
      if (e2 >= -1022) base = (ZQUINT64)(e2 + 1022) << 52;
      else sh += -1022 - e2;
      if (sh >= 193) {
         /* V < 2^(sh - 1) = half the least subnormal unless P + 2^64 can
            reach it */
         if (sh == 193 && hi == kAllOnes && (!full || (lo == kAllOnes && !exact)))
            return { 0, false };
         return { 0, true };
      }

      int k = sh - 128;   /* 10 .. 64: the result's bits stand in hi */
      ZQUINT64 mant = (k == 64) ? 0 : hi >> k;
      bool roundBit = ((hi >> (k - 1)) & 1) != 0;
      ZQUINT64 belowMask = ((ZQUINT64)1 << (k - 1)) - 1;
      ZQUINT64 below = hi & belowMask;
      bool up;
      if (!full) {
         if (roundBit ? (below == 0 && lo == 0) : (below >= belowMask - 1)) {
            ZQUINT64 h2;
            mul64(wn, t[1], &h2, &d);
            lo += h2;
            hi += (lo < h2);
            continue;
         }
         up = roundBit;
      }
      else if (exact) {
         if (!roundBit) up = false;
         else if (below != 0 || lo != 0 || d != 0) up = true;
         else up = (mant & 1) != 0;   /* a tie */
      }
      else if (roundBit) {
         up = true;   /* V > P >= the halfway point */
      }
      else {
         /* V < P + 2^64: below the halfway point unless P is within 2^64
            of it */
         if (below == belowMask && lo == kAllOnes && d != 0) return { 0, false };
         up = false;
      }
      ZQUINT64 bits = base + mant + (up ? 1 : 0);
      if (bits >= kInfinityBits) bits = kInfinityBits;
      return { bits, true };
   }
}

/* ---- exact decimal arithmetic ----
   The value 0.d[0]d[1]...d[nd-1] x 10^dp, with the first kMaxDigits
   significant digits kept and 'truncated' set when a non-zero digit lies
   beyond them.  Every halfway point between two doubles has fewer
   significant digits than kMaxDigits, so the kept digits and the flag
   decide each rounding as the whole value would. */
const int kMaxDigits = 800;
const int kMaxShift = 60;   /* 9 << 60 plus a carry fits 64 bits */

struct Decimal {
   int nd;
   int dp;
   bool truncated;
   unsigned char d[kMaxDigits];
};

void trim(Decimal* a)
{
   while (a->nd > 0 && a->d[a->nd - 1] == 0) a->nd--;
   if (a->nd == 0) a->dp = 0;
}

/* a / 2^k, 1 <= k <= kMaxShift */
void rightShift(Decimal* a, int k)
{
   int r = 0, w = 0;
   ZQUINT64 n = 0;
   /* take enough leading digits for the first quotient digit */
   for (; (n >> k) == 0; r++) {
      if (r >= a->nd) {
         if (n == 0) {
            a->nd = 0;
            a->dp = 0;
            return;
         }
         while ((n >> k) == 0) {
            n *= 10;
            r++;
         }
         break;
      }
      n = n * 10 + a->d[r];
   }
   a->dp -= r - 1;
   ZQUINT64 mask = ((ZQUINT64)1 << k) - 1;
   for (; r < a->nd; r++) {
      unsigned char c = a->d[r];
      a->d[w++] = (unsigned char)(n >> k);
      n = (n & mask) * 10 + c;
   }
   while (n > 0) {
      unsigned char dig = (unsigned char)(n >> k);
      n = (n & mask) * 10;
      if (w < kMaxDigits) a->d[w++] = dig;
      else if (dig > 0) a->truncated = true;
   }
   a->nd = w;
   trim(a);
}

/* a * 2^k, 1 <= k <= kMaxShift.  The product is formed from the last digit
   up in a scratch buffer with room for the (at most 19) new leading
   digits; digits past kMaxDigits fall into the sticky flag. */
void leftShift(Decimal* a, int k)
{
   unsigned char out[kMaxDigits + 20];
   int o = kMaxDigits + 20;
   ZQUINT64 n = 0;
   for (int r = a->nd - 1; r >= 0; r--) {
      n += (ZQUINT64)a->d[r] << k;
      ZQUINT64 quo = n / 10;
      out[--o] = (unsigned char)(n - quo * 10);
      n = quo;
   }
   while (n > 0) {
      ZQUINT64 quo = n / 10;
      out[--o] = (unsigned char)(n - quo * 10);
      n = quo;
   }
   int count = kMaxDigits + 20 - o;
   a->dp += count - a->nd;
   int keep = count < kMaxDigits ? count : kMaxDigits;
   for (int i = keep; i < count; i++) {
      if (out[o + i] != 0) a->truncated = true;
   }
   memcpy(a->d, out + o, (size_t)keep);
   a->nd = keep;
   trim(a);
}

void shift(Decimal* a, int k)
{
   while (k > kMaxShift) {
      leftShift(a, kMaxShift);
      k -= kMaxShift;
   }
   while (k < -kMaxShift) {
      rightShift(a, kMaxShift);
      k += kMaxShift;
   }
   if (k > 0) leftShift(a, k);
   else if (k < 0) rightShift(a, -k);
}

/* The integer part of a rounded to nearest even (a < 2^54 here). */
ZQUINT64 roundedInteger(const Decimal* a)
{
   ZQUINT64 n = 0;
   int i = 0;
   for (; i < a->dp && i < a->nd; i++) n = n * 10 + a->d[i];
   for (; i < a->dp; i++) n *= 10;
   int rd = a->dp;   /* the first fraction digit */
   bool up = false;
   if (rd >= 0 && rd < a->nd) {
      if (a->d[rd] == 5 && rd + 1 == a->nd) {
         /* exactly half, or just above when digits were dropped */
         up = a->truncated || (n & 1) != 0;
      }
      else {
         up = a->d[rd] >= 5;
      }
   }
   return n + (up ? 1 : 0);
}

/* Bits of the double nearest to a, a's digits being significant (its
   first digit non-zero). */
ZQUINT64 decimalToBits(Decimal* a)
{
   /* 0.1 x 10^311 overflows; 10^-331 is below half the least subnormal */
   if (a->dp > 310) return kInfinityBits;
   if (a->dp < -330) return 0;

   /* Bring a into [0.5, 1) by powers of two no larger than the power of
      ten it is off by, so that a step up never passes 1: 2^shiftFor[i] <=
      10^i, and 2^60 < 10^19. */
   static const int kShiftFor[9] = { 1, 3, 6, 9, 13, 16, 19, 23, 26 };
   int exp = 0;
   while (a->dp > 0) {
      int n = a->dp >= 19 ? kMaxShift : a->dp >= 9 ? 27 : kShiftFor[a->dp];
      shift(a, -n);
      exp += n;
   }
   while (a->dp < 0 || (a->dp == 0 && a->d[0] < 5)) {
      int n = -a->dp >= 19 ? kMaxShift : -a->dp >= 9 ? 27 : kShiftFor[-a->dp];
      shift(a, n);
      exp -= n;
   }
   /* a is in [0.5, 1): the value is a x 2^exp = (2a) x 2^(exp - 1) */
   exp--;
   if (exp < -1022) {
      shift(a, -(-1022 - exp));
      exp = -1022;
   }
   if (exp > 1023) return kInfinityBits;
   shift(a, 53);
   ZQUINT64 mant = roundedInteger(a);
   if (mant == (ZQUINT64)1 << 53) {
      mant >>= 1;
      exp++;
      if (exp > 1023) return kInfinityBits;
   }
   if ((mant & ((ZQUINT64)1 << 52)) == 0) return mant;   /* subnormal */
   return ((ZQUINT64)(exp + 1023) << 52) | (mant & (((ZQUINT64)1 << 52) - 1));
}

/* The significant digits of I.F x 10^exp10: the first non-zero digit and
   where it stands. */
struct Digits {
   const ZQUTF8CHAR* intp;
   size_t nInt;
   const ZQUTF8CHAR* fracp;
   size_t nFrac;
   ZQINT64 dp;   /* the value is 0.(digits) x 10^dp */
};

/* Drops the leading zeros; false when every digit is zero. */
bool significant(const ZQUTF8CHAR* intp, size_t nInt, const ZQUTF8CHAR* fracp, size_t nFrac,
                 ZQINT64 exp10, Digits* s)
{
   size_t i = 0;
   while (i < nInt && intp[i] == '0') i++;
   if (i < nInt) {
      *s = { intp + i, nInt - i, fracp, nFrac, (ZQINT64)(nInt - i) + exp10 };
      return true;
   }
   size_t j = 0;
   while (j < nFrac && fracp[j] == '0') j++;
   if (j == nFrac) return false;
   *s = { nullptr, 0, fracp + j, nFrac - j, exp10 - (ZQINT64)j };
   return true;
}

/* The i-th significant digit, i < s.nInt + s.nFrac. */
inline unsigned digitAt(const Digits& s, size_t i)
{
   return (unsigned)(i < s.nInt ? s.intp[i] : s.fracp[i - s.nInt]) - '0';
}

ZQUINT64 exactBits(const Digits& s)
{
   Decimal a;
   a.nd = 0;
   a.truncated = false;
   size_t total = s.nInt + s.nFrac;
   for (size_t i = 0; i < total; i++) {
      unsigned c = digitAt(s, i);
      if (a.nd < kMaxDigits) a.d[a.nd++] = (unsigned char)c;
      else if (c != 0) {
         a.truncated = true;
         break;
      }
   }
   /* |dp| beyond these bounds is overflow or underflow already */
   ZQINT64 dp = s.dp;
   if (dp > 100000) dp = 100000;
   if (dp < -100000) dp = -100000;
   a.dp = (int)dp;
   trim(&a);
   return decimalToBits(&a);
}

} // namespace

double rtxiDecimalToDoubleShort(const ZQUTF8CHAR* intDigits, size_t nInt,
                                const ZQUTF8CHAR* fracDigits, size_t nFrac,
                                ZQINT64 exp10, ZQUINT64 w)
{
   Product p = lemire(w, exp10 - (ZQINT64)nFrac);
   if (p.certain) return fromBits(p.bits);
   /* The same product again would give the same no verdict: straight to
      the exact arithmetic (w != 0, so some digit is not zero). */
   Digits s;
   significant(intDigits, nInt, fracDigits, nFrac, exp10, &s);
   return fromBits(exactBits(s));
}

double rtxiDecimalToDoubleSlow(const ZQUTF8CHAR* intDigits, size_t nInt,
                               const ZQUTF8CHAR* fracDigits, size_t nFrac,
                               ZQINT64 exp10, ZQUINT64 w)
{
   Digits s;
   if (!significant(intDigits, nInt, fracDigits, nFrac, exp10, &s)) return 0.0;
   size_t total = s.nInt + s.nFrac;
   /* The value is 0.(digits) x 10^dp; dp lies within the saturation bound
      plus the text's length, far inside 64 bits. */
   if (total <= 19) {
      /* w holds the digits exactly (leading zeros add nothing) */
      Product p = lemire(w, s.dp - (ZQINT64)total);
      if (p.certain) return fromBits(p.bits);
      return fromBits(exactBits(s));
   }

   /* The first 19 significant digits, and whether any digit after them is
      not zero: the value then lies strictly between w and w + 1 (times
      10^q), and both ends rounding alike settles it. */
   ZQUINT64 w19 = 0;
   for (size_t i = 0; i < 19; i++) w19 = w19 * 10 + digitAt(s, i);
   bool tail = false;
   for (size_t i = 19; i < total && !tail; i++) tail = digitAt(s, i) != 0;
   ZQINT64 q = s.dp - 19;
   Product lo = lemire(w19, q);
   if (lo.certain) {
      if (!tail) return fromBits(lo.bits);
      Product hi = lemire(w19 + 1, q);
      if (hi.certain && hi.bits == lo.bits) return fromBits(lo.bits);
   }
   return fromBits(exactBits(s));
}
