/*
 * rtxSocket.cpp - IPv4 sockets over the BSD socket interface.
 *
 * Nothing here is recorded in a context: platform failures become statuses
 * through one table and are returned.  Host names are resolved with
 * getaddrinfo, which keeps no shared state, so contexts on several threads
 * may resolve at once.
 */
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "rtxSocket.h"
#include "rtxIntToCharStr.h"
#include "rtxSocketPriv.h"

/* Statuses of the network error numbers EDESTADDRREQ (89) .. EHOSTUNREACH
   (113), in order; every other number is RTXERR_SOCKET. */
static const int netErrorStatus[] = {
   RTXERR_NOT_CONNECTED,   /* EDESTADDRREQ */
   RTXERR_SOCKET,          /* EMSGSIZE */
   RTXERR_SOCKET,          /* EPROTOTYPE */
   RTXERR_SOCKET,          /* ENOPROTOOPT */
   RTXERR_SOCKET,          /* EPROTONOSUPPORT */
   RTXERR_SOCKET,          /* ESOCKTNOSUPPORT */
   RTXERR_SOCKET,          /* EOPNOTSUPP */
   RTXERR_SOCKET,          /* EPFNOSUPPORT */
   RTXERR_SOCKET,          /* EAFNOSUPPORT */
   RTXERR_ADDR_IN_USE,     /* EADDRINUSE */
   RTXERR_SOCKET,          /* EADDRNOTAVAIL */
   RTXERR_UNREACHABLE,     /* ENETDOWN */
   RTXERR_UNREACHABLE,     /* ENETUNREACH */
   RTXERR_CONN_RESET,      /* ENETRESET */
   RTXERR_CONN_RESET,      /* ECONNABORTED */
   RTXERR_CONN_RESET,      /* ECONNRESET */
   RTXERR_SOCKET,          /* ENOBUFS */
   RTXERR_INVALID_SOCKOPT, /* EISCONN */
   RTXERR_NOT_CONNECTED,   /* ENOTCONN */
   RTXERR_SOCKET,          /* ESHUTDOWN */
   RTXERR_SOCKET,          /* ETOOMANYREFS */
   RTXERR_SOCKET,          /* ETIMEDOUT */
   RTXERR_CONN_REFUSED,    /* ECONNREFUSED */
   RTXERR_UNREACHABLE,     /* EHOSTDOWN */
   RTXERR_UNREACHABLE,     /* EHOSTUNREACH */
};

// The assert compares only the number of entries: 113 - 89 + 1 = 25. A change in the order of the
// table would still compile, so each entry must stay at its error number minus EDESTADDRREQ.
static_assert(EHOSTUNREACH - EDESTADDRREQ + 1 ==
              (int)(sizeof netErrorStatus / sizeof netErrorStatus[0]),
              "the network error numbers are consecutive");

static inline int mapError(int e)
{
   return rtxiSocketMapError(e);
}

// Shares the table with callers outside this file. Pass a saved errno, since any library call in
// between may change it.
int rtxiSocketMapError(int e)
{
   // For example ECONNREFUSED is 111, so index 111 - 89 = 22 yields RTXERR_CONN_REFUSED. Numbers
   // below the range, such as EPIPE, fall through to RTXERR_SOCKET.
   if (e >= EDESTADDRREQ && e <= EHOSTUNREACH) return netErrorStatus[e - EDESTADDRREQ];
   return RTXERR_SOCKET;
}

