#!/usr/bin/env python3
"""A scripted HTTP peer on 127.0.0.1 for the network suites.

Listens on an ephemeral port of 127.0.0.1 and prints that port as the first
line of its output.  Each request is parsed by Python's http.server; the
request path names the case, whose reply is sent byte for byte (or, for the
"echo" case, what the server understood of the request).  Every wait is
bounded: a stalled or silent reply waits at most HOLD seconds or until the
client closes, and the peer ends when its standard input closes (the test
ended) or after LIFETIME seconds.
"""
import http.server
import select
import sys
import threading
import time

HOLD = 10.0
LIFETIME = 120.0

OK = b"HTTP/1.1 200 OK\r\n"
CHUNKED = OK + b"Transfer-Encoding: chunked\r\n\r\n"


def length_reply(value, body):
    return OK + b"Content-Length: " + value + b"\r\n\r\n" + body


# name -> (bytes sent, then what happens: "close" or "hold")
CASES = {
    "length": (length_reply(b"10", b"0123456789"), "close"),
    "chunked": (CHUNKED + b"5\r\nhello\r\n3;x=1\r\nabc\r\n0\r\n\r\n", "close"),
    "zeros-chunk": (CHUNKED + b"5\r\nhello\r\n" + b"0" * 100 + b"3\r\nabc\r\n0\r\n\r\n",
                    "close"),
    "zeros-length": (length_reply(b"0" * 2000 + b"10", b"0123456789"), "close"),
    "blanks-te": (OK + b"Transfer-Encoding:" + b" " * 2000 + b"chunked\r\n\r\n"
                  b"3\r\nabc\r\n0\r\n\r\n", "close"),
    "zero-length": (length_reply(b"0" * 3000, b""), "close"),
    # Lines that do not fit and cannot be made to: refused.
    "long-length": (length_reply(b"1" + b"0" * 2000, b"x"), "close"),
    "long-chunk": (CHUNKED + b"3" + b" " * 100 + b"\r\nabc\r\n0\r\n\r\n", "close"),
    "long-status": (b"HTTP/1.1" + b" " * 2000 + b"404 Not Found\r\n\r\n", "close"),
    # Bad lengths and chunk sizes.
    "length-overflow": (length_reply(b"99999999999", b""), "close"),
    "length-negative": (length_reply(b"-5", b""), "close"),
    "length-text": (length_reply(b"1x", b"x"), "close"),
    "length-short": (length_reply(b"10", b"1234"), "close"),
    "chunk-overflow": (CHUNKED + b"FFFFFFFFFF\r\n", "close"),
    "chunk-negative": (CHUNKED + b"-3\r\nabc\r\n0\r\n\r\n", "close"),
    "chunk-text": (CHUNKED + b"xyz\r\n", "close"),
    "chunk-no-crlf": (CHUNKED + b"3\r\nabcdef\r\n0\r\n\r\n", "close"),
    "chunk-short": (CHUNKED + b"9\r\nabc", "close"),
    # Stalls: nothing, or part of a body, then silence.
    "silent": (b"", "hold"),
    "stall-length": (length_reply(b"10", b"0123"), "hold"),
    "stall-chunk": (CHUNKED + b"5\r\nhel", "hold"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def hold(self):
        # Until the client closes (the socket turns readable at its end) or
        # HOLD seconds pass.
        end = time.monotonic() + HOLD
        while time.monotonic() < end:
            ready, _, _ = select.select([self.connection], [], [], 0.2)
            if ready:
                try:
                    if not self.connection.recv(4096):
                        return
                except OSError:
                    return

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n)
        name = self.path.lstrip("/")
        if name == "echo":
            lines = ["method=" + self.command, "path=" + self.path,
                     "version=" + self.request_version]
            lines += ["%s=%s" % (k, v) for k, v in self.headers.items()]
            text = ("\n".join(lines) + "\n").encode() + body
            self.wfile.write(length_reply(str(len(text)).encode(), text))
        else:
            reply, after = CASES.get(name, (b"HTTP/1.1 404 Not Found\r\n\r\n", "close"))
            self.wfile.write(reply)
            self.wfile.flush()
            if after == "hold":
                self.hold()
        self.close_connection = True


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    # The test holds our standard input open while it runs.
    end = time.monotonic() + LIFETIME
    while time.monotonic() < end:
        ready, _, _ = select.select([sys.stdin], [], [], 1.0)
        if ready and not sys.stdin.buffer.read1(1):
            break
    server.shutdown()


if __name__ == "__main__":
    main()
