/*
 * bench_codec.cpp - Unaligned PER the way generated code does it, beside
 * asn1c.
 *
 *   Codec     the record of benchRecord.asn1 (about 170 bytes: optional
 *             fields, constrained integers, an enumeration, bit and octet
 *             strings, a string, a sequence-of, a choice), encoded and
 *             decoded by a codec written on zqrt the way a schema compiler
 *             writes one (a name pushed and popped around every element,
 *             an indexed name around every element of the sequence-of,
 *             the status tested after every call, decoded values on the
 *             context heap, rtxMemReset between messages) and by the code
 *             asn1c -gen-PER generates from the module.  names:0 leaves
 *             the name pushes out.
 *   FieldMix  96 call sites in one function, as in a generated codec: a
 *             third single bits, widths 2 to 32, some octet strings, drawn
 *             once from a fixed distribution; beside asn1c's per_support
 *             (per_put_few_bits, per_get_few_bits, per_*_many_bits).
 *             x_calls is the same mix through the functions themselves,
 *             (rtxEncBits) and so on, over our in-line paths: it shows the
 *             fast paths really are in line at every site.
 *
 * Both sides are checked to give the same bytes before anything is timed.
 * Codec runs a batch of all messages on each side per iteration, which side
 * goes first alternating, and reports the median batches per message.
 * ratio = asn1c time / our time: above 1 means zqrt is faster.  The field
 * mix of bench_fieldmix is the larger, generated form of FieldMix.
 */
// bench-peers: asn1c_record
#include "benchSideBySide.h"
#include "rtx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#ifdef ZQRT_HAVE_ASN1C_RECORD
#include <Record.h>
#include <Sample.h>
#include <per_support.h>
#include "benchPerSink.h"
#endif

namespace {

/* ---- the record as a zqrt codec's caller holds it ----------------------- */

struct ZSample {
   ZQUINT16 t;          /* 0..1023 */
   ZQINT16 value;       /* -32768..32767 */
   ZQBOOL valid;
};

// Length and bytes without ownership: for a message to encode, data points into a Corpus vector;
// after decoding it points into the context heap, or is null when numocts is 0.
struct ZOctets {
   ZQUINT32 numocts;
   const ZQOCTET* data;
};

// A flat struct in which both alternatives of the choice have members side by side and optional
// fields have a flag. Which members count depends on hasTemperature, hasComment and location. The
// name, octet string and sample pointers are borrowed, so after decoding they hold only until the
// context's rtxMemReset.
struct ZRecord {
   ZQUINT16 id;         /* 0..65535 */
   ZQUINT8 version;     /* 0..7 */
   ZQUINT8 priority;    /* low, normal, high, urgent */
   // Twelve bits fill the first byte and the high four bits of the second; the low four bits of
   // flags[1] are not part of the value.
   ZQOCTET flags[2];    /* BIT STRING (SIZE (12)) */
   ZQBOOL active;
   const char* name;    /* IA5String (SIZE (1..32)) */
   ZQOCTET digest[16];
   ZOctets payload;     /* SIZE (0..255) */
   ZQBOOL hasTemperature;
   ZQINT16 temperature; /* -100..155 */
   ZQUINT32 nsamples;   /* 0..32 */
   ZSample* samples;
   ZQUINT8 location;    /* 0 fixed, 1 mobile */
   ZQINT32 lat, lon;    /* fixed: -90000..90000, -180000..180000 */
   ZQUINT16 speed, heading; /* mobile: 0..500, 0..359 */
   ZQBOOL hasComment;
   ZOctets comment;     /* SIZE (0..64) */
};

/* Messages with their own storage. */
struct Corpus {
   // The records hold pointers into the three vectors below. Those must not be resized after a
   // pointer is taken, and a copied Corpus would still point into the original.
   std::vector<ZRecord> recs;
   std::vector<std::string> names;
   std::vector<std::vector<ZQOCTET>> bytes;
   std::vector<std::vector<ZSample>> samples;
   explicit Corpus(unsigned n)
   {
      // A fixed seed gives the same messages in every run. The data depends on the order of the
      // draws, so adding or moving an rng() call changes the values that follow it.
      std::mt19937 rng(17);
      recs.resize(n);
      // The outer vectors get their full size before the loop. Growing names later could move the
      // string objects, and with them the characters of short strings that r.name points to.
      names.resize(n);
      // Two byte vectors per record: the payload at 2 * i and the comment at 2 * i + 1.
      bytes.resize(2 * n);
      samples.resize(n);
      for (unsigned i = 0; i < n; i++) {
         ZRecord& r = recs[i];
         memset(&r, 0, sizeof r);
         r.id = (ZQUINT16)rng();
         r.version = (ZQUINT8)(rng() % 8);
         r.priority = (ZQUINT8)(rng() % 4);
         r.flags[0] = (ZQOCTET)rng();
         // Clears the four bits beyond the 12-bit string, so the stored bytes agree with what goes
         // on the wire.
         r.flags[1] = (ZQOCTET)(rng() & 0xF0);
         r.active = (ZQBOOL)(rng() % 2);
         // The start value is drawn once, so the name gets 4 to 15 letters, inside the 1..32 that
         // encName can express.
         for (unsigned k = 4 + rng() % 12; k > 0; k--) names[i] += (char)('a' + rng() % 26);
         // Taken only after the last character is appended, since appending can reallocate the
         // string.
         r.name = names[i].c_str();
         for (auto& d : r.digest) d = (ZQOCTET)rng();
         bytes[2 * i].resize(24 + rng() % 32);
         for (auto& b : bytes[2 * i]) b = (ZQOCTET)rng();
         r.payload = {(ZQUINT32)bytes[2 * i].size(), bytes[2 * i].data()};
         r.hasTemperature = rng() % 3 != 0;
         r.temperature = (ZQINT16)(-100 + (int)(rng() % 256));
         // Gives 12 to 23 samples, below the limit of 32 that decSamples enforces.
         samples[i].resize(12 + rng() % 12);
         for (auto& s : samples[i]) {
            s.t = (ZQUINT16)(rng() % 1024);
            s.value = (ZQINT16)rng();
            s.valid = (ZQBOOL)(rng() % 2);
         }
         r.nsamples = (ZQUINT32)samples[i].size();
         r.samples = samples[i].data();
         r.location = (ZQUINT8)(rng() % 2);
         // The modulus is the number of values in the range, both ends included: 180001 values
         // from -90000 to 90000. Both alternatives are filled whatever location says; encLocation
         // picks one.
         r.lat = -90000 + (ZQINT32)(rng() % 180001);
         r.lon = -180000 + (ZQINT32)(rng() % 360001);
         r.speed = (ZQUINT16)(rng() % 501);
         r.heading = (ZQUINT16)(rng() % 360);
         r.hasComment = rng() % 2;
         // May give length 0, the case encOctets and decOctets handle without touching any bytes.
         bytes[2 * i + 1].resize(rng() % 20);
         for (auto& b : bytes[2 * i + 1]) b = (ZQOCTET)rng();
         r.comment = {(ZQUINT32)bytes[2 * i + 1].size(), bytes[2 * i + 1].data()};
      }
   }
};

/* ---- the zqrt codec, as a schema compiler would write it ----------------- */

#define CHECK(call)                                                  \
   do {                                                              \
      int stat_ = (call);                                            \
      if (stat_ != 0) return rtxErrSetData(pctxt, stat_, 0, __LINE__); \
   } while (0)

/* A field inside its element name. */
#define ELEM(Names, name, call)                                           \
   do {                                                                   \
      if (Names) CHECK(rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)name)); \
      CHECK(call);                                                        \
      if (Names) rtxCtxtPopElemName(pctxt);                               \
   } while (0)

