// loopPeer.cpp - loopback listeners, scripted peers and socket pairs.
#include "loopPeer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

// Gives network tests both ends of a loopback TCP connection: a listener on a port the kernel
// picks, peers that play their part on a thread or in a child process, and a ready-connected pair.
// Accepted sockets get five-second time-outs, so the send and receive loops end with a short
// result when the other side stalls. The kernel queues connections from listen on, so a client may
// connect before the accept is reached.
static void setTimeouts(int fd)
{
   struct timeval tv;
   tv.tv_sec = 5;
   tv.tv_usec = 0;
   setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
   setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

static struct sockaddr_in loopAddr(unsigned short port)
{
   struct sockaddr_in a;
   memset(&a, 0, sizeof a);
   a.sin_family = AF_INET;
   a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   a.sin_port = htons(port);
   return a;
}

Listener::Listener(int backlog)
{
   fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   struct sockaddr_in a = loopAddr(0);
   if (fd < 0 || bind(fd, (struct sockaddr*)&a, sizeof a) != 0 || listen(fd, backlog) != 0)
      return;
   // Binding to port 0 let the kernel choose, so the real number has to be read back.
   socklen_t n = sizeof a;
   getsockname(fd, (struct sockaddr*)&a, &n);
   port = ntohs(a.sin_port);
}

Listener::~Listener()
{
   if (fd >= 0) close(fd);
}

int Listener::acceptOne(int waitMs)
{
   struct pollfd p;
   p.fd = fd;
   p.events = POLLIN;
   p.revents = 0;
   // A time-out (0) and a poll error (-1) both end as -1, without entering a blocking accept.
   if (poll(&p, 1, waitMs) != 1) return -1;
   int c = accept4(fd, 0, 0, SOCK_CLOEXEC);
   if (c >= 0) setTimeouts(c);
   return c;
}

// The thread holds the listener by reference, so the listener must outlive it; the script is
// copied.
Peer::Peer(Listener& l, Script script)
   : thread_([this, &l, script] {
        int c = l.acceptOne();
        if (c < 0) return;
        accepted_ = true;
        script(c);
        close(c);
     })
{
}

Peer::~Peer()
{
   join();
}

void Peer::join()
{
   // The check lets a test join early and the destructor join again.
   if (thread_.joinable()) thread_.join();
}

ScriptPeer::ScriptPeer()
{
   const char* python = ZQRT_TEST_PYTHON;
   const char* script = ZQRT_TEST_HTTP_PEER;
   if (*python == 0) return;
   int in[2], out[2];
   if (pipe2(in, O_CLOEXEC) != 0) return;
   if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
   }
   pid_ = fork();
   if (pid_ == 0) {
      // Copies made by dup2 lose close-on-exec, so the pipes survive execl only as descriptors 0
      // and 1.
      dup2(in[0], 0);
      dup2(out[1], 1);
      execl(python, python, script, (char*)0);
      _exit(127);
   }
   close(in[0]);
   // With the parent's write end closed, a child that dies early gives end of file instead of a
   // full wait.
   close(out[1]);
   in_ = in[1];
   // The first line is the port; a few seconds at most.
   std::string line;
   struct pollfd p;
   p.fd = out[0];
   p.events = POLLIN;
   // The line may arrive in pieces, so up to 64 reads of 16 bytes are joined.
   for (int i = 0; pid_ > 0 && i < 64 && line.find('\n') == std::string::npos; i++) {
      p.revents = 0;
      if (poll(&p, 1, 5000) != 1) break;
      char buf[16];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, (size_t)n);
   }
   close(out[0]);
   if (line.find('\n') != std::string::npos) port = (unsigned short)atoi(line.c_str());
}

ScriptPeer::~ScriptPeer()
{
   if (in_ >= 0) close(in_);
   if (pid_ <= 0) return;
   // The closed input would end it within a second or two (and does when
   // this process dies); a signal ends it now.
   kill(pid_, SIGTERM);
   // Polls 50 times, 100 ms apart, so about five seconds pass before SIGKILL.
   for (int i = 0; i < 50; i++) {
      if (waitpid(pid_, 0, WNOHANG) == pid_) return;
      usleep(100000);
   }
   kill(pid_, SIGKILL);
   waitpid(pid_, 0, 0);
}

TcpPair::TcpPair()
{
   Listener l(1);
   b = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   struct sockaddr_in addr = loopAddr(l.port);
   // The backlog completes the connection, so one thread can connect first and accept afterwards.
   if (connect(b, (struct sockaddr*)&addr, sizeof addr) != 0) return;
   setTimeouts(b);
   a = l.acceptOne();
}

TcpPair::~TcpPair()
{
   if (a >= 0) close(a);
   if (b >= 0) close(b);
}

bool sendAll(int fd, const std::string& bytes)
{
   size_t done = 0;
   while (done < bytes.size()) {
      // MSG_NOSIGNAL makes a closed peer a false result instead of a fatal SIGPIPE.
      ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += (size_t)n;
   }
   return true;
}

std::string recvUpTo(int fd, size_t n)
{
   std::string s;
   char buf[4096];
   while (s.size() < n) {
      // Never asks beyond n, so later bytes stay queued: 5000 is asked for as 4096, then 904.
      size_t want = n - s.size() < sizeof buf ? n - s.size() : sizeof buf;
      ssize_t k = recv(fd, buf, want, 0);
      if (k <= 0) break;
      s.append(buf, (size_t)k);
   }
   return s;
}

std::string recvUntil(int fd, const std::string& end)
{
   std::string s;
   char c;
   // Single-byte reads leave whatever follows the end text in the socket; the result stops at 1
   // MiB.
   while (s.size() < (1u << 20)) {
      if (recv(fd, &c, 1, 0) != 1) break;
      s += c;
      if (s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0)
         break;
   }
   return s;
}

std::string recvAll(int fd)
{
   return recvUpTo(fd, (size_t)1 << 30);
}

unsigned short closedPort()
{
   // A port bound and released at once: nothing listens on it afterwards.
   int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   struct sockaddr_in a = loopAddr(0);
   bind(fd, (struct sockaddr*)&a, sizeof a);
   socklen_t n = sizeof a;
   getsockname(fd, (struct sockaddr*)&a, &n);
   close(fd);
   return ntohs(a.sin_port);
}

int openFds()
{
   int count = 0;
   DIR* d = opendir("/proc/self/fd");
   if (d == 0) return -1;
   while (readdir(d) != 0) count++;
   closedir(d);
   return count;
}

} // namespace zqtest
