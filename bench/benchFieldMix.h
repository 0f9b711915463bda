/*
 * benchFieldMix.h - the field-mix message of bench_fieldmix.cpp, written by
 * bench/genFieldMix.py (do not edit): 160 descriptors, their table, and
 * straight-line encoders and decoders for zqrt and asn1c's per_support.
 * Include after rtx.h and, for the peer, per_support.h.
 */
#ifndef ZQRT_BENCH_FIELDMIX_H
#define ZQRT_BENCH_FIELDMIX_H

#define FM_NDESC 160
#define FM_NOCTETS 10
#define FM_OCT_MAX 40

/* kind: 'B' bit, 'P' presence bit of the next group descriptors, 'E'
   enumeration or choice index, 'L' 8-bit length, 'I' constrained integer,
   'W' wider integer, 'D' 32-bit identifier, 'O' octet string (width: of
   its length; slot: its bytes in FmMessage.o). */
struct FmDesc {
   char kind;
   unsigned char width, group;
   signed char slot;
};

static const FmDesc kFmDesc[FM_NDESC] = {
   {'B', 1, 0, -1}, {'E', 2, 0, -1}, {'W', 17, 0, -1}, {'B', 1, 0, -1},
   {'E', 2, 0, -1}, {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'E', 4, 0, -1},
   {'I', 8, 0, -1}, {'E', 3, 0, -1}, {'E', 5, 0, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'O', 6, 0, 0}, {'B', 1, 0, -1}, {'E', 3, 0, -1},
   {'E', 2, 0, -1}, {'B', 1, 0, -1}, {'I', 15, 0, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'W', 26, 0, -1}, {'B', 1, 0, -1}, {'B', 1, 0, -1},
   {'L', 8, 0, -1}, {'O', 6, 0, 1}, {'B', 1, 0, -1}, {'I', 12, 0, -1},
   {'I', 8, 0, -1}, {'D', 32, 0, -1}, {'B', 1, 0, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'O', 6, 0, 2},
   {'O', 6, 0, 3}, {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'I', 5, 0, -1},
   {'D', 32, 0, -1}, {'I', 10, 0, -1}, {'I', 10, 0, -1}, {'L', 8, 0, -1},
   {'E', 3, 0, -1}, {'W', 22, 0, -1}, {'I', 6, 0, -1}, {'L', 8, 0, -1},
   {'E', 4, 0, -1}, {'E', 2, 0, -1}, {'W', 30, 0, -1}, {'I', 4, 0, -1},
   {'I', 7, 0, -1}, {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'W', 26, 0, -1},
   {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'D', 32, 0, -1}, {'D', 32, 0, -1},
   {'I', 7, 0, -1}, {'P', 1, 3, -1}, {'B', 1, 0, -1}, {'E', 3, 0, -1},
   {'I', 12, 0, -1}, {'L', 8, 0, -1}, {'L', 8, 0, -1}, {'B', 1, 0, -1},
   {'E', 2, 0, -1}, {'B', 1, 0, -1}, {'P', 1, 5, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'E', 3, 0, -1}, {'E', 2, 0, -1},
   {'I', 13, 0, -1}, {'I', 9, 0, -1}, {'B', 1, 0, -1}, {'W', 29, 0, -1},
   {'P', 1, 4, -1}, {'B', 1, 0, -1}, {'L', 8, 0, -1}, {'D', 32, 0, -1},
   {'O', 6, 0, 4}, {'B', 1, 0, -1}, {'P', 1, 5, -1}, {'E', 3, 0, -1},
   {'B', 1, 0, -1}, {'D', 32, 0, -1}, {'E', 2, 0, -1}, {'L', 8, 0, -1},
   {'L', 8, 0, -1}, {'B', 1, 0, -1}, {'L', 8, 0, -1}, {'E', 2, 0, -1},
   {'I', 12, 0, -1}, {'I', 7, 0, -1}, {'I', 10, 0, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'O', 6, 0, 5}, {'I', 14, 0, -1}, {'E', 3, 0, -1},
   {'L', 8, 0, -1}, {'L', 8, 0, -1}, {'P', 1, 5, -1}, {'I', 5, 0, -1},
   {'I', 12, 0, -1}, {'W', 17, 0, -1}, {'B', 1, 0, -1}, {'D', 32, 0, -1},
   {'E', 3, 0, -1}, {'E', 2, 0, -1}, {'E', 3, 0, -1}, {'L', 8, 0, -1},
   {'E', 4, 0, -1}, {'B', 1, 0, -1}, {'I', 12, 0, -1}, {'E', 4, 0, -1},
   {'O', 6, 0, 6}, {'E', 5, 0, -1}, {'B', 1, 0, -1}, {'P', 1, 4, -1},
   {'O', 8, 0, 7}, {'W', 25, 0, -1}, {'L', 8, 0, -1}, {'B', 1, 0, -1},
   {'I', 13, 0, -1}, {'B', 1, 0, -1}, {'O', 8, 0, 8}, {'O', 8, 0, 9},
   {'B', 1, 0, -1}, {'E', 4, 0, -1}, {'I', 4, 0, -1}, {'B', 1, 0, -1},
   {'W', 20, 0, -1}, {'E', 5, 0, -1}, {'I', 14, 0, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'I', 13, 0, -1}, {'P', 1, 3, -1}, {'B', 1, 0, -1},
   {'E', 2, 0, -1}, {'E', 3, 0, -1}, {'B', 1, 0, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'E', 4, 0, -1}, {'E', 5, 0, -1},
   {'I', 11, 0, -1}, {'B', 1, 0, -1}, {'D', 32, 0, -1}, {'B', 1, 0, -1},
   {'B', 1, 0, -1}, {'B', 1, 0, -1}, {'I', 15, 0, -1}, {'D', 32, 0, -1},
};

