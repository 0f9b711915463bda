/*
 * deathcapture.cpp - forked runs with captured standard output.
 */
#include "deathcapture.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

DeathResult runToDeath(const std::function<void()>& fn)
{
   DeathResult r;
   int fds[2];
   if (pipe(fds) != 0) return r;
   // Text still buffered here would be copied into the child and turn up in the captured output.
   fflush(stdout);
   pid_t pid = fork();
   if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      return r;
   }
   if (pid == 0) {
      close(fds[0]);
      dup2(fds[1], 1);
      close(fds[1]);
      fn();
      fflush(stdout);
      _exit(77);   /* the code returned */
   }
   // While the parent held this write end, the read loop would never see end of file. Reading
   // before waitpid keeps a child with much output from blocking on a full pipe.
   close(fds[1]);
   char buf[4096];
   ssize_t n;
   while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, (size_t)n);
   close(fds[0]);
   int st = 0;
   waitpid(pid, &st, 0);
   if (WIFEXITED(st)) {
      r.status = WEXITSTATUS(st);
      r.returned = r.status == 77;
      r.exited = !r.returned;
   }
   return r;
}
