/*
 * rtxPrint.cpp - value printers to standard output.
 */
#include "rtxPrint.h"

#include <stdio.h>

#include "rtxFile.h"
#include "rtxFilePriv.h"
#include "rtxHexDump.h"
#include "rtxPrintStreamPriv.h"

/* Indentation of the standard-output printers, in blanks. */
static ZQUINT32 g_stdoutIndent = 0;

// Any nonzero value prints as true. As in the other printers here, name goes straight to %s and
// must not be null.
void rtxPrintBoolean(const char* name, ZQBOOL value)
{
   printf("%s = %s\n", name, value ? "true" : "false");
}

void rtxPrintInteger(const char* name, ZQINT32 value)
{
   printf("%s = %d\n", name, static_cast<int>(value));
}

// The cast makes the argument match %lld whatever type ZQINT64 is built on.
void rtxPrintInt64(const char* name, ZQINT64 value)
{
   printf("%s = %lld\n", name, static_cast<long long>(value));
}

void rtxPrintUnsigned(const char* name, ZQUINT32 value)
{
   printf("%s = %u\n", name, static_cast<unsigned>(value));
}

void rtxPrintUInt64(const char* name, ZQUINT64 value)
{
   printf("%s = %llu\n", name, static_cast<unsigned long long>(value));
}

// A null text prints as '(null)' within the quotes, just like a string holding those characters.
void rtxPrintCharStr(const char* name, const char* cstring)
{
   printf("%s = '%s'\n", name, cstring != nullptr ? cstring : "(null)");
}

void rtxPrintUTF8CharStr(const char* name, const ZQUTF8CHAR* cstring)
{
   rtxPrintCharStr(name, reinterpret_cast<const char*>(cstring));
}

void rtxPrintUnicodeCharStr(const char* name, const ZQUINT16* str, int nchars)
{
   if (str == nullptr) return;
   if (nchars < 0) {
      nchars = 0;
      while (str[nchars] != 0) nchars++;
   }
   printf("%s = '", name);
   // Characters outside printable ASCII come out as four or more hex digits with no separator:
   // 0x41, 0xE9 prints as A0x00e9. With an explicit nchars, a 0 character does not end the loop
   // and prints as 0x0000.
   for (int i = 0; i < nchars; i++) {
      if (str[i] >= 0x20 && str[i] <= 0x7e) putchar(str[i]);
      else printf("0x%04x", static_cast<unsigned>(str[i]));
   }
   printf("'\n");
}

void rtxPrintHexStr(const char* name, ZQUINT32 numocts, const ZQOCTET* data)
{
   if (numocts > 32) {
      printf("%s =\n", name);
      rtxHexDump(data, numocts);
      return;
   }
   printf("%s = 0x", name);
   // Two digits per byte keep leading zeros: 0x0a, 0xff gives 0x0aff. Null data or a zero count
   // leaves the bare 0x.
   for (ZQUINT32 i = 0; data != nullptr && i < numocts; i++) printf("%02x", static_cast<unsigned>(data[i]));
   printf("\n");
}

void rtxPrintHexBinary(const char* name, ZQUINT32 numocts, const ZQOCTET* data)
{
   printf("%s.numocts = %u\n", name, static_cast<unsigned>(numocts));
   printf("%s.data = \n", name);
   rtxHexDump(data, numocts);
}

void rtxPrintNVP(const char* name, const ZQUTF8NVP* pnvp)
{
   // A null pair and a pair with null members print alike, as '(null)' on both lines.
   const char* nvpName = pnvp != nullptr ? reinterpret_cast<const char*>(pnvp->name) : nullptr;
   const char* nvpValue = pnvp != nullptr ? reinterpret_cast<const char*>(pnvp->value) : nullptr;
   printf("%s.name  = '%s'\n", name, nvpName != nullptr ? nvpName : "(null)");
   printf("%s.value = '%s'\n", name, nvpValue != nullptr ? nvpValue : "(null)");
}

void rtxPrintReal(const char* name, ZQREAL value)
{
   printf("%s = %.12g\n", name, value);
}

void rtxPrintNull(const char* name)
{
   printf("%s = <null>\n", name);
}

int rtxPrintFile(const char* filename)
{
   FILE* fp = nullptr;
   if (rtxFileOpen(&fp, filename, "r") != 0) return RTXERR_FILE_NOT_FOUND;
   char piece[1024];
   while (fgets(piece, sizeof(piece), fp) != nullptr) puts(piece);
   // The read status is taken from the stream, so it has to be fetched before fclose ends the life
   // of fp.
   int stat = rtxiFileReadStat(fp);
   fclose(fp);
   return stat;
}

void rtxPrintIndent(void)
{
   for (ZQUINT32 i = 0; i < g_stdoutIndent; i++) putchar(' ');
}

void rtxPrintIncrIndent(void)
{
   rtxPrintIndentUp(g_stdoutIndent);
}

void rtxPrintDecrIndent(void)
{
   rtxPrintIndentDown(g_stdoutIndent);
}

// Indents first and steps in afterwards, so the name stays at the outer level and what follows
// sits three blanks deeper.
void rtxPrintOpenBrace(const char* name)
{
   rtxPrintIndent();
   printf("%s {\n", name);
   rtxPrintIncrIndent();
}

void rtxPrintCloseBrace(void)
{
   // Stepping back before indenting lines the brace up with its opening line: a block opened at 3
   // raises the counter to 6, and the brace prints at 3 again. A surplus close stays at 0.
   rtxPrintDecrIndent();
   rtxPrintIndent();
   printf("}\n");
}