/* A message: v[i] the value of descriptor i (a presence bit 0 or 1, an
   octet string's length), o[slot] an octet string's bytes. */
struct FmMessage {
   ZQUINT32 v[FM_NDESC];
   ZQOCTET o[FM_NOCTETS][FM_OCT_MAX];
};

/* Every status is tested and passed up with the calling line. */
#define FM_Z(call)                                                        \
   do {                                                                   \
      int stat_ = (call);                                                 \
      if (stat_ != 0) return rtxErrSetData(pctxt, stat_, 0, __LINE__);    \
   } while (0)

static int fmEncode(ZQCTXT* pctxt, const FmMessage* m)
{
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[0]));
   FM_Z(rtxEncBits(pctxt, m->v[1], 2));
   FM_Z(rtxEncBits(pctxt, m->v[2], 17));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[3]));
   FM_Z(rtxEncBits(pctxt, m->v[4], 2));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[5]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[6]));
   FM_Z(rtxEncBits(pctxt, m->v[7], 4));
   FM_Z(rtxEncBits(pctxt, m->v[8], 8));
   FM_Z(rtxEncBits(pctxt, m->v[9], 3));
   FM_Z(rtxEncBits(pctxt, m->v[10], 5));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[11]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[12]));
   FM_Z(rtxEncBits(pctxt, m->v[13], 6));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[0], m->v[13] * 8));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[14]));
   FM_Z(rtxEncBits(pctxt, m->v[15], 3));
   FM_Z(rtxEncBits(pctxt, m->v[16], 2));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[17]));
   FM_Z(rtxEncBits(pctxt, m->v[18], 15));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[19]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[20]));
   FM_Z(rtxEncBits(pctxt, m->v[21], 26));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[22]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[23]));
   FM_Z(rtxEncBits(pctxt, m->v[24], 8));
   FM_Z(rtxEncBits(pctxt, m->v[25], 6));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[1], m->v[25] * 8));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[26]));
   FM_Z(rtxEncBits(pctxt, m->v[27], 12));
   FM_Z(rtxEncBits(pctxt, m->v[28], 8));
   FM_Z(rtxEncBits(pctxt, m->v[29], 32));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[30]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[31]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[32]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[33]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[34]));
   FM_Z(rtxEncBits(pctxt, m->v[35], 6));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[2], m->v[35] * 8));
   FM_Z(rtxEncBits(pctxt, m->v[36], 6));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[3], m->v[36] * 8));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[37]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[38]));
   FM_Z(rtxEncBits(pctxt, m->v[39], 5));
   FM_Z(rtxEncBits(pctxt, m->v[40], 32));
   FM_Z(rtxEncBits(pctxt, m->v[41], 10));
   FM_Z(rtxEncBits(pctxt, m->v[42], 10));
   FM_Z(rtxEncBits(pctxt, m->v[43], 8));
   FM_Z(rtxEncBits(pctxt, m->v[44], 3));
   FM_Z(rtxEncBits(pctxt, m->v[45], 22));
   FM_Z(rtxEncBits(pctxt, m->v[46], 6));
   FM_Z(rtxEncBits(pctxt, m->v[47], 8));
   FM_Z(rtxEncBits(pctxt, m->v[48], 4));
   FM_Z(rtxEncBits(pctxt, m->v[49], 2));
   FM_Z(rtxEncBits(pctxt, m->v[50], 30));
   FM_Z(rtxEncBits(pctxt, m->v[51], 4));
   FM_Z(rtxEncBits(pctxt, m->v[52], 7));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[53]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[54]));
   FM_Z(rtxEncBits(pctxt, m->v[55], 26));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[56]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[57]));
   FM_Z(rtxEncBits(pctxt, m->v[58], 32));
   FM_Z(rtxEncBits(pctxt, m->v[59], 32));
   FM_Z(rtxEncBits(pctxt, m->v[60], 7));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[61]));
   if (m->v[61]) {
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[62]));
      FM_Z(rtxEncBits(pctxt, m->v[63], 3));
      FM_Z(rtxEncBits(pctxt, m->v[64], 12));
   }
   FM_Z(rtxEncBits(pctxt, m->v[65], 8));
   FM_Z(rtxEncBits(pctxt, m->v[66], 8));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[67]));
   FM_Z(rtxEncBits(pctxt, m->v[68], 2));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[69]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[70]));
   if (m->v[70]) {
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[71]));
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[72]));
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[73]));
      FM_Z(rtxEncBits(pctxt, m->v[74], 3));
      FM_Z(rtxEncBits(pctxt, m->v[75], 2));
   }
   FM_Z(rtxEncBits(pctxt, m->v[76], 13));
   FM_Z(rtxEncBits(pctxt, m->v[77], 9));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[78]));
   FM_Z(rtxEncBits(pctxt, m->v[79], 29));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[80]));
   if (m->v[80]) {
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[81]));
      FM_Z(rtxEncBits(pctxt, m->v[82], 8));
      FM_Z(rtxEncBits(pctxt, m->v[83], 32));
      FM_Z(rtxEncBits(pctxt, m->v[84], 6));
      FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[4], m->v[84] * 8));
   }
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[85]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[86]));
   if (m->v[86]) {
      FM_Z(rtxEncBits(pctxt, m->v[87], 3));
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[88]));
      FM_Z(rtxEncBits(pctxt, m->v[89], 32));
      FM_Z(rtxEncBits(pctxt, m->v[90], 2));
      FM_Z(rtxEncBits(pctxt, m->v[91], 8));
   }
   FM_Z(rtxEncBits(pctxt, m->v[92], 8));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[93]));
   FM_Z(rtxEncBits(pctxt, m->v[94], 8));
   FM_Z(rtxEncBits(pctxt, m->v[95], 2));
   FM_Z(rtxEncBits(pctxt, m->v[96], 12));
   FM_Z(rtxEncBits(pctxt, m->v[97], 7));
   FM_Z(rtxEncBits(pctxt, m->v[98], 10));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[99]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[100]));
   FM_Z(rtxEncBits(pctxt, m->v[101], 6));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[5], m->v[101] * 8));
   FM_Z(rtxEncBits(pctxt, m->v[102], 14));
   FM_Z(rtxEncBits(pctxt, m->v[103], 3));
   FM_Z(rtxEncBits(pctxt, m->v[104], 8));
   FM_Z(rtxEncBits(pctxt, m->v[105], 8));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[106]));
   if (m->v[106]) {
      FM_Z(rtxEncBits(pctxt, m->v[107], 5));
      FM_Z(rtxEncBits(pctxt, m->v[108], 12));
      FM_Z(rtxEncBits(pctxt, m->v[109], 17));
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[110]));
      FM_Z(rtxEncBits(pctxt, m->v[111], 32));
   }
   FM_Z(rtxEncBits(pctxt, m->v[112], 3));
   FM_Z(rtxEncBits(pctxt, m->v[113], 2));
   FM_Z(rtxEncBits(pctxt, m->v[114], 3));
   FM_Z(rtxEncBits(pctxt, m->v[115], 8));
   FM_Z(rtxEncBits(pctxt, m->v[116], 4));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[117]));
   FM_Z(rtxEncBits(pctxt, m->v[118], 12));
   FM_Z(rtxEncBits(pctxt, m->v[119], 4));
   FM_Z(rtxEncBits(pctxt, m->v[120], 6));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[6], m->v[120] * 8));
   FM_Z(rtxEncBits(pctxt, m->v[121], 5));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[122]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[123]));
   if (m->v[123]) {
      FM_Z(rtxEncBits(pctxt, m->v[124], 8));
      FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[7], m->v[124] * 8));
      FM_Z(rtxEncBits(pctxt, m->v[125], 25));
      FM_Z(rtxEncBits(pctxt, m->v[126], 8));
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[127]));
   }
   FM_Z(rtxEncBits(pctxt, m->v[128], 13));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[129]));
   FM_Z(rtxEncBits(pctxt, m->v[130], 8));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[8], m->v[130] * 8));
   FM_Z(rtxEncBits(pctxt, m->v[131], 8));
   FM_Z(rtxEncBitsFromByteArray(pctxt, m->o[9], m->v[131] * 8));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[132]));
   FM_Z(rtxEncBits(pctxt, m->v[133], 4));
   FM_Z(rtxEncBits(pctxt, m->v[134], 4));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[135]));
   FM_Z(rtxEncBits(pctxt, m->v[136], 20));
   FM_Z(rtxEncBits(pctxt, m->v[137], 5));
   FM_Z(rtxEncBits(pctxt, m->v[138], 14));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[139]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[140]));
   FM_Z(rtxEncBits(pctxt, m->v[141], 13));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[142]));
   if (m->v[142]) {
      FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[143]));
      FM_Z(rtxEncBits(pctxt, m->v[144], 2));
      FM_Z(rtxEncBits(pctxt, m->v[145], 3));
   }
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[146]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[147]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[148]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[149]));
   FM_Z(rtxEncBits(pctxt, m->v[150], 4));
   FM_Z(rtxEncBits(pctxt, m->v[151], 5));
   FM_Z(rtxEncBits(pctxt, m->v[152], 11));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[153]));
   FM_Z(rtxEncBits(pctxt, m->v[154], 32));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[155]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[156]));
   FM_Z(rtxEncBit(pctxt, (ZQBOOL)m->v[157]));
   FM_Z(rtxEncBits(pctxt, m->v[158], 15));
   FM_Z(rtxEncBits(pctxt, m->v[159], 32));
   /* The message ends on an octet boundary. */
   if ((pctxt->buffer.bitOffset & 7) != 0)
      FM_Z(rtxEncBits(pctxt, 0, (ZQUINT32)(pctxt->buffer.bitOffset & 7)));
   return 0;
}

