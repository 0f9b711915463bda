/*
 * rtxMemBuf.cpp - growable memory buffer.
 */
#include "rtxMemBuf.h"

#include <string.h>

#include "rtxMemory.h"

// Keeps a byte buffer whose live data lies between startidx and usedcnt, in storage that is either
// a caller's array or a heap block, as isDynamic tells. One of the two init functions must run
// first, since the others read the fields unchecked. Appending and setting bytes both go through
// rtxMemBufPreAllocate, which may move the storage, so a data pointer handed out earlier holds
// only until the next growth. Trimming moves the two indices, while cutting closes the gap by
// moving bytes.
#define RTX_MODULE "rtxsrc/rtxMemBuf"
#include "rtxErrPriv.h"

/* A buffer without a context still reports its status; it just has no
   error list to record it in. */
static int newError(ZQRTMEMBUF* pMemBuf, int stat)
{
   return pMemBuf->pctxt != nullptr ? LOG_RTERRNEW(pMemBuf->pctxt, stat) : stat;
}

// For a status that rtxMemBufPreAllocate has already put through newError and that is now handed
// on by its caller.
static int passError(ZQRTMEMBUF* pMemBuf, int stat)
{
   return pMemBuf->pctxt != nullptr ? LOG_RTERR(pMemBuf->pctxt, stat) : stat;
}

// Starts on a caller's array. With a segsize of 0 the buffer cannot outgrow bufsize: a request
// beyond it gets RTXERR_INVALID_PARAM.
void rtxMemBufInitBuffer(ZQCTXT* pctxt, ZQRTMEMBUF* pMemBuf, ZQOCTET* buf,
                         ZQSIZE bufsize, ZQSIZE segsize)
{
   pMemBuf->pctxt = pctxt;
   pMemBuf->segsize = segsize;
   pMemBuf->startidx = 0;
   pMemBuf->usedcnt = 0;
   pMemBuf->bufsize = bufsize;
   pMemBuf->state1 = 0;
   pMemBuf->state2 = 0;
   pMemBuf->buffer = buf;
   pMemBuf->isDynamic = FALSE;
   pMemBuf->isExpandable = TRUE;
   pMemBuf->useSysMem = FALSE;
}

void rtxMemBufInit(ZQCTXT* pctxt, ZQRTMEMBUF* pMemBuf, ZQSIZE segsize)
{
   rtxMemBufInitBuffer(pctxt, pMemBuf, nullptr, 0, segsize != 0 ? segsize : RTXMEMBUF_DEFSEGSIZE);
   pMemBuf->isDynamic = TRUE;
}

// Empties the buffer but keeps its storage and bufsize, so refilling needs no allocation up to
// that size.
void rtxMemBufReset(ZQRTMEMBUF* pMemBuf)
{
   pMemBuf->startidx = 0;
   pMemBuf->usedcnt = 0;
   pMemBuf->state1 = 0;
}

void rtxMemBufFree(ZQRTMEMBUF* pMemBuf)
{
   // A caller's array is left alone and stays attached with its bufsize, ready for reuse. After a
   // heap block is freed, isDynamic stays TRUE and the null pointer makes the next growth allocate
   // afresh.
   if (pMemBuf->isDynamic && pMemBuf->buffer != nullptr) {
      if (pMemBuf->useSysMem) rtxMemHeapSysFreePtr(pMemBuf->pctxt, pMemBuf->buffer);
      else rtxMemHeapFreePtr(pMemBuf->pctxt, pMemBuf->buffer);
      pMemBuf->buffer = nullptr;
      pMemBuf->bufsize = 0;
   }
   rtxMemBufReset(pMemBuf);
}

