/*
 * rtxHashMapPriv.h - internal: the hash map's table of bucket counts and
 * the bucket of a hash, h mod tableLength, without a division.
 */
#ifndef RTXHASHMAPPRIV_H
#define RTXHASHMAPPRIV_H

#include "rtxCommon.h"

#include <stdint.h>

constexpr ZQUINT32 kRtxiHashPrimeCount = 26;
constexpr ZQUINT32 kRtxiHashPrimes[kRtxiHashPrimeCount] = {
   53u, 97u, 193u, 389u, 769u, 1543u, 3079u, 6151u, 12289u, 24593u, 49157u,
   98317u, 196613u, 393241u, 786433u, 1572869u, 3145739u, 6291469u,
   12582917u, 25165843u, 50331653u, 100663319u, 201326611u, 402653189u,
   805306457u, 1610612741u
};

#if defined(__SIZEOF_INT128__)

/* With r = floor((2^64 - 1) / p) + 1, the remainder h mod p is the high
 * 64 bits of ((r * h) mod 2^64) * p, for every 32-bit h and p: two
 * multiplies.  32 places, so that any index masked to 5 bits is one; the
 * places beyond the primes hold 0, which no usable table length equals. */
struct RtxiHashRecips {
   ZQUINT64 recip[32];
   ZQUINT32 prime[32];
};
constexpr RtxiHashRecips rtxiHashRecips()
{
   RtxiHashRecips t{};
   static_assert(kRtxiHashPrimeCount <= 32, "prime table");
   for (ZQUINT32 i = 0; i < kRtxiHashPrimeCount; i++) {
      t.recip[i] = UINT64_MAX / kRtxiHashPrimes[i] + 1;
      t.prime[i] = kRtxiHashPrimes[i];
   }
   return t;
}
constexpr RtxiHashRecips kRtxiHashRecips = rtxiHashRecips();

/* h mod tableLength, where primeIndex should be tableLength's position in
 * the table.  A reciprocal is used only beside its own prime, so a record
 * where the two disagree still gets the exact remainder, by division. */
inline ZQUINT32 rtxiHashBucket(ZQUINT32 h, ZQUINT32 primeIndex, ZQUINT32 tableLength)
{
   primeIndex &= 31;
   if (__builtin_expect(kRtxiHashRecips.prime[primeIndex] == tableLength, 1)) {
      ZQUINT64 low = kRtxiHashRecips.recip[primeIndex] * h;
      return (ZQUINT32)(((unsigned __int128)low * tableLength) >> 64);
   }
   return h % tableLength;
}

#else

/* No 64 x 64 -> 128 multiply: each prime is a constant in its own case, so
 * the compiler turns the remainder into a 32 x 32 -> 64 multiply and shifts
 * (which 32-bit ARM without a divide unit would otherwise do in software). */
inline ZQUINT32 rtxiHashBucket(ZQUINT32 h, ZQUINT32 primeIndex, ZQUINT32 tableLength)
{
   if (primeIndex < kRtxiHashPrimeCount && kRtxiHashPrimes[primeIndex] == tableLength) {
      switch (primeIndex) {
#define RTX_PRIME_CASE(i) case i: return h % kRtxiHashPrimes[i];
      RTX_PRIME_CASE(0)  RTX_PRIME_CASE(1)  RTX_PRIME_CASE(2)  RTX_PRIME_CASE(3)
      RTX_PRIME_CASE(4)  RTX_PRIME_CASE(5)  RTX_PRIME_CASE(6)  RTX_PRIME_CASE(7)
      RTX_PRIME_CASE(8)  RTX_PRIME_CASE(9)  RTX_PRIME_CASE(10) RTX_PRIME_CASE(11)
      RTX_PRIME_CASE(12) RTX_PRIME_CASE(13) RTX_PRIME_CASE(14) RTX_PRIME_CASE(15)
      RTX_PRIME_CASE(16) RTX_PRIME_CASE(17) RTX_PRIME_CASE(18) RTX_PRIME_CASE(19)
      RTX_PRIME_CASE(20) RTX_PRIME_CASE(21) RTX_PRIME_CASE(22) RTX_PRIME_CASE(23)
      RTX_PRIME_CASE(24) RTX_PRIME_CASE(25)
#undef RTX_PRIME_CASE
      default: break;
      }
   }
   return h % tableLength;
}

#endif

#endif /* RTXHASHMAPPRIV_H */
