// Sockets: dotted addresses and URLs as tables, the error mapping, and the
// socket calls over real loopback connections with scripted peers.
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rtx.h"
#include "rtxSocketPriv.h"
#include "loopPeer.h"

using namespace zqtest;

namespace {

// A failed fcntl returns -1, which has every bit set, so a bad descriptor reports false here and
// cannot pass an EXPECT_TRUE check by accident.
bool isBlocking(int fd)
{
   return (fcntl(fd, F_GETFL, 0) & O_NONBLOCK) == 0;
}

int intOpt(int fd, int level, int name)
{
   int v = -1;
   // When the option cannot be read, v keeps -1, which matches neither SOCK_STREAM nor SOCK_DGRAM.
   socklen_t n = sizeof v;
   getsockopt(fd, level, name, &v, &n);
   return v;
}

/* A TCP socket from rtxSocketCreate, closed at scope end. */
struct Sock {
   ZQRTSOCKET h = ZQRTSOCKET_INVALID;
   Sock() { EXPECT_EQ(0, rtxSocketCreate(&h)); }
   ~Sock()
   {
      // The handle is negative when creation failed, and then there is nothing to close. A test
      // must not close h itself: the number may have been given to another descriptor by the time
      // this runs.
      if (h >= 0) close(h);
   }
};

} // namespace

TEST(SocketAddr, StrToAddr)
{
   struct Case {
      const char* text;
      int stat;
      ZQIPADDR addr;
   } cases[] = {
      { "192.168.1.10", 0, 0xC0A8010Au },
      { " 192 . 168 .1 . 10 ", 0, 0xC0A8010Au },
      { "1 9 2.168.1.1\t0", 0, 0xC0A8010Au },
      { "0.0.0.0", 0, 0 },
      { "255.255.255.255", 0, 0xFFFFFFFFu },
      { "...", 0, 0 },               // empty parts count as 0
      { "10..1.", 0, 0x0A000100u },
      { "192.168.1", RTXERR_INVALID_PARAM, 0 },
      { "192.168.1.10.5", RTXERR_INVALID_PARAM, 0 },
      { "192.168.1.a", RTXERR_INVALID_PARAM, 0 },
      { "192.168.256.1", RTXERR_INVALID_PARAM, 0 },
      { "99999999999999999999.0.0.0", RTXERR_INVALID_PARAM, 0 },
      { "-1.0.0.0", RTXERR_INVALID_PARAM, 0 },
      { "", RTXERR_INVALID_PARAM, 0 },
   };
   for (const Case& c : cases) {
      ZQIPADDR a = 0x12345678u;
      EXPECT_EQ(c.stat, rtxSocketStrToAddr(c.text, &a)) << c.text;
      EXPECT_EQ(c.stat == 0 ? c.addr : 0x12345678u, a) << c.text;
   }
   ZQIPADDR a;
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxSocketStrToAddr(nullptr, &a));
}

TEST(SocketAddr, AddrToStr)
{
   struct Case {
      ZQIPADDR addr;
      size_t size;
      int stat;
      const char* text;
   } cases[] = {
      { 0xC0A8010Au, 16, 0, "192.168.1.10" },
      { 0xFFFFFFFFu, 16, 0, "255.255.255.255" },
      { 0, 8, 0, "0.0.0.0" },
      { 0x7F000001u, 10, 0, "127.0.0.1" },
      { 0xC0A8010Au, 7, RTXERR_BUFFER_OVERFLOW, nullptr },
      // The last part finds no room left: the number conversion's status.
      { 0xC0A8010Au, 8, RTXERR_INVALID_PARAM, nullptr },
      { 0xC0A8010Au, 13, 0, "192.168.1.10" },
      { 0xC0A8010Au, 12, RTXERR_BUFFER_OVERFLOW, nullptr },
   };
   for (const Case& c : cases) {
      char buf[32];
      // The fill makes a stray write at buf[c.size] visible. Every size in the table must stay
      // below 32 for that index to be inside buf.
      memset(buf, 'x', sizeof buf);
      EXPECT_EQ(c.stat, rtxSocketAddrToStr(c.addr, buf, c.size)) << c.size;
      if (c.text) {
         EXPECT_STREQ(c.text, buf);
      }
      EXPECT_EQ('x', buf[c.size]) << "written past the buffer";
   }
}