/* Constrained whole numbers: the offset from the lower bound in nbits. */
inline int encCons(ZQCTXT* pctxt, ZQINT32 v, ZQINT32 lb, ZQUINT32 nbits)
{
   // nbits must hold the whole range. For a latitude the lower bound is -90000, so 90000 becomes
   // 180000, which fits in 18 bits (below 262144); a longitude reaches 360000 and needs 19.
   return rtxEncBits(pctxt, (ZQUINT32)(v - lb), nbits);
}

// Reverses encCons by adding the lower bound back. T comes from the destination, so one template
// serves 8, 16 and 32 bit members. With lb -100 and 8 bits, an offset of 255 gives 155.
template <typename T>
inline int decCons(ZQCTXT* pctxt, T* v, ZQINT32 lb, ZQUINT32 nbits)
{
   ZQUINT32 u;
   int stat = rtxDecBits(pctxt, &u, nbits);
   *v = (T)((ZQINT32)u + lb);
   return stat;
}

/* Octet strings of a size range: the length in lbits, then the bytes. */
inline int encOctets(ZQCTXT* pctxt, const ZOctets& o, ZQUINT32 lbits)
{
   // The length is written even when it is 0, because the decoder reads it before anything else.
   int stat = rtxEncBits(pctxt, o.numocts, lbits);
   if (stat == 0 && o.numocts) stat = rtxEncBitsFromByteArray(pctxt, o.data, o.numocts * 8);
   return stat;
}

// The bytes are allocated on the context heap and belong to the context, so the caller does not
// free them one by one.
inline int decOctets(ZQCTXT* pctxt, ZOctets* o, ZQUINT32 lbits)
{
   ZQUINT32 n;
   int stat = rtxDecBits(pctxt, &n, lbits);
   if (stat != 0) return stat;
   o->numocts = n;
   // Set before the early return, so an empty string comes back as a null pointer with length 0
   // and not as whatever the record held before.
   o->data = 0;
   if (n == 0) return 0;
   ZQOCTET* p = (ZQOCTET*)rtxMemAlloc(pctxt, n);
   if (!p) return RTXERR_NO_MEMORY;
   o->data = p;
   // The third argument is the room in bytes and the fourth the number of bits to read; here they
   // describe the same n bytes.
   return rtxDecBitsToByteArray(pctxt, p, n, n * 8);
}

/* IA5String (SIZE (1..32)): the length - 1 in 5 bits, 7 bits a character. */
inline int encName(ZQCTXT* pctxt, const char* s)
{
   // The string must have 1 to 32 characters. An empty one would make n - 1 wrap around to a value
   // that does not fit in 5 bits.
   ZQUINT32 n = (ZQUINT32)strlen(s);
   int stat = rtxEncBits(pctxt, n - 1, 5);
   // The cast to ZQOCTET keeps a negative char from being sign-extended into a large number. The
   // loop ends at the first nonzero status, which is then returned.
   for (ZQUINT32 i = 0; stat == 0 && i < n; i++) stat = rtxEncBits(pctxt, (ZQOCTET)s[i], 7);
   return stat;
}

