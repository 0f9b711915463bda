/*
 * rtxSOAP.cpp - HTTP/1.1 requests and responses carrying SOAP messages over
 * the context's socket stream.
 *
 * Reading is byte by byte for lines (the stream has no look-ahead) and in
 * pieces of at most RTX_SOAP_PIECE bytes for bodies, so storage never runs
 * ahead of the bytes that arrived by more than one piece: a peer that
 * announces a large body and sends little makes the library allocate
 * little.
 */
#define RTX_MODULE "rtxsrc/rtxSOAP"

#include <stdlib.h>
#include <string.h>

#include "rtxSOAP.h"
#include "rtxBuffer.h"
#include "rtxCharStr.h"
#include "rtxContext.h"
#include "rtxDiag.h"
#include "rtxErrPriv.h"
#include "rtxIntToCharStr.h"
#include "rtxMemBuf.h"
#include "rtxMemory.h"
#include "rtxStream.h"
#include "rtxStreamSocket.h"
#include "rtxUTF8.h"

/* Body bytes read (and storage added) per step. */
#define RTX_SOAP_PIECE 65536u
/* Largest body accepted: its length, the NUL and an int count must fit on
   both ABIs. */
#define RTX_SOAP_MAXBODY 0x7FFFFFFEu
/* Header lines read by one rtxSoapRecvHttp call, over all its responses:
   a peer that sends headers without end is cut off (each header may take
   heap storage). */
#define RTX_SOAP_MAXHDRLINES 1000
/* Stream flags of a connection: input, output, and the owner bit. */
#define RTX_SOAP_STREAMFLAGS 0x4003u

static const char kSoap12Type[] = "application/soap+xml; charset=utf-8";
static const char kSoap11Type[] = "text/xml; charset=utf-8";

int rtxSoapInitConn(ZQRTSoapConn* pSoapConn, ZQCTXT* pctxt, ZQUINT32 soapVersion,
                    const char* url)
{
   RTX_ASSERT(0 != pSoapConn);
   pSoapConn->pctxt = pctxt;
   pSoapConn->socket = ZQRTSOCKET_INVALID;
   pSoapConn->soapVersion = soapVersion;
   pSoapConn->url = url;
   pSoapConn->host = 0;
   pSoapConn->port = 80;
   pSoapConn->path = 0;
   pSoapConn->soapAction = 0;
   pSoapConn->keepAlive = FALSE;
   pSoapConn->chunked = FALSE;
   pSoapConn->contentLength = 0;
   pSoapConn->connectTimeout = RTXSOAP_CONNECT_TIMEOUT;
   pSoapConn->recvTimeout = 0;

   // A stream the context already has (a reader set up by the caller, say)
   // is kept: a second record would leak the first.
   if (pctxt->pStream == 0) {
      int stat = rtxStreamInit(pctxt);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   if (url == 0 || *url == 0) return 0;
   // A blank or control character would reach the request line (a CR LF
   // there starts headers, or a request, of the URL's making).
   for (const char* q = url; *q != 0; q++) {
      unsigned char c = (unsigned char)*q;
      if (c <= 0x20 || c == 0x7F) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_CHAR);
   }

   const char* p = strstr(url, "://");
   p = p != 0 ? p + 3 : url;
   // At most 199 characters of the host are kept; the port and path are
   // looked for behind the whole of it.
   size_t hostEnd = strcspn(p, "/:");
   size_t hostLen = hostEnd > 199 ? 199 : hostEnd;
   char* host = (char*)rtxMemAlloc(pctxt, hostLen + 1);
   if (host == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   memcpy(host, p, hostLen);
   host[hostLen] = 0;
   pSoapConn->host = host;
   p += hostEnd;
   if (*p == ':') {
      // The number as atol reads it: leading blanks, a sign, digits.
      long v = strtol(p + 1, 0, 10);
      pSoapConn->port = (ZQUINT32)v;
      p = strchr(p, '/');
      if (p == 0) return 0;
   }
   if (*p == 0) return 0;
   char* path = rtxStrdup(pctxt, p + 1);
   if (path == 0) {
      rtxMemFreePtr(pctxt, host);
      pSoapConn->host = 0;
      return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   }
   pSoapConn->path = path;
   return 0;
}

/* The descriptor of the context's stream when it is this connection's
   socket stream, else null (a layer stacked on it by the caller, say). */
static ZQRTStreamSocketDesc* connDesc(ZQRTSoapConn* pSoapConn)
{
   ZQRTSTREAM* pStream = pSoapConn->pctxt->pStream;
   if (pStream == 0 || pStream->kind != RTXSTREAM_SOCKET || pStream->extra == 0) return 0;
   ZQRTStreamSocketDesc* d = (ZQRTStreamSocketDesc*)pStream->extra;
   return d->socket == pSoapConn->socket ? d : 0;
}

/* Hands the record's receive time-out to the socket stream. */
static void takeRecvTimeout(ZQRTSoapConn* pSoapConn)
{
   ZQRTStreamSocketDesc* d = connDesc(pSoapConn);
   if (d != 0) d->recvTimeout = pSoapConn->recvTimeout;
}

static int attachConn(ZQRTSoapConn* pSoapConn)
{
   int stat = rtxStreamSocketAttach(pSoapConn->pctxt, pSoapConn->socket,
                                    (ZQUINT16)RTX_SOAP_STREAMFLAGS);
   if (stat != 0) return LOG_RTERR(pSoapConn->pctxt, stat);
   takeRecvTimeout(pSoapConn);
   return 0;
}

int rtxSoapConnect(ZQRTSoapConn* pSoapConn)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   int stat;
   if (pSoapConn->socket == ZQRTSOCKET_INVALID) {
      stat = rtxSocketCreate(&pSoapConn->socket);
      if (stat != 0) return LOG_RTERRNEW(pctxt, stat);
   }
   rtxDiagPrint(pctxt, "Connecting to %s:%i..", pSoapConn->host ? pSoapConn->host : "",
                (int)pSoapConn->port);
   stat = 0;
   for (int attempt = 0; attempt < 3; attempt++) {
      stat = rtxSocketConnectTimed(pSoapConn->socket, pSoapConn->host,
                                   (ZQIPPORT)pSoapConn->port, (int)pSoapConn->connectTimeout);
      if (stat == 0) {
         rtxDiagPrint(pctxt, "\nConnection established.\n");
         return attachConn(pSoapConn);
      }
   }
   rtxDiagPrint(pctxt, "\nConnection failed, error code is %i\n", stat);
   return LOG_RTERRNEW(pctxt, stat);
}

