/*
 * inline_paths.c - the public headers' in-line fast paths at many call
 * sites, written the way generated codecs call them: fixed sizes on both
 * sides of the fast paths' limits, sizes known only at run time, fields of
 * records, loops over field tables, skips and zero counts.  The header
 * check compiles this file (as C99 and as C++17) with several compilers,
 * optimisation levels and sanitizers and fails on any warning: whatever a
 * user's build sees from these headers, it sees here first.  It is only
 * compiled, never run.
 */
#include <stddef.h>
#include <string.h>

#include "rtx.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Header {
   ZQOCTET tag[2];
   ZQOCTET length[4];
   ZQOCTET body[26];
} Header;

int zqrt_inline_read_fixed(ZQCTXT* pctxt, Header* h);
int zqrt_inline_read_sizes(ZQCTXT* pctxt, ZQOCTET* dest, ZQSIZE n);
int zqrt_inline_read_table(ZQCTXT* pctxt);
int zqrt_inline_write_fixed(ZQCTXT* pctxt, const Header* h);
int zqrt_inline_write_sizes(ZQCTXT* pctxt, const ZQOCTET* src, ZQSIZE n);
int zqrt_inline_bits(ZQCTXT* pctxt, ZQUINT32 n);
int zqrt_inline_bit_arrays(ZQCTXT* pctxt, ZQUINT32 nbits);
void* zqrt_inline_alloc(ZQCTXT* pctxt, size_t n);

/* Fixed sizes into arrays of the same size, fields of a record, the fast
   path's limit and both sides of the large-read threshold. */
int zqrt_inline_read_fixed(ZQCTXT* pctxt, Header* h)
{
   ZQOCTET one[1], four[4], sixteen[16], limit[64], past[65], large[2000];
   int stat = 0;
   stat |= rtxReadBytes(pctxt, one, 1);
   stat |= rtxReadBytes(pctxt, four, sizeof four);
   stat |= rtxReadBytes(pctxt, sixteen, 16);
   stat |= rtxReadBytes(pctxt, limit, sizeof limit);
   stat |= rtxReadBytes(pctxt, past, sizeof past);
   stat |= rtxReadBytes(pctxt, large, sizeof large);
   stat |= rtxReadBytes(pctxt, h->tag, sizeof h->tag);
   stat |= rtxReadBytes(pctxt, h->length, 4);
   stat |= rtxReadBytes(pctxt, h->body, sizeof h->body);
   stat |= rtxReadBytes(pctxt, (ZQOCTET*)h, sizeof *h);
   stat |= rtxReadBytes(pctxt, NULL, 100);   /* a skip */
   stat |= rtxReadBytes(pctxt, four, 0);
   stat |= rtxReadBytesSafe(pctxt, sixteen, sizeof sixteen, 20);
   return stat | one[0] | four[3] | sixteen[15] | limit[63] | past[64] | large[1999];
}

/* Sizes known at run time, bounded and not. */
int zqrt_inline_read_sizes(ZQCTXT* pctxt, ZQOCTET* dest, ZQSIZE n)
{
   ZQOCTET small[8];
   ZQSIZE i;
   int stat = rtxReadBytes(pctxt, dest, n);
   if (n <= sizeof small) stat |= rtxReadBytes(pctxt, small, n);
   if (n > 0 && n < 64) stat |= rtxReadBytes(pctxt, dest, n);
   if (n > 64) stat |= rtxReadBytes(pctxt, dest, n - 64);
   for (i = 1; i <= n && i <= 100; i++) stat |= rtxReadBytes(pctxt, dest, i);
   return stat | small[0];
}

/* A decoder's loop over a table of field sizes into one record. */
int zqrt_inline_read_table(ZQCTXT* pctxt)
{
   static const ZQSIZE sizes[] = { 1, 2, 4, 8, 3, 64, 12 };
   ZQOCTET record[94];
   size_t i, at = 0;
   int stat = 0;
   for (i = 0; i < sizeof sizes / sizeof sizes[0]; i++) {
      stat |= rtxReadBytes(pctxt, record + at, sizes[i]);
      at += sizes[i];
   }
   return stat | record[0];
}

int zqrt_inline_write_fixed(ZQCTXT* pctxt, const Header* h)
{
   static const ZQOCTET zeros[2000] = { 0 };
   const ZQOCTET one[1] = { 1 }, four[4] = { 1, 2, 3, 4 };
   int stat = 0;
   stat |= rtxWriteBytes(pctxt, one, 1);
   stat |= rtxWriteBytes(pctxt, four, sizeof four);
   stat |= rtxWriteBytes(pctxt, (const ZQOCTET*)"abc", 3);
   stat |= rtxWriteBytes(pctxt, (const ZQOCTET*)
      "a text of more than sixty-four bytes, which the in-line path passes on", 70);
   stat |= rtxWriteBytes(pctxt, zeros, 64);
   stat |= rtxWriteBytes(pctxt, zeros, 65);
   stat |= rtxWriteBytes(pctxt, zeros, sizeof zeros);
   stat |= rtxWriteBytes(pctxt, h->tag, sizeof h->tag);
   stat |= rtxWriteBytes(pctxt, h->body, sizeof h->body);
   stat |= rtxWriteBytes(pctxt, (const ZQOCTET*)h, sizeof *h);
   stat |= rtxWriteBytes(pctxt, four, 0);
   stat |= rtxCopyAsciiText(pctxt, "text");
   return stat;
}

