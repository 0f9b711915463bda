/*
 * rtxDiagBitTrace.cpp - bit-field trace: recording the fields of a message
 * and printing them against its bytes, as text or as an HTML report.
 *
 * Both printers lay a field out the same way (formBitLines): its bits, then
 * the gap up to the next field as x, on lines of four bytes whose columns
 * hold the bits, the hex of each complete byte and its character.  A line
 * that a field leaves unfinished is printed padded with '-' and continued
 * by the next field, which first blanks out what the earlier one put there.
 */
#define RTX_MODULE "rtxsrc/rtxDiagBitTrace"

#include "rtxDiagBitTrace.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rtxCharStr.h"
#include "rtxContext.h"
#include "rtxDiagBitTracePriv.h"
#include "rtxErrPriv.h"
#include "rtxFile.h"
#include "rtxMemory.h"
#include "rtxPrintStream.h"
#include "rtxStream.h"
#include "rtxStreamPriv.h"
#include "rtxUTF8.h"

namespace {

const size_t kNameArea = 400;      /* display name, pieces that do not fit left out */
const size_t kSuffixMax = 32;      /* characters of a suffix shown */

inline ZQCTXT* ctxtOf(const ZQRTDiagBitFieldList* list) { return list->fieldList.pctxt; }

/* The last field, or null when there is none or recording is off. */
ZQRTDiagBitField* lastField(ZQRTDiagBitFieldList* list)
{
   if (list == nullptr || list->disabled != 0 || list->fieldList.tail == nullptr) return nullptr;
   return (ZQRTDiagBitField*)list->fieldList.tail->data;
}

inline ZQUINT32 currentPos(const ZQRTDiagBitFieldList* list)
{
   return rtxCtxtGetBitOffset(ctxtOf(list));
}

/* A second holder of a name: a reference on the same heap text (so that a
   later extension of either copies instead of moving it), else a copy.
   Null when the name is null or memory is short. */
ZQUTF8CHAR* shareName(ZQCTXT* pctxt, ZQUTF8CHAR* name, bool* pok)
{
   *pok = true;
   if (name == nullptr) return nullptr;
   ZQUTF8CHAR* shared = (ZQUTF8CHAR*)rtxUTF8StrRefOrDup(pctxt, name);
   *pok = shared != nullptr;
   return shared;
}

/* Drops one holder of a heap name. */
inline void dropName(ZQCTXT* pctxt, ZQUTF8CHAR* name)
{
   if (name != nullptr) rtxMemAutoPtrUnref(pctxt, name);
}

/* A new field at the current position, appended to the list; null (and
   the list unchanged) when memory is short. */
ZQRTDiagBitField* appendField(ZQRTDiagBitFieldList* list, ZQUTF8CHAR* name,
                              const char* suffix)
{
   ZQCTXT* pctxt = ctxtOf(list);
   ZQRTDiagBitField* f = rtxMemAllocType(pctxt, ZQRTDiagBitField);
   if (f == nullptr) return nullptr;
   f->elemName = name;
   f->nameSuffix = suffix;
   f->bitOffset = currentPos(list);
   f->bitCount = 0;
   if (rtxSListAppend(&list->fieldList, f) == nullptr) {
      rtxMemFreePtr(pctxt, f);
      return nullptr;
   }
   return f;
}

/* ---- the message bytes ---- */

struct Message {
   const ZQOCTET* data;
   size_t nbytes;
};

/* In stream mode the captured bytes, else the context buffer; false when a
   stream has no capture buffer. */
bool messageOf(ZQCTXT* pctxt, Message* msg)
{
   if (rtxiStreamMode(pctxt)) {
      ZQRTMEMBUF* cap = rtxStreamGetCapture(pctxt);
      if (cap == nullptr) return false;
      ZQSIZE len = 0;
      msg->data = rtxMemBufGetDataExt(cap, &len);
      msg->nbytes = msg->data != nullptr ? len : 0;
   }
   else {
      msg->data = pctxt->buffer.data;
      msg->nbytes = msg->data != nullptr ? pctxt->buffer.size : 0;
   }
   return true;
}

const char kNoCapture[] = "ERROR: capture buffer was not assigned to stream";

/* ---- bit lines ---- */

/* Receives every finished line. */
struct LineSink {
   void (*emit)(void* user, const ZQRTDiagBitLine* line);
   void* user;
};

void clearLine(ZQRTDiagBitLine* line)
{
   memset(line, 0, sizeof(*line));
   line->mask = 0x80;
}

void completeByte(ZQRTDiagBitLine* line, const LineSink& sink)
{
   line->bits[line->bitsIndex++] = ' ';
   snprintf(line->hex + line->hexIndex, sizeof(line->hex) - line->hexIndex, "%02x", line->value);
   line->chars[line->byteCount] = (line->value >= 0x20 && line->value <= 0x7E) ? (char)line->value : '.';
   line->value = 0;
   line->byteCount++;
   line->hexIndex += 2;
   if (line->byteCount == 4) {
      sink.emit(sink.user, line);
      clearLine(line);
   }
   line->mask = 0x80;
}

/* One bit column character; '1' also sets the bit in the byte's value. */
void putBit(ZQRTDiagBitLine* line, char c, const LineSink& sink)
{
   line->bits[line->bitsIndex++] = c;
   if (c == '1') line->value = (ZQUINT8)(line->value | line->mask);
   line->mask = (ZQUINT8)(line->mask >> 1);
   if (line->mask == 0) completeByte(line, sink);
}

/* Lays out the bits [offset, offset + count) of the message and the gap up
   to nextOffset on the line, emitting each line it fills and, at the end,
   the unfinished one padded with '-' (the line state stays for the next
   field).  Only bits inside the message are laid out. */
void formBitLines(const Message& msg, ZQUINT32 offset, ZQUINT32 count, ZQUINT32 nextOffset,
                  ZQRTDiagBitLine* line, const LineSink& sink)
{
   for (ZQUINT32 i = 0; i < line->bitsIndex; i++) line->bits[i] = (i % 9 == 8) ? ' ' : '-';
   for (ZQUINT32 i = 0; i < line->hexIndex; i++) line->hex[i] = '-';
   for (ZQUINT32 i = 0; i < line->byteCount; i++) line->chars[i] = '-';

   /* Nothing past the message is laid out: a count that went "negative"
      (a field closed after the decoder moved back before its start) or a
      stray offset would otherwise mean billions of bits. */
   const ZQUINT64 msgBits = (ZQUINT64)msg.nbytes * 8;
   ZQUINT64 end = (ZQUINT64)offset + count;
   if (end > msgBits) end = msgBits;
   for (ZQUINT64 k = offset; k < end; k++)
      putBit(line, ((msg.data[k / 8] >> (7 - k % 8)) & 1) ? '1' : '0', sink);
   const ZQUINT64 gapEnd = nextOffset < msgBits ? nextOffset : msgBits;
   for (ZQUINT64 k = (ZQUINT64)offset + count; k < gapEnd; k++) putBit(line, 'x', sink);

   if (line->bitsIndex > 0) {
      ZQUINT32 blanks = (line->bitsIndex > 7) + (line->bitsIndex > 16) + (line->bitsIndex > 25);
      ZQUINT32 j = (line->bitsIndex - blanks) % 8;
      for (ZQUINT32 pos = line->bitsIndex; pos < 35; pos++) {
         if (j == 8) {
            line->bits[pos] = ' ';
            j = 0;
         }
         else {
            line->bits[pos] = '-';
            j++;
         }
      }
      line->bits[35] = 0;
      for (ZQUINT32 pos = line->hexIndex; pos < 8; pos++) line->hex[pos] = '-';
      line->hex[8] = 0;
      for (ZQUINT32 pos = line->byteCount; pos < 4; pos++) line->chars[pos] = '-';
      line->chars[4] = 0;
      sink.emit(sink.user, line);
   }
}

/* The name a field is shown under: the variable name, the element path
   after a '.', the suffix (32 characters at most) after a blank. */
void displayName(char* out, const char* varname, const ZQRTDiagBitField* f)
{
   out[0] = 0;
   if (varname != nullptr && *varname != 0) rtxStrcat(out, kNameArea, varname);
   if (f->elemName != nullptr && f->elemName[0] != 0) {
      if (out[0] != 0) rtxStrcat(out, kNameArea, ".");
      rtxStrcat(out, kNameArea, (const char*)f->elemName);
   }
   if (f->nameSuffix != nullptr && *f->nameSuffix != 0) {
      if (out[0] != 0) rtxStrcat(out, kNameArea, " ");
      size_t n = strlen(f->nameSuffix);
      rtxStrncat(out, kNameArea, f->nameSuffix, n < kSuffixMax ? n : kSuffixMax);
   }
}

inline ZQUINT32 nextOffsetOf(const ZQRTSListNode* node)
{
   return node->next != nullptr ? ((const ZQRTDiagBitField*)node->next->data)->bitOffset : 0;
}

/* ---- text listing ---- */

void emitText(void* user, const ZQRTDiagBitLine* line)
{
   rtxPrintToStream((ZQCTXT*)user, "%-35.35s    %-8.8s    %-4.4s\n", line->bits, line->hex,
                    line->chars);
}

/* ---- HTML report ---- */

const char kHtmlHead[] =
   "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
   "<html lang=\"en-US\">\n"
   "<head>\n"
   "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
   "<title>EXI 1.0 Encoding</title>\n"
   "<style type=\"text/css\">\n"
   "code           { font-family: monospace; }\n"
   "\n"
   "div.exampleInner pre { margin-left: 1em;\n"
   "                       margin-top: 0em; margin-bottom: 0em}\n"
   "div.exampleOuter {border: 4px double gray;\n"
   "                  margin: 0em; padding: 0em}\n"
   "div.exampleInner { background-color: #d5dee3;\n"
   "                   border-top-width: 4px;\n"
   "                   border-top-style: double;\n"
   "                   border-top-color: #d3d3d3;\n"
   "                   border-bottom-width: 4px;\n"
   "                   border-bottom-style: double;\n"
   "                   border-bottom-color: #d3d3d3;\n"
   "                   padding: 4px; margin: 0em }\n"
   "div.exampleWrapper { margin: 4px }\n"
   "div.exampleHeader { font-weight: bold;\n"
   "                    margin: 4px}\n"
   "\n"
   "tr.silver td { color: silver }\n"
   "\n"
   "tr.bold td { font-weight: bold }\n"
   "\n"
   "td.xml { \n"
   "  background-color: gray; color: white; font-weight: bold; font-size: 100%\n"
   "}\n"
   "</style>\n"
   "</head>\n";

/* Writes text with the characters that HTML gives a meaning escaped, so
   that no name or message byte can end an element or start markup. */
void putEscaped(FILE* out, const char* text)
{
   for (const char* p = text; *p != 0; p++) {
      switch (*p) {
      case '<': fputs("&lt;", out); break;
      case '>': fputs("&gt;", out); break;
      case '&': fputs("&amp;", out); break;
      case '"': fputs("&quot;", out); break;
      case '\'': fputs("&#39;", out); break;
      default: fputc(*p, out); break;
      }
   }
}

/* The lines of one field, kept for the three cells of its row; a line that
   cannot be copied is left out. */
void keepLine(void* user, const ZQRTDiagBitLine* line)
{
   ZQRTDiagBitLine* copy = (ZQRTDiagBitLine*)malloc(sizeof(*copy));
   if (copy == nullptr) return;
   *copy = *line;
   if (rtxSListAppend((ZQRTSList*)user, copy) == nullptr) free(copy);
}

enum Column { kBits, kHex, kChars };

void putCell(FILE* out, const char* open, const ZQRTSList& lines, Column col)
{
   fputs(open, out);
   if (lines.head == nullptr && col == kHex) fputs("&nbsp;\n", out);
   for (const ZQRTSListNode* n = lines.head; n != nullptr; n = n->next) {
      const ZQRTDiagBitLine* l = (const ZQRTDiagBitLine*)n->data;
      if (col == kBits) fputs(l->bits, out);
      else if (col == kHex) fputs(l->hex, out);
      else putEscaped(out, l->chars);
      if (n->next != nullptr) fputs("<br/>", out);
      fputc('\n', out);
   }
   fputs("</code></td>\n", out);
}

void putField(FILE* out, const Message& msg, const char* varname, const ZQRTSListNode* node,
              ZQRTDiagBitLine* line)
{
   const ZQRTDiagBitField* f = (const ZQRTDiagBitField*)node->data;
   ZQUINT32 next = nextOffsetOf(node);
   char name[kNameArea];
   displayName(name, varname, f);

   fputs("<tr>\n<td colspan=\"3\" class=\"xml\">\n<code>\n", out);
   putEscaped(out, name);
   fputs("<br/>\n", out);
   fprintf(out, "bit offset: %d bit count: %d next bit offset: %d", (int)f->bitOffset,
           (int)f->bitCount, (int)next);
   fputs("</code></td>\n</tr>\n\n", out);

   ZQRTSList lines;
   rtxSListInit(&lines);
   LineSink sink = { keepLine, &lines };
   formBitLines(msg, f->bitOffset, f->bitCount, next, line, sink);

   fputs("<tr>\n", out);
   putCell(out, "<td align=\"left\" width=\"60%\"><code>\n", lines, kBits);
   putCell(out, "<td align=\"left\" width=\"25%\"><code>\n", lines, kHex);
   putCell(out, "<td align=\"left\" width=\"15%\"><code>\n", lines, kChars);
   rtxSListFreeAll(&lines);
   fputs("</tr>\n\n", out);
}

} // namespace

