// rtxIntSize.cpp - byte and bit counts that encoders need before they write.
#include "rtxIntSize.h"
#include "rtxBitString.h"

extern "C" ZQUINT32 rtxGetIdentByteCount(ZQUINT32 ident)
{
   // 7 value bits a byte; 0 still takes one byte.
   ZQUINT32 bits = rtxGetBitCount(ident);
   return bits == 0 ? 1 : (bits + 6) / 7;
}

extern "C" ZQUINT32 rtxGetIdent64ByteCount(ZQUINT64 ident)
{
   ZQUINT32 bits = rtxUInt64BitLen(ident);
   return bits == 0 ? 1 : (bits + 6) / 7;
}

extern "C" ZQUINT32 rtxIntByteCount(ZQINT32 value)
{
   // A negative value needs as many bytes as its complement, which has the
   // same leading sign bits as 0s; one more bit holds the sign.
   ZQUINT32 v = (ZQUINT32)(value < 0 ? ~value : value);
   ZQUINT32 n = rtxGetBitCount(v) / 8 + 1;
   return n > 4 ? 4 : n;
}

extern "C" ZQUINT32 rtxOctetBitLen(ZQOCTET value)
{
   return value == 0 ? 0 : 8u - (ZQUINT32)__builtin_ctz(value);
}

extern "C" ZQUINT32 rtxUInt64BitLen(ZQUINT64 value)
{
   ZQUINT32 hi = (ZQUINT32)(value >> 32);
   return hi != 0 ? 32 + rtxGetBitCount(hi) : rtxGetBitCount((ZQUINT32)value);
}

extern "C" ZQUINT32 rtxLog2Ceil(ZQUINT32 n)
{
   return n <= 2 ? 1 : rtxGetBitCount(n - 1);
}

extern "C" ZQUINT32 rtxLog2Floor(ZQUINT32 n)
{
   return n == 0 ? 0 : rtxGetBitCount(n) - 1;
}
