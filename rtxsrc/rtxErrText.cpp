/*
 * rtxErrText.cpp - status texts and error reports: the built-in table of
 * status texts, a record's message with its parameters substituted, the
 * report of all records of a context into a buffer, to standard output or
 * to a logging callback.
 */
#include "rtxError.h"
#include "rtxErrPriv.h"
#include "rtxCharStr.h"
#include "rtxIntToCharStr.h"
#include "rtxMemory.h"

#include <stdio.h>
#include <string.h>

/* Entry k is the text of status -(k + 1); "%s" takes the next parameter. */
const char* const rtxiBuiltinStatusTexts[98] = {
   /*  -1 RTXERR_BUFFER_OVERFLOW     */ "Encode buffer overflow",
   /*  -2 RTXERR_END_OF_BUFFER       */ "Unexpected end of buffer on decode",
   /*  -3 RTXERR_ID_NOT_FOUND        */ "Unexpected identifier encountered: expected = %s, parsed = %s",
   /*  -4 RTXERR_INVALID_ENUM        */ "Enumerated value %s not in defined set",
   /*  -5 RTXERR_SET_DUPLICATE       */ "Duplicate element in ASN.1 SET or XSD all type",
   /*  -6 RTXERR_SET_MISSING         */ "Missing required element in ASN.1 SET or XSD all type",
   /*  -7 RTXERR_NOT_IN_SET          */ "Element index %s not within bounds of ASN.1 SET or XSD all type",
   /*  -8 RTXERR_SEQ_OVERFLOW        */ "Max elements defined for repeating field exceeded",
   /*  -9 RTXERR_INVALID_OPTION      */ "Element with identifier %s is an invalid option in choice",
   /* -10 RTXERR_NO_MEMORY           */ "No dynamic memory available",
   /* -11 RTXERR_INVALID_HEX         */ "Invalid hex string",
   /* -12 RTXERR_INVALID_REAL        */ "Invalid real value",
   /* -13 RTXERR_STRING_OVERFLOW     */ "Max items in sized character or binary string field exceeded",
   /* -14 RTXERR_BAD_VALUE           */ "Invalid value specification",
   /* -15 RTXERR_TOO_DEEP            */ "Nesting level too deep",
   /* -16 RTXERR_CONSTRAINT          */ "Value constraint violation: field %s, value %s",
   /* -17 RTXERR_END_OF_FILE         */ "Unexpected end of file detected",
   /* -18 RTXERR_INVALID_UTF8        */ "Invalid UTF-8 character at index %s",
   /* -19 RTXERR_OUT_OF_BOUNDS       */ "Array index out of bounds",
   /* -20 RTXERR_INVALID_PARAM       */ "Invalid parameter passed to function or method",
   /* -21 RTXERR_INVALID_FORMAT      */ "Invalid value format",
   /* -22 RTXERR_NOT_INITIALIZED     */ "Context is not initialized",
   /* -23 RTXERR_TOO_BIG             */ "Value will not fit in target variable",
   /* -24 RTXERR_INVALID_CHAR        */ "Character is not within the defined character set",
   /* -25 RTXERR_XML_STATE           */ "Invalid XML state for attempted operation",
   /* -26 RTXERR_XML_PARSE           */ "Error condition returned from XML parser:\n%s",
   /* -27 RTXERR_SEQ_ORDER           */ "Sequence elements not in correct order",
   /* -28 RTXERR_FILE_NOT_FOUND      */ "File not found or can't be opened",
   /* -29 RTXERR_READ                */ "Read error",
   /* -30 RTXERR_WRITE               */ "Write error",
   /* -31 RTXERR_INVALID_BASE64      */ "Invalid Base64 string",
   /* -32 RTXERR_SOCKET              */ "Socket error",
   /* -33 RTXERR_INVALID_ATTR        */ "Attribute \"%s.%s\" not defined",
   /* -34 RTXERR_REGEXP              */ "Regexp error: %s: %s",
   /* -35 RTXERR_PATTERN             */ "Pattern match violation: field %s, value %s",
   /* -36 RTXERR_ATTR_MISSING        */ "Missing required attribute \"%s\"",
   /* -37 RTXERR_HOST_NOT_FOUND      */ "Host name could not be resolved",
   /* -38 RTXERR_HTTP                */ "HTTP error: %s",
   /* -39 RTXERR_SOAP                */ "SOAP error. Code: %s, Reason:\n%s",
   /* -40 (no name)                  */ "",
   /* -41 RTXERR_UNEXPECTED_ELEMENT  */ "Unexpected element \"%s\" found",
   /* -42 RTXERR_INVALID_OCCURRENCE  */ "Invalid number of occurences of element %s (%s)",
   /* -43 RTXERR_INVALID_MSGBUF      */ "Invalid message buffer",
   /* -44 RTXERR_DECODE_ELEMENT      */ "Decode \"%s\" for element \"%s.%s\" failed",
   /* -45 RTXERR_DECODE_ATTR         */ "Decode of attribute \"%s.%s\" failed",
   /* -46 RTXERR_STREAM_IN_USE       */ "Current stream must be closed before opening a new stream",
   /* -47 RTXERR_NULL_POINTER        */ "Unexpected null pointer value: %s",
   /* -48 RTXERR_FAILED              */ "General failure: %s",
   /* -49 RTXERR_ATTR_FIXED_VALUE    */ "Attribute '%s' value '%s' does not match defined fixed value",
   /* -50 RTXERR_MULTIPLE            */ "Multiple errors; see context error list for details on each error",
   /* -51 RTXERR_NO_TYPE_INFO        */ "Derived type could not be decoded due to missing type info",
   /* -52 RTXERR_ADDR_IN_USE         */ "Address is already in use",
   /* -53 RTXERR_CONN_RESET          */ "Remote connection was reset",
   /* -54 RTXERR_UNREACHABLE         */ "Host was unreachable due to network or host failure",
   /* -55 RTXERR_NOT_CONNECTED       */ "Socket is not connected",
   /* -56 RTXERR_CONN_REFUSED        */ "Connection refused",
   /* -57 RTXERR_INVALID_SOCKOPT     */ "Invalid socket option",
   /* -58 RTXERR_SOAP_FAULT          */ "SOAP fault message",
   /* -59 RTXERR_MARK_NOT_SUPPORTED  */ "Mark is not supported on this type of stream",
   /* -60 RTXERR_NOT_SUPPORTED       */ "Feature not supported: %s",
   /* -61 RTXERR_UNBALANCED          */ "Unbalanced structure detected",
   /* -62 RTXERR_EXPECTED_NAME       */ "Expected name in name/value pair but encountered value instead",
   /* -63 RTXERR_INVALID_UNICODE     */ "Invalid Unicode character encountered",
   /* -64 RTXERR_INVALID_BOOL        */ "Invalid Boolean value keyword encountered",
   /* -65 RTXERR_INVALID_NULL        */ "Invalid null or nil value keyword encountered",
   /* -66 RTXERR_INVALID_LENGTH      */ "Invalid field length detected",
   /* -67 (no text)                  */ 0,
   /* -68 (no text)                  */ 0,
   /* -69 (no text)                  */ 0,
   /* -70 (no text)                  */ 0,
   /* -71 (no text)                  */ 0,
   /* -72 (no text)                  */ 0,
   /* -73 (no text)                  */ 0,
   /* -74 (no text)                  */ 0,
   /* -75 (no text)                  */ 0,
   /* -76 (no text)                  */ 0,
   /* -77 (no text)                  */ 0,
   /* -78 (no text)                  */ 0,
   /* -79 (no text)                  */ 0,
   /* -80 (no text)                  */ 0,
   /* -81 (no text)                  */ 0,
   /* -82 (no text)                  */ 0,
   /* -83 (no text)                  */ 0,
   /* -84 (no text)                  */ 0,
   /* -85 (no text)                  */ 0,
   /* -86 (no text)                  */ 0,
   /* -87 (no text)                  */ 0,
   /* -88 (no text)                  */ 0,
   /* -89 (no text)                  */ 0,
   /* -90 (no text)                  */ 0,
   /* -91 (no text)                  */ 0,
   /* -92 (no text)                  */ 0,
   /* -93 (no text)                  */ 0,
   /* -94 (no text)                  */ 0,
   /* -95 (no text)                  */ 0,
   /* -96 (no text)                  */ 0,
   /* -97 (no text)                  */ 0,
   /* -98 (no text)                  */ 0,
};

