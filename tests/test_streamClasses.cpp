// Stream classes over files and memory: construction statuses, the
// forwarded operations and their statuses, who closes what, and streams on
// shared contexts.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>

#include "ZQRTFileInputStream.h"
#include "ZQRTFileOutputStream.h"
#include "ZQRTMemoryInputStream.h"
#include "ZQRTMemoryOutputStream.h"
#include "failalloc.h"
#include "rtx.h"
#include "streamFixture.h"

namespace {

using zqtest::errorModules;
using zqtest::readFile;
using zqtest::scratchPath;
using zqtest::writeFile;

// A context object that reports its deletion.
struct TrackedContext : ZQRTContext {
   // The flag belongs to the caller, so it can still be read once the object is deleted. The
   // constructor sets it to false, which is why a test may pass a variable it has not initialised.
   bool* gone;
   explicit TrackedContext(bool* g) : gone(g) { *gone = false; }
   ~TrackedContext() override { *gone = true; }
};

TEST(FileInputStream, MissingFile)
{
   // The scope starts before the inner block and ends after it, so the stream object and its
   // context are destroyed before outstanding allocations are counted.
   FailAllocScope fa;
   {
      ZQRTFileInputStream in(scratchPath("no-such-file").c_str());
      EXPECT_EQ(in.getInitStatus(), RTXERR_FAILED);
      EXPECT_EQ(in.getStatus(), RTXERR_FAILED);
      EXPECT_FALSE(in.isOpened());
      ZQOCTET b[4];
      // A marker value: a failing getPosition must return its status and leave the caller's
      // variable as it was.
      ZQUINT32 pos = 7;
      EXPECT_EQ(in.read(b, 4), RTXERR_FAILED);
      EXPECT_EQ(in.readBlocking(b, 4), RTXERR_FAILED);
      EXPECT_EQ(in.skip(1), RTXERR_FAILED);
      EXPECT_EQ(in.mark(1), RTXERR_FAILED);
      EXPECT_EQ(in.reset(), RTXERR_FAILED);
      EXPECT_EQ(in.getPosition(&pos), RTXERR_FAILED);
      EXPECT_EQ(pos, 7u);
      EXPECT_EQ(in.setPosition(0), RTXERR_FAILED);
      // currentPos returns a position and has no room for a status, so a stream that never opened
      // reports 0.
      EXPECT_EQ(in.currentPos(), 0u);
      EXPECT_EQ(in.close(), RTXERR_FAILED);
      EXPECT_EQ(in.flush(), RTXERR_FAILED);

      // Recorded once, where the open failed, and passed up by the object.
      ZQCTXT* pctxt = in.getCtxtPtr();
      // The nine refused operations above each returned the status of the failed open without
      // recording it again, so the count stays at 1.
      EXPECT_EQ(rtxErrGetErrorCnt(pctxt), 1u);
      auto modules = errorModules(pctxt);
      ASSERT_FALSE(modules.empty());
      // The module list grows as an error is passed up, so its last entry is the outermost place,
      // here the stream object.
      EXPECT_EQ(modules.back(), "rtxsrc/ZQRTFileInputStream");
      char* text = in.getErrorInfo();
      ASSERT_NE(text, nullptr);
      EXPECT_NE(strstr(text, "ZQRTFileInputStream"), nullptr);
      // The text is handed over to the caller, who must release it with the array form of delete.
      delete[] text;
      // Nothing is left attached to the context.
      EXPECT_EQ(pctxt->pStream, nullptr);
   }
   EXPECT_EQ(failAllocOutstanding(), 0);
}

TEST(FileStreams, WriteThenReadBack)
{
   const std::string path = scratchPath("classes-roundtrip.bin");
   {
      ZQRTFileOutputStream out(path.c_str());
      ASSERT_EQ(out.getInitStatus(), 0);
      EXPECT_TRUE(out.isOpened());
      // This overload takes a length because the data starts with a zero byte, which would end a C
      // string at once.
      EXPECT_EQ(out.write((const ZQOCTET*)"\x00\x01\x02", 3), 0);
      EXPECT_EQ(out.write(""), 0);
      // The cast selects the string overload. A null string counts as an empty one: the call
      // succeeds and adds nothing to the file.
      EXPECT_EQ(out.write((const char*)nullptr), 0);
      EXPECT_EQ(out.write("hello"), 0);
      EXPECT_EQ(out.flush(), 0);
      EXPECT_EQ(out.getStatus(), 0);
   }  // the destructor closes the file
   // Three raw bytes plus five letters make 8, so no string terminator was written. The explicit
   // length is needed because the expected text itself begins with a zero byte.
   EXPECT_EQ(readFile(path), std::string("\x00\x01\x02hello", 8));

   ZQRTFileInputStream in(path.c_str());
   ASSERT_EQ(in.getInitStatus(), 0);
   EXPECT_TRUE(in.markSupported());
   ZQOCTET buf[16] = {0};
   EXPECT_EQ(in.currentPos(), 0u);
   EXPECT_EQ(in.read(buf, 2), 2);
   EXPECT_EQ(in.currentPos(), 2u);
   EXPECT_EQ(in.skip(1), 0);
   EXPECT_EQ(in.currentPos(), 3u);
   // The mark is set at position 3, after two bytes read and one skipped. Reading "hel" moves to 6
   // and the reset returns to 3, so all of "hello" can be read again.
   EXPECT_EQ(in.mark(16), 0);
   EXPECT_EQ(in.readBlocking(buf, 3), 3);
   EXPECT_EQ(memcmp(buf, "hel", 3), 0);
   EXPECT_EQ(in.reset(), 0);
   ZQUINT32 pos = 0;
   EXPECT_EQ(in.getPosition(&pos), 0);
   EXPECT_EQ(pos, 3u);
   EXPECT_EQ(in.read(buf, sizeof buf), 5);
   EXPECT_EQ(memcmp(buf, "hello", 5), 0);
   // The end of the data is a count of 0, not a negative status, so a read loop has to test for
   // both.
   EXPECT_EQ(in.read(buf, sizeof buf), 0);  // end of the file
   // Setting a position still works after the end was reached. Offset 1 holds the byte 0x01
   // written first of all after the zero byte.
   EXPECT_EQ(in.setPosition(1), 0);
   EXPECT_EQ(in.read(buf, 1), 1);
   EXPECT_EQ(buf[0], 1);
   EXPECT_EQ(in.close(), 0);
   EXPECT_FALSE(in.isOpened());
}

TEST(FileStreams, CallersHandleStaysOpen)
{
   const std::string path = scratchPath("classes-handle.bin");
   FILE* fp = fopen(path.c_str(), "wb");
   ASSERT_NE(fp, nullptr);
   {
      ZQRTFileOutputStream out(fp);
      ASSERT_EQ(out.getInitStatus(), 0);
      EXPECT_EQ(out.write("abc"), 0);
   }
   // The object wrote through the same FILE, so "def" follows "abc" in order, whatever stdio still
   // holds back.
   EXPECT_EQ(fputs("def", fp), 1);  // still the caller's, still open
   ASSERT_EQ(fclose(fp), 0);

   fp = fopen(path.c_str(), "rb");
   ASSERT_NE(fp, nullptr);
   {
      ZQRTFileInputStream in(fp);
      ZQOCTET buf[2];
      EXPECT_EQ(in.read(buf, 2), 2);
   }
   // The handle continues at the third byte: the object took exactly the two bytes asked for and
   // kept none read ahead for itself.
   EXPECT_EQ(fgetc(fp), 'c');
   ASSERT_EQ(fclose(fp), 0);
}

TEST(FileStreams, WriteFailureIsPassedUp)
{
   // On Linux this device opens normally but refuses data with "no space left", so construction
   // succeeds and the failure first shows in a write.
   ZQRTFileOutputStream out("/dev/full");
   ASSERT_EQ(out.getInitStatus(), 0);
   std::string big(1 << 16, 'x');  // more than stdio holds back
   EXPECT_EQ(out.write((const ZQOCTET*)big.data(), (ZQUINT32)big.size()), RTXERR_WRITE);
   EXPECT_EQ(out.getStatus(), RTXERR_WRITE);
   auto modules = errorModules(out.getCtxtPtr());
   ASSERT_FALSE(modules.empty());
   EXPECT_EQ(modules.back(), "rtxsrc/ZQRTOutputStream");
   // A later write that works clears the status.
   EXPECT_EQ(out.write("y"), 0);
   EXPECT_EQ(out.getStatus(), 0);
}

TEST(MemoryStreams, ReadAndWrite)
{
   static const ZQOCTET data[] = {10, 20, 30, 40, 50};
   ZQRTMemoryInputStream in(data, sizeof data);
   ASSERT_EQ(in.getInitStatus(), 0);
   ZQOCTET got[8];
   EXPECT_EQ(in.read(got, 2), 2);
   EXPECT_EQ(in.skip(2), 0);
   EXPECT_EQ(in.currentPos(), 4u);
   // Four of the five bytes are behind the cursor, so a request for 8 returns the 1 that is left.
   EXPECT_EQ(in.readBlocking(got, 8), 1);  // a block has no more to wait for
   EXPECT_EQ(got[0], 50);
   EXPECT_EQ(in.read(got, 8), 0);
   EXPECT_EQ(in.close(), 0);
   // Reading a closed stream is an error, unlike the 0 just returned at the end of the data.
   EXPECT_EQ(in.read(got, 1), RTXERR_NOT_INITIALIZED);
   EXPECT_EQ(in.getStatus(), RTXERR_NOT_INITIALIZED);
   EXPECT_EQ(errorModules(in.getCtxtPtr()).back(), "rtxsrc/ZQRTInputStream");

   // A growable writer of its own.
   ZQRTMemoryOutputStream grow;
   ASSERT_EQ(grow.getInitStatus(), 0);
   // A marker value, so that the 0 expected below must have been stored by getBuffer.
   ZQUINT32 size = 99;
   EXPECT_EQ(grow.write(""), 0);
   grow.getBuffer(&size);
   EXPECT_EQ(size, 0u);
   std::string text(3000, 'q');
   EXPECT_EQ(grow.write(text.c_str()), 0);
   // The pointer is fetched after the write, since a growable buffer may move while it grows.
   ZQOCTET* p = grow.getBuffer(&size);
   ASSERT_EQ(size, 3000u);
   EXPECT_EQ(std::string((const char*)p, size), text);
   EXPECT_EQ(grow.reset(), 0);
   grow.getBuffer(&size);
   EXPECT_EQ(size, 0u);

   // The caller's block: never grown.
   ZQOCTET block[4];
   ZQRTMemoryOutputStream fixed(block, sizeof block);
   ASSERT_EQ(fixed.getInitStatus(), 0);
   // Four bytes fill the block exactly, which is still allowed; the fifth one below is refused.
   EXPECT_EQ(fixed.write("abcd"), 0);
   EXPECT_EQ(fixed.getBuffer(&size), block);
   EXPECT_EQ(size, 4u);
   int stat = fixed.write("e");
   // Only the sign of the status is fixed here, together with the rule that getStatus repeats what
   // the failed write returned.
   EXPECT_LT(stat, 0);
   EXPECT_EQ(fixed.getStatus(), stat);
}

TEST(StreamClasses, IsA)
{
   static const ZQOCTET data[] = {0};
   const std::string path = scratchPath("classes-isa.bin");
   // The file must exist before the input object is constructed, otherwise its open would fail.
   writeFile(path, "x");
   ZQRTFileInputStream fin(path.c_str());
   ZQRTFileOutputStream fout(scratchPath("classes-isa-out.bin").c_str());
   ZQRTMemoryInputStream min(data, 1);
   ZQRTMemoryOutputStream mout;
   ZQRTInputStream plainIn;
   ZQRTOutputStream plainOut;
   // Exactly one of the two interface pointers is set in a row; the loop uses that to choose which
   // isA to call.
   struct Row { const char* name; ZQRTInputStreamIF* in; ZQRTOutputStreamIF* out; int type; };
   const Row rows[] = {
      {"plain input", &plainIn, nullptr, 0},  {"plain output", nullptr, &plainOut, 0},
      {"file input", &fin, nullptr, 1},       {"file output", nullptr, &fout, 1},
      {"memory input", &min, nullptr, 2},     {"memory output", nullptr, &mout, 2},
   };
   for (const Row& r : rows) {
      // The range goes beyond the types 0, 1 and 2 on both sides, so numbers that belong to no
      // class are checked too. A file or memory stream does not answer to 0, the number of the
      // plain classes.
      for (int t = -1; t <= 4; t++) {
         ZQBOOL got = r.in != nullptr ? r.in->isA(t) : r.out->isA(t);
         EXPECT_EQ(got != 0, t == r.type) << r.name << " isA(" << t << ")";
      }
   }
}

TEST(StreamClasses, OperationsThroughTheInterfaces)
{
   static const ZQOCTET data[] = {1, 2, 3};
   ZQRTMemoryInputStream min(data, sizeof data);
   ZQRTInputStreamIF& in = min;
   ZQOCTET b[3];
   EXPECT_TRUE(in.isOpened());
   EXPECT_EQ(in.read(b, 3), 3);
   EXPECT_EQ(in.currentPos(), 3u);
   EXPECT_EQ(in.getCtxtPtr(), min.getCtxtPtr());
   EXPECT_EQ(in.close(), 0);
   EXPECT_FALSE(in.isOpened());

   ZQRTMemoryOutputStream mout;
   ZQRTOutputStreamIF& out = mout;
   EXPECT_EQ(out.write((const ZQOCTET*)"ab", 2), 0);
   EXPECT_EQ(out.flush(), 0);
   ZQUINT32 size = 0;
   mout.getBuffer(&size);
   EXPECT_EQ(size, 2u);
}

TEST(StreamClasses, SharedContexts)
{
   bool gone;
   TrackedContext* c = new TrackedContext(&gone);
   static const ZQOCTET data[] = {1, 2, 3, 4};
   {
      ZQRTCtxtHolder owner(c);
      // Made with new so that the test decides when it is destroyed relative to its copy and the
      // other streams on the context.
      ZQRTMemoryInputStream* first = new ZQRTMemoryInputStream(c, data, sizeof data);
      ASSERT_EQ(first->getInitStatus(), 0);

      // The context carries one stream: a second one is refused and leaves
      // the first alone, also when it is destroyed.
      {
         ZQRTMemoryOutputStream second(c, nullptr, 0);
         EXPECT_EQ(second.getInitStatus(), RTXERR_STREAM_IN_USE);
         // The refused object does not take the first stream for its own, even though both share
         // the context.
         EXPECT_FALSE(second.isOpened());
         EXPECT_EQ(second.write("x"), RTXERR_STREAM_IN_USE);
      }
      ZQOCTET b[2];
      EXPECT_EQ(first->read(b, 1), 1);

      // An object attached to the stream the context has reads on from
      // there and leaves it open.
      {
         ZQRTInputStream view(c, 1);
         ASSERT_EQ(view.getInitStatus(), 0);
         // The first object has read one byte, so the view gets 2 and 3, and the first object then
         // stands at position 3: the position belongs to the shared stream.
         EXPECT_EQ(view.read(b, 2), 2);
         EXPECT_EQ(b[0], 2);
      }
      EXPECT_TRUE(first->isOpened());
      EXPECT_EQ(first->currentPos(), 3u);

      // A copy shares the stream; the first of the two to go closes it.
      ZQRTMemoryInputStream* copy = new ZQRTMemoryInputStream(*first);
      // The three references are the holder's, the first object's and the copy's. The refused
      // object and the view have already given theirs back.
      EXPECT_EQ(c->getRefCount(), 3u);
      delete first;
      EXPECT_FALSE(copy->isOpened());
      delete copy;

      // Once closed the context takes a new stream.
      ZQOCTET block[8];
      ZQRTMemoryOutputStream again(c, block, sizeof block);
      EXPECT_EQ(again.getInitStatus(), 0);
      EXPECT_EQ(again.write("ok"), 0);
      // Only the holder and this new stream remain, as both memory input objects were deleted.
      EXPECT_EQ(c->getRefCount(), 2u);
   }
   // The holder drops the last reference at the end of the block. One reference too many anywhere
   // above would leave this false.
   EXPECT_TRUE(gone);
}

TEST(StreamClasses, ClosedObjectLeavesALaterStreamAlone)
{
   ZQRTContext* c = new ZQRTContext;
   ZQRTCtxtHolder owner(c);
   static const ZQOCTET data[] = {1, 2, 3};
   ZQOCTET block[8] = {0};
   ZQRTMemoryInputStream* first = new ZQRTMemoryInputStream(c, data, sizeof data);
   EXPECT_EQ(first->close(), 0);
   ZQRTMemoryOutputStream second(c, block, sizeof block);
   ASSERT_EQ(second.getInitStatus(), 0);
   delete first;  // its own stream is gone; the one open now is not its
   EXPECT_TRUE(second.isOpened());
   EXPECT_EQ(second.write("ok"), 0);
   EXPECT_EQ(second.flush(), 0);
   EXPECT_EQ(memcmp(block, "ok", 2), 0);
}

TEST(StreamClasses, StreamOutlivesTheObjectThatMadeItsContext)
{
   FailAllocScope fa;
   {
      // Declared outside the inner block, so this reference keeps the context alive after the
      // stream object that made it is gone.
      ZQRTCtxtPtr keep;
      {
         ZQRTMemoryOutputStream out;
         keep = out.getContext();
         EXPECT_EQ(out.write("abc"), 0);
      }
      // The object closed its stream; the context it made lives on.
      EXPECT_EQ(keep->getRefCount(), 1u);
      EXPECT_EQ(keep->getPtr()->pStream, nullptr);
      // With 0 the plain object can be constructed on a context that has no stream.
      ZQRTInputStream plain(keep, 0);
      EXPECT_EQ(plain.getInitStatus(), 0);
   }
   EXPECT_EQ(failAllocOutstanding(), 0);
}

// A decoder's use: one context and one stream object per message, the heap
// reset between messages.
TEST(StreamClasses, OneContextManyMessages)
{
   ZQRTCtxtHolder owner;
   ZQRTContext* c = owner.getContext();
   for (unsigned i = 0; i < 20; i++) {
      // Length and content change with each round (50 to 69 bytes), so bytes left over from an
      // earlier message would be noticed.
      std::string msg = zqtest::patternBytes(50 + i, i);
      ZQRTMemoryInputStream in(c, (const ZQOCTET*)msg.data(), (ZQUINT32)msg.size());
      ASSERT_EQ(in.getInitStatus(), 0) << i;
      ZQCTXT* pctxt = in.getCtxtPtr();
      ZQOCTET* copy = (ZQOCTET*)rtxMemHeapAlloc(pctxt, msg.size());
      ASSERT_NE(copy, nullptr);
      // The bytes are read through the context, not the stream object, as a decoder would do it.
      ASSERT_EQ(rtxReadBytes(pctxt, copy, msg.size()), 0) << i;
      EXPECT_EQ(memcmp(copy, msg.data(), msg.size()), 0) << i;
      EXPECT_EQ(in.close(), 0);
      // This releases the copy made from the context's heap, so the copy must not be used after
      // this point.
      rtxMemReset(pctxt);
   }
   EXPECT_EQ(rtxErrGetErrorCnt(owner.getCtxtPtr()), 0u);
}

}  // namespace