inline int decName(ZQCTXT* pctxt, const char** ps)
{
   ZQUINT32 n;
   int stat = rtxDecBits(pctxt, &n, 5);
   if (stat != 0) return stat;
   // Undoes the minus one of the encoder: the 5 bits hold 0 to 31 and stand for 1 to 32
   // characters.
   n++;
   // One byte more than the characters, for the terminator added below. The terminator is not in
   // the message, but encName measures the string with strlen.
   char* s = (char*)rtxMemAlloc(pctxt, n + 1);
   if (!s) return RTXERR_NO_MEMORY;
   for (ZQUINT32 i = 0; i < n; i++) {
      ZQUINT32 c;
      stat = rtxDecBits(pctxt, &c, 7);
      if (stat != 0) return stat;
      s[i] = (char)c;
   }
   s[n] = 0;
   *ps = s;
   return 0;
}

// Names is a template argument, so with false the tests in ELEM are constant and the pushes and
// pops drop out. A sample takes 10 + 16 + 1 = 27 bits.
template <bool Names>
int encSample(ZQCTXT* pctxt, const ZSample& s)
{
   ELEM(Names, "t", rtxEncBits(pctxt, s.t, 10));
   ELEM(Names, "value", encCons(pctxt, s.value, -32768, 16));
   ELEM(Names, "valid", rtxEncBit(pctxt, s.valid));
   return 0;
}

// Reads the fields in the order and widths of encSample; a change to one needs the same change in
// the other.
template <bool Names>
int decSample(ZQCTXT* pctxt, ZSample* s)
{
   ELEM(Names, "t", decCons(pctxt, &s->t, 0, 10));
   ELEM(Names, "value", decCons(pctxt, &s->value, -32768, 16));
   ELEM(Names, "valid", rtxDecBit(pctxt, &s->valid));
   return 0;
}

template <bool Names>
int encSamples(ZQCTXT* pctxt, const ZRecord& r)
{
   // A count of 0..32 has 33 possible values, one more than 5 bits can tell apart, hence 6.
   CHECK(rtxEncBits(pctxt, r.nsamples, 6));
   for (ZQUINT32 i = 0; i < r.nsamples; i++) {
      if (Names) CHECK(rtxCtxtPushArrayElemName(pctxt, (const ZQUTF8CHAR*)"element", i));
      CHECK(encSample<Names>(pctxt, r.samples[i]));
      if (Names) rtxCtxtPopArrayElemName(pctxt);
   }
   return 0;
}

template <bool Names>
int decSamples(ZQCTXT* pctxt, ZRecord* r)
{
   CHECK(rtxDecBits(pctxt, &r->nsamples, 6));
   // Six bits can carry up to 63, so the count read is tested against the bound before it sizes
   // the allocation and drives the loop.
   if (r->nsamples > 32) return rtxErrSetNewData(pctxt, RTXERR_CONSTRAINT, 0, __LINE__);
   // An empty list still asks for room for one sample, so the request is never for zero bytes and
   // a null result can be treated as out of memory.
   r->samples = (ZSample*)rtxMemAlloc(pctxt, sizeof(ZSample) * (r->nsamples ? r->nsamples : 1));
   if (!r->samples) return rtxErrSetNewData(pctxt, RTXERR_NO_MEMORY, 0, __LINE__);
   for (ZQUINT32 i = 0; i < r->nsamples; i++) {
      if (Names) CHECK(rtxCtxtPushArrayElemName(pctxt, (const ZQUTF8CHAR*)"element", i));
      CHECK(decSample<Names>(pctxt, &r->samples[i]));
      if (Names) rtxCtxtPopArrayElemName(pctxt);
   }
   return 0;
}

// Writes the choice index in one bit and then only the chosen alternative: 1 + 18 + 19 = 38 bits
// for the fixed one, 1 + 9 + 9 = 19 for the mobile one. A nonzero location takes the mobile
// branch.
template <bool Names>
int encLocation(ZQCTXT* pctxt, const ZRecord& r)
{
   CHECK(rtxEncBits(pctxt, r.location, 1));
   if (r.location == 0) {
      // The alternative's name is pushed by hand and not through ELEM because it has to stay in
      // place around two fields. The single pop after the branches serves both.
      if (Names) CHECK(rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)"fixed"));
      ELEM(Names, "lat", encCons(pctxt, r.lat, -90000, 18));
      ELEM(Names, "lon", encCons(pctxt, r.lon, -180000, 19));
   } else {
      if (Names) CHECK(rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)"mobile"));
      // Speed up to 500 and heading up to 359 both lie below 512, so 9 bits are enough, and with a
      // lower bound of 0 no offset is subtracted.
      ELEM(Names, "speed", rtxEncBits(pctxt, r.speed, 9));
      ELEM(Names, "heading", rtxEncBits(pctxt, r.heading, 9));
   }
   if (Names) rtxCtxtPopElemName(pctxt);
   return 0;
}

template <bool Names>
int decLocation(ZQCTXT* pctxt, ZRecord* r)
{
   ZQUINT32 alt;
   CHECK(rtxDecBits(pctxt, &alt, 1));
   // Only the members of the alternative found are written below; those of the other keep their
   // earlier contents, so readers must look at location first.
   r->location = (ZQUINT8)alt;
   if (alt == 0) {
      if (Names) CHECK(rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)"fixed"));
      ELEM(Names, "lat", decCons(pctxt, &r->lat, -90000, 18));
      ELEM(Names, "lon", decCons(pctxt, &r->lon, -180000, 19));
   } else {
      if (Names) CHECK(rtxCtxtPushElemName(pctxt, (const ZQUTF8CHAR*)"mobile"));
      ELEM(Names, "speed", decCons(pctxt, &r->speed, 0, 9));
      ELEM(Names, "heading", decCons(pctxt, &r->heading, 0, 9));
   }
   if (Names) rtxCtxtPopElemName(pctxt);
   return 0;
}

