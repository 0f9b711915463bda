/*
 * testBytes.cpp - deterministic message bytes.
 */
#include "testBytes.h"

#include "rtx.h"

namespace zqtest {

// Fills a string from a 32-bit xorshift generator started from the seed, so equal arguments give
// equal bytes.
std::string patternBytes(size_t n, unsigned seed)
{
   std::string s(n, '\0');
   ZQUINT32 x = seed * 2654435761u + 1;
   for (size_t i = 0; i < n; i++) {
      x ^= x << 13; x ^= x >> 17; x ^= x << 5;
      s[i] = (char)(x >> 24);
   }
   return s;
}

} // namespace zqtest