int zqrt_inline_write_sizes(ZQCTXT* pctxt, const ZQOCTET* src, ZQSIZE n)
{
   const ZQOCTET small[8] = { 0 };
   ZQSIZE i;
   int stat = rtxWriteBytes(pctxt, src, n);
   if (n <= sizeof small) stat |= rtxWriteBytes(pctxt, small, n);
   if (n > 0 && n < 64) stat |= rtxWriteBytes(pctxt, src, n);
   for (i = 1; i <= n && i <= 100; i++) stat |= rtxWriteBytes(pctxt, src, i);
   return stat;
}

/* Every field width, the one past the limit, and widths from outside. */
int zqrt_inline_bits(ZQCTXT* pctxt, ZQUINT32 n)
{
   static const ZQUINT32 widths[] = { 1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 32 };
   ZQUINT32 v = 0, sum = 0;
   ZQBOOL bit = FALSE;
   size_t i;
   int stat = 0;
   stat |= rtxDecBit(pctxt, &bit);
   stat |= rtxDecBit(pctxt, NULL);
   stat |= rtxDecBits(pctxt, &v, 1);
   stat |= rtxDecBits(pctxt, &v, 8);
   stat |= rtxDecBits(pctxt, &v, 32);
   stat |= rtxDecBits(pctxt, &v, 33);
   stat |= rtxDecBits(pctxt, &v, 0);
   stat |= rtxDecBits(pctxt, &v, n);
   stat |= DEC_BIT(pctxt, &bit);
   for (i = 0; i < sizeof widths / sizeof widths[0]; i++) {
      stat |= rtxDecBits(pctxt, &v, widths[i]);
      sum += v;
      stat |= rtxEncBits(pctxt, v, widths[i]);
   }
   stat |= rtxEncBit(pctxt, bit);
   stat |= rtxEncBit(pctxt, TRUE);
   stat |= rtxEncBits(pctxt, 0xFFFFFFFFu, 32);
   stat |= rtxEncBits(pctxt, 5, 3);
   stat |= rtxEncBits(pctxt, 1, 33);
   stat |= rtxEncBits(pctxt, sum, n);
   return stat | (int)(sum & 1u);
}

/* Bit fields into and out of byte arrays: fitting, at the in-line path's
   128-bit limit, past it, and a destination exactly as large as the field. */
int zqrt_inline_bit_arrays(ZQCTXT* pctxt, ZQUINT32 nbits)
{
   ZQOCTET one[1], four[4], sixteen[16], seventeen[17], var[64];
   int stat = 0;
   stat |= rtxDecBitsToByteArray(pctxt, one, sizeof one, 3);
   stat |= rtxDecBitsToByteArray(pctxt, one, sizeof one, 8);
   stat |= rtxDecBitsToByteArray(pctxt, four, sizeof four, 32);
   stat |= rtxDecBitsToByteArray(pctxt, four, sizeof four, 27);
   stat |= rtxDecBitsToByteArray(pctxt, sixteen, sizeof sixteen, 128);
   stat |= rtxDecBitsToByteArray(pctxt, seventeen, sizeof seventeen, 129);
   if (nbits <= 8 * sizeof var)
      stat |= rtxDecBitsToByteArray(pctxt, var, sizeof var, nbits);
   stat |= rtxEncBitsFromByteArray(pctxt, one, 3);
   stat |= rtxEncBitsFromByteArray(pctxt, four, 32);
   stat |= rtxEncBitsFromByteArray(pctxt, sixteen, 128);
   stat |= rtxEncBitsFromByteArray(pctxt, seventeen, 129);
   if (nbits <= 8 * sizeof var) stat |= rtxEncBitsFromByteArray(pctxt, var, nbits);
   return stat | one[0] | four[0] | sixteen[0] | seventeen[0];
}

/* Heap allocations of fixed and outside sizes, and of a record type. */
void* zqrt_inline_alloc(ZQCTXT* pctxt, size_t n)
{
   Header* h = rtxMemAllocType(pctxt, Header);
   ZQOCTET* a = (ZQOCTET*)rtxMemAlloc(pctxt, 0);
   ZQOCTET* b = (ZQOCTET*)rtxMemAlloc(pctxt, 1);
   ZQOCTET* c = (ZQOCTET*)rtxMemAlloc(pctxt, 65532u * 8u);
   ZQOCTET* d = (ZQOCTET*)rtxMemAlloc(pctxt, 65533u * 8u);
   ZQOCTET* e = (ZQOCTET*)rtxMemAlloc(pctxt, n);
   if (h != NULL) memset(h, 0, sizeof *h);
   if (b != NULL) b[0] = 1;
   if (e != NULL && n > 0) e[n - 1] = 1;
   rtxMemFreePtr(pctxt, a);
   rtxMemFreePtr(pctxt, c);
   rtxMemFreePtr(pctxt, d);
   return e != NULL ? (void*)e : (void*)h;
}

#ifdef __cplusplus
}
#endif
