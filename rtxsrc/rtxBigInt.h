/**
 * rtxBigInt.h - integers of any size: a sign and a big-endian magnitude in
 * bytes on the context heap.  Text in radix 2, 8, 10 and 16, 64-bit values
 * and big-endian two's-complement bytes in and out; compare, add, subtract,
 * multiply and divide by a machine integer.
 *
 * Invariant after every setter, addition, subtraction, multiplication and
 * division: the magnitude has no leading zero byte, and zero is sign 0 with
 * length 0.  A caller may give a record its own buffer (capacity set,
 * ownsMagnitude 0): setters write into it while it is large enough and
 * otherwise take a new block from the heap.  A failed call leaves the
 * record it would have written as it was.
 *
 * Failures are recorded in the context with the module that detected them:
 * rtxsrc/rtxBigInt (text, bytes, output), rtxsrc/rtxBigIntArithmetic (add,
 * subtract, multiply), rtxsrc/rtxBigIntCommon (capacity, copies, division).
 * Statuses: RTXERR_INVALID_PARAM (radix, divisor, null pointers),
 * RTXERR_BAD_VALUE (text), RTXERR_NO_MEMORY (also for a value longer than
 * RTX_BIGINT_MAX_LENGTH bytes), RTXERR_STRING_OVERFLOW (output buffer),
 * RTXERR_NOT_SUPPORTED (a two's-complement form beyond a signed 32-bit
 * length).
 *
 * \file
 * \ingroup text
 */
#ifndef RTXBIGINT_H
#define RTXBIGINT_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** A big integer: sign and magnitude, the magnitude big-endian bytes
 * without leading zeros (length 0 and sign 0 for zero). */
typedef struct ZQBigInt {
   ZQUINT32 length;        /**< magnitude bytes in use */
   ZQOCTET* magnitude;     /**< most significant byte first */
   ZQINT32  sign;          /**< -1, 0 or +1 */
   ZQUINT32 capacity;      /**< bytes available at magnitude */
   ZQBOOL   ownsMagnitude; /**< magnitude is a heap block these functions may
                              reallocate and free */
} ZQBigInt;

/** Longest magnitude the functions build: every text and byte form of such a
   value has a length that fits a signed 32-bit integer. */
#define RTX_BIGINT_MAX_LENGTH 0x0FFFFFF0u

/* ---- records ---- */

/** All fields zero: the value zero, no buffer. */
ZQRT_API void rtxBigIntInit(ZQBigInt* pInt);

/** Frees the magnitude when pInt is non-null, ownsMagnitude is set, and the
   magnitude is non-null with a non-zero capacity.  The fields are left as
   they are: set the record again before using it. */
ZQRT_API void rtxBigIntFree(ZQCTXT* pctxt, ZQBigInt* pInt);

/* ---- setters ---- */

/** Sets from text.  Leading and trailing white space is skipped.  Radix 0
   chooses by prefix: 0x (16), 0b (2), 0o (8), otherwise 10; an explicit
   radix 2, 8, 10 or 16 takes no prefix.  Radix 10 and 8 take an optional
   leading '-'.  Radix 16 and 2 take no sign: their digits are a
   two's-complement number when the first byte they fill has its high bit
   set and the first digit is not 0 (FF is -1, 0FF is 255, FFF is 4095).
   RTXERR_INVALID_PARAM for another radix, RTXERR_BAD_VALUE for empty text
   or a character that is not a digit of the radix. */
/**@{*/
ZQRT_API int rtxBigIntSetStr(ZQCTXT* pctxt, ZQBigInt* pInt, const char* value,
                             int radix);
ZQRT_API int rtxBigIntSetStrn(ZQCTXT* pctxt, ZQBigInt* pInt, const char* value,
                              size_t nchars, int radix);
/**@}*/

/** Sets from a 64-bit value (the magnitude in a new heap block, none for
 * zero).  0, or a recorded RTXERR_INVALID_PARAM (null record) or
 * RTXERR_NO_MEMORY with the value unchanged. */
/**@{*/
ZQRT_API int rtxBigIntSetInt64(ZQCTXT* pctxt, ZQBigInt* pInt, ZQINT64 value);
ZQRT_API int rtxBigIntSetUInt64(ZQCTXT* pctxt, ZQBigInt* pInt, ZQUINT64 value);
/**@}*/

/** Sets from nbytes big-endian two's-complement bytes (none: zero). */
ZQRT_API int rtxBigIntSetBytes(ZQCTXT* pctxt, ZQBigInt* pInt,
                               const ZQOCTET* value, size_t nbytes);

/* ---- output ---- */

/** Bytes of the shortest two's-complement form (1 for zero); saturates at
   the largest int. */
ZQRT_API int rtxBigIntGetDataLen(const ZQBigInt* pInt);

/** Writes the shortest two's-complement form; returns its length.
   RTXERR_STRING_OVERFLOW when bufsize is below it. */
ZQRT_API int rtxBigIntGetData(ZQCTXT* pctxt, const ZQBigInt* pInt,
                              ZQOCTET* buffer, size_t bufsize);

/** An upper bound of the characters rtxBigIntToString writes for the value
   in radix 2, 8, 10 or 16, its sign included and the NUL not (so a buffer
   of the result + 1 bytes always holds the text); 0 for another radix.
   It depends only on the length and the sign, is never below
   (length + 1) * 8192 / rtxBigIntBitsPerDigit(radix / 2), and saturates
   at the largest int. */
