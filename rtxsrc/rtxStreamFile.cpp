/*
 * rtxStreamFile.cpp - the file stream back-end over a stdio handle.
 *
 * While the context buffer serves the stream, the handle's position is
 * ahead of the logical one by the bytes read into the buffer and not yet
 * consumed; mark and getPos take them off.
 *
 * A reader opened by name does its own buffering: the handle is the
 * library's alone, so the reads go to its file descriptor through a buffer
 * behind the descriptor record.  That lets a large request go straight
 * into the caller's memory with one system call, where stdio would copy
 * it through its buffer (it does so for anything below its buffer's size),
 * and saves stdio's per-call work on the small refills of the context
 * buffer.  An attached handle may be shared with the caller, so it is read
 * through stdio.
 */
#define RTX_MODULE "rtxsrc/rtxStreamFile"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <unistd.h>

#include "rtxStreamFile.h"
#include "rtxErrPriv.h"
#include "rtxFile.h"
#include "rtxFilePriv.h"
#include "rtxMemory.h"
#include "rtxStreamPriv.h"

/* Positions and counts in the stream record are 32-bit and count from the
 * descriptor's base.  A position is at most RTX_FILE_MAX_POS: all ones is
 * the "none" value of the record's position fields.  A reader opened by name
 * reaches all of them through its descriptor (64-bit offsets on every ABI);
 * a caller's handle only those its stdio offsets reach: past
 * RTX_STDIO_OFF_MAX (on 32-bit ARM, 2 GiB - 1 from the file's start) its
 * positioning fails with RTXERR_TOO_BIG before the handle is touched, and
 * reading goes on.  See rtxFilePriv.h. */
#define RTX_FILE_MAX_POS 0xFFFFFFFEu

static inline ZQRTStreamFileDesc* fileDesc(ZQRTSTREAM* pStream)
{
   return (ZQRTStreamFileDesc*)pStream->extra;
}

/* The kind and, when dirFlag is non-zero, the direction an operation needs. */
static inline bool fileCheck(const ZQRTSTREAM* pStream, ZQUINT16 dirFlag)
{
   return pStream->kind == RTXSTREAM_FILE && pStream->extra != 0 &&
      (dirFlag == 0 || (pStream->flags & dirFlag) != 0);
}

/* The read buffer of a reader opened by name, in the descriptor's block
   after the record.  bytes[pos, len) are read from the file and not yet
   delivered; the file descriptor stands after them.  The bytes start on an
   RTX_FILE_BUF_ALIGN boundary: the kernel's copy into them and the copies
   out of them run at their best from there, whatever the block's own
   alignment (a misaligned buffer made whole-file reads a few percent
   slower than fread's). */
#define RTX_FILE_DESC_SPACE ((sizeof(ZQRTStreamFileDesc) + 15u) & ~(size_t)15u)
#define RTX_FILE_BUF_SIZE   (64u * 1024u)
#define RTX_FILE_BUF_ALIGN  64u

struct FileInBuf {
   int fd;
   ZQUINT32 pos, len;
   ZQOCTET* bytes;   // RTX_FILE_BUF_SIZE bytes, after the record
};

#define RTX_FILE_IN_SPACE (sizeof(FileInBuf) + RTX_FILE_BUF_ALIGN - 1u + RTX_FILE_BUF_SIZE)

/* A request whose rest is at least this large goes straight to the
   caller's memory: a system call costs about as much as copying this many
   bytes, so smaller rests are cheaper through the buffer. */
#define RTX_FILE_DIRECT_MIN (RTX_FILE_BUF_SIZE / 2u)

static inline FileInBuf* inBuf(ZQRTStreamFileDesc* d)
{
   return d->attached ? 0 : (FileInBuf*)(void*)((char*)d + RTX_FILE_DESC_SPACE);
}

/* The buffer of a reader opened by name, null for any other stream. */
static inline FileInBuf* readerBuf(ZQRTSTREAM* pStream)
{
   return (pStream->flags & RTXSTRMF_OUTPUT) ? 0 : inBuf(fileDesc(pStream));
}

/* Fills pdata[0, n) as fread would: until n bytes, the end of the file or
   an error.  The count, or RTXERR_READ. */
static int bufFill(FileInBuf* b, ZQOCTET* pdata, size_t n);

static inline int bufRead(FileInBuf* b, ZQOCTET* pdata, size_t n)
{
   if (n <= b->len - b->pos) {  // the usual case: all of it is here
      memcpy(pdata, b->bytes + b->pos, n);
      b->pos += (ZQUINT32)n;
      return (int)n;
   }
   return bufFill(b, pdata, n);
}