static const char kNormalText[] = "normal completion status";
static const char kUnknownText[] = "unrecognized completion status";

/* Copies as much of text as fits, always terminated. */
static char* copyCut(char* buf, size_t size, const char* text)
{
   size_t len = strlen(text);
   if (len > size - 1) len = size - 1;
   memcpy(buf, text, len);
   buf[len] = 0;
   return buf;
}

char* rtxErrFmtMsg(ZQRTErrInfo* pErrInfo, char* bufp, size_t bufsiz)
{
   if (!bufp || bufsiz == 0) return bufp;
   if (!pErrInfo || pErrInfo->status >= 0) return copyCut(bufp, bufsiz, kNormalText);
   const char* text = rtxiErrLookupText(pErrInfo->status);
   if (!text) return copyCut(bufp, bufsiz, kUnknownText);
   if (pErrInfo->parmcnt > ZQ_K_MAXERRPARMS) pErrInfo->parmcnt = ZQ_K_MAXERRPARMS;

   /* L + 1 < bufsiz holds throughout, so the terminator always has room. */
   const size_t room = bufsiz - 1;
   size_t L = 0;
   int j = 0;
   for (const char* p = text; *p;) {
      if (p[0] == '%' && p[1] == 's') {
         const char* parm = j < pErrInfo->parmcnt ? (const char*)pErrInfo->parms[j] : 0;
         if (parm) {
            size_t len = strlen(parm);
            if (L + len >= room) break;
            memcpy(bufp + L, parm, len);
            L += len;
            j++;
         }
         else {
            if (L >= room) break;
            bufp[L++] = '?';
         }
         p += 2;
      }
      else {
         if (L >= room) break;
         bufp[L++] = *p++;
      }
   }
   /* Parameters the text has no placeholder for follow it, one blank each. */
   for (; j < pErrInfo->parmcnt; j++) {
      const char* parm = (const char*)pErrInfo->parms[j];
      if (!parm) break;
      size_t len = strlen(parm);
      if (L + len + 1 >= room) break;
      bufp[L++] = ' ';
      memcpy(bufp + L, parm, len);
      L += len;
   }
   bufp[L] = 0;
   return bufp;
}

