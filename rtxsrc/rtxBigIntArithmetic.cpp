/*
 * rtxBigIntArithmetic.cpp - addition, subtraction and multiplication of big
 * integers.
 *
 * Sums and differences run over the big-endian magnitudes a machine word
 * at a time from the last byte; products convert both magnitudes to limbs
 * and multiply them schoolbook, or with Karatsuba's method when both are
 * long (rtxBigIntRadix).  Every result is built in a new heap block
 * before the result record's old block is freed, so the result may be an
 * operand and a failure leaves it untouched.
 */
#include "rtxBigIntPriv.h"

#define RTX_MODULE "rtxsrc/rtxBigIntArithmetic"
#include "rtxErrPriv.h"

using namespace zqrt_bigint;

namespace {

/* r[0..la) = a + b with la >= lb (all big-endian); returns the carry out. */
unsigned addBytes(const ZQOCTET* a, size_t la, const ZQOCTET* b, size_t lb, ZQOCTET* r)
{
   Limb carry = 0;
   size_t ia = la, ib = lb;
   while (ib >= kLimbBytes) {
      ia -= kLimbBytes;
      ib -= kLimbBytes;
      Limb x = loadBE(a + ia), s = x + loadBE(b + ib);
      Limb c = s < x;
      s += carry;
      c |= s < carry;
      storeBE(r + ia, s);
      carry = c;
   }
   unsigned cb = (unsigned)carry;
   while (ib > 0) {
      unsigned t = (unsigned)a[--ia] + b[--ib] + cb;
      r[ia] = (ZQOCTET)t;
      cb = t >> 8;
   }
   while (ia > 0 && cb != 0) {
      unsigned t = (unsigned)a[--ia] + cb;
      r[ia] = (ZQOCTET)t;
      cb = t >> 8;
   }
   if (ia > 0 && r != a) memcpy(r, a, ia);
   return cb;
}

/* r[0..la) = a - b with a >= b, la >= lb. */
void subtractBytes(const ZQOCTET* a, size_t la, const ZQOCTET* b, size_t lb, ZQOCTET* r)
{
   Limb borrow = 0;
   size_t ia = la, ib = lb;
   while (ib >= kLimbBytes) {
      ia -= kLimbBytes;
      ib -= kLimbBytes;
      Limb x = loadBE(a + ia), y = loadBE(b + ib);
      Limb d = x - y;
      Limb c = x < y;
      c |= d < borrow;
      d -= borrow;
      storeBE(r + ia, d);
      borrow = c;
   }
   unsigned bb = (unsigned)borrow;
   while (ib > 0) {
      int t = (int)a[--ia] - b[--ib] - (int)bb;
      r[ia] = (ZQOCTET)t;
      bb = t < 0;
   }
   while (ia > 0 && bb != 0) {
      int t = (int)a[--ia] - (int)bb;
      r[ia] = (ZQOCTET)t;
      bb = t < 0;
   }
   if (ia > 0 && r != a) memcpy(r, a, ia);
}

/* result = a + (bsign * |b|). */
int addSigned(ZQCTXT* pctxt, ZQBigInt* result, const ZQBigInt* a, const ZQBigInt* b,
              ZQINT32 bsign)
{
   if (result == nullptr || a == nullptr || b == nullptr)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQINT32 asign = isZero(a) ? 0 : a->sign;
   if (isZero(b)) bsign = 0;
   if (asign == 0 && bsign == 0) {
      rtxiBigIntStoreNew(pctxt, result, nullptr, 0, 0, 0);
      return 0;
   }
   /* One operand zero: a copy of the other. */
   const ZQBigInt* big = a;
   const ZQBigInt* small = b;
   ZQINT32 sign = asign;
   bool sum = true;
   if (asign == 0) {
      big = b;
      small = nullptr;
      sign = bsign;
   }
   else if (bsign == 0) {
      small = nullptr;
   }
   else if (asign != bsign) {
      int c = compareMagnitudes(a, b);
      if (c == 0) {
         rtxiBigIntStoreNew(pctxt, result, nullptr, 0, 0, 0);
         return 0;
      }
      if (c < 0) {
         big = b;
         small = a;
         sign = bsign;
      }
      sum = false;
   }
   else if (a->length < b->length) {
      big = b;
      small = a;
   }

   /* Counted in 64 bits: a length near 2^32 must not wrap on 32-bit ABIs. */
   const ZQUINT64 cap = (ZQUINT64)big->length + (sum ? 1 : 0);
   if (cap > RTX_BIGINT_MAX_LENGTH) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   const size_t lb = big->length;
   ZQOCTET* r = (ZQOCTET*)rtxMemHeapAlloc(pctxt, (size_t)cap);
   if (r == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   size_t len = lb;
   if (small == nullptr) {
      memcpy(r, big->magnitude, lb);
   }
   else if (sum) {
      /* Written as if there were no carry out; a carry moves it up a byte. */
      if (addBytes(big->magnitude, lb, small->magnitude, small->length, r)) {
         memmove(r + 1, r, lb);
         r[0] = 1;
         len++;
      }
   }
   else {
      subtractBytes(big->magnitude, lb, small->magnitude, small->length, r);
      size_t k = 0;
      while (r[k] == 0) k++;  /* the difference is non-zero */
      len -= k;
      if (k > 0) memmove(r, r + k, len);
   }
   rtxiBigIntStoreNew(pctxt, result, r, (ZQUINT32)cap, (ZQUINT32)len, sign);
   return 0;
}

}  // namespace

int rtxBigIntAdd(ZQCTXT* pctxt, ZQBigInt* result, const ZQBigInt* a, const ZQBigInt* b)
{
   return addSigned(pctxt, result, a, b, b != nullptr ? b->sign : 0);
}

int rtxBigIntSubtract(ZQCTXT* pctxt, ZQBigInt* result, const ZQBigInt* a,
                      const ZQBigInt* b)
{
   return addSigned(pctxt, result, a, b, b != nullptr ? -b->sign : 0);
}

int rtxBigIntMultiply(ZQCTXT* pctxt, ZQBigInt* result, const ZQBigInt* a,
                      const ZQBigInt* b)
{
   if (result == nullptr || a == nullptr || b == nullptr)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (isZero(a) || isZero(b)) {
      rtxiBigIntStoreNew(pctxt, result, nullptr, 0, 0, 0);
      return 0;
   }
   const size_t la = a->length, lb = b->length;
   const ZQUINT64 total = (ZQUINT64)la + lb;
   if (total > RTX_BIGINT_MAX_LENGTH) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   const size_t na = limbsFor(la), nb = limbsFor(lb);

   Scratch<Limb, 192> work(pctxt);
   if (!work.reserve(2 * (na + nb))) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   Limb* x = work.get();
   Limb* y = x + na;
   Limb* p = y + nb;
   bytesToLimbs(a->magnitude, la, x);
   bytesToLimbs(b->magnitude, lb, y);
   if (!rtxiLimbsMul(pctxt, p, x, na, y, nb)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);

   ZQOCTET* r = (ZQOCTET*)rtxMemHeapAlloc(pctxt, (size_t)total);
   if (r == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   size_t len = limbsByteLen(p, na + nb);
   limbsToBytes(p, len, r);
   rtxiBigIntStoreNew(pctxt, result, r, (ZQUINT32)total, (ZQUINT32)len,
                      a->sign == b->sign ? 1 : -1);
   return 0;
}
