/*
 * streamFixture.h - helpers for the stream and message-buffer suites: a
 * context that frees itself, scratch file names, error-record access and a
 * scripted stream back-end that counts its calls.
 */
#ifndef STREAMFIXTURE_H
#define STREAMFIXTURE_H

#include <cstdio>
#include <string>
#include <vector>

#include "rtx.h"
#include "testBytes.h"

namespace zqtest {

/* An initialised context, freed at scope end. */
struct Context {
   ZQCTXT ctxt;
   Context();
   ~Context();
   Context(const Context&) = delete;
   Context& operator=(const Context&) = delete;
   ZQCTXT* get() { return &ctxt; }
};

/* A file name in the scratch directory (ZQRT_TEST_TMP, else /tmp), unique
   to this process. */
std::string scratchPath(const std::string& name);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

/* The newest error record, or null. */
const ZQRTErrInfo* lastError(const ZQCTXT* pctxt);
/* Module names of the newest record's locations, innermost first. */
std::vector<std::string> errorModules(const ZQCTXT* pctxt);
/* Formatted text of the newest record. */
std::string errorText(ZQCTXT* pctxt);

/* Up to n bytes from rtxStreamRead (fewer when it delivers fewer; a
   failure is a test failure and gives none). */
std::string readStream(ZQCTXT* pctxt, ZQSIZE n);

/* What rtxHexDumpToFile prints for the bytes (the trace's hex dumps). */
std::string hexDumpText(const std::string& bytes);

/* A back-end whose operations are scripted and counted.  Reads deliver
   `source` from `at` on, at most `chunk` bytes a call; writes append to
   `sink`.  A non-zero fail* status is returned by that operation. */
struct FakeBackend {
   std::string source;
   size_t at = 0;
   size_t chunk = 0x7fffffff;
   std::string sink;
   ZQUINT32 pos = 0;
   int reads = 0, writes = 0, flushes = 0, closes = 0, skips = 0;
   int marks = 0, resets = 0, getPoss = 0, setPoss = 0;
   ZQSIZE lastRead = 0, lastSkip = 0, lastMarkLimit = 0;
   ZQUINT32 lastSetPos = 0;
   int failRead = 0, failWrite = 0, failFlush = 0, failClose = 0, failSkip = 0;
   int failMark = 0, failReset = 0, failGetPos = 0, failSetPos = 0;

   /* Makes a fresh stream record in the context with every operation
      installed, kind and direction as given. */
   void attach(ZQCTXT* pctxt, ZQUINT32 kind, ZQUINT16 flags);
};

} // namespace zqtest

#endif /* STREAMFIXTURE_H */
