/*
 * rtxXmlStr.cpp - XML string records.
 */
#include "rtxXmlStr.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"

ZQXMLString* rtxCreateXmlStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text, ZQBOOL cdata)
{
   ZQXMLString* str = rtxMemAllocType(pctxt, ZQXMLString);
   if (str == 0) return 0;
   str->cdata = cdata;
   // The record keeps the caller's pointer, so the text must outlive it.
   str->value = text;
   return str;
}

ZQXMLString* rtxCreateCopyXmlStr(ZQCTXT* pctxt, const ZQUTF8CHAR* text, ZQBOOL cdata)
{
   ZQXMLString* str = rtxMemAllocType(pctxt, ZQXMLString);
   if (str == 0) return 0;
   str->cdata = cdata;
   str->value = rtxUTF8Strdup(pctxt, text);
   // A null value is a failure only when there was text to copy. The record is then freed, so no
   // half-built one is left behind.
   if (text != 0 && str->value == 0) {
      rtxMemHeapFreePtr(pctxt, str);
      return 0;
   }
   return str;
}