// Nothing is padded between fields. The two presence bits and the fields from id to active take 2
// + 16 + 3 + 2 + 12 + 1 = 36 bits, so the name starts in the middle of a byte, and what follows
// lands wherever its length leaves off.
template <bool Names>
int encRecord(ZQCTXT* pctxt, const ZRecord& r)
{
   if (Names) CHECK(rtxCtxtPushTypeName(pctxt, (const ZQUTF8CHAR*)"Record"));
   // Both presence bits come ahead of all fields, in the order of the optional fields, because the
   // decoder has to know them before it meets the optional fields.
   CHECK(rtxEncBit(pctxt, r.hasTemperature));
   CHECK(rtxEncBit(pctxt, r.hasComment));
   ELEM(Names, "id", rtxEncBits(pctxt, r.id, 16));
   ELEM(Names, "version", rtxEncBits(pctxt, r.version, 3));
   ELEM(Names, "priority", rtxEncBits(pctxt, r.priority, 2));
   // Flags and digest have a fixed size, so no length goes before them; payload and comment carry
   // theirs through encOctets.
   ELEM(Names, "flags", rtxEncBitsFromByteArray(pctxt, r.flags, 12));
   ELEM(Names, "active", rtxEncBit(pctxt, r.active));
   ELEM(Names, "name", encName(pctxt, r.name));
   ELEM(Names, "digest", rtxEncBitsFromByteArray(pctxt, r.digest, 128));
   ELEM(Names, "payload", encOctets(pctxt, r.payload, 8));
   // ELEM expands to one do-while statement, so it can stand as the body of an if without braces.
   if (r.hasTemperature) ELEM(Names, "temperature", encCons(pctxt, r.temperature, -100, 8));
   ELEM(Names, "samples", encSamples<Names>(pctxt, r));
   ELEM(Names, "location", encLocation<Names>(pctxt, r));
   if (r.hasComment) ELEM(Names, "comment", encOctets(pctxt, r.comment, 7));
   if (Names) rtxCtxtPopTypeName(pctxt);
   return 0;
}

// Mirrors encRecord field by field. An absent optional field is skipped and its member left as it
// was, so the caller must test hasTemperature and hasComment before using it. Strings and samples
// go to the context heap.
template <bool Names>
int decRecord(ZQCTXT* pctxt, ZRecord* r)
{
   if (Names) CHECK(rtxCtxtPushTypeName(pctxt, (const ZQUTF8CHAR*)"Record"));
   CHECK(rtxDecBit(pctxt, &r->hasTemperature));
   CHECK(rtxDecBit(pctxt, &r->hasComment));
   ELEM(Names, "id", decCons(pctxt, &r->id, 0, 16));
   ELEM(Names, "version", decCons(pctxt, &r->version, 0, 3));
   ELEM(Names, "priority", decCons(pctxt, &r->priority, 0, 2));
   ELEM(Names, "flags", rtxDecBitsToByteArray(pctxt, r->flags, 2, 12));
   ELEM(Names, "active", rtxDecBit(pctxt, &r->active));
   ELEM(Names, "name", decName(pctxt, &r->name));
   ELEM(Names, "digest", rtxDecBitsToByteArray(pctxt, r->digest, 16, 128));
   ELEM(Names, "payload", decOctets(pctxt, &r->payload, 8));
   if (r->hasTemperature) ELEM(Names, "temperature", decCons(pctxt, &r->temperature, -100, 8));
   ELEM(Names, "samples", decSamples<Names>(pctxt, r));
   ELEM(Names, "location", decLocation<Names>(pctxt, r));
   if (r->hasComment) ELEM(Names, "comment", decOctets(pctxt, &r->comment, 7));
   if (Names) rtxCtxtPopTypeName(pctxt);
   return 0;
}

/* One context kept across messages, as a codec's caller keeps it. */
struct Ctxt {
   ZQCTXT c;
   Ctxt() { rtxInitContext(&c); }
   ~Ctxt() { rtxFreeContext(&c); }
};

// Returns the length in bytes, or 0 on failure. The result is written into out without resizing
// it, so out must already be large enough; its size is the limit given to the context.
template <bool Names>
size_t zqrtEncode(Ctxt& ctx, const ZRecord& r, std::vector<ZQOCTET>& out)
{
   rtxCtxtSetBufPtr(&ctx.c, out.data(), (ZQSIZE)out.size());
   if (encRecord<Names>(&ctx.c, r) != 0) return 0;
   // A bitOffset of 8 means no bit of the current byte is used yet. With byteIndex 20, an offset
   // of 8 gives 20 bytes, while an offset of 3 gives 21 because the partly filled byte counts too.
   return ctx.c.buffer.byteIndex + (ctx.c.buffer.bitOffset != 8);
}