TEST(SocketAddr, ParseURL)
{
   // The path is cut off only behind a port: without one it stays in the host text. A missing port
   // gives 80 for http but 0 for https or no protocol, and a port too large for an int is held at
   // 0x7FFFFFFF.
   struct Case {
      const char* url;
      const char* prot;
      const char* host;
      int port;
   } cases[] = {
      { "http://server:8080/services/calc", "http", "server", 8080 },
      { "http://server/services/calc", "http", "server/services/calc", 80 },
      { "http://server", "http", "server", 80 },
      { "server", nullptr, "server", 0 },
      { "server:99", nullptr, "server", 99 },
      { "https://server/x", "https", "server/x", 0 },
      { "ftp://h:21", "ftp", "h", 21 },
      { "http://h:", "http", "h", 0 },
      { "http://h:99999999999999", "http", "h", 0x7FFFFFFF },
      { "", nullptr, "", 0 },
   };
   for (const Case& c : cases) {
      // The parser takes a writable char*, so each case gets its own copy instead of the literal.
      // The copy has to outlive the comparisons below, since the results may point into it.
      std::string url = c.url;
      // The start values differ from all expected results, so a null protocol or a port of 0 must
      // really have been stored by the call.
      char* prot = (char*)"unset";
      char* host = nullptr;
      int port = -5;
      ASSERT_EQ(0, rtxSocketParseURL(&url[0], &prot, &host, &port)) << c.url;
      if (c.prot)
         EXPECT_STREQ(c.prot, prot) << c.url;
      else
         EXPECT_EQ(nullptr, prot) << c.url;
      EXPECT_STREQ(c.host, host) << c.url;
      EXPECT_EQ(c.port, port) << c.url;
   }
   char url[] = "http://h";
   char *p, *h;
   int port;
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxSocketParseURL(nullptr, &p, &h, &port));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxSocketParseURL(url, nullptr, &h, &port));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxSocketParseURL(url, &p, nullptr, &port));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxSocketParseURL(url, &p, &h, nullptr));
}

TEST(SocketErrors, MappingTable)
{
   // Besides the named errors, the table probes the values just outside both ends, EDESTADDRREQ -
   // 1 and EHOSTUNREACH + 1, as well as zero, a negative and a very large number. All of these
   // fall back to RTXERR_SOCKET.
   const struct {
      int e, stat;
   } cases[] = {
      { EDESTADDRREQ, RTXERR_NOT_CONNECTED },  { EMSGSIZE, RTXERR_SOCKET },
      { EAFNOSUPPORT, RTXERR_SOCKET },         { EADDRINUSE, RTXERR_ADDR_IN_USE },
      { EADDRNOTAVAIL, RTXERR_SOCKET },        { ENETDOWN, RTXERR_UNREACHABLE },
      { ENETUNREACH, RTXERR_UNREACHABLE },     { ENETRESET, RTXERR_CONN_RESET },
      { ECONNABORTED, RTXERR_CONN_RESET },     { ECONNRESET, RTXERR_CONN_RESET },
      { ENOBUFS, RTXERR_SOCKET },              { EISCONN, RTXERR_INVALID_SOCKOPT },
      { ENOTCONN, RTXERR_NOT_CONNECTED },      { ESHUTDOWN, RTXERR_SOCKET },
      { ETIMEDOUT, RTXERR_SOCKET },            { ECONNREFUSED, RTXERR_CONN_REFUSED },
      { EHOSTDOWN, RTXERR_UNREACHABLE },       { EHOSTUNREACH, RTXERR_UNREACHABLE },
      { EDESTADDRREQ - 1, RTXERR_SOCKET },     { EHOSTUNREACH + 1, RTXERR_SOCKET },
      { 0, RTXERR_SOCKET },                    { -1, RTXERR_SOCKET },
      { EPIPE, RTXERR_SOCKET },                { 100000, RTXERR_SOCKET },
   };
   for (const auto& c : cases) EXPECT_EQ(c.stat, rtxiSocketMapError(c.e)) << c.e;
}

