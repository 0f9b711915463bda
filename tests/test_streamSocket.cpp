// Socket streams over real loopback connections: both directions on one
// stream, no mark or positions, blocking reads and skips against a peer
// that closes early, ownership of the socket, the writer that connects, and
// a message read and written through the context buffer.
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rtx.h"
#include "failalloc.h"
#include "loopPeer.h"
#include "stdoutcapture.h"
#include "streamFixture.h"

using namespace zqtest;

namespace {

const ZQUINT16 IN = RTXSTRMF_INPUT, OUT = RTXSTRMF_OUTPUT;

bool isOpen(int fd)
{
   return fcntl(fd, F_GETFD) != -1;
}

/* A loopback pair whose side a is attached to the context's stream (which
   then owns it). */
struct Attached {
   TcpPair pair;
   Context c;
   ZQCTXT* p = c.get();
   explicit Attached(ZQUINT16 flags)
   {
      EXPECT_EQ(0, rtxStreamSocketAttach(p, pair.a, flags));
   }
   ~Attached()
   {
      if (p->pStream) rtxStreamClose(p);
      pair.a = -1;  // closed with the stream
   }
};

} // namespace

TEST(SocketStream, ReadAndWriteOnOneStream)
{
   Attached s(IN | OUT);
   ZQCTXT* p = s.p;
   ASSERT_NE(nullptr, p->pStream);
   EXPECT_EQ(RTXSTREAM_SOCKET, p->pStream->kind);
   EXPECT_EQ(IN | OUT, p->pStream->flags);  // no mark state
   EXPECT_TRUE(rtxStreamIsReadable(p));
   EXPECT_TRUE(rtxStreamIsWritable(p));
   EXPECT_EQ(nullptr, p->pStream->mark);
   EXPECT_EQ(nullptr, p->pStream->getPos);

   EXPECT_EQ(0, rtxStreamWrite(p, (const ZQOCTET*)"ping", 4));
   EXPECT_EQ(0, rtxStreamFlush(p));
   EXPECT_EQ("ping", recvUpTo(s.pair.b, 4));
   ASSERT_TRUE(sendAll(s.pair.b, "pong!"));
   ZQOCTET buf[16];
   EXPECT_EQ(5, rtxStreamBlockingRead(p, buf, 5));
   EXPECT_EQ(0, memcmp(buf, "pong!", 5));
   ASSERT_TRUE(sendAll(s.pair.b, "xy"));
   EXPECT_EQ(2, rtxStreamRead(p, buf, sizeof buf));  // what one receive brings
   ZQUINT32 n = 0;
   EXPECT_EQ(0, rtxStreamGetIOBytes(p, &n));
   EXPECT_EQ(11u, n);

   // The peer's close reads as the end of data.
   shutdown(s.pair.b, SHUT_WR);
   EXPECT_EQ(0, rtxStreamRead(p, buf, sizeof buf));
}

TEST(SocketStream, NoMarkNoPositions)
{
   Attached s(IN | OUT);
   ZQCTXT* p = s.p;
   struct {
      int (*call)(ZQCTXT*);
      const char* parm;
   } cases[] = {
      { [](ZQCTXT* q) { return rtxStreamMark(q, 10); }, "stream mark/reset" },
      { [](ZQCTXT* q) { return rtxStreamReset(q); }, "stream mark/reset" },
      { [](ZQCTXT* q) { ZQUINT32 pos; return rtxStreamGetPos(q, &pos); },
        "stream get position" },
      { [](ZQCTXT* q) { return rtxStreamSetPos(q, 3); }, "stream set position" },
   };
   for (const auto& c : cases) {
      rtxErrReset(p);
      EXPECT_EQ(RTXERR_NOT_SUPPORTED, c.call(p)) << c.parm;
      const ZQRTErrInfo* e = lastError(p);
      ASSERT_NE(nullptr, e);
      ASSERT_EQ(1, e->parmcnt);
      EXPECT_STREQ(c.parm, (const char*)e->parms[0]);
   }
   EXPECT_FALSE(rtxStreamMarkSupported(p));
}

