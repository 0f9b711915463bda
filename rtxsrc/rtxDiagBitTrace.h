/**
 * rtxDiagBitTrace.h - bit-field trace: a list of the fields an encoder or
 * decoder wrote or read (dotted element name, optional suffix, bit offset
 * and bit count), printed against the message bytes as a text listing or
 * as an HTML report.
 *
 * Each field's bits are shown as 0 and 1 beside its bytes in hex and as
 * characters, four bytes a line; bits between one field and the next are
 * shown as x, and what other fields put on a shared line as -.  Positions
 * come from rtxCtxtGetBitOffset of the list's context.  The message bytes
 * are the context buffer's, or in stream mode those captured from the input
 * stream since the list attached its capture buffer.
 *
 * Fields and names live in the context heap.  rtxMemReset and rtxMemFree of
 * the context drop its own list (pBitFieldList) and detach a capture buffer
 * that lives in the heap, so a new list is made for the next message.
 *
 * \file
 * \ingroup diag
 */
#ifndef RTXDIAGBITTRACE_H
#define RTXDIAGBITTRACE_H

#include "rtxCommon.h"
#include "rtxMemBuf.h"
#include "rtxSList.h"

ZQRT_BEGIN_DECLS

/** One traced field: its element path, label, first bit and bit count. */
typedef struct ZQRTDiagBitField {
   ZQUTF8CHAR* elemName;      /**< dotted element path, null for none */
   const char* nameSuffix;    /**< label after the name (not owned), or null */
   ZQUINT32 bitOffset;        /**< the field's first bit in the message */
   ZQUINT32 bitCount;         /**< 0 while the field is open */
} ZQRTDiagBitField;

/** The output line being built: up to four message bytes. */
typedef struct ZQRTDiagBitLine {
   ZQUINT8 value;             /**< bits of the current byte so far */
   ZQUINT8 mask;              /**< where the next bit goes; 0x80 at a byte start */
   char bits[40];             /**< a character a bit, a blank after each byte */
   char hex[10];              /**< two hex digits a complete byte */
   char chars[12];            /**< a character a complete byte */
   ZQUINT32 bitsIndex;
   ZQUINT32 hexIndex;
   ZQUINT32 byteCount;        /**< complete bytes on the line (0..3) */
} ZQRTDiagBitLine;

/** The bit-field trace of one message: the fields in order, the capture
 * of the input stream, and the state of the report being printed. */
typedef struct ZQRTDiagBitFieldList {
   ZQUINT16 disabled;         /**< nesting count; recording only while 0 */
   ZQRTSList fieldList;       /**< ZQRTDiagBitField pointers, in order */
   ZQRTMEMBUF* pCaptureBuf;   /**< capture of the input stream, or null */
   ZQRTDiagBitLine line;      /**< line state of rtxDiagBitTracePrint */
   ZQRTSListNode* pLastPrinted;
} ZQRTDiagBitFieldList;

/** Clears the list and ties it to the context.  With a readable stream a
   capture buffer is made on the heap and attached to the stream (left out
   when it cannot be allocated). */
ZQRT_API void rtxDiagBitFieldListInit(ZQCTXT* pctxt, ZQRTDiagBitFieldList* pBFList);

/** The context's own list, from its heap, in pctxt->pBitFieldList: 0 or
   RTXERR_NO_MEMORY (recorded). */
ZQRT_API int rtxDiagCtxtBitFieldListInit(ZQCTXT* pctxt);

/** Opens a field at the current position, named by the element-name stack;
   null when the list is null, recording is off or memory is short. */
ZQRT_API ZQRTDiagBitField* rtxDiagNewBitField(ZQRTDiagBitFieldList* pBFList,
                                              const char* nameSuffix);

/** Each of these works on the last field and does nothing when the list is
   null, empty or not recording.
   InsBitFieldLen: closes it here and opens a field of the same name with
   the suffix "length".  SetBitFldOffset: moves its start here while it is
   open.  SetBitFldCount: closes it here.  AppendNamePart: extends its name
   with "." and the part (an empty name becomes the element path). */
/**@{*/
ZQRT_API void rtxDiagInsBitFieldLen(ZQRTDiagBitFieldList* pBFList);
ZQRT_API void rtxDiagSetBitFldOffset(ZQRTDiagBitFieldList* pBFList);
ZQRT_API void rtxDiagSetBitFldCount(ZQRTDiagBitFieldList* pBFList);
ZQRT_API void rtxDiagSetBitFldNameSuffix(ZQRTDiagBitFieldList* pBFList,
                                         const char* nameSuffix);
ZQRT_API void rtxDiagBitFldAppendNamePart(ZQRTDiagBitFieldList* pBFList,
                                          const char* namePart);
/**@}*/

/** TRUE adds a level of "not recording", FALSE takes one away (not below 0).
   Returns TRUE while recording is off (and for a null list). */
ZQRT_API ZQBOOL rtxDiagSetBitFldDisabled(ZQRTDiagBitFieldList* pBFList, ZQBOOL value);

/** Prints the fields recorded since the previous call through the context's
   print stream; varname, when not empty, leads every field's name.
   0, or the status of the print stream. */
ZQRT_API int rtxDiagBitTracePrint(ZQRTDiagBitFieldList* pBFList, const char* varname);

/** Writes every recorded field as an HTML document to the named file, or to
   standard output for a null or empty name or "stdout".  Names and message
   characters are escaped for HTML.  0; the status of rtxFileOpen when the
   file cannot be opened; RTXERR_WRITE when writing or closing fails. */
ZQRT_API int rtxDiagBitTracePrintHTML(const char* filename, ZQRTDiagBitFieldList* pBFList,
                                      const char* varname);

ZQRT_END_DECLS

#endif /* RTXDIAGBITTRACE_H */
