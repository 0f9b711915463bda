/*
 * rtxStreamLayerPriv.h - internal: stacking a layer on the context's stream
 * and taking the context buffer over for the layers that work in it.
 *
 * A layer keeps the context's record as the stream beneath it and puts a
 * fresh record of its own in the context.  Only the top record carries
 * RTXSTRMF_USECTXTBUF: the flag says which record's offsets the context
 * buffer's bytes follow, and which allocator the buffer came from.
 */
#ifndef RTXSTREAMLAYERPRIV_H
#define RTXSTREAMLAYERPRIV_H

#include "rtxStream.h"

/* The first members of every layer descriptor. */
typedef struct ZQRTStreamLayerHead {
   ZQCTXT*     pctxt;
   ZQRTSTREAM* underStream;
} ZQRTStreamLayerHead;

/* Moves the context's record aside into *ppUnder and installs a fresh one.
   On failure (recorded by rtxStreamInit) the context holds its old record
   again. */
int rtxiStreamLayerPush(ZQCTXT* pctxt, ZQRTSTREAM** ppUnder);

/* Frees the layer's record (the context's) and puts pUnder back. */
void rtxiStreamLayerPop(ZQCTXT* pctxt, ZQRTSTREAM* pUnder);

/* Makes the context's existing buffer the working buffer of the layer that
   the context holds now (RTXSTRMF_USECTXTBUF already set on it), over pUnder:
   - a heap buffer moves to system memory, so that it survives a heap reset
     and is given back with the allocator it came from;
   - a dynamic buffer with less room than minRoom grows to minRoom (a fixed
     one is used with the room it has; none at all is refused);
   - on input, bytes that pUnder had read into the buffer and not yet
     delivered move to the front and stay (*pHeld of them), and *pOffset is
     the stream offset of the first; otherwise the buffer starts empty.
   *pRoom receives the room the buffer has.  Returns 0 or a plain status;
   on failure the buffer is as it was. */
int rtxiStreamLayerTakeBuffer(ZQCTXT* pctxt, ZQRTSTREAM* pUnder, bool input,
                              ZQUINT32 minRoom, ZQUINT32* pRoom, ZQUINT32* pHeld,
                              ZQUINT32* pOffset);

/* Gives a dynamic context buffer back with the allocator it came from and
   leaves the context without one; a caller's fixed buffer is left alone. */
void rtxiStreamLayerDropBuffer(ZQCTXT* pctxt);

/* ---- the two layers that work in the context buffer ---------------------- */

/* What the context-buffer and direct-buffer layers install and how they
   take the buffer; the rest is shared. */
typedef struct ZQRTStreamBufLayerSpec {
   ZQUINT32         kind;
   const char*      module;      /* error locations of the create */
   ZQUINT32         minRoom;     /* a smaller dynamic buffer grows to this */
   ZQUINT32         maxRoom;     /* the most of the buffer used; 0 = all */
   bool             takeCapture; /* the capture buffer moves up from beneath */
   bool             emptyOutput; /* output starts with buffer.size 0 */
   ZQStreamReadFunc   read;
   ZQStreamSkipFunc   skip;
   ZQStreamMarkFunc   mark;
   ZQStreamResetFunc  reset;
   ZQStreamGetPosFunc getPos;
   ZQStreamSetPosFunc setPos;
} ZQRTStreamBufLayerSpec;

/* Stacks the layer: the record beneath goes into a descriptor
   (ZQRTStreamLayerHead layout), the context buffer becomes the layer's
   (RTXSTRMF_USECTXTBUF), buffer.size is the number of held input bytes
   (*pHeld) or the room for output.  A refusal leaves the context's record,
   and its buffer, as they were.  Failures are recorded. */
int rtxiStreamBufLayerCreate(ZQCTXT* pctxt, const ZQRTStreamBufLayerSpec* spec,
                             ZQUINT32* pHeld, int line);

/* For the check functions: RTXERR_NOT_INITIALIZED without a stream or with
   RTXCTXT_SETBUFPTR, 0 when the stream is of the given kind or of alsoKind
   (0 = none), 1 when a layer is to be created. */
int rtxiStreamBufLayerNeeded(const ZQCTXT* pctxt, ZQUINT32 kind, ZQUINT32 alsoKind);

/* True for a record of either of the two kinds with its descriptor. */
bool rtxiStreamIsBufLayer(const ZQRTSTREAM* pStream);

/* Shared operations of both layers (plain statuses). */
int rtxiStreamBufLayerWrite(ZQRTSTREAM* pStream, const ZQOCTET* pdata, ZQSIZE n);
int rtxiStreamBufLayerFlush(ZQRTSTREAM* pStream);
int rtxiStreamBufLayerClose(ZQRTSTREAM* pStream);
/* Skips n bytes, the held ones first and the rest in the stream beneath;
   a failure leaves the cursor where it was. */
int rtxiStreamBufLayerSkipOn(ZQRTSTREAM* pStream, ZQSIZE n);

/* The message buffer's refill over a direct-buffer layer: brings the n
   bytes from buffer.byteIndex on into the buffer, keeping a held mark's
   bytes; RTXERR_END_OF_FILE when the stream ends first.  Plain status. */
int rtxiStreamDirectBufFill(ZQCTXT* pctxt, ZQSIZE n);

static inline ZQRTStreamLayerHead* rtxiStreamLayerHead(ZQRTSTREAM* pStream)
{
   return (ZQRTStreamLayerHead*)pStream->extra;
}

#endif /* RTXSTREAMLAYERPRIV_H */