// Each direction installs only its operations; an operation called for the
// other direction, or on another kind of stream, refuses.
TEST(SocketStream, DirectionAndKindChecks)
{
   {
      Attached s(OUT);
      ZQRTSTREAM* st = s.p->pStream;
      EXPECT_EQ(OUT, st->flags);
      EXPECT_EQ(nullptr, st->read);
      EXPECT_EQ(nullptr, st->skip);
      ZQOCTET b[4];
      EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamRead(s.p, b, 4));
      EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamSkip(s.p, 4));
      EXPECT_EQ(0, st->flush(st));
   }
   Attached s(IN);
   ZQRTSTREAM* st = s.p->pStream;
   EXPECT_EQ(IN, st->flags);
   EXPECT_EQ(nullptr, st->write);
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamWrite(s.p, (const ZQOCTET*)"x", 1));
   // The read operations check the flags and kind themselves as well.
   ZQOCTET b[4];
   st->flags = OUT;
   EXPECT_EQ(RTXERR_INVALID_PARAM, st->read(st, b, 4));
   EXPECT_EQ(RTXERR_INVALID_PARAM, st->blockingRead(st, b, 4));
   EXPECT_EQ(RTXERR_INVALID_PARAM, st->skip(st, 4));
   st->flags = IN;
   st->kind = RTXSTREAM_MEMORY;
   EXPECT_EQ(RTXERR_INVALID_PARAM, st->read(st, b, 4));
   EXPECT_EQ(RTXERR_INVALID_PARAM, st->close(st));
   st->kind = RTXSTREAM_SOCKET;
}

// A peer that sends less than asked for and then closes: the blocking read
// and the skip end with RTXERR_READ, recorded by the stream functions.
TEST(SocketStream, PeerClosesDuringBlockingReadOrSkip)
{
   struct {
      const char* what;
      int (*call)(ZQCTXT*);
   } cases[] = {
      { "blocking read",
        [](ZQCTXT* q) { ZQOCTET b[10]; return rtxStreamBlockingRead(q, b, 10); } },
      { "skip", [](ZQCTXT* q) { return rtxStreamSkip(q, 300); } },
   };
   for (const auto& c : cases) {
      Attached s(IN);
      ASSERT_TRUE(sendAll(s.pair.b, "1234"));
      shutdown(s.pair.b, SHUT_WR);
      EXPECT_EQ(RTXERR_READ, c.call(s.p)) << c.what;
      EXPECT_EQ(RTXERR_READ, rtxErrGetLastError(s.p)) << c.what;
   }
}

// With a receive time-out, each way of reading gives up when the peer
// stops sending, also after a part of what it waits for came (RTXERR_SOCKET,
// timedOut set); the stream reads on once bytes come again.
TEST(SocketStream, ReceiveTimeoutOnEveryRead)
{
   struct {
      const char* what;
      int (*call)(ZQCTXT*);
   } cases[] = {
      { "read", [](ZQCTXT* q) { ZQOCTET b[10]; return rtxStreamRead(q, b, 10); } },
      { "blocking read",
        [](ZQCTXT* q) { ZQOCTET b[10]; return rtxStreamBlockingRead(q, b, 10); } },
      { "skip", [](ZQCTXT* q) { return rtxStreamSkip(q, 10); } },
   };
   for (const auto& c : cases) {
      Attached s(IN);
      ZQRTStreamSocketDesc* d = (ZQRTStreamSocketDesc*)s.p->pStream->extra;
      EXPECT_EQ(0u, d->recvTimeout);  // waits without end unless set
      d->recvTimeout = 1;
      if (c.call != cases[0].call) {
         ASSERT_TRUE(sendAll(s.pair.b, "1234"));
      }
      EXPECT_EQ(RTXERR_SOCKET, c.call(s.p)) << c.what;
      EXPECT_TRUE(d->timedOut) << c.what;
      ASSERT_TRUE(sendAll(s.pair.b, "0123456789"));
      ZQOCTET b[4];
      EXPECT_EQ(4, rtxStreamBlockingRead(s.p, b, 4)) << c.what;
      EXPECT_EQ("0123", std::string((const char*)b, 4)) << c.what;
      EXPECT_FALSE(d->timedOut) << c.what;
   }
}

