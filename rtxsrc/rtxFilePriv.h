/*
 * rtxFilePriv.h - internal: the statuses of a stdio handle at the end of
 * its use, shared by the file stream, the whole-file functions, the
 * printers and the hex dumps.  Output that stdio still buffers fails only
 * when it is flushed, so a written file is good only when the flush or the
 * close says so and no earlier write set the error indicator.
 */
#ifndef RTXFILEPRIV_H
#define RTXFILEPRIV_H

#include <stdio.h>

#include "rtxCommon.h"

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