int rtxSoapAcceptConn(ZQRTSOCKET listenSocket, ZQRTSoapConn* pSoapConn)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   ZQIPADDR addr = 0;
   ZQIPPORT port = 0;
   int stat = rtxSocketAccept(listenSocket, &pSoapConn->socket, &addr, &port);
   if (stat != 0) return LOG_RTERRNEW(pctxt, stat);
   if (rtxDiagEnabled(pctxt)) {
      char text[100];
      if (rtxSocketAddrToStr(addr, text, sizeof text) != 0) rtxStrcpy(text, sizeof text, "<unknown>");
      rtxDiagPrint(pctxt, "Connection established to %s:%d\n", text, (int)port);
   }
   return attachConn(pSoapConn);
}

/* ---- request side ----------------------------------------------------------- */

static int writeText(ZQCTXT* pctxt, const char* text)
{
   int stat = rtxCopyAsciiText(pctxt, text);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

/* True when the text (null counts as empty) may stand in a request line or
   header field: no control character other than a tab.  A CR or LF would
   end the line and let the rest pass for lines of its own. */
static bool fieldText(const char* text)
{
   if (text == 0) return true;
   for (; *text != 0; text++) {
      unsigned char c = (unsigned char)*text;
      if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
   }
   return true;
}

int rtxHttpPostHdr(ZQRTSoapConn* pSoapConn, const char* name, const char* value)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   int stat;
   if (!fieldText(name) || !fieldText(value)) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_CHAR);
   if (name == 0) {
      rtxDiagPrint(pctxt, "\n");
      return writeText(pctxt, "\r\n");
   }
   if ((stat = writeText(pctxt, name)) != 0) return stat;
   // Names and values are printed as text: a '%' in a path stays a '%'.
   rtxDiagPrint(pctxt, "%s", name);
   if (value != 0) {
      if ((stat = writeText(pctxt, ": ")) != 0) return stat;
      if ((stat = writeText(pctxt, value)) != 0) return stat;
      rtxDiagPrint(pctxt, ": %s", value);
   }
   rtxDiagPrint(pctxt, "\n");
   return writeText(pctxt, "\r\n");
}