/* ---- the list ---- */

void rtxDiagBitFieldListInit(ZQCTXT* pctxt, ZQRTDiagBitFieldList* pBFList)
{
   if (pBFList == nullptr) return;
   memset(pBFList, 0, sizeof(*pBFList));
   rtxSListInitEx(pctxt, &pBFList->fieldList);
   pBFList->line.mask = 0x80;
   if (pctxt != nullptr && rtxStreamIsReadable(pctxt)) {
      ZQRTMEMBUF* cap = rtxMemAllocType(pctxt, ZQRTMEMBUF);
      if (cap != nullptr) {
         rtxMemBufInit(pctxt, cap, 0);
         pBFList->pCaptureBuf = cap;
         rtxStreamSetCapture(pctxt, cap);
      }
   }
}

int rtxDiagCtxtBitFieldListInit(ZQCTXT* pctxt)
{
   ZQRTDiagBitFieldList* list = rtxMemAllocType(pctxt, ZQRTDiagBitFieldList);
   if (list == nullptr) return LOG_RTERRNEW(pctxt, RTXERR_NO_MEMORY);
   rtxDiagBitFieldListInit(pctxt, list);
   pctxt->pBitFieldList = list;
   return 0;
}

ZQRTDiagBitField* rtxDiagNewBitField(ZQRTDiagBitFieldList* pBFList, const char* nameSuffix)
{
   if (pBFList == nullptr || pBFList->disabled != 0) return nullptr;
   ZQCTXT* pctxt = ctxtOf(pBFList);
   ZQUTF8CHAR* name = rtxiJoinElemNames(pctxt);
   if (name == nullptr && pctxt->elemNameStack.count != 0) return nullptr;
   ZQRTDiagBitField* f = appendField(pBFList, name, nameSuffix);
   if (f == nullptr) dropName(pctxt, name);
   return f;
}

