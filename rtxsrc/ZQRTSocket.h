/**
 * ZQRTSocket.h - a TCP socket handle as an object, over the socket
 * functions of rtxSocket.h.
 *
 * Ownership: an object made by ZQRTSocket() or accept() owns its handle, one
 * made from a handle owns it when told so, and a copy never does.  Only an
 * owner closes the handle, at close() or at destruction, and once: close()
 * forgets the handle.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTSOCKET_H
#define ZQRTSOCKET_H

#ifndef __cplusplus
#error "ZQRTSocket.h declares C++ classes; a C program includes rtx.h"
#endif

#include "rtxSocket.h"

/** Every operation except the constructors, the destructor and the static
 * functions first returns initStatus when it is non-zero. */
class ZQRT_API ZQRTSocket {
protected:
   ZQRTSOCKET socket;      /**< -1: none */
   ZQINT32    initStatus;  /**< result of construction */
   ZQINT32    status;      /**< result of the last operation */
   ZQUINT8    ownSocket;   /**< close the handle at destruction */

public:
   /** A new TCP socket of its own. */
   ZQRTSocket();
   /** An existing handle; ownership non-zero: the object closes it. */
   ZQRTSocket(ZQRTSOCKET socket, ZQUINT8 ownership);
   /** The same handle, never closed by the copy. */
   ZQRTSocket(const ZQRTSocket& other);
   ~ZQRTSocket();

   ZQRTSocket& operator=(const ZQRTSocket&) = delete;

   /** The next connection on a listening socket as a new object owning its
      handle (the caller deletes it), with the peer's address and port where
      the pointers are not null; null on failure (see getStatus). */
   ZQRTSocket* accept(ZQIPADDR* ipAddr = nullptr, int* port = nullptr);
   /** addr 0: any local address. */
   int bind(ZQIPADDR addr, int port);
   /** A dotted address text, or null for any local address. */
   int bind(const char* addr, int port);
   /** "[protocol://]address:port"; null or empty: RTXERR_BAD_VALUE. */
   int bindUrl(const char* url);
   /** host is a name or a dotted address. */
   int connect(const char* host, int port);
   /** "[protocol://]host:port"; null or empty: RTXERR_BAD_VALUE. */
   int connectUrl(const char* url);
   /** Listens with a queue of maxConnections: 0 or a status. */
   int listen(int maxConnections);
   /** Closes the handle when there is one and forgets it; 0 without one. */
   int close();
   /** One receive: the count (0 when the peer has closed) or a status. */
   int recv(ZQOCTET* buf, ZQUINT32 size);
   /** Receives until size bytes have arrived: size, or fewer when the peer
      closed first, or a status. */
   int blockingRead(ZQOCTET* buf, ZQUINT32 size);
   /** Sends all size bytes: 0 or a status. */
   int send(const ZQOCTET* data, ZQUINT32 size);

   /** ip as dotted text in buf[size]: buf, or null when it does not fit. */
   static const char* addrToString(ZQIPADDR ip, char* buf, ZQUINT32 size);
   /** Dotted text to an address; all ones when it is not one. */
   static ZQIPADDR stringToAddr(const char* text);

   ZQRTSOCKET getHandle() const { return socket; }
   int getInitStatus() const { return initStatus; }
   int getStatus() const { return status; }
   ZQBOOL isOwner() const { return ownSocket; }
};

#endif /* ZQRTSOCKET_H */