int rtxHttpPost(ZQRTSoapConn* pSoapConn, ZQSIZE contentLength)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   const char* path = pSoapConn->path != 0 ? pSoapConn->path : "";
   int stat;
   // Every text of the record is checked before the first line goes out,
   // so that a refused request leaves no part of itself behind.  The
   // request line and Host line may not hold a blank either.
   if (!fieldText(path) || !fieldText(pSoapConn->host) || !fieldText(pSoapConn->soapAction) ||
       strpbrk(path, " \t") != 0 || (pSoapConn->host != 0 && strpbrk(pSoapConn->host, " \t") != 0))
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_CHAR);

   // The request line; a path too long for the line buffer goes to the heap
   // rather than being cut.
   char line[200];
   const char* reqLine = line;
   char* dynLine = 0;
   if (strlen(path) + sizeof "POST / HTTP/1.1" <= sizeof line) {
      rtxStrJoin(line, sizeof line, "POST /", path, " HTTP/", "1.1", 0);
   }
   else {
      dynLine = rtxStrDynJoin(pctxt, "POST /", path, " HTTP/", "1.1", 0);
      if (dynLine == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      reqLine = dynLine;
   }
   stat = rtxHttpPostHdr(pSoapConn, reqLine, 0);
   if (dynLine != 0) rtxMemFreePtr(pctxt, dynLine);
   if (stat != 0) return LOG_RTERR(pctxt, stat);

   // Host, with the port when it is not the default.
   const char* host = pSoapConn->host != 0 ? pSoapConn->host : "";
   char* hostValue = 0;
   if (pSoapConn->port != 80) {
      char portText[16];
      rtxUIntToCharStr(pSoapConn->port, portText, sizeof portText, 0);
      hostValue = rtxStrDynJoin(pctxt, host, ":", portText, 0, 0);
      if (hostValue == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   }
   stat = rtxHttpPostHdr(pSoapConn, "Host", hostValue != 0 ? hostValue : host);
   if (hostValue != 0) rtxMemFreePtr(pctxt, hostValue);
   if (stat != 0) return LOG_RTERR(pctxt, stat);

   if (pSoapConn->soapVersion == 1) {
      char* ctype = 0;
      if (pSoapConn->soapAction != 0) {
         ctype = rtxStrDynJoin(pctxt, kSoap12Type, "; action=\"", pSoapConn->soapAction,
                               "\"", 0);
         if (ctype == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      }
      stat = rtxHttpPostHdr(pSoapConn, "Content-Type", ctype != 0 ? ctype : kSoap12Type);
      if (ctype != 0) rtxMemFreePtr(pctxt, ctype);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   else {
      if ((stat = rtxHttpPostHdr(pSoapConn, "Content-Type", kSoap11Type)) != 0)
         return LOG_RTERR(pctxt, stat);
      if (pSoapConn->soapAction != 0 &&
          (stat = rtxHttpPostHdr(pSoapConn, "SOAPAction", pSoapConn->soapAction)) != 0)
         return LOG_RTERR(pctxt, stat);
   }

   if (contentLength != 0) {
      char lenText[24];
      rtxUInt64ToCharStr(contentLength, lenText, sizeof lenText, 0);
      if ((stat = rtxHttpPostHdr(pSoapConn, "Content-Length", lenText)) != 0)
         return LOG_RTERR(pctxt, stat);
   }
   stat = rtxHttpPostHdr(pSoapConn, "Connection", pSoapConn->keepAlive ? "keep-alive" : "close");
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   if ((stat = rtxHttpPostHdr(pSoapConn, 0, 0)) != 0) return LOG_RTERR(pctxt, stat);
   return 0;
}

int rtxSoapSendHttp(ZQRTSoapConn* pSoapConn, const ZQUTF8CHAR* message)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   ZQSIZE n = rtxUTF8LenBytes(message);
   rtxCtxtClearFlag(pctxt, RTXCTXT_SETBUFPTR);

   // A message that lies in the context buffer would be overwritten by the
   // headers written before it: a local buffer serves while sending.
   ZQRTBuffer saved = pctxt->buffer;
   ZQOCTET local[1024];
   uintptr_t m = (uintptr_t)message, b = (uintptr_t)pctxt->buffer.data;
   bool replaced = b != 0 && m >= b && m - b < pctxt->buffer.size;
   if (replaced) {
      pctxt->buffer.data = local;
      pctxt->buffer.byteIndex = 0;
      pctxt->buffer.size = sizeof local;
      pctxt->buffer.bitOffset = 8;
      pctxt->buffer.dynamic = FALSE;
      if (pctxt->pStream) pctxt->pStream->flags |= RTXSTRMF_USECTXTBUF;
   }
   int stat = rtxHttpPost(pSoapConn, n);
   if (stat == 0) stat = rtxWriteBytes(pctxt, message, n);
   if (stat == 0) stat = rtxStreamFlush(pctxt);
   if (replaced) {
      if (pctxt->pStream) pctxt->pStream->flags &= (ZQUINT16)~RTXSTRMF_USECTXTBUF;
      pctxt->buffer = saved;
   }
   if (stat != 0) return LOG_RTERR(pctxt, stat);
   rtxDiagPrint(pctxt, "%s", (const char*)message);
   rtxDiagPrint(pctxt, "\n");
   return 0;
}

/* ---- response side ------------------------------------------------------------ */

/* A read failure of the connection: when the socket stream gave up
   waiting (the receive time-out passed), a new RTXERR_HTTP record says so;
   otherwise the status passes up. */
static int readFailed(ZQRTSoapConn* pSoapConn, int stat)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   ZQRTStreamSocketDesc* d = connDesc(pSoapConn);
   if (d != 0 && d->timedOut) {
      char text[48];
      char secs[12];
      rtxUIntToCharStr(d->recvTimeout, secs, sizeof secs, 0);
      rtxStrJoin(text, sizeof text, "no data received within ", secs, " s", 0, 0);
      rtxErrAddStrParm(pctxt, text);
      return LOG_RTERRNEW(pctxt, RTXERR_HTTP);
   }
   return LOG_RTERR(pctxt, stat);
}

/* One byte from the stream: 1 when it came, else the recorded failure
   (RTXERR_END_OF_FILE when the stream delivered nothing). */
static int readByte(ZQRTSoapConn* pSoapConn, ZQOCTET* pb)
{
   int n = rtxStreamBlockingRead(pSoapConn->pctxt, pb, 1);
   if (n < 0) return readFailed(pSoapConn, n);
   if (n == 0) return LOG_RTERRNEW(pSoapConn->pctxt, RTXERR_END_OF_FILE);
   return 1;
}

/* RTXERR_HTTP (recorded) for a line that is too long, or did not fit its
   buffer where a cut line cannot be used. */
static int tooLong(ZQCTXT* pctxt, const char* what)
{
   rtxErrAddStrParm(pctxt, what);
   return LOG_RTERRNEW(pctxt, RTXERR_HTTP);
}

/* The next byte of a line, the total counted: RTXERR_HTTP (recorded) when
   the line runs past RTXSOAP_MAXLINE bytes. */
static int lineByte(ZQRTSoapConn* pSoapConn, ZQOCTET* pb, long* pTotal)
{
   if (++*pTotal > RTXSOAP_MAXLINE) return tooLong(pSoapConn->pctxt, "line too long");
   return readByte(pSoapConn, pb);
}

/* How a line is stored.  LINE_HEADER: bytes 1 to 32 after the first ':'
   take no room (but the first of them), and for a Content-Length neither
   do the leading zeros of its value.  LINE_CHUNK: leading blanks (and
   bytes 9 to 13) and zeros take no room.  A run of leading zeros that is
   not followed by a digit is kept as one zero, so that the stored text
   means what the line meant. */
enum LineMode { LINE_PLAIN, LINE_HEADER, LINE_CHUNK };

static bool chunkBlank(int c)
{
   return c == ' ' || (c >= 9 && c <= 13);
}

/* Reads one line as rtxSoapRecvHttpLine describes, stored by mode; *pCut
   tells whether bytes of it did not fit. */
static int recvLine(ZQRTSoapConn* pSoapConn, char* buf, int size, LineMode mode, bool* pCut)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   takeRecvTimeout(pSoapConn);
   // Where leading bytes are passed over: 0 not yet (a header before its
   // ':'), 1 blanks, 2 zeros (some dropped), 3 no more.
   int lead = mode == LINE_CHUNK ? 1 : mode == LINE_HEADER ? 0 : 3;
   bool zeros = mode == LINE_CHUNK;
   int count = 0;
   int last = -1;
   long total = 0;
   bool cut = false;
   *pCut = false;
   if (size <= 1) {
      if (size == 1) buf[0] = 0;
      rtxDiagPrint(pctxt, "\n");
      return LOG_RTERRNEW(pctxt, RTXERR_END_OF_FILE);
   }
   for (;;) {
      ZQOCTET b;
      int stat = lineByte(pSoapConn, &b, &total);
      if (stat < 0) {
         buf[count] = 0;
         return stat;
      }
      last = b;
      if (b == 13 || b == 10 || b == 0xFF) break;
      if (cut) continue;
      if (lead == 1 && mode == LINE_CHUNK && chunkBlank(b)) continue;
      // The first byte after a header's ':' is kept, so that the echo of
      // a usual line is the line itself.
      if (lead == 1 && mode == LINE_HEADER && b >= 1 && b <= 32) {
         if (buf[count - 1] == ':') {
            if (count < size - 1) buf[count++] = (char)b;
            else cut = true;
         }
         continue;
      }
      if (lead == 1 || lead == 2) {
         if (zeros && b == '0') {
            lead = 2;
            continue;
         }
         // A dropped run of zeros stands for one unless a digit follows.
         if (lead == 2 && !(b >= '0' && b <= '9')) {
            if (count < size - 1) buf[count++] = '0';
            else cut = true;
         }
         lead = 3;
      }
      if (count == size - 1) {
         cut = true;
         continue;
      }
      buf[count++] = (char)b;
      if (lead == 0 && b == ':') {
         buf[count - 1] = 0;
         zeros = rtxHttpTagCmp(buf, "Content-Length") == 0;
         buf[count - 1] = ':';
         lead = 1;
      }
   }
   if (lead == 2) {
      if (count < size - 1) buf[count++] = '0';
      else cut = true;
   }
   buf[count] = 0;
   // The LF after a CR.
   while (last != 10 && last != 0xFF) {
      ZQOCTET b;
      int stat = lineByte(pSoapConn, &b, &total);
      if (stat < 0) return stat;
      last = b;
   }
   *pCut = cut;
   rtxDiagPrint(pctxt, "%s\n", buf);
   if (last == 0xFF) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_FILE);
   return 0;
}

