/**
 * ZQRTString.h - an owned UTF-8 text value.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTSTRING_H
#define ZQRTSTRING_H

#ifndef __cplusplus
#error "ZQRTString.h declares C++ classes; a C program includes rtx.h"
#endif

#include "rtxCommon.h"

/** The operations of a text value object. */
class ZQRT_API ZQRTStringIF {
public:
   virtual ~ZQRTStringIF() {}
   /** A new copy (ordinary new; the caller deletes it). */
   virtual ZQRTStringIF* clone() = 0;
   /** The text, owned by the object: valid until it changes or goes. */
   /**@{*/
   virtual const char* getValue() = 0;
   virtual const ZQUTF8CHAR* getUTF8Value() = 0;
   /**@}*/
   /** Prints "name = value" to standard output. */
   virtual void print(const char* name) = 0;
   /** Replaces the value by a copy of s. */
   /**@{*/
   virtual void setValue(const char* s) = 0;
   virtual void setValue(const ZQUTF8CHAR* s) = 0;
   /**@}*/
};

/** The value is never null: an empty text is a NUL of its own.  A text that
 * cannot be copied for want of memory leaves the value as it was (a string
 * made without memory holds the empty text). */
class ZQRT_API ZQRTString : public ZQRTStringIF {
protected:
   char* value;

public:
   /** The empty text. */
   ZQRTString();
   /** A copy of s; null gives the empty text. */
   ZQRTString(const char* s);
   /** A copy of the other string's text. */
   ZQRTString(const ZQRTString& other);
   virtual ~ZQRTString();

   /** Replaces the value by a copy of the other's text (kept as it was when
       no memory is left). */
   ZQRTString& operator=(const ZQRTString& other);

   virtual ZQRTStringIF* clone() override;
   virtual const char* getValue() override;
   virtual const ZQUTF8CHAR* getUTF8Value() override;
   /** Prints "name = value" as rtxPrintCharStr does. */
   virtual void print(const char* name) override;
   /** Replaces the value by a copy of s; null changes nothing. */
   /**@{*/
   virtual void setValue(const char* s) override;
   virtual void setValue(const ZQUTF8CHAR* s) override;
   /**@}*/
};

#endif /* ZQRTSTRING_H */
