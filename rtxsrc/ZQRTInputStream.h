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

class ZQRT_API ZQRTInputStreamIF : public ZQRTStreamIF {
public:
   virtual ZQBOOL isA(int type) = 0;
   virtual ZQUINT32 currentPos() = 0;
   virtual int getPosition(ZQUINT32* pos) = 0;
   virtual ZQBOOL markSupported() = 0;
   virtual int mark(ZQUINT32 readAheadLimit) = 0;
   virtual int read(ZQOCTET* buf, ZQUINT32 n) = 0;
   virtual int readBlocking(ZQOCTET* buf, ZQUINT32 n) = 0;
   virtual int reset() = 0;
   virtual int setPosition(ZQUINT32 pos) = 0;
   virtual int skip(ZQUINT32 n) = 0;
};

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
