/*
 * rtxBase64.cpp - Base64 encoding and decoding.
 *
 * Decoding is two walks over the text that treat white space and = alike:
 * the length pass counts, the decoder writes.  The common stretch of text
 * (alphabet characters only, from a group boundary) takes a fast path in
 * both: the length pass finds each = with memchr and between them skips
 * sixteen or eight bytes at a time when none is a control byte or white
 * space, and the decoder turns eight
 * characters into six bytes with table look-ups whose OR shows at once
 * whether any of them was not an alphabet character.
 */
#include "rtxBase64.h"
#include "rtxDiag.h"
#include "rtxMemory.h"

#define RTX_MODULE "rtxsrc/rtxBase64"
#include "rtxCharClassPriv.h"
#include "rtxErrPriv.h"

#include <limits.h>
#include <string.h>

namespace {

constexpr char kAlphabet[65] =
   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* ---- tables ---- */

/* Two output characters for every 12-bit value: one look-up per half of a
   3-byte group. */
struct PairTable {
   char pairs[4096][2];
   constexpr PairTable() : pairs()
   {
      for (int i = 0; i < 4096; i++) {
         pairs[i][0] = kAlphabet[i >> 6];
         pairs[i][1] = kAlphabet[i & 63];
      }
   }
};

/* The value of each character shifted into its place of a 24-bit group;
   any other byte gives kBad, which lies above the 24 bits. */
const ZQUINT32 kBad = 0x01000000U;

constexpr int valueOf(int c)
{
   return (c >= 'A' && c <= 'Z') ? c - 'A'
        : (c >= 'a' && c <= 'z') ? c - 'a' + 26
        : (c >= '0' && c <= '9') ? c - '0' + 52
        : c == '+' ? 62 : c == '/' ? 63 : -1;
}

struct DecodeTable {
   ZQUINT32 shifted[4][256];
   constexpr DecodeTable() : shifted()
   {
      for (int c = 0; c < 256; c++) {
         int v = valueOf(c);
         for (int k = 0; k < 4; k++)
            shifted[k][c] = v < 0 ? kBad : (ZQUINT32)v << (18 - 6 * k);
      }
   }
};

constexpr PairTable kPairs;
constexpr DecodeTable kDecode;

/* ---- the length pass ---- */

/* True when one of the eight bytes of w is below 0x21: white space and
   the other control bytes.  (The classic test for a zero byte, shifted:
   exact as a yes/no answer.) */
inline bool hasLowByte(ZQUINT64 w)
{
   const ZQUINT64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
   return ((w - ones * 0x21) & ~w & highs) != 0;
}

/* The length of the leading run of bytes at or above 0x21, in whole words
   of eight: two words per step.  The caller bounds n by the next '=', so
   the run holds only characters that count. */
inline size_t cleanRun(const unsigned char* p, size_t n)
{
   size_t i = 0;
   for (; i + 16 <= n; i += 16) {
      ZQUINT64 w[2];
      memcpy(w, p + i, 16);
      if ((int)hasLowByte(w[0]) | (int)hasLowByte(w[1])) break;
   }
   for (; i + 8 <= n; i += 8) {
      ZQUINT64 w;
      memcpy(&w, p + i, 8);
      if (hasLowByte(w)) break;
   }
   return i;
}

/* Index of the first '=' at or after from, or n. */
inline size_t nextPadAt(const unsigned char* p, size_t from, size_t n)
{
   const void* e = memchr(p + from, '=', n - from);
   return e ? (size_t)((const unsigned char*)e - p) : n;
}

/* The trace line of a group too short to hold a byte, ended at offset. */
inline void traceShortGroup(ZQCTXT* pctxt, size_t inGroup, size_t offset)
{
   rtxDiagPrint(pctxt, "invalid number of characters %d detected in "
                "partial block at offset %d\n", (int)inGroup, (int)offset);
}

/* Walks the text as the decoder does, counting bytes.  pctxt only routes
   the trace line. */
long long binDataLen(ZQCTXT* pctxt, const char* text, size_t nchars)
{
   const unsigned char* p = (const unsigned char*)text;
   long long total = 0;
   size_t run = 0;          /* characters since the last padded block */
   bool afterPad = false;
   size_t i = 0;
   /* Found once per '=' (memchr), so that the runs between need only the
      white-space test. */
   size_t nextPad = nchars ? nextPadAt(p, 0, nchars) : 0;
   while (i < nchars) {
      if (i > nextPad) nextPad = nextPadAt(p, i, nchars);
      size_t clean = cleanRun(p + i, nextPad - i);
      if (clean != 0) {
         run += clean;
         i += clean;
         afterPad = false;
         if (i >= nchars) break;
      }
      unsigned char c = p[i];
      if (rtxiIsWhiteSpace(c)) { i++; continue; }
      if (c == '=') {
         if (!afterPad) {
            size_t inGroup = run % 4;
            if (inGroup < 2) {
               traceShortGroup(pctxt, inGroup, i);
               return RTXERR_INVALID_BASE64;
            }
            total += (long long)(run / 4) * 3 + (long long)(inGroup - 1);
            run = 0;
            afterPad = true;
         }
         i++;
         continue;
      }
      afterPad = false;
      run++;
      i++;
   }
   /* An unpadded last group of 2 or 3 characters holds 1 or 2 bytes; a
      single character cannot hold one. */
   size_t tail = run % 4;
   if (tail == 1) {
      traceShortGroup(pctxt, 1, nchars);
      return RTXERR_INVALID_BASE64;
   }
   return total + (long long)(run / 4) * 3 + (long long)(tail ? tail - 1 : 0);
}

/* ---- the decoder ---- */

/* Two 24-bit groups as six bytes, in one 8-byte store: byte stores through
   a character pointer would make the compiler reload the text after each
   one.  The two bytes after the six are overwritten. */
inline void put6(ZQOCTET* out, ZQUINT32 a, ZQUINT32 b)
{
   ZQUINT64 v = ((ZQUINT64)a << 40) | ((ZQUINT64)b << 16);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
   v = __builtin_bswap64(v);
#endif
   memcpy(out, &v, 8);
}

inline void put3(ZQOCTET* out, ZQUINT32 bits)
{
   out[0] = (ZQOCTET)(bits >> 16);
   out[1] = (ZQOCTET)(bits >> 8);
   out[2] = (ZQOCTET)bits;
}

/* The bytes of a group of inGroup (1 to 3) characters ended at offset by
   = or by the end of the text: 2 characters carry 12 bits (8 used), 3
   carry 18 (16 used), 1 cannot hold a byte (false, with its trace line). */
inline bool putShortGroup(ZQCTXT* pctxt, ZQUINT32 acc, int inGroup, size_t offset,
                          ZQOCTET** pout, ZQOCTET* outEnd)
{
   if (inGroup < 2) {
      traceShortGroup(pctxt, (size_t)inGroup, offset);
      return false;
   }
   ZQOCTET* out = *pout;
   if (outEnd - out < inGroup - 1) return false;
   if (inGroup == 2) {
      *out++ = (ZQOCTET)(acc >> 4);
   }
   else {
      *out++ = (ZQOCTET)(acc >> 10);
      *out++ = (ZQOCTET)(acc >> 2);
   }
   *pout = out;
   return true;
}

/* Decodes into out, which has room for the length the length pass gave;
   writes never pass outEnd all the same.  Returns the bytes written or
   RTXERR_INVALID_BASE64 (with its trace line). */
long long decode(ZQCTXT* pctxt, const char* text, size_t nchars,
                 ZQOCTET* out, ZQOCTET* outEnd)
{
   const unsigned char* p = (const unsigned char*)text;
   ZQOCTET* const start = out;
   ZQUINT32 acc = 0;
   int inGroup = 0;
   bool afterPad = false;
   size_t i = 0;
   while (i < nchars) {
      if (inGroup == 0) {
         /* Whole groups of alphabet characters, two at a time: as many as
            both the text and the room left allow (with two bytes to spare
            for the 8-byte store). */
         size_t groups = (nchars - i) / 4;
         size_t room = (outEnd - out) >= 8 ? (size_t)(outEnd - out - 2) / 3 : 0;
         if (groups > room) groups = room;
         const unsigned char* s = p + i;
         const unsigned char* const stop = s + (groups & ~(size_t)1) * 4;
         while (s < stop) {
            ZQUINT32 a = kDecode.shifted[0][s[0]] | kDecode.shifted[1][s[1]] |
                         kDecode.shifted[2][s[2]] | kDecode.shifted[3][s[3]];
            ZQUINT32 b = kDecode.shifted[0][s[4]] | kDecode.shifted[1][s[5]] |
                         kDecode.shifted[2][s[6]] | kDecode.shifted[3][s[7]];
            if ((a | b) & kBad) break;
            put6(out, a, b);
            out += 6;
            s += 8;
         }
         if (s != p + i) afterPad = false;
         i = (size_t)(s - p);
         if (i >= nchars) break;
      }
      unsigned char c = p[i];
      ZQUINT32 v = kDecode.shifted[3][c];
      if (v != kBad) {
         afterPad = false;
         acc = (acc << 6) | v;
         if (++inGroup == 4) {
            if (outEnd - out < 3) return RTXERR_INVALID_BASE64;
            put3(out, acc);
            out += 3;
            acc = 0;
            inGroup = 0;
         }
      }
      else if (rtxiIsWhiteSpace(c)) {
         /* skipped */
      }
      else if (c == '=') {
         if (!afterPad) {
            if (!putShortGroup(pctxt, acc, inGroup, i, &out, outEnd))
               return RTXERR_INVALID_BASE64;
            acc = 0;
            inGroup = 0;
            afterPad = true;
         }
      }
      else {
         rtxDiagPrint(pctxt, "bad char: offset = %d, ch = %c (%d)\n",
                      (int)i, (int)c, (int)c);
         return RTXERR_INVALID_BASE64;
      }
      i++;
   }
   if (inGroup > 0 && !putShortGroup(pctxt, acc, inGroup, nchars, &out, outEnd))
      return RTXERR_INVALID_BASE64;
   return out - start;
}

inline int fail(ZQCTXT* pctxt, int stat)
{
   return pctxt ? LOG_RTERRNEW(pctxt, stat) : stat;
}

/* The decoded length as an int, or a status. */
inline int checkedLen(ZQCTXT* pctxt, const char* text, size_t nchars)
{
   if (text == 0 && nchars != 0) return RTXERR_INVALID_PARAM;
   long long len = binDataLen(pctxt, text, nchars);
   if (len > INT_MAX) return RTXERR_TOO_BIG;
   return (int)len;
}

} // namespace

