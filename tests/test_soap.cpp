// HTTP/SOAP connections: URL parts, the exact request bytes for each SOAP
// version, header matching and parsing, status lines, lines, plain and
// chunked bodies, and whole exchanges with scripted loopback peers, client
// and server side.
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rtx.h"
#include "loopPeer.h"
#include "stdoutcapture.h"
#include "streamFixture.h"

using namespace zqtest;

namespace {

std::string str(const char* s)
{
   return s ? s : "(null)";
}

/* A connection whose context reads the given bytes from a memory stream. */
struct MemConn {
   // Member order matters here: p is initialised from c, so c has to be declared first.
   // Destruction runs the other way round, after the destructor body, so the stream is closed
   // while the context and the input bytes still exist.
   Context c;
   ZQCTXT* p = c.get();
   ZQRTSoapConn conn;
   // Own copy of the input. The reader is given a pointer into this string, and callers often pass
   // a temporary, so the text has to live as long as the connection does.
   std::string bytes;
   explicit MemConn(const std::string& in, ZQUINT32 version = 0) : bytes(in)
   {
      EXPECT_EQ(0, rtxSoapInitConn(&conn, p, version, nullptr));
      // An empty input is handed over as one byte, the terminator of "", with length 1 instead of
      // 0. A test with no data therefore reads a single zero byte before the stream ends.
      EXPECT_EQ(0, rtxStreamMemoryCreateReader(
                      p, (const ZQOCTET*)(bytes.empty() ? "" : bytes.data()),
                      bytes.empty() ? 1 : (ZQSIZE)bytes.size()));
   }
   ~MemConn()
   {
      if (p->pStream) rtxStreamClose(p);
   }
};

/* A connection whose context writes to a memory stream. */
struct MemWriter {
   Context c;
   ZQCTXT* p = c.get();
   ZQRTSoapConn conn;
   explicit MemWriter(ZQUINT32 version = 0)
   {
      // "h/x" gives the record a valid host "h" and path "x", so a header test can start from a
      // usable connection and replace just the field it is about.
      EXPECT_EQ(0, rtxSoapInitConn(&conn, p, version, "h/x"));
      EXPECT_EQ(0, rtxStreamMemoryCreateWriter(p, 0, 0));
   }
   ~MemWriter() { rtxStreamClose(p); }
   /* Everything written so far, the message buffer flushed. */
   std::string bytes()
   {
      // Flushing comes first because bytes may still sit in the message buffer and would be
      // missing from the stream's memory. The string is built with the explicit length n, so a
      // zero byte in the output would not cut it short; with no data at all n stays 0 and the
      // result is empty.
      EXPECT_EQ(0, rtxStreamFlush(p));
      ZQSIZE n = 0;
      ZQOCTET* data = rtxStreamMemoryGetBuffer(p, &n);
      return std::string(data ? (const char*)data : "", n);
   }
};

/* The bytes rtxHttpPost writes for a connection set up by `setup`. */
std::string postBytes(const char* url, ZQUINT32 version, const char* action,
                      bool keepAlive, ZQSIZE length)
{
   Context c;
   ZQCTXT* p = c.get();
   ZQRTSoapConn conn;
   EXPECT_EQ(0, rtxSoapInitConn(&conn, p, version, url));
   // These fields are set after rtxSoapInitConn because that call clears them: it leaves
   // soapAction null and keepAlive 0. Set earlier, they would be lost and the request would go out
   // without an action and with "Connection: close".
   conn.soapAction = action;
   conn.keepAlive = keepAlive;
   EXPECT_EQ(0, rtxStreamMemoryCreateWriter(p, 0, 0));
   EXPECT_EQ(0, rtxHttpPost(&conn, length));
   EXPECT_EQ(0, rtxStreamFlush(p));
   ZQSIZE n = 0;
   ZQOCTET* data = rtxStreamMemoryGetBuffer(p, &n);
   // The bytes are copied out before the stream is closed, so the result does not depend on how
   // long the stream's buffer lives.
   std::string out(data ? (const char*)data : "", n);
   rtxStreamClose(p);
   return out;
}

// Turns a received body into text up to its terminator, so it suits bodies without zero bytes.
// "(null)" in the expected values means that the reader handed back no storage, which is how a
// body of length 0 and the failed reads in the tables show up.
std::string body(const ZQUTF8CHAR* content)
{
   return content ? (const char*)content : "(null)";
}

} // namespace

TEST(SoapConn, InitSplitsTheUrl)
{
   // The scheme is skipped and does not choose the port: without a colon the port is 80. A colon
   // with no digits behind it, as in "h:/p", gives port 0 and not the default. The path starts
   // after the slash and keeps its query and escapes unchanged, so "h:8080/a/b?c=%41" yields
   // "a/b?c=%41". Null and empty URLs are accepted and leave host and path null.
   struct Case {
      const char* url;
      const char* host;
      ZQUINT32 port;
      const char* path;
   } cases[] = {
      { "http://server:8080/services/calc", "server", 8080, "services/calc" },
      { "server/x", "server", 80, "x" },
      { "server", "server", 80, nullptr },
      { "http://server/", "server", 80, "" },
      { "https://h:443", "h", 443, nullptr },
      { "h:8080/a/b?c=%41", "h", 8080, "a/b?c=%41" },
      { "h:/p", "h", 0, "p" },
      { nullptr, nullptr, 80, nullptr },
      { "", nullptr, 80, nullptr },
   };
   for (const Case& c : cases) {
      Context ctx;
      ZQRTSoapConn conn;
      // Fills the record with a pattern first, so a field that the initialiser forgets to set
      // holds 0x5A bytes and fails one of the comparisons below, instead of passing because the
      // stack happened to be zero.
      memset(&conn, 0x5A, sizeof conn);
      ASSERT_EQ(0, rtxSoapInitConn(&conn, ctx.get(), 1, c.url)) << str(c.url);
      EXPECT_EQ(str(c.host), str(conn.host)) << str(c.url);
      EXPECT_EQ(c.port, conn.port) << str(c.url);
      EXPECT_EQ(str(c.path), str(conn.path)) << str(c.url);
      EXPECT_EQ(ctx.get(), conn.pctxt);
      EXPECT_EQ(-1, conn.socket);
      EXPECT_EQ(1u, conn.soapVersion);
      // Compares addresses, not text: the record refers to the caller's URL string, while host and
      // path are pieces of their own.
      EXPECT_EQ(c.url, conn.url);
      EXPECT_EQ(nullptr, conn.soapAction);
      EXPECT_EQ(0, conn.keepAlive);
      EXPECT_EQ(0, conn.chunked);
      EXPECT_EQ(0u, conn.contentLength);
      EXPECT_EQ(15u, conn.connectTimeout);
      EXPECT_EQ(0u, conn.recvTimeout);  // receives wait without end unless set
      EXPECT_NE(nullptr, ctx.get()->pStream);  // a stream record to attach to
   }
   // The host is held to 199 characters; the port and path behind a
   // longer host are still its own.
   Context ctx;
   ZQRTSoapConn conn;
   std::string url = "http://" + std::string(300, 'h') + ":81/p";
   ASSERT_EQ(0, rtxSoapInitConn(&conn, ctx.get(), 0, url.c_str()));
   EXPECT_EQ(std::string(199, 'h'), conn.host);
   EXPECT_EQ(81u, conn.port);
   EXPECT_EQ("p", str(conn.path));
}

