/*
 * reading.h - the Reading message of the bit_message examples: its value
 * record, its encoder and decoder over the context's message buffer, and
 * its printer.  Shared by bit_message.c and bit_message_stream.cpp.
 *
 * The coder records each field in a bit-field trace when it is given a
 * list (null: no trace), as generated code with tracing does.
 *
 * The message type, in ASN.1 terms:
 *
 *   Reading ::= SEQUENCE {
 *      valid    BOOLEAN,
 *      urgent   BOOLEAN,
 *      channel  INTEGER (0..15),               -- 4 bits
 *      level    INTEGER (-100..100),           -- 8 bits, offset by 100
 *      station  UTF8String (SIZE (0..255)),    -- 8-bit length, then bytes
 *      payload  OCTET STRING (SIZE (0..511)),  -- 9-bit length, then bytes
 *      stamp    BIT STRING (SIZE (40))         -- 40 bits
 *   }
 *
 * No byte string of the sample starts at a byte boundary: the station at
 * bit 22, the payload at bit 127, the stamp at bit 191.
 */
#ifndef EXAMPLES_READING_H
#define EXAMPLES_READING_H

#include "rtx.h"

#include <string.h>

typedef struct Reading {
   ZQBOOL valid;
   ZQBOOL urgent;
   ZQUINT8 channel;
   ZQINT32 level;
   const ZQUTF8CHAR* station;
   struct { ZQUINT32 numocts; const ZQOCTET* data; } payload;
   ZQOCTET stamp[5];
} Reading;

/* Pass a failure up with this file's location, as generated code does. */
#define PASS_UP(pctxt, stat) rtxErrSetData(pctxt, stat, "bit_message", __LINE__)

/* Bit-field trace around one field, as generated code with tracing does:
   the field is named by the element-name stack. */
#define FIELD_OPEN(pctxt, bf, name) \
   (rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)(name)), rtxDiagNewBitField(bf, NULL))
#define FIELD_CLOSE(pctxt, bf) \
   (rtxDiagSetBitFldCount(bf), (void)rtxCtxtPopElemName(pctxt))

/* ---- encoder ------------------------------------------------------------- */

static inline int encodeReading(ZQCTXT* pctxt, const Reading* pvalue, ZQRTDiagBitFieldList* bf)
{
   int stat;
   size_t len = strlen((const char*)pvalue->station);
   if (len > 255 || pvalue->payload.numocts > 511 || pvalue->channel > 15 ||
       pvalue->level < -100 || pvalue->level > 100)
      return rtxErrSetNewData(pctxt, RTXERR_CONSTRAINT, "bit_message", __LINE__);

   FIELD_OPEN(pctxt, bf, "valid");
   if ((stat = rtxEncBit(pctxt, pvalue->valid)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "urgent");
   if ((stat = rtxEncBit(pctxt, pvalue->urgent)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "channel");
   if ((stat = rtxEncBits(pctxt, pvalue->channel, 4)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "level");
   if ((stat = rtxEncBits(pctxt, (ZQUINT32)(pvalue->level + 100), 8)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);

   /* a length field, then the contents under the same name */
   FIELD_OPEN(pctxt, bf, "station");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxEncBits(pctxt, (ZQUINT32)len, 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "station");
   if ((stat = rtxEncBitsFromByteArray(pctxt, pvalue->station, (ZQUINT32)len * 8)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);

   FIELD_OPEN(pctxt, bf, "payload");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxEncBits(pctxt, pvalue->payload.numocts, 9)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "payload");
   if ((stat = rtxEncBitsFromByteArray(pctxt, pvalue->payload.data,
                                       pvalue->payload.numocts * 8)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);

   FIELD_OPEN(pctxt, bf, "stamp");
   if ((stat = rtxEncBitsFromByteArray(pctxt, pvalue->stamp, 40)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   return 0;
}

/* ---- decoder ------------------------------------------------------------- */

static inline int decodeReading(ZQCTXT* pctxt, Reading* pvalue, ZQRTDiagBitFieldList* bf)
{
   int stat;
   ZQUINT32 v;
   ZQOCTET* text;
   ZQOCTET* octets;

   FIELD_OPEN(pctxt, bf, "valid");
   if ((stat = rtxDecBit(pctxt, &pvalue->valid)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "urgent");
   if ((stat = DEC_BIT(pctxt, &pvalue->urgent)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "channel");
   if ((stat = rtxDecBitsToByte(pctxt, &pvalue->channel, 4)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   FIELD_OPEN(pctxt, bf, "level");
   if ((stat = rtxDecBits(pctxt, &v, 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   if (v > 200) return rtxErrSetNewData(pctxt, RTXERR_CONSTRAINT, "bit_message", __LINE__);
   pvalue->level = (ZQINT32)v - 100;

   /* the length, then the contents: the length field is closed where the
      contents start, and the contents field named like it */
   FIELD_OPEN(pctxt, bf, "station");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxDecBits(pctxt, &v, 8)) != 0) return PASS_UP(pctxt, stat);
   rtxDiagInsBitFieldLen(bf);
   rtxDiagSetBitFldNameSuffix(bf, NULL);
   text = (ZQOCTET*)rtxMemHeapAlloc(pctxt, v + 1);
   if (text == NULL) return rtxErrSetNewData(pctxt, RTXERR_NO_MEMORY, "bit_message", __LINE__);
   if ((stat = rtxDecBitsToByteArray(pctxt, text, v + 1, v * 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   text[v] = 0;
   pvalue->station = text;

   FIELD_OPEN(pctxt, bf, "payload");
   rtxDiagSetBitFldNameSuffix(bf, "length");
   if ((stat = rtxDecBits(pctxt, &v, 9)) != 0) return PASS_UP(pctxt, stat);
   rtxDiagInsBitFieldLen(bf);
   rtxDiagSetBitFldNameSuffix(bf, NULL);
   octets = (ZQOCTET*)rtxMemHeapAlloc(pctxt, v > 0 ? v : 1);
   if (octets == NULL) return rtxErrSetNewData(pctxt, RTXERR_NO_MEMORY, "bit_message", __LINE__);
   if ((stat = rtxDecBitsToByteArray(pctxt, octets, v, v * 8)) != 0) return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   pvalue->payload.numocts = v;
   pvalue->payload.data = octets;

   FIELD_OPEN(pctxt, bf, "stamp");
   if ((stat = rtxDecBitsToByteArray(pctxt, pvalue->stamp, sizeof pvalue->stamp, 40)) != 0)
      return PASS_UP(pctxt, stat);
   FIELD_CLOSE(pctxt, bf);
   return 0;
}

static inline void printReading(const Reading* pvalue)
{
   rtxPrintOpenBrace("reading");
   rtxPrintIndent(); rtxPrintBoolean("valid", pvalue->valid);
   rtxPrintIndent(); rtxPrintBoolean("urgent", pvalue->urgent);
   rtxPrintIndent(); rtxPrintUnsigned("channel", pvalue->channel);
   rtxPrintIndent(); rtxPrintInteger("level", pvalue->level);
   rtxPrintIndent(); rtxPrintUTF8CharStr("station", pvalue->station);
   rtxPrintIndent(); rtxPrintHexStr("payload", pvalue->payload.numocts, pvalue->payload.data);
   rtxPrintIndent(); rtxPrintHexStr("stamp", sizeof pvalue->stamp, pvalue->stamp);
   rtxPrintCloseBrace();
}

#endif /* EXAMPLES_READING_H */