static int fmDecode(ZQCTXT* pctxt, FmMessage* m)
{
   ZQBOOL bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[0] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[1], 2));
   FM_Z(rtxDecBits(pctxt, &m->v[2], 17));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[3] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[4], 2));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[5] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[6] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[7], 4));
   FM_Z(rtxDecBits(pctxt, &m->v[8], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[9], 3));
   FM_Z(rtxDecBits(pctxt, &m->v[10], 5));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[11] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[12] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[13], 6));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[0], FM_OCT_MAX, m->v[13] * 8));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[14] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[15], 3));
   FM_Z(rtxDecBits(pctxt, &m->v[16], 2));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[17] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[18], 15));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[19] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[20] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[21], 26));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[22] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[23] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[24], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[25], 6));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[1], FM_OCT_MAX, m->v[25] * 8));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[26] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[27], 12));
   FM_Z(rtxDecBits(pctxt, &m->v[28], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[29], 32));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[30] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[31] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[32] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[33] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[34] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[35], 6));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[2], FM_OCT_MAX, m->v[35] * 8));
   FM_Z(rtxDecBits(pctxt, &m->v[36], 6));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[3], FM_OCT_MAX, m->v[36] * 8));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[37] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[38] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[39], 5));
   FM_Z(rtxDecBits(pctxt, &m->v[40], 32));
   FM_Z(rtxDecBits(pctxt, &m->v[41], 10));
   FM_Z(rtxDecBits(pctxt, &m->v[42], 10));
   FM_Z(rtxDecBits(pctxt, &m->v[43], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[44], 3));
   FM_Z(rtxDecBits(pctxt, &m->v[45], 22));
   FM_Z(rtxDecBits(pctxt, &m->v[46], 6));
   FM_Z(rtxDecBits(pctxt, &m->v[47], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[48], 4));
   FM_Z(rtxDecBits(pctxt, &m->v[49], 2));
   FM_Z(rtxDecBits(pctxt, &m->v[50], 30));
   FM_Z(rtxDecBits(pctxt, &m->v[51], 4));
   FM_Z(rtxDecBits(pctxt, &m->v[52], 7));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[53] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[54] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[55], 26));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[56] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[57] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[58], 32));
   FM_Z(rtxDecBits(pctxt, &m->v[59], 32));
   FM_Z(rtxDecBits(pctxt, &m->v[60], 7));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[61] = bit;
   if (m->v[61]) {
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[62] = bit;
      FM_Z(rtxDecBits(pctxt, &m->v[63], 3));
      FM_Z(rtxDecBits(pctxt, &m->v[64], 12));
   }
   FM_Z(rtxDecBits(pctxt, &m->v[65], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[66], 8));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[67] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[68], 2));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[69] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[70] = bit;
   if (m->v[70]) {
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[71] = bit;
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[72] = bit;
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[73] = bit;
      FM_Z(rtxDecBits(pctxt, &m->v[74], 3));
      FM_Z(rtxDecBits(pctxt, &m->v[75], 2));
   }
   FM_Z(rtxDecBits(pctxt, &m->v[76], 13));
   FM_Z(rtxDecBits(pctxt, &m->v[77], 9));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[78] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[79], 29));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[80] = bit;
   if (m->v[80]) {
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[81] = bit;
      FM_Z(rtxDecBits(pctxt, &m->v[82], 8));
      FM_Z(rtxDecBits(pctxt, &m->v[83], 32));
      FM_Z(rtxDecBits(pctxt, &m->v[84], 6));
      FM_Z(rtxDecBitsToByteArray(pctxt, m->o[4], FM_OCT_MAX, m->v[84] * 8));
   }
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[85] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[86] = bit;
   if (m->v[86]) {
      FM_Z(rtxDecBits(pctxt, &m->v[87], 3));
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[88] = bit;
      FM_Z(rtxDecBits(pctxt, &m->v[89], 32));
      FM_Z(rtxDecBits(pctxt, &m->v[90], 2));
      FM_Z(rtxDecBits(pctxt, &m->v[91], 8));
   }
   FM_Z(rtxDecBits(pctxt, &m->v[92], 8));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[93] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[94], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[95], 2));
   FM_Z(rtxDecBits(pctxt, &m->v[96], 12));
   FM_Z(rtxDecBits(pctxt, &m->v[97], 7));
   FM_Z(rtxDecBits(pctxt, &m->v[98], 10));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[99] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[100] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[101], 6));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[5], FM_OCT_MAX, m->v[101] * 8));
   FM_Z(rtxDecBits(pctxt, &m->v[102], 14));
   FM_Z(rtxDecBits(pctxt, &m->v[103], 3));
   FM_Z(rtxDecBits(pctxt, &m->v[104], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[105], 8));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[106] = bit;
   if (m->v[106]) {
      FM_Z(rtxDecBits(pctxt, &m->v[107], 5));
      FM_Z(rtxDecBits(pctxt, &m->v[108], 12));
      FM_Z(rtxDecBits(pctxt, &m->v[109], 17));
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[110] = bit;
      FM_Z(rtxDecBits(pctxt, &m->v[111], 32));
   }
   FM_Z(rtxDecBits(pctxt, &m->v[112], 3));
   FM_Z(rtxDecBits(pctxt, &m->v[113], 2));
   FM_Z(rtxDecBits(pctxt, &m->v[114], 3));
   FM_Z(rtxDecBits(pctxt, &m->v[115], 8));
   FM_Z(rtxDecBits(pctxt, &m->v[116], 4));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[117] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[118], 12));
   FM_Z(rtxDecBits(pctxt, &m->v[119], 4));
   FM_Z(rtxDecBits(pctxt, &m->v[120], 6));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[6], FM_OCT_MAX, m->v[120] * 8));
   FM_Z(rtxDecBits(pctxt, &m->v[121], 5));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[122] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[123] = bit;
   if (m->v[123]) {
      FM_Z(rtxDecBits(pctxt, &m->v[124], 8));
      FM_Z(rtxDecBitsToByteArray(pctxt, m->o[7], FM_OCT_MAX, m->v[124] * 8));
      FM_Z(rtxDecBits(pctxt, &m->v[125], 25));
      FM_Z(rtxDecBits(pctxt, &m->v[126], 8));
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[127] = bit;
   }
   FM_Z(rtxDecBits(pctxt, &m->v[128], 13));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[129] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[130], 8));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[8], FM_OCT_MAX, m->v[130] * 8));
   FM_Z(rtxDecBits(pctxt, &m->v[131], 8));
   FM_Z(rtxDecBitsToByteArray(pctxt, m->o[9], FM_OCT_MAX, m->v[131] * 8));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[132] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[133], 4));
   FM_Z(rtxDecBits(pctxt, &m->v[134], 4));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[135] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[136], 20));
   FM_Z(rtxDecBits(pctxt, &m->v[137], 5));
   FM_Z(rtxDecBits(pctxt, &m->v[138], 14));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[139] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[140] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[141], 13));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[142] = bit;
   if (m->v[142]) {
      FM_Z(rtxDecBit(pctxt, &bit));
      m->v[143] = bit;
      FM_Z(rtxDecBits(pctxt, &m->v[144], 2));
      FM_Z(rtxDecBits(pctxt, &m->v[145], 3));
   }
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[146] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[147] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[148] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[149] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[150], 4));
   FM_Z(rtxDecBits(pctxt, &m->v[151], 5));
   FM_Z(rtxDecBits(pctxt, &m->v[152], 11));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[153] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[154], 32));
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[155] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[156] = bit;
   FM_Z(rtxDecBit(pctxt, &bit));
   m->v[157] = bit;
   FM_Z(rtxDecBits(pctxt, &m->v[158], 15));
   FM_Z(rtxDecBits(pctxt, &m->v[159], 32));
   if ((pctxt->buffer.bitOffset & 7) != 0)
      FM_Z(rtxDecBits(pctxt, 0, (ZQUINT32)(pctxt->buffer.bitOffset & 7)));
   return 0;
}

