// Contexts on threads from a cold start: nothing in this program touches the
// library before the threads do, so their first rtxInitContext calls (which
// register the status texts) come at once.  Each thread then runs messages
// on its own context: heap allocations, bit coding, error records and their
// texts, printing into a buffer, a reset between messages.  Run under
// ThreadSanitizer in CI; natively it checks every thread's results.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "rtx.h"

namespace {

void appendPrinted(void* user, const char* fmt, va_list ap)
{
   char piece[256];
   vsnprintf(piece, sizeof piece, fmt, ap);
   static_cast<std::string*>(user)->append(piece);
}

// One thread's life: returns a description of the first thing that went
// wrong, or an empty text.
std::string threadBody(unsigned id, const std::atomic<bool>& go)
{
   while (!go.load(std::memory_order_acquire)) std::this_thread::yield();

   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0) return "init";
   std::string printed;
   if (rtxSetPrintStream(&ctxt, appendPrinted, &printed) != 0) return "print stream";
   std::string problem;

   for (unsigned msg = 0; msg < 20 && problem.empty(); msg++) {
      // Heap: a spread of sizes, one of them a raw block.
      for (unsigned k = 0; k < 40; k++) {
         size_t n = 8 + (k * 37 + id) % 300 + (k == 7 ? 600000 : 0);
         auto* p = (unsigned char*)rtxMemAlloc(&ctxt, n);
         if (!p) return "alloc";
         memset(p, (int)(id + k), n);
         if (k % 3 == 0) rtxMemFreePtr(&ctxt, p);
      }

      // Bits: encode into the context's own buffer, decode the copy.
      if (rtxInitContextBuffer(&ctxt, nullptr, 0) != 0) return "buffer";
      for (unsigned k = 0; k < 100; k++) {
         if (rtxEncBits(&ctxt, (id * 7 + k + msg) & 0x1Fu, 5) != 0) return "encode";
      }
      ZQUINT32 len = ctxt.buffer.byteIndex + (ctxt.buffer.bitOffset != 8);
      std::vector<ZQOCTET> copy(ctxt.buffer.data, ctxt.buffer.data + len);
      if (rtxCtxtSetBufPtr(&ctxt, copy.data(), len) != 0) return "set buffer";
      for (unsigned k = 0; k < 100; k++) {
         ZQUINT32 v = 0;
         if (rtxDecBits(&ctxt, &v, 5) != 0 || v != ((id * 7 + k + msg) & 0x1Fu)) return "decode";
      }
      rtxCtxtClearFlag(&ctxt, RTXCTXT_SETBUFPTR);

      // Errors and their texts.
      std::string value = "V" + std::to_string(id * 100 + msg);
      rtxErrAddStrParm(&ctxt, value.c_str());
      rtxErrSetNewData(&ctxt, RTXERR_INVALID_ENUM, "thread", (int)msg);
      char text[256];
      const char* t = rtxErrGetTextBuf(&ctxt, text, sizeof text);
      std::string want = "Enumerated value " + value + " not in defined set";
      if (!t || !strstr(t, want.c_str())) problem = "error text: " + std::string(t ? t : "");

      // Printing into the buffer.
      printed.clear();
      rtxPrintToStreamOpenBrace(&ctxt, "msg");
      rtxPrintToStreamIndent(&ctxt);
      rtxPrintToStreamInteger(&ctxt, "id", (ZQINT32)id);
      rtxPrintToStreamCloseBrace(&ctxt);
      std::string wantPrinted = "msg {\n   id = " + std::to_string(id) + "\n}\n";
      if (problem.empty() && printed != wantPrinted) problem = "printed: " + printed;

      rtxMemReset(&ctxt);
   }
   rtxFreeContext(&ctxt);
   return problem;
}

} // namespace

TEST(Threads, ContextsFromAColdStart)
{
   const unsigned n = 16;
   std::atomic<bool> go{false};
   std::vector<std::string> results(n);
   std::vector<std::thread> threads;
   for (unsigned i = 0; i < n; i++)
      threads.emplace_back([&, i] { results[i] = threadBody(i, go); });
   go.store(true, std::memory_order_release);
   for (auto& t : threads) t.join();
   for (unsigned i = 0; i < n; i++) EXPECT_EQ("", results[i]) << "thread " << i;
   // The built-in table went in once.
   EXPECT_FALSE(rtxErrInit());
}
