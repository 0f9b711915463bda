/*
 * bit_message.c - a bit-packed message written and read the way generated
 * encoders and decoders use the run-time: bit fields through the context's
 * message buffer, a file stream underneath.
 *
 * Usage:
 *   bit_message encode FILE   write the sample message to FILE
 *   bit_message decode FILE   read FILE back and print the values; on an
 *                             error (a truncated file, say) print the error
 *                             list and exit with a failure status
 *   bit_message FILE          both, one after the other
 *
 * Both directions record every field they write or read in a bit-field
 * trace and leave two reports next to FILE: a text listing (FILE.enc.txt,
 * FILE.dec.txt) and an HTML page (FILE.enc.html, FILE.dec.html) that shows
 * each field's name, its bits, and its bytes in hex and as characters.
 * The encoder builds the message in the context's own buffer and then
 * writes the file; the decoder reads the file through a stream, whose bytes
 * the trace captures.
 *
 * The message type, in ASN.1 terms:
 *
 *   Reading ::= SEQUENCE {
 *      valid    BOOLEAN,
 *      urgent   BOOLEAN,
 *      channel  INTEGER (0..15),               -- 4 bits
 *      level    INTEGER (-100..100),           -- 8 bits, offset by 100
 *      station  UTF8String (SIZE (0..255)),    -- 8-bit length, then bytes
 *      payload  OCTET STRING (SIZE (0..511)),  -- 9-bit length, then bytes
 *      stamp    BIT STRING (SIZE (40))         -- 40 bits
 *   }
 *
 * No byte string of the sample starts at a byte boundary: the station at
 * bit 22, the payload at bit 127, the stamp at bit 191.
 */
#include "rtx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct Reading {
   ZQBOOL valid;
   ZQBOOL urgent;
   ZQUINT8 channel;
   ZQINT32 level;
   const ZQUTF8CHAR* station;
   struct { ZQUINT32 numocts; const ZQOCTET* data; } payload;
   ZQOCTET stamp[5];
} Reading;

/* Pass a failure up with this file's location, as generated code does. */
#define PASS_UP(pctxt, stat) rtxErrSetData(pctxt, stat, "bit_message", __LINE__)

/* Bit-field trace around one field, as generated code with tracing does:
   the field is named by the element-name stack. */
#define FIELD_OPEN(pctxt, bf, name) \
   (rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)(name)), rtxDiagNewBitField(bf, NULL))
#define FIELD_CLOSE(pctxt, bf) \
   (rtxDiagSetBitFldCount(bf), (void)rtxCtxtPopElemName(pctxt))

/* ---- encoder ------------------------------------------------------------- */

