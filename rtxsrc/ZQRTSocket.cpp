/*
 * ZQRTSocket.cpp - the socket object.
 */
#include "ZQRTSocket.h"

#include <new>
#include <string.h>

// Wraps one socket handle and turns each socket call into a result that is returned and also kept
// in status. A failed creation stays in initStatus and blocks the later operations. The URL and
// text forms reduce their argument to an address and port and end in the plain bind or connect, so
// the port check sits there. The handle is -1 when there is none, which is what keeps the
// destructor from closing twice.
ZQRTSocket::ZQRTSocket() : socket(-1), initStatus(0), status(0), ownSocket(1)
{
   initStatus = status = rtxSocketCreate(&socket);
   if (initStatus != 0) socket = -1;
}

ZQRTSocket::ZQRTSocket(ZQRTSOCKET socket_, ZQUINT8 ownership)
   : socket(socket_), initStatus(0), status(0), ownSocket(ownership)
{
}

ZQRTSocket::ZQRTSocket(const ZQRTSocket& other)
   : socket(other.socket), initStatus(other.initStatus), status(0), ownSocket(0)
{
}

ZQRTSocket::~ZQRTSocket()
{
   // After close() the handle is -1, so an object closed explicitly does nothing here.
   if (ownSocket && socket != -1) close();
}

ZQRTSocket* ZQRTSocket::accept(ZQIPADDR* ipAddr, int* port)
{
   if (initStatus != 0) return nullptr;
   ZQRTSOCKET conn = -1;
   ZQIPPORT peerPort = 0;
   status = rtxSocketAccept(socket, &conn, ipAddr, &peerPort);
   if (status != 0) return nullptr;
   // The port is stored before the object is allocated, so the caller's port may be set even when
   // null is returned for lack of memory.
   if (port != nullptr) *port = peerPort;
   ZQRTSocket* pSocket = new (std::nothrow) ZQRTSocket(conn, 1);
   if (pSocket == nullptr) {
      // Nobody could own the connection: it is not left open.
      rtxSocketClose(conn);
      status = RTXERR_NO_MEMORY;
   }
   return pSocket;
}

/* A port number as the socket functions take it. */
static bool validPort(int port)
{
   return port >= 0 && port <= 0xFFFF;
}

int ZQRTSocket::bind(ZQIPADDR addr, int port)
{
   if (initStatus != 0) return initStatus;
   // Checked before the narrowing cast: 65535 passes, while 65536 or -1 is refused without
   // reaching the socket.
   if (!validPort(port)) return status = RTXERR_INVALID_PARAM;
   return status = rtxSocketBind(socket, addr, (ZQIPPORT)port);
}

int ZQRTSocket::bind(const char* addr, int port)
{
   if (initStatus != 0) return initStatus;
   // With a null addr this 0 is passed on and means any local address. A text that does not parse
   // is reported before the port is looked at.
   ZQIPADDR ip = 0;
   if (addr != nullptr) {
      int stat = rtxSocketStrToAddr(addr, &ip);
      if (stat != 0) return status = stat;
   }
   return bind(ip, port);
}

int ZQRTSocket::connect(const char* host, int port)
{
   if (initStatus != 0) return initStatus;
   if (!validPort(port)) return status = RTXERR_INVALID_PARAM;
   return status = rtxSocketConnect(socket, host, (ZQIPPORT)port);
}

/* Splits a private copy of url and hands address and port to use: its
   result, RTXERR_BAD_VALUE for no URL, or the parse failure. */
template <typename Use>
static int withUrlParts(const char* url, Use use)
{
   if (url == nullptr || *url == 0) return RTXERR_BAD_VALUE;
   size_t size = strlen(url) + 1;
   char* copy = new (std::nothrow) char[size];
   if (copy == nullptr) return RTXERR_NO_MEMORY;
   memcpy(copy, url, size);
   char* protocol = nullptr;
   char* address = nullptr;
   int port = 0;
   int stat = rtxSocketParseURL(copy, &protocol, &address, &port);
   if (stat == 0) stat = use(address, port);
   // The copy must outlive use, because address comes from parsing it.
   delete[] copy;
   return stat;
}

int ZQRTSocket::bindUrl(const char* url)
{
   if (initStatus != 0) return initStatus;
   if (url == nullptr || *url == 0) return RTXERR_BAD_VALUE;
   // bind records its own status; the outer assignment stores the same value again and also
   // catches a parse or memory failure, where bind is not reached.
   return status = withUrlParts(url, [this](const char* address, int port) {
      return bind(address, port);
   });
}

int ZQRTSocket::connectUrl(const char* url)
{
   if (initStatus != 0) return initStatus;
   if (url == nullptr || *url == 0) return RTXERR_BAD_VALUE;
   return status = withUrlParts(url, [this](const char* address, int port) {
      return connect(address, port);
   });
}

int ZQRTSocket::listen(int maxConnections)
{
   if (initStatus != 0) return initStatus;
   return status = rtxSocketListen(socket, maxConnections);
}

int ZQRTSocket::close()
{
   if (initStatus != 0) return initStatus;
   if (socket == -1) return status = 0;
   status = rtxSocketClose(socket);
   // Forgotten even when the close failed, so neither a second close() nor the destructor passes
   // the same handle on again.
   socket = -1;
   return status;
}

int ZQRTSocket::recv(ZQOCTET* buf, ZQUINT32 size)
{
   if (initStatus != 0) return initStatus;
   int result = rtxSocketRecv(socket, buf, size);
   // A positive count is returned but not stored: receiving 12 bytes leaves status 0.
   status = result < 0 ? result : 0;
   return result;
}

int ZQRTSocket::blockingRead(ZQOCTET* buf, ZQUINT32 size)
{
   if (initStatus != 0) return initStatus;
   ZQUINT32 got = 0;
   // Each receive is bounded by what is still missing, and a count of 0
   // (the peer closed) ends the loop, so it ends for every peer.
   while (got < size) {
      // With size 10 and a first receive of 4, the next asks for 6 at buf + 4. A failure returns
      // the status alone, so the count already received is not reported.
      int result = rtxSocketRecv(socket, buf + got, size - got);
      if (result < 0) return status = result;
      if (result == 0) break;
      got += (ZQUINT32)result;
   }
   status = 0;
   return (int)got;
}

int ZQRTSocket::send(const ZQOCTET* data, ZQUINT32 size)
{
   if (initStatus != 0) return initStatus;
   return status = rtxSocketSend(socket, data, size);
}

const char* ZQRTSocket::addrToString(ZQIPADDR ip, char* buf, ZQUINT32 size)
{
   return rtxSocketAddrToStr(ip, buf, size) == 0 ? buf : nullptr;
}

ZQIPADDR ZQRTSocket::stringToAddr(const char* text)
{
   ZQIPADDR ip = 0;
   if (text == nullptr || rtxSocketStrToAddr(text, &ip) != 0) return (ZQIPADDR)0xFFFFFFFFu;
   return ip;
}
