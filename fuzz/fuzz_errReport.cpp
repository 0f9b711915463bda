/*
 * fuzz_errReport.cpp - error messages and reports over arbitrary parameter
 * texts (message bytes reach them through rtxErrAddCtxtBufParm) and
 * arbitrary buffer sizes.
 *
 * Input: byte 0 picks the status, byte 1 the element-name depth, bytes 2-3
 * the buffer size; the rest, split at NUL bytes, gives the parameters (the
 * last one is staged from the message buffer).  Checked: no write beyond
 * the buffer, the text is always terminated, and a cut message or report is
 * a prefix of the uncut one.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

static void checkPrefix(const std::string& cut, const std::string& full, size_t size)
{
   if (cut.size() >= size || full.compare(0, cut.size(), cut) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 4) return 0;
   int status = -(int)(data[0] % 110);  /* normal, built-in, empty and unknown */
   int depth = data[1] % 4;
   size_t bufsize = ((size_t)data[2] << 8 | data[3]) % 2048;

   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0) return 0;
   std::vector<std::string> parts;
   std::string cur;
   for (size_t i = 4; i < size; i++) {
      if (data[i] == 0) {
         parts.push_back(cur);
         cur.clear();
      }
      else {
         cur += (char)data[i];
      }
   }
   for (size_t i = 0; i < parts.size() && i < 6; i++) rtxErrAddStrParm(&ctxt, parts[i].c_str());
   rtxInitContextBuffer(&ctxt, (ZQOCTET*)cur.data(), (ZQSIZE)cur.size());
   rtxErrAddCtxtBufParm(&ctxt);
   static const char* names[] = {"msg", "body", "item[3]"};
   for (int i = 0; i < depth; i++) rtxCtxtPushElemName(&ctxt, (const ZQUTF8CHAR*)names[i]);
   rtxErrSetNewData(&ctxt, status, "rtxsrc/rtxFuzz", 1);
   rtxErrSetData(&ctxt, status, "rtxsrc/rtxFuzzUp", 2);
   rtxErrSetNewData(&ctxt, RTXERR_NO_MEMORY, "rtxsrc/rtxFuzz", 3);

   ZQRTErrInfo* rec = (ZQRTErrInfo*)ctxt.errInfo.list.head->data;
   std::vector<char> big(1 << 16);
   std::string fullMsg = rtxErrFmtMsg(rec, big.data(), big.size());
   std::string fullReport = rtxErrGetTextBuf(&ctxt, big.data(), big.size());

   /* An exact-size heap block lets the sanitizer see any overrun. */
   char* buf = (char*)malloc(bufsize ? bufsize : 1);
   if (bufsize > 0) {
      checkPrefix(rtxErrFmtMsg(rec, buf, bufsize), fullMsg, bufsize);
      checkPrefix(rtxErrGetTextBuf(&ctxt, buf, bufsize), fullReport, bufsize);
   }
   free(buf);

   size_t n = 0;
   char* text = rtxErrGetText(&ctxt, nullptr, &n);
   if (text) checkPrefix(text, fullReport, n);
   rtxErrLogUsingCB(&ctxt, [](const char*, void*) { return 0; }, nullptr);
   rtxFreeContext(&ctxt);
   return 0;
}
