// bitsTestStreams.cpp - the chunking reader and collecting writer.
#include "bitsTestStreams.h"

#include <cstring>

namespace {

int trickleRead(ZQRTSTREAM* s, ZQOCTET* dest, ZQSIZE n)
{
   TrickleReader* r = static_cast<TrickleReader*>(s->extra);
   // Advances a fixed pseudo-random sequence, so a given seed replays the same chunk sizes. With
   // the defaults, rng goes from 1 to 1103527590; shifted right by 16 that is 16838, and 16838 %
   // 13 is 3, so the first chunk is at most 4 bytes. maxChunk must not be 0.
   r->rng = r->rng * 1103515245u + 12345u;
   size_t chunk = 1 + (r->rng >> 16) % r->maxChunk;
   size_t left = r->data.size() - r->pos;
   size_t c = chunk < n ? chunk : n;
   if (c > left) c = left;
   if (c > 0) memcpy(dest, r->data.data() + r->pos, c);
   r->pos += c;
   if (!(s->flags & RTXSTRMF_USECTXTBUF)) s->bytesProcessed += (ZQUINT32)c;
   return (int)c;
}

int trickleSkip(ZQRTSTREAM* s, ZQSIZE n)
{
   TrickleReader* r = static_cast<TrickleReader*>(s->extra);
   // Comparing with what is left avoids overflow in pos + n. A skip beyond the end moves nothing.
   if (n > r->data.size() - r->pos) return RTXERR_END_OF_FILE;
   r->pos += n;
   s->bytesProcessed += n;
   return 0;
}

int collectWrite(ZQRTSTREAM* s, const ZQOCTET* p, ZQSIZE n)
{
   CollectWriter* w = static_cast<CollectWriter*>(s->extra);
   w->out.insert(w->out.end(), p, p + n);
   return 0;
}

int closeNothing(ZQRTSTREAM*) { return 0; }

}  // namespace

int attachTrickleReader(ZQCTXT* pctxt, TrickleReader* r)
{
   int stat = rtxStreamInit(pctxt);
   if (stat != 0) return stat;
   ZQRTSTREAM* s = pctxt->pStream;
   s->read = trickleRead;
   // Blocking reads use the same function, so they also return fewer bytes than requested.
   s->blockingRead = trickleRead;
   s->skip = trickleSkip;
   s->close = closeNothing;
   s->extra = r;
   s->flags = RTXSTRMF_INPUT;
   return 0;
}

int attachCollectWriter(ZQCTXT* pctxt, CollectWriter* w)
{
   int stat = rtxStreamInit(pctxt);
   if (stat != 0) return stat;
   ZQRTSTREAM* s = pctxt->pStream;
   s->write = collectWrite;
   s->close = closeNothing;
   s->extra = w;
   s->flags = RTXSTRMF_OUTPUT;
   return 0;
}
