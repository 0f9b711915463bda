/**
 * ZQRTCtxtHolder.h - the base of every object that works on a shared
 * context, with the error queries.
 *
 * Class-layer header: C++ only, not part of rtx.h.
 *
 * \file
 * \ingroup classes
 */
#ifndef ZQRTCTXTHOLDER_H
#define ZQRTCTXTHOLDER_H

#ifndef __cplusplus
#error "ZQRTCtxtHolder.h declares C++ classes; a C program includes rtx.h"
#endif

#include "ZQRTContext.h"

/** The operations of every object that works on a shared context. */
class ZQRT_API ZQRTCtxtHolderIF {
public:
   virtual ~ZQRTCtxtHolderIF() {}
   /** A counted pointer to the shared context (one more reference). */
   virtual ZQRTCtxtPtr getContext() = 0;
   /** The shared context's record. */
   virtual ZQCTXT* getCtxtPtr() = 0;
   /** The context's error report (rtxErrGetTextBuf) in a new array that the
       caller releases with delete[]; null without memory. */
   virtual char* getErrorInfo() = 0;
   /** The report written into buf, size bytes; returns buf. */
   virtual char* getErrorInfo(char* buf, unsigned int& size) = 0;
   /** The status: 0, or the one the context's error list reports. */
   virtual int getStatus() = 0;
   /** Prints the error list to standard output (rtxErrPrint). */
   virtual void printErrorInfo() = 0;
   /** Empties the error list (rtxErrReset). */
   virtual void resetErrorInfo() = 0;
};

/** Holds one reference to a context object: the given one, or a new one of
 * its own when given null (then the last holder deletes it).  Only when no
 * memory was left for a new context does the holder hold none: getCtxtPtr()
 * is then null and getStatus() RTXERR_NO_MEMORY. */
class ZQRT_API ZQRTCtxtHolder : public ZQRTCtxtHolderIF {
protected:
   ZQRTCtxtPtr mpContext;

public:
   /** Holds pContext (one more reference), or a new context of its own
       when null. */
   explicit ZQRTCtxtHolder(ZQRTContext* pContext = nullptr);
   virtual ~ZQRTCtxtHolder();

   virtual ZQRTCtxtPtr getContext() override;
   virtual ZQCTXT* getCtxtPtr() override;
   virtual char* getErrorInfo() override;
   virtual char* getErrorInfo(char* buf, unsigned int& size) override;
   /** The context object's status when non-zero, else the last error's. */
   virtual int getStatus() override;
   virtual void printErrorInfo() override;
   virtual void resetErrorInfo() override;
};

#endif /* ZQRTCTXTHOLDER_H */