TEST(SocketCreate, OptionsAndKinds)
{
   ZQRTSOCKET t, u;
   ASSERT_EQ(0, rtxSocketCreate(&t));
   EXPECT_EQ(SOCK_STREAM, intOpt(t, SOL_SOCKET, SO_TYPE));
   EXPECT_NE(0, intOpt(t, SOL_SOCKET, SO_REUSEADDR));
   // Starts non-zero so that an l_onoff of 0 can only come from getsockopt.
   struct linger lg = { 7, 7 };
   socklen_t n = sizeof lg;
   getsockopt(t, SOL_SOCKET, SO_LINGER, &lg, &n);
   EXPECT_EQ(0, lg.l_onoff);
   ASSERT_EQ(0, rtxSocketCreateUDP(&u));
   EXPECT_EQ(SOCK_DGRAM, intOpt(u, SOL_SOCKET, SO_TYPE));
   EXPECT_NE(0, intOpt(u, SOL_SOCKET, SO_REUSEADDR));
   EXPECT_EQ(0, rtxSocketClose(t));
   EXPECT_EQ(0, rtxSocketClose(u));
   // Nothing may open a descriptor between the close and this check, or the number could be valid
   // again.
   EXPECT_EQ(-1, fcntl(t, F_GETFD));  // closed

   // No handle: no platform call.
   EXPECT_EQ(RTXERR_SOCKET, rtxSocketClose(ZQRTSOCKET_INVALID));
   EXPECT_EQ(RTXERR_SOCKET, rtxSocketSend(ZQRTSOCKET_INVALID, (const ZQOCTET*)"x", 1));
   ZQOCTET b;
   EXPECT_EQ(RTXERR_SOCKET, rtxSocketRecv(ZQRTSOCKET_INVALID, &b, 1));
   EXPECT_EQ(RTXERR_SOCKET, rtxSocketConnect(ZQRTSOCKET_INVALID, "127.0.0.1", 1));
   EXPECT_EQ(RTXERR_SOCKET, rtxSocketConnectTimed(ZQRTSOCKET_INVALID, "127.0.0.1", 1, 1));
}

TEST(SocketCreate, BlockingMode)
{
   Sock s;
   EXPECT_TRUE(isBlocking(s.h));
   EXPECT_EQ(0, rtxSocketSetBlocking(s.h, FALSE));
   EXPECT_FALSE(isBlocking(s.h));
   EXPECT_EQ(0, rtxSocketSetBlocking(s.h, TRUE));
   EXPECT_TRUE(isBlocking(s.h));
   EXPECT_EQ(0, rtxSocketSetBlocking(-1, TRUE));  // failures are ignored
}

// The server side through the library, the client through it as well: bind,
// listen, accept with the peer's address and port, both directions of data.
TEST(SocketServer, BindListenAcceptExchange)
{
   Sock srv;
   // Port 0 lets the kernel pick a free port, which getsockname reads back below. The address is
   // passed in host byte order, while sa holds network order.
   ASSERT_EQ(0, rtxSocketBind(srv.h, 0x7F000001u, 0));
   ASSERT_EQ(0, rtxSocketListen(srv.h, 4));
   struct sockaddr_in sa;
   socklen_t n = sizeof sa;
   getsockname(srv.h, (struct sockaddr*)&sa, &n);
   ZQIPPORT port = ntohs(sa.sin_port);
   EXPECT_EQ(htonl(0x7F000001u), sa.sin_addr.s_addr);

   Sock cli;
   ASSERT_EQ(0, rtxSocketConnect(cli.h, "127.0.0.1", port));
   // From here sa holds the client's own address, whose port the accept below must report as the
   // peer's.
   getsockname(cli.h, (struct sockaddr*)&sa, &n);

   // The rejected call must leave the pending connection in the queue, because the next accept
   // takes that same one.
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxSocketAccept(srv.h, nullptr, nullptr, nullptr));
   ZQRTSOCKET conn = -7;
   ZQIPADDR peerAddr = 0;
   ZQIPPORT peerPort = 0;
   ASSERT_EQ(0, rtxSocketAccept(srv.h, &conn, &peerAddr, &peerPort));
   ASSERT_GE(conn, 0);
   EXPECT_EQ(0x7F000001u, peerAddr);
   EXPECT_EQ(ntohs(sa.sin_port), peerPort);

   EXPECT_EQ(0, rtxSocketSend(cli.h, (const ZQOCTET*)"hello", 5));
   ZQOCTET buf[16];
   std::string got;
   // TCP may deliver the text in pieces. Each successful round brings at least one byte, so five
   // rounds are enough for five bytes.
   for (int i = 0; i < 5 && got.size() < 5; i++) {
      int k = rtxSocketRecv(conn, buf, sizeof buf);
      ASSERT_GT(k, 0);
      got.append((const char*)buf, (size_t)k);
   }
   EXPECT_EQ("hello", got);
   // The close shuts the sending side: the peer reads the end.
   EXPECT_EQ(0, rtxSocketClose(conn));
   EXPECT_EQ(0, rtxSocketRecv(cli.h, buf, sizeof buf));

   // The port is taken while the listener holds it.
   Sock other;
   // SO_REUSEADDR is set on these sockets, but on Linux it does not allow a bind to an address and
   // port that another socket is listening on.
   EXPECT_EQ(RTXERR_ADDR_IN_USE, rtxSocketBind(other.h, 0x7F000001u, port));
   // An accept on a socket that does not listen stores -1.
   conn = 5;
   // The failed bind left this socket without an address and it was never set to listen. The 5
   // stored in conn beforehand shows that the failure overwrites it.
   EXPECT_EQ(RTXERR_SOCKET, rtxSocketAccept(other.h, &conn, nullptr, nullptr));
   EXPECT_EQ(-1, conn);
}

