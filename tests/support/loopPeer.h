/*
 * loopPeer.h - scripted peers on the loopback address for the network
 * suites.  Every socket here is on 127.0.0.1 and every wait is bounded:
 * accepts wait at most a few seconds and accepted sockets carry receive and
 * send time-outs, so a test that goes wrong fails instead of hanging.
 */
#ifndef LOOPPEER_H
#define LOOPPEER_H

#include <functional>
#include <string>
#include <thread>

namespace zqtest {

/* A listening TCP socket on 127.0.0.1 and an ephemeral port. */
struct Listener {
   int fd = -1;
   unsigned short port = 0;
   explicit Listener(int backlog = 4);
   ~Listener();
   Listener(const Listener&) = delete;
   Listener& operator=(const Listener&) = delete;
   /* The next connection (with time-outs set), or -1 after waitMs. */
   int acceptOne(int waitMs = 5000);
};

/* A peer on its own thread: accepts one connection on the listener and
   runs the script on it, then closes it.  join() waits for the script. */
class Peer {
public:
   using Script = std::function<void(int fd)>;
   Peer(Listener& l, Script script);
   ~Peer();
   void join();
   bool accepted() const { return accepted_; }
private:
   std::thread thread_;
   bool accepted_ = false;
};

/* The scripted HTTP peer (support/httpPeer.py) run by python3 as a child
   process on 127.0.0.1.  port is 0 when it could not be started (no
   python3, or no port line within a few seconds).  The peer ends when this
   object goes: its input is closed, and it is killed if it lingers. */
class ScriptPeer {
public:
   ScriptPeer();
   ~ScriptPeer();
   ScriptPeer(const ScriptPeer&) = delete;
   ScriptPeer& operator=(const ScriptPeer&) = delete;
   unsigned short port = 0;
private:
   int pid_ = -1;
   int in_ = -1;   /* the peer's standard input */
};

/* A connected pair of TCP sockets over loopback: a and b. */
struct TcpPair {
   int a = -1, b = -1;
   TcpPair();
   ~TcpPair();
   TcpPair(const TcpPair&) = delete;
   TcpPair& operator=(const TcpPair&) = delete;
};

/* Sends all bytes; false on failure. */
bool sendAll(int fd, const std::string& bytes);
/* Receives until n bytes came, the peer closed, or a time-out hit. */
std::string recvUpTo(int fd, size_t n);
/* Receives until the text `end` has arrived (or close / time-out). */
std::string recvUntil(int fd, const std::string& end);
/* Receives until the peer closes (or a time-out hits). */
std::string recvAll(int fd);
/* A port on 127.0.0.1 that refuses connections (nothing listens). */
unsigned short closedPort();
/* Number of open file descriptors of this process. */
int openFds();

} // namespace zqtest

#endif