int rtxSoapRecvHttpLine(ZQRTSoapConn* pSoapConn, char* buf, int size)
{
   bool cut;
   return recvLine(pSoapConn, buf, size, LINE_PLAIN, &cut);
}

static inline int lowerAscii(int c)
{
   return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

static inline bool nameEnd(const char* n)
{
   return *n == 0 || *n == '"';
}

int rtxHttpTagCmp(const char* name, const char* pattern)
{
   for (;; name++, pattern++) {
      char pc = *pattern;
      if (pc == 0) return nameEnd(name) ? 0 : 1;
      if (pc == '*') {
         char next = pattern[1];
         if (next == 0) return 0;
         // Each later place where the character after the '*' stands may
         // start the rest of the match.
         for (const char* q = name; !nameEnd(q); q++) {
            if ((next == '-' || lowerAscii(*q) == lowerAscii(next)) &&
                rtxHttpTagCmp(q, pattern + 1) == 0)
               return 0;
         }
         return next;
      }
      if (nameEnd(name)) return pc;
      if (pc != '-' && lowerAscii(*name) != lowerAscii(pc)) return pc;
   }
}

/* A Content-Length value: decimal digits with blanks around them, at most
   RTX_SOAP_MAXBODY. */
static bool parseLength(const char* v, ZQUINT32* plen)
{
   while (*v == ' ' || *v == '\t') v++;
   if (*v < '0' || *v > '9') return false;
   ZQUINT64 n = 0;
   for (; *v >= '0' && *v <= '9'; v++) {
      n = n * 10 + (ZQUINT64)(*v - '0');
      if (n > RTX_SOAP_MAXBODY) return false;
   }
   while (*v == ' ' || *v == '\t') v++;
   if (*v != 0) return false;
   *plen = (ZQUINT32)n;
   return true;
}

/* True for the transfer coding "chunked": letters of either case, blanks
   after it allowed (a value's trailing blanks are not part of it). */
static bool isChunked(const char* v)
{
   for (const char* c = "chunked"; *c != 0; c++, v++)
      if (lowerAscii((unsigned char)*v) != *c) return false;
   while (*v == ' ' || *v == '\t') v++;
   return *v == 0;
}

int rtxHttpParseHdr(ZQRTSoapConn* pSoapConn, const char* name, const char* value)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   if (rtxHttpTagCmp(name, "Host") == 0) {
      char* url = rtxStrDynJoin(pctxt, "http://", value, 0, 0, 0);
      if (url == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      pSoapConn->url = url;
   }
   else if (rtxHttpTagCmp(name, "Content-Length") == 0) {
      ZQUINT32 len;
      if (!parseLength(value, &len)) {
         rtxErrAddStrParm(pctxt, value);
         return LOG_RTERRNEW(pctxt, RTXERR_HTTP);
      }
      pSoapConn->contentLength = len;
   }
   else if (rtxHttpTagCmp(name, "Transfer-Encoding") == 0) {
      if (isChunked(value)) pSoapConn->chunked = TRUE;
   }
   else if (rtxHttpTagCmp(name, "SOAPAction") == 0) {
      char* action = rtxStrdup(pctxt, value);
      if (action == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
      pSoapConn->soapAction = action;
   }
   else if (pSoapConn->soapVersion == 1 && rtxHttpTagCmp(name, "Content-Type") == 0) {
      const char* a = strstr(value, "action=");
      if (a != 0) {
         char* action = rtxStrdup(pctxt, a);
         if (action == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
            pSoapConn->soapAction = action;
      }
   }
   return 0;
}

/* True when rtxHttpParseHdr acts on a header of this name. */
static bool interpreted(const ZQRTSoapConn* pSoapConn, const char* name)
{
   return rtxHttpTagCmp(name, "Host") == 0 || rtxHttpTagCmp(name, "Content-Length") == 0 ||
      rtxHttpTagCmp(name, "Transfer-Encoding") == 0 || rtxHttpTagCmp(name, "SOAPAction") == 0 ||
      (pSoapConn->soapVersion == 1 && rtxHttpTagCmp(name, "Content-Type") == 0);
}

/* True when a status line cut short still holds its whole code: a blank,
   the digits, and something after them. */
static bool wholeStatusCode(const char* line)
{
   const char* p = strchr(line, ' ');
   if (p == 0) return false;
   while (*p == ' ' || (*p >= 9 && *p <= 13)) p++;
   while (*p >= '0' && *p <= '9') p++;
   return *p != 0;
}

/* The status code after the first blank of a status line; 0 without one.
   A number too large for 32 bits reads as the largest. */
static ZQUINT32 statusCode(const char* line)
{
   const char* sp = strchr(line, ' ');
   if (sp == 0) return 0;
   unsigned long long v = strtoull(sp + 1, 0, 10);
   return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (ZQUINT32)v;
}

/* Counts one more line read by rtxSoapRecvHttp: RTXERR_HTTP (recorded)
   past the bound. */
static int countLine(ZQCTXT* pctxt, int* pLines)
{
   if (++*pLines <= RTX_SOAP_MAXHDRLINES) return 0;
   rtxErrAddStrParm(pctxt, "too many header lines");
   return LOG_RTERRNEW(pctxt, RTXERR_HTTP);
}

int rtxSoapRecvHttp(ZQRTSoapConn* pSoapConn)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   char status[1024];
   char line[1024];
   int lines = 0;
   bool cut;
   for (;;) {
      int stat = recvLine(pSoapConn, status, sizeof status, LINE_PLAIN, &cut);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
      // Empty lines before the status line are passed over: a chunked body
      // ends with one that its reader leaves in the stream, so on a
      // connection kept alive it stands before the next response.  They
      // count against the same bound as header lines.
      while (status[0] == 0) {
         if ((stat = countLine(pctxt, &lines)) != 0) return stat;
         stat = recvLine(pSoapConn, status, sizeof status, LINE_PLAIN, &cut);
         if (stat != 0) return LOG_RTERR(pctxt, stat);
      }
      if (cut && !wholeStatusCode(status)) return tooLong(pctxt, "status line too long");
      // Each response describes its own body.
      pSoapConn->contentLength = 0;
      pSoapConn->chunked = FALSE;
      for (;;) {
         stat = recvLine(pSoapConn, line, sizeof line, LINE_HEADER, &cut);
         if (stat != 0) return LOG_RTERR(pctxt, stat);
         if (line[0] == 0) break;
         if ((stat = countLine(pctxt, &lines)) != 0) return stat;
         char* colon = strchr(line, ':');
         if (colon == 0) {
            rtxErrAddStrParm(pctxt, line);
            return LOG_RTERRNEW(pctxt, RTXERR_HTTP);
         }
         *colon = 0;
         // A value this connection acts on is never used cut short.
         if (cut && interpreted(pSoapConn, line)) return tooLong(pctxt, "header line too long");
         char* value = colon + 1;
         while (*value >= 1 && *value <= 32) value++;
         stat = rtxHttpParseHdr(pSoapConn, line, value);
         if (stat != 0) return LOG_RTERR(pctxt, stat);
      }
      ZQUINT32 code = statusCode(status);
      if (code == 100) continue;
      if (code == 0 || code == 200 || code == 400 || code == 500) return 0;
      rtxErrAddUIntParm(pctxt, code);
      return LOG_RTERRNEW(pctxt, RTXERR_HTTP);
   }
}

/* A chunk-size line: hexadecimal digits up to a ';', blanks and bytes 9 to
   13 skipped.  Anything else, no digit at all, or a size past `limit` is
   RTXERR_INVALID_HEX (recorded). */
static int chunkSize(ZQCTXT* pctxt, const char* line, ZQUINT32 limit, ZQUINT32* psize)
{
   ZQUINT64 n = 0;
   bool digits = false;
   for (const char* p = line; *p != 0 && *p != ';'; p++) {
      int c = (unsigned char)*p;
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c == ' ' || (c >= 9 && c <= 13)) continue;
      else return LOG_RTERRNEW(pctxt, RTXERR_INVALID_HEX);
      digits = true;
      n = n * 16 + (ZQUINT64)d;
      if (n > limit) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_HEX);
   }
   if (!digits) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_HEX);
   *psize = (ZQUINT32)n;
   return 0;
}