// A skip of 300 consumes exactly 300 bytes, sent in small pieces with
// pauses, and the next byte is the 301st.
TEST(SocketStream, SkipConsumesExactly)
{
   Attached s(IN);
   std::string data = patternBytes(400, 3);
   std::thread peer([&] {
      for (size_t at = 0; at < data.size(); at += 50) {
         sendAll(s.pair.b, data.substr(at, 50));
         usleep(2000);
      }
   });
   EXPECT_EQ(0, rtxStreamSkip(s.p, 300));
   ZQOCTET b[100];
   EXPECT_EQ(100, rtxStreamBlockingRead(s.p, b, 100));
   peer.join();
   EXPECT_EQ(0, memcmp(b, data.data() + 300, 100));
   EXPECT_EQ(0, rtxStreamSkip(s.p, 0));
}

TEST(SocketStream, OwnershipDecidesWhetherCloseClosesTheSocket)
{
   TcpPair pair;
   Context c;
   ZQCTXT* p = c.get();
   EXPECT_EQ(RTXERR_NOT_INITIALIZED, rtxStreamSocketSetOwnership(p, FALSE));

   ASSERT_EQ(0, rtxStreamSocketAttach(p, pair.a, IN | OUT));
   EXPECT_TRUE(((ZQRTStreamSocketDesc*)p->pStream->extra)->ownSocket);
   EXPECT_EQ(0, rtxStreamSocketSetOwnership(p, FALSE));
   EXPECT_EQ(0, rtxStreamClose(p));
   EXPECT_EQ(nullptr, p->pStream);
   ASSERT_TRUE(isOpen(pair.a));
   EXPECT_TRUE(sendAll(pair.a, "still"));
   EXPECT_EQ("still", recvUpTo(pair.b, 5));

   ASSERT_EQ(0, rtxStreamSocketAttach(p, pair.a, IN));
   EXPECT_EQ(0, rtxStreamClose(p));
   EXPECT_FALSE(isOpen(pair.a));
   pair.a = -1;
   EXPECT_EQ("", recvAll(pair.b));  // the peer sees the end

   // Only a socket stream's descriptor carries the flag.
   ZQOCTET block[4];
   ASSERT_EQ(0, rtxStreamMemoryCreateReader(p, block, 4));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxStreamSocketSetOwnership(p, FALSE));
   rtxStreamClose(p);
}

TEST(SocketStream, AttachFailures)
{
   Context c;
   ZQCTXT* p = c.get();
   EXPECT_EQ(RTXERR_SOCKET, rtxStreamSocketAttach(p, ZQRTSOCKET_INVALID, IN));
   EXPECT_EQ(RTXERR_SOCKET, rtxErrGetLastError(p));
   EXPECT_EQ(std::vector<std::string>{ "rtxsrc/rtxStreamSocket" }, errorModules(p));
   rtxStreamRelease(p);

   // No memory for the descriptor: reported, and the socket stays the
   // caller's.
   TcpPair pair;
   ZQCTXT ctxt;
   ASSERT_EQ(0, rtxInitContextExt(&ctxt, failAllocMalloc, failAllocRealloc, failAllocFree));
   ASSERT_EQ(0, rtxStreamInit(&ctxt));
   failAllocReset(1, true);
   EXPECT_EQ(RTXERR_NO_MEMORY, rtxStreamSocketAttach(&ctxt, pair.a, IN));
   failAllocReset();
   EXPECT_TRUE(isOpen(pair.a));
   rtxStreamRelease(&ctxt);
   rtxFreeContext(&ctxt);
}

TEST(SocketStream, CreateWriterConnectsAndSends)
{
   Listener l;
   std::string got;
   Peer peer(l, [&](int fd) { got = recvAll(fd); });
   Context c;
   ZQCTXT* p = c.get();
   rtxSetDiag(p, TRUE);
   StdoutCapture out;
   ASSERT_EQ(0, rtxStreamSocketCreateWriter(p, "127.0.0.1", l.port));
   std::string trace = out.take();
   EXPECT_EQ("Connecting to 127.0.0.1:" + std::to_string(l.port) +
             "..\nConnection established.\n", trace);
   EXPECT_EQ(OUT, p->pStream->flags);
   EXPECT_EQ(RTXSTREAM_SOCKET, p->pStream->kind);
   EXPECT_EQ(0, rtxStreamWrite(p, (const ZQOCTET*)"payload", 7));
   EXPECT_EQ(0, rtxStreamClose(p));
   peer.join();
   EXPECT_EQ("payload", got);
}