// The pointers left in r refer to the context heap, so the caller uses the record first and calls
// rtxMemReset afterwards.
template <bool Names>
bool zqrtDecode(Ctxt& ctx, const std::vector<ZQOCTET>& in, ZRecord* r)
{
   rtxCtxtSetBufPtr(&ctx.c, (ZQOCTET*)in.data(), (ZQSIZE)in.size());
   return decRecord<Names>(&ctx.c, r) == 0;
}

#ifdef ZQRT_HAVE_ASN1C_RECORD

/* ---- asn1c's record for the same messages -------------------------------- */

void octets(OCTET_STRING_t* o, const void* p, size_t n)
{
   // Uses malloc because ASN_STRUCT_FREE later releases the buffer with the rest of the record. At
   // least one byte is requested, so an empty string still has a non-null buffer.
   o->buf = (uint8_t*)malloc(n ? n : 1);
   memcpy(o->buf, p, n);
   o->size = (int)n;
}

// Makes a deep copy that the caller releases with ASN_STRUCT_FREE. calloc leaves the optional
// pointers null, which is how asn1c marks an absent field, and starts the sample list empty.
Record_t* toAsn1c(const ZRecord& z)
{
   Record_t* r = (Record_t*)calloc(1, sizeof(Record_t));
   r->id = z.id;
   r->version = z.version;
   r->priority = z.priority;
   // The cast relies on asn1c's bit string type starting with the same buf and size members as its
   // octet string. Two bytes less the 4 unused bits set next give the 12 bits.
   octets((OCTET_STRING_t*)&r->flags, z.flags, 2);
   r->flags.bits_unused = 4;
   r->active = z.active;
   octets(&r->name, z.name, strlen(z.name));
   octets(&r->digest, z.digest, 16);
   octets(&r->payload, z.payload.data, z.payload.numocts);
   if (z.hasTemperature) {
      r->temperature = (long*)malloc(sizeof(long));
      *r->temperature = z.temperature;
   }
   for (ZQUINT32 i = 0; i < z.nsamples; i++) {
      // The list stores pointers, so each sample is allocated on its own and then belongs to the
      // record.
      Sample_t* s = (Sample_t*)calloc(1, sizeof(Sample_t));
      s->t = z.samples[i].t;
      s->value = z.samples[i].value;
      s->valid = z.samples[i].valid;
      ASN_SEQUENCE_ADD(&r->samples.list, s);
   }
   if (z.location == 0) {
      r->location.present = Record__location_PR_fixed;
      r->location.choice.fixed.lat = z.lat;
      r->location.choice.fixed.lon = z.lon;
   } else {
      r->location.present = Record__location_PR_mobile;
      r->location.choice.mobile.speed = z.speed;
      r->location.choice.mobile.heading = z.heading;
   }
   if (z.hasComment) {
      r->comment = (OCTET_STRING_t*)calloc(1, sizeof(OCTET_STRING_t));
      octets(r->comment, z.comment.data, z.comment.numocts);
   }
   return r;
}

size_t asn1cEncode(Record_t* r, std::vector<ZQOCTET>& out)
{
   asn_enc_rval_t er = uper_encode_to_buffer(&asn_DEF_Record, r, out.data(), out.size());
   // asn1c reports the length in bits, negative on failure. Rounding up makes it comparable with
   // zqrtEncode: 1361 to 1368 bits all give 171 bytes. Failure becomes 0 on both sides.
   return er.encoded < 0 ? 0 : (size_t)(er.encoded + 7) / 8;
}

bool asn1cDecode(const std::vector<ZQOCTET>& in)
{
   // A null pointer makes asn1c allocate the record itself. It is freed even when decoding fails,
   // since a partly built record may be left, and the free is part of the timed work as
   // rtxMemReset is on our side.
   Record_t* r = 0;
   asn_dec_rval_t dr = uper_decode_complete(0, &asn_DEF_Record, (void**)&r, in.data(), in.size());
   ASN_STRUCT_FREE(asn_DEF_Record, r);
   return dr.code == RC_OK;
}

#endif

// The number of messages in a batch; the per-message counters of both benchmarks divide by it.
const unsigned kMessages = 64;

// Prepares what the Codec runs share and checks both codecs on it once. The first problem goes
// into error, which ends the loop and makes Codec skip its runs.
struct CodecSetup {
   Corpus corpus{kMessages};
   std::vector<std::vector<ZQOCTET>> encoded;
#ifdef ZQRT_HAVE_ASN1C_RECORD
   std::vector<Record_t*> peerRecs;
#endif
   std::string error;
   CodecSetup()
   {
      Ctxt ctx;
      // Large enough for any record within the stated limits: the longest takes 3876 bits, or 485
      // bytes.
      std::vector<ZQOCTET> buf(1024), peerBuf(1024);
      double total = 0;
      for (unsigned i = 0; i < kMessages && error.empty(); i++) {
         size_t n = zqrtEncode<true>(ctx, corpus.recs[i], buf);
         if (n == 0) error = "zqrt encode failed";
         // Keeps only the bytes in use, so the decoders get a buffer of exactly the message's
         // length.
         encoded.emplace_back(buf.begin(), buf.begin() + (long)n);
         total += (double)n;
         /* Our decoder gives back a record that encodes to the same bytes. */
         ZRecord back;
         // Decodes with names and encodes again without them, so both forms are exercised. The
         // conditions run left to right: back is encoded only if it was decoded.
         if (!zqrtDecode<true>(ctx, encoded.back(), &back) ||
             zqrtEncode<false>(ctx, back, peerBuf) != n ||
             memcmp(peerBuf.data(), buf.data(), n) != 0)
            error = "zqrt decode does not round-trip";
         // Must come after the second encode, because the strings and samples of back live on this
         // heap until then.
         rtxMemReset(&ctx.c);
#ifdef ZQRT_HAVE_ASN1C_RECORD
         peerRecs.push_back(toAsn1c(corpus.recs[i]));
         size_t m = asn1cEncode(peerRecs.back(), peerBuf);
         // Equal bytes show that both sides do the same encoding work, without which the ratio
         // would mean little.
         if (m != n || memcmp(peerBuf.data(), buf.data(), n) != 0)
            error = "asn1c and zqrt give different bytes for message " + std::to_string(i);
         if (!asn1cDecode(encoded.back())) error = "asn1c cannot decode our bytes";
#endif
      }
      avgBytes = total / kMessages;
   }
   ~CodecSetup()
   {
#ifdef ZQRT_HAVE_ASN1C_RECORD
      for (Record_t* r : peerRecs) ASN_STRUCT_FREE(asn_DEF_Record, r);
#endif
   }
   double avgBytes = 0;
};

