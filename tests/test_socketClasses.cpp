// Socket classes over loopback connections: the socket object, the socket
// stream objects, and who closes each handle.  Every peer is on 127.0.0.1
// in this process; every receive has a time-out, so a fault fails a test
// instead of hanging it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string.h>
#include <string>

#include "ZQRTMemoryInputStream.h"
#include "ZQRTSocket.h"
#include "ZQRTSocketInputStream.h"
#include "ZQRTSocketOutputStream.h"
#include "rtx.h"
#include "streamFixture.h"

namespace {

// Open descriptors of this process.
int openFds()
{
   int n = 0;
   DIR* d = opendir("/proc/self/fd");
   if (d == nullptr) return -1;
   while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') n++;
   closedir(d);
   return n - 1;  // the directory's own descriptor
}

bool isOpen(int fd)
{
   return fd >= 0 && fcntl(fd, F_GETFD) != -1;
}

void boundReceives(int fd)
{
   struct timeval tv = {5, 0};
   setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// A listening socket on 127.0.0.1 and an ephemeral port.
struct Listener {
   ZQRTSocket sock;
   int port = 0;
   Listener()
   {
      EXPECT_EQ(sock.getInitStatus(), 0);
      EXPECT_EQ(sock.bind("127.0.0.1", 0), 0);
      EXPECT_EQ(sock.listen(4), 0);
      struct sockaddr_in sa;
      socklen_t len = sizeof sa;
      getsockname(sock.getHandle(), (struct sockaddr*)&sa, &len);
      port = ntohs(sa.sin_port);
   }
   std::string url() const { return "127.0.0.1:" + std::to_string(port); }
};

// A connected pair of plain handles: client and server side.
struct Pair {
   int client = -1, server = -1;
   explicit Pair(Listener& l)
   {
      // Plain handles, owned by no object: the tests decide who closes.
      client = ::socket(AF_INET, SOCK_STREAM, 0);
      EXPECT_EQ(ZQRTSocket(client, 0).connect("127.0.0.1", l.port), 0);
      server = ::accept(l.sock.getHandle(), nullptr, nullptr);
      EXPECT_GE(server, 0);
      boundReceives(client);
      boundReceives(server);
   }
   ~Pair()
   {
      if (isOpen(client)) ::close(client);
      if (isOpen(server)) ::close(server);
   }
};

TEST(Socket, ConnectAcceptSendReceive)
{
   const int fds = openFds();
   {
      Listener l;
      ZQRTSocket client;
      ASSERT_EQ(client.connectUrl(("http://" + l.url() + "/path").c_str()), 0);
      ZQIPADDR peer = 0;
      int peerPort = 0;
      ZQRTSocket* server = l.sock.accept(&peer, &peerPort);
      ASSERT_NE(server, nullptr);
      EXPECT_TRUE(server->isOwner());
      EXPECT_EQ(peer, 0x7F000001u);
      EXPECT_GT(peerPort, 0);
      boundReceives(server->getHandle());
      boundReceives(client.getHandle());

      EXPECT_EQ(client.send((const ZQOCTET*)"hello", 5), 0);
      ZQOCTET buf[16];
      EXPECT_EQ(server->blockingRead(buf, 5), 5);
      EXPECT_EQ(memcmp(buf, "hello", 5), 0);

      // A peer that closes early: what arrived, then 0 on a further receive.
      EXPECT_EQ(server->send((const ZQOCTET*)"abcd", 4), 0);
      EXPECT_EQ(server->close(), 0);
      EXPECT_EQ(server->getHandle(), -1);
      EXPECT_EQ(server->close(), 0);  // nothing left to close
      EXPECT_EQ(client.blockingRead(buf, 10), 4);
      EXPECT_EQ(memcmp(buf, "abcd", 4), 0);
      EXPECT_EQ(client.recv(buf, sizeof buf), 0);
      EXPECT_EQ(client.getStatus(), 0);
      delete server;
   }
   EXPECT_EQ(openFds(), fds);
}

TEST(Socket, EmptyUrlsAndBadArguments)
{
   Listener l;
   ZQRTSocket s;
   const int before = s.getStatus();
   for (const char* url : {(const char*)nullptr, ""}) {
      EXPECT_EQ(s.bindUrl(url), RTXERR_BAD_VALUE);
      EXPECT_EQ(s.connectUrl(url), RTXERR_BAD_VALUE);
   }
   EXPECT_EQ(s.getStatus(), before);  // the socket was not touched
   EXPECT_EQ(s.bind("1.2.3", 0), RTXERR_INVALID_PARAM);
   EXPECT_EQ(s.getStatus(), RTXERR_INVALID_PARAM);
   EXPECT_EQ(s.connect("127.0.0.1", 70000), RTXERR_INVALID_PARAM);
   // Still a fresh socket: it connects.
   EXPECT_EQ(s.connectUrl(l.url().c_str()), 0);
   EXPECT_EQ(s.getStatus(), 0);
   delete l.sock.accept();
}

TEST(Socket, AddressTexts)
{
   char buf[16];
   EXPECT_STREQ(ZQRTSocket::addrToString(0xC0A8010Au, buf, sizeof buf), "192.168.1.10");
   EXPECT_EQ(ZQRTSocket::addrToString(0xC0A8010Au, buf, 7), nullptr);
   EXPECT_EQ(ZQRTSocket::stringToAddr("192.168.1.10"), 0xC0A8010Au);
   EXPECT_EQ(ZQRTSocket::stringToAddr("192.168.1"), 0xFFFFFFFFu);
   EXPECT_EQ(ZQRTSocket::stringToAddr(nullptr), 0xFFFFFFFFu);
}

TEST(Socket, FailedCreationIsReportedByEveryOperation)
{
   // No descriptor to be had: socket creation fails.
   struct rlimit saved;
   ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
   struct rlimit tight = saved;
   int lowest = dup(0);  // the number the next descriptor would get
   ASSERT_GE(lowest, 0);
   ::close(lowest);
   tight.rlim_cur = (rlim_t)lowest;
   ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
   ZQRTSocket bad;
   ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

   const int st = bad.getInitStatus();
   EXPECT_LT(st, 0);
   EXPECT_EQ(bad.getHandle(), -1);
   ZQOCTET b[1];
   EXPECT_EQ(bad.bind((ZQIPADDR)0, 0), st);
   EXPECT_EQ(bad.bindUrl("127.0.0.1:1"), st);
   EXPECT_EQ(bad.connect("127.0.0.1", 1), st);
   EXPECT_EQ(bad.listen(1), st);
   EXPECT_EQ(bad.send(b, 1), st);
   EXPECT_EQ(bad.recv(b, 1), st);
   EXPECT_EQ(bad.blockingRead(b, 1), st);
   EXPECT_EQ(bad.accept(), nullptr);
   EXPECT_EQ(bad.close(), st);

   // A copy carries the status; stream objects on it fail to open.
   ZQRTSocket copy(bad);
   EXPECT_EQ(copy.getInitStatus(), st);
   EXPECT_FALSE(copy.isOwner());
   ZQRTSocketInputStream in(bad);
   EXPECT_EQ(in.getInitStatus(), RTXERR_SOCKET);
}

// Who closes a handle, for each way of building the objects.  The handle
// must be open exactly as long as its owner lives, and be closed once: a
// descriptor opened after the owner closed it (and so most likely given the
// same number) must survive everything that follows.
TEST(SocketOwnership, HandleClosedExactlyOnce)
{
   Listener l;
   const int fds = openFds();

   enum Build { Copy, StreamFromObject, StreamOwning, StreamNotOwning };
   struct Case { const char* name; Build build; bool input; bool closedByObjects; };
   const Case cases[] = {
      {"socket copy", Copy, true, true},
      {"input stream on a socket object", StreamFromObject, true, true},
      {"output stream on a socket object", StreamFromObject, false, true},
      {"input stream owning the handle", StreamOwning, true, true},
      {"output stream owning the handle", StreamOwning, false, true},
      {"input stream not owning the handle", StreamNotOwning, true, false},
      {"output stream not owning the handle", StreamNotOwning, false, false},
   };
   for (const Case& tc : cases) {
      SCOPED_TRACE(tc.name);
      Pair p(l);
      const int fd = p.client;
      if (tc.build == Copy || tc.build == StreamFromObject) {
         ZQRTSocket* owner = new ZQRTSocket(fd, 1);
         {
            ZQRTSocket copy(*owner);
            EXPECT_EQ(copy.getHandle(), fd);
            if (tc.build == StreamFromObject) {
               ZQRTStream* s = tc.input ? (ZQRTStream*)new ZQRTSocketInputStream(*owner)
                                        : (ZQRTStream*)new ZQRTSocketOutputStream(*owner);
               EXPECT_EQ(s->getInitStatus(), 0);
               EXPECT_EQ(s->close(), 0);
               EXPECT_TRUE(isOpen(fd)) << "the stream closed the caller's handle";
               delete s;
            }
         }
         EXPECT_TRUE(isOpen(fd)) << "a copy closed the handle";
         delete owner;
         EXPECT_FALSE(isOpen(fd));
      }
      else {
         ZQUINT8 own = tc.build == StreamOwning ? 1 : 0;
         ZQRTStream* s = tc.input ? (ZQRTStream*)new ZQRTSocketInputStream(fd, own)
                                  : (ZQRTStream*)new ZQRTSocketOutputStream(fd, own);
         EXPECT_EQ(s->getInitStatus(), 0);
         EXPECT_TRUE(s->isOpened());
         EXPECT_EQ(s->close(), 0);
         EXPECT_FALSE(s->isOpened());
         EXPECT_EQ(isOpen(fd), !own);
         // The number is free again when closed: take it, and see that the
         // destructor leaves it alone.
         int reused = own ? dup(p.server) : -1;
         delete s;
         if (own) {
            EXPECT_TRUE(isOpen(reused)) << "closed a second time";
            ::close(reused);
         }
         EXPECT_EQ(isOpen(fd), !own);
      }
      if (tc.closedByObjects) p.client = -1;
   }
   EXPECT_EQ(openFds(), fds);
}

TEST(SocketOwnership, OwnedHandleIsClosedWhenTheStreamCannotBeOpened)
{
   Listener l;
   Pair p(l);
   const int fds = openFds();
   static const ZQOCTET data[] = {1};
   ZQRTCtxtHolder owner;
   ZQRTMemoryInputStream busy(owner.getContext(), data, 1);  // the context's one stream
   {
      ZQRTSocketInputStream s(owner.getContext(), p.client, 1);
      EXPECT_EQ(s.getInitStatus(), RTXERR_STREAM_IN_USE);
      EXPECT_EQ(s.close(), RTXERR_STREAM_IN_USE);
      EXPECT_TRUE(isOpen(p.client));
   }
   EXPECT_FALSE(isOpen(p.client));
   p.client = -1;
   EXPECT_EQ(openFds(), fds - 1);
   EXPECT_TRUE(busy.isOpened());
}

TEST(SocketOwnership, ClosedStreamObjectLeavesALaterStreamAlone)
{
   Listener l;
   Pair p(l);
   static const ZQOCTET data[] = {1, 2};
   ZQRTCtxtHolder owner;
   for (bool output : {false, true}) {
      SCOPED_TRACE(output ? "output" : "input");
      ZQRTStream* s = output ? (ZQRTStream*)new ZQRTSocketOutputStream(owner.getContext(), p.client, 0)
                             : (ZQRTStream*)new ZQRTSocketInputStream(owner.getContext(), p.client, 0);
      ASSERT_EQ(s->getInitStatus(), 0);
      EXPECT_EQ(s->close(), 0);
      ZQRTMemoryInputStream later(owner.getContext(), data, sizeof data);
      ASSERT_EQ(later.getInitStatus(), 0);
      delete s;
      EXPECT_TRUE(later.isOpened());
      ZQOCTET b[2];
      EXPECT_EQ(later.read(b, 2), 2);
   }
   EXPECT_TRUE(isOpen(p.client));
}

// A context object that takes over a record with a socket stream works on
// its own copy: the stream still reads, and closing it (with the context)
// closes the socket the stream owned.
TEST(SocketStreams, ContextTakenOverWithItsSocketStream)
{
   Listener l;
   Pair p(l);
   ZQRTContext* c;
   {
      ZQCTXT* src = new ZQCTXT;
      ASSERT_EQ(rtxInitContext(src), 0);
      ASSERT_EQ(rtxStreamSocketAttach(src, p.server, RTXSTRMF_INPUT), 0);
      c = new ZQRTContext(src);
      memset(src, 0xA5, sizeof *src);
      delete src;
   }
   ASSERT_EQ(::send(p.client, "ping", 4, 0), 4);
   {
      ZQRTCtxtHolder owner(c);
      ZQRTInputStream in(c, 1);
      ZQOCTET buf[4];
      EXPECT_EQ(in.readBlocking(buf, 4), 4);
      EXPECT_EQ(memcmp(buf, "ping", 4), 0);
   }
   EXPECT_FALSE(isOpen(p.server));
   p.server = -1;
}

TEST(SocketStreams, ReadWriteAndPeerClosing)
{
   Listener l;
   Pair p(l);
   ZQRTSocketOutputStream out(p.client, 0);
   ZQRTSocketInputStream in(p.server, 0);
   ASSERT_EQ(out.getInitStatus(), 0);
   ASSERT_EQ(in.getInitStatus(), 0);
   EXPECT_TRUE(out.isA(3));
   EXPECT_FALSE(out.isA(0));
   EXPECT_TRUE(in.isA(3));
   EXPECT_FALSE(in.isA(1));
   EXPECT_FALSE(in.markSupported());

   EXPECT_EQ(out.write(""), 0);
   EXPECT_EQ(out.write("abc"), 0);
   EXPECT_EQ(out.write((const ZQOCTET*)"defgh", 5), 0);
   EXPECT_EQ(out.flush(), 0);

   ZQOCTET buf[16];
   EXPECT_EQ(in.readBlocking(buf, 4), 4);
   EXPECT_EQ(memcmp(buf, "abcd", 4), 0);
   EXPECT_EQ(in.currentPos(), 4u);
   int n = in.read(buf, sizeof buf);  // what one receive brings
   EXPECT_GE(n, 1);
   EXPECT_LE(n, 4);
   EXPECT_EQ(in.skip(4 - n), 0);
   EXPECT_EQ(in.currentPos(), 8u);
   EXPECT_EQ(in.mark(4), RTXERR_NOT_SUPPORTED);
   EXPECT_EQ(in.getStatus(), 0);

   // The writer sends a part and goes: a blocking read of more fails.
   EXPECT_EQ(out.write("wxyz"), 0);
   EXPECT_EQ(out.close(), 0);
   ::shutdown(p.client, SHUT_WR);
   EXPECT_EQ(in.readBlocking(buf, 10), RTXERR_READ);
   EXPECT_EQ(in.getStatus(), RTXERR_READ);
   auto modules = zqtest::errorModules(in.getCtxtPtr());
   ASSERT_FALSE(modules.empty());
   EXPECT_EQ(modules.back(), "rtxsrc/ZQRTInputStream");
   EXPECT_EQ(in.read(buf, sizeof buf), 0);  // nothing more: the peer has closed
}

}  // namespace
