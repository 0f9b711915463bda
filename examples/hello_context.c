/*
 * hello_context.c - the life of a context: initialise it, take memory from
 * its heap, record a failure the way a decoder does, read the status and
 * the error report back, clear it, and free the context with everything
 * allocated from it.
 */
#include <stdio.h>
#include <string.h>

#include "rtx.h"

#define EXAMPLE_MODULE "examples/hello_context"

/* A decoder-style step: detect bad input, record it, return the status. */
static int check_length(ZQCTXT* pctxt, ZQUINT32 length, ZQUINT32 limit)
{
   if (length > limit) {
      rtxErrAddUIntParm(pctxt, length);
      return rtxErrSetNewData(pctxt, RTXERR_TOO_BIG, EXAMPLE_MODULE, __LINE__);
   }
   return 0;
}

/* Its caller passes the failure up, adding its own location. */
static int decode_message(ZQCTXT* pctxt, ZQUINT32 length)
{
   int stat = check_length(pctxt, length, 64);
   if (stat != 0) return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
   return 0;
}

int main(void)
{
   ZQCTXT ctxt;
   char* name;
   ZQUINT32* values;
   int i, stat, ok = 1;

   stat = rtxInitContext(&ctxt);
   if (stat != 0) {
      printf("rtxInitContext failed: %d\n", stat);
      return 1;
   }
   printf("context initialised\n");

   name = (char*)rtxMemAlloc(&ctxt, 16);
   values = (ZQUINT32*)rtxMemAllocZ(&ctxt, 8 * sizeof(ZQUINT32));
   if (name == NULL || values == NULL) {
      printf("heap allocation failed\n");
      rtxFreeContext(&ctxt);
      return 1;
   }
   strcpy(name, "element");
   for (i = 0; i < 8; i++) values[i] = (ZQUINT32)(i * i);
   printf("allocated \"%s\" and 8 values from the heap, last value %u\n",
          name, (unsigned)values[7]);

   stat = decode_message(&ctxt, 1000);
   printf("decode_message(1000) returned %d, context status %d, %u error record(s)\n",
          stat, rtxErrGetStatus(&ctxt), (unsigned)rtxErrGetErrorCnt(&ctxt));
   ok = ok && stat == RTXERR_TOO_BIG && rtxErrGetStatus(&ctxt) == RTXERR_TOO_BIG;

   /* The error list as text: the status, its text with the parameter in
      place, and the locations from the caller down to where it was found. */
   {
      char report[512];
      printf("%s", rtxErrGetTextBuf(&ctxt, report, sizeof report));
   }

   rtxErrReset(&ctxt);
   printf("after rtxErrReset: status %d\n", rtxErrGetStatus(&ctxt));
   ok = ok && rtxErrGetStatus(&ctxt) == 0;

   stat = decode_message(&ctxt, 10);
   printf("decode_message(10) returned %d\n", stat);
   ok = ok && stat == 0;

   /* Heap memory goes with the context: no frees needed one by one. */
   rtxFreeContext(&ctxt);
   printf("context freed\n");
   return ok ? 0 : 1;
}