/* Our batch of all messages and the peer's, in turns that alternate which
   goes first; the counters are per message, from the median batches. */
void batches(benchmark::State& state, const std::array<std::function<void()>, 2>& run)
{
   // The order of the medians is that of the functions in run: ours, then the peer. Medians of
   // 32000 and 64000 give 500 and 1000 per message and a ratio of 2.
   std::array<double, 2> med = sideBySideMedians<2>(state, run);
   state.counters["ours_ns"] = med[0] / kMessages;
   state.counters["peer_ns"] = med[1] / kMessages;
   state.counters["ratio"] = med[1] / med[0];
}

// Each side has its own output buffer, reused for all its messages, so no output is allocated
// inside the timed batches. Without asn1c the second function is empty.
template <bool Names>
void runEncode(benchmark::State& state, CodecSetup& cs)
{
   Ctxt ctx;
   std::vector<ZQOCTET> buf(1024), peerBuf(1024);
   batches(state, {
      [&] {
         for (unsigned i = 0; i < kMessages; i++)
            benchmark::DoNotOptimize(zqrtEncode<Names>(ctx, cs.corpus.recs[i], buf));
      },
      [&] {
#ifdef ZQRT_HAVE_ASN1C_RECORD
         for (unsigned j = 0; j < kMessages; j++)
            benchmark::DoNotOptimize(asn1cEncode(cs.peerRecs[j], peerBuf));
#endif
      },
   });
}

template <bool Names>
void runDecode(benchmark::State& state, CodecSetup& cs)
{
   Ctxt ctx;
   batches(state, {
      [&] {
         for (unsigned i = 0; i < kMessages; i++) {
            ZRecord r;
            benchmark::DoNotOptimize(zqrtDecode<Names>(ctx, cs.encoded[i], &r));
            // Inside the timed batch on purpose of a like comparison: asn1cDecode frees its record
            // per message too. It also keeps the heap from growing over the batch.
            rtxMemReset(&ctx.c);
         }
      },
      [&] {
#ifdef ZQRT_HAVE_ASN1C_RECORD
         for (unsigned j = 0; j < kMessages; j++)
            benchmark::DoNotOptimize(asn1cDecode(cs.encoded[j]));
#endif
      },
   });
}

void Codec(benchmark::State& state)
{
   // Built on the first call and kept for the remaining runs, so the messages are made and checked
   // only once.
   static CodecSetup cs;
   if (!cs.error.empty()) { state.SkipWithError(cs.error.c_str()); return; }
   const bool decode = state.range(0) != 0, names = state.range(1) != 0;
   if (decode) names ? runDecode<true>(state, cs) : runDecode<false>(state, cs);
   else names ? runEncode<true>(state, cs) : runEncode<false>(state, cs);
   state.counters["bytes"] = cs.avgBytes;
#ifndef ZQRT_HAVE_ASN1C_RECORD
   // Without asn1c the peer's batch did nothing, so its time and the ratio are removed and not
   // reported as results.
   state.counters.erase("ratio");
   state.counters.erase("peer_ns");
#endif
}

/* ---- field mix ----------------------------------------------------------- */

/* The call sites: B a single bit, F(w) a field of w bits, O(n) an octet
   string of n bytes at whatever bit position the field before left. */
#define FIELD_MIX(B, F, O)                                                   \
   F(16) F(23) B F(11) B B B F(9) F(5) F(11) F(19) B                         \
   B B B F(8) B B B B B F(6) F(25) B                                         \
   B B B F(8) B B B F(2) F(29) O(11) F(13) O(6)                              \
   B F(10) B F(5) F(6) B F(21) O(8) B O(5) B F(26)                           \
   F(3) O(15) F(9) F(4) B F(29) B B F(6) O(11) F(32) F(5)                    \
   B B F(24) F(7) F(5) F(15) B B F(7) F(8) F(6) B                            \
   F(3) F(10) B F(2) B O(5) B B O(11) F(3) F(21) F(32)                       \
   F(9) B F(7) B B B F(2) F(11) F(28) B F(8) O(14)

