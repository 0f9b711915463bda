/*
 * rtxBigInt.cpp - big integers to and from text, 64-bit values and
 * two's-complement bytes; comparison; the radix tables.
 *
 * Text is checked whole before the record is touched, so bad text leaves
 * the value the record had.  Decimal text is taken and written a limb's
 * worth of digits at a time (19 with 64-bit limbs, 9 with 32-bit ones),
 * through the subquadratic base conversion of rtxBigIntRadix, so that a
 * long value costs no quadratic time; octal, hex and binary digits map
 * straight onto bits, through a table of digit values.
 */
#include "rtxBigIntPriv.h"
#include "rtxContext.h"
#include "rtxError.h"

#include <limits.h>
#include <stdio.h>

// Converts a sign-and-magnitude record (sign -1, 0 or 1, magnitude bytes most significant first)
// from and to text and bytes. The text setters go through rtxiBigIntParse, which settles the radix
// and hands the digits to a parser for that radix; it returns a bare status, and the public
// setters record it. Output in hex, binary and octal first turns negative values into
// two's-complement bytes, sized by rtxiBigIntDataLen and filled by rtxiBigIntTwosComplement, so
// those two must be used as a pair. Decimal works on scratch arrays of limbs, least significant
// limb first, and writes its own minus sign.
#define RTX_MODULE "rtxsrc/rtxBigInt"
#include "rtxDigitsPriv.h"
#include "rtxErrPriv.h"

using namespace zqrt_bigint;