/* A line of a chunked body: a failure to read it is RTXERR_HTTP (a new
   record unless it is one already). */
static int readChunkLine(ZQRTSoapConn* pSoapConn, char* buf, int size, LineMode mode, bool* pCut)
{
   int stat = recvLine(pSoapConn, buf, size, mode, pCut);
   if (stat == RTXERR_HTTP) return LOG_RTERR(pSoapConn->pctxt, stat);
   return stat != 0 ? LOG_RTERRNEW(pSoapConn->pctxt, RTXERR_HTTP) : 0;
}

/* A chunk-size line; one that does not fit before its ';' is refused. */
static int readChunkSizeLine(ZQRTSoapConn* pSoapConn, char* buf, int size)
{
   bool cut;
   int stat = readChunkLine(pSoapConn, buf, size, LINE_CHUNK, &cut);
   if (stat != 0) return stat;
   if (cut && strchr(buf, ';') == 0) return tooLong(pSoapConn->pctxt, "chunk size line too long");
   return 0;
}

/* The line that ends a chunk's data: it must be empty, else the data was
   longer than its size said. */
static int readChunkEnd(ZQRTSoapConn* pSoapConn)
{
   char line[8];
   bool cut;
   int stat = readChunkLine(pSoapConn, line, sizeof line, LINE_PLAIN, &cut);
   if (stat != 0) return stat;
   if (line[0] != 0) return tooLong(pSoapConn->pctxt, "chunk data longer than its size");
   return 0;
}

