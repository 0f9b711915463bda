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
