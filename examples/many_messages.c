/*
 * many_messages.c - one context for a run of messages, the way a service
 * that encodes and decodes all day uses the run-time: the context and its
 * heap are set up once, each message is encoded into (or decoded from) the
 * context's buffer, and rtxMemReset between messages gives back at once
 * everything the message took from the heap, the error records included.
 *
 * The message is a small record: a 4-bit kind, a 12-bit sequence number
 * and a text of up to 255 bytes with an 8-bit length.
 */
#include <stdio.h>
#include <string.h>

#include "rtx.h"

#define EXAMPLE_MODULE "examples/many_messages"

typedef struct {
   unsigned kind;       /* 0..15 */
   unsigned seq;        /* 0..4095 */
   const char* text;    /* at most 255 bytes */
} Message;

static int encode_message(ZQCTXT* pctxt, const Message* m)
{
   size_t len = strlen(m->text);
   int stat;
   if (len > 255) {
      rtxErrAddUIntParm(pctxt, (ZQUINT32)len);
      return rtxErrSetNewData(pctxt, RTXERR_TOO_BIG, EXAMPLE_MODULE, __LINE__);
   }
   if ((stat = rtxEncBits(pctxt, m->kind, 4)) != 0 ||
       (stat = rtxEncBits(pctxt, m->seq, 12)) != 0 ||
       (stat = rtxEncBits(pctxt, (ZQUINT32)len, 8)) != 0 ||
       (stat = rtxWriteBytes(pctxt, (const ZQOCTET*)m->text, (ZQSIZE)len)) != 0)
      return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
   return 0;
}

/* The decoded text is taken from the context's heap: it lives until the
   next rtxMemReset. */
static int decode_message(ZQCTXT* pctxt, Message* m)
{
   ZQUINT32 kind, seq, len;
   char* text;
   int stat;
   if ((stat = rtxDecBits(pctxt, &kind, 4)) != 0 ||
       (stat = rtxDecBits(pctxt, &seq, 12)) != 0 ||
       (stat = rtxDecBits(pctxt, &len, 8)) != 0)
      return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
   text = (char*)rtxMemAlloc(pctxt, len + 1);
   if (text == NULL) return rtxErrSetNewData(pctxt, RTXERR_NO_MEMORY, EXAMPLE_MODULE, __LINE__);
   if ((stat = rtxReadBytes(pctxt, (ZQOCTET*)text, len)) != 0)
      return rtxErrSetData(pctxt, stat, EXAMPLE_MODULE, __LINE__);
   text[len] = '\0';
   m->kind = kind;
   m->seq = seq;
   m->text = text;
   return 0;
}

int main(void)
{
   static const Message outgoing[] = {
      {1, 1, "hello"},
      {2, 2, "a second message, somewhat longer than the first one"},
      {3, 4095, ""},
      {15, 77, "the last one"},
   };
   const int count = (int)(sizeof outgoing / sizeof outgoing[0]);
   ZQOCTET wire[4][300];
   ZQUINT32 wireLen[4];
   ZQCTXT ctxt;
   int i, ok = 1;

   if (rtxInitContext(&ctxt) != 0) return 1;

   /* Encoding: the context's own buffer, grown from the heap as needed.
      After each message its bytes are copied out; the reset then takes the
      buffer back with the rest, and the next message gets a fresh one. */
   if (rtxInitContextBuffer(&ctxt, NULL, 0) != 0) return 1;
   for (i = 0; i < count; i++) {
      if (encode_message(&ctxt, &outgoing[i]) != 0) {
         rtxErrPrint(&ctxt);
         ok = 0;
         break;
      }
      wireLen[i] = ctxt.buffer.byteIndex;
      memcpy(wire[i], ctxt.buffer.data, wireLen[i]);
      printf("encoded message %d: %u bytes\n", i, (unsigned)wireLen[i]);
      rtxMemReset(&ctxt);
   }

   /* Decoding: each message from memory through a memory stream, on the
      same context, with a reset after each one. */
   for (i = 0; ok && i < count; i++) {
      Message m = {0, 0, ""};
      int stat = rtxStreamMemoryCreateReader(&ctxt, wire[i], wireLen[i]);
      if (stat == 0) stat = decode_message(&ctxt, &m);
      if (stat != 0) {
         rtxErrPrint(&ctxt);
         ok = 0;
      }
      else if (m.kind != outgoing[i].kind || m.seq != outgoing[i].seq ||
               strcmp(m.text, outgoing[i].text) != 0) {
         printf("message %d came back different\n", i);
         ok = 0;
      }
      else {
         printf("decoded message %d: kind %u, seq %u, \"%s\"\n", i, m.kind, m.seq, m.text);
      }
      rtxStreamClose(&ctxt);
      rtxMemReset(&ctxt);
   }

   /* A failure is recorded in the context; the reset clears it too, and
      the next message goes on as if nothing happened. */
   {
      char longText[300];
      Message bad = {4, 5, longText};
      memset(longText, 'x', sizeof longText - 1);
      longText[sizeof longText - 1] = '\0';
      if (rtxInitContextBuffer(&ctxt, NULL, 0) != 0) return 1;
      if (encode_message(&ctxt, &bad) == RTXERR_TOO_BIG)
         printf("too long a text refused: status %d\n", rtxErrGetStatus(&ctxt));
      else
         ok = 0;
      rtxMemReset(&ctxt);
      if (rtxErrGetErrorCnt(&ctxt) != 0 || encode_message(&ctxt, &outgoing[0]) != 0) ok = 0;
      rtxMemReset(&ctxt);
   }

   rtxFreeContext(&ctxt);
   printf(ok ? "all messages round-tripped\n" : "FAILED\n");
   return ok ? 0 : 1;
}