TEST(SoapConnDeath, NullRecordIsAnAssertion)
{
   Context ctx;
   // The statement runs in a child process, and googletest matches the pattern against the child's
   // stderr alone. The assertion text goes to stdout, so dup2(2, 1) sends stdout there too;
   // without it the pattern would find nothing. Status 255 is what exit(-1) leaves in the low
   // eight bits.
   EXPECT_EXIT(
      {
         dup2(2, 1);
         rtxSoapInitConn(nullptr, ctx.get(), 0, "h");
      },
      ::testing::ExitedWithCode(255), "^Run-time assertion '0 != pSoapConn' failed\\.");
}

TEST(SoapRequest, HeaderLinesByVersion)
{
   // What the rows pin down: port 80 is left out of Host and 8080 is written; version 1 moves the
   // action into Content-Type, in quotes, where versions 0 and 2 send a SOAPAction line with the
   // text unchanged; length 0 leaves out Content-Length; and a path such as "%d%s" must come out
   // literally, which it would not if it were used as a format string.
   struct Case {
      const char* url;
      ZQUINT32 version;
      const char* action;
      bool keepAlive;
      ZQSIZE length;
      const char* bytes;
   } cases[] = {
      { "http://server/services/calc", 0, nullptr, false, 120,
        "POST /services/calc HTTP/1.1\r\nHost: server\r\n"
        "Content-Type: text/xml; charset=utf-8\r\nContent-Length: 120\r\n"
        "Connection: close\r\n\r\n" },
      { "http://server:8080/calc", 0, "urn:add", true, 7,
        "POST /calc HTTP/1.1\r\nHost: server:8080\r\n"
        "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: urn:add\r\n"
        "Content-Length: 7\r\nConnection: keep-alive\r\n\r\n" },
      { "http://server/calc", 1, "urn:add", false, 120,
        "POST /calc HTTP/1.1\r\nHost: server\r\n"
        "Content-Type: application/soap+xml; charset=utf-8; action=\"urn:add\"\r\n"
        "Content-Length: 120\r\nConnection: close\r\n\r\n" },
      { "server", 1, nullptr, false, 0,
        "POST / HTTP/1.1\r\nHost: server\r\n"
        "Content-Type: application/soap+xml; charset=utf-8\r\n"
        "Connection: close\r\n\r\n" },
      { "h:80/%d%s", 2, "\"quoted\"", false, 1,
        "POST /%d%s HTTP/1.1\r\nHost: h\r\n"
        "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"quoted\"\r\n"
        "Content-Length: 1\r\nConnection: close\r\n\r\n" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(c.bytes, postBytes(c.url, c.version, c.action, c.keepAlive, c.length))
         << c.url << " v" << c.version;

   // A path longer than the line buffer is sent whole.
   std::string path(400, 'p');
   // Length 0 is used here as well, and just the first line is compared: substr stops one past the
   // first line feed, so the expected text includes the CR LF pair.
   std::string out = postBytes(("h/" + path).c_str(), 0, nullptr, false, 0);
   EXPECT_EQ("POST /" + path + " HTTP/1.1\r\n", out.substr(0, out.find('\n') + 1));
}

TEST(SoapRequest, HeaderLinesAreTraced)
{
   Context c;
   ZQCTXT* p = c.get();
   ZQRTSoapConn conn;
   ASSERT_EQ(0, rtxSoapInitConn(&conn, p, 0, "h/a%sb"));
   ASSERT_EQ(0, rtxStreamMemoryCreateWriter(p, 0, 0));
   // Tracing is switched on after the set-up calls, and the capture spans the two posting calls,
   // so the expected text holds header lines and nothing else.
   rtxSetDiag(p, TRUE);
   std::string trace;
   {
      StdoutCapture out;
      EXPECT_EQ(0, rtxHttpPost(&conn, 3));
      EXPECT_EQ(0, rtxHttpPostHdr(&conn, "X-Only", nullptr));
      trace = out.take();
   }
   // The trace ends its lines with a bare line feed where the wire has CR LF. A header with a null
   // value appears as its name alone, with no colon, and "%s" in the path is again printed as it
   // stands.
   EXPECT_EQ("POST /a%sb HTTP/1.1\nHost: h\nContent-Type: text/xml; charset=utf-8\n"
             "Content-Length: 3\nConnection: close\n\nX-Only\n",
             trace);
   rtxStreamClose(p);
}

TEST(SoapHeaders, TagCmp)
{
   // A leading '*' has to try later starting points when a match breaks off. For "abcabd" against
   // "*abd", "ab" fits at index 0 but 'c' does not fit 'd', so the match starts again and succeeds
   // at index 3. For "xActionAction" the first "Action" fits but text remains behind it, so the
   // second one must be found. Letter case is ignored.
   struct Case {
      const char* name;
      const char* pattern;
      bool match;
   } cases[] = {
      { "content-length", "Content-Length", true },
      { "CONTENT-LENGTH", "Content-Length", true },
      { "Content_Length", "Content-Length", true },  // '-' matches any one
      { "Hostname", "Host", false },
      { "Hos", "Host", false },
      { "Host\"junk", "Host", true },                // a quote ends the name
      { "", "", true },
      { "x", "", false },
      { "SOAPAction", "SOAP*", true },
      { "SOAPAction", "*Action", true },
      { "xActionAction", "*Action", true },
      { "SOAPActio", "*Action", false },
      { "abcabd", "*abd", true },
      { "anything", "*", true },
   };
   for (const Case& c : cases)
      EXPECT_EQ(c.match, rtxHttpTagCmp(c.name, c.pattern) == 0)
         << c.name << " ~ " << c.pattern;
   // The two ways to differ return different values: a differing character gives the pattern's
   // character, here 'H', and a name that goes on after the pattern has ended gives 1. Callers in
   // this table test for 0 alone.
   EXPECT_EQ('H', rtxHttpTagCmp("x", "Host"));
   EXPECT_EQ(1, rtxHttpTagCmp("Hostname", "Host"));
}

TEST(SoapHeaders, ParseHdr)
{
   // The largest accepted length is 2147483646; one more is refused. 4294967296 is 2 to the power
   // 32 and would become 0 in a 32-bit counter, so it must be an error and not an empty body.
   // Blanks around a number are allowed, other trailing characters are not. A transfer coding
   // counts as chunked when the whole word matches, so "chunke" and "chunkedx" leave the flag
   // clear without being errors.
   struct Case {
      ZQUINT32 version;
      const char* name;
      const char* value;
      int stat;
      const char* url;
      ZQUINT32 length;
      bool chunked;
      const char* action;
   } cases[] = {
      { 0, "host", "example:81", 0, "http://example:81", 0, false, nullptr },
      { 0, "Content-Length", "120", 0, nullptr, 120, false, nullptr },
      { 0, "content-length", " 7 ", 0, nullptr, 7, false, nullptr },
      { 0, "Content-Length", "2147483646", 0, nullptr, 2147483646u, false, nullptr },
      { 0, "Content-Length", "2147483647", RTXERR_HTTP, nullptr, 0, false, nullptr },
      { 0, "Content-Length", "4294967296", RTXERR_HTTP, nullptr, 0, false, nullptr },
      { 0, "Content-Length", "-1", RTXERR_HTTP, nullptr, 0, false, nullptr },
      { 0, "Content-Length", "abc", RTXERR_HTTP, nullptr, 0, false, nullptr },
      { 0, "Content-Length", "", RTXERR_HTTP, nullptr, 0, false, nullptr },
      { 0, "Content-Length", "12x", RTXERR_HTTP, nullptr, 0, false, nullptr },
      { 0, "Transfer-Encoding", "chunked", 0, nullptr, 0, true, nullptr },
      { 0, "Transfer-Encoding", "gzip", 0, nullptr, 0, false, nullptr },
      { 0, "Transfer-Encoding", "Chunked \t", 0, nullptr, 0, true, nullptr },
      { 0, "Transfer-Encoding", "chunke", 0, nullptr, 0, false, nullptr },
      { 0, "Transfer-Encoding", "chunkedx", 0, nullptr, 0, false, nullptr },
      { 0, "SOAPAction", "\"urn:x\"", 0, nullptr, 0, false, "\"urn:x\"" },
      { 1, "Content-Type", "application/soap+xml; action=\"urn:y\"", 0, nullptr, 0, false,
        "action=\"urn:y\"" },
      { 0, "Content-Type", "application/soap+xml; action=\"urn:y\"", 0, nullptr, 0, false,
        nullptr },
      { 1, "Content-Type", "text/xml", 0, nullptr, 0, false, nullptr },
      { 0, "X-Other", "1", 0, nullptr, 0, false, nullptr },
   };
   for (const Case& c : cases) {
      Context ctx;
      ZQRTSoapConn conn;
      ASSERT_EQ(0, rtxSoapInitConn(&conn, ctx.get(), c.version, nullptr));
      EXPECT_EQ(c.stat, rtxHttpParseHdr(&conn, c.name, c.value)) << c.name << ": " << c.value;
      // A refusal is reported twice, as the return value and as the last error of the context, and
      // both must agree. The field checks after this also run for refused headers, which shows
      // that a bad Content-Length leaves contentLength at 0.
      if (c.stat != 0) {
         EXPECT_EQ(c.stat, rtxErrGetLastError(ctx.get()));
      }
      EXPECT_EQ(str(c.url), str(conn.url)) << c.name;
      EXPECT_EQ(c.length, conn.contentLength) << c.value;
      EXPECT_EQ(c.chunked, conn.chunked != 0) << c.value;
      EXPECT_EQ(str(c.action), str(conn.soapAction)) << c.value;
   }
}

TEST(SoapLines, CutConsumeAndEnd)
{
   // The size includes the terminator: with size 5, "abcdefghij" is stored as "abcd", "efghij" and
   // the line end are read and dropped, and the next read sees "z". With size 1 there is room for
   // the terminator only, so the call fails and consumes nothing. A 0xff byte ends the line as the
   // end of data does, but is itself consumed.
   struct Case {
      std::string in;
      int size;
      int stat;
      std::string line;
      std::string next;  // what the following read sees
   } cases[] = {
      { "abc\r\nz", 16, 0, "abc", "z" },
      { "abc\nz", 16, 0, "abc", "z" },
      { "abc\rz\n.", 16, 0, "abc", "." },          // after CR, up to the LF
      { "abcdefghij\r\nz", 5, 0, "abcd", "z" },     // cut at size - 1, rest consumed
      { "abcd\r\nz", 5, 0, "abcd", "z" },
      { "ab\xff" "z", 16, RTXERR_END_OF_FILE, "ab", "z" },
      { "\r\nz", 16, 0, "", "z" },
      { "abc", 16, RTXERR_END_OF_FILE, "abc", "" }, // the data ends in the line
      { "abcdef", 4, RTXERR_END_OF_FILE, "abc", "" },
      { "abc\n", 1, RTXERR_END_OF_FILE, "", "abc\n" },
   };
   for (const Case& c : cases) {
      MemConn m(c.in);
      char buf[32];
      // The buffer is larger than any size in the table and filled with 'x', so the byte just
      // behind the announced size can be tested: if the reader wrote its terminator one place too
      // far, that 'x' would be gone.
      memset(buf, 'x', sizeof buf);
      EXPECT_EQ(c.stat, rtxSoapRecvHttpLine(&m.conn, buf, c.size)) << c.in;
      EXPECT_EQ(c.line, std::string(buf)) << c.in;
      EXPECT_EQ('x', buf[c.size]) << c.in;
      ZQOCTET rest[8];
      int n = rtxStreamRead(m.p, rest, sizeof rest);
      // A read at the end of the data may return a negative count; it is treated as an empty
      // remainder, because converted to size_t it would become a huge string length.
      EXPECT_EQ(c.next, std::string((const char*)rest, n > 0 ? (size_t)n : 0)) << c.in;
   }
}

TEST(SoapResponse, StatusLines)
{
   // Statuses 400 and 500 succeed, since SOAP sends its faults with such replies and the caller
   // needs the body; 404 is an error. An interim 100 reply is skipped together with its headers
   // and the next reply is used. A line with no number in the status place is let through. A
   // number too large for 32 bits is held at 4294967295 in the message, so it cannot wrap round to
   // an accepted status.
   struct Case {
      std::string in;
      int stat;
      const char* errText;
      ZQUINT32 length;
   } cases[] = {
      { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", 0, nullptr, 5 },
      { "HTTP/1.1 500 Internal\r\n\r\n", 0, nullptr, 0 },
      { "HTTP/1.1 400 Bad\r\n\r\n", 0, nullptr, 0 },
      { "HTTP/1.1\r\n\r\n", 0, nullptr, 0 },                  // no blank: no status
      { "HTTP/1.1 abc\r\n\r\n", 0, nullptr, 0 },
      { "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", 0,
        nullptr, 3 },
      { "HTTP/1.1 404 Not Found\r\n\r\n", RTXERR_HTTP, "HTTP error: 404", 0 },
      { "HTTP/1.1 99999999999 X\r\n\r\n", RTXERR_HTTP, "HTTP error: 4294967295", 0 },
      { "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n", RTXERR_HTTP,
        "HTTP error: no colon here", 0 },
      { "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n", RTXERR_HTTP, "HTTP error: -4", 0 },
      { "HTTP/1.1 200 OK\r\nHost: x\r\n", RTXERR_END_OF_FILE, nullptr, 0 },
      { "", RTXERR_END_OF_FILE, nullptr, 0 },
      { "HTTP/1.1 100 Continue\r\n\r\n", RTXERR_END_OF_FILE, nullptr, 0 },
      // A line is read to its end only up to a bound.
      { "HTTP/1.1 200 OK\r\nX-Long: " + std::string(70000, 'a') + "\r\n\r\n", RTXERR_HTTP,
        "HTTP error: line too long", 0 },
   };
   for (const Case& c : cases) {
      MemConn m(c.in);
      // A reply without Content-Length has to end with length 0, as the plain 500 row expects. If
      // the reader did not clear the old value, 77 would survive and the next body read would wait
      // for bytes that never come.
      m.conn.contentLength = 77;  // left over from an earlier response
      EXPECT_EQ(c.stat, rtxSoapRecvHttp(&m.conn)) << c.in;
      if (c.stat != 0) {
         EXPECT_EQ(c.stat, rtxErrGetLastError(m.p)) << c.in;
         std::vector<std::string> mods = errorModules(m.p);
         // The first module noted in the error record must be the SOAP one, including for errors
         // that arise lower down, such as the end of the stream.
         EXPECT_EQ("rtxsrc/rtxSOAP", mods.empty() ? "" : mods.front()) << c.in;
      }
      if (c.errText) {
         const ZQRTErrInfo* e = lastError(m.p);
         ASSERT_NE(nullptr, e);
         char buf[200];
         rtxErrFmtMsg(const_cast<ZQRTErrInfo*>(e), buf, sizeof buf);
         // Searches inside the formatted text instead of comparing it whole, since the message may
         // carry more than the part under test.
         EXPECT_NE(std::string::npos, std::string(buf).find(c.errText)) << buf;
      }
      if (c.stat == 0) {
         EXPECT_EQ(c.length, m.conn.contentLength) << c.in;
      }
   }
}

// Headers without end: the reader stops after a bound instead of keeping
// every copy.
TEST(SoapResponse, EndlessHeadersAreCutOff)
{
   std::string in = "HTTP/1.1 200 OK\r\n";
   // Every line is short and valid and the block is properly closed, so no check on a single line
   // can fail here. The error can come only from a limit on the header block as a whole.
   for (int i = 0; i < 1500; i++) in += "SOAPAction: a\r\n";
   in += "\r\n";
   MemConn m(in);
   EXPECT_EQ(RTXERR_HTTP, rtxSoapRecvHttp(&m.conn));
}

TEST(SoapBody, PlainAndChunked)
{
   // Chunk sizes are hexadecimal in either case, with blanks around them and an extension after
   // ';' ignored. The limit holds for the sum too: 5 plus 7FFFFFFA is 7FFFFFFF, the value that is
   // also refused as a single size. Data that stops inside a chunk is an end-of-file error, but
   // data that stops where the next size line should stand is an HTTP error, as the final 0 chunk
   // is missing.
   struct Case {
      std::string head, body;
      int stat;
      std::string content;  // "(null)" for no storage
      ZQUINT32 length;
   } cases[] = {
      { "Content-Length: 5", "hello", 0, "hello", 5 },
      { "Content-Length: 0", "", 0, "(null)", 0 },
      { "Content-Length: 9", "short", RTXERR_END_OF_FILE, "(null)", 9 },
      { "Transfer-Encoding: chunked", "5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n", 0, "abcdefgh", 8 },
      { "Transfer-Encoding: chunked", "5;ext=1\r\nabcde\r\n0\r\n", 0, "abcde", 5 },
      { "Transfer-Encoding: chunked", " A \r\n0123456789\r\n0\r\n", 0, "0123456789", 10 },
      { "Transfer-Encoding: chunked", "a\r\n0123456789\r\n0\r\n", 0, "0123456789", 10 },
      { "Transfer-Encoding: chunked", "0\r\n\r\n", 0, "(null)", 0 },
      { "Transfer-Encoding: chunked", "zz\r\n", RTXERR_INVALID_HEX, "(null)", 0 },
      { "Transfer-Encoding: chunked", "\r\n", RTXERR_INVALID_HEX, "(null)", 0 },
      { "Transfer-Encoding: chunked", "-5\r\n", RTXERR_INVALID_HEX, "(null)", 0 },
      { "Transfer-Encoding: chunked", "FFFFFFFFF\r\n", RTXERR_INVALID_HEX, "(null)", 0 },
      { "Transfer-Encoding: chunked", "7FFFFFFF\r\n", RTXERR_INVALID_HEX, "(null)", 0 },
      // Announced large, then the data stops: nothing near the size is taken.
      { "Transfer-Encoding: chunked", "7FFFFFF0\r\nabc", RTXERR_END_OF_FILE, "(null)", 0 },
      { "Transfer-Encoding: chunked", "5\r\nabcde\r\n", RTXERR_HTTP, "(null)", 0 },
      { "Transfer-Encoding: chunked", "5\r\nab", RTXERR_END_OF_FILE, "(null)", 0 },
      { "Transfer-Encoding: chunked", "5\r\nabcde\r\n7FFFFFFA\r\n", RTXERR_INVALID_HEX,
        "(null)", 0 },
   };
   for (const Case& c : cases) {
      MemConn m("HTTP/1.1 200 OK\r\n" + c.head + "\r\n\r\n" + c.body);
      ASSERT_EQ(0, rtxSoapRecvHttp(&m.conn)) << c.head;
      // A null pointer here asks the reader to provide the storage. After a failure it must still
      // be null, so a caller cannot mistake part of a body for all of it.
      ZQUTF8CHAR* content = nullptr;
      EXPECT_EQ(c.stat, rtxSoapRecvHttpContent(&m.conn, &content)) << c.body;
      EXPECT_EQ(c.content, body(content)) << c.body;
      if (c.stat == 0) {
         // For a chunked body contentLength is filled in afterwards with the sum of the chunks, 5
         // + 3 = 8 in the first such row. The chunked flag is cleared at the same time, so that
         // the next message on the connection starts without it.
         EXPECT_EQ(c.length, m.conn.contentLength) << c.body;
         EXPECT_EQ(0, m.conn.chunked);
      }
      else {
         EXPECT_EQ(c.stat, rtxErrGetLastError(m.p)) << c.body;
      }
   }
}

// Two responses on one kept-alive connection, the first chunked: the empty
// line that closes its body stands before the next status line.
TEST(SoapBody, ResponseAfterChunkedBody)
{
   // The body reader stops after the "0" line, which leaves one CR LF in the stream. The second
   // header read meets that empty line first and must pass over it; taken for a status line, it
   // would end the headers at once and "two" would never be read as a body.
   MemConn m("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n"
             "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo");
   for (const char* want : { "ok", "two" }) {
      ASSERT_EQ(0, rtxSoapRecvHttp(&m.conn)) << want;
      ZQUTF8CHAR* content = nullptr;
      EXPECT_EQ(0, rtxSoapRecvHttpContent(&m.conn, &content)) << want;
      EXPECT_EQ(want, body(content));
   }
   // Passing over the empty line must not leave an error record behind, even one that no return
   // value shows.
   EXPECT_EQ(0u, rtxErrGetErrorCnt(m.p));
}

TEST(SoapBody, CallerStorageAndNoStorage)
{
   {
      MemConn m("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbodyEXTRA");
      ASSERT_EQ(0, rtxSoapRecvHttp(&m.conn));
      // With a plain body, a null argument returns 0 and leaves the bytes in the stream, so the
      // second call below still gets the whole body.
      EXPECT_EQ(0, rtxSoapRecvHttpContent(&m.conn, nullptr));  // reads nothing
      // Five bytes are just enough for four characters and the terminator. Filling them with 'x'
      // proves that the reader writes the terminator itself, since body() relies on finding it.
      ZQUTF8CHAR mine[5] = { 'x', 'x', 'x', 'x', 'x' };
      // A pointer that is not null means that the caller supplies the storage; it must come back
      // unchanged and be filled in place. Content-Length is 4, so "EXTRA" stays unread.
      ZQUTF8CHAR* content = mine;
      EXPECT_EQ(0, rtxSoapRecvHttpContent(&m.conn, &content));
      EXPECT_EQ(mine, content);
      EXPECT_EQ("body", body(content));
   }
   MemConn m("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n");
   ASSERT_EQ(0, rtxSoapRecvHttp(&m.conn));
   // The length of a chunked body is unknown until it has been read, and with no place to put it
   // the call is refused instead of returning 0 as it does for a plain body.
   EXPECT_EQ(RTXERR_NOT_SUPPORTED, rtxSoapRecvHttpContent(&m.conn, nullptr));
}

// A large plain body arrives whole through pieces and storage growth.
TEST(SoapBody, LargePlainBody)
{
   std::string data = patternBytes(300000, 4);
   // Zero bytes are replaced by 1, so the text has none of its own and a zero can only be the
   // terminator checked at index 300000. The storage therefore holds one byte more than
   // Content-Length says.
   for (char& ch : data)
      if (ch == 0) ch = 1;
   MemConn m("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + data);
   ASSERT_EQ(0, rtxSoapRecvHttp(&m.conn));
   ZQUTF8CHAR* content = nullptr;
   ASSERT_EQ(0, rtxSoapRecvHttpContent(&m.conn, &content));
   // Compared inside EXPECT_TRUE so that a failure does not print two strings of 300000 bytes.
   EXPECT_TRUE(std::string((const char*)content, 300000) == data);
   EXPECT_EQ(0, content[300000]);
}

// ---- exchanges over loopback sockets ------------------------------------------

namespace {

// The peers below read until "</env:Envelope>" to know that the request is complete, so this
// closing tag has to stay the last thing in the message.
const char kEnvelope[] =
   "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/"
   "soap-envelope\"><env:Body><echo>hi</echo></env:Body></env:Envelope>";

/* A client connection to the listener on 127.0.0.1. */
struct Client {
   Context c;
   ZQCTXT* p = c.get();
   ZQRTSoapConn conn;
   Client(unsigned short port, ZQUINT32 version, const char* path = "services/calc")
   {
      std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + path;
      EXPECT_EQ(0, rtxSoapInitConn(&conn, p, version, url.c_str()));
   }
   ~Client()
   {
      if (p->pStream) rtxStreamClose(p);
   }
};

} // namespace

TEST(SoapExchange, RequestBytesAndChunkedResponse)
{
   Listener l;
   std::string request;
   // The lambda runs beside the test and writes to request, so request is declared before the peer
   // and read only after join(). Reading it sooner would race with the peer.
   Peer peer(l, [&](int fd) {
      request = recvUntil(fd, "</env:Envelope>");
      sendAll(fd, "HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\n");
      sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
      sendAll(fd, "5\r\nabcde\r\n");
      // The pause makes it likely that the two chunks arrive in separate receives, so the reader
      // has to carry on in the middle of a body.
      usleep(1000);
      sendAll(fd, "3\r\nfgh\r\n0\r\n\r\n");
   });
   Client cl(l.port, 1);
   cl.conn.soapAction = "urn:echo";
   ASSERT_EQ(0, rtxSoapConnect(&cl.conn));
   EXPECT_EQ(RTXSTREAM_SOCKET, cl.p->pStream->kind);
   EXPECT_EQ(0x4003, cl.p->pStream->flags);
   ASSERT_EQ(0, rtxSoapSendHttp(&cl.conn, (const ZQUTF8CHAR*)kEnvelope));
   ASSERT_EQ(0, rtxSoapRecvHttp(&cl.conn));
   ZQUTF8CHAR* content = nullptr;
   ASSERT_EQ(0, rtxSoapRecvHttpContent(&cl.conn, &content));
   EXPECT_EQ("abcdefgh", body(content));
   EXPECT_EQ(8u, cl.conn.contentLength);
   peer.join();
   std::string host = "127.0.0.1:" + std::to_string(l.port);
   EXPECT_EQ("POST /services/calc HTTP/1.1\r\nHost: " + host +
             "\r\nContent-Type: application/soap+xml; charset=utf-8; action=\"urn:echo\"\r\n"
             "Content-Length: " + std::to_string(strlen(kEnvelope)) +
             "\r\nConnection: close\r\n\r\n" + kEnvelope,
             request);
}

// The message may lie in the context's own buffer (encoded there): the
// headers written before it must not overwrite it, and the buffer is the
// caller's again afterwards.
TEST(SoapExchange, MessageInsideTheContextBuffer)
{
   // Short and longer than the local buffer that serves while sending.
   for (size_t fill : { (size_t)0, (size_t)3000 }) {
      Listener l;
      std::string msg = std::string(kEnvelope).insert(strlen("<?xml version=\"1.0\"?>"),
                                                      std::string(fill, ' '));
      std::string request;
      Peer peer(l, [&](int fd) { request = recvUntil(fd, "</env:Envelope>"); });
      Client cl(l.port, 0);
      ASSERT_EQ(0, rtxSoapConnect(&cl.conn));
      // The buffer must hold the message and its terminator; the longer one is the envelope plus
      // 3000 blanks, which fits in 4096 bytes. The blanks go behind the XML declaration, because
      // nothing may stand before it.
      static ZQOCTET msgBuf[4096];
      memcpy(msgBuf, msg.c_str(), msg.size() + 1);
      ASSERT_EQ(0, rtxInitContextBuffer(cl.p, msgBuf, sizeof msgBuf));
      // A copy of the buffer's pointer, size and index, taken just before sending. Sending may
      // borrow the context's buffer for the headers, and the comparisons after it require all
      // three to be back, and the stream flag for using that buffer to be clear.
      ZQRTBuffer before = cl.p->buffer;
      ASSERT_EQ(0, rtxSoapSendHttp(&cl.conn, msgBuf));
      peer.join();
      EXPECT_EQ(before.data, cl.p->buffer.data);
      EXPECT_EQ(before.size, cl.p->buffer.size);
      EXPECT_EQ(before.byteIndex, cl.p->buffer.byteIndex);
      EXPECT_EQ(0, cl.p->pStream->flags & RTXSTRMF_USECTXTBUF);
      size_t at = request.find("\r\n\r\n");
      ASSERT_NE(std::string::npos, at);
      // The message is compared with whatever follows the first empty line of the request. If a
      // header had been written over the buffer, the start of the body would differ here although
      // the headers looked right.
      EXPECT_TRUE(msg == request.substr(at + 4)) << fill;
      EXPECT_EQ(0u, request.find("POST /services/calc HTTP/1.1\r\n"));
      EXPECT_NE(std::string::npos,
                request.find("Content-Length: " + std::to_string(msg.size()) + "\r\n"));
   }
}

TEST(SoapExchange, ErrorStatusAndPeerFailures)
{
   // A peer that closes its socket early gives RTXERR_READ, where a memory stream that runs out
   // gives RTXERR_END_OF_FILE. bodyStat has a meaning only where headStat is 0, because the body
   // is not read after a failed header read.
   struct Case {
      const char* what;
      std::string reply;
      int headStat, bodyStat;
   } cases[] = {
      { "404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", RTXERR_HTTP, 0 },
      { "closes mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n1234", 0,
        RTXERR_READ },
      { "closes mid-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc", 0,
        RTXERR_READ },
      { "closes in the headers", "HTTP/1.1 200 OK\r\nContent-Le", RTXERR_READ, 0 },
      { "bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n", 0,
        RTXERR_INVALID_HEX },
   };
   for (const auto& c : cases) {
      Listener l;
      Peer peer(l, [&](int fd) {
         // The whole request is taken in before the answer. A socket closed with unread data can
         // reset the connection, and the client might then lose the reply that the case is about.
         recvUntil(fd, "</env:Envelope>");
         sendAll(fd, c.reply);
      });
      Client cl(l.port, 0);
      ASSERT_EQ(0, rtxSoapConnect(&cl.conn)) << c.what;
      ASSERT_EQ(0, rtxSoapSendHttp(&cl.conn, (const ZQUTF8CHAR*)kEnvelope)) << c.what;
      EXPECT_EQ(c.headStat, rtxSoapRecvHttp(&cl.conn)) << c.what;
      if (c.headStat == RTXERR_HTTP) {
         const ZQRTErrInfo* e = lastError(cl.p);
         ASSERT_NE(nullptr, e);
         // The status code is kept as the one text parameter of the error record, so a caller can
         // get at it without picking the message apart.
         ASSERT_EQ(1, e->parmcnt);
         EXPECT_STREQ("404", (const char*)e->parms[0]);
      }
      if (c.headStat == 0) {
         ZQUTF8CHAR* content = nullptr;
         EXPECT_EQ(c.bodyStat, rtxSoapRecvHttpContent(&cl.conn, &content)) << c.what;
      }
      peer.join();
   }
}

/* rtxSoapConnect with the trace on: its status and what it traced. */
static int connectTraced(Client& cl, std::string& trace)
{
   rtxSetDiag(cl.p, TRUE);
   StdoutCapture out;
   int stat = rtxSoapConnect(&cl.conn);
   trace = out.take();
   return stat;
}

TEST(SoapExchange, ConnectFailuresAndTimeout)
{
   std::string trace;
   {
      Client cl(closedPort(), 0);
      int stat = connectTraced(cl, trace);
      EXPECT_GT(0, stat);
      EXPECT_EQ(stat, rtxErrGetLastError(cl.p));
      EXPECT_EQ(0u, trace.find("Connecting to 127.0.0.1:"));
      EXPECT_NE(std::string::npos,
                trace.find("..\nConnection failed, error code is " + std::to_string(stat) + "\n"));
      EXPECT_NE(RTXSTREAM_SOCKET, cl.p->pStream->kind);  // nothing attached
      // After a failed connect no stream has taken over the socket, and the destructor of Client
      // closes only the stream, so the descriptor has to be closed here.
      close(cl.conn.socket);
   }
   // A listener that lets the handshake hang: each of the three attempts
   // waits the record's time-out (here 1 s instead of 15) for the same
   // pending connect, and the time-out is what is reported.
   Listener full(0);
   // This connection is never accepted and keeps the listener's queue full for as long as it
   // lives, so it must stay open while the second client tries to connect.
   Client first(full.port, 0);
   ASSERT_EQ(0, rtxSoapConnect(&first.conn));
   Client cl(full.port, 0);
   cl.conn.connectTimeout = 1;
   EXPECT_EQ(-1, connectTraced(cl, trace));
   EXPECT_NE(std::string::npos, trace.find("\nConnection failed, error code is -1\n"));
   close(cl.conn.socket);
}

// The server side: accept, read the request's headers and body with the
// same readers, answer through the header writer.
TEST(SoapExchange, ServerSide)
{
   ZQRTSOCKET lsock;
   ASSERT_EQ(0, rtxSocketCreate(&lsock));
   // Port 0 lets the system choose a free port; getsockname below finds out which one, and the
   // client connects to that address.
   ASSERT_EQ(0, rtxSocketBind(lsock, 0x7F000001u, 0));
   ASSERT_EQ(0, rtxSocketListen(lsock, 2));
   struct sockaddr_in sa;
   socklen_t n = sizeof sa;
   getsockname(lsock, (struct sockaddr*)&sa, &n);

   std::string reply;
   // The socket is already listening, so the client can connect before the server side accepts. sa
   // and reply are captured by reference and must outlive the thread, and reply is read only after
   // join().
   std::thread client([&] {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      struct timeval tv = { 5, 0 };
      // Limits each receive to 5 seconds. If the server side failed to answer, recvAll would
      // otherwise wait for ever and join() with it.
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      if (connect(fd, (struct sockaddr*)&sa, sizeof sa) == 0) {
         sendAll(fd, "POST /svc HTTP/1.1\r\nHost: example:8080\r\nSOAPAction: urn:a\r\n"
                     "Content-Length: 5\r\n\r\nhello");
         reply = recvAll(fd);
      }
      close(fd);
   });

   Context c;
   ZQCTXT* p = c.get();
   ZQRTSoapConn conn;
   ASSERT_EQ(0, rtxSoapInitConn(&conn, p, 0, nullptr));
   rtxSetDiag(p, TRUE);
   std::string trace;
   {
      StdoutCapture out;
      EXPECT_EQ(0, rtxSoapAcceptConn(lsock, &conn));
      trace = out.take();
   }
   rtxSetDiag(p, FALSE);
   EXPECT_EQ(0u, trace.find("Connection established to 127.0.0.1:")) << trace;
   // The reader for replies also takes a request. The word after the first blank of "POST /svc
   // HTTP/1.1" is no number, so it is let through like the status "abc" in the status line table,
   // and the headers follow as usual.
   EXPECT_EQ(0, rtxSoapRecvHttp(&conn));
   EXPECT_STREQ("http://example:8080", conn.url);
   EXPECT_STREQ("urn:a", conn.soapAction);
   ZQUTF8CHAR* content = nullptr;
   EXPECT_EQ(0, rtxSoapRecvHttpContent(&conn, &content));
   EXPECT_EQ("hello", body(content));
   // The header writer covers three forms: a name with a null value writes the line as it is, here
   // the status line; a name and a value write "name: value"; two nulls write the empty line that
   // ends the headers.
   EXPECT_EQ(0, rtxHttpPostHdr(&conn, "HTTP/1.1 200 OK", nullptr));
   EXPECT_EQ(0, rtxHttpPostHdr(&conn, "Content-Length", "2"));
   EXPECT_EQ(0, rtxHttpPostHdr(&conn, nullptr, nullptr));
   EXPECT_EQ(0, rtxCopyAsciiText(p, "ok"));
   // This has to come before the join: the client reads until the connection ends, so with the
   // stream still open both sides would wait until its receive time-out.
   EXPECT_EQ(0, rtxStreamClose(p));  // flushes, closes the socket
   client.join();
   EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", reply);
   rtxSocketClose(lsock);
}

// One context, several requests over successive connections, the heap
// reset between them.
TEST(SoapExchange, OneContextManyMessages)
{
   Context c;
   ZQCTXT* p = c.get();
   for (int i = 0; i < 3; i++) {
      Listener l;
      // The chunked reply stands between two plain ones, so the context goes through both changes,
      // plain to chunked and back, with a heap reset at each.
      std::string reply = i == 1 ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "2\r\nok\r\n0\r\n\r\n"
                                 : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
      Peer peer(l, [&](int fd) {
         recvUntil(fd, "</env:Envelope>");
         sendAll(fd, reply);
      });
      ZQRTSoapConn conn;
      std::string url = "http://127.0.0.1:" + std::to_string(l.port) + "/x";
      ASSERT_EQ(0, rtxSoapInitConn(&conn, p, 0, url.c_str()));
      ASSERT_EQ(0, rtxSoapConnect(&conn));
      ASSERT_EQ(0, rtxSoapSendHttp(&conn, (const ZQUTF8CHAR*)kEnvelope));
      ASSERT_EQ(0, rtxSoapRecvHttp(&conn));
      ZQUTF8CHAR* content = nullptr;
      ASSERT_EQ(0, rtxSoapRecvHttpContent(&conn, &content));
      EXPECT_EQ("ok", body(content)) << i;
      EXPECT_EQ(0, rtxStreamClose(p));
      peer.join();
      // The stream is closed before the reset and the record is set up again in the next round.
      // After this call nothing allocated in this round, content included, may be used.
      rtxMemReset(p);
   }
   EXPECT_EQ(0u, rtxErrGetErrorCnt(p));
}

// A header line far longer than the line buffer, over a socket: it is cut,
// its rest consumed, and the headers after it still apply.
TEST(SoapExchange, LongHeaderLineFromPeer)
{
   Listener l;
   Peer peer(l, [&](int fd) {
      recvUntil(fd, "</env:Envelope>");
      sendAll(fd, "HTTP/1.1 200 OK\r\nX-Long: " + std::string(5000, 'a') +
                     "\r\nContent-Length: 2\r\n\r\nok");
   });
   Client cl(l.port, 0);
   ASSERT_EQ(0, rtxSoapConnect(&cl.conn));
   ASSERT_EQ(0, rtxSoapSendHttp(&cl.conn, (const ZQUTF8CHAR*)kEnvelope));
   // Switched on after the request has gone out, so the trace holds received lines only.
   rtxSetDiag(cl.p, TRUE);
   std::string trace;
   int stat;
   {
      StdoutCapture out;
      stat = rtxSoapRecvHttp(&cl.conn);
      trace = out.take();
   }
   // The kept part is 1023 bytes: 8 for "X-Long: " and 1015 of the 5000 letters. The cut does no
   // harm because this header is not used; a Content-Length line that is too long is refused, as
   // the "long-length" case further down shows.
   EXPECT_EQ(0, stat);
   EXPECT_EQ(2u, cl.conn.contentLength);
   // Every line is echoed; the long one as far as it was kept (1023 bytes).
   EXPECT_EQ("HTTP/1.1 200 OK\nX-Long: " + std::string(1023 - 8, 'a') +
             "\nContent-Length: 2\n\n", trace);
   rtxSetDiag(cl.p, FALSE);
   ZQUTF8CHAR* content = nullptr;
   EXPECT_EQ(0, rtxSoapRecvHttpContent(&cl.conn, &content));
   EXPECT_EQ("ok", body(content));
   peer.join();
}

// ---- requests that say only what the caller meant --------------------------------

TEST(SoapRequest, UrlWithControlsOrBlanksIsRefused)
{
   const char* urls[] = {
      "http://127.0.0.1:8080/svc HTTP/1.1\r\nX-Evil: 1\r\nY:",
      "http://h/a b",
      "http://h\tx/p",
      "http://h\n/p",
      "http://h:80\r\n/p",
      "http://h/p\x7f",
      "http://h/p\x01",
   };
   for (const char* url : urls) {
      Context ctx;
      ZQRTSoapConn conn;
      EXPECT_EQ(RTXERR_INVALID_CHAR, rtxSoapInitConn(&conn, ctx.get(), 0, url)) << url;
      EXPECT_EQ(RTXERR_INVALID_CHAR, rtxErrGetLastError(ctx.get()));
      // The record was not initialised before the call, so these nulls were written by the refused
      // call itself. It leaves no half-split host or path behind.
      EXPECT_EQ(nullptr, conn.host);
      EXPECT_EQ(nullptr, conn.path);
   }
   // Characters that only look unusual stay allowed.
   Context ctx;
   ZQRTSoapConn conn;
   // Only blanks and control characters are refused. Bytes above 0x7f, here one UTF-8 letter, as
   // well as brackets and percent escapes pass through unchanged.
   EXPECT_EQ(0, rtxSoapInitConn(&conn, ctx.get(), 0, "http://h/a%20b?q=\xc3\xa9&r=[1]"));
   EXPECT_EQ("a%20b?q=\xc3\xa9&r=[1]", str(conn.path));
}

// A header name or value, or a text of the record that becomes one, with a
// control character: refused, and not one byte written.
TEST(SoapRequest, HeaderFieldsWithControlsAreRefused)
{
   struct Case {
      const char* name;
      const char* value;
   } bad[] = {
      { "X-A", "urn:a\r\nX-Injected: yes" },
      { "X-A", "a\nb" },
      { "X-A", "a\rb" },
      { "X-A", "a\x01" },
      { "X-A", "a\x7f" },
      { "X-A\r\nX-B", "1" },
      { "POST / HTTP/1.1\r\nX-B: 1", nullptr },
   };
   for (const Case& c : bad) {
      MemWriter w;
      EXPECT_EQ(RTXERR_INVALID_CHAR, rtxHttpPostHdr(&w.conn, c.name, c.value)) << c.name;
      EXPECT_EQ(RTXERR_INVALID_CHAR, rtxErrGetLastError(w.p));
      EXPECT_EQ("", w.bytes()) << c.name;
   }
   MemWriter w;
   // A tab is the exception among the control characters: it is allowed inside a header value,
   // though a URL with one is refused.
   EXPECT_EQ(0, rtxHttpPostHdr(&w.conn, "X-Tab", "a\tb"));
   EXPECT_EQ("X-Tab: a\tb\r\n", w.bytes());

   // rtxHttpPost checks every text before its first line.
   struct Field {
      const char* path;
      const char* host;
      const char* action;
   } fields[] = {
      { "svc HTTP/1.1\r\nX-Evil: 1", "h", nullptr },
      { "a b", "h", nullptr },
      { "svc", "h\r\nX-Evil: 1", nullptr },
      { "svc", "h", "urn:a\r\nX-Injected: yes" },
   };
   // Both versions are run because the action travels in a different header in each, SOAPAction
   // for 0 and Content-Type for 1, and either way it has to be checked before the first line is
   // written.
   for (ZQUINT32 version : { 0u, 1u }) {
      for (const Field& f : fields) {
         MemWriter w(version);
         // Setting the fields directly goes round the URL check made at initialisation, so the
         // refusal must come from rtxHttpPost itself.
         w.conn.path = const_cast<char*>(f.path);
         w.conn.host = const_cast<char*>(f.host);
         w.conn.soapAction = f.action;
         EXPECT_EQ(RTXERR_INVALID_CHAR, rtxHttpPost(&w.conn, 10)) << f.path << " " << f.host;
         EXPECT_EQ("", w.bytes()) << f.path;
      }
   }
}

// Over a socket: the refused request leaves nothing on the wire, and the
// peer sees the connection end without a byte.
TEST(SoapExchange, InjectedActionSendsNothing)
{
   Listener l;
   // The starting text tells a peer that never ran from one that received nothing; with an empty
   // string both would pass the last check.
   std::string got = "(not run)";
   Peer peer(l, [&](int fd) { got = recvAll(fd); });
   Client cl(l.port, 0);
   cl.conn.soapAction = "urn:a\r\nX-Injected: yes";
   ASSERT_EQ(0, rtxSoapConnect(&cl.conn));
   EXPECT_EQ(RTXERR_INVALID_CHAR, rtxSoapSendHttp(&cl.conn, (const ZQUTF8CHAR*)kEnvelope));
   // The peer reads until the connection ends, so the stream must be closed before the join, or
   // the test would hang.
   EXPECT_EQ(0, rtxStreamClose(cl.p));
   peer.join();
   EXPECT_EQ("", got);
}

// ---- the receive path against a real HTTP peer (python3, 127.0.0.1) -------------

namespace {

/* One exchange with the scripted peer: posts the envelope to /name. */
struct PeerExchange : Client {
   // The base class builds the URL with the name as its path, and the peer chooses its reply by
   // that path. When the constructor returns the request has been sent, and the test has only the
   // reply left to read.
   PeerExchange(unsigned short port, const char* name, ZQUINT32 version = 0)
      : Client(port, version, name)
   {
      EXPECT_EQ(0, rtxSoapConnect(&conn)) << name;
      EXPECT_EQ(0, rtxSoapSendHttp(&conn, (const ZQUTF8CHAR*)kEnvelope)) << name;
   }
   std::string errText()
   {
      const ZQRTErrInfo* e = lastError(p);
      if (e == nullptr) return "";
      char buf[300];
      rtxErrFmtMsg(const_cast<ZQRTErrInfo*>(e), buf, sizeof buf);
      return buf;
   }
};

class SoapPeer : public ::testing::Test {
protected:
   // One peer process serves the whole suite, as starting an interpreter for every test would be
   // slow. Each case opens its own connection to it.
   static void SetUpTestSuite() { peer_ = new ScriptPeer(); }
   static void TearDownTestSuite()
   {
      delete peer_;
      peer_ = nullptr;
   }
   void SetUp() override
   {
      // Port 0 means that the peer is not running. The tests are then skipped, not failed, so that
      // a machine without python3 can still run the rest.
      if (peer_->port == 0) GTEST_SKIP() << "the scripted HTTP peer (python3) did not start";
   }
   unsigned short port() const { return peer_->port; }
   static ScriptPeer* peer_;
};
ScriptPeer* SoapPeer::peer_ = nullptr;

} // namespace

// Each reply is read whole or refused; a value cut short is never used.
TEST_F(SoapPeer, RepliesReadWholeOrRefused)
{
   // With a header error the content and length columns are not looked at, and the length is
   // compared only after a body that was read successfully. Length 8 for "helloabc" is again the
   // sum of the chunks.
   struct Case {
      const char* name;
      int headStat, bodyStat;
      const char* content;  // "(null)" for no storage
      ZQUINT32 length;
      const char* errText;  // part of the last record's text, or null
   } cases[] = {
      { "length", 0, 0, "0123456789", 10, nullptr },
      { "chunked", 0, 0, "helloabc", 8, nullptr },
      { "zeros-chunk", 0, 0, "helloabc", 8, nullptr },
      { "zeros-length", 0, 0, "0123456789", 10, nullptr },
      { "blanks-te", 0, 0, "abc", 3, nullptr },
      { "zero-length", 0, 0, "(null)", 0, nullptr },
      { "long-length", RTXERR_HTTP, 0, "", 0, "HTTP error: header line too long" },
      { "long-chunk", 0, RTXERR_HTTP, "(null)", 0, "HTTP error: chunk size line too long" },
      { "long-status", RTXERR_HTTP, 0, "", 0, "HTTP error: status line too long" },
      { "length-overflow", RTXERR_HTTP, 0, "", 0, "HTTP error: 99999999999" },
      { "length-negative", RTXERR_HTTP, 0, "", 0, "HTTP error: -5" },
      { "length-text", RTXERR_HTTP, 0, "", 0, "HTTP error: 1x" },
      { "length-short", 0, RTXERR_READ, "(null)", 0, nullptr },
      { "chunk-overflow", 0, RTXERR_INVALID_HEX, "(null)", 0, nullptr },
      { "chunk-negative", 0, RTXERR_INVALID_HEX, "(null)", 0, nullptr },
      { "chunk-text", 0, RTXERR_INVALID_HEX, "(null)", 0, nullptr },
      { "chunk-no-crlf", 0, RTXERR_HTTP, "(null)", 0,
        "HTTP error: chunk data longer than its size" },
      { "chunk-short", 0, RTXERR_READ, "(null)", 0, nullptr },
   };
   for (const Case& c : cases) {
      PeerExchange x(port(), c.name);
      EXPECT_EQ(c.headStat, rtxSoapRecvHttp(&x.conn)) << c.name;
      if (c.headStat == 0) {
         ZQUTF8CHAR* content = nullptr;
         EXPECT_EQ(c.bodyStat, rtxSoapRecvHttpContent(&x.conn, &content)) << c.name;
         EXPECT_EQ(c.content, body(content)) << c.name;
         if (c.bodyStat == 0) {
            EXPECT_EQ(c.length, x.conn.contentLength) << c.name;
         }
      }
      if (c.headStat != 0 || c.bodyStat != 0) {
         EXPECT_EQ(c.headStat != 0 ? c.headStat : c.bodyStat, rtxErrGetLastError(x.p)) << c.name;
      }
      if (c.errText) {
         // Position 0 is required, so the message has to begin with the expected text and not
         // merely contain it.
         EXPECT_EQ(0u, x.errText().find(c.errText)) << c.name << ": " << x.errText();
      }
   }
}

// A peer that says nothing, or stops in the middle of a body: with a
// receive time-out the call ends with a status that says so, and the
// connection closes cleanly.  The time-out is taken up when set after the
// connection was made.
TEST_F(SoapPeer, ReceiveTimeout)
{
   struct Case {
      const char* name;
      bool inHead;
      bool timesOut;
   } cases[] = {
      { "silent", true, true },
      { "stall-length", false, true },
      { "stall-chunk", false, true },
      { "chunked", false, false },  // a peer that answers is not cut off
   };
   // Taken before the first exchange. Each case runs in an inner block, so its connection is
   // destroyed before the descriptors are counted again, and a socket left open after a time-out
   // shows up under the name of its case.
   int fds = openFds();
   for (const Case& c : cases) {
      {
         PeerExchange x(port(), c.name);
         // The constructor has already connected, so the limit can take effect only if the receive
         // calls read this field themselves.
         x.conn.recvTimeout = 1;
         int stat = rtxSoapRecvHttp(&x.conn);
         ZQUTF8CHAR* content = nullptr;
         if (!c.inHead) {
            ASSERT_EQ(0, stat) << c.name;
            stat = rtxSoapRecvHttpContent(&x.conn, &content);
         }
         if (c.timesOut) {
            EXPECT_EQ(RTXERR_HTTP, stat) << c.name;
            EXPECT_EQ(nullptr, content);
            EXPECT_EQ("HTTP error: no data received within 1 s", x.errText()) << c.name;
         }
         else {
            EXPECT_EQ(0, stat) << c.name;
            EXPECT_EQ("helloabc", body(content));
         }
         EXPECT_EQ(0, rtxStreamClose(x.p)) << c.name;
      }
      EXPECT_EQ(fds, openFds()) << c.name;
   }
}

// What the request writer sends, as Python's HTTP server understands it.
TEST_F(SoapPeer, RequestAsTheServerParsesIt)
{
   for (ZQUINT32 version : { 0u, 1u }) {
      PeerExchange x(port(), "echo", version);
      ASSERT_EQ(0, rtxSoapRecvHttp(&x.conn));
      ZQUTF8CHAR* content = nullptr;
      ASSERT_EQ(0, rtxSoapRecvHttpContent(&x.conn, &content));
      std::string type = version == 1 ? "application/soap+xml; charset=utf-8"
                                      : "text/xml; charset=utf-8";
      // The reply lists the request as the server understood it, headers in the order sent,
      // followed by the body. No action is set, so version 0 must show no SOAPAction line and
      // version 1 no action parameter.
      EXPECT_EQ("method=POST\npath=/echo\nversion=HTTP/1.1\nHost=127.0.0.1:" +
                   std::to_string(port()) + "\nContent-Type=" + type +
                   "\nContent-Length=" + std::to_string(strlen(kEnvelope)) +
                   "\nConnection=close\n" + kEnvelope,
                body(content));
   }
}