// Common part of the TCP and UDP creators. The caller's variable is written only after all options
// are set, so on failure it keeps its old value and no descriptor stays open.
static int createSocket(ZQRTSOCKET* psocket, int type)
{
   if (psocket == 0) return RTXERR_INVALID_PARAM;
   // SOCK_CLOEXEC sets close-on-exec in the same call, so a program started by another thread
   // cannot inherit the descriptor in between.
   int h = socket(AF_INET, type | SOCK_CLOEXEC, 0);
   if (h == -1) return RTXERR_SOCKET;
   int on = 1;
   // Lets a restarted server bind its port again while old connections on it are still in
   // TIME_WAIT.
   int stat = setsockopt(h, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
   if (stat == 0 && type == SOCK_STREAM) {
      struct linger lg;
      // With lingering off, close returns at once and the system goes on sending what is still
      // queued.
      lg.l_onoff = 0;
      lg.l_linger = 0;
      stat = setsockopt(h, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
   }
   if (stat != 0) {
      // The error number is saved first because close may overwrite errno.
      int e = errno;
      close(h);
      return mapError(e);
   }
   *psocket = h;
   return 0;
}

int rtxSocketCreate(ZQRTSOCKET* psocket)
{
   return createSocket(psocket, SOCK_STREAM);
}

int rtxSocketCreateUDP(ZQRTSOCKET* psocket)
{
   return createSocket(psocket, SOCK_DGRAM);
}

int rtxSocketClose(ZQRTSOCKET socket)
{
   if (socket == ZQRTSOCKET_INVALID) return RTXERR_SOCKET;
   // Ends the sending direction even if another descriptor still refers to the connection. Its
   // result is ignored because it fails on a socket that was never connected, such as a listening
   // one; the status comes from close alone.
   shutdown(socket, SHUT_WR);
   return close(socket) == -1 ? mapError(errno) : 0;
}

// The two numbers come in different byte orders: netAddr must already be in network order, while
// port is in host order and is converted here.
static void makeAddr(struct sockaddr_in* sa, ZQUINT32 netAddr, ZQIPPORT port)
{
   memset(sa, 0, sizeof *sa);
   sa->sin_family = AF_INET;
   sa->sin_port = htons(port);
   sa->sin_addr.s_addr = netAddr;
}

int rtxSocketBind(ZQRTSOCKET socket, ZQIPADDR addr, ZQIPPORT port)
{
   if (socket == ZQRTSOCKET_INVALID) return RTXERR_SOCKET;
   struct sockaddr_in sa;
   // addr is in host order, so it is converted for makeAddr; peerAddr passes a looked-up address
   // on unchanged.
   makeAddr(&sa, htonl(addr), port);
   if (bind(socket, (struct sockaddr*)&sa, sizeof sa) == -1) return mapError(errno);
   return 0;
}

int rtxSocketListen(ZQRTSOCKET socket, int maxConnection)
{
   if (socket == ZQRTSOCKET_INVALID) return RTXERR_SOCKET;
   return listen(socket, maxConnection) == -1 ? mapError(errno) : 0;
}

int rtxSocketAccept(ZQRTSOCKET socket, ZQRTSOCKET* pNewSocket, ZQIPADDR* destAddr,
                    ZQIPPORT* destPort)
{
   if (pNewSocket == 0) return RTXERR_INVALID_PARAM;
   if (socket == ZQRTSOCKET_INVALID) {
      *pNewSocket = ZQRTSOCKET_INVALID;
      return RTXERR_SOCKET;
   }
   struct sockaddr_in sa;
   socklen_t len = sizeof sa;
   memset(&sa, 0, sizeof sa);
   int h = accept4(socket, (struct sockaddr*)&sa, &len, SOCK_CLOEXEC);
   *pNewSocket = h;
   if (h == -1) return mapError(errno);
   if (destAddr != 0) *destAddr = ntohl(sa.sin_addr.s_addr);
   if (destPort != 0) *destPort = ntohs(sa.sin_port);
   return 0;
}

int rtxSocketGetHost(const char* host, struct in_addr* inaddr)
{
   if (host == 0 || inaddr == 0) return RTXERR_HOST_NOT_FOUND;
   in_addr_t a = inet_addr(host);
   if (a != INADDR_NONE) {
      inaddr->s_addr = a;
      return 0;
   }
   struct addrinfo hints;
   memset(&hints, 0, sizeof hints);
   // Restricting the lookup to IPv4 matches the AF_INET sockets made by createSocket and the
   // in_addr handed back.
   hints.ai_family = AF_INET;
   hints.ai_socktype = SOCK_STREAM;
   struct addrinfo* res = 0;
   if (getaddrinfo(host, 0, &hints, &res) != 0 || res == 0) return RTXERR_HOST_NOT_FOUND;
   int stat = RTXERR_HOST_NOT_FOUND;
   for (struct addrinfo* p = res; p != 0; p = p->ai_next) {
      if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(struct sockaddr_in)) {
         *inaddr = ((const struct sockaddr_in*)p->ai_addr)->sin_addr;
         stat = 0;
         break;
      }
   }
   // The chosen address was copied out by value, so the list can be released on both outcomes.
   freeaddrinfo(res);
   return stat;
}

/* The socket address of host and port, or the lookup's failure. */
static int peerAddr(const char* host, ZQIPPORT port, struct sockaddr_in* sa)
{
   struct in_addr ia;
   int stat = rtxSocketGetHost(host, &ia);
   if (stat != 0) return stat;
   makeAddr(sa, ia.s_addr, port);
   return 0;
}

int rtxSocketConnect(ZQRTSOCKET socket, const char* host, ZQIPPORT port)
{
   if (socket == ZQRTSOCKET_INVALID) return RTXERR_SOCKET;
   struct sockaddr_in sa;
   int stat = peerAddr(host, port, &sa);
   if (stat != 0) return stat;
   if (connect(socket, (struct sockaddr*)&sa, sizeof sa) == -1) return mapError(errno);
   return 0;
}

static ZQINT64 nowMillis()
{
   // The monotonic clock does not jump when the system time is set, so deadlines computed from it
   // hold.
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (ZQINT64)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Returns 1 when poll reports something, 0 when the time is up and -1 on a poll failure. A 1 may
// also mean an error or hang-up on the socket, so the caller has to find out which. Zero or
// negative millis checks once without waiting.
int rtxiSocketWait(ZQRTSOCKET h, short events, ZQINT64 millis)
{
   ZQINT64 left = millis > 0 ? millis : 0;
   ZQINT64 end = nowMillis() + left;
   for (;;) {
      struct pollfd pfd;
      pfd.fd = h;
      pfd.events = events;
      pfd.revents = 0;
      // poll takes an int of milliseconds: a longer wait goes in slices.
      int slice = (int)(left > 0x7FFFFFFF ? 0x7FFFFFFF : left);
      int n = poll(&pfd, 1, slice);
      if (n > 0) return 1;
      if (n < 0 && errno != EINTR) return -1;
      // Only a slice covering all the remaining time ends the wait. With 3000000000 ms the first
      // slice is 2147483647, which differs from left, so the loop goes on with about 852516353.
      if (n == 0 && left == slice) return 0;
      // Recomputing from the fixed end keeps repeated signals from stretching the wait, as
      // restarting with the full time would.
      left = end - nowMillis();
      if (left < 0) left = 0;
   }
}

/* Waits until a connect in progress on h completes or nsecs pass: 0 when
   the socket is connected, -1 otherwise. */
static int awaitConnect(int h, int nsecs)
{
   if (rtxiSocketWait(h, POLLOUT, nsecs > 0 ? (ZQINT64)nsecs * 1000 : 0) <= 0) return -1;
   int err = 0;
   socklen_t len = sizeof err;
   // A socket becomes writable when a connect fails as well as when it succeeds; the pending
   // SO_ERROR tells the two apart.
   if (getsockopt(h, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return -1;
   return err == 0 ? 0 : -1;
}

// The name lookup comes before the timed part and does not count towards nsecs. A time-out or a
// connect that fails during the wait returns -1, while an immediate refusal by connect returns a
// mapped status.
int rtxSocketConnectTimed(ZQRTSOCKET socket, const char* host, ZQIPPORT port, int nsecs)
{
   if (socket == ZQRTSOCKET_INVALID) return RTXERR_SOCKET;
   struct sockaddr_in sa;
   int stat = peerAddr(host, port, &sa);
   if (stat != 0) return stat;

   // In non-blocking mode connect returns at once with EINPROGRESS, which leaves the waiting to
   // awaitConnect and its limit. Every path after this point must reach the call that restores
   // blocking mode.
   rtxSocketSetBlocking(socket, FALSE);
   int result = 0;
   if (connect(socket, (struct sockaddr*)&sa, sizeof sa) == -1) {
      int e = errno;
      // EALREADY: an earlier timed attempt on this socket is still under
      // way; waiting for it again is what a repeated attempt means.
      if (e == EINPROGRESS || e == EAGAIN || e == EINTR || e == EALREADY)
         result = awaitConnect(socket, nsecs);
      else
         result = mapError(e);
   }
   rtxSocketSetBlocking(socket, TRUE);
   return result;
}

int rtxSocketSelect(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                    struct timeval* timeout)
{
   // Passes the result of select through unchanged: a count of ready descriptors, 0 on time-out,
   // or -1 with errno set, not a mapped status.
   return select(nfds, readfds, writefds, exceptfds, timeout);
}

int rtxSocketSend(ZQRTSOCKET socket, const ZQOCTET* pdata, ZQSIZE size)
{
   if (socket == ZQRTSOCKET_INVALID) return RTXERR_SOCKET;
   if (pdata == 0 && size > 0) return RTXERR_INVALID_PARAM;
   // A send may take fewer bytes than offered; the rest follows until all
   // have gone or a send fails.
   size_t done = 0;
   while (done < size) {
      // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; otherwise SIGPIPE would end
      // the process by default.
      ssize_t n = send(socket, pdata + done, size - done, MSG_NOSIGNAL);
      if (n < 0) {
         int e = errno;
         if (e == EINTR) continue;
         errno = e;
         perror("send");
         // The peer has closed its side: the connection is gone.
         return e == EPIPE ? RTXERR_CONN_RESET : mapError(e);
      }
      done += (size_t)n;
   }
   return 0;
}

// Returns as soon as some bytes are there, so the count may be below bufsize. On a TCP socket, 0
// for a non-empty buffer means the peer has finished sending.
int rtxSocketRecv(ZQRTSOCKET socket, ZQOCTET* pbuf, ZQSIZE bufsize)
{
   if (socket == ZQRTSOCKET_INVALID) return RTXERR_SOCKET;
   if (pbuf == 0 && bufsize > 0) return RTXERR_INVALID_PARAM;
   // The count travels back as an int.
   if (bufsize > 0x7FFFFFFFu) bufsize = 0x7FFFFFFFu;
   for (;;) {
      ssize_t n = recv(socket, pbuf, bufsize, 0);
      if (n >= 0) return (int)n;
      int e = errno;
      if (e == EINTR) continue;
      errno = e;
      perror("recv");
      return mapError(e);
   }
}

int rtxSocketStrToAddr(const char* pIPAddrStr, ZQIPADDR* pIPAddr)
{
   if (pIPAddrStr == 0 || pIPAddr == 0) return RTXERR_INVALID_PARAM;
   ZQUINT32 parts[4] = { 0, 0, 0, 0 };
   int part = 0;
   for (const char* p = pIPAddrStr; *p != 0; p++) {
      char c = *p;
      if (c == '.') {
         if (++part > 3) return RTXERR_INVALID_PARAM;
      }
      else if (c >= '0' && c <= '9') {
         parts[part] = parts[part] * 10 + (ZQUINT32)(c - '0');
         // Checking after every digit keeps the product from overflowing: the largest value
         // reached is 255 * 10 + 9 = 2559.
         if (parts[part] > 255) return RTXERR_INVALID_PARAM;
      }
      else if (c != ' ' && c != '\t') {
         return RTXERR_INVALID_PARAM;
      }
   }
   // Three dots are required, so a short form such as "127.1" is refused here although
   // rtxSocketGetHost accepts it through inet_addr.
   if (part != 3) return RTXERR_INVALID_PARAM;
   *pIPAddr = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
   return 0;
}

int rtxSocketAddrToStr(ZQIPADDR ipAddr, char* pbuf, size_t bufsize)
{
   if (pbuf == 0 || bufsize < 8) return RTXERR_BUFFER_OVERFLOW;
   size_t pos = 0;
   for (int i = 0; i < 4; i++) {
      // Takes the bytes from the highest down: 0x7F000001 is shifted by 24, 16, 8 and 0, giving
      // 127, 0, 0 and 1.
      ZQINT32 byte = (ZQINT32)((ipAddr >> (24 - 8 * i)) & 0xFFu);
      int n = rtxIntToCharStr(byte, pbuf + pos, pos < bufsize ? bufsize - pos : 0, 0);
      if (n < 0) return n;
      pos += (size_t)n;
      if (i < 3 && pos < bufsize) pbuf[pos++] = '.';
   }
   if (pos < bufsize) pbuf[pos] = 0;
   return 0;
}

/* The decimal number at the start of text as atoi reads it, but held to the
   range of an int instead of overflowing. */
static int decimalPrefix(const char* text)
{
   long v = strtol(text, 0, 10);
   if (v > 0x7FFFFFFFL) return 0x7FFFFFFF;
   // The lower bound is written as a subtraction because 2147483648 does not fit an int.
   if (v < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
   return (int)v;
}

int rtxSocketParseURL(char* url, char** protocol, char** address, int* port)
{
   if (url == 0 || protocol == 0 || address == 0 || port == 0) return RTXERR_INVALID_PARAM;
   char* sep = strstr(url, "://");
   char* host;
   if (sep != 0) {
      *sep = 0;
      *protocol = url;
      host = sep + 3;
   }
   else {
      *protocol = 0;
      host = url;
   }
   *address = host;
   char* colon = strchr(host, ':');
   if (colon != 0) {
      *colon = 0;
      *port = decimalPrefix(colon + 1);
      return 0;
   }
   *port = (*protocol != 0 && strcmp(*protocol, "http") == 0) ? 80 : 0;
   return 0;
}

int rtxSocketSetBlocking(ZQRTSOCKET socket, ZQBOOL value)
{
   // The current flags are read first so that only O_NONBLOCK changes and the other status flags
   // survive.
   int flags = fcntl(socket, F_GETFL, 0);
   if (flags == -1) return 0;
   flags = value ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
   fcntl(socket, F_SETFL, flags);
   return 0;
}