TEST(SocketConnect, FailuresAndLookup)
{
   {
      Sock s;
      EXPECT_EQ(RTXERR_CONN_REFUSED, rtxSocketConnect(s.h, "127.0.0.1", closedPort()));
   }
   Listener l;
   {
      // A name that cannot resolve leaves the socket untouched: it connects
      // afterwards.
      Sock s;
      EXPECT_EQ(RTXERR_HOST_NOT_FOUND, rtxSocketConnect(s.h, "", l.port));
      EXPECT_EQ(RTXERR_HOST_NOT_FOUND, rtxSocketConnectTimed(s.h, "", l.port, 1));
      EXPECT_EQ(0, rtxSocketConnect(s.h, "127.0.0.1", l.port));
      // A second connect on a connected socket.
      EXPECT_EQ(RTXERR_INVALID_SOCKOPT, rtxSocketConnect(s.h, "127.0.0.1", l.port));
   }
   {
      // Names go through the resolver (localhost is a local name).
      Sock s;
      EXPECT_EQ(0, rtxSocketConnect(s.h, "localhost", l.port));
   }
   struct in_addr ia;
   EXPECT_EQ(0, rtxSocketGetHost("127.0.0.1", &ia));
   // The lookup result is in network byte order, unlike the ZQIPADDR values used elsewhere.
   EXPECT_EQ(htonl(0x7F000001u), ia.s_addr);
   EXPECT_EQ(0, rtxSocketGetHost("localhost", &ia));
   EXPECT_EQ(htonl(0x7F000001u), ia.s_addr);
   EXPECT_EQ(RTXERR_HOST_NOT_FOUND, rtxSocketGetHost("", &ia));
   EXPECT_EQ(RTXERR_HOST_NOT_FOUND, rtxSocketGetHost(nullptr, &ia));

   // Receiving on a socket that never connected.
   Sock s;
   ZQOCTET b;
   EXPECT_EQ(RTXERR_NOT_CONNECTED, rtxSocketRecv(s.h, &b, 1));
}

TEST(SocketConnect, TimedConnectLeavesSocketBlocking)
{
   Listener l;
   {
      Sock s;
      EXPECT_EQ(0, rtxSocketConnectTimed(s.h, "127.0.0.1", l.port, 5));
      EXPECT_TRUE(isBlocking(s.h));
   }
   {
      Sock s;
      // Only the sign is checked: any negative status counts as the failure.
      EXPECT_GT(0, rtxSocketConnectTimed(s.h, "127.0.0.1", closedPort(), 5));
      // The socket must be blocking again after a failed connect as well as after a successful
      // one.
      EXPECT_TRUE(isBlocking(s.h));
   }
   // A listener with a backlog of 0 takes one connection and ignores the
   // next one's handshake: that connect times out.
   Listener full(0);
   // Must stay open and unaccepted until the end of the test, as it is what keeps the listener's
   // queue full.
   Sock first;
   ASSERT_EQ(0, rtxSocketConnectTimed(first.h, "127.0.0.1", full.port, 5));
   Sock s;
   EXPECT_EQ(-1, rtxSocketConnectTimed(s.h, "127.0.0.1", full.port, 1));
   EXPECT_TRUE(isBlocking(s.h));
}

