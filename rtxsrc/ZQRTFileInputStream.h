/**
 * ZQRTFileInputStream.h - an input stream object reading a file.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTFILEINPUTSTREAM_H
#define ZQRTFILEINPUTSTREAM_H

#ifndef __cplusplus
#error "ZQRTFileInputStream.h declares C++ classes; a C program includes rtx.h"
#endif

#include <stdio.h>

#include "ZQRTInputStream.h"

/** A file opened by name is closed with the stream; a FILE handle stays the
 * caller's.  The forms with a context object work on it (a new one when
 * null); the others make a context of their own. */
class ZQRT_API ZQRTFileInputStream : public ZQRTInputStream {
public:
   /** Opens the stream on a context of its own; getInitStatus() tells
       whether it worked (the failure is in the context's error list). */
   /**@{*/
   explicit ZQRTFileInputStream(const char* pFilename);
   explicit ZQRTFileInputStream(FILE* file);
   /**@}*/
   /** The same on the given context object (a new one when null). */
   /**@{*/
   ZQRTFileInputStream(ZQRTContext* pContext, const char* pFilename);
   ZQRTFileInputStream(ZQRTContext* pContext, FILE* file);
   /**@}*/
   virtual ~ZQRTFileInputStream();

   virtual ZQBOOL isA(int type) override;
};

#endif /* ZQRTFILEINPUTSTREAM_H */
