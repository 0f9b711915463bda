/*
 * rtxFilePriv.h - internal: the statuses of a stdio handle at the end of
 * its use, shared by the file stream, the whole-file functions, the
 * printers and the hex dumps.  Output that stdio still buffers fails only
 * when it is flushed, so a written file is good only when the flush or the
 * close says so and no earlier write set the error indicator.  Also the
 * large-file choices of every module that opens or positions a file.
 */
#ifndef RTXFILEPRIV_H
#define RTXFILEPRIV_H

#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include "rtxCommon.h"

/* ---- large files ----------------------------------------------------------
 * Files past 2 GiB on 32-bit ARM, where off_t is 32 bits.  The library is
 * built without _FILE_OFFSET_BITS=64: Android's C library before API 24 has
 * no 64-bit stdio offsets (no fseeko64/ftello64), and a build that asked
 * for them would not link there.  So:
 *  - files the library opens by name are opened for large-file access and
 *    positioned through their descriptor with lseek64, which every C library
 *    this builds on has on every ABI (Android's at every API level);
 *  - a caller's stdio handle is positioned with fseeko/ftello, whose offsets
 *    are off_t: RTX_STDIO_OFF_MAX is the last one they reach (2 GiB - 1 on
 *    32-bit ARM, beyond any stream position on 64-bit hosts). */
#if !defined(__LP64__) && defined(_FILE_OFFSET_BITS) && _FILE_OFFSET_BITS == 64 && \
    (defined(__ANDROID__) || defined(ZQRT_ANDROID_API))
#  if (defined(__ANDROID_API__) && __ANDROID_API__ < 24) || \
      (defined(ZQRT_ANDROID_API) && ZQRT_ANDROID_API < 24)
#    error "_FILE_OFFSET_BITS=64 needs Android API 24 for stdio; build without it"
#  endif
#endif

#define RTX_STDIO_OFF_MAX \
   (sizeof(off_t) >= 8 ? (ZQINT64)0x7FFFFFFFFFFFFFFFLL : (ZQINT64)0x7FFFFFFF)

/* fopen for a file of any size: glibc's fopen without _FILE_OFFSET_BITS=64
   leaves out O_LARGEFILE, which fopen64 adds; Android's and other C
   libraries' fopen always has it. */
static inline FILE* rtxiFileOpenLarge(const char* path, const char* mode)
{
#if defined(__GLIBC__)
   return fopen64(path, mode);
#else
   return fopen(path, mode);
#endif
}

/* lseek with a 64-bit offset on every ABI; -1 on failure. */
static inline ZQINT64 rtxiFdSeek(int fd, ZQINT64 offset, int whence)
{
   return (ZQINT64)lseek64(fd, (off64_t)offset, whence);
}

/* The size of an open regular file, or -1 (not a regular file, or fstat
   failed). */
ZQINT64 rtxiFileRegularSize(FILE* fp);

/* RTXERR_WRITE when buffered output cannot be written out. */
static inline int rtxiFileFlushStat(FILE* fp)
{
   int bad = fflush(fp) != 0;
   return (bad || ferror(fp)) ? RTXERR_WRITE : 0;
}

/* Closes a handle that was written to: RTXERR_WRITE when any of the output
 * was lost. */
static inline int rtxiFileCloseWritten(FILE* fp)
{
   int bad = ferror(fp) != 0;
   if (fclose(fp) != 0) bad = 1;
   return bad ? RTXERR_WRITE : 0;
}

/* RTXERR_READ when reading stopped on an error (a directory, say) rather
 * than at the end of the file. */
static inline int rtxiFileReadStat(FILE* fp)
{
   return ferror(fp) ? RTXERR_READ : 0;
}

#endif /* RTXFILEPRIV_H */
