/*
 * streamFixture.cpp - helpers for the stream and message-buffer suites.
 */
#include "streamFixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zqtest {

// Supports stream tests with a self-freeing context, scratch files, access to the newest error
// record and a fake stream back-end. FakeBackend::attach installs the static callbacks and stores
// the object in the stream's extra field, through which each callback finds its counters and
// scripted results. A test sets the fields, drives the stream, then inspects what was recorded.
Context::Context()
{
   if (rtxInitContext(&ctxt) != 0) ADD_FAILURE() << "rtxInitContext failed";
}

Context::~Context() { rtxFreeContext(&ctxt); }

std::string scratchPath(const std::string& name)
{
   const char* dir = std::getenv("ZQRT_TEST_TMP");
   std::string d = dir && *dir ? dir : "/tmp";
   // The process id keeps test programs running side by side off each other's files.
   return d + "/strm_" + std::to_string((long)getpid()) + "_" + name;
}

std::string readFile(const std::string& path)
{
   // A file that cannot be opened reads as an empty string, just like an empty one.
   std::ifstream in(path, std::ios::binary);
   std::ostringstream s;
   s << in.rdbuf();
   return s.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
   std::ofstream out(path, std::ios::binary | std::ios::trunc);
   out.write(bytes.data(), (std::streamsize)bytes.size());
}

const ZQRTErrInfo* lastError(const ZQCTXT* pctxt)
{
   const ZQRTDListNode* n = pctxt->errInfo.list.tail;
   return n ? (const ZQRTErrInfo*)n->data : 0;
}

std::vector<std::string> errorModules(const ZQCTXT* pctxt)
{
   std::vector<std::string> mods;
   const ZQRTErrInfo* e = lastError(pctxt);
   if (e)
      for (unsigned i = 0; i < e->stkx; i++) mods.push_back(e->stack[i].module);
   return mods;
}

std::string errorText(ZQCTXT* pctxt)
{
   char buf[512];
   const char* t = rtxErrGetTextBuf(pctxt, buf, sizeof buf);
   return t ? t : "";
}

std::string readStream(ZQCTXT* pctxt, ZQSIZE n)
{
   std::string out(n, '\0');
   int got = rtxStreamRead(pctxt, n ? (ZQOCTET*)&out[0] : nullptr, n);
   EXPECT_GE(got, 0);
   // Cuts the buffer to what was delivered; a negative status leaves it empty.
   out.resize(got > 0 ? (size_t)got : 0);
   return out;
}

std::string hexDumpText(const std::string& bytes)
{
   FILE* fp = std::tmpfile();
   rtxHexDumpToFile(fp, (const ZQOCTET*)bytes.data(), (ZQSIZE)bytes.size());
   std::string out;
   // The dump left the position at the end, so it must go back before reading.
   std::rewind(fp);
   for (int ch; (ch = std::fgetc(fp)) != EOF;) out += (char)ch;
   std::fclose(fp);
   return out;
}

static FakeBackend* fake(ZQRTSTREAM* s) { return (FakeBackend*)s->extra; }

static int fakeRead(ZQRTSTREAM* s, ZQOCTET* p, ZQSIZE n)
{
   FakeBackend* f = fake(s);
   f->reads++;
   f->lastRead = n;
   // A scripted failure is still counted, but the source position stays put.
   if (f->failRead) return f->failRead;
   // The smallest of bytes left, n and chunk wins: 10 source bytes, at 8, n 5 and chunk 3 deliver
   // 2.
   size_t k = f->source.size() - f->at;
   if (k > n) k = n;
   if (k > f->chunk) k = f->chunk;
   // A null buffer copies nothing, yet the bytes still count as consumed.
   if (p) std::memcpy(p, f->source.data() + f->at, k);
   f->at += k;
   return (int)k;
}

static int fakeWrite(ZQRTSTREAM* s, const ZQOCTET* p, ZQSIZE n)
{
   FakeBackend* f = fake(s);
   f->writes++;
   if (f->failWrite) return f->failWrite;
   if (p) f->sink.append((const char*)p, n);
   return 0;
}

static int fakeFlush(ZQRTSTREAM* s)
{
   fake(s)->flushes++;
   return fake(s)->failFlush;
}

static int fakeClose(ZQRTSTREAM* s)
{
   fake(s)->closes++;
   return fake(s)->failClose;
}

static int fakeSkip(ZQRTSTREAM* s, ZQSIZE n)
{
   FakeBackend* f = fake(s);
   f->skips++;
   f->lastSkip = n;
   if (f->failSkip) return f->failSkip;
   f->at += n;
   return 0;
}

static int fakeMark(ZQRTSTREAM* s, ZQSIZE limit)
{
   fake(s)->marks++;
   fake(s)->lastMarkLimit = limit;
   return fake(s)->failMark;
}

static int fakeReset(ZQRTSTREAM* s)
{
   fake(s)->resets++;
   return fake(s)->failReset;
}

static int fakeGetPos(ZQRTSTREAM* s, ZQUINT32* pos)
{
   FakeBackend* f = fake(s);
   f->getPoss++;
   // The reported position is a scripted value of its own; reads and skips move `at`, not this.
   if (f->failGetPos) return f->failGetPos;
   *pos = f->pos;
   return 0;
}

static int fakeSetPos(ZQRTSTREAM* s, ZQUINT32 pos)
{
   FakeBackend* f = fake(s);
   f->setPoss++;
   // Recorded before the failure check, so a refused position can be inspected too.
   f->lastSetPos = pos;
   if (f->failSetPos) return f->failSetPos;
   f->pos = pos;
   return 0;
}

void FakeBackend::attach(ZQCTXT* pctxt, ZQUINT32 kind, ZQUINT16 flags)
{
   if (rtxStreamInit(pctxt) != 0) {
      ADD_FAILURE() << "rtxStreamInit failed";
      return;
   }
   ZQRTSTREAM* s = pctxt->pStream;
   s->read = fakeRead;
   // Both kinds of read share one callback, so `reads` counts them together.
   s->blockingRead = fakeRead;
   s->write = fakeWrite;
   s->flush = fakeFlush;
   s->close = fakeClose;
   s->skip = fakeSkip;
   s->mark = fakeMark;
   s->reset = fakeReset;
   s->getPos = fakeGetPos;
   s->setPos = fakeSetPos;
   // Only the address is kept, so this object must outlive the last call on the stream.
   s->extra = this;
   s->kind = kind;
   s->flags = flags;
}

} // namespace zqtest