#ifdef ZQRT_HAVE_ASN1C_PER
static int fmPeerEncode(asn_per_outp_t* po, const FmMessage* m)
{
   if (per_put_few_bits(po, m->v[0], 1)) return -1;
   if (per_put_few_bits(po, m->v[1], 2)) return -1;
   if (per_put_few_bits(po, m->v[2], 17)) return -1;
   if (per_put_few_bits(po, m->v[3], 1)) return -1;
   if (per_put_few_bits(po, m->v[4], 2)) return -1;
   if (per_put_few_bits(po, m->v[5], 1)) return -1;
   if (per_put_few_bits(po, m->v[6], 1)) return -1;
   if (per_put_few_bits(po, m->v[7], 4)) return -1;
   if (per_put_few_bits(po, m->v[8], 8)) return -1;
   if (per_put_few_bits(po, m->v[9], 3)) return -1;
   if (per_put_few_bits(po, m->v[10], 5)) return -1;
   if (per_put_few_bits(po, m->v[11], 1)) return -1;
   if (per_put_few_bits(po, m->v[12], 1)) return -1;
   if (per_put_few_bits(po, m->v[13], 6)) return -1;
   if (per_put_many_bits(po, m->o[0], (int)m->v[13] * 8)) return -1;
   if (per_put_few_bits(po, m->v[14], 1)) return -1;
   if (per_put_few_bits(po, m->v[15], 3)) return -1;
   if (per_put_few_bits(po, m->v[16], 2)) return -1;
   if (per_put_few_bits(po, m->v[17], 1)) return -1;
   if (per_put_few_bits(po, m->v[18], 15)) return -1;
   if (per_put_few_bits(po, m->v[19], 1)) return -1;
   if (per_put_few_bits(po, m->v[20], 1)) return -1;
   if (per_put_few_bits(po, m->v[21], 26)) return -1;
   if (per_put_few_bits(po, m->v[22], 1)) return -1;
   if (per_put_few_bits(po, m->v[23], 1)) return -1;
   if (per_put_few_bits(po, m->v[24], 8)) return -1;
   if (per_put_few_bits(po, m->v[25], 6)) return -1;
   if (per_put_many_bits(po, m->o[1], (int)m->v[25] * 8)) return -1;
   if (per_put_few_bits(po, m->v[26], 1)) return -1;
   if (per_put_few_bits(po, m->v[27], 12)) return -1;
   if (per_put_few_bits(po, m->v[28], 8)) return -1;
   if (uper_put_constrained_whole_number_u(po, m->v[29], 32)) return -1;
   if (per_put_few_bits(po, m->v[30], 1)) return -1;
   if (per_put_few_bits(po, m->v[31], 1)) return -1;
   if (per_put_few_bits(po, m->v[32], 1)) return -1;
   if (per_put_few_bits(po, m->v[33], 1)) return -1;
   if (per_put_few_bits(po, m->v[34], 1)) return -1;
   if (per_put_few_bits(po, m->v[35], 6)) return -1;
   if (per_put_many_bits(po, m->o[2], (int)m->v[35] * 8)) return -1;
   if (per_put_few_bits(po, m->v[36], 6)) return -1;
   if (per_put_many_bits(po, m->o[3], (int)m->v[36] * 8)) return -1;
   if (per_put_few_bits(po, m->v[37], 1)) return -1;
   if (per_put_few_bits(po, m->v[38], 1)) return -1;
   if (per_put_few_bits(po, m->v[39], 5)) return -1;
   if (uper_put_constrained_whole_number_u(po, m->v[40], 32)) return -1;
   if (per_put_few_bits(po, m->v[41], 10)) return -1;
   if (per_put_few_bits(po, m->v[42], 10)) return -1;
   if (per_put_few_bits(po, m->v[43], 8)) return -1;
   if (per_put_few_bits(po, m->v[44], 3)) return -1;
   if (per_put_few_bits(po, m->v[45], 22)) return -1;
   if (per_put_few_bits(po, m->v[46], 6)) return -1;
   if (per_put_few_bits(po, m->v[47], 8)) return -1;
   if (per_put_few_bits(po, m->v[48], 4)) return -1;
   if (per_put_few_bits(po, m->v[49], 2)) return -1;
   if (per_put_few_bits(po, m->v[50], 30)) return -1;
   if (per_put_few_bits(po, m->v[51], 4)) return -1;
   if (per_put_few_bits(po, m->v[52], 7)) return -1;
   if (per_put_few_bits(po, m->v[53], 1)) return -1;
   if (per_put_few_bits(po, m->v[54], 1)) return -1;
   if (per_put_few_bits(po, m->v[55], 26)) return -1;
   if (per_put_few_bits(po, m->v[56], 1)) return -1;
   if (per_put_few_bits(po, m->v[57], 1)) return -1;
   if (uper_put_constrained_whole_number_u(po, m->v[58], 32)) return -1;
   if (uper_put_constrained_whole_number_u(po, m->v[59], 32)) return -1;
   if (per_put_few_bits(po, m->v[60], 7)) return -1;
   if (per_put_few_bits(po, m->v[61], 1)) return -1;
   if (m->v[61]) {
      if (per_put_few_bits(po, m->v[62], 1)) return -1;
      if (per_put_few_bits(po, m->v[63], 3)) return -1;
      if (per_put_few_bits(po, m->v[64], 12)) return -1;
   }
   if (per_put_few_bits(po, m->v[65], 8)) return -1;
   if (per_put_few_bits(po, m->v[66], 8)) return -1;
   if (per_put_few_bits(po, m->v[67], 1)) return -1;
   if (per_put_few_bits(po, m->v[68], 2)) return -1;
   if (per_put_few_bits(po, m->v[69], 1)) return -1;
   if (per_put_few_bits(po, m->v[70], 1)) return -1;
   if (m->v[70]) {
      if (per_put_few_bits(po, m->v[71], 1)) return -1;
      if (per_put_few_bits(po, m->v[72], 1)) return -1;
      if (per_put_few_bits(po, m->v[73], 1)) return -1;
      if (per_put_few_bits(po, m->v[74], 3)) return -1;
      if (per_put_few_bits(po, m->v[75], 2)) return -1;
   }
   if (per_put_few_bits(po, m->v[76], 13)) return -1;
   if (per_put_few_bits(po, m->v[77], 9)) return -1;
   if (per_put_few_bits(po, m->v[78], 1)) return -1;
   if (per_put_few_bits(po, m->v[79], 29)) return -1;
   if (per_put_few_bits(po, m->v[80], 1)) return -1;
   if (m->v[80]) {
      if (per_put_few_bits(po, m->v[81], 1)) return -1;
      if (per_put_few_bits(po, m->v[82], 8)) return -1;
      if (uper_put_constrained_whole_number_u(po, m->v[83], 32)) return -1;
      if (per_put_few_bits(po, m->v[84], 6)) return -1;
      if (per_put_many_bits(po, m->o[4], (int)m->v[84] * 8)) return -1;
   }
   if (per_put_few_bits(po, m->v[85], 1)) return -1;
   if (per_put_few_bits(po, m->v[86], 1)) return -1;
   if (m->v[86]) {
      if (per_put_few_bits(po, m->v[87], 3)) return -1;
      if (per_put_few_bits(po, m->v[88], 1)) return -1;
      if (uper_put_constrained_whole_number_u(po, m->v[89], 32)) return -1;
      if (per_put_few_bits(po, m->v[90], 2)) return -1;
      if (per_put_few_bits(po, m->v[91], 8)) return -1;
   }
   if (per_put_few_bits(po, m->v[92], 8)) return -1;
   if (per_put_few_bits(po, m->v[93], 1)) return -1;
   if (per_put_few_bits(po, m->v[94], 8)) return -1;
   if (per_put_few_bits(po, m->v[95], 2)) return -1;
   if (per_put_few_bits(po, m->v[96], 12)) return -1;
   if (per_put_few_bits(po, m->v[97], 7)) return -1;
   if (per_put_few_bits(po, m->v[98], 10)) return -1;
   if (per_put_few_bits(po, m->v[99], 1)) return -1;
   if (per_put_few_bits(po, m->v[100], 1)) return -1;
   if (per_put_few_bits(po, m->v[101], 6)) return -1;
   if (per_put_many_bits(po, m->o[5], (int)m->v[101] * 8)) return -1;
   if (per_put_few_bits(po, m->v[102], 14)) return -1;
   if (per_put_few_bits(po, m->v[103], 3)) return -1;
   if (per_put_few_bits(po, m->v[104], 8)) return -1;
   if (per_put_few_bits(po, m->v[105], 8)) return -1;
   if (per_put_few_bits(po, m->v[106], 1)) return -1;
   if (m->v[106]) {
      if (per_put_few_bits(po, m->v[107], 5)) return -1;
      if (per_put_few_bits(po, m->v[108], 12)) return -1;
      if (per_put_few_bits(po, m->v[109], 17)) return -1;
      if (per_put_few_bits(po, m->v[110], 1)) return -1;
      if (uper_put_constrained_whole_number_u(po, m->v[111], 32)) return -1;
   }
   if (per_put_few_bits(po, m->v[112], 3)) return -1;
   if (per_put_few_bits(po, m->v[113], 2)) return -1;
   if (per_put_few_bits(po, m->v[114], 3)) return -1;
   if (per_put_few_bits(po, m->v[115], 8)) return -1;
   if (per_put_few_bits(po, m->v[116], 4)) return -1;
   if (per_put_few_bits(po, m->v[117], 1)) return -1;
   if (per_put_few_bits(po, m->v[118], 12)) return -1;
   if (per_put_few_bits(po, m->v[119], 4)) return -1;
   if (per_put_few_bits(po, m->v[120], 6)) return -1;
   if (per_put_many_bits(po, m->o[6], (int)m->v[120] * 8)) return -1;
   if (per_put_few_bits(po, m->v[121], 5)) return -1;
   if (per_put_few_bits(po, m->v[122], 1)) return -1;
   if (per_put_few_bits(po, m->v[123], 1)) return -1;
   if (m->v[123]) {
      if (per_put_few_bits(po, m->v[124], 8)) return -1;
      if (per_put_many_bits(po, m->o[7], (int)m->v[124] * 8)) return -1;
      if (per_put_few_bits(po, m->v[125], 25)) return -1;
      if (per_put_few_bits(po, m->v[126], 8)) return -1;
      if (per_put_few_bits(po, m->v[127], 1)) return -1;
   }
   if (per_put_few_bits(po, m->v[128], 13)) return -1;
   if (per_put_few_bits(po, m->v[129], 1)) return -1;
   if (per_put_few_bits(po, m->v[130], 8)) return -1;
   if (per_put_many_bits(po, m->o[8], (int)m->v[130] * 8)) return -1;
   if (per_put_few_bits(po, m->v[131], 8)) return -1;
   if (per_put_many_bits(po, m->o[9], (int)m->v[131] * 8)) return -1;
   if (per_put_few_bits(po, m->v[132], 1)) return -1;
   if (per_put_few_bits(po, m->v[133], 4)) return -1;
   if (per_put_few_bits(po, m->v[134], 4)) return -1;
   if (per_put_few_bits(po, m->v[135], 1)) return -1;
   if (per_put_few_bits(po, m->v[136], 20)) return -1;
   if (per_put_few_bits(po, m->v[137], 5)) return -1;
   if (per_put_few_bits(po, m->v[138], 14)) return -1;
   if (per_put_few_bits(po, m->v[139], 1)) return -1;
   if (per_put_few_bits(po, m->v[140], 1)) return -1;
   if (per_put_few_bits(po, m->v[141], 13)) return -1;
   if (per_put_few_bits(po, m->v[142], 1)) return -1;
   if (m->v[142]) {
      if (per_put_few_bits(po, m->v[143], 1)) return -1;
      if (per_put_few_bits(po, m->v[144], 2)) return -1;
      if (per_put_few_bits(po, m->v[145], 3)) return -1;
   }
   if (per_put_few_bits(po, m->v[146], 1)) return -1;
   if (per_put_few_bits(po, m->v[147], 1)) return -1;
   if (per_put_few_bits(po, m->v[148], 1)) return -1;
   if (per_put_few_bits(po, m->v[149], 1)) return -1;
   if (per_put_few_bits(po, m->v[150], 4)) return -1;
   if (per_put_few_bits(po, m->v[151], 5)) return -1;
   if (per_put_few_bits(po, m->v[152], 11)) return -1;
   if (per_put_few_bits(po, m->v[153], 1)) return -1;
   if (uper_put_constrained_whole_number_u(po, m->v[154], 32)) return -1;
   if (per_put_few_bits(po, m->v[155], 1)) return -1;
   if (per_put_few_bits(po, m->v[156], 1)) return -1;
   if (per_put_few_bits(po, m->v[157], 1)) return -1;
   if (per_put_few_bits(po, m->v[158], 15)) return -1;
   if (uper_put_constrained_whole_number_u(po, m->v[159], 32)) return -1;
   if ((po->nboff & 7) != 0 && per_put_few_bits(po, 0, 8 - (int)(po->nboff & 7))) return -1;
   return 0;
}