TEST(SocketStream, CreateWriterFailures)
{
   Context c;
   ZQCTXT* p = c.get();
   // A stream already there: no socket is made.
   ZQOCTET block[4];
   ASSERT_EQ(0, rtxStreamMemoryCreateReader(p, block, 4));
   int fds = openFds();
   EXPECT_EQ(RTXERR_STREAM_IN_USE, rtxStreamSocketCreateWriter(p, "127.0.0.1", 9));
   EXPECT_EQ(fds, openFds());
   EXPECT_EQ(RTXSTREAM_MEMORY, p->pStream->kind);
   rtxStreamClose(p);

   // Nothing listens: three refused attempts, the status passed up, and
   // the socket closed again.
   rtxErrReset(p);
   rtxSetDiag(p, TRUE);
   ZQIPPORT port = closedPort();
   std::string trace;
   int stat;
   {
      StdoutCapture out;
      fds = openFds();
      stat = rtxStreamSocketCreateWriter(p, "127.0.0.1", port);
      EXPECT_EQ(fds, openFds());
      trace = out.take();
   }
   EXPECT_EQ(RTXERR_CONN_REFUSED, stat);
   EXPECT_EQ("Connecting to 127.0.0.1:" + std::to_string(port) +
             "..\nConnection failed, error code is -56\n", trace);
   EXPECT_EQ(nullptr, p->pStream);
   EXPECT_EQ(RTXERR_CONN_REFUSED, rtxErrGetLastError(p));
}

// The way a codec uses the stream: a message decoded through the context
// buffer from a peer that sends it in pieces, then a reply encoded and
// flushed; one context for several messages, the heap reset between them.
TEST(SocketStream, MessagesThroughTheContextBuffer)
{
   Attached s(IN | OUT);
   ZQCTXT* p = s.p;
   std::thread peer([&] {
      for (unsigned m = 0; m < 3; m++) {
         std::string msg = patternBytes(3000, m);
         for (size_t at = 0; at < msg.size(); at += 700) sendAll(s.pair.b, msg.substr(at, 700));
      }
   });
   for (unsigned m = 0; m < 3; m++) {
      std::string want = patternBytes(3000, m);
      std::string got(3000, '\0');
      ASSERT_EQ(0, rtxReadBytes(p, (ZQOCTET*)&got[0], 3000)) << m;
      EXPECT_TRUE(got == want) << m;
      rtxMemReset(p);
   }
   peer.join();

   // Writing: the buffer is written out by the flush; nothing after it.
   p->buffer.byteIndex = 0;
   p->buffer.size = 0;
   std::string reply = patternBytes(2500, 9);
   ASSERT_EQ(0, rtxWriteBytes(p, (const ZQOCTET*)reply.data(), (ZQSIZE)reply.size()));
   ASSERT_EQ(0, rtxStreamFlush(p));
   EXPECT_TRUE(recvUpTo(s.pair.b, reply.size()) == reply);
}

// Sending to a peer that has gone returns a status through the stream and
// the process carries on.
TEST(SocketStream, WriteToClosedPeer)
{
   Attached s(OUT);
   close(s.pair.b);
   s.pair.b = -1;
   std::string chunk(65536, 'q');
   int stat = 0;
   for (int i = 0; i < 100 && stat == 0; i++)
      stat = rtxStreamWrite(s.p, (const ZQOCTET*)chunk.data(), (ZQSIZE)chunk.size());
   EXPECT_EQ(RTXERR_CONN_RESET, stat);
   EXPECT_EQ(RTXERR_CONN_RESET, rtxErrGetLastError(s.p));
}

TEST(SocketStream, SocketCloseWaitsThenCloses)
{
   Attached s(OUT);
   EXPECT_EQ(0, rtxStreamWrite(s.p, (const ZQOCTET*)"last", 4));
   EXPECT_EQ(0, rtxStreamSocketClose(s.p));
   EXPECT_EQ(nullptr, s.p->pStream);
   EXPECT_EQ("last", recvAll(s.pair.b));
}
