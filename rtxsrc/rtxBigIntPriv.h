/*
 * rtxBigIntPriv.h - internal: machine-word helpers the big-integer modules
 * share.
 *
 * Records keep big-endian bytes; the arithmetic runs on limbs, the widest
 * word whose double the compiler multiplies natively (64 bits where there
 * is unsigned __int128, else 32).  Limb arrays are little-endian: limb 0 is
 * the least significant.
 */
#ifndef RTXBIGINTPRIV_H
#define RTXBIGINTPRIV_H

#include "rtxBigInt.h"
#include "rtxMemory.h"

#include <stdint.h>
#include <string.h>

namespace zqrt_bigint {

#if defined(__SIZEOF_INT128__)
typedef ZQUINT64 Limb;
__extension__ typedef unsigned __int128 DLimb;
#else
typedef ZQUINT32 Limb;
typedef ZQUINT64 DLimb;
#endif
const unsigned kLimbBytes = sizeof(Limb);
const unsigned kLimbBits = 8 * sizeof(Limb);

inline size_t limbsFor(size_t nbytes) { return (nbytes + kLimbBytes - 1) / kLimbBytes; }

inline bool isZero(const ZQBigInt* p) { return p->length == 0 || p->sign == 0; }

/* |a| against |b| for non-zero values without leading zero bytes: -1, 0, 1. */
inline int compareMagnitudes(const ZQBigInt* a, const ZQBigInt* b)
{
   if (a->length != b->length) return a->length < b->length ? -1 : 1;
   int c = memcmp(a->magnitude, b->magnitude, a->length);
   return (c > 0) - (c < 0);
}

/* Big-endian word of kLimbBytes bytes at p. */
inline Limb loadBE(const ZQOCTET* p)
{
   Limb v;
   memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   if (sizeof(Limb) == 8) v = (Limb)__builtin_bswap64((ZQUINT64)v);
   else v = (Limb)__builtin_bswap32((ZQUINT32)v);
#endif
   return v;
}

inline void storeBE(ZQOCTET* p, Limb v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   if (sizeof(Limb) == 8) v = (Limb)__builtin_bswap64((ZQUINT64)v);
   else v = (Limb)__builtin_bswap32((ZQUINT32)v);
#endif
   memcpy(p, &v, sizeof v);
}

/* The n big-endian bytes at p as limbs; returns the limb count
   (limbsFor(n)). */
inline size_t bytesToLimbs(const ZQOCTET* p, size_t n, Limb* out)
{
   size_t k = 0;
   while (n >= kLimbBytes) {
      n -= kLimbBytes;
      out[k++] = loadBE(p + n);
   }
   if (n > 0) {
      Limb v = 0;
      for (size_t i = 0; i < n; i++) v = (v << 8) | p[i];
      out[k++] = v;
   }
   return k;
}

/* Number of significant bytes of nl limbs (0 for zero). */
inline size_t limbsByteLen(const Limb* l, size_t nl)
{
   while (nl > 0 && l[nl - 1] == 0) nl--;
   if (nl == 0) return 0;
   size_t n = (nl - 1) * kLimbBytes;
   for (Limb top = l[nl - 1]; top != 0; top >>= 8) n++;
   return n;
}

/* Writes the low n bytes of the limbs big-endian at p. */
inline void limbsToBytes(const Limb* l, size_t n, ZQOCTET* p)
{
   size_t k = 0;
   while (n >= kLimbBytes) {
      n -= kLimbBytes;
      storeBE(p + n, l[k++]);
   }
   if (n > 0) {
      Limb v = l[k];
      for (size_t i = n; i-- > 0; v >>= 8) p[i] = (ZQOCTET)v;
   }
}

/* dst = the two's complement of the n bytes at src over the same length
   (complement, add 1): the trailing zero bytes stay zero while the carry
   runs, the last non-zero byte is negated, the bytes before it are
   complemented.  dst may be src. */
inline void negateBytes(const ZQOCTET* src, size_t n, ZQOCTET* dst)
{
   size_t i = n;
   while (i > 0 && src[i - 1] == 0) dst[--i] = 0;
   if (i == 0) return;
   i--;
   dst[i] = (ZQOCTET)(0x100 - src[i]);
   while (i > 0) {
      i--;
      dst[i] = (ZQOCTET)~src[i];
   }
}

/* Decimal chunks: the most decimal digits a limb holds whole, and their
   base D = 10^kDecChunk. */
#if defined(__SIZEOF_INT128__)
const unsigned kDecChunk = 19;
const Limb kDecBase = 10000000000000000000ull;
const unsigned kDecShift = 0;  /* D has its top bit set */
#else
const unsigned kDecChunk = 9;
const Limb kDecBase = 1000000000u;
const unsigned kDecShift = 2;  /* 4 D has its top bit set */
#endif
const Limb kDecNorm = kDecBase << kDecShift;
/* floor((B^2 - 1) / kDecNorm) - B: the reciprocal that divides a two-limb
   number by the normalised base with two multiplications (Moller and
   Granlund, "Improved division by invariant integers"). */
const Limb kDecInverse = (Limb)(~(DLimb)0 / kDecNorm);

/* (hi * B + lo) / D for hi < D; *rem gets the remainder. */
inline Limb rtxiDivDecBase(Limb hi, Limb lo, Limb* rem)
{
   const Limb u1 = (hi << kDecShift) | (lo >> (kLimbBits - 1 - kDecShift) >> 1);
   const Limb u0 = lo << kDecShift;
   DLimb q = (DLimb)kDecInverse * u1 + (((DLimb)u1 << kLimbBits) | u0);
   Limb q1 = (Limb)(q >> kLimbBits) + 1, q0 = (Limb)q;
   Limb r = u0 - q1 * kDecNorm;
   if (r > q0) {
      q1--;
      r += kDecNorm;
   }
   if (r >= kDecNorm) {
      q1++;
      r -= kDecNorm;
   }
   *rem = r >> kDecShift;
   return q1;
}

/* Work space: on the stack up to N elements, else from the context heap. */
template <typename T, size_t N> class Scratch {
public:
   explicit Scratch(ZQCTXT* pctxt) : pctxt_(pctxt), p_(local_) {}
   ~Scratch()
   {
      if (p_ != local_ && p_ != nullptr) rtxMemHeapFreePtr(pctxt_, p_);
   }
   Scratch(const Scratch&) = delete;
   Scratch& operator=(const Scratch&) = delete;
   /* Room for n elements; false when the heap has none, or when n elements
      would not fit a size_t (a 32-bit one for the work spaces of values
      near RTX_BIGINT_MAX_LENGTH bytes). */
   bool reserve(ZQUINT64 n)
   {
      if (n <= N) return true;
      if (n > SIZE_MAX / sizeof(T)) return false;
      p_ = (T*)rtxMemHeapAlloc(pctxt_, (size_t)n * sizeof(T));
      return p_ != nullptr;
   }
   T* get() { return p_; }

private:
   ZQCTXT* pctxt_;
   T* p_;
   T local_[N];
};

}  // namespace zqrt_bigint