// These macros turn the list of sites into a sum, so the array sizes follow the list when it is
// edited. kSites adds 1 per entry and gives 96; kOctets adds the lengths of the O entries alone:
// 11 + 6 + 8 + 5 + 15 + 11 + 5 + 11 + 14 = 86.
#define ONE +1
#define ONE_OF(n) +1
#define NONE
#define NONE_OF(n)
#define OCTETS(n) +n
const unsigned kSites = 0 FIELD_MIX(ONE, ONE_OF, ONE_OF);
const unsigned kOctets = 0 FIELD_MIX(NONE, NONE_OF, OCTETS);
#undef ONE
#undef ONE_OF
#undef NONE
#undef NONE_OF
#undef OCTETS

// v has a slot for every site, octet strings included, so a slot's index is the site's position;
// the encoders step over the slot at an O site. oct holds the octet strings end to end.
struct MixMessage {
   ZQUINT32 v[kSites];
   ZQOCTET oct[kOctets];
};

std::vector<MixMessage> mixMessages()
{
   std::mt19937 rng(23);
   std::vector<MixMessage> m(kMessages);
   for (auto& x : m) {
      // The values are full 32-bit numbers, not cut to the field widths. The peer masks them
      // itself, so the byte check in FieldMix also needs rtxEncBits to write just the low w bits.
      for (auto& v : x.v) v = rng();
      for (auto& o : x.oct) o = (ZQOCTET)rng();
   }
   return m;
}

/* Our encoder: the in-line paths, or with Calls the functions themselves. */
template <bool Calls>
int mixEncode(ZQCTXT* pctxt, const MixMessage& m)
{
   const ZQUINT32* v = m.v;
   const ZQOCTET* o = m.oct;
// Parentheses around a function's name stop a function-like macro of that name from expanding, so
// that arm reaches the real function. Only one arm of the conditional runs, so the two v++ do not
// add up.
#define B CHECK(Calls ? (rtxEncBit)(pctxt, (ZQBOOL)(*v++ & 1)) : rtxEncBit(pctxt, (ZQBOOL)(*v++ & 1)));
#define F(w) CHECK(Calls ? (rtxEncBits)(pctxt, *v++, w) : rtxEncBits(pctxt, *v++, w));
#define O(n) v++;                                                                    \
   CHECK(Calls ? (rtxEncBitsFromByteArray)(pctxt, o, (n) * 8)                       \
               : rtxEncBitsFromByteArray(pctxt, o, (n) * 8));                       \
   o += (n);
   FIELD_MIX(B, F, O)
#undef B
#undef F
#undef O
   return 0;
}

// Adds all decoded numbers into sum so that the reads have a visible result. oct must have room
// for kOctets bytes.
template <bool Calls>
int mixDecode(ZQCTXT* pctxt, ZQUINT32* sum, ZQOCTET* oct)
{
   ZQUINT32 s = 0, x;
   ZQBOOL bit;
#define B CHECK(Calls ? (rtxDecBit)(pctxt, &bit) : rtxDecBit(pctxt, &bit)); s += bit;
#define F(w) CHECK(Calls ? (rtxDecBits)(pctxt, &x, w) : rtxDecBits(pctxt, &x, w)); s += x;
#define O(n)                                                                         \
   CHECK(Calls ? (rtxDecBitsToByteArray)(pctxt, oct, (n), (n) * 8)                  \
               : rtxDecBitsToByteArray(pctxt, oct, (n), (n) * 8));                  \
   oct += (n);
   FIELD_MIX(B, F, O)
#undef B
#undef F
#undef O
   *sum = s;
   return 0;
}

#ifdef ZQRT_HAVE_ASN1C_RECORD
/* 32 bits are two halves: asn1c takes at most 31 at a time. */
int perPut(asn_per_outp_t* po, ZQUINT32 v, int w)
{
   if (w < 32) return per_put_few_bits(po, v, w);
   // The high half goes first, to keep the most significant bit first: 0x12345678 is written as
   // 0x1234 and then 0x5678. If the first half fails, the second is not tried.
   return per_put_few_bits(po, v >> 16, 16) || per_put_few_bits(po, v & 0xFFFF, 16) ? -1 : 0;
}

int32_t perGet(asn_per_data_t* pd, int w)
{
   if (w < 32) return per_get_few_bits(pd, w);
   int32_t hi = per_get_few_bits(pd, 16), lo = per_get_few_bits(pd, 16);
   // Each half is at most 0xFFFF, so a negative half can only mean failure. The joined value may
   // itself be negative when its top bit is set.
   return hi < 0 || lo < 0 ? -1 : (int32_t)(((ZQUINT32)hi << 16) | (ZQUINT32)lo);
}

int peerMixEncode(asn_per_outp_t* po, const MixMessage& m)
{
   const ZQUINT32* v = m.v;
   const ZQOCTET* o = m.oct;
#define B if (per_put_few_bits(po, *v++ & 1, 1)) return -1;
// The 64-bit constant keeps the shift defined for w = 32, where the mask becomes 0xFFFFFFFF; for w
// = 5 it is 31.
#define F(w) if (perPut(po, *v++ & (ZQUINT32)((1ull << w) - 1), w)) return -1;
#define O(n) v++; if (per_put_many_bits(po, o, (n) * 8)) return -1; o += (n);
   FIELD_MIX(B, F, O)
#undef B
#undef F
#undef O
   return 0;
}