ZQRT_API int rtxBigIntDigitsNum(const ZQBigInt* pInt, int radix);

/** Text of the value with a NUL:
     16, 2   the two's-complement bytes, 2 lower-case hex or 8 binary digits
             each (255 is 00ff, -1 is ff); no prefix, no sign
     10      decimal with '-' for a negative value, no leading zeros
     8       octal of the two's-complement bytes taken as a positive number,
             padded to an even number of digits (8 is 10, 1 is 01, 0 is 00)
   RTXERR_STRING_OVERFLOW when the text and its NUL do not fit bufsize,
   RTXERR_INVALID_PARAM for another radix. */
ZQRT_API int rtxBigIntToString(ZQCTXT* pctxt, const ZQBigInt* pInt, int radix,
                               char* str, size_t bufsize);

/** Prints "<name> = '<prefix><text>'\n" to standard output with printf; the
   prefix is 0x, 0o or 0b for radix 16, 8 and 2.  Returns 0, the status of
   setting up its work context, or the status of the conversion (nothing is
   printed then). */
ZQRT_API int rtxBigIntPrint(const char* name, const ZQBigInt* pInt, int radix);

/* ---- comparison ---- */

/** -1, 0 or 1 as a is below, equal to or above b. */
ZQRT_API int rtxBigIntCompare(const ZQBigInt* a, const ZQBigInt* b);

/** Compares two texts set with radix 0.  A text that does not parse counts
   as zero; nothing is recorded for it. */
ZQRT_API int rtxBigIntStrCompare(ZQCTXT* pctxt, const char* a, const char* b);

/* ---- copies (the destination is another record than the source) ---- */

/** A new heap block of exactly the source length (none for zero); the
   destination's previous block is not freed. */
ZQRT_API int rtxBigIntCopy(ZQCTXT* pctxt, const ZQBigInt* src, ZQBigInt* dst);

/** Into the destination's own buffer, grown when it is too small. */
ZQRT_API int rtxBigIntFastCopy(ZQCTXT* pctxt, const ZQBigInt* src, ZQBigInt* dst);

/** A new block of length + 1 bytes: a negative source is stored as its
   two's-complement bytes with sign +1, others as they are.  Zero gives no
   block, length and capacity 0 and sign 0. */
ZQRT_API int rtxBigIntCopyAndInverse(ZQCTXT* pctxt, const ZQBigInt* src,
                                     ZQBigInt* dst);

/* ---- arithmetic ---- */
/** The result gets a new heap block (none for zero) and its old block is
 * freed with rtxBigIntFree; on failure it is left as it was.  The result
 * may be one of the operands. */
/**@{*/
ZQRT_API int rtxBigIntAdd(ZQCTXT* pctxt, ZQBigInt* result, const ZQBigInt* a,
                          const ZQBigInt* b);
ZQRT_API int rtxBigIntSubtract(ZQCTXT* pctxt, ZQBigInt* result, const ZQBigInt* a,
                               const ZQBigInt* b);
ZQRT_API int rtxBigIntMultiply(ZQCTXT* pctxt, ZQBigInt* result, const ZQBigInt* a,
                               const ZQBigInt* b);
/**@}*/

/** quotient = |dividend| / |divisor| with the sign of their product (zero:
   sign 0), *remainder = |dividend| mod |divisor|.  The quotient is written
   into its own buffer, grown when too small, and may be the dividend.
   RTXERR_INVALID_PARAM for a zero divisor. */
ZQRT_API int rtxBigIntDivideByInt(ZQCTXT* pctxt, const ZQBigInt* dividend,
                                  ZQINT32 divisor, ZQBigInt* quotient,
                                  ZQINT32* remainder);

/* ---- byte arrays ---- */

/** Inverts the sign and replaces the magnitude bytes with their two's
   complement over the same length: turns a two's-complement image into a
   magnitude and back.  Zero is left alone.  Returns 0. */
ZQRT_API int rtxBigIntNegate(ZQBigInt* pInt);

/** Shifts the big-endian array left by bits; bits leaving the first byte are
   lost, zeros enter at the end.  Returns 0. */
ZQRT_API int rtxBigIntShiftLeft(ZQOCTET* bytes, ZQUINT32 nbytes, ZQUINT32 bits);

/** bytes = bytes * mul + add in place; what does not fit nbytes is lost. */
ZQRT_API void rtxBigIntDestructiveMulAdd(ZQOCTET* bytes, ZQUINT32 nbytes,
                                         ZQUINT32 mul, ZQUINT32 add);

/** Moves the magnitude down past its leading zero bytes and shortens the
   length; a magnitude left empty gives sign 0. */
ZQRT_API void rtxBigIntRemoveLeadingZeroBytes(ZQBigInt* pInt);

/** Radix tables indexed by radix / 2 (1 to 8; other indexes give 0):
   bits per digit in 1024ths (1024, 2048, 2648, 3072, 3402, 3672, 3899,
   4096) and the largest power of the radix taken per byte step (radix 2:
   256, 8: 64, 10: 100, 16: 256; 0 for the others). */
/**@{*/
ZQRT_API int rtxBigIntBitsPerDigit(int radixHalf);
ZQRT_API int rtxBigIntByteRadix(int radixHalf);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXBIGINT_H */
