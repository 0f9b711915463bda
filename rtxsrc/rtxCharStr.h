/**
 * rtxCharStr.h - size-limited copying and joining of plain NUL-terminated
 * C strings.
 *
 * The copy and join functions never write past destsize bytes and signal
 * failure only by returning null.  rtxStrdup and rtxStrDynJoin allocate from
 * the context heap.
 *
 * \file
 * \ingroup text
 */
#ifndef RTXCHARSTR_H
#define RTXCHARSTR_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Copies src up to its NUL or n bytes, whichever comes first, and adds a
   NUL.  Null when dest or src is null, destsize is 0 or below n.  When the
   copy fills all destsize bytes, the last is replaced by a NUL and null is
   returned (the text was cut); otherwise dest is returned. */
ZQRT_API char* rtxStrncpy(char* dest, size_t destsize, const char* src, size_t n);

/** rtxStrncpy with n = the length of src. */
ZQRT_API char* rtxStrcpy(char* dest, size_t destsize, const char* src);

/** Appends at most n bytes of src to the text in dest.  Null, with dest left
   unchanged, when an argument is null, n is 0, or the room left after the
   text in dest is not above n. */
ZQRT_API char* rtxStrncat(char* dest, size_t destsize, const char* src, size_t n);

/** rtxStrncat with n = the length of src: an empty src gives null. */
ZQRT_API char* rtxStrcat(char* dest, size_t destsize, const char* src);

/** A heap copy of src; null when src is null or allocation fails. */
ZQRT_API char* rtxStrdup(ZQCTXT* pctxt, const char* src);

/** Copies str1 .. str5 one after another into dest, stopping at the first
   null argument or before the first string that would not fit whole with
   the NUL.  dest is always NUL-terminated (when destsize is not 0) and is
   returned. */
ZQRT_API char* rtxStrJoin(char* dest, size_t destsize, const char* str1,
                          const char* str2, const char* str3, const char* str4,
                          const char* str5);

/** The join of str1 .. str5 in a new heap block sized for all non-null
   arguments; null when str1 is null or allocation fails. */
ZQRT_API char* rtxStrDynJoin(ZQCTXT* pctxt, const char* str1, const char* str2,
                             const char* str3, const char* str4, const char* str5);

ZQRT_END_DECLS

#endif /* RTXCHARSTR_H */