void rtxDiagInsBitFieldLen(ZQRTDiagBitFieldList* pBFList)
{
   ZQRTDiagBitField* last = lastField(pBFList);
   if (last == nullptr) return;
   ZQCTXT* pctxt = ctxtOf(pBFList);
   bool ok;
   ZQUTF8CHAR* name = shareName(pctxt, last->elemName, &ok);
   if (!ok) return;
   if (appendField(pBFList, name, "length") == nullptr) {
      dropName(pctxt, name);
      return;
   }
   last->bitCount = currentPos(pBFList) - last->bitOffset;
}

void rtxDiagSetBitFldOffset(ZQRTDiagBitFieldList* pBFList)
{
   ZQRTDiagBitField* last = lastField(pBFList);
   if (last != nullptr && last->bitCount == 0) last->bitOffset = currentPos(pBFList);
}

void rtxDiagSetBitFldCount(ZQRTDiagBitFieldList* pBFList)
{
   ZQRTDiagBitField* last = lastField(pBFList);
   if (last != nullptr) last->bitCount = currentPos(pBFList) - last->bitOffset;
}

void rtxDiagSetBitFldNameSuffix(ZQRTDiagBitFieldList* pBFList, const char* nameSuffix)
{
   ZQRTDiagBitField* last = lastField(pBFList);
   if (last != nullptr) last->nameSuffix = nameSuffix;
}

