/*
 * rtxBigIntCommon.cpp - big-integer records: capacity, the three copies,
 * division by a machine integer and the byte-array operations.
 */
#include "rtxBigIntPriv.h"

#define RTX_MODULE "rtxsrc/rtxBigIntCommon"
#include "rtxErrPriv.h"

using namespace zqrt_bigint;

// Every field ends up zero, so the record owns nothing and has no capacity. The first non-zero
// value stored through rtxiBigIntReserve therefore allocates a block.
void rtxBigIntInit(ZQBigInt* pInt)
{
   if (pInt != nullptr) memset(pInt, 0, sizeof *pInt);
}

// A buffer supplied by the caller has ownsMagnitude 0 and is never handed to the heap. The pointer
// stays in the record, so a second call without setting the record again would free the same block
// twice.
void rtxBigIntFree(ZQCTXT* pctxt, ZQBigInt* pInt)
{
   if (pInt != nullptr && pInt->ownsMagnitude && pInt->magnitude != nullptr &&
       pInt->capacity != 0)
      rtxMemHeapFreePtr(pctxt, pInt->magnitude);
}

// Makes room for n bytes without touching length or sign and without recording an error; callers
// do that. A caller's buffer that is too small is left to its owner, and its bytes are not copied
// into the new block, so callers must write the whole magnitude afterwards.
bool rtxiBigIntReserve(ZQCTXT* pctxt, ZQBigInt* pInt, size_t n)
{
   if (n <= pInt->capacity) return true;
   if (n > RTX_BIGINT_MAX_LENGTH) return false;
   /* The heap's reallocation keeps the old block when it fails, so the
      record still holds its value then. */
   void* p = (pInt->ownsMagnitude && pInt->magnitude != nullptr)
                ? rtxMemHeapRealloc(pctxt, pInt->magnitude, n)
                : rtxMemHeapAlloc(pctxt, n);
   if (p == nullptr) return false;
   pInt->magnitude = (ZQOCTET*)p;
   pInt->capacity = (ZQUINT32)n;
   pInt->ownsMagnitude = 1;
   return true;
}

int rtxiBigIntEnsureCapacity(ZQCTXT* pctxt, ZQBigInt* pInt, size_t n)
{
   return rtxiBigIntReserve(pctxt, pInt, n) ? 0 : LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
}

// Takes ownership of block. The old block goes first, while the fields still describe it, so a
// caller whose result is also an operand must have finished reading that operand.
void rtxiBigIntStoreNew(ZQCTXT* pctxt, ZQBigInt* pInt, ZQOCTET* block,
                        ZQUINT32 capacity, ZQUINT32 length, ZQINT32 sign)
{
   rtxBigIntFree(pctxt, pInt);
   pInt->magnitude = block;
   pInt->capacity = block != nullptr ? capacity : 0;
   pInt->length = length;
   pInt->sign = length != 0 ? sign : 0;
   pInt->ownsMagnitude = 1;
}

/* ---- copies ---- */

