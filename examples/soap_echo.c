/*
 * soap_echo.c - a SOAP echo over HTTP on 127.0.0.1.
 *
 * A server (a child process) accepts one connection, reads the request's
 * headers and envelope, and answers with a SOAP response in chunked
 * transfer coding that carries the request's body back.  The client posts
 * an envelope and prints the body it received.  Both sides use only the
 * run-time's socket and SOAP functions; every wait is bounded by an alarm.
 */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include "rtx.h"

static const char* const kRequest =
   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
   "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
   "<env:Body><echo>Hello over SOAP</echo></env:Body></env:Envelope>";

/* Writes one chunk: its size in hexadecimal, CR LF, the data, CR LF. */
static int writeChunk(ZQCTXT* pctxt, const char* data, size_t len)
{
   char size[24];
   snprintf(size, sizeof size, "%lx\r\n", (unsigned long)len);
   int stat = rtxCopyAsciiText(pctxt, size);
   if (stat == 0 && len > 0) stat = rtxWriteBytes(pctxt, (const ZQOCTET*)data, (ZQSIZE)len);
   if (stat == 0) stat = rtxCopyAsciiText(pctxt, "\r\n");
   return stat;
}

static int serve(ZQRTSOCKET listener)
{
   ZQCTXT ctxt;
   ZQRTSoapConn conn;
   ZQUTF8CHAR* request = NULL;
   int stat = rtxInitContext(&ctxt);
   if (stat != 0) return stat;
   if ((stat = rtxSoapInitConn(&conn, &ctxt, 1, NULL)) == 0 &&
       (stat = rtxSoapAcceptConn(listener, &conn)) == 0 &&
       (stat = rtxSoapRecvHttp(&conn)) == 0 &&
       (stat = rtxSoapRecvHttpContent(&conn, &request)) == 0) {
      /* The response in three chunks: the envelope's head, the content of
         the request's Body as received, the envelope's tail; then the
         last, empty chunk. */
      const char* head = "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
                         "<env:Body>";
      const char* tail = "</env:Body></env:Envelope>";
      const char* body = request ? strstr((const char*)request, "<env:Body>") : NULL;
      const char* end = body ? strstr(body, "</env:Body>") : NULL;
      size_t bodyLen = 0;
      if (body && end) {
         body += strlen("<env:Body>");
         bodyLen = (size_t)(end - body);
      }
      if (stat == 0) stat = rtxHttpPostHdr(&conn, "HTTP/1.1 200 OK", NULL);
      if (stat == 0) stat = rtxHttpPostHdr(&conn, "Content-Type", "application/soap+xml; charset=utf-8");
      if (stat == 0) stat = rtxHttpPostHdr(&conn, "Transfer-Encoding", "chunked");
      if (stat == 0) stat = rtxHttpPostHdr(&conn, "Connection", "close");
      if (stat == 0) stat = rtxHttpPostHdr(&conn, NULL, NULL);
      if (stat == 0) stat = writeChunk(&ctxt, head, strlen(head));
      if (stat == 0) stat = writeChunk(&ctxt, body, bodyLen);
      if (stat == 0) stat = writeChunk(&ctxt, tail, strlen(tail));
      if (stat == 0) stat = writeChunk(&ctxt, NULL, 0);
      if (stat == 0) stat = rtxStreamFlush(&ctxt);
   }
   if (stat != 0) rtxErrPrint(&ctxt);
   if (ctxt.pStream) rtxStreamClose(&ctxt);
   rtxFreeContext(&ctxt);
   return stat;
}

static int client(unsigned port)
{
   ZQCTXT ctxt;
   ZQRTSoapConn conn;
   ZQUTF8CHAR* response = NULL;
   char url[64];
   int stat = rtxInitContext(&ctxt);
   if (stat != 0) return stat;
   snprintf(url, sizeof url, "http://127.0.0.1:%u/echo", port);
   if ((stat = rtxSoapInitConn(&conn, &ctxt, 1, url)) == 0) {
      conn.soapAction = "urn:example:echo";
      conn.connectTimeout = 5;
      if ((stat = rtxSoapConnect(&conn)) == 0 &&
          (stat = rtxSoapSendHttp(&conn, (const ZQUTF8CHAR*)kRequest)) == 0 &&
          (stat = rtxSoapRecvHttp(&conn)) == 0 &&
          (stat = rtxSoapRecvHttpContent(&conn, &response)) == 0) {
         printf("received %u bytes in chunks:\n%s\n", (unsigned)conn.contentLength,
                response ? (const char*)response : "");
      }
   }
   if (stat != 0) rtxErrPrint(&ctxt);
   if (ctxt.pStream) rtxStreamClose(&ctxt);
   rtxFreeContext(&ctxt);
   return stat;
}

int main(void)
{
   ZQRTSOCKET listener;
   struct sockaddr_in sa;
   socklen_t len = sizeof sa;
   int status = 0;
   pid_t pid;
   int stat;

   if (rtxSocketCreate(&listener) != 0 || rtxSocketBind(listener, 0x7F000001u, 0) != 0 ||
       rtxSocketListen(listener, 1) != 0 ||
       getsockname(listener, (struct sockaddr*)&sa, &len) != 0) {
      fprintf(stderr, "cannot listen on 127.0.0.1\n");
      return 1;
   }
   fflush(stdout);
   pid = fork();
   if (pid < 0) return 1;
   if (pid == 0) {
      alarm(10);
      _exit(serve(listener) == 0 ? 0 : 1);
   }
   alarm(10);
   rtxSocketClose(listener);
   stat = client(ntohs(sa.sin_port));
   if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "server failed\n");
      return 1;
   }
   return stat == 0 ? 0 : 1;
}
