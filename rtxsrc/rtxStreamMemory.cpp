/*
 * rtxStreamMemory.cpp - the memory stream back-end over a block of bytes.
 *
 * A reader's curIndex may be set past the end of its data (setPos stores
 * any position); reads and skips then see no bytes left, so nothing beyond
 * the block is ever delivered.
 */
#define RTX_MODULE "rtxsrc/rtxStreamMemory"

#include <string.h>

#include "rtxStreamMemory.h"
#include "rtxErrPriv.h"
#include "rtxMemory.h"
#include "rtxStreamPriv.h"

/* Owned blocks grow to what is needed plus this much. */
#define RTX_MEMSTREAM_SLACK 512u

static inline ZQRTStreamMemDesc* memDesc(ZQRTSTREAM* pStream)
{
   return (ZQRTStreamMemDesc*)pStream->extra;
}

// A dirFlag of 0 leaves the direction out of the test, which lets memClose serve readers and
// writers alike.
static inline bool memCheck(const ZQRTSTREAM* pStream, ZQUINT16 dirFlag)
{
   return pStream->kind == RTXSTREAM_MEMORY && pStream->extra != 0 &&
      (dirFlag == 0 || (pStream->flags & dirFlag) != 0);
}

// Comparing before subtracting keeps the unsigned result from wrapping: with size 10 and curIndex
// 25 it gives 0, not a huge count.
static inline ZQUINT32 bytesLeft(const ZQRTStreamMemDesc* d)
{
   return d->curIndex < d->size ? d->size - d->curIndex : 0;
}