static int encodeReading(ZQCTXT* pctxt, const Reading* pvalue, ZQRTDiagBitFieldList* bf)
{
   int stat;
   size_t len = strlen((const char*)pvalue->station);
   if (len > 255 || pvalue->payload.numocts > 511 || pvalue->channel > 15 ||
       pvalue->level < -100 || pvalue->level > 100)
      return rtxErrSetNewData(pctxt, RTXERR_CONSTRAINT, "bit_message", __LINE__);

   FIELD_OPEN(pctxt, bf, "valid");
   if ((stat = rtxEncBit(pctxt, pvalue->valid)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "urgent");
   if ((stat = rtxEncBit(pctxt, pvalue->urgent)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "channel");
   if ((stat = rtxEncBits(pctxt, pvalue->channel, 4)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "level");
   if ((stat = rtxEncBits(pctxt, (ZQUINT32)(pvalue->level + 100), 8)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);

   /* a length field, then the contents under the same name */
   FIELD_OPEN(pctxt, bf, "station");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxEncBits(pctxt, (ZQUINT32)len, 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "station");
   if ((stat = rtxEncBitsFromByteArray(pctxt, pvalue->station, (ZQUINT32)len * 8)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);

   FIELD_OPEN(pctxt, bf, "payload");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxEncBits(pctxt, pvalue->payload.numocts, 9)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "payload");
   if ((stat = rtxEncBitsFromByteArray(pctxt, pvalue->payload.data,
                                       pvalue->payload.numocts * 8)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);

   FIELD_OPEN(pctxt, bf, "stamp");
   if ((stat = rtxEncBitsFromByteArray(pctxt, pvalue->stamp, 40)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   return 0;
}

/* ---- decoder ------------------------------------------------------------- */

static int decodeReading(ZQCTXT* pctxt, Reading* pvalue, ZQRTDiagBitFieldList* bf)
{
   int stat;
   ZQUINT32 v;
   ZQOCTET* text;
   ZQOCTET* octets;

   FIELD_OPEN(pctxt, bf, "valid");
   if ((stat = rtxDecBit(pctxt, &pvalue->valid)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "urgent");
   if ((stat = DEC_BIT(pctxt, &pvalue->urgent)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "channel");
   if ((stat = rtxDecBitsToByte(pctxt, &pvalue->channel, 4)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "level");
   if ((stat = rtxDecBits(pctxt, &v, 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   if (v > 200) return rtxErrSetNewData(pctxt, RTXERR_CONSTRAINT, "bit_message", __LINE__);
   pvalue->level = (ZQINT32)v - 100;

   /* the length, then the contents: the length field is closed where the
      contents start, and the contents field named like it */
   FIELD_OPEN(pctxt, bf, "station");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxDecBits(pctxt, &v, 8)) != 0) return PASS_UP(pctxt, stat);
   rtxDiagInsBitFieldLen(bf);
   rtxDiagSetBitFldNameSuffix(bf, NULL);
   text = (ZQOCTET*)rtxMemHeapAlloc(pctxt, v + 1);
   if (text == NULL) return rtxErrSetNewData(pctxt, RTXERR_NO_MEMORY, "bit_message", __LINE__);
   if ((stat = rtxDecBitsToByteArray(pctxt, text, v + 1, v * 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   text[v] = 0;
   pvalue->station = text;

   FIELD_OPEN(pctxt, bf, "payload");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxDecBits(pctxt, &v, 9)) != 0) return PASS_UP(pctxt, stat);
   rtxDiagInsBitFieldLen(bf);
   rtxDiagSetBitFldNameSuffix(bf, NULL);
   octets = (ZQOCTET*)rtxMemHeapAlloc(pctxt, v > 0 ? v : 1);
   if (octets == NULL) return rtxErrSetNewData(pctxt, RTXERR_NO_MEMORY, "bit_message", __LINE__);
   if ((stat = rtxDecBitsToByteArray(pctxt, octets, v, v * 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   pvalue->payload.numocts = v;
   pvalue->payload.data = octets;

   FIELD_OPEN(pctxt, bf, "stamp");
   if ((stat = rtxDecBitsToByteArray(pctxt, pvalue->stamp, sizeof pvalue->stamp, 40)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   return 0;
}

/* Writes the trace of one message next to the message file: the text
   listing through the context's print stream, and the HTML report. */
static void writeTrace(ZQCTXT* pctxt, ZQRTDiagBitFieldList* bf, const char* path,
                       const char* which)
{
   char name[1024];
   FILE* fp;
   snprintf(name, sizeof name, "%s.%s.txt", path, which);
   if (rtxFileOpen(&fp, name, "w") == 0) {
      rtxSetPrintStream(pctxt, rtxPrintStreamToFileCB, fp);
      rtxDiagBitTracePrint(bf, "reading");
      rtxPrintStreamRelease(pctxt);
      if (fclose(fp) != 0) printf("could not write %s\n", name);
   }
   snprintf(name, sizeof name, "%s.%s.html", path, which);
   if (rtxDiagBitTracePrintHTML(name, bf, "reading") == 0) printf("trace: %s.%s.{txt,html}\n", path, which);
}

static void printReading(const Reading* pvalue)
{
   rtxPrintOpenBrace("reading");
   rtxPrintIndent(); rtxPrintBoolean("valid", pvalue->valid);
   rtxPrintIndent(); rtxPrintBoolean("urgent", pvalue->urgent);
   rtxPrintIndent(); rtxPrintUnsigned("channel", pvalue->channel);
   rtxPrintIndent(); rtxPrintInteger("level", pvalue->level);
   rtxPrintIndent(); rtxPrintUTF8CharStr("station", pvalue->station);
   rtxPrintIndent(); rtxPrintHexStr("payload", pvalue->payload.numocts, pvalue->payload.data);
   rtxPrintIndent(); rtxPrintHexStr("stamp", sizeof pvalue->stamp, pvalue->stamp);
   rtxPrintCloseBrace();
}

/* ---- the program ----------------------------------------------------------- */

static int encodeFile(const char* path)
{
   static const ZQOCTET payload[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x7F, 0x80, 0xFF};
   Reading value;
   ZQCTXT ctxt;
   ZQRTDiagBitFieldList trace;
   int stat;

   memset(&value, 0, sizeof value);
   value.valid = TRUE;
   value.urgent = FALSE;
   value.channel = 11;
   value.level = -42;
   value.station = (const ZQUTF8CHAR*)"Z\xC3\xBCrich Nord";   /* "Zürich Nord" */
   value.payload.numocts = sizeof payload;
   value.payload.data = payload;
   memcpy(value.stamp, "\x01\x23\x45\x67\x89", 5);

   if (rtxInitContext(&ctxt) != 0) {
      fprintf(stderr, "bit_message: no memory for the context\n");
      return EXIT_FAILURE;
   }
   /* The message is built in the context's own growing buffer, where the
      trace can read it, and then written to the file. */
   stat = rtxInitContextBuffer(&ctxt, NULL, 0);
   if (stat == 0) {
      rtxDiagBitFieldListInit(&ctxt, &trace);
      stat = encodeReading(&ctxt, &value, &trace);
   }
   if (stat == 0) {
      ZQSIZE nbytes = ctxt.buffer.byteIndex + (ctxt.buffer.bitOffset != 8 ? 1 : 0);
      stat = rtxFileWriteBinary(path, ctxt.buffer.data, nbytes);
      if (stat != 0) rtxErrSetNewData(&ctxt, stat, "bit_message", __LINE__);
   }
   if (stat != 0) {
      printf("encoding %s failed:\n", path);
      rtxErrPrint(&ctxt);
      rtxFreeContext(&ctxt);
      return EXIT_FAILURE;
   }
   printf("encoded %s\n", path);
   writeTrace(&ctxt, &trace, path, "enc");
   rtxFreeContext(&ctxt);
   return EXIT_SUCCESS;
}

static int decodeFile(const char* path)
{
   Reading value;
   ZQCTXT ctxt;
   int stat;

   memset(&value, 0, sizeof value);
   if (rtxInitContext(&ctxt) != 0) {
      fprintf(stderr, "bit_message: no memory for the context\n");
      return EXIT_FAILURE;
   }
   stat = rtxStreamFileCreateReader(&ctxt, path);
   /* the context's own trace list, which captures the bytes read */
   if (stat == 0) stat = rtxDiagCtxtBitFieldListInit(&ctxt);
   if (stat == 0) stat = decodeReading(&ctxt, &value, (ZQRTDiagBitFieldList*)ctxt.pBitFieldList);
   writeTrace(&ctxt, (ZQRTDiagBitFieldList*)ctxt.pBitFieldList, path, "dec");
   if (stat != 0) {
      printf("decoding %s failed:\n", path);
      rtxErrPrint(&ctxt);
      rtxFreeContext(&ctxt);
      return EXIT_FAILURE;
   }
   printReading(&value);
   rtxFreeContext(&ctxt);
   return EXIT_SUCCESS;
}

int main(int argc, char** argv)
{
   if (argc == 3 && strcmp(argv[1], "encode") == 0) return encodeFile(argv[2]);
   if (argc == 3 && strcmp(argv[1], "decode") == 0) return decodeFile(argv[2]);
   if (argc == 2) {
      int stat = encodeFile(argv[1]);
      return stat == EXIT_SUCCESS ? decodeFile(argv[1]) : stat;
   }
   fprintf(stderr, "usage: bit_message encode FILE | decode FILE | FILE\n");
   return 2;
}
