/*
 * rtxHexDump.cpp - hex dumps to a stdio file, a character buffer or a print
 * stream.  One line builder serves every variant, so they agree on layout.
 */
#include "rtxHexDump.h"

#include <string.h>

#include "rtxFile.h"
#include "rtxFilePriv.h"
#include "rtxPrintStream.h"

namespace {

const char kHexDigits[] = "0123456789abcdef";

const int kHexArea = 48;
const int kCharArea = 16;
const ZQSIZE kFullLineLen = kHexArea + 1 + kCharArea + 1;   /* with newline */

/* Unit geometry for a bytes-per-unit value: a unit is at most 4 bytes wide,
   and 16 / bytesPerUnit units make a line. */
struct Layout {
   unsigned width;
   unsigned perLine;
};

bool layoutFor(int bytesPerUnit, Layout* layout)
{
   if (bytesPerUnit != 1 && bytesPerUnit != 2 && bytesPerUnit != 4 && bytesPerUnit != 8)
      return false;
   layout->width = bytesPerUnit < 4 ? static_cast<unsigned>(bytesPerUnit) : 4u;
   layout->perLine = 16u / static_cast<unsigned>(bytesPerUnit);
   return true;
}

/* One dump line: both areas start blank; units go to the hex area at
   column k * (2 * width + 1), their bytes' characters to the next free
   places of the character area. */
struct HexLine {
   char hex[kHexArea + 1];
   char chars[kCharArea + 1];
   unsigned nunits;
   unsigned nchars;

   void clear()
   {
      memset(hex, ' ', kHexArea);
      hex[kHexArea] = '\0';
      memset(chars, ' ', kCharArea);
      chars[kCharArea] = '\0';
      nunits = 0;
      nchars = 0;
   }

   void addUnit(const ZQOCTET* p, unsigned width)
   {
      char* out = hex + nunits * (2 * width + 1);
      for (unsigned i = 0; i < width; i++) {
         out[2 * i] = kHexDigits[p[i] >> 4];
         out[2 * i + 1] = kHexDigits[p[i] & 0x0f];
         chars[nchars++] = (p[i] >= 32 && p[i] <= 126) ? static_cast<char>(p[i]) : '.';
      }
      nunits++;
   }

   /* The character area of a partial line ends after its last non-blank. */
   const char* cutChars()
   {
      int n = kCharArea;
      while (n > 0 && chars[n - 1] == ' ') n--;
      chars[n] = '\0';
      return chars;
   }
};

/* Feeds the units of the data to emit(line, full), line by line.  emit
   returns a negative value to stop; that value is passed back.  Otherwise
   the result is emit's result for a last partial line, or 1. */
template <typename Emit>
int dumpLines(const ZQOCTET* data, ZQSIZE numocts, const Layout& layout, Emit emit)
{
   HexLine line;
   line.clear();
   ZQSIZE nunits = data != nullptr ? numocts / layout.width : 0;
   for (ZQSIZE u = 0; u < nunits; u++) {
      line.addUnit(data + static_cast<size_t>(u) * layout.width, layout.width);
      if (line.nunits == layout.perLine) {
         int stat = emit(line, true);
         if (stat < 0) return stat;
         line.clear();
      }
   }
   return line.nunits > 0 ? emit(line, false) : 1;
}

int emitToFile(FILE* fp, HexLine& line, bool full)
{
   if (full) {
      fprintf(fp, "%48s %16s\n", line.hex, line.chars);
      return 0;
   }
   return fprintf(fp, "%48s %s\n", line.hex, line.cutChars());
}

} // namespace

int rtxByteToHexChar(ZQOCTET byte, char* buf, size_t bufsize)
{
   if (buf == nullptr || bufsize < 3) return -1;
   buf[0] = kHexDigits[byte >> 4];
   buf[1] = kHexDigits[byte & 0x0f];
   buf[2] = '\0';
   return 0;
}

int rtxHexDumpToFileEx(FILE* fp, const ZQOCTET* data, ZQSIZE numocts, int bytesPerUnit)
{
   Layout layout;
   if (fp == nullptr || !layoutFor(bytesPerUnit, &layout)) return RTXERR_INVALID_PARAM;
   return dumpLines(data, numocts, layout,
                    [fp](HexLine& line, bool full) { return emitToFile(fp, line, full); });
}

int rtxHexDumpToFile(FILE* fp, const ZQOCTET* data, ZQSIZE numocts)
{
   return rtxHexDumpToFileEx(fp, data, numocts, 1);
}

