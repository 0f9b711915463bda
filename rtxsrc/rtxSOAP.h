/**
 * rtxSOAP.h - a small HTTP/1.1 client and server side for SOAP messages.
 *
 * A connection record ties a context to a TCP socket and to the parts of an
 * endpoint URL.  The client connects, posts a request whose headers depend
 * on the SOAP version, and reads the response status, headers and body
 * (plain or chunked); the server accepts a connection and uses the same
 * readers.  All input and output goes through the context's socket stream
 * and message buffer, and every line sent or received is echoed to the
 * diagnostic trace.  Failures are recorded with the module "rtxsrc/rtxSOAP".
 *
 * Peers are not trusted: a Content-Length or chunk size that is not a
 * number, negative or too large is refused before anything is read, body
 * storage grows only as bytes actually arrive, and no received line may be
 * longer than RTXSOAP_MAXLINE bytes.  A header line longer than the line
 * buffer is cut and its rest consumed, unless it is one the connection
 * interprets (Host, Content-Length, Transfer-Encoding, SOAPAction, and
 * Content-Type for SOAP 1.2): such a line, like a status or chunk-size line
 * that does not fit, is refused with RTXERR_HTTP rather than used shortened.
 * Blanks before a header value and leading zeros of a Content-Length or a
 * chunk size take no room, so that such lines of any length are read whole.
 * With a receive time-out set, a peer that sends nothing for that long ends
 * the call with RTXERR_HTTP ("no data received within N s").
 *
 * Requests say only what the caller meant: a URL holding a blank or a
 * control character, and a header name or value holding a control
 * character other than a tab, are refused with RTXERR_INVALID_CHAR before
 * anything is written.
 *
 * \file
 * \ingroup network
 */
#ifndef RTXSOAP_H
#define RTXSOAP_H

#include "rtxSocket.h"

ZQRT_BEGIN_DECLS

/** Seconds each of the three connection attempts may take by default. */
#define RTXSOAP_CONNECT_TIMEOUT 15
/** Most bytes one received line may have, its end included. */
#define RTXSOAP_MAXLINE 65536

/** One HTTP/SOAP connection: the endpoint, the socket and the state of the
 * last response's headers.  Set up by rtxSoapInitConn; the socket goes
 * with the context's stream (rtxStreamClose, rtxFreeContext), the host and
 * path copies with the heap.  One thread at a time. */
typedef struct ZQRTSoapConn {
   ZQCTXT*     pctxt;
   ZQRTSOCKET  socket;         /**< -1 = none */
   ZQUINT32    soapVersion;    /**< 1 selects the SOAP 1.2 request headers */
   const char* url;            /**< endpoint; "http://" + a received Host */
   char*       host;           /**< heap copy; null without a URL */
   ZQUINT32    port;           /**< 80 when the URL gives none */
   char*       path;           /**< after the first "/" behind the host; may be null */
   const char* soapAction;     /**< sent with requests; set from received headers */
   ZQBOOL      keepAlive;      /**< "keep-alive" instead of "close" */
   ZQBOOL      chunked;        /**< the received body is chunked */
   ZQUINT32    contentLength;  /**< received body length (Content-Length or chunk total) */
   ZQUINT32    connectTimeout; /**< seconds per connection attempt (RTXSOAP_CONNECT_TIMEOUT) */
   ZQUINT32    recvTimeout;    /**< seconds a receive may wait for bytes; 0 (the default) =
                                  without end.  Taken up by the connect or accept and
                                  by each receive call while the context's stream is
                                  the connection's socket stream (a layer stacked on
                                  it keeps the value last taken, and its time-out is
                                  reported as the socket stream's RTXERR_SOCKET). */
} ZQRTSoapConn;

/** Fills the record from the URL (which may be null) and makes sure the
   context has a stream record.  A URL holding a byte below 0x21 or 0x7F is
   refused with RTXERR_INVALID_CHAR (host and path stay null).  A null
   record is a run-time assertion. */
ZQRT_API int rtxSoapInitConn(ZQRTSoapConn* pSoapConn, ZQCTXT* pctxt,
                             ZQUINT32 soapVersion, const char* url);
/** Connects to host and port (three timed attempts) and attaches the socket
   as the context's stream, readable and writable, owning the socket. */
ZQRT_API int rtxSoapConnect(ZQRTSoapConn* pSoapConn);
/** Accepts one connection on a listening socket and attaches it likewise. */
ZQRT_API int rtxSoapAcceptConn(ZQRTSOCKET listenSocket, ZQRTSoapConn* pSoapConn);

/** Writes "name: value\r\n"; a null value writes "name\r\n", a null name
   only "\r\n".  A name or value holding a control character (below 0x20
   or 0x7F) other than a tab is refused with RTXERR_INVALID_CHAR and
   nothing is written. */
ZQRT_API int rtxHttpPostHdr(ZQRTSoapConn* pSoapConn, const char* name, const char* value);
/** Writes the request line and headers of a POST with this body length.
   Path, host and action are checked as rtxHttpPostHdr checks its texts
   before the first byte is written. */
ZQRT_API int rtxHttpPost(ZQRTSoapConn* pSoapConn, ZQSIZE contentLength);
/** Sends a complete request carrying the NUL-terminated UTF-8 message. */
ZQRT_API int rtxSoapSendHttp(ZQRTSoapConn* pSoapConn, const ZQUTF8CHAR* message);

/** Reads one line into buf (at most size - 1 characters and a NUL); CR LF,
   a lone LF and the rest of a longer line are consumed.  RTXERR_END_OF_FILE
   when a 0xFF byte ended it or size is 1 or less; RTXERR_HTTP when the line
   runs past RTXSOAP_MAXLINE bytes. */
ZQRT_API int rtxSoapRecvHttpLine(ZQRTSoapConn* pSoapConn, char* buf, int size);
/** 0 when the header name matches the pattern: letters without regard to
   case, "-" matches any one character, "*" any run. */
ZQRT_API int rtxHttpTagCmp(const char* name, const char* pattern);
/** Applies one received header to the record. */
ZQRT_API int rtxHttpParseHdr(ZQRTSoapConn* pSoapConn, const char* name, const char* value);
/** Reads the status line and headers of a response (skipping 100 Continue
   responses).  Statuses 0, 200, 400 and 500 return 0; any other records
   RTXERR_HTTP with the status as its parameter. */
ZQRT_API int rtxSoapRecvHttp(ZQRTSoapConn* pSoapConn);
/** Reads the body.  With a Content-Length and *pContent null the body is
   stored on the heap; a caller's *pContent must hold contentLength + 1
   bytes.  A chunked body always goes to new heap storage.  The body is
   followed by a NUL. */
ZQRT_API int rtxSoapRecvHttpContent(ZQRTSoapConn* pSoapConn, ZQUTF8CHAR** pContent);

ZQRT_END_DECLS

#endif /* RTXSOAP_H */
