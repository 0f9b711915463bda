/**
 * ZQRTMsgBuf.h - the base of the encode and decode message buffers that the
 * encoding-rule libraries derive: the context's message buffer behind an
 * object.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTMSGBUF_H
#define ZQRTMSGBUF_H

#ifndef __cplusplus
#error "ZQRTMsgBuf.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTCtxtHolder.h"

/** The operations of a message buffer object: the context's message
 * buffer seen from C++.  The reservedN slots keep the table's layout for
 * the encoding-rule libraries' buffers, which give them their meaning;
 * this layer's versions do nothing (the int ones return 0). */
class ZQRT_API ZQRTMessageBufferIF {
public:
   /** The kind of a derived buffer; the values belong to the derived
      buffers, this layer only stores them (any int is a valid Type). */
   enum Type : int { Unknown = 0 };

   virtual ~ZQRTMessageBufferIF() {}
   /** A reserved slot of the operation table. */
   virtual int reserved0() = 0;
   /** Index of the current byte in the message buffer. */
   virtual ZQUINT32 getByteIndex() = 0;
   virtual ZQRTCtxtPtr getContext() = 0;
   virtual ZQCTXT* getCtxtPtr() = 0;
   /** A reserved slot of the operation table. */
   virtual int reserved4() = 0;
   /** Start of the message buffer. */
   virtual ZQOCTET* getMsgPtr() = 0;
   /** A reserved slot of the operation table. */
   virtual int reserved6() = 0;
   /** Sets up the message buffer over buf[size], or a dynamic one when buf
      is null: 0 or a status. */
   virtual int initBuffer(ZQOCTET* buf, ZQUINT32 size) = 0;
   /** A reserved slot of the operation table. */
   virtual void reserved8() = 0;
   /** A reserved slot of the operation table. */
   virtual void reserved9() = 0;
   /** A reserved slot of the operation table. */
   virtual void reserved10() {}
   /** Switches the context's trace on or off (rtxSetDiag). */
   virtual void setDiag(ZQBOOL value) = 0;
};

/** Stays abstract: derived buffers define reserved8. */
class ZQRT_API ZQRTMessageBuffer : public ZQRTMessageBufferIF, public ZQRTCtxtHolder {
protected:
   Type bufferType;

public:
   /** A buffer on the given context object, or on a new one when null. */
   ZQRTMessageBuffer(Type type, ZQRTContext* pContext = nullptr);
   virtual ~ZQRTMessageBuffer();

   virtual int reserved0() override;
   virtual ZQUINT32 getByteIndex() override;
   virtual ZQRTCtxtPtr getContext() override;
   virtual ZQCTXT* getCtxtPtr() override;
   virtual int reserved4() override;
   virtual ZQOCTET* getMsgPtr() override;
   virtual int reserved6() override;
   /** A status the context already reports is returned unchanged. */
   virtual int initBuffer(ZQOCTET* buf, ZQUINT32 size) override;
   virtual void reserved9() override;
   virtual void reserved10() override;
   /** Switches trace on or off, unless the context reports a status. */
   virtual void setDiag(ZQBOOL value) override;

   Type getBufferType() const { return bufferType; }
};

#endif /* ZQRTMSGBUF_H */