int peerMixDecode(asn_per_data_t* pd, ZQUINT32* sum, ZQOCTET* oct)
{
   ZQUINT32 s = 0;
   int32_t x;
#define B if ((x = per_get_few_bits(pd, 1)) < 0) return -1; s += (ZQUINT32)x;
// A negative result counts as failure only below 32 bits, because a full 32-bit field can be
// negative as an int32_t.
#define F(w) if ((x = perGet(pd, w)) < 0 && w < 32) return -1; s += (ZQUINT32)x;
#define O(n) if (per_get_many_bits(pd, oct, 0, (n) * 8)) return -1; oct += (n);
   FIELD_MIX(B, F, O)
#undef B
#undef F
#undef O
   *sum = s;
   return 0;
}
#endif

void FieldMix(benchmark::State& state)
{
   static const std::vector<MixMessage> msgs = mixMessages();
   const bool decode = state.range(0) != 0;
   Ctxt ctx;
   // Ample for one message: even with 32 bits at each of the 87 sites that are not octet strings,
   // it would take 348 + 86 = 434 bytes.
   std::vector<ZQOCTET> buf(4096);
   /* Each message encoded once, for the decoders and the byte check. */
   std::vector<std::vector<ZQOCTET>> enc;
   for (const auto& m : msgs) {
      rtxCtxtSetBufPtr(&ctx.c, buf.data(), (ZQSIZE)buf.size());
      if (mixEncode<false>(&ctx.c, m) != 0) { state.SkipWithError("encode failed"); return; }
      size_t n = ctx.c.buffer.byteIndex + (ctx.c.buffer.bitOffset != 8);
      enc.emplace_back(buf.begin(), buf.begin() + (long)n);
   }
#ifdef ZQRT_HAVE_ASN1C_RECORD
   PerSink sink(4096);
   for (size_t k = 0; k < msgs.size(); k++) {
      // The sink is used again for the next message, so it has to go back to its start before the
      // peer writes.
      sink.rewind();
      peerMixEncode(&sink.po, msgs[k]);
      size_t n = sink.finish();
      if (n != enc[k].size() || memcmp(sink.out.data(), enc[k].data(), n) != 0) {
         state.SkipWithError("asn1c and zqrt give different bytes");
         return;
      }
   }
#endif
   ZQUINT32 sum = 0;
   ZQOCTET oct[kOctets];
   // i is shared by our two variants and j belongs to the peer. A batch advances its index by
   // kMessages, so with the modulo all batches start at message 0 and cover the same messages.
   size_t i = 0, j = 0;
   auto ours = [&](bool calls) {
      if (decode) {
         const auto& e = enc[i++ % kMessages];
         rtxCtxtSetBufPtr(&ctx.c, (ZQOCTET*)e.data(), (ZQSIZE)e.size());
         calls ? mixDecode<true>(&ctx.c, &sum, oct) : mixDecode<false>(&ctx.c, &sum, oct);
         benchmark::DoNotOptimize(sum);
      } else {
         // Points the context back at the start of the buffer, so messages overwrite one another
         // and do not pile up.
         rtxCtxtSetBufPtr(&ctx.c, buf.data(), (ZQSIZE)buf.size());
         const auto& m = msgs[i++ % kMessages];
         calls ? mixEncode<true>(&ctx.c, m) : mixEncode<false>(&ctx.c, m);
         benchmark::DoNotOptimize(buf.data());
      }
   };
   auto peer = [&] {
#ifdef ZQRT_HAVE_ASN1C_RECORD
      if (decode) {
         const auto& e = enc[j++ % kMessages];
         asn_per_data_t pd;
         // Clears the position and the other members, so reading starts at the first bit. nbits
         // then counts whole bytes, including any padding bits at the end.
         memset(&pd, 0, sizeof pd);
         pd.buffer = e.data();
         pd.nbits = e.size() * 8;
         peerMixDecode(&pd, &sum, oct);
         benchmark::DoNotOptimize(sum);
      } else {
         sink.rewind();
         peerMixEncode(&sink.po, msgs[j++ % kMessages]);
         benchmark::DoNotOptimize(sink.out.data());
      }
#else
      (void)j;
#endif
   };
   /* Three batches an iteration: in line, through the calls, the peer. */
   double inlNs = 0, callsNs = 0, peerNs = 0;
   for (auto _ : state) {
      // A time stamp ends one batch and starts the next, so four stamps give the three spans.
      double t0 = sideBySideNow();
      for (unsigned k = 0; k < kMessages; k++) ours(false);
      double t1 = sideBySideNow();
      for (unsigned k = 0; k < kMessages; k++) ours(true);
      double t2 = sideBySideNow();
      for (unsigned k = 0; k < kMessages; k++) peer();
      double t3 = sideBySideNow();
      inlNs += sideBySideSpan(t0, t1);
      callsNs += sideBySideSpan(t1, t2);
      peerNs += sideBySideSpan(t2, t3);
   }
   double n = (double)state.iterations() * kMessages;
   state.counters["ours_ns"] = inlNs / n;
   state.counters["calls_ns"] = callsNs / n;
   // The time through the functions over the time in line: 600 against 400 gives 1.5, and a value
   // near 1 means the two paths cost the same.
   state.counters["x_calls"] = callsNs / inlNs;
#ifdef ZQRT_HAVE_ASN1C_RECORD
   state.counters["peer_ns"] = peerNs / n;
   state.counters["ratio"] = peerNs / inlNs;
#else
   (void)peerNs;
#endif
}

} // namespace

// The product gives four runs: encode and decode, each with names first and then without.
BENCHMARK(Codec)->ArgNames({"decode", "names"})->ArgsProduct({{0, 1}, {1, 0}});
BENCHMARK(FieldMix)->ArgName("decode")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