ZQBOOL rtxDiagSetBitFldDisabled(ZQRTDiagBitFieldList* pBFList, ZQBOOL value)
{
   if (pBFList == nullptr) return TRUE;
   if (value) {
      if (pBFList->disabled < 0xFFFF) pBFList->disabled++;
   }
   else if (pBFList->disabled > 0) {
      pBFList->disabled--;
   }
   return pBFList->disabled != 0 ? TRUE : FALSE;
}

/* A name shared with a length field is a referenced heap text: reallocating
   it copies, so the other field keeps the text it had. */
void rtxDiagBitFldAppendNamePart(ZQRTDiagBitFieldList* pBFList, const char* namePart)
{
   ZQRTDiagBitField* last = lastField(pBFList);
   if (last == nullptr) return;
   ZQCTXT* pctxt = ctxtOf(pBFList);
   if (last->elemName == nullptr || last->elemName[0] == 0) {
      ZQUTF8CHAR* path = rtxiJoinElemNames(pctxt);
      if (path == nullptr) return;
      dropName(pctxt, last->elemName);
      last->elemName = path;
      return;
   }
   if (namePart == nullptr) return;
   size_t size = strlen((const char*)last->elemName) + strlen(namePart) + 2;
   char* name = (char*)rtxMemRealloc(pctxt, last->elemName, size);
   if (name == nullptr) return;
   rtxStrcat(name, size, ".");
   rtxStrcat(name, size, namePart);
   last->elemName = (ZQUTF8CHAR*)name;
}

