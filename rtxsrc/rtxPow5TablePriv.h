/*
 * rtxPow5TablePriv.h - internal: 128-bit approximations of the powers of
 * five that the decimal-to-double conversion multiplies by.
 *
 * Entry q - kRtxiPow5MinExp holds T = floor(5^q / 2^(floor(log2(5^q)) - 127))
 * as {high 64 bits, low 64 bits}: 5^q scaled into [2^127, 2^128) and cut
 * down, so T <= 5^q x 2^-e < T + 1.  For 0 <= q <= 55 the scaling is exact.
 */
#ifndef RTXPOW5TABLEPRIV_H
#define RTXPOW5TABLEPRIV_H

#include "rtxCommon.h"

const int kRtxiPow5MinExp = -342;
const int kRtxiPow5MaxExp = 308;

extern const ZQUINT64 rtxiPow5Table[kRtxiPow5MaxExp - kRtxiPow5MinExp + 1][2];

#endif /* RTXPOW5TABLEPRIV_H */
