/*
 * layerStackModel.cpp - a program of stream operations through a stack of
 * layers, against a plain model of the bytes (see layerStackModel.h).
 */
#include "layerStackModel.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "failalloc.h"
#include "testBytes.h"
#include "rtx.h"

namespace zqmodel {
namespace {

/* The program's bytes, zero beyond its end. */
struct Program {
   const uint8_t* p;
   size_t n, i = 0;
   unsigned byte() { return i < n ? p[i++] : 0u; }
   unsigned u16() { unsigned hi = byte(); return (hi << 8) | byte(); }
   bool done() const { return i >= n; }
};

/* Request sizes: mostly small, some across buffer ends, a few large. */
ZQSIZE pickSize(Program& pg)
{
   unsigned r = pg.byte();
   if (r < 150) return 1 + r % 40;
   if (r < 235) return 1 + pg.u16() % 1500;
   return 1 + pg.u16() % 9000;
}

std::string readWhole(const std::string& path)
{
   std::string s;
   FILE* f = fopen(path.c_str(), "rb");
   if (!f) return s;
   char buf[4096];
   size_t k;
   while ((k = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, k);
   fclose(f);
   return s;
}

/* Why a program failed: the first disagreement, with the step. */
struct Verdict {
   std::string text;
   bool failed() const { return !text.empty(); }
   void fail(int step, const std::string& what)
   {
      if (text.empty()) text = "step " + std::to_string(step) + ": " + what;
   }
};

std::string st(int s) { return std::to_string(s); }

/* The model of a reader: the message, the cursor and the mark. */
struct ReadModel {
   std::string data;
   size_t cur = 0;
   // The mark: held for sure (valid), perhaps (maybe: the layer may have
   // dropped it), or not at all.
   bool marked = false, maybe = false;
   size_t markCur = 0;
   ZQUINT32 limit = 0;
   size_t left() const { return data.size() - cur; }
};

const char* kindName(ZQUINT32 kind)
{
   switch (kind) {
   case RTXSTREAM_FILE: return "file";
   case RTXSTREAM_MEMORY: return "memory";
   case RTXSTREAM_BUFFERED: return "buffered";
   case RTXSTREAM_DIRECTBUF: return "direct buffer";
   case RTXSTREAM_CTXTBUF: return "context buffer";
   default: return "?";
   }
}

bool bare(ZQUINT32 kind) { return kind == RTXSTREAM_FILE || kind == RTXSTREAM_MEMORY; }

/* Stacks the layers the program names; a layer the stack refuses (with
   RTXERR_INVALID_PARAM) is left out.  Returns the description. */
std::string stackLayers(ZQCTXT* pctxt, Program& pg, bool output, Verdict& v)
{
   std::string desc;
   unsigned nlayers = pg.byte() % 4;
   for (unsigned k = 0; k < nlayers; k++) {
      unsigned which = pg.byte() % 4;
      int stat;
      const char* name;
      if (which == 0 && !output) {
         ZQUINT32 opts = (pg.byte() & 1) ? RTXSTRMBUF_AUTORELEASE : 0;
         name = opts ? "buffered(auto)" : "buffered";
         stat = rtxStreamBufferedCreate(pctxt, opts);
      }
      else if (which == 1) {
         name = "context buffer";
         stat = rtxStreamCtxtBufCreate(pctxt);
      }
      else {
         name = "direct buffer";
         stat = rtxStreamDirectBufCreate(pctxt);
      }
      desc += std::string(" / ") + name;
      if (stat == RTXERR_INVALID_PARAM) {
         desc += " (refused)";
         rtxErrReset(pctxt);
      }
      else if (stat != 0) {
         v.fail(0, std::string("creating ") + name + ": status " + st(stat));
      }
   }
   return desc;
}

/* ---- readers --------------------------------------------------------------- */

void runReader(ZQCTXT* pctxt, Program& pg, ReadModel& m, Verdict& v)
{
   std::vector<ZQOCTET> buf;
   for (int step = 1; step <= 3000 && !pg.done() && !v.failed(); step++) {
      ZQRTSTREAM* top = pctxt->pStream;
      ZQUINT32 kind = top->kind;
      std::string where = std::string(" (top ") + kindName(kind) + ", at " + std::to_string(m.cur) + ")";
      unsigned op = pg.byte() % 16;
      // A read or skip of n past the mark's limit may drop it.
      auto lapse = [&](size_t n, bool sure) {
         if (!m.marked || bare(kind)) return;
         if (m.markCur + m.limit < m.cur + n) {
            if (sure) m.marked = false;
            else m.maybe = true;
         }
      };
      if (op <= 4) {
         ZQSIZE n = pickSize(pg);
         buf.assign(n, 0);
         lapse(n, true);
         int got = op == 4 ? rtxStreamBlockingRead(pctxt, buf.data(), n)
                           : rtxStreamRead(pctxt, buf.data(), n);
         if (got < 0) {
            if (m.left() == 0 && (got == RTXERR_END_OF_BUFFER || got == RTXERR_END_OF_FILE)) {
               rtxErrReset(pctxt);
               continue;
            }
            v.fail(step, "read of " + st((int)n) + " failed: " + st(got) + where);
            break;
         }
         size_t want = n < m.left() ? n : m.left();
         // The buffered layer delivers what it holds, at least one byte.
         bool exact = kind != RTXSTREAM_BUFFERED;
         if ((size_t)got > want || (exact && (size_t)got != want) || (got == 0 && want > 0)) {
            v.fail(step, "read of " + st((int)n) + " gave " + st(got) + " bytes, " +
                   std::to_string(want) + " expected" + where);
            break;
         }
         if (memcmp(buf.data(), m.data.data() + m.cur, (size_t)got) != 0) {
            v.fail(step, "read of " + st((int)n) + " gave other bytes" + where);
            break;
         }
         m.cur += (size_t)got;
      }
      else if (op == 5) {
         // A decoder's reads through the message buffer, over a layer that
         // works in it.
         if (kind != RTXSTREAM_DIRECTBUF && kind != RTXSTREAM_CTXTBUF) continue;
         ZQSIZE n = pickSize(pg);
         if (n > m.left()) n = (ZQSIZE)m.left();
         if (n == 0) continue;
         buf.assign(n, 0);
         lapse(n, false);
         int stat = rtxReadBytes(pctxt, buf.data(), n);
         if (stat != 0 || memcmp(buf.data(), m.data.data() + m.cur, n) != 0) {
            v.fail(step, "rtxReadBytes of " + st((int)n) + ": status " + st(stat) +
                   (stat == 0 ? ", other bytes" : "") + where);
            break;
         }
         m.cur += n;
      }
      else if (op == 6) {
         ZQSIZE n = pickSize(pg);
         if (n > m.left()) n = (ZQSIZE)m.left();
         lapse(n, true);
         int stat = rtxStreamSkip(pctxt, n);
         if (stat != 0) {
            v.fail(step, "skip of " + st((int)n) + ": status " + st(stat) + where);
            break;
         }
         m.cur += n;
      }
      else if (op == 7) {
         ZQUINT32 limit = (pg.byte() & 1) ? 1 + pg.byte() : 1 + pg.u16() % 12000;
         int stat = rtxStreamMark(pctxt, limit);
         if (kind == RTXSTREAM_CTXTBUF) {
            if (stat != RTXERR_MARK_NOT_SUPPORTED)
               v.fail(step, "mark: status " + st(stat) + where);
            rtxErrReset(pctxt);
            continue;
         }
         if (stat != 0) {
            v.fail(step, "mark: status " + st(stat) + where);
            break;
         }
         m.marked = true;
         m.maybe = false;
         m.markCur = m.cur;
         m.limit = limit;
      }
      else if (op == 8) {
         if (kind == RTXSTREAM_CTXTBUF) {
            int stat = rtxStreamReset(pctxt);
            if (stat != RTXERR_MARK_NOT_SUPPORTED) v.fail(step, "reset: status " + st(stat) + where);
            rtxErrReset(pctxt);
            continue;
         }
         if (!m.marked) continue;
         bool within = bare(kind) || m.cur <= m.markCur || m.cur - m.markCur <= m.limit;
         // Past its limit the buffered layer hands the reset to the stream
         // beneath, whose position is not the model's to know.
         if (kind == RTXSTREAM_BUFFERED && (!within || m.maybe)) continue;
         int stat = rtxStreamReset(pctxt);
         if (stat == 0 && within) {
            m.cur = m.markCur;
            // The direct-buffer layer keeps the mark; the others use it up.
            if (kind != RTXSTREAM_DIRECTBUF) m.marked = false;
         }
         else if (stat == RTXERR_INVALID_PARAM && kind == RTXSTREAM_DIRECTBUF && (!within || m.maybe)) {
            m.marked = false;
            rtxErrReset(pctxt);
         }
         else {
            v.fail(step, "reset to " + std::to_string(m.markCur) + ": status " + st(stat) + where);
            break;
         }
         m.maybe = false;
      }
      else if (op == 9) {
         ZQUINT32 pos = 0xFFFFFFFFu;
         int stat = rtxStreamGetPos(pctxt, &pos);
         if (top->getPos == nullptr) {
            if (stat != RTXERR_NOT_SUPPORTED) v.fail(step, "getPos: status " + st(stat) + where);
            rtxErrReset(pctxt);
            continue;
         }
         if (stat != 0 || pos != m.cur) {
            v.fail(step, "getPos: status " + st(stat) + ", position " + std::to_string(pos) + where);
            break;
         }
      }
      else if (op == 10) {
         ZQUINT32 p = (ZQUINT32)(pg.u16() * 7u % (m.data.size() + 1));
         int stat = rtxStreamSetPos(pctxt, p);
         if (top->setPos == nullptr || (kind == RTXSTREAM_DIRECTBUF && stat == RTXERR_NOT_SUPPORTED)) {
            // Refused where the stream (or the one beneath the layer)
            // cannot move: nothing changes.
            if (stat != RTXERR_NOT_SUPPORTED) v.fail(step, "setPos: status " + st(stat) + where);
            rtxErrReset(pctxt);
            continue;
         }
         if (stat != 0) {
            v.fail(step, "setPos " + std::to_string(p) + ": status " + st(stat) + where);
            break;
         }
         m.cur = p;
         // Whether the mark survives depends on where the bytes were held.
         if (m.marked) m.maybe = true;
         if (bare(kind)) m.marked = false;
      }
      else if (op == 11) {
         if (kind != RTXSTREAM_DIRECTBUF) continue;
         ZQSIZE n = pickSize(pg);
         lapse(n, false);
         int stat = rtxStreamDirectBufPreRead(pctxt, n);
         const ZQRTBuffer& b = pctxt->buffer;
         if (n <= m.left() ? (stat != 0 || b.size - b.byteIndex < n) : stat != RTXERR_END_OF_BUFFER) {
            v.fail(step, "pre-read of " + st((int)n) + ": status " + st(stat) + where);
            break;
         }
         rtxErrReset(pctxt);
      }
      else if (op == 12) {
         if (pg.byte() < 8) break;  // the end of the program
      }
      else {
         // Read on in small steps, as decoders mostly do.
         continue;
      }
      // A layer that works in the context buffer holds the next bytes there.
      ZQRTSTREAM* now = pctxt->pStream;
      if (now != nullptr && (now->kind == RTXSTREAM_DIRECTBUF || now->kind == RTXSTREAM_CTXTBUF)) {
         const ZQRTBuffer& b = pctxt->buffer;
         if (b.byteIndex > b.size || b.size - b.byteIndex > m.left() ||
             memcmp(b.data + b.byteIndex, m.data.data() + m.cur, b.size - b.byteIndex) != 0) {
            v.fail(step, "the context buffer holds other bytes" + where);
            break;
         }
      }
   }
}

/* ---- writers --------------------------------------------------------------- */

/* The model of a writer: the bytes and how many bits of the last are used. */
struct WriteModel {
   std::string out;
   unsigned bits = 0;  // 0: the last byte is whole
   void pad() { bits = 0; }
   void bytes(const std::string& s)
   {
      pad();
      out += s;
   }
   void field(ZQUINT32 value, ZQUINT32 nbits)
   {
      for (ZQUINT32 k = nbits; k-- > 0;) {
         if (bits == 0) out += '\0';
         if ((value >> k) & 1u) out.back() = (char)(out.back() | (0x80 >> bits));
         bits = (bits + 1) % 8;
      }
   }
};

void runWriter(ZQCTXT* pctxt, Program& pg, WriteModel& m, size_t cap, Verdict& v)
{
   for (int step = 1; step <= 3000 && !pg.done() && !v.failed(); step++) {
      ZQUINT32 kind = pctxt->pStream->kind;
      std::string where = std::string(" (top ") + kindName(kind) + ", at " + std::to_string(m.out.size()) + ")";
      unsigned op = pg.byte() % 12;
      if (op <= 5) {
         ZQSIZE n = pickSize(pg);
         if (m.out.size() + n + 8 > cap) continue;
         // Plain stream writes skip the message buffer: only a layer, whose
         // buffer it is, takes them in order with the others.
         bool plain = op == 5;
         if (plain && bare(kind)) continue;
         std::string s = zqtest::patternBytes(n, (unsigned)(step * 131 + m.out.size()));
         if (kind == RTXSTREAM_FILE && m.bits != 0) {
            // Written through the message buffer, bytes go to the cursor's
            // byte: a codec aligns first.
            ZQUINT32 rest = 8 - m.bits;
            int stat = rtxEncBits(pctxt, 0, rest);
            if (stat != 0) {
               v.fail(step, "aligning: status " + st(stat) + where);
               break;
            }
            m.field(0, rest);
         }
         int stat = plain ? rtxStreamWrite(pctxt, (const ZQOCTET*)s.data(), n)
                          : rtxWriteBytes(pctxt, (const ZQOCTET*)s.data(), n);
         if (stat != 0) {
            v.fail(step, "write of " + st((int)n) + ": status " + st(stat) + where);
            break;
         }
         m.bytes(s);
      }
      else if (op <= 8) {
         if (m.out.size() + 8 > cap) continue;
         ZQUINT32 nbits = 1 + pg.byte() % 32;
         ZQUINT32 value = (ZQUINT32)pg.u16() << 16 | pg.u16();
         int stat = rtxEncBits(pctxt, value, nbits);
         if (stat != 0) {
            v.fail(step, "rtxEncBits of " + st((int)nbits) + ": status " + st(stat) + where);
            break;
         }
         m.field(value, nbits);
      }
      else if (op == 9) {
         int stat = rtxStreamFlush(pctxt);
         if (stat != 0) {
            v.fail(step, "flush: status " + st(stat) + where);
            break;
         }
         // A flush of a plain stream sends a partly written byte as it is;
         // a layer keeps it until it is whole.
         if (bare(kind)) m.pad();
      }
      else if (op == 10) {
         if (pg.byte() < 8) break;  // the end of the program
      }
      else if (kind == RTXSTREAM_DIRECTBUF) {
         // The position counts the whole bytes written.
         ZQUINT32 pos = 0xFFFFFFFFu;
         int stat = rtxStreamGetPos(pctxt, &pos);
         size_t want = m.out.size() - (m.bits != 0 ? 1 : 0);
         if (stat != 0 || pos != want) {
            v.fail(step, "getPos: status " + st(stat) + ", position " + std::to_string(pos) + where);
            break;
         }
      }
   }
   m.pad();
}

} // namespace

std::string runLayerStackProgram(const uint8_t* program, size_t size, const std::string& scratchDir)
{
   Program pg{program, size};
   Verdict v;
   unsigned head = pg.byte();
   bool file = head & 1, output = (head & 2) != 0, byFree = (head & 4) != 0;
   std::string path = scratchDir + "/layerstack_" + std::to_string((long)getpid()) + ".bin";

   failAllocReset();
   ZQCTXT ctxt;
   if (rtxInitContext(&ctxt) != 0) return "rtxInitContext failed";
   ReadModel rm;
   WriteModel wm;
   std::vector<ZQOCTET> block;
   const size_t cap = 1u << 18;
   std::string desc = file ? "file" : "memory";
   desc += output ? " writer" : " reader";
   int stat;
   if (output) {
      block.assign(cap, 0xEE);
      stat = file ? rtxStreamFileCreateWriter(&ctxt, path.c_str())
                  : rtxStreamMemoryCreateWriter(&ctxt, block.data(), (ZQSIZE)cap);
   }
   else {
      size_t len = pg.u16() % 30001;
      rm.data = zqtest::patternBytes(len, pg.byte());
      if (file) {
         FILE* f = fopen(path.c_str(), "wb");
         if (f == nullptr || fwrite(rm.data.data(), 1, len, f) != len) {
            if (f) fclose(f);
            rtxFreeContext(&ctxt);
            return "cannot write " + path;
         }
         fclose(f);
         stat = rtxStreamFileCreateReader(&ctxt, path.c_str());
      }
      else {
         // An empty block is not a reader: one byte it is.
         if (rm.data.empty()) rm.data = "x";
         stat = rtxStreamMemoryCreateReader(&ctxt, (const ZQOCTET*)rm.data.data(),
                                            (ZQSIZE)rm.data.size());
      }
   }
   if (stat != 0) v.fail(0, "opening the stream: status " + st(stat));
   if (!v.failed()) desc += stackLayers(&ctxt, pg, output, v);
   if (!v.failed()) {
      if (output) runWriter(&ctxt, pg, wm, cap, v);
      else runReader(&ctxt, pg, rm, v);
   }

   if (!byFree && !v.failed()) {
      stat = rtxStreamClose(&ctxt);
      if (stat != 0) v.fail(-1, "close: status " + st(stat));
   }
   rtxFreeContext(&ctxt);
   if (!v.failed() && output) {
      std::string got = file ? readWhole(path) : std::string((const char*)block.data(), wm.out.size());
      if (got.size() != wm.out.size()) {
         v.fail(-1, std::to_string(got.size()) + " bytes arrived, " + std::to_string(wm.out.size()) +
                " written");
      }
      else if (got != wm.out) {
         size_t i = 0;
         while (got[i] == wm.out[i]) i++;
         v.fail(-1, "other bytes arrived from offset " + std::to_string(i));
      }
      else if (!file && wm.out.size() < cap && block[wm.out.size()] != 0xEE) {
         v.fail(-1, "bytes arrived beyond those written");
      }
   }
   if (!v.failed() && failAllocOutstanding() != 0)
      v.fail(-1, std::to_string(failAllocOutstanding()) + " blocks not given back");
   if (file) remove(path.c_str());
   return v.failed() ? desc + ": " + v.text : std::string();
}

} // namespace zqmodel
