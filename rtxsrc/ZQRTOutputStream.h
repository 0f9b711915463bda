/**
 * ZQRTOutputStream.h - the output stream object: writes forwarded to the
 * context's stream.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTOUTPUTSTREAM_H
#define ZQRTOUTPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTOutputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTStream.h"

/** The operations of an output stream object. */
class ZQRT_API ZQRTOutputStreamIF : public ZQRTStreamIF {
public:
   /** Whether the object is of stream type type (ZQRTStreamIF::TypeNumber). */
   virtual ZQBOOL isA(int type) = 0;
   /** Writes n bytes (rtxStreamWrite): 0 or a status. */
   virtual int write(const ZQOCTET* data, ZQUINT32 n) = 0;
};

/** The base of the output stream classes: the file, memory and socket
 * writers open their back-end on the context's stream. */
class ZQRT_API ZQRTOutputStream : public ZQRTStream, public ZQRTOutputStreamIF {
public:
   /** A stream record on a new context (the stream classes open a back-end
      on it). */
   ZQRTOutputStream();
   /** On the given context object (a new one when null); attached non-zero:
      on the output stream the context already has, left open at
      destruction. */
   ZQRTOutputStream(ZQRTContext* pContext, ZQUINT8 attached);
   virtual ~ZQRTOutputStream();

   virtual int close() override;
   virtual int flush() override;
   virtual ZQRTCtxtPtr getContext() override;
   virtual ZQCTXT* getCtxtPtr() override;
   virtual ZQBOOL isOpened() override;

   virtual int getStatus() override;
   /** True for PlainStream; each stream class answers its own number. */
   virtual ZQBOOL isA(int type) override;
   /** Writes n bytes: the back-end's result (0 or a count) or a status. */
   virtual int write(const ZQOCTET* data, ZQUINT32 n) override;
   /** Writes the text without its NUL; null or empty text writes nothing
      and returns 0. */
   virtual int write(const char* text);
};

#endif /* ZQRTOUTPUTSTREAM_H */