/* Reads n bytes into dest. */
static int readExactly(ZQRTSoapConn* pSoapConn, ZQOCTET* dest, ZQUINT32 n)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   takeRecvTimeout(pSoapConn);
   int got = rtxStreamBlockingRead(pctxt, dest, n);
   if (got < 0) return readFailed(pSoapConn, got);
   if ((ZQUINT32)got != n) return LOG_RTERRNEW(pctxt, RTXERR_END_OF_FILE);
   return 0;
}

/* A plain body of contentLength bytes into new heap storage that grows
   with the bytes received. */
static int recvPlainToHeap(ZQRTSoapConn* pSoapConn, ZQUTF8CHAR** pContent)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   ZQUINT32 total = pSoapConn->contentLength;
   ZQUINT32 cap = total < RTX_SOAP_PIECE ? total : RTX_SOAP_PIECE;
   ZQOCTET* data = (ZQOCTET*)rtxMemAlloc(pctxt, (size_t)cap + 1);
   if (data == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   ZQUINT32 done = 0;
   while (done < total) {
      if (done == cap) {
         ZQUINT32 grow = cap < total - cap ? cap : total - cap;
         void* p = rtxMemRealloc(pctxt, data, (size_t)cap + grow + 1);
         if (p == 0) {
            rtxMemFreePtr(pctxt, data);
            return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
         }
         data = (ZQOCTET*)p;
         cap += grow;
      }
      ZQUINT32 take = cap - done;
      if (take > RTX_SOAP_PIECE) take = RTX_SOAP_PIECE;
      int stat = readExactly(pSoapConn, data + done, take);
      if (stat != 0) {
         rtxMemFreePtr(pctxt, data);
         return stat;
      }
      done += take;
   }
   data[total] = 0;
   *pContent = data;
   return 0;
}