static int fmPeerDecode(asn_per_data_t* pd, FmMessage* m)
{
   int32_t x;
   unsigned long ul;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[0] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
   m->v[1] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 17)) < 0) return -1;
   m->v[2] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[3] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
   m->v[4] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[5] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[6] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[7] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[8] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
   m->v[9] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 5)) < 0) return -1;
   m->v[10] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[11] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[12] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
   m->v[13] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[0], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[14] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
   m->v[15] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
   m->v[16] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[17] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 15)) < 0) return -1;
   m->v[18] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[19] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[20] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 26)) < 0) return -1;
   m->v[21] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[22] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[23] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[24] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
   m->v[25] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[1], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[26] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 12)) < 0) return -1;
   m->v[27] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[28] = (uint32_t)x;
   if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
   m->v[29] = (uint32_t)ul;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[30] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[31] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[32] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[33] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[34] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
   m->v[35] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[2], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
   m->v[36] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[3], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[37] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[38] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 5)) < 0) return -1;
   m->v[39] = (uint32_t)x;
   if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
   m->v[40] = (uint32_t)ul;
   if ((x = per_get_few_bits(pd, 10)) < 0) return -1;
   m->v[41] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 10)) < 0) return -1;
   m->v[42] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[43] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
   m->v[44] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 22)) < 0) return -1;
   m->v[45] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
   m->v[46] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[47] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[48] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
   m->v[49] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 30)) < 0) return -1;
   m->v[50] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[51] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 7)) < 0) return -1;
   m->v[52] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[53] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[54] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 26)) < 0) return -1;
   m->v[55] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[56] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[57] = (uint32_t)x;
   if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
   m->v[58] = (uint32_t)ul;
   if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
   m->v[59] = (uint32_t)ul;
   if ((x = per_get_few_bits(pd, 7)) < 0) return -1;
   m->v[60] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[61] = (uint32_t)x;
   if (m->v[61]) {
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[62] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
      m->v[63] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 12)) < 0) return -1;
      m->v[64] = (uint32_t)x;
   }
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[65] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[66] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[67] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
   m->v[68] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[69] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[70] = (uint32_t)x;
   if (m->v[70]) {
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[71] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[72] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[73] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
      m->v[74] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
      m->v[75] = (uint32_t)x;
   }
   if ((x = per_get_few_bits(pd, 13)) < 0) return -1;
   m->v[76] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 9)) < 0) return -1;
   m->v[77] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[78] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 29)) < 0) return -1;
   m->v[79] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[80] = (uint32_t)x;
   if (m->v[80]) {
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[81] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
      m->v[82] = (uint32_t)x;
      if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
      m->v[83] = (uint32_t)ul;
      if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
      m->v[84] = (uint32_t)x;
      if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[4], 0, x * 8)) return -1;
   }
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[85] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[86] = (uint32_t)x;
   if (m->v[86]) {
      if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
      m->v[87] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[88] = (uint32_t)x;
      if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
      m->v[89] = (uint32_t)ul;
      if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
      m->v[90] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
      m->v[91] = (uint32_t)x;
   }
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[92] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[93] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[94] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
   m->v[95] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 12)) < 0) return -1;
   m->v[96] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 7)) < 0) return -1;
   m->v[97] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 10)) < 0) return -1;
   m->v[98] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[99] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[100] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
   m->v[101] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[5], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 14)) < 0) return -1;
   m->v[102] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
   m->v[103] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[104] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[105] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[106] = (uint32_t)x;
   if (m->v[106]) {
      if ((x = per_get_few_bits(pd, 5)) < 0) return -1;
      m->v[107] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 12)) < 0) return -1;
      m->v[108] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 17)) < 0) return -1;
      m->v[109] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[110] = (uint32_t)x;
      if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
      m->v[111] = (uint32_t)ul;
   }
   if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
   m->v[112] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
   m->v[113] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
   m->v[114] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[115] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[116] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[117] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 12)) < 0) return -1;
   m->v[118] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[119] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 6)) < 0) return -1;
   m->v[120] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[6], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 5)) < 0) return -1;
   m->v[121] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[122] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[123] = (uint32_t)x;
   if (m->v[123]) {
      if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
      m->v[124] = (uint32_t)x;
      if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[7], 0, x * 8)) return -1;
      if ((x = per_get_few_bits(pd, 25)) < 0) return -1;
      m->v[125] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
      m->v[126] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[127] = (uint32_t)x;
   }
   if ((x = per_get_few_bits(pd, 13)) < 0) return -1;
   m->v[128] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[129] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[130] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[8], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 8)) < 0) return -1;
   m->v[131] = (uint32_t)x;
   if (x > FM_OCT_MAX || per_get_many_bits(pd, m->o[9], 0, x * 8)) return -1;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[132] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[133] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[134] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[135] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 20)) < 0) return -1;
   m->v[136] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 5)) < 0) return -1;
   m->v[137] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 14)) < 0) return -1;
   m->v[138] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[139] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[140] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 13)) < 0) return -1;
   m->v[141] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[142] = (uint32_t)x;
   if (m->v[142]) {
      if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
      m->v[143] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 2)) < 0) return -1;
      m->v[144] = (uint32_t)x;
      if ((x = per_get_few_bits(pd, 3)) < 0) return -1;
      m->v[145] = (uint32_t)x;
   }
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[146] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[147] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[148] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[149] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 4)) < 0) return -1;
   m->v[150] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 5)) < 0) return -1;
   m->v[151] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 11)) < 0) return -1;
   m->v[152] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[153] = (uint32_t)x;
   if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
   m->v[154] = (uint32_t)ul;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[155] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[156] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 1)) < 0) return -1;
   m->v[157] = (uint32_t)x;
   if ((x = per_get_few_bits(pd, 15)) < 0) return -1;
   m->v[158] = (uint32_t)x;
   if (uper_get_constrained_whole_number(pd, &ul, 32)) return -1;
   m->v[159] = (uint32_t)ul;
   if ((pd->nboff & 7) != 0 && per_get_few_bits(pd, 8 - (int)(pd->nboff & 7)) < 0) return -1;
   return 0;
}
#endif

#endif