int rtxBase64EncodeData(ZQCTXT* pctxt, const ZQOCTET* data, size_t nbytes,
                        char** ppText)
{
   if (ppText == 0 || (data == 0 && nbytes != 0))
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   /* Keeps (nbytes + 2) / 3 * 4 + 1 within an int on both ABIs. */
   if (nbytes > (size_t)(INT_MAX / 4 - 1) * 3)
      return LOG_RTERRNEW(pctxt, RTXERR_TOO_BIG);

   size_t len = (nbytes + 2) / 3 * 4;
   char* text = (char*)rtxMemHeapAlloc(pctxt, len + 1);
   if (text == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);

   char* q = text;
   size_t i = 0;
   for (; i + 3 <= nbytes; i += 3) {
      ZQUINT32 bits = ((ZQUINT32)data[i] << 16) | ((ZQUINT32)data[i + 1] << 8) | data[i + 2];
      memcpy(q, kPairs.pairs[bits >> 12], 2);
      memcpy(q + 2, kPairs.pairs[bits & 0xFFF], 2);
      q += 4;
   }
   if (nbytes - i == 1) {
      q[0] = kAlphabet[data[i] >> 2];
      q[1] = kAlphabet[(data[i] & 3) << 4];
      q[2] = '=';
      q[3] = '=';
      q += 4;
   }
   else if (nbytes - i == 2) {
      q[0] = kAlphabet[data[i] >> 2];
      q[1] = kAlphabet[((data[i] & 3) << 4) | (data[i + 1] >> 4)];
      q[2] = kAlphabet[(data[i + 1] & 15) << 2];
      q[3] = '=';
      q += 4;
   }
   *q = '\0';
   *ppText = text;
   return (int)len;
}