// Does nothing, but has to be installed: the default action of SIGUSR1 would end the process
// instead of interrupting the send.
void onSignal(int) {}

// A signal that lands while a large send waits for room ends the platform
// send early with part of the data taken; the rest follows, and every byte
// arrives once and in order.
TEST(SocketSend, PartialSendsAreContinued)
{
   TcpPair p;
   ASSERT_GE(p.a, 0);
   struct sigaction sa, old;
   memset(&sa, 0, sizeof sa);
   sa.sa_handler = onSignal;  // no SA_RESTART: the send returns early
   sigaction(SIGUSR1, &sa, &old);

   // 8 MiB is meant to exceed what the socket buffers hold, so the send blocks while the reader is
   // still sleeping.
   std::string data(8u << 20, '\0');
   // The i >> 12 term changes the pattern from one 4096-byte block to the next: byte 0 is 0 and
   // byte 4096 is 1. Without it the data would repeat every 256 bytes, and a lost or doubled block
   // would only show in the length.
   for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i * 7 + (i >> 12));
   std::string got;
   pthread_t sender = pthread_self();
   // Reading starts only after three signals, 50 ms apart, so they arrive while the send is stuck.
   // pthread_kill aims them at the sending thread, whose id is taken before the reader starts.
   std::thread reader([&] {
      for (int i = 0; i < 3; i++) {
         usleep(50000);
         pthread_kill(sender, SIGUSR1);
      }
      got = recvUpTo(p.b, data.size());
   });
   EXPECT_EQ(0, rtxSocketSend(p.a, (const ZQOCTET*)data.data(), (ZQSIZE)data.size()));
   // The join comes before the old handler is restored, since a late signal would otherwise meet
   // the old action. It also makes got complete before it is compared.
   reader.join();
   sigaction(SIGUSR1, &old, nullptr);
   // EXPECT_TRUE keeps a mismatch from printing megabytes of data.
   EXPECT_TRUE(got == data) << got.size() << " bytes arrived";
   // A null pointer is accepted only together with a length of 0.
   EXPECT_EQ(0, rtxSocketSend(p.a, nullptr, 0));
   EXPECT_EQ(RTXERR_INVALID_PARAM, rtxSocketSend(p.a, nullptr, 1));
}

// A send to a peer that has gone fails with a status; the process keeps
// running (no SIGPIPE).
TEST(SocketSend, PeerClosedGivesStatusNotSignal)
{
   TcpPair p;
   ASSERT_GE(p.a, 0);
   close(p.b);
   // Keeps the closed number from being used again through p.
   p.b = -1;
   std::string chunk(65536, 'z');
   int stat = 0;
   // The first sends may succeed because the kernel just buffers them, and the error shows once
   // the peer's reset has come back. The loop stops at the first failure and is bounded in case
   // none comes.
   for (int i = 0; i < 100 && stat == 0; i++)
      stat = rtxSocketSend(p.a, (const ZQOCTET*)chunk.data(), (ZQSIZE)chunk.size());
   // A plain EPIPE passed through rtxiSocketMapError would give RTXERR_SOCKET, which this check
   // does not accept.
   EXPECT_EQ(RTXERR_CONN_RESET, stat);
}

TEST(SocketSelect, ResultUnchanged)
{
   TcpPair p;
   ASSERT_GE(p.a, 0);
   fd_set rd;
   FD_ZERO(&rd);
   FD_SET(p.a, &rd);
   // A zero time-out makes select poll and return at once.
   struct timeval tv = { 0, 0 };
   EXPECT_EQ(0, rtxSocketSelect(p.a + 1, &rd, nullptr, nullptr, &tv));
   ASSERT_TRUE(sendAll(p.b, "x"));
   // The select that timed out cleared the bit in rd, so it has to be set again.
   FD_SET(p.a, &rd);
   // Linux writes the remaining time back into tv, so it is set anew, with room for the byte to
   // arrive.
   tv.tv_sec = 5;
   EXPECT_EQ(1, rtxSocketSelect(p.a + 1, &rd, nullptr, nullptr, &tv));
   EXPECT_TRUE(FD_ISSET(p.a, &rd));
}