int rtxBigIntCopy(ZQCTXT* pctxt, const ZQBigInt* src, ZQBigInt* dst)
{
   if (src == nullptr || dst == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQOCTET* block = nullptr;
   ZQUINT32 n = isZero(src) ? 0 : src->length;
   if (n > 0) {
      block = (ZQOCTET*)rtxMemHeapAlloc(pctxt, n);
      if (block == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      memcpy(block, src->magnitude, n);
   }
   // The fields change only after the allocation has succeeded, so a failure leaves the
   // destination as it was.
   dst->magnitude = block;
   dst->length = dst->capacity = n;
   dst->sign = n != 0 ? src->sign : 0;
   dst->ownsMagnitude = 1;
   return 0;
}

int rtxBigIntFastCopy(ZQCTXT* pctxt, const ZQBigInt* src, ZQBigInt* dst)
{
   if (src == nullptr || dst == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQUINT32 n = isZero(src) ? 0 : src->length;
   if (n > 0) {
      if (!rtxiBigIntReserve(pctxt, dst, n)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      // The ranges may overlap if both records share a buffer, hence memmove.
      memmove(dst->magnitude, src->magnitude, n);
   }
   dst->length = n;
   dst->sign = n != 0 ? src->sign : 0;
   return 0;
}

int rtxBigIntCopyAndInverse(ZQCTXT* pctxt, const ZQBigInt* src, ZQBigInt* dst)
{
   if (src == nullptr || dst == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (isZero(src)) {
      dst->magnitude = nullptr;
      dst->length = dst->capacity = 0;
      dst->sign = 0;
      dst->ownsMagnitude = 1;
      return 0;
   }
   const ZQUINT64 cap = (ZQUINT64)src->length + 1;
   if (cap > RTX_BIGINT_MAX_LENGTH + 1) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   ZQOCTET* block = (ZQOCTET*)rtxMemHeapAlloc(pctxt, (size_t)cap);
   if (block == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   ZQUINT32 n = src->length;
   // A positive value gets no leading zero: 255 stays FF. Of the negative ones, -1 becomes FF and
   // -255 becomes FF 01, the case that needs the extra byte.
   if (src->sign > 0) {
      memcpy(block, src->magnitude, n);
   }
   else {
      /* The data length of a negative value is at most length + 1. */
      n = (ZQUINT32)rtxiBigIntDataLen(src);
      rtxiBigIntTwosComplement(src, n, block);
   }
   dst->magnitude = block;
   dst->capacity = (ZQUINT32)cap;
   dst->length = n;
   dst->sign = 1;
   dst->ownsMagnitude = 1;
   return 0;
}

/* ---- division ---- */

int rtxBigIntDivideByInt(ZQCTXT* pctxt, const ZQBigInt* dividend, ZQINT32 divisor,
                         ZQBigInt* quotient, ZQINT32* remainder)
{
   if (divisor == 0 || dividend == nullptr || quotient == nullptr)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (remainder != nullptr) *remainder = 0;
   if (isZero(dividend)) {
      quotient->length = 0;
      quotient->sign = 0;
      return 0;
   }
   const ZQUINT32 n = dividend->length;
   // Taken before the quotient is written, since that may overwrite the dividend's sign. The
   // remainder carries no sign: -7 / 2 gives -3 and 1.
   const ZQINT32 sign = (divisor < 0) ? -dividend->sign : dividend->sign;
   /* The quotient may be the dividend: the magnitude is read after the
      capacity is settled, and each word is read before it is overwritten. */
   if (!rtxiBigIntReserve(pctxt, quotient, n)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   const ZQOCTET* src = dividend->magnitude;
   ZQOCTET* dst = quotient->magnitude;
   // Widened before negation, because -2^31 has no positive counterpart in 32 bits.
   const ZQUINT64 d = divisor < 0 ? (ZQUINT64)(-(ZQINT64)divisor) : (ZQUINT64)divisor;

   /* Long division 32 bits at a time; the remainder stays below d < 2^32,
      so remainder * 2^32 + word fits 64 bits and each quotient word 32. */
   ZQUINT64 rem = 0;
   // The odd leading bytes go first, so that the rest divides into whole words. For 0x0102030405 /
   // 10 the head 01 gives quotient 0, remainder 1; the next word is 2^32 + 0x02030405 =
   // 4328719365, giving 432871936, remainder 5.
   ZQUINT32 i = 0, head = n % 4;
   if (head > 0) {
      ZQUINT64 w = 0;
      for (; i < head; i++) w = (w << 8) | src[i];
      ZQUINT64 q = w / d;
      rem = w % d;
      for (ZQUINT32 k = head; k-- > 0; q >>= 8) dst[k] = (ZQOCTET)q;
   }
   for (; i < n; i += 4) {
      ZQUINT64 w = (rem << 32) | ((ZQUINT32)src[i] << 24 | (ZQUINT32)src[i + 1] << 16 |
                                  (ZQUINT32)src[i + 2] << 8 | src[i + 3]);
      ZQUINT32 q = (ZQUINT32)(w / d);
      rem = w % d;
      dst[i] = (ZQOCTET)(q >> 24);
      dst[i + 1] = (ZQOCTET)(q >> 16);
      dst[i + 2] = (ZQOCTET)(q >> 8);
      dst[i + 3] = (ZQOCTET)q;
   }
   quotient->length = n;
   quotient->sign = sign;
   // High quotient bytes may be zero, and a dividend smaller than the divisor leaves only zeros,
   // which also clears the sign.
   rtxBigIntRemoveLeadingZeroBytes(quotient);
   /* d is at most 2^31, so the remainder fits. */
   if (remainder != nullptr) *remainder = (ZQINT32)rem;
   return 0;
}

/* ---- byte arrays ---- */

int rtxBigIntNegate(ZQBigInt* pInt)
{
   // Length is kept, so FF FF with sign 1 becomes 00 01 with sign -1, leading zero included.
   if (pInt == nullptr || isZero(pInt)) return 0;
   pInt->sign = -pInt->sign;
   negateBytes(pInt->magnitude, pInt->length, pInt->magnitude);
   return 0;
}

int rtxBigIntShiftLeft(ZQOCTET* bytes, ZQUINT32 nbytes, ZQUINT32 bits)
{
   ZQUINT32 by = bits / 8, s = bits % 8;
   if (by >= nbytes) {
      if (nbytes > 0) memset(bytes, 0, nbytes);
      return 0;
   }
   ZQUINT32 keep = nbytes - by;
   // Runs upwards because each byte is built from positions at or after its own, not yet
   // overwritten. 12 34 56 shifted by 12 gives 45 60 00.
   for (ZQUINT32 i = 0; i < keep; i++) {
      unsigned v = (unsigned)bytes[i + by] << s;
      if (s != 0 && i + by + 1 < nbytes) v |= bytes[i + by + 1] >> (8 - s);
      bytes[i] = (ZQOCTET)v;
   }
   if (by > 0) memset(bytes + keep, 0, by);
   return 0;
}

void rtxBigIntDestructiveMulAdd(ZQOCTET* bytes, ZQUINT32 nbytes, ZQUINT32 mul,
                                ZQUINT32 add)
{
   /* byte * mul + carry stays below 2^41. */
   ZQUINT64 carry = add;
   // Starts at the least significant byte so the carry moves upwards: 01 00 times 10 plus 5
   // becomes 0A 05.
   for (ZQUINT32 i = nbytes; i-- > 0;) {
      ZQUINT64 t = (ZQUINT64)bytes[i] * mul + carry;
      bytes[i] = (ZQOCTET)t;
      carry = t >> 8;
   }
}

void rtxBigIntRemoveLeadingZeroBytes(ZQBigInt* pInt)
{
   if (pInt == nullptr) return;
   ZQUINT32 k = 0;
   while (k < pInt->length && pInt->magnitude[k] == 0) k++;
   // The bytes move rather than the pointer, which must remain the start of the block for freeing
   // and reallocation. Capacity is unchanged.
   if (k > 0) {
      pInt->length -= k;
      if (pInt->length > 0) memmove(pInt->magnitude, pInt->magnitude + k, pInt->length);
   }
   if (pInt->length == 0) pInt->sign = 0;
}