void rtxHexDump(const ZQOCTET* data, ZQSIZE numocts)
{
   rtxHexDumpToFileEx(stdout, data, numocts, 1);
}

void rtxHexDumpEx(const ZQOCTET* data, ZQSIZE numocts, int bytesPerUnit)
{
   rtxHexDumpToFileEx(stdout, data, numocts, bytesPerUnit);
}

int rtxHexDumpToStringEx(const ZQOCTET* data, ZQSIZE numocts, char* buffer,
                         ZQSIZE bufferIndex, ZQSIZE bufferSize, int bytesPerUnit)
{
   if (buffer == nullptr || bufferIndex >= bufferSize) return -1;
   Layout layout;
   if (numocts == 0 || data == nullptr || !layoutFor(bytesPerUnit, &layout)) return 0;
   if (numocts % static_cast<ZQSIZE>(bytesPerUnit) != 0) return 0;

   /* Lengths are kept in 64 bits so that index + line + NUL cannot wrap on
      either ABI; the text length must also stay representable as int. */
   ZQUINT64 length = bufferIndex;
   int stat = dumpLines(data, numocts, layout, [&](HexLine& line, bool full) {
      const char* chars = full ? line.chars : line.cutChars();
      ZQUINT64 lineLen = full ? kFullLineLen : kHexArea + 1 + strlen(chars) + 1;
      if (length + lineLen + 1 > bufferSize || length + lineLen > 0x7fffffffu) return -1;
      snprintf(buffer + length, static_cast<size_t>(lineLen + 1), "%48s %s\n", line.hex, chars);
      length += lineLen;
      return 0;
   });
   return stat < 0 ? -1 : static_cast<int>(length);
}

int rtxHexDumpToString(const ZQOCTET* data, ZQSIZE numocts, char* buffer,
                       ZQSIZE bufferIndex, ZQSIZE bufferSize)
{
   return rtxHexDumpToStringEx(data, numocts, buffer, bufferIndex, bufferSize, 1);
}

void rtxHexDumpToStreamEx(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts, int bytesPerUnit)
{
   Layout layout;
   if (!layoutFor(bytesPerUnit, &layout)) return;
   dumpLines(data, numocts, layout, [pctxt](HexLine& line, bool full) {
      if (full) rtxPrintToStream(pctxt, "%48s %16s\n", line.hex, line.chars);
      else rtxPrintToStream(pctxt, "%48s %s\n", line.hex, line.cutChars());
      return 0;
   });
}

void rtxHexDumpToStream(ZQCTXT* pctxt, const ZQOCTET* data, ZQSIZE numocts)
{
   rtxHexDumpToStreamEx(pctxt, data, numocts, 1);
}

int rtxHexDumpToNamedFile(const char* filename, const ZQOCTET* data, ZQSIZE numocts)
{
   FILE* fp = nullptr;
   int stat = rtxFileOpen(&fp, filename, "w");
   if (stat != 0) return stat;
   rtxHexDumpToFile(fp, data, numocts);
   return rtxiFileCloseWritten(fp);
}

/* Byte by byte from the input file, 16 to a line, as with one byte a unit. */
static int dumpFileContents(const char* inFilePath, FILE* out)
{
   FILE* in = nullptr;
   int stat = rtxFileOpen(&in, inFilePath, "r");
   if (stat != 0) return stat;
   HexLine line;
   line.clear();
   int c;
   while ((c = fgetc(in)) != EOF) {
      ZQOCTET byte = static_cast<ZQOCTET>(c);
      line.addUnit(&byte, 1);
      if (line.nunits == 16) {
         emitToFile(out, line, true);
         line.clear();
      }
   }
   if (line.nunits > 0) emitToFile(out, line, false);
   stat = rtxiFileReadStat(in);
   fclose(in);
   return stat;
}

int rtxHexDumpFileContents(const char* inFilePath)
{
   return dumpFileContents(inFilePath, stdout);
}

int rtxHexDumpFileContentsToFile(const char* inFilePath, const char* outFilePath)
{
   FILE* out = nullptr;
   int stat = rtxFileOpen(&out, outFilePath, "w");
   if (stat != 0) return stat;
   stat = dumpFileContents(inFilePath, out);
   int closeStat = rtxiFileCloseWritten(out);
   return stat != 0 ? stat : closeStat;
}