int rtxMemBufPreAllocate(ZQRTMEMBUF* pMemBuf, ZQSIZE nbytes)
{
   if (nbytes == 0) return 0;

   /* 64-bit arithmetic: the required and the rounded size are checked
      against the 32-bit size fields before anything is allocated. */
   ZQUINT64 required = static_cast<ZQUINT64>(pMemBuf->usedcnt) + nbytes;
   if (required <= pMemBuf->bufsize) return 0;
   if (pMemBuf->segsize == 0) return newError(pMemBuf, RTXERR_INVALID_PARAM);
   // Rounds up to whole segments: with usedcnt 1000, nbytes 100 and segsize 1024, required is 1100
   // and newSize 2048. Subtracting 1 first keeps an exact multiple such as 2048 from gaining
   // another segment.
   ZQUINT64 newSize = ((required - 1) / pMemBuf->segsize + 1) * pMemBuf->segsize;
   if (newSize > UINT32_MAX || newSize > SIZE_MAX) return newError(pMemBuf, RTXERR_NO_MEMORY);

   size_t nalloc = static_cast<size_t>(newSize);
   ZQOCTET* newBuf;
   if (pMemBuf->isDynamic && pMemBuf->buffer != nullptr) {
      void* p = pMemBuf->useSysMem
         ? rtxMemHeapSysRealloc(pMemBuf->pctxt, pMemBuf->buffer, nalloc)
         : rtxMemHeapRealloc(pMemBuf->pctxt, pMemBuf->buffer, nalloc);
      // Returning before any field changes leaves the buffer's pointer, size and counts as they
      // were.
      if (p == nullptr) return newError(pMemBuf, RTXERR_NO_MEMORY);
      newBuf = static_cast<ZQOCTET*>(p);
   }
   else {
      void* p = pMemBuf->useSysMem
         ? rtxMemHeapSysAlloc(pMemBuf->pctxt, nalloc)
         : rtxMemHeapAlloc(pMemBuf->pctxt, nalloc);
      if (p == nullptr) return newError(pMemBuf, RTXERR_NO_MEMORY);
      newBuf = static_cast<ZQOCTET*>(p);
      /* A caller's array is copied, never released. */
      if (pMemBuf->buffer != nullptr && pMemBuf->bufsize > 0)
         memcpy(newBuf, pMemBuf->buffer, pMemBuf->bufsize);
      // From here on the storage is the buffer's own, so later growth reallocates it and
      // rtxMemBufFree releases it.
      pMemBuf->isDynamic = TRUE;
   }
   pMemBuf->buffer = newBuf;
   pMemBuf->bufsize = static_cast<ZQUINT32>(newSize);
   return 0;
}

int rtxMemBufAppend(ZQRTMEMBUF* pMemBuf, const ZQOCTET* pdata, ZQSIZE nbytes)
{
   if (nbytes == 0) return 0;
   /* Bytes taken from the buffer's own storage are found again by their
      offset once a growth has moved the storage. */
   uintptr_t src = reinterpret_cast<uintptr_t>(pdata);
   uintptr_t base = reinterpret_cast<uintptr_t>(pMemBuf->buffer);
   bool own = pdata != nullptr && pMemBuf->buffer != nullptr && src >= base &&
              src - base < pMemBuf->bufsize;
   int stat = rtxMemBufPreAllocate(pMemBuf, nbytes);
   if (stat != 0) return passError(pMemBuf, stat);
   // A null pdata only reserves room: usedcnt stays unchanged.
   if (pdata != nullptr) {
      if (own) pdata = pMemBuf->buffer + (src - base);
      memmove(pMemBuf->buffer + pMemBuf->usedcnt, pdata, nbytes);
      pMemBuf->usedcnt += nbytes;
   }
   return 0;
}

int rtxMemBufSet(ZQRTMEMBUF* pMemBuf, ZQOCTET value, ZQSIZE nbytes)
{
   if (nbytes == 0) return 0;
   int stat = rtxMemBufPreAllocate(pMemBuf, nbytes);
   if (stat != 0) return passError(pMemBuf, stat);
   memset(pMemBuf->buffer + pMemBuf->usedcnt, value, nbytes);
   pMemBuf->usedcnt += nbytes;
   return 0;
}

