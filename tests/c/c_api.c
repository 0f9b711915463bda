/*
 * c_api.c - the C API used from C99: a context, allocations from its heap,
 * an error recorded and read back, and the context freed.  Built with
 * -std=c99 -Wall -Wextra -Wpedantic (and -Werror when the build asks for it)
 * against the public headers only.
 */
#include <stdio.h>
#include <string.h>

#include "rtx.h"

static int failures = 0;

#define CHECK(cond) \
   do { if (!(cond)) { printf("FAILED: %s (line %d)\n", #cond, __LINE__); failures++; } } while (0)

int main(void)
{
   ZQCTXT ctxt;
   char* text;
   ZQUINT32* words;
   size_t i;

   CHECK(rtxInitContext(&ctxt) == 0);
   CHECK(rtxErrGetStatus(&ctxt) == 0);

   /* Heap memory: usable, 8-byte aligned, zeroed on request. */
   text = (char*)rtxMemAlloc(&ctxt, 32);
   CHECK(text != NULL);
   if (text != NULL) {
      CHECK(((size_t)text % 8) == 0);
      strcpy(text, "allocated from the context heap");
   }
   words = rtxMemAllocTypeZ(&ctxt, ZQUINT32);
   CHECK(words != NULL);
   if (words != NULL) CHECK(rtxMemIsZero(words, sizeof(*words)));
   for (i = 0; i < 100; i++) {
      CHECK(rtxMemAlloc(&ctxt, 1 + i * 40) != NULL);
   }
   if (text != NULL) CHECK(strcmp(text, "allocated from the context heap") == 0);

   /* An error recorded where it is detected and passed up once. */
   CHECK(rtxErrAddStrParm(&ctxt, "value"));
   CHECK(rtxErrSetNewData(&ctxt, RTXERR_INVALID_PARAM, "c_api", __LINE__)
         == RTXERR_INVALID_PARAM);
   CHECK(rtxErrSetData(&ctxt, RTXERR_INVALID_PARAM, "c_api", __LINE__)
         == RTXERR_INVALID_PARAM);
   CHECK(rtxErrGetStatus(&ctxt) == RTXERR_INVALID_PARAM);
   CHECK(rtxErrGetErrorCnt(&ctxt) == 1);

   rtxErrReset(&ctxt);
   CHECK(rtxErrGetStatus(&ctxt) == 0);
   CHECK(rtxErrGetErrorCnt(&ctxt) == 0);

   rtxMemFreePtr(&ctxt, text);
   rtxFreeContext(&ctxt);

   if (failures != 0) {
      printf("%d check(s) failed\n", failures);
      return 1;
   }
   printf("C API: context, heap, error status: ok\n");
   return 0;
}