/* ---- printing ---- */

int rtxDiagBitTracePrint(ZQRTDiagBitFieldList* pBFList, const char* varname)
{
   if (pBFList == nullptr) return 0;
   ZQCTXT* pctxt = ctxtOf(pBFList);
   Message msg;
   if (!messageOf(pctxt, &msg)) {
      printf("%s\n", kNoCapture);
      fflush(stdout);
      return 0;
   }
   const ZQRTSListNode* node = pBFList->pLastPrinted != nullptr ? pBFList->pLastPrinted->next
                                                                : pBFList->fieldList.head;
   LineSink sink = { emitText, pctxt };
   int stat = 0;
   char name[kNameArea];
   for (; node != nullptr; node = node->next) {
      const ZQRTDiagBitField* f = (const ZQRTDiagBitField*)node->data;
      ZQUINT32 next = nextOffsetOf(node);
      displayName(name, varname, f);
      int s1 = rtxPrintToStream(pctxt, "%s\n", name);
      int s2 = rtxPrintToStream(pctxt, "bit offset: %d\tbit count: %d\tnext bit offset: %d\n",
                                (int)f->bitOffset, (int)f->bitCount, (int)next);
      formBitLines(msg, f->bitOffset, f->bitCount, next, &pBFList->line, sink);
      int s3 = rtxPrintToStream(pctxt, "\n");
      if (stat == 0) stat = s1 < 0 ? s1 : s2 < 0 ? s2 : s3 < 0 ? s3 : 0;
      pBFList->pLastPrinted = (ZQRTSListNode*)node;
   }
   return stat;
}

int rtxDiagBitTracePrintHTML(const char* filename, ZQRTDiagBitFieldList* pBFList,
                             const char* varname)
{
   if (pBFList == nullptr) return 0;
   bool toStdout = filename == nullptr || *filename == 0 || strcmp(filename, "stdout") == 0;
   FILE* out = stdout;
   if (!toStdout) {
      int stat = rtxFileOpen(&out, filename, "w");
      if (stat != 0) {
         printf("could not open %s for write access\n", filename);
         fflush(stdout);
         return stat;
      }
   }

   Message msg;
   if (!messageOf(ctxtOf(pBFList), &msg)) {
      printf("%s\n", kNoCapture);
      fflush(stdout);
      if (!toStdout) fclose(out);
      return 0;
   }

   ZQRTDiagBitLine line;
   clearLine(&line);
   fputs(kHtmlHead, out);
   fputs("<body>\n\n", out);
   fputs("<h1><a name=\"title\" id=\"title\"></a>EXI 1.0 Encoding</h1>\n", out);
   fputs("<table border=\"1\" width=\"800\"><thead>\n", out);
   for (const ZQRTSListNode* node = pBFList->fieldList.head; node != nullptr; node = node->next)
      putField(out, msg, varname, node, &line);
   fputs("</thead>\n</table>\n</body>\n</html>\n", out);

   bool failed = ferror(out) != 0;
   if (toStdout) failed = (fflush(out) != 0) || failed;
   else failed = (fclose(out) != 0) || failed;
   return failed ? RTXERR_WRITE : 0;
}

/* ---- heap reset ---- */

void rtxiDiagBitTraceHeapReset(ZQCTXT* pctxt)
{
   pctxt->pBitFieldList = nullptr;
   ZQRTMEMBUF* cap = rtxStreamGetCapture(pctxt);
   if (cap == nullptr) return;
   bool inHeap = rtxMemHeapCheckPtr(pctxt, cap) ||
      (cap->buffer != nullptr && cap->isDynamic && !cap->useSysMem &&
       cap->pctxt == pctxt && rtxMemHeapCheckPtr(pctxt, cap->buffer));
   if (inHeap) rtxStreamSetCapture(pctxt, nullptr);
}