ZQSIZE rtxMemBufGetDataLen(const ZQRTMEMBUF* pMemBuf)
{
   // A start index beyond usedcnt counts as no data; the unsigned difference would wrap to a huge
   // length.
   return pMemBuf->usedcnt >= pMemBuf->startidx ? pMemBuf->usedcnt - pMemBuf->startidx : 0;
}

ZQOCTET* rtxMemBufGetData(const ZQRTMEMBUF* pMemBuf, int* length)
{
   if (length != nullptr)
      *length = static_cast<int>(pMemBuf->usedcnt) - static_cast<int>(pMemBuf->startidx);
   return pMemBuf->buffer != nullptr ? pMemBuf->buffer + pMemBuf->startidx : nullptr;
}

ZQOCTET* rtxMemBufGetDataExt(const ZQRTMEMBUF* pMemBuf, ZQSIZE* length)
{
   if (length != nullptr) *length = rtxMemBufGetDataLen(pMemBuf);
   return pMemBuf->buffer != nullptr ? pMemBuf->buffer + pMemBuf->startidx : nullptr;
}

int rtxMemBufCut(ZQRTMEMBUF* pMemBuf, ZQSIZE fromOffset, ZQSIZE nbytes)
{
   /* The range is measured from the start index and must end inside the
      data; 64 bits keep the sum from wrapping. */
   ZQUINT64 from = static_cast<ZQUINT64>(pMemBuf->startidx) + fromOffset;
   ZQUINT64 end = from + nbytes;
   if (end > pMemBuf->usedcnt) return newError(pMemBuf, RTXERR_INVALID_PARAM);
   if (nbytes == 0) return 0;
   // With startidx 2, fromOffset 3, nbytes 4 and usedcnt 12, from is 5 and end 9: the 3 bytes at 9
   // move down to 5 and usedcnt becomes 8. The ranges may overlap, hence memmove.
   memmove(pMemBuf->buffer + from, pMemBuf->buffer + end,
           static_cast<size_t>(pMemBuf->usedcnt - end));
   pMemBuf->usedcnt -= nbytes;
   return 0;
}

ZQBOOL rtxMemBufSetExpandable(ZQRTMEMBUF* pMemBuf, ZQBOOL isExpandable)
{
   ZQBOOL prev = pMemBuf->isExpandable;
   pMemBuf->isExpandable = isExpandable;
   return prev;
}

// The flag picks the heap for allocating, reallocating and freeing alike, so it must not change
// while the buffer holds a heap block.
ZQBOOL rtxMemBufSetUseSysMem(ZQRTMEMBUF* pMemBuf, ZQBOOL useSysMem)
{
   ZQBOOL prev = pMemBuf->useSysMem;
   pMemBuf->useSysMem = useSysMem;
   return prev;
}

/* White space as a 16-bit big-endian character: high byte 0, low byte
   9..13 or 32. */
static inline bool isWhiteSpaceW(const ZQOCTET* p)
{
   return p[0] == 0 && ((p[1] >= 9 && p[1] <= 13) || p[1] == 32);
}

// Bytes 00 20 00 41 00 0A with startidx 0 and usedcnt 6 end with startidx 2, usedcnt 4 and a
// result of 2. Later rtxMemBufCut offsets count from the moved start.
ZQSIZE rtxMemBufTrimW(ZQRTMEMBUF* pMemBuf)
{
   const ZQOCTET* buf = pMemBuf->buffer;
   if (buf != nullptr) {
      /* Only whole characters inside the data are looked at. */
      while (pMemBuf->usedcnt > pMemBuf->startidx && pMemBuf->usedcnt - pMemBuf->startidx >= 2 &&
             isWhiteSpaceW(buf + pMemBuf->startidx))
         pMemBuf->startidx += 2;
      while (pMemBuf->usedcnt > 1 && pMemBuf->usedcnt - 2 >= pMemBuf->startidx &&
             isWhiteSpaceW(buf + pMemBuf->usedcnt - 2))
         pMemBuf->usedcnt -= 2;
   }
   return rtxMemBufGetDataLen(pMemBuf);
}
