/*
 * rtxFile.cpp - whole-file reading and writing.
 */
#include <sys/stat.h>

#include "rtxFile.h"
#include "rtxFilePriv.h"
#include "rtxMemory.h"

#define RTX_MODULE "rtxsrc/rtxFile"
#include "rtxErrPriv.h"

namespace {

int readWhole(ZQCTXT* pctxt, const char* filePath, bool text, ZQOCTET** ppData,
              size_t* pnbytes)
{
   if (filePath == 0 || ppData == 0 || pnbytes == 0)
      return LOG_RTERR(pctxt, RTXERR_NULL_POINTER);

   FILE* fp = rtxiFileOpenLarge(filePath, text ? "r" : "rb");
   if (fp == 0) return LOG_RTERR(pctxt, RTXERR_FILE_NOT_FOUND);

   /* A handle that opens but cannot be read (a directory) fails its first
      read; its size is meaningless. */
   (void)fgetc(fp);
   if (rtxiFileReadStat(fp) != 0) {
      fclose(fp);
      return LOG_RTERR(pctxt, RTXERR_READ);
   }
   /* A regular file tells its size at any size; a device or a pipe is
      measured by a seek to its end (and fails if it cannot seek). */
   ZQINT64 end = rtxiFileRegularSize(fp);
   if (end < 0 && fseeko(fp, 0, SEEK_END) == 0) end = ftello(fp);
   if (end < 0) {
      fclose(fp);
      return LOG_RTERR(pctxt, RTXERR_READ);
   }
   /* Heap blocks carry 32-bit sizes: a larger file cannot be held. */
   if ((ZQUINT64)end >= 0xFFFFFFFFULL) {
      fclose(fp);
      return LOG_RTERR(pctxt, RTXERR_NO_MEMORY);
   }
   size_t size = (size_t)end;
   /* An empty binary file still gets a (1-byte) block, so that the result
      is a valid heap pointer in every case. */
   size_t alloc = (text || size == 0) ? size + 1 : size;
   ZQOCTET* data = (ZQOCTET*)rtxMemHeapAlloc(pctxt, alloc);
   if (data == 0) {
      fclose(fp);
      return LOG_RTERR(pctxt, RTXERR_NO_MEMORY);
   }

   bool rewound = fseeko(fp, 0, SEEK_SET) == 0;
   size_t got = rewound ? fread(data, 1, size, fp) : 0;
   fclose(fp);
   if (!rewound || (!text && got != size)) {
      rtxMemHeapFreePtr(pctxt, data);
      return LOG_RTERR(pctxt, RTXERR_READ);
   }
   if (text) data[got] = 0;
   *ppData = data;
   *pnbytes = got;
   return 0;
}

} // namespace

ZQINT64 rtxiFileRegularSize(FILE* fp)
{
   struct stat64 st;
   if (fstat64(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
   return (ZQINT64)st.st_size;
}

int rtxFileOpen(FILE** ppFile, const char* filePath, const char* mode)
{
   if (ppFile == 0 || filePath == 0 || mode == 0) return RTXERR_NULL_POINTER;
   *ppFile = rtxiFileOpenLarge(filePath, mode);
   return *ppFile ? 0 : RTXERR_FAILED;
}

int rtxFileReadBinary(ZQCTXT* pctxt, const char* filePath, ZQOCTET** ppData,
                      size_t* pnbytes)
{
   return readWhole(pctxt, filePath, false, ppData, pnbytes);
}

int rtxFileReadText(ZQCTXT* pctxt, const char* filePath, ZQUTF8CHAR** ppText,
                    size_t* pnbytes)
{
   return readWhole(pctxt, filePath, true, (ZQOCTET**)ppText, pnbytes);
}

int rtxFileWriteBinary(const char* filePath, const ZQOCTET* data, size_t nbytes)
{
   if (filePath == 0 || (data == 0 && nbytes != 0)) return RTXERR_NULL_POINTER;
   FILE* fp = rtxiFileOpenLarge(filePath, "wb");
   if (fp == 0) return RTXERR_WRITE;
   /* A short write (a full disk) is a failure, not a success. */
   bool ok = nbytes == 0 || fwrite(data, 1, nbytes, fp) == nbytes;
   if (rtxiFileCloseWritten(fp) != 0) ok = false;
   return ok ? 0 : RTXERR_WRITE;
}

int rtxFileWriteText(const char* filePath, const char* text)
{
   if (filePath == 0 || text == 0) return RTXERR_NULL_POINTER;
   FILE* fp = rtxiFileOpenLarge(filePath, "w");
   if (fp == 0) return RTXERR_WRITE;
   bool ok = fputs(text, fp) != EOF;
   if (rtxiFileCloseWritten(fp) != 0) ok = false;
   return ok ? 0 : RTXERR_WRITE;
}