/* Appends piece to the report; false when it does not fit whole. */
static ZQBOOL append(char* buf, size_t size, const char* piece)
{
   if (!piece || !*piece) return TRUE;
   return rtxStrcat(buf, size, piece) != 0;
}

/* Appends the report of one record; false once a piece did not fit, which
 * ends the whole report there. */
static ZQBOOL appendRecord(char* buf, size_t size, ZQRTErrInfo* rec)
{
   char num[32];
   char msg[200];
   if (rtxIntToCharStr(rec->status, num, sizeof num, 0) < 0) num[0] = 0;
   if (!append(buf, size, "ERROR: Status ") || !append(buf, size, num) ||
       !append(buf, size, "\n"))
      return FALSE;
   rtxErrFmtMsg(rec, msg, sizeof msg);
   if (!append(buf, size, msg) || !append(buf, size, "\n")) return FALSE;
   if (rec->elemName) {
      if (!append(buf, size, "Element name: ") ||
          !append(buf, size, (const char*)rec->elemName) || !append(buf, size, "\n"))
         return FALSE;
   }
   if (!append(buf, size, "Stack trace:\n")) return FALSE;
   for (int i = rec->stkx - 1; i >= 0; i--) {
      const ZQRTErrLocn* loc = &rec->stack[i];
      if (rtxIntToCharStr(loc->lineno, num, sizeof num, 0) < 0) num[0] = 0;
      if (!append(buf, size, "  Module: ") || !append(buf, size, loc->module) ||
          !append(buf, size, " Line ") || !append(buf, size, num) ||
          !append(buf, size, "\n"))
         return FALSE;
   }
   return TRUE;
}

char* rtxErrGetTextBuf(ZQCTXT* pctxt, char* pbuf, size_t bufsiz)
{
   if (!pbuf || bufsiz == 0) return 0;
   pbuf[0] = 0;
   for (ZQRTDListNode* n = pctxt->errInfo.list.head; n; n = n->next) {
      if (!n->data) continue;
      if (!appendRecord(pbuf, bufsiz, (ZQRTErrInfo*)n->data)) break;
   }
   return pbuf;
}

char* rtxErrGetText(ZQCTXT* pctxt, char* pbuf, size_t* pbufsize)
{
   if (pbuf && pbufsize) return rtxErrGetTextBuf(pctxt, pbuf, *pbufsize);

   size_t size = 200;
   for (ZQRTDListNode* n = pctxt->errInfo.list.head; n; n = n->next) {
      const ZQRTErrInfo* rec = (const ZQRTErrInfo*)n->data;
      if (!rec) continue;
      size += 100 * ((size_t)rec->stkx + 2);
      if (rec->elemName) size += 20 + strlen((const char*)rec->elemName);
   }
   char* text = (char*)rtxMemHeapAlloc(pctxt, size);
   if (!text) return 0;
   if (pbufsize) *pbufsize = size;
   return rtxErrGetTextBuf(pctxt, text, size);
}

void rtxErrPrintElement(ZQRTErrInfo* pErrInfo)
{
   char msg[400];
   if (!pErrInfo) return;
   printf("ERROR: Status %d\n", pErrInfo->status);
   puts(rtxErrFmtMsg(pErrInfo, msg, sizeof msg));
   if (pErrInfo->elemName) printf("Element name: %s\n", (const char*)pErrInfo->elemName);
   /* The first location follows on the same line. */
   printf("Stack trace:");
   if (pErrInfo->stkx == 0) printf("\n");
   for (int i = pErrInfo->stkx - 1; i >= 0; i--) {
      const ZQRTErrLocn* loc = &pErrInfo->stack[i];
      printf("  Module: %s, Line %d\n", loc->module ? loc->module : "", (int)loc->lineno);
   }
}

void rtxErrPrint(ZQCTXT* pctxt)
{
   for (ZQRTDListNode* n = pctxt->errInfo.list.head; n; n = n->next) {
      rtxErrPrintElement((ZQRTErrInfo*)n->data);
   }
}

void rtxErrLogUsingCB(ZQCTXT* pctxt, ZQErrLogCallback cb, void* cbArg_p)
{
   const char* report = rtxErrGetText(pctxt, 0, 0);
   if (cb) cb(report ? report : "ERROR : no memory available", cbArg_p);
   rtxErrFreeParms(pctxt);
}