// Delivers as many bytes as remain, up to n, so a short count is normal and 0 means the end of the
// data.
static int memRead(ZQRTSTREAM* pStream, ZQOCTET* pdata, ZQSIZE n)
{
   if (!memCheck(pStream, RTXSTRMF_INPUT) || (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   ZQRTStreamMemDesc* d = memDesc(pStream);
   ZQUINT32 count = bytesLeft(d);
   if (count > n) count = n;
   // The count is returned as an int, where a larger value would come out negative and read as an
   // error status.
   if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
   if (count > 0) memcpy(pdata, d->data + d->curIndex, count);
   d->curIndex += count;
   // With RTXSTRMF_USECTXTBUF these bytes sit in the context buffer, whose byteIndex is added to
   // bytesProcessed when a mark is noted; counting them here too would count them twice.
   if ((pStream->flags & RTXSTRMF_USECTXTBUF) == 0) pStream->bytesProcessed += count;
   return (int)count;
}

static int memWrite(ZQRTSTREAM* pStream, const ZQOCTET* pdata, ZQSIZE n)
{
   if (!memCheck(pStream, RTXSTRMF_OUTPUT) || (pdata == 0 && n > 0))
      return RTXERR_INVALID_PARAM;
   ZQRTStreamMemDesc* d = memDesc(pStream);
   if (n == 0) return 0;
   if (d->attached) {
      // An attached block takes a write whole or not at all: with 4 bytes left, a write of 5
      // copies nothing.
      if (n > bytesLeft(d)) return RTXERR_BUFFER_OVERFLOW;
   }
   else if ((ZQUINT64)d->curIndex + n > d->size) {
      // The 64-bit sum cannot wrap. A first write of 100 bytes makes a block of 612, so the next
      // 512 bytes need no reallocation.
      ZQUINT64 newSize = (ZQUINT64)d->curIndex + n + RTX_MEMSTREAM_SLACK;
      if (newSize > 0xFFFFFFFFu || (ZQUINT64)(size_t)newSize != newSize)
         return RTXERR_NO_MEMORY;
      void* p = rtxMemHeapSysRealloc(d->pctxt, d->data, (size_t)newSize);
      if (p == 0) return RTXERR_NO_MEMORY;
      // The descriptor changes only once the reallocation has succeeded, so data and size keep
      // describing the same block.
      d->data = (ZQOCTET*)p;
      d->size = (ZQUINT32)newSize;
   }
   memcpy(d->data + d->curIndex, pdata, n);
   d->curIndex += n;
   return 0;
}

static int memSkip(ZQRTSTREAM* pStream, ZQSIZE n)
{
   if (!memCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   ZQRTStreamMemDesc* d = memDesc(pStream);
   // A skip is all or nothing, unlike a read: asking for more than remains fails and leaves the
   // cursor in place.
   if (n > bytesLeft(d)) return RTXERR_BUFFER_OVERFLOW;
   d->curIndex += n;
   // Skipped bytes never enter the context buffer, so they are counted here whether or not it
   // serves the stream.
   pStream->bytesProcessed += n;
   return 0;
}

static int memMark(ZQRTSTREAM* pStream, ZQSIZE readAheadLimit)
{
   if (!memCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   ZQRTStreamMemDesc* d = memDesc(pStream);
   // The cursor is ahead of the consumer by what waits in the context buffer. With curIndex 100,
   // buffer.size 40 and byteIndex 30, 10 bytes are pending and the mark is 90.
   ZQUINT32 pending = rtxiStreamPending(d->pctxt, pStream);
   d->markIndex = d->curIndex > pending ? d->curIndex - pending : 0;
   rtxiStreamNoteMark(pStream, d->pctxt, readAheadLimit);
   return 0;
}

static int memReset(ZQRTSTREAM* pStream)
{
   ZQRTStreamMemDesc* d = memDesc(pStream);
   if (d == 0) return RTXERR_INVALID_PARAM;
   d->curIndex = d->markIndex;
   // A mark serves one reset. The next one goes to index 0, in step with rtxiStreamMarkUsed, which
   // zeroes the marked offset as well.
   d->markIndex = 0;
   rtxiStreamMarkUsed(pStream);
   return 0;
}

static int memGetPos(ZQRTSTREAM* pStream, ZQUINT32* ppos)
{
   if (!memCheck(pStream, RTXSTRMF_INPUT)) return RTXERR_INVALID_PARAM;
   ZQRTStreamMemDesc* d = memDesc(pStream);
   // Reports the consumer's position, not the cursor's, with the same correction as memMark.
   ZQUINT32 pending = rtxiStreamPending(d->pctxt, pStream);
   *ppos = d->curIndex > pending ? d->curIndex - pending : 0;
   return 0;
}

static int memSetPos(ZQRTSTREAM* pStream, ZQUINT32 pos)
{
   ZQRTStreamMemDesc* d = memDesc(pStream);
   if (d == 0) return RTXERR_INVALID_PARAM;
   d->curIndex = pos;
   // The offset moves with the cursor so that both name the same place; an earlier mark stays as
   // it was.
   pStream->bytesProcessed = pos;
   return 0;
}

static int memClose(ZQRTSTREAM* pStream)
{
   if (!memCheck(pStream, 0)) return RTXERR_INVALID_PARAM;
   ZQRTStreamMemDesc* d = memDesc(pStream);
   if (!d->attached && d->data != 0) rtxMemHeapSysFreePtr(d->pctxt, d->data);
   rtxMemHeapSysFreePtr(d->pctxt, d);
   // With extra cleared, a second close fails memCheck instead of freeing the descriptor again.
   // The stream record itself is not freed here.
   pStream->extra = 0;
   return 0;
}

/* Installs the operations of the direction; output wins. */
static void installOps(ZQCTXT* pctxt, ZQRTSTREAM* pStream, ZQUINT16 flags)
{
   if (flags & RTXSTRMF_OUTPUT) {
      // Writes go straight into the block, so there is nothing to flush; rtxiStreamBufLayerFlush
      // accepts a null flush.
      pStream->flush = 0;
      pStream->write = memWrite;
   }
   else {
      pStream->read = memRead;
      pStream->blockingRead = memRead;
      pStream->skip = memSkip;
      pStream->mark = memMark;
      pStream->reset = memReset;
      pStream->getPos = memGetPos;
      pStream->setPos = memSetPos;
      // For a reader buffer.size counts valid bytes, and none have been read yet.
      pctxt->buffer.size = 0;
   }
}

static int openMemory(ZQCTXT* pctxt, ZQOCTET* block, ZQSIZE size, ZQUINT16 flags,
                      ZQBOOL attached)
{
   // Allocated before the record is touched, so a failure leaves the record's operations and flags
   // unchanged.
   ZQRTStreamMemDesc* d =
      (ZQRTStreamMemDesc*)rtxMemHeapSysAlloc(pctxt, sizeof(ZQRTStreamMemDesc));
   if (d == 0) return RTXERR_NO_MEMORY;
   d->pctxt = pctxt;
   d->data = block;
   d->curIndex = 0;
   d->size = size;
   d->attached = attached;
   d->markIndex = 0;

   ZQRTSTREAM* pStream = pctxt->pStream;
   installOps(pctxt, pStream, flags);
   pStream->extra = d;
   // Replaces the record's flags rather than adding to them.
   pStream->flags = (ZQUINT16)(flags | RTXSTRMF_MARKVALID);
   pStream->kind = RTXSTREAM_MEMORY;
   pStream->close = memClose;
   return 0;
}

int rtxStreamMemoryCreate(ZQCTXT* pctxt, ZQUINT16 flags)
{
   if (pctxt->pStream == 0) {
      int stat = rtxStreamInit(pctxt);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   if ((flags & (RTXSTRMF_INPUT | RTXSTRMF_OUTPUT)) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   // With no block and size 0, a writer's first non-empty write allocates through memWrite, while
   // a reader is at its end at once.
   int stat = openMemory(pctxt, 0, 0, flags, FALSE);
   return stat != 0 ? LOG_RTERRNEW(pctxt, stat) : 0;
}

int rtxStreamMemoryAttach(ZQCTXT* pctxt, ZQOCTET* pMemBuf, ZQSIZE bufSize, ZQUINT16 flags)
{
   if (pctxt->pStream == 0) {
      int stat = rtxStreamInit(pctxt);
      if (stat != 0) return LOG_RTERR(pctxt, stat);
   }
   // A bufSize of 0 passes here, unlike in rtxStreamMemoryCreateReader: the reader is at its end
   // at once, and the writer refuses any non-empty write.
   if (pMemBuf == 0 || (flags & (RTXSTRMF_INPUT | RTXSTRMF_OUTPUT)) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   int stat = openMemory(pctxt, pMemBuf, bufSize, flags, TRUE);
   return stat != 0 ? LOG_RTERRNEW(pctxt, stat) : 0;
}

int rtxStreamMemoryCreateReader(ZQCTXT* pctxt, const ZQOCTET* pMemBuf, ZQSIZE bufSize)
{
   if (pMemBuf == 0 || bufSize == 0) return LOG_RTERRNEW(pctxt, RTXERR_INVALID_PARAM);
   // A reader never writes to the block.
   int stat = rtxStreamMemoryAttach(pctxt, (ZQOCTET*)pMemBuf, bufSize, RTXSTRMF_INPUT);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

int rtxStreamMemoryCreateWriter(ZQCTXT* pctxt, ZQOCTET* pMemBuf, ZQSIZE bufSize)
{
   // A block given with size 0 is ignored and the writer gets a growable block of its own.
   int stat = (pMemBuf != 0 && bufSize != 0)
      ? rtxStreamMemoryAttach(pctxt, pMemBuf, bufSize, RTXSTRMF_OUTPUT)
      : rtxStreamMemoryCreate(pctxt, RTXSTRMF_OUTPUT);
   return stat != 0 ? LOG_RTERR(pctxt, stat) : 0;
}

/* The memory stream that serves the context: its own stream, or the one
   beneath a direct-buffer layer; null when there is none with a descriptor
   or the stream is neither readable nor writable. */
static ZQRTSTREAM* memoryStream(ZQCTXT* pctxt)
{
   ZQRTSTREAM* pStream = pctxt->pStream;
   if (pStream == 0 || pStream->extra == 0 ||
       (pStream->flags & (RTXSTRMF_INPUT | RTXSTRMF_OUTPUT)) == 0)
      return 0;
   if (pStream->kind == RTXSTREAM_DIRECTBUF) {
      // The direct-buffer layer's descriptor starts with the context and
      // the stream beneath it.
      struct LayerHead { ZQCTXT* pctxt; ZQRTSTREAM* underStream; };
      // Relies on LayerHead having the same member order as ZQRTStreamLayerHead; change both
      // together.
      pStream = ((LayerHead*)pStream->extra)->underStream;
      if (pStream == 0 || pStream->extra == 0) return 0;
   }
   return pStream->kind == RTXSTREAM_MEMORY ? pStream : 0;
}

ZQOCTET* rtxStreamMemoryGetBuffer(ZQCTXT* pctxt, ZQSIZE* pSize)
{
   ZQRTSTREAM* pStream = memoryStream(pctxt);
   if (pStream == 0) return 0;
   ZQRTStreamMemDesc* d = memDesc(pStream);
   // For a writer beneath a direct-buffer layer, curIndex covers only what the layer has passed
   // down; bytes it still holds are not included until it is flushed.
   if (pSize != 0)
      *pSize = (pStream->flags & RTXSTRMF_OUTPUT) ? d->curIndex : d->size;
   // A growable writer's block may move when a later write enlarges it, so fetch the pointer again
   // after writing.
   return d->data;
}

int rtxStreamMemoryResetWriter(ZQCTXT* pctxt)
{
   // Another kind's descriptor is not a memory descriptor: writing to it
   // would corrupt it (an attached file would be closed behind its owner).
   ZQRTSTREAM* pStream = memoryStream(pctxt);
   if (pStream == 0 || (pStream->flags & RTXSTRMF_OUTPUT) == 0)
      return LOG_RTERRNEW(pctxt, RTXERR_NOT_INITIALIZED);
   // The capacity in size stays, so an owned block is filled again without a new allocation until
   // it is outgrown.
   memDesc(pStream)->curIndex = 0;
   return 0;
}
