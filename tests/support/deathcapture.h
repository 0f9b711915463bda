/*
 * deathcapture.h - runs code that is expected to end the process in a forked
 * child whose standard output is captured, for comparing a final report
 * (such as the run-time assertion line) exactly.
 *
 *   DeathResult r = runToDeath([&] { rtxMemHeapCheck(&heap, "m", 1); });
 *   EXPECT_TRUE(r.exited);  EXPECT_EQ(r.status, 255);  EXPECT_EQ(r.out, "...");
 */
#ifndef ZQRT_TEST_DEATHCAPTURE_H
#define ZQRT_TEST_DEATHCAPTURE_H

#include <functional>
#include <string>

struct DeathResult {
   bool exited = false;   /* ended through exit() (not a signal) */
   bool returned = false; /* the code returned: the process did not end */
   int status = -1;       /* exit status, when exited */
   std::string out;       /* everything written to standard output */
};

DeathResult runToDeath(const std::function<void()>& fn);

#endif
