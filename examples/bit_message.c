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
 * The message and its coder are in reading.h.
 */
#include "reading.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Writes the trace of one message next to the message file: the text
   listing through the context's print stream, and the HTML report. */
static void writeTrace(ZQCTXT* pctxt, ZQRTDiagBitFieldList* bf, const char* path,
                       const char* which)
{
   char name[1024];
   FILE* fp;
   if (bf == NULL) return;   /* nothing was recorded: no stream, no list */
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
