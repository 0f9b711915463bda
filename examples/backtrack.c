/*
 * backtrack.c - decoding from a file the caller opened, with a look-ahead
 * that backs up: the way a generated decoder reads a choice or an
 * extensible type whose alternative it only knows after the first field.
 *
 * The file holds a count byte and then that many items, each an 8-bit
 * tag, an 8-bit length and that many bytes.  The decoder knows two tags: 1,
 * a temperature (a signed 16-bit value in tenths of a degree), and 2, a
 * station name.  For every item it marks the position (rtxMarkPos), reads
 * the tag and, for a tag it does not know, returns to the mark
 * (rtxResetToPos) and hands the whole item, tag included, to a reader of
 * unknown items that keeps its bytes.
 */
#include <stdio.h>
#include <string.h>

#include "rtx.h"

#define EXAMPLE_MODULE "examples/backtrack"

/* The file: three items, the middle one of a kind this decoder does not know. */
static const ZQOCTET kFile[] = {
   3,                                  /* three items */
   1, 2, 0x00, 0xD7,                   /* temperature 21.5 */
   9, 3, 0xCA, 0xFE, 0x01,             /* tag 9: unknown here */
   2, 5, 'O', 's', 'l', 'o', '1',      /* station "Oslo1" */
};

/* An unknown item read whole, tag and length included: what a decoder
   keeps to pass on or re-encode later. */
static int readUnknownItem(ZQCTXT* pctxt, ZQOCTET* item, ZQSIZE size, ZQSIZE* pLen)
{
   ZQUINT32 len;
   int stat;
   if ((stat = rtxReadBytes(pctxt, item, 2)) != 0)
      return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
   len = item[1];
   if (len + 2 > size) return rtxErrSetNewData(pctxt, RTXERR_TOO_BIG, EXAMPLE_MODULE, __LINE__);
   if ((stat = rtxReadBytes(pctxt, item + 2, len)) != 0)
      return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
   *pLen = len + 2;
   return 0;
}

static int decodeItem(ZQCTXT* pctxt)
{
   ZQUINT32 mark, tag, len;
   int stat;

   /* Remember where the item starts, then look at its tag. */
   if ((stat = rtxMarkPos(pctxt, &mark)) != 0 ||
       (stat = rtxDecBits(pctxt, &tag, 8)) != 0 ||
       (stat = rtxDecBits(pctxt, &len, 8)) != 0)
      return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);

   if (tag == 1 && len == 2) {
      ZQUINT32 v;
      if ((stat = rtxDecBits(pctxt, &v, 16)) != 0)
         return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
      int t = (ZQINT16)v;
      int a = t < 0 ? -t : t;
      printf("temperature %s%d.%d\n", t < 0 ? "-" : "", a / 10, a % 10);
      return 0;
   }
   if (tag == 2) {
      char name[256];
      if ((stat = rtxReadBytes(pctxt, (ZQOCTET*)name, len)) != 0)
         return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
      name[len] = 0;
      printf("station %s\n", name);
      return 0;
   }

   /* Not an item this decoder knows: back to its start, and read it whole. */
   {
      ZQOCTET item[258];
      ZQSIZE n = 0, i;
      if ((stat = rtxResetToPos(pctxt, mark)) != 0 ||
          (stat = readUnknownItem(pctxt, item, sizeof item, &n)) != 0)
         return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
      if (item[0] != tag) {
         printf("the reset did not return to the item's start\n");
         return rtxErrSetNewData(pctxt, RTXERR_FAILED, EXAMPLE_MODULE, __LINE__);
      }
      printf("unknown item kept whole (%u bytes):", (unsigned)n);
      for (i = 0; i < n; i++) printf(" %02X", item[i]);
      printf("\n");
      return 0;
   }
}

int main(void)
{
   ZQCTXT ctxt;
   ZQUINT32 count, i;
   FILE* fp;
   int stat;

   /* The caller's file: written, rewound and handed to the context. */
   fp = tmpfile();
   if (fp == NULL || fwrite(kFile, 1, sizeof kFile, fp) != sizeof kFile) {
      printf("backtrack: cannot make the input file\n");
      return 1;
   }
   rewind(fp);

   if (rtxInitContext(&ctxt) != 0) return 1;
   /* The stream reads the caller's FILE; closing the stream leaves it open. */
   stat = rtxStreamFileAttach(&ctxt, fp, RTXSTRMF_INPUT);
   if (stat == 0) stat = rtxDecBits(&ctxt, &count, 8);
   for (i = 0; stat == 0 && i < count; i++) stat = decodeItem(&ctxt);
   if (stat != 0) {
      rtxErrPrint(&ctxt);
   }
   rtxStreamClose(&ctxt);
   rtxFreeContext(&ctxt);
   fclose(fp);
   return stat == 0 ? 0 : 1;
}
