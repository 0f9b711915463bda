/**
 * rtxSocket.h - a thin layer over BSD sockets for IPv4: TCP and UDP sockets,
 * bind, listen, accept, connect (plain and with a time-out), send, receive,
 * select, close, blocking mode, host lookup, dotted addresses and URL parts.
 *
 * Every function returns 0 (or a byte count) on success and a status of the
 * run-time on failure; platform error numbers are turned into statuses by
 * one table (see rtxSocket.cpp).  These functions take no context and
 * record nothing.  Addresses given as numbers are in host byte order (the
 * first dotted part in the top byte) except the output of rtxSocketGetHost,
 * which is in network byte order as a socket address holds it.  Ports are
 * in host byte order.
 *
 * Sends never raise SIGPIPE: a send on a connection the peer has closed
 * returns RTXERR_CONN_RESET.
 *
 * \file
 * \ingroup network
 */
#ifndef RTXSOCKET_H
#define RTXSOCKET_H

#include <netinet/in.h>
#include <sys/select.h>
#include <sys/time.h>

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A socket handle; -1 is no socket. */
typedef ZQINT32 ZQRTSOCKET;
/** An IPv4 address in host byte order (127.0.0.1 is 0x7F000001). */
typedef ZQUINT32 ZQIPADDR;
/** A TCP or UDP port in host byte order. */
typedef ZQUINT16 ZQIPPORT;

/** The handle of no socket. */
#define ZQRTSOCKET_INVALID (-1)

/** A TCP socket with SO_REUSEADDR on and lingering off. */
ZQRT_API int rtxSocketCreate(ZQRTSOCKET* psocket);
/** A UDP socket with SO_REUSEADDR on. */
ZQRT_API int rtxSocketCreateUDP(ZQRTSOCKET* psocket);
/** Shuts the sending direction down, then closes; only a failing close is
   reported. */
ZQRT_API int rtxSocketClose(ZQRTSOCKET socket);
/** Binds to addr and port (host byte order); addr 0 binds to any local
 * address.  0 or a socket status (RTXERR_ADDR_IN_USE, ...). */
ZQRT_API int rtxSocketBind(ZQRTSOCKET socket, ZQIPADDR addr, ZQIPPORT port);
/** Listens with a queue of maxConnection; 0 or a socket status. */
ZQRT_API int rtxSocketListen(ZQRTSOCKET socket, int maxConnection);
/** The new handle is stored in every case (-1 on failure); the peer's
   address and port, in host byte order, where the pointers are not null. */
ZQRT_API int rtxSocketAccept(ZQRTSOCKET socket, ZQRTSOCKET* pNewSocket,
                             ZQIPADDR* destAddr, ZQIPPORT* destPort);
/** Connects to host (a name or a dotted address) and port: 0, or
   RTXERR_HOST_NOT_FOUND, RTXERR_CONN_REFUSED, RTXERR_UNREACHABLE or
   another socket status. */
ZQRT_API int rtxSocketConnect(ZQRTSOCKET socket, const char* host, ZQIPPORT port);
/** Connects with a time-out in seconds; the socket is blocking again on
   return.  A time-out or a connection the peer refused gives -1. */
ZQRT_API int rtxSocketConnectTimed(ZQRTSOCKET socket, const char* host, ZQIPPORT port,
                                   int nsecs);
/** The platform select, its result unchanged (a count, 0 on a time-out,
   -1 with errno on failure). */
ZQRT_API int rtxSocketSelect(int nfds, fd_set* readfds, fd_set* writefds,
                             fd_set* exceptfds, struct timeval* timeout);
/** Sends all size bytes (a partial send is continued) or fails. */
ZQRT_API int rtxSocketSend(ZQRTSOCKET socket, const ZQOCTET* pdata, ZQSIZE size);
/** One receive of up to size bytes: the count, 0 when the peer has closed the
   connection, or a status. */
ZQRT_API int rtxSocketRecv(ZQRTSOCKET socket, ZQOCTET* pbuf, ZQSIZE bufsize);
/** Resolves a name or dotted address to an IPv4 address in network byte
   order; RTXERR_HOST_NOT_FOUND when there is none. */
ZQRT_API int rtxSocketGetHost(const char* host, struct in_addr* inaddr);
/** "a.b.c.d" (blanks inside a part are skipped) to a number. */
ZQRT_API int rtxSocketStrToAddr(const char* pIPAddrStr, ZQIPADDR* pIPAddr);
/** A number to "a.b.c.d"; the buffer must hold at least 8 bytes. */
ZQRT_API int rtxSocketAddrToStr(ZQIPADDR ipAddr, char* pbuf, size_t bufsize);
/** Splits "prot://host:port" in place; the port is 80 for "http" without
   one, else 0.  A path after a host without port stays in the host text. */
ZQRT_API int rtxSocketParseURL(char* url, char** protocol, char** address, int* port);
/** Makes the socket blocking (value TRUE) or non-blocking.  Returns 0
   always, also when the mode could not be changed. */
ZQRT_API int rtxSocketSetBlocking(ZQRTSOCKET socket, ZQBOOL value);

ZQRT_END_DECLS

#endif /* RTXSOCKET_H */