int rtxBase64GetBinDataLen(const char* text, size_t nchars)
{
   return checkedLen(0, text, nchars);
}

int rtxBase64DecodeData(ZQCTXT* pctxt, const char* text, size_t nchars,
                        ZQOCTET** ppData)
{
   if (ppData == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   int len = checkedLen(pctxt, text, nchars);
   if (len < 0) return LOG_RTERRNEW(pctxt, len);
   if (len == 0) {
      /* Still walk the text: it may hold a bad character. */
      long long r = decode(pctxt, text, nchars, 0, 0);
      if (r < 0) return LOG_RTERRNEW(pctxt, (int)r);
      *ppData = 0;
      return 0;
   }
   ZQOCTET* data = (ZQOCTET*)rtxMemHeapAlloc(pctxt, (size_t)len);
   if (data == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   long long r = decode(pctxt, text, nchars, data, data + len);
   if (r < 0) {
      rtxMemHeapFreePtr(pctxt, data);
      return LOG_RTERRNEW(pctxt, (int)r);
   }
   *ppData = data;
   return (int)r;
}

int rtxBase64DecodeDataToFSB(ZQCTXT* pctxt, const char* text, size_t nchars,
                             ZQOCTET* buffer, size_t bufsize)
{
   int len = checkedLen(pctxt, text, nchars);
   if (len < 0) return fail(pctxt, len);
   if ((size_t)len > bufsize) return fail(pctxt, RTXERR_BUFFER_OVERFLOW);
   if (buffer == 0 && len != 0) return fail(pctxt, RTXERR_INVALID_PARAM);
   long long r = decode(pctxt, text, nchars, buffer, buffer ? buffer + len : 0);
   if (r < 0) return fail(pctxt, (int)r);
   return (int)r;
}
