/*
 * testBytes.h - deterministic message bytes for the stream suites and the
 * layer-stack model (plain C++, usable without GoogleTest).
 */
#ifndef ZQRT_TEST_TESTBYTES_H
#define ZQRT_TEST_TESTBYTES_H

#include <stddef.h>

#include <string>

namespace zqtest {

/* Deterministic bytes for message i. */
std::string patternBytes(size_t n, unsigned seed);

} // namespace zqtest

#endif
