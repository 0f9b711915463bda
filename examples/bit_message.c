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
 * The message and its coder are in reading.h.
 */
#include "reading.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- the program ----------------------------------------------------------- */

static int encodeFile(const char* path)
{
   static const ZQOCTET payload[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x7F, 0x80, 0xFF};
   Reading value;
   ZQCTXT ctxt;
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
   stat = rtxStreamFileCreateWriter(&ctxt, path);
   if (stat == 0) stat = encodeReading(&ctxt, &value);
   if (stat == 0) stat = rtxStreamClose(&ctxt);
   if (stat != 0) {
      printf("encoding %s failed:\n", path);
      rtxErrPrint(&ctxt);
      rtxFreeContext(&ctxt);
      return EXIT_FAILURE;
   }
   printf("encoded %s\n", path);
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
   if (stat == 0) stat = decodeReading(&ctxt, &value);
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