/* Makes pInt->capacity at least n: reallocates an owned block, else takes a
   new one.  False when the heap has no room (or n is above
   RTX_BIGINT_MAX_LENGTH); the record and its block are then as they were.
   rtxiBigIntEnsureCapacity records that failure (RTXERR_NO_MEMORY, in
   rtxBigIntCommon) and returns the status. */
bool rtxiBigIntReserve(ZQCTXT* pctxt, ZQBigInt* pInt, size_t n);
int rtxiBigIntEnsureCapacity(ZQCTXT* pctxt, ZQBigInt* pInt, size_t n);

/* Gives the result record a value built in a new heap block (null for
   zero): frees its old block and stores the new one as owned. */
void rtxiBigIntStoreNew(ZQCTXT* pctxt, ZQBigInt* pInt, ZQOCTET* block,
                        ZQUINT32 capacity, ZQUINT32 length, ZQINT32 sign);

/* The shortest two's-complement form of pInt, dataLen bytes (the
   rtxBigIntGetDataLen figure), written at out. */
void rtxiBigIntTwosComplement(const ZQBigInt* pInt, ZQUINT32 dataLen, ZQOCTET* out);

/* rtxBigIntGetDataLen as an unsaturated count. */
ZQUINT64 rtxiBigIntDataLen(const ZQBigInt* pInt);

/* Base conversion between decimal chunks (base 10^kDecChunk) and binary
   limbs, both little-endian, in M(n) log n time.  ChunksToLimbs needs
   outRoom >= n, LimbsToChunks outRoom >= n + n / 8 + 2.  They return the
   limbs or chunks written (no leading zero), or -1 when the context heap
   has no room for the work space. */
long long rtxiChunksToLimbs(ZQCTXT* pctxt, const zqrt_bigint::Limb* chunks, size_t n,
                            zqrt_bigint::Limb* out, size_t outRoom);
long long rtxiLimbsToChunks(ZQCTXT* pctxt, const zqrt_bigint::Limb* limbs, size_t n,
                            zqrt_bigint::Limb* out, size_t outRoom);

/* r[0..na+nb) = a * b for na, nb > 0 (schoolbook, Karatsuba's method for
   long operands); false when the context heap has no room for the work
   space. */
bool rtxiLimbsMul(ZQCTXT* pctxt, zqrt_bigint::Limb* r, const zqrt_bigint::Limb* a, size_t na,
                  const zqrt_bigint::Limb* b, size_t nb);

/* Sets from text without recording a failure. */
int rtxiBigIntParse(ZQCTXT* pctxt, ZQBigInt* pInt, const char* text, size_t n,
                    int radix);

#endif /* RTXBIGINTPRIV_H */