namespace {

// Bits per digit times 1024, rounded up, indexed by half the radix: entry 5 is radix 10, where
// 1024 * log2(10) = 3401.6 gives 3402. Rounding up keeps lengths reserved from a digit count large
// enough.
const int kBitsPerDigit[9] = { 0, 1024, 2048, 2648, 3072, 3402, 3672, 3899, 4096 };
// The largest power of the radix that fits one byte's 256 values, indexed by half the radix: 64
// for octal, 100 for decimal. 0 marks a radix without an entry.
const int kByteRadix[9] = { 0, 256, 0, 0, 64, 100, 0, 0, 256 };

inline bool isWhiteSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

const char kHex[] = "0123456789abcdef";

/* Writes the kDecChunk digits of v (below kDecBase) ending just before
   end; returns the start. */
inline char* putChunk(char* end, Limb v)
{
   // Two digits per step from the low end: nine pairs for a 19-digit chunk, four for a 9-digit
   // one. Zeros are kept, as an inner chunk must fill its full width.
   for (unsigned k = 0; k < kDecChunk / 2; k++) {
      unsigned pair = (unsigned)(v % 100);
      v /= 100;
      end -= 2;
      memcpy(end, rtxiDigitPairs + 2 * pair, 2);
   }
   // Both chunk sizes are odd, so one digit remains, and v is below 10 by now.
   if (kDecChunk % 2) *--end = (char)('0' + v);
   return end;
}

/* Most characters (NUL excluded) that the text of any value with pInt's
   length and sign has, counted from the length alone, in exact integer
   arithmetic.  A value of L magnitude bytes has at most L + 1 bytes of
   two's complement, and below 256^L at most floor(8 L log10 2) + 1
   decimal digits; 30103 / 100000 is above log10 2.  Never below the
   classic (L + 1) * 8192 / bits-per-digit figure. */
ZQUINT64 digitsBound(const ZQBigInt* pInt, int radix)
{
   const ZQUINT64 len = isZero(pInt) ? 0 : pInt->length;
   ZQUINT64 n;
   switch (radix) {
   case 16: n = 2 * (len + 1); break;
   case 2: n = 8 * (len + 1); break;
   case 8:
      n = (8 * (len + 1) + 2) / 3;
      n += n % 2;
      break;
   default: n = 8 * len * 30103 / 100000 + 1 + (len > 0 && pInt->sign < 0 ? 1 : 0); break;
   }
   const ZQUINT64 classic = (len + 1) * 8192 / (ZQUINT64)kBitsPerDigit[radix / 2];
   return n > classic ? n : classic;
}

/* ---- text to value ---- */

/* The value of each byte as a digit (0-9, a-f, A-F), 0xFF for the others:
   one load per digit and no branch on its class. */
struct DigitTable {
   ZQOCTET v[256];
   constexpr DigitTable() : v()
   {
      for (int c = 0; c < 256; c++)
         v[c] = (ZQOCTET)((c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 0xFF);
   }
};
constexpr DigitTable kDigit;

inline unsigned digitValue(unsigned char c) { return kDigit.v[c]; }

/* True when every byte is a digit of the radix (a power of two or 10).
   For a power of two the OR of the values stays below the radix exactly
   when each does; for 10 the values are checked against 9 together. */
bool allDigits(const char* p, const char* e, int radix)
{
   const unsigned char* q = (const unsigned char*)p;
   const size_t n = (size_t)(e - p);
   if (radix == 10) {
      /* Eight at a time: a byte x - '0' is at most 9 exactly when neither
         it nor it + 0x76 has its top bit set (a borrow or carry between
         bytes arises only from a byte that already fails). */
      const ZQUINT64 zeros = 0x3030303030303030ull, up = 0x7676767676767676ull;
      const ZQUINT64 tops = 0x8080808080808080ull;
      ZQUINT64 bad = 0;
      size_t i = 0;
      for (; i + 8 <= n; i += 8) {
         ZQUINT64 v;
         memcpy(&v, q + i, 8);
         v -= zeros;
         bad |= (v | (v + up)) & tops;
      }
      for (; i < n; i++) bad |= (unsigned)(q[i] - '0') > 9u;
      return bad == 0;
   }
   unsigned acc = 0;
   for (size_t i = 0; i < n; i++) acc |= kDigit.v[q[i]];
   return acc < (unsigned)radix;
}

void setZero(ZQBigInt* pInt)
{
   // The magnitude buffer stays with the record for reuse; zero is expressed by length and sign
   // alone.
   pInt->length = 0;
   pInt->sign = 0;
}

/* Hex or binary digits: a two's-complement number when the first byte
   they fill has its high bit set and the first digit is not 0. */
int parsePow2(ZQCTXT* pctxt, ZQBigInt* pInt, const char* p, const char* e, int radix)
{
   if (!allDigits(p, e, radix)) return RTXERR_BAD_VALUE;
   const unsigned bits = radix == 16 ? 4 : 1;
   const size_t ndig = (size_t)(e - p);
   const ZQUINT64 len = ((ZQUINT64)ndig * bits + 7) / 8;
   if (len > RTX_BIGINT_MAX_LENGTH || !rtxiBigIntReserve(pctxt, pInt, (size_t)len))
      return RTXERR_NO_MEMORY;
   ZQOCTET* m = pInt->magnitude;
   const unsigned char* q = (const unsigned char*)p;
   if (radix == 16) {
      /* Two digits a byte; an odd count puts the first digit alone in the
         low half of byte 0. */
      size_t i = 0, k = 0;
      if (ndig % 2) m[k++] = (ZQOCTET)digitValue(q[i++]);
      for (; i < ndig; i += 2) m[k++] = (ZQOCTET)(digitValue(q[i]) << 4 | digitValue(q[i + 1]));
   }
   else {
      size_t pos = (size_t)len;
      unsigned acc = 0, nacc = 0;
      for (size_t i = ndig; i-- > 0;) {
         acc |= (unsigned)(q[i] - '0') << nacc;
         if (++nacc == 8) {
            m[--pos] = (ZQOCTET)acc;
            acc = nacc = 0;
         }
      }
      if (nacc > 0) m[--pos] = (ZQOCTET)acc;
   }
   pInt->length = (ZQUINT32)len;
   pInt->sign = 1;
   if (m[0] > 127 && *p != '0') rtxBigIntNegate(pInt);
   rtxBigIntRemoveLeadingZeroBytes(pInt);
   return 0;
}

/* Magnitude length reserved for nd significant digits of radix 10 or 8. */
ZQUINT64 decimalLength(size_t nd, int radix)
{
   // Whole bits plus 8, divided by 8, covers the fraction of a bit dropped by the division: 19
   // decimal digits give 63 bits, then 71 / 8 = 8 bytes, enough for 10^19 - 1.
   return ((ZQUINT64)nd * (ZQUINT64)kBitsPerDigit[radix / 2] / 1024 + 8) / 8;
}

int parseOctal(ZQCTXT* pctxt, ZQBigInt* pInt, const char* p, const char* e, int sign)
{
   const size_t nd = (size_t)(e - p);
   const ZQUINT64 len = decimalLength(nd, 8);
   if (len > RTX_BIGINT_MAX_LENGTH || !rtxiBigIntReserve(pctxt, pInt, (size_t)len))
      return RTXERR_NO_MEMORY;
   // The exact byte count of 3 bits per digit, which is at most the len reserved above.
   const size_t nb = (size_t)(((ZQUINT64)nd * 3 + 7) / 8);
   ZQOCTET* m = pInt->magnitude;
   size_t pos = nb;
   unsigned acc = 0, nacc = 0;
   for (const char* q = e; q > p;) {
      acc |= (unsigned)(*--q - '0') << nacc;
      nacc += 3;
      // Three does not divide 8, so a digit may straddle two bytes; the bits beyond the eighth
      // stay in acc for the next byte.
      if (nacc >= 8) {
         m[--pos] = (ZQOCTET)acc;
         acc >>= 8;
         nacc -= 8;
      }
   }
   // When the bits fill whole bytes, as with 8 digits in 3 bytes, pos is already 0 and nothing is
   // left. Otherwise the top byte is stored even if zero: "377" gives 00 FF, and the zero byte is
   // removed below.
   if (pos > 0) m[--pos] = (ZQOCTET)acc;
   pInt->length = (ZQUINT32)nb;
   pInt->sign = sign;
   rtxBigIntRemoveLeadingZeroBytes(pInt);
   return 0;
}

/* The value of the eight digits at p, the first the most significant:
   digit pairs, then quads, then the whole, each step one multiplication
   that adds the upper part times the power of ten onto the lower. */
inline ZQUINT32 eightDigits(const char* p)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   ZQUINT64 v;
   memcpy(&v, p, 8);
   v = (v & 0x0F0F0F0F0F0F0F0Full) * 2561 >> 8;
   v = (v & 0x00FF00FF00FF00FFull) * 6553601 >> 16;
   return (ZQUINT32)((v & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32);
#else
   ZQUINT32 v = 0;
   for (int i = 0; i < 8; i++) v = v * 10 + (ZQUINT32)(p[i] - '0');
   return v;
#endif
}

/* The n digits at p as decimal chunks, little-endian: chunk 0 holds the
   last kDecChunk digits, the top chunk what is left over. */
void digitsToChunks(const char* p, size_t n, Limb* c)
{
   size_t k = (n + kDecChunk - 1) / kDecChunk;
   size_t len = n - (k - 1) * kDecChunk;
   const char* q = p;
   while (k-- > 0) {
      Limb v = 0;
      for (; len >= 8; len -= 8, q += 8) v = v * 100000000u + eightDigits(q);
      for (; len > 0; len--, q++) v = v * 10 + (Limb)(*q - '0');
      c[k] = v;
      len = kDecChunk;
   }
}

int parseDecimal(ZQCTXT* pctxt, ZQBigInt* pInt, const char* p, const char* e, int sign)
{
   const size_t nd = (size_t)(e - p);
   const ZQUINT64 len = decimalLength(nd, 10);
   if (len > RTX_BIGINT_MAX_LENGTH) return RTXERR_NO_MEMORY;
   const size_t nc = (nd + kDecChunk - 1) / kDecChunk;
   Scratch<Limb, 128> chunks(pctxt), limbs(pctxt);
   if (!chunks.reserve(nc) || !limbs.reserve(nc)) return RTXERR_NO_MEMORY;
   digitsToChunks(p, nd, chunks.get());
   long long nl = rtxiChunksToLimbs(pctxt, chunks.get(), nc, limbs.get(), nc);
   if (nl < 0 || !rtxiBigIntReserve(pctxt, pInt, (size_t)len)) return RTXERR_NO_MEMORY;
   size_t nb = limbsByteLen(limbs.get(), (size_t)nl);
   limbsToBytes(limbs.get(), nb, pInt->magnitude);
   pInt->length = (ZQUINT32)nb;
   pInt->sign = sign;
   return 0;
}

/* ---- value to text ---- */

/* Decimal digits of |pInt| (non-zero) written backwards ending at end;
   returns the start, or null when the heap has no room for the work
   space.  end has room for digitsBound digits. */
char* decimalDigits(ZQCTXT* pctxt, const ZQBigInt* pInt, char* end)
{
   const size_t n = limbsFor(pInt->length);
   const size_t room = n + n / 8 + 2;
   Scratch<Limb, 128> limbs(pctxt), chunks(pctxt);
   if (!limbs.reserve(n) || !chunks.reserve(room)) return nullptr;
   bytesToLimbs(pInt->magnitude, pInt->length, limbs.get());
   long long nc = rtxiLimbsToChunks(pctxt, limbs.get(), n, chunks.get(), room);
   if (nc <= 0) return nullptr;
   const Limb* c = chunks.get();
   char* s = end;
   for (size_t k = 0; k + 1 < (size_t)nc; k++) s = putChunk(s, c[k]);
   /* The leading chunk: no padding zeros. */
   Limb top = c[nc - 1];
   for (; top >= 100; top /= 100) {
      s -= 2;
      memcpy(s, rtxiDigitPairs + 2 * (top % 100), 2);
   }
   if (top >= 10) {
      s -= 2;
      memcpy(s, rtxiDigitPairs + 2 * top, 2);
   }
   else {
      *--s = (char)('0' + top);
   }
   return s;
}

int toStringPow2(ZQCTXT* pctxt, const ZQBigInt* pInt, int radix, char* str,
                 size_t bufsize)
{
   const ZQUINT64 n = rtxiBigIntDataLen(pInt);
   // The length is known beforehand, so a short buffer is refused before anything is written to
   // it.
   if (n * (radix == 16 ? 2 : 8) + 1 > bufsize)
      return LOG_RTERRNEW(pctxt, RTXERR_STRING_OVERFLOW);
   Scratch<ZQOCTET, 512> data(pctxt);
   if (!data.reserve((size_t)n)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   ZQOCTET* d = data.get();
   rtxiBigIntTwosComplement(pInt, (ZQUINT32)n, d);
   char* s = str;
   // Whole bytes are written, leading zeros included, which keeps the sign readable: 255 is "00ff"
   // and -1 is "ff" in hex.
   for (size_t i = 0; i < n; i++) {
      unsigned b = d[i];
      if (radix == 16) {
         *s++ = kHex[b >> 4];
         *s++ = kHex[b & 15];
      }
      else {
         for (int k = 7; k >= 0; k--) *s++ = (char)('0' + ((b >> k) & 1));
      }
   }
   *s = '\0';
   return 0;
}

/* Octal of the two's-complement bytes taken as a positive number, in an
   even number of digits. */
int toStringOctal(ZQCTXT* pctxt, const ZQBigInt* pInt, char* str, size_t bufsize)
{
   // A positive value uses its bare magnitude without a 00 sign byte; zero has no bytes and gets
   // its digits from the padding below.
   const ZQUINT64 n = isZero(pInt) ? 0 : pInt->sign > 0 ? pInt->length : rtxiBigIntDataLen(pInt);
   const size_t bound = (size_t)((8 * n + 2) / 3 + 2);
   Scratch<char, 1024> text(pctxt);
   Scratch<ZQOCTET, 512> data(pctxt);
   if (!text.reserve(bound) || (pInt->sign < 0 && !data.reserve((size_t)n)))
      return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   const ZQOCTET* d = pInt->magnitude;
   if (n > 0 && pInt->sign < 0) {
      rtxiBigIntTwosComplement(pInt, (ZQUINT32)n, data.get());
      d = data.get();
   }
   char* end = text.get() + bound;
   char* s = end;
   unsigned acc = 0, nacc = 0;
   for (size_t i = (size_t)n; i-- > 0;) {
      acc |= (unsigned)d[i] << nacc;
      nacc += 8;
      // Up to two bits wait for the next byte, so digits run across byte boundaries.
      while (nacc >= 3) {
         *--s = (char)('0' + (acc & 7));
         acc >>= 3;
         nacc -= 3;
      }
   }
   if (nacc > 0) *--s = (char)('0' + acc);
   while (s < end && *s == '0') s++;
   // Zero ends up as "00": this line supplies one digit and the next makes the count even.
   // Likewise 255 becomes "0377".
   if (s == end) *--s = '0';
   if ((end - s) % 2) *--s = '0';
   size_t len = (size_t)(end - s);
   // The exact length is known only after the leading zeros are dropped, hence the scratch text;
   // on overflow str is untouched.
   if (len + 1 > bufsize) return LOG_RTERRNEW(pctxt, RTXERR_STRING_OVERFLOW);
   memcpy(str, s, len);
   str[len] = '\0';
   return 0;
}

int toStringDecimal(ZQCTXT* pctxt, const ZQBigInt* pInt, char* str, size_t bufsize)
{
   if (isZero(pInt)) {
      if (bufsize < 2) return LOG_RTERRNEW(pctxt, RTXERR_STRING_OVERFLOW);
      memcpy(str, "0", 2);
      return 0;
   }
   const size_t bound = (size_t)digitsBound(pInt, 10);
   Scratch<char, 1024> text(pctxt);
   if (!text.reserve(bound)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   char* end = text.get() + bound;
   char* s = decimalDigits(pctxt, pInt, end);
   if (s == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   if (pInt->sign < 0) *--s = '-';
   size_t len = (size_t)(end - s);
   if (len + 1 > bufsize) return LOG_RTERRNEW(pctxt, RTXERR_STRING_OVERFLOW);
   memcpy(str, s, len);
   str[len] = '\0';
   return 0;
}

}  // namespace

/* ---- radix tables ---- */

int rtxBigIntBitsPerDigit(int radixHalf)
{
   // The argument is half the radix, so 5 asks for decimal; values outside 1 to 8 give 0.
   return radixHalf >= 1 && radixHalf <= 8 ? kBitsPerDigit[radixHalf] : 0;
}

int rtxBigIntByteRadix(int radixHalf)
{
   return radixHalf >= 1 && radixHalf <= 8 ? kByteRadix[radixHalf] : 0;
}

/* ---- setters ---- */

int rtxiBigIntParse(ZQCTXT* pctxt, ZQBigInt* pInt, const char* text, size_t n, int radix)
{
   if (pInt == nullptr || (text == nullptr && n > 0)) return RTXERR_INVALID_PARAM;
   if (radix != 0 && radix != 2 && radix != 8 && radix != 10 && radix != 16)
      return RTXERR_INVALID_PARAM;
   const char* p = text;
   const char* e = text + n;
   while (p < e && isWhiteSpace((unsigned char)*p)) p++;
   while (e > p && isWhiteSpace((unsigned char)e[-1])) e--;
   // Radix 0 picks the radix from a lower-case prefix, and a leading 0 alone still means decimal.
   // With an explicit radix a prefix is not skipped, so "0x10" with radix 16 is RTXERR_BAD_VALUE.
   if (radix == 0) {
      radix = 10;
      if (e - p >= 2 && p[0] == '0') {
         switch (p[1]) {
         case 'x': radix = 16; break;
         case 'b': radix = 2; break;
         case 'o': radix = 8; break;
         default: break;
         }
         if (radix != 10) p += 2;
      }
   }
   // Catches empty or blank text and a prefix with no digits; the parsers below rely on at least
   // one digit.
   if (p == e) return RTXERR_BAD_VALUE;
   if (radix == 16 || radix == 2) return parsePow2(pctxt, pInt, p, e, radix);

   int sign = 1;
   // The sign comes after the prefix, so "0o-17" is accepted and "-0o17" is not. A plus sign is
   // not accepted.
   if (*p == '-') {
      sign = -1;
      if (++p == e) return RTXERR_BAD_VALUE;
   }
   if (!allDigits(p, e, radix)) return RTXERR_BAD_VALUE;
   while (p < e && *p == '0') p++;
   // Only zeros were given; the sign is dropped, so "-0" is plain zero.
   if (p == e) {
      setZero(pInt);
      return 0;
   }
   return radix == 8 ? parseOctal(pctxt, pInt, p, e, sign)
                     : parseDecimal(pctxt, pInt, p, e, sign);
}

int rtxBigIntSetStrn(ZQCTXT* pctxt, ZQBigInt* pInt, const char* value, size_t nchars,
                     int radix)
{
   int stat = rtxiBigIntParse(pctxt, pInt, value, nchars, radix);
   return stat != 0 ? LOG_RTERRNEW(pctxt, stat) : 0;
}

int rtxBigIntSetStr(ZQCTXT* pctxt, ZQBigInt* pInt, const char* value, int radix)
{
   // Checked here because strlen needs a real pointer.
   if (value == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   int stat = rtxiBigIntParse(pctxt, pInt, value, strlen(value), radix);
   return stat != 0 ? LOG_RTERRNEW(pctxt, stat) : 0;
}

int rtxBigIntSetUInt64(ZQCTXT* pctxt, ZQBigInt* pInt, ZQUINT64 value)
{
   if (pInt == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (value == 0) {
      setZero(pInt);
      return 0;
   }
   if (!rtxiBigIntReserve(pctxt, pInt, 8)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   // Counts the significant bytes so that the magnitude has no leading zero byte: 0x1234 gives n =
   // 2 and the bytes 12 34.
   unsigned n = 0;
   for (ZQUINT64 v = value; v != 0; v >>= 8) n++;
   for (unsigned i = n; i-- > 0; value >>= 8) pInt->magnitude[i] = (ZQOCTET)value;
   pInt->length = n;
   pInt->sign = 1;
   return 0;
}

int rtxBigIntSetInt64(ZQCTXT* pctxt, ZQBigInt* pInt, ZQINT64 value)
{
   // Negating as unsigned is defined even for the lowest 64-bit value, whose magnitude 2^63 has no
   // signed counterpart.
   ZQUINT64 mag = value < 0 ? 0 - (ZQUINT64)value : (ZQUINT64)value;
   int stat = rtxBigIntSetUInt64(pctxt, pInt, mag);
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   if (value < 0) pInt->sign = -1;
   return 0;
}

int rtxBigIntSetBytes(ZQCTXT* pctxt, ZQBigInt* pInt, const ZQOCTET* value, size_t nbytes)
{
   if (pInt == nullptr || (value == nullptr && nbytes > 0))
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (nbytes == 0) {
      setZero(pInt);
      return 0;
   }
   size_t k = 0;
   // The high bit of the first byte is the sign: 00 FF is 255, FF 7F is -129.
   if (value[0] < 0x80) {
      while (k < nbytes && value[k] == 0) k++;
      if (k == nbytes) {
         setZero(pInt);
         return 0;
      }
      size_t len = nbytes - k;
      if (!rtxiBigIntReserve(pctxt, pInt, len)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      memmove(pInt->magnitude, value + k, len);
      pInt->length = (ZQUINT32)len;
      pInt->sign = 1;
      return 0;
   }
   /* Negative: the magnitude is the two's complement of what follows the
      leading 0xFF bytes, one byte longer when that is all zero (FF 00 is
      -256). */
   while (k < nbytes && value[k] == 0xFF) k++;
   const size_t left = nbytes - k;
   const bool allZero = rtxMemIsZero(value + k, left);
   size_t len = left + (allZero ? 1 : 0);
   if (!rtxiBigIntReserve(pctxt, pInt, len)) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   if (allZero) {
      pInt->magnitude[0] = 1;
      memset(pInt->magnitude + 1, 0, left);
   }
   else {
      // The first byte left is not FF, and not all bytes are zero, so the negated top byte is
      // non-zero and no trimming is needed: 7F becomes 81, that is 129.
      negateBytes(value + k, left, pInt->magnitude);
   }
   pInt->length = (ZQUINT32)len;
   pInt->sign = -1;
   return 0;
}

/* ---- two's-complement output ---- */

ZQUINT64 rtxiBigIntDataLen(const ZQBigInt* pInt)
{
   if (isZero(pInt)) return 1;
   const ZQOCTET* m = pInt->magnitude;
   const ZQUINT64 len = pInt->length;
   // A set high bit would read as negative, so 255 needs a 00 byte in front.
   if (pInt->sign > 0) return len + ((m[0] & 0x80) ? 1 : 0);
   /* First byte of the two's complement: ~m[0], plus 1 when every later
      byte is zero. */
   unsigned first = (ZQOCTET)~m[0];
   // The +1 carries into the top byte only through zero bytes. For -128, 7F + 1 = 80 has the sign
   // bit, so one byte does; for -129, 7E + 1 = 7F lacks it, so an FF byte is added.
   if (rtxMemIsZero(m + 1, (size_t)len - 1)) first = (first + 1) & 0xFF;
   return len + ((first & 0x80) ? 0 : 1);
}

void rtxiBigIntTwosComplement(const ZQBigInt* pInt, ZQUINT32 dataLen, ZQOCTET* out)
{
   if (isZero(pInt)) {
      out[0] = 0;
      return;
   }
   const ZQOCTET* m = pInt->magnitude;
   // dataLen must be the result of rtxiBigIntDataLen, which makes off 0 or 1; just one sign byte
   // is filled in.
   const ZQUINT32 len = pInt->length, off = dataLen - len;
   if (pInt->sign > 0) {
      if (off) out[0] = 0;
      memcpy(out + off, m, len);
      return;
   }
   if (off) out[0] = 0xFF;
   negateBytes(m, len, out + off);
}

int rtxBigIntGetDataLen(const ZQBigInt* pInt)
{
   if (pInt == nullptr) return 0;
   ZQUINT64 n = rtxiBigIntDataLen(pInt);
   return n > INT_MAX ? INT_MAX : (int)n;
}

int rtxBigIntGetData(ZQCTXT* pctxt, const ZQBigInt* pInt, ZQOCTET* buffer, size_t bufsize)
{
   if (pInt == nullptr || (buffer == nullptr && bufsize > 0))
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   ZQUINT64 n = rtxiBigIntDataLen(pInt);
   if (n > INT32_MAX) {
      rtxErrAddStrParm(pctxt, "big int size > MAXINT");
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
   }
   // At least one byte is needed even for zero, so a null buffer of size 0 ends here with
   // RTXERR_STRING_OVERFLOW.
   if (bufsize < n) return LOG_RTERRNEW(pctxt, RTXERR_STRING_OVERFLOW);
   rtxiBigIntTwosComplement(pInt, (ZQUINT32)n, buffer);
   return (int)n;
}

int rtxBigIntDigitsNum(const ZQBigInt* pInt, int radix)
{
   if (pInt == nullptr || (radix != 2 && radix != 8 && radix != 10 && radix != 16)) return 0;
   ZQUINT64 n = digitsBound(pInt, radix);
   return n > INT_MAX ? INT_MAX : (int)n;
}

int rtxBigIntToString(ZQCTXT* pctxt, const ZQBigInt* pInt, int radix, char* str,
                      size_t bufsize)
{
   if (pInt == nullptr || (str == nullptr && bufsize > 0))
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   /* Records built here never are this long; one made by hand would have
      a text beyond the 32-bit sizes the conversions count in. */
   if (pInt->length > RTX_BIGINT_MAX_LENGTH && !isZero(pInt)) {
      rtxErrAddStrParm(pctxt, "big int size > MAXINT");
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
   }
   switch (radix) {
   case 2:
   case 16: return toStringPow2(pctxt, pInt, radix, str, bufsize);
   case 8: return toStringOctal(pctxt, pInt, str, bufsize);
   case 10: return toStringDecimal(pctxt, pInt, str, bufsize);
   default: return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   }
}

int rtxBigIntPrint(const char* name, const ZQBigInt* pInt, int radix)
{
   ZQCTXT ctxt;
   int stat = rtxInitContext(&ctxt);
   if (stat != 0) return stat;
   ZQUINT64 size = pInt != nullptr && rtxBigIntDigitsNum(pInt, radix) > 0
                      ? digitsBound(pInt, radix) + 1 : 1;
   char* text = size <= SIZE_MAX ? (char*)rtxMemHeapAlloc(&ctxt, (size_t)size) : nullptr;
   if (text == nullptr) {
      stat = RTXERR_NO_MEMORY;
   }
   else {
      stat = rtxBigIntToString(&ctxt, pInt, radix, text, (size_t)size);
      if (stat == 0) {
         const char* prefix = radix == 16 ? "0x" : radix == 8 ? "0o" : radix == 2 ? "0b" : "";
         printf("%s = '%s%s'\n", name != nullptr ? name : "", prefix, text);
      }
   }
   rtxFreeContext(&ctxt);
   return stat;
}

/* ---- comparison ---- */

int rtxBigIntCompare(const ZQBigInt* a, const ZQBigInt* b)
{
   // Zero is compared as sign 0 whatever the sign field holds. Different signs decide at once.
   int sa = isZero(a) ? 0 : a->sign, sb = isZero(b) ? 0 : b->sign;
   if (sa != sb) return sa < sb ? -1 : 1;
   if (sa == 0) return 0;
   // Multiplying by the sign reverses the order for negatives: 5 is above 3, so -5 is below -3.
   return compareMagnitudes(a, b) * sa;
}

int rtxBigIntStrCompare(ZQCTXT* pctxt, const char* a, const char* b)
{
   ZQOCTET bufA[256], bufB[256];
   ZQBigInt x = { 0, bufA, 0, sizeof bufA, 0 };
   ZQBigInt y = { 0, bufB, 0, sizeof bufB, 0 };
   // Statuses are dropped: null or malformed text leaves the initial zero and compares as 0. Radix
   // 0 lets prefixes mix, so "0x10" equals "16".
   if (a != nullptr) rtxiBigIntParse(pctxt, &x, a, strlen(a), 0);
   if (b != nullptr) rtxiBigIntParse(pctxt, &y, b, strlen(b), 0);
   int c = rtxBigIntCompare(&x, &y);
   rtxBigIntFree(pctxt, &x);
   rtxBigIntFree(pctxt, &y);
   return c;
}
