/*
 * Fails if the linked library's version differs from the compiled-in ZQRT_VERSION.
 */
#include <gtest/gtest.h>
#include "rtx.h"

TEST(Version, RuntimeMatchesHeader) { EXPECT_EQ(rtxGetVersion(), ZQRT_VERSION); }
