/**
 * ZQRTInputStream.h - the input stream object: reads, skips, marks and
 * positions forwarded to the context's stream.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTINPUTSTREAM_H
#define ZQRTINPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTInputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTStream.h"

/** The operations of an input stream object; each forwards to the
 * context's stream (rtxStream.h). */
class ZQRT_API ZQRTInputStreamIF : public ZQRTStreamIF {
public:
   /** Whether the object is of stream type type (ZQRTStreamIF::TypeNumber). */
   virtual ZQBOOL isA(int type) = 0;
   /** Bytes moved through the stream so far; 0 on failure. */
   virtual ZQUINT32 currentPos() = 0;
   /** The stream position into *pos (rtxStreamGetPos): 0 or a status. */
   virtual int getPosition(ZQUINT32* pos) = 0;
   /** Whether the stream can mark and reset. */
   virtual ZQBOOL markSupported() = 0;
   /** Marks the position for reset() while at most readAheadLimit bytes
       are read (rtxStreamMark): 0 or a status. */
   virtual int mark(ZQUINT32 readAheadLimit) = 0;
   /** Up to n bytes into buf: the count delivered (0 at the end) or a
       status. */
   virtual int read(ZQOCTET* buf, ZQUINT32 n) = 0;
   /** n bytes into buf, waiting where the stream can wait: the count or a
       status. */
   virtual int readBlocking(ZQOCTET* buf, ZQUINT32 n) = 0;
   /** Returns to the mark (rtxStreamReset): 0 or a status. */
   virtual int reset() = 0;
   /** Moves to a position from getPosition (rtxStreamSetPos): 0 or a
       status. */
   virtual int setPosition(ZQUINT32 pos) = 0;
   /** Passes over n bytes (rtxStreamSkip): 0 or a status. */
   virtual int skip(ZQUINT32 n) = 0;
};

/** The base of the input stream classes: the file, memory and socket
 * readers open their back-end on the context's stream. */
class ZQRT_API ZQRTInputStream : public ZQRTStream, public ZQRTInputStreamIF {
public:
   /** A stream record on a new context (the stream classes open a back-end
      on it). */
   ZQRTInputStream();
   /** On the given context object (a new one when null); attached non-zero:
      on the input stream the context already has, left open at
      destruction. */
   ZQRTInputStream(ZQRTContext* pContext, ZQUINT8 attached);
   virtual ~ZQRTInputStream();

   virtual int close() override;
   virtual int flush() override;
   virtual ZQRTCtxtPtr getContext() override;
   virtual ZQCTXT* getCtxtPtr() override;
   virtual ZQBOOL isOpened() override;

   /** Bytes moved through the stream so far; 0 on failure (see status). */
   virtual ZQUINT32 currentPos() override;
   /** True for PlainStream; each stream class answers its own number. */
   virtual ZQBOOL isA(int type) override;
   virtual int getPosition(ZQUINT32* pos) override;
   virtual int getStatus() override;
   virtual ZQBOOL markSupported() override;
   virtual int mark(ZQUINT32 readAheadLimit) override;
   /** Up to n bytes: the count delivered (0 at the end) or a status. */
   virtual int read(ZQOCTET* buf, ZQUINT32 n) override;
   /** n bytes, waiting where the stream can wait: the count or a status. */
   virtual int readBlocking(ZQOCTET* buf, ZQUINT32 n) override;
   virtual int reset() override;
   virtual int setPosition(ZQUINT32 pos) override;
   virtual int skip(ZQUINT32 n) override;
};

#endif /* ZQRTINPUTSTREAM_H */
