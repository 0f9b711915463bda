/*
 * fuzz_soapResponse.cpp - the response side of the HTTP/SOAP transport over
 * arbitrary bytes: status line, headers, and a plain or chunked body, read
 * from a memory stream.
 *
 * Input: the first byte chooses the SOAP version (bit 0); the rest is the
 * response.  Checks: no crash or overrun (the data sits in a block of its
 * exact size), a body never longer than the input, and heap storage that
 * stays within a bound tied to the input size however large the lengths
 * the input announces.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>

namespace {

size_t g_live = 0, g_peak = 0;

/* Each block carries its size in front, so that live bytes are known. */
void* countMalloc(size_t n)
{
   size_t* p = (size_t*)malloc(n + sizeof(size_t) * 2);
   if (!p) return nullptr;
   p[0] = n;
   g_live += n;
   if (g_live > g_peak) g_peak = g_live;
   return p + 2;
}

void countFree(void* q)
{
   if (!q) return;
   size_t* p = (size_t*)q - 2;
   g_live -= p[0];
   free(p);
}

void* countRealloc(void* q, size_t n)
{
   if (!q) return countMalloc(n);
   size_t* p = (size_t*)q - 2;
   size_t old = p[0];
   size_t* r = (size_t*)realloc(p, n + sizeof(size_t) * 2);
   if (!r) return nullptr;
   r[0] = n;
   g_live = g_live - old + n;
   if (g_live > g_peak) g_peak = g_live;
   return r + 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 2) return 0;
   ZQUINT32 version = data[0] & 1;
   size_t n = size - 1;
   ZQOCTET* block = (ZQOCTET*)malloc(n);
   memcpy(block, data + 1, n);

   g_live = g_peak = 0;
   ZQCTXT ctxt;
   if (rtxInitContextExt(&ctxt, countMalloc, countRealloc, countFree) != 0) abort();
   ZQRTSoapConn conn;
   if (rtxSoapInitConn(&conn, &ctxt, version, nullptr) != 0) abort();
   if (rtxStreamMemoryCreateReader(&ctxt, block, (ZQSIZE)n) != 0) abort();

   if (rtxSoapRecvHttp(&conn) == 0) {
      ZQUTF8CHAR* content = nullptr;
      if (rtxSoapRecvHttpContent(&conn, &content) == 0 && content != nullptr) {
         if (conn.contentLength > n) abort();
         if (content[conn.contentLength] != 0) abort();
      }
   }
   // Heap blocks, the error records and one body piece ahead of the data.
   if (g_peak > 8 * n + 256 * 1024) abort();

   rtxStreamClose(&ctxt);
   rtxFreeContext(&ctxt);
   free(block);
   return 0;
}
