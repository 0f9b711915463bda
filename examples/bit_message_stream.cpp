/*
 * bit_message_stream.cpp - the Reading message of bit_message read back
 * through the class layer: a context holder, a file input stream object on
 * its context, the generated-style decoder on the context record.
 *
 * Usage:
 *   bit_message_stream FILE   decode FILE (as written by
 *                             `bit_message encode FILE`) and print the
 *                             values; on an error print the error list and
 *                             exit with a failure status
 */
#include "reading.h"

#include "ZQRTCtxtHolder.h"
#include "ZQRTFileInputStream.h"

#include <stdio.h>
#include <stdlib.h>

static int reportFailure(ZQRTCtxtHolder& holder, const char* what, const char* path)
{
   char* text = holder.getErrorInfo();
   printf("%s %s failed, status %d:\n%s", what, path, holder.getStatus(),
          text != nullptr ? text : "(no memory for the error list)\n");
   delete[] text;
   return EXIT_FAILURE;
}

int main(int argc, char** argv)
{
   if (argc != 2) {
      fprintf(stderr, "usage: bit_message_stream FILE\n");
      return 2;
   }
   const char* path = argv[1];

   // The holder makes the context; the stream object shares it and closes
   // the file when it goes, the holder frees the context after it.
   ZQRTCtxtHolder holder;
   ZQRTFileInputStream in(holder.getContext(), path);
   if (in.getInitStatus() != 0) return reportFailure(holder, "opening", path);

   Reading value;
   memset(&value, 0, sizeof value);
   if (decodeReading(holder.getCtxtPtr(), &value, NULL) != 0)
      return reportFailure(holder, "decoding", path);

   printReading(&value);
   printf("%u bytes read through the stream\n", (unsigned)in.currentPos());
   return EXIT_SUCCESS;
}