static int recvChunked(ZQRTSoapConn* pSoapConn, ZQUTF8CHAR** pContent)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   pSoapConn->chunked = FALSE;
   pSoapConn->contentLength = 0;

   char line[80];
   int stat = readChunkSizeLine(pSoapConn, line, sizeof line);
   if (stat != 0) return stat;
   ZQUINT32 size;
   if ((stat = chunkSize(pctxt, line, RTX_SOAP_MAXBODY, &size)) != 0) return stat;

   ZQRTMEMBUF mb;
   ZQUINT32 seg = size < RTX_SOAP_PIECE ? size + 1 : RTX_SOAP_PIECE;
   rtxMemBufInit(pctxt, &mb, seg);
   while (size != 0) {
      ZQUINT32 left = size;
      while (left > 0) {
         ZQUINT32 take = left < RTX_SOAP_PIECE ? left : RTX_SOAP_PIECE;
         // Storage grows with the data: the segment follows the data
         // already held, so that growth doubles rather than creeps.
         if (mb.usedcnt > mb.segsize) mb.segsize = mb.usedcnt;
         if ((stat = rtxMemBufPreAllocate(&mb, take + 1)) != 0) break;
         if ((stat = readExactly(pSoapConn, mb.buffer + mb.usedcnt, take)) != 0) break;
         mb.usedcnt += take;
         left -= take;
      }
      if (stat != 0) break;
      // The line that ends the chunk's data, then the next size.
      if ((stat = readChunkEnd(pSoapConn)) != 0) break;
      if ((stat = readChunkSizeLine(pSoapConn, line, sizeof line)) != 0) break;
      if ((stat = chunkSize(pctxt, line, RTX_SOAP_MAXBODY - mb.usedcnt, &size)) != 0) break;
   }
   if (stat != 0) {
      rtxMemBufFree(&mb);
      return LOG_RTERR(pctxt, stat);
   }
   if (mb.usedcnt > 0) mb.buffer[mb.usedcnt] = 0;
   *pContent = mb.usedcnt > 0 ? mb.buffer : 0;
   pSoapConn->contentLength = mb.usedcnt;
   return 0;
}

int rtxSoapRecvHttpContent(ZQRTSoapConn* pSoapConn, ZQUTF8CHAR** pContent)
{
   ZQCTXT* pctxt = pSoapConn->pctxt;
   if (pSoapConn->contentLength > 0) {
      if (pContent == 0) return 0;
      // A length past the limit never comes from rtxHttpParseHdr; a caller
      // may have set one.
      if (pSoapConn->contentLength > RTX_SOAP_MAXBODY) return LOG_RTERRNEW(pctxt, RTXERR_HTTP);
      int stat;
      if (*pContent == 0) {
         stat = recvPlainToHeap(pSoapConn, pContent);
      }
      else {
         stat = readExactly(pSoapConn, *pContent, pSoapConn->contentLength);
         if (stat == 0) (*pContent)[pSoapConn->contentLength] = 0;
      }
      return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
   }
   if (!pSoapConn->chunked) return 0;
   if (pContent == 0) return LOG_RTERRNEW(pctxt, RTXERR_NOT_SUPPORTED);
   return recvChunked(pSoapConn, pContent);
}
