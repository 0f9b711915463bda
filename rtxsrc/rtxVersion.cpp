// rtxVersion.cpp - run-time twin of the version macro.
#include "rtxCommon.h"

extern "C" int rtxGetVersion(void) { return ZQRT_VERSION; }