/* The rest of bufRead: the buffer does not hold all of the request.  Kept
   out of line so that the usual case saves no registers for it. */
__attribute__((noinline)) static int bufFill(FileInBuf* b, ZQOCTET* pdata, size_t n)
{
   size_t got = 0;
   while (got < n) {
      size_t avail = b->len - b->pos;
      if (avail > 0) {
         size_t take = avail < n - got ? avail : n - got;
         memcpy(pdata + got, b->bytes + b->pos, take);
         b->pos += (ZQUINT32)take;
         got += take;
         continue;
      }
      size_t rest = n - got;
      ssize_t r;
      if (rest >= RTX_FILE_DIRECT_MIN) {
         r = read(b->fd, pdata + got, rest);
         if (r > 0) got += (size_t)r;
      }
      else {
         r = read(b->fd, b->bytes, RTX_FILE_BUF_SIZE);
         if (r > 0) {
            b->pos = 0;
            b->len = (ZQUINT32)r;
         }
      }
      if (r == 0) break;
      if (r < 0) {
         if (errno == EINTR) continue;
         return RTXERR_READ;
      }
   }
   return (int)got;
}

/* The general read: any handle, any request. */
__attribute__((noinline)) static int fileReadAny(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   if (!fileCheck(pStream, RTXSTRMF_INPUT) || (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   // A count that an int result cannot carry is read in part.
   if (n > 0x7FFFFFFFu) n = 0x7FFFFFFFu;
   int count;
   if (FileInBuf* b = readerBuf(pStream)) {
      count = n != 0 ? bufRead(b, pdata, n) : 0;  // a null pdata may come with 0
      if (count < 0) return count;
   }
   else {
      count = (int)fread(pdata, 1, n, d->fp);
      if (ferror(d->fp)) return RTXERR_READ;
   }
   if ((pStream->flags & RTXSTRMF_USECTXTBUF) == 0)
      pStream->bytesProcessed += (ZQUINT32)count;
   return count;
}

/* The usual read, first: a reader opened by name, for the context buffer
   (which counts the bytes itself). */
static int fileRead(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   const ZQUINT16 dir = RTXSTRMF_INPUT | RTXSTRMF_OUTPUT | RTXSTRMF_USECTXTBUF;
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   if (pStream->kind == RTXSTREAM_FILE && d != 0 && !d->attached && pdata != 0 &&
       n <= 0x7FFFFFFFu && (pStream->flags & dir) == (RTXSTRMF_INPUT | RTXSTRMF_USECTXTBUF))
      return bufRead(inBuf(d), pdata, n);
   return fileReadAny(pStream, pdata, n);
}

static int fileWrite(ZQRTSTREAM* pStream, const ZQOCTET* pdata, ZQSIZE n)
{
   if (!fileCheck(pStream, RTXSTRMF_OUTPUT) || (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   if (n == 0) return 0;
   size_t count = fwrite(pdata, 1, n, fileDesc(pStream)->fp);
   return count < n ? RTXERR_WRITE : 0;
}

/* Output stdio still holds fails here, not in the write that handed it
   over: the flush is where a full disk shows. */
static int fileFlush(ZQRTSTREAM* pStream)
{
   if (!fileCheck(pStream, 0)) return RTXERR_INVALID_PARAM;
   return rtxiFileFlushStat(fileDesc(pStream)->fp);
}

/* Where the stream stands from the base by its own count: past the bytes
   the context buffer holds. */
static inline ZQUINT64 streamAt(ZQRTSTREAM* pStream)
{
   ZQUINT64 at = pStream->bytesProcessed;
   if (pStream->flags & RTXSTRMF_USECTXTBUF) at += fileDesc(pStream)->pctxt->buffer.size;
   return at;
}

/* Whether a caller's handle can be positioned at at from the base. */
static inline bool stdioReaches(const ZQRTStreamFileDesc* d, ZQUINT64 at)
{
   return d->base >= 0 && d->base + (ZQINT64)at <= RTX_STDIO_OFF_MAX;
}

static int fileSkip(ZQRTSTREAM* pStream, ZQSIZE n)
{
   if (!fileCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   ZQUINT64 at = streamAt(pStream);
   if (at + n > RTX_FILE_MAX_POS) return RTXERR_TOO_BIG;
   if (FileInBuf* b = readerBuf(pStream)) {
      ZQUINT32 avail = b->len - b->pos;
      if (n <= avail) b->pos += n;
      else {
         if (rtxiFdSeek(b->fd, (ZQINT64)(n - avail), SEEK_CUR) < 0) return RTXERR_READ;
         b->pos = b->len = 0;
      }
   }
   else {
      if (!stdioReaches(d, at + n)) return RTXERR_TOO_BIG;
      if (fseeko(d->fp, (off_t)n, SEEK_CUR) != 0) return RTXERR_READ;
   }
   pStream->bytesProcessed += n;
   return 0;
}

/* The logical position: the handle's from the base, less the bytes held in
   the buffer. */
static int logicalPos(ZQRTSTREAM* pStream, ZQUINT32* ppos)
{
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   FileInBuf* b = readerBuf(pStream);
   ZQUINT64 pending = rtxiStreamPending(d->pctxt, pStream);
   ZQINT64 pos;
   if (b) pos = rtxiFdSeek(b->fd, 0, SEEK_CUR);
   else {
      // Past what ftello can tell, the handle cannot be asked (ftello fails,
      // or on some C libraries wraps).
      if (!stdioReaches(d, streamAt(pStream))) return RTXERR_TOO_BIG;
      errno = 0;
      pos = (ZQINT64)ftello(d->fp);
      if (pos < 0 && errno == EOVERFLOW) return RTXERR_TOO_BIG;
   }
   if (pos < 0 || pos < d->base) return RTXERR_READ;
   ZQUINT64 rel = (ZQUINT64)(pos - d->base);
   if (b) pending += b->len - b->pos;
   if (rel < pending) return RTXERR_READ;
   rel -= pending;
   if (rel > RTX_FILE_MAX_POS) return RTXERR_TOO_BIG;
   *ppos = (ZQUINT32)rel;
   return 0;
}

/* Moves the handle to a logical position. */
static int seekTo(ZQRTSTREAM* pStream, ZQUINT32 pos)
{
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   if (FileInBuf* b = readerBuf(pStream)) {
      if (rtxiFdSeek(b->fd, d->base + (ZQINT64)pos, SEEK_SET) < 0) return RTXERR_READ;
      b->pos = b->len = 0;
      return 0;
   }
   if (!stdioReaches(d, pos)) return RTXERR_TOO_BIG;
   return fseeko(d->fp, (off_t)(d->base + (ZQINT64)pos), SEEK_SET) == 0 ? 0 : RTXERR_READ;
}

static int fileMark(ZQRTSTREAM* pStream, ZQSIZE readAheadLimit)
{
   if (!fileCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   int stat = logicalPos(pStream, &d->markPos);
   if (stat != 0) return stat;
   rtxiStreamNoteMark(pStream, d->pctxt, readAheadLimit);
   return 0;
}

static int fileReset(ZQRTSTREAM* pStream)
{
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   if (d == 0) return RTXERR_INVALID_PARAM;
   int stat = seekTo(pStream, d->markPos);
   if (stat != 0) return stat;
   d->markPos = 0;
   rtxiStreamMarkUsed(pStream);
   return 0;
}

static int fileGetPos(ZQRTSTREAM* pStream, ZQUINT32* ppos)
{
   if (!fileCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   return logicalPos(pStream, ppos);
}

static int fileSetPos(ZQRTSTREAM* pStream, ZQUINT32 pos)
{
   if (!fileCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   int stat = seekTo(pStream, pos);
   if (stat != 0) return stat;
   pStream->bytesProcessed = pos;
   return 0;
}

static int fileClose(ZQRTSTREAM* pStream)
{
   if (!fileCheck(pStream, 0)) return RTXERR_INVALID_PARAM;
   ZQRTStreamFileDesc* d = fileDesc(pStream);
   int stat = 0;
   if (!d->attached) {
      if (pStream->flags & RTXSTRMF_OUTPUT) stat = rtxiFileCloseWritten(d->fp);
      else fclose(d->fp);
   }
   rtxMemHeapSysFreePtr(d->pctxt, d);
   pStream->extra = 0;
   return stat;
}

static void installReader(ZQRTSTREAM* pStream)
{
   pStream->read = fileRead;
   pStream->blockingRead = fileRead;
   pStream->skip = fileSkip;
   pStream->mark = fileMark;
   pStream->reset = fileReset;
   pStream->getPos = fileGetPos;
   pStream->setPos = fileSetPos;
}

/* A file opened by name keeps its buffer behind its descriptor in the same
   block: a reader's own (above), a writer's for stdio, larger than the
   default.  The context buffer moves data in small pieces, and this keeps
   the system calls few and large. */
static ZQRTStreamFileDesc* newDesc(ZQCTXT* pctxt, FILE* fp, ZQBOOL attached, bool reader)
{
   size_t space = attached ? sizeof(ZQRTStreamFileDesc)
      : RTX_FILE_DESC_SPACE + (reader ? RTX_FILE_IN_SPACE : RTX_FILE_BUF_SIZE);
   ZQRTStreamFileDesc* d = (ZQRTStreamFileDesc*)rtxMemHeapSysAlloc(pctxt, space);
   if (d == 0) return 0;
   d->pctxt = pctxt;
   d->fp = fp;
   d->attached = attached;
   d->markPos = 0;
   if (!attached && reader) {
      FileInBuf* b = inBuf(d);
      b->fd = fileno(fp);
      b->pos = b->len = 0;
      b->bytes = (ZQOCTET*)(((uintptr_t)(b + 1) + RTX_FILE_BUF_ALIGN - 1u) &
                            ~(uintptr_t)(RTX_FILE_BUF_ALIGN - 1u));
   }
   else if (!attached)
      setvbuf(fp, (char*)d + RTX_FILE_DESC_SPACE, _IOFBF, RTX_FILE_BUF_SIZE);
   // The stream's positions count from where the caller's handle stands
   // (past a header it has read, say), as its byte counts do.  A handle
   // that cannot tell (a pipe) counts from 0 and cannot seek anyway; one
   // that stands past what ftello can tell has no positions (base -1).
   d->base = 0;
   if (attached) {
      errno = 0;
      ZQINT64 at = (ZQINT64)ftello(fp);
      if (at > 0) d->base = at;
      else if (at < 0 && errno == EOVERFLOW) d->base = -1;
   }
   return d;
}

static void finishOpen(ZQRTSTREAM* pStream, ZQRTStreamFileDesc* d, ZQUINT16 flags)
{
   pStream->extra = d;
   pStream->flags = (ZQUINT16)(flags | RTXSTRMF_MARKVALID);
   pStream->kind = RTXSTREAM_FILE;
   pStream->close = fileClose;
}

int rtxStreamFileOpen(ZQCTXT* pctxt, const char* pFilename, ZQUINT16 flags)
{
   if (pFilename == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   if (pctxt->pStream == 0) {
      int stat = rtxStreamInit(pctxt);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   ZQRTSTREAM* pStream = pctxt->pStream;
   const char* mode;
   if (flags & RTXSTRMF_OUTPUT) {
      pStream->write = fileWrite;
      pStream->flush = fileFlush;
      mode = "wb";
   }
   else if (flags & RTXSTRMF_INPUT) {
      installReader(pStream);
      pctxt->buffer.size = 0;
      pctxt->buffer.byteIndex = 0;
      pctxt->buffer.bitOffset = 8;
      mode = "rb";
   }
   else return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);

   FILE* fp = 0;
   int stat = rtxFileOpen(&fp, pFilename, mode);
   if (stat != 0) return LOG_RTERRNEW(pctxt, stat);

   ZQRTStreamFileDesc* d = newDesc(pctxt, fp, FALSE, (flags & RTXSTRMF_OUTPUT) == 0);
   if (d == 0) {
      fclose(fp);
      return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   }
   finishOpen(pStream, d, flags);
   return 0;
}

int rtxStreamFileAttach(ZQCTXT* pctxt, FILE* pFile, ZQUINT16 flags)
{
   if (pctxt->pStream == 0) {
      int stat = rtxStreamInit(pctxt);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   if (pFile == 0 || (flags & (RTXSTRMF_INPUT | RTXSTRMF_OUTPUT)) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);

   ZQRTStreamFileDesc* d = newDesc(pctxt, pFile, TRUE, (flags & RTXSTRMF_OUTPUT) == 0);
   if (d == 0) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);

   ZQRTSTREAM* pStream = pctxt->pStream;
   if (flags & RTXSTRMF_OUTPUT) {
      pStream->write = fileWrite;
      pStream->flush = fileFlush;
   }
   else {
      installReader(pStream);
      pctxt->buffer.size = 0;
   }
   finishOpen(pStream, d, flags);
   return 0;
}

int rtxStreamFileCreateReader(ZQCTXT* pctxt, const char* pFilename)
{
   int stat = rtxStreamFileOpen(pctxt, pFilename, RTXSTRMF_INPUT);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

int rtxStreamFileCreateWriter(ZQCTXT* pctxt, const char* pFilename)
{
   int stat = rtxStreamFileOpen(pctxt, pFilename, RTXSTRMF_OUTPUT);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}
