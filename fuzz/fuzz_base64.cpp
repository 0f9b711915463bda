/*
 * fuzz_base64.cpp - Base64 length pass and decoder over arbitrary text, and
 * the round trip of arbitrary bytes.
 *
 * Properties: the decoder succeeds exactly when the length pass succeeds
 * and the text holds no character outside the alphabet, white space and =;
 * then it gives the length-pass count, the same bytes into a caller's
 * buffer, and re-encoding those bytes decodes to them again.  Encoding the
 * input and decoding the text gives back the input, with its padding or
 * without it.
 */
#include "rtx.h"

#include <stdlib.h>
#include <string.h>

static bool onlyBase64Chars(const char* s, size_t n)
{
   for (size_t i = 0; i < n; i++) {
      unsigned char c = (unsigned char)s[i];
      bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '+' || c == '/' || c == '=' || c == ' ' || (c >= 0x09 && c <= 0x0D);
      if (!ok) return false;
   }
   return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0) abort();
   const char* text = (const char*)data;

   int len = rtxBase64GetBinDataLen(text, size);
   ZQOCTET* out = nullptr;
   int n = rtxBase64DecodeData(&ctxt, text, size, &out);
   if (len < 0) {
      if (n != len) abort();
   }
   else if (onlyBase64Chars(text, size)) {
      if (n != len) abort();
      /* Exactly len bytes, so that the sanitizer sees any write past them. */
      ZQOCTET* buf = (ZQOCTET*)malloc(len > 0 ? (size_t)len : 1);
      if (rtxBase64DecodeDataToFSB(nullptr, text, size, buf, (size_t)len) != len) abort();
      if (len > 0 && memcmp(buf, out, (size_t)len) != 0) abort();
      if (len > 0 && rtxBase64DecodeDataToFSB(nullptr, text, size, buf, (size_t)len - 1) !=
                        RTXERR_BUFFER_OVERFLOW)
         abort();
      free(buf);
   }
   else if (n != RTXERR_INVALID_BASE64) {
      abort();
   }

   char* enc = nullptr;
   int elen = rtxBase64EncodeData(&ctxt, data, size, &enc);
   if (elen != (int)((size + 2) / 3 * 4)) abort();
   if (rtxBase64GetBinDataLen(enc, (size_t)elen) != (int)size) abort();
   ZQOCTET* back = nullptr;
   if (rtxBase64DecodeData(&ctxt, enc, (size_t)elen, &back) != (int)size) abort();
   if (size > 0 && memcmp(back, data, size) != 0) abort();
   size_t bare = (size_t)elen;
   while (bare > 0 && enc[bare - 1] == '=') bare--;
   if (rtxBase64GetBinDataLen(enc, bare) != (int)size) abort();
   if (rtxBase64DecodeData(&ctxt, enc, bare, &back) != (int)size) abort();
   if (size > 0 && memcmp(back, data, size) != 0) abort();

   rtxFreeContext(&ctxt);
   return 0;
}
