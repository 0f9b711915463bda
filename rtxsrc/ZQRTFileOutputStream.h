/**
 * ZQRTFileOutputStream.h - an output stream object writing a file.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTFILEOUTPUTSTREAM_H
#define ZQRTFILEOUTPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTFileOutputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include <stdio.h>

#include "ZQRTOutputStream.h"

/** A file opened by name is closed with the stream; a FILE handle stays the
 * caller's.  The forms with a context object work on it (a new one when
 * null); the others make a context of their own. */
class ZQRT_API ZQRTFileOutputStream : public ZQRTOutputStream {
public:
   /** Opens the stream on a context of its own; getInitStatus() tells
       whether it worked (the failure is in the context's error list). */
   /**@{*/
   explicit ZQRTFileOutputStream(const char* pFilename);
   explicit ZQRTFileOutputStream(FILE* file);
   /**@}*/
   /** The same on the given context object (a new one when null). */
   /**@{*/
   ZQRTFileOutputStream(ZQRTContext* pContext, const char* pFilename);
   ZQRTFileOutputStream(ZQRTContext* pContext, FILE* file);
   /**@}*/
   virtual ~ZQRTFileOutputStream();

   virtual ZQBOOL isA(int type) override;
};

#endif /* ZQRTFILEOUTPUTSTREAM_H */
