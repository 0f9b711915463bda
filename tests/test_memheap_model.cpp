/*
 * test_memheap_model.cpp - randomised test of the heap against a model: every
 * live element has a shadow copy of its bytes and a model reference count;
 * after every operation the heap must pass rtxMemHeapCheck and every live
 * element must still hold its bytes.
 *
 * A failure names the seed and the operation number: a broken heap ends the
 * process with a check report "Memory report at seed <s>, line <op>"; a lost
 * byte or a wrong count fails the test with both in the message.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "rtx.h"
#include "rtxMemHeapPriv.h"

using namespace zqrt_mem;

namespace {

/* Every live element is compared whole after every operation.  To keep that
 * affordable (under qemu too) the live bytes are bounded: an element of more
 * than kHuge bytes (raw blocks near the threshold) is given up again at the
 * next step, and beyond kBudget live bytes a step frees a large element. */
const size_t kHuge = 65536;
const size_t kBudget = 32 * 1024;
const size_t kLarge = 4096;
const unsigned kMaxLive = 160;

struct Shadow {
   unsigned char* p;
   std::vector<unsigned char> bytes;
   unsigned refs;
   bool saved;
};

class Model {
public:
   Model(unsigned seed, ZQUINT32 blkSize, bool sysRealloc) : rng_(seed), seed_(seed) {
      tag_ = "seed " + std::to_string(seed);
      /* Without a reallocation function raw blocks move on every resize. */
      EXPECT_EQ(sysRealloc ? rtxMemHeapCreate(&heap_)
                           : rtxMemHeapCreateExt(&heap_, malloc, nullptr, free), 0);
      rtxMemHeapSetProperty(&heap_, RTMHPROP_BLOCKSIZE, &blkSize);
   }
   ~Model() { rtxMemHeapRelease(&heap_); }

   bool run(unsigned nops) {
      for (op_ = 1; op_ <= nops; op_++) {
         step();
         rtxMemHeapCheck(&heap_, tag_.c_str(), (int)op_);
         if (!verify()) return false;
      }
      return true;
   }

private:
   std::mt19937 rng_;
   unsigned seed_;
   std::string tag_;
   void* heap_ = nullptr;
   std::vector<Shadow> live_;
   unsigned op_ = 0;

   unsigned rnd(unsigned n) { return (unsigned)(rng_() % n); }

   std::string where() const {
      return "seed " + std::to_string(seed_) + ", op " + std::to_string(op_);
   }

   size_t randomSize() {
      unsigned k = rnd(1000);
      if (k < 600) return rnd(65);
      if (k < 870) return 65 + rnd(960);
      if (k < 965) return 1025 + rnd(7168);
      if (k < 995) return 8193 + rnd(40000);
      return 524250 + rnd(20);   /* both sides of the raw-block threshold */
   }

   /* Fresh bytes from a cheap generator (eight per step). */
   void fill(Shadow& s, size_t from) {
      uint64_t x = ((uint64_t)rng_() << 32) | rng_();
      for (size_t i = from; i < s.bytes.size(); i += 8) {
         x ^= x << 13; x ^= x >> 7; x ^= x << 17;
         size_t k = s.bytes.size() - i < 8 ? s.bytes.size() - i : 8;
         memcpy(&s.bytes[i], &x, k);
      }
      if (s.bytes.size() > from) memcpy(s.p + from, s.bytes.data() + from, s.bytes.size() - from);
   }

   /* Word-wise compare: several times faster than memcmp under qemu-arm,
    * where most of this test's time goes into these comparisons. */
   static bool same(const Shadow& s) {
      size_t n = s.bytes.size(), i = 0;
      const unsigned char* a = s.p;
      const unsigned char* b = s.bytes.data();
      uint64_t diff = 0;
      for (; i + 32 <= n; i += 32) {
         uint64_t x[4], y[4];
         memcpy(x, a + i, 32);
         memcpy(y, b + i, 32);
         diff |= (x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3]);
      }
      for (; i < n; i++) diff |= (uint64_t)(a[i] ^ b[i]);
      return diff == 0;
   }

   bool verify() {
      for (const Shadow& s : live_) {
         if (!same(s)) {
            ADD_FAILURE() << where() << ": element of " << s.bytes.size()
                          << " bytes lost its data";
            return false;
         }
      }
      return true;
   }

   bool expect(bool ok, const char* what) {
      if (!ok) ADD_FAILURE() << where() << ": " << what;
      return ok;
   }

   void alloc() {
      size_t n = randomSize();
      bool zero = rnd(4) == 0;
      unsigned char* p = (unsigned char*)(zero ? rtxMemHeapAllocZ(&heap_, n)
                                               : rtxMemHeapAlloc(&heap_, n));
      if (!expect(p != nullptr, "allocation failed")) return;
      expect((uintptr_t)p % 8 == 0, "data not 8-byte aligned");
      if (zero) expect(rtxMemIsZero(p, n), "zeroed allocation not zero");
      Shadow s{p, std::vector<unsigned char>(n), 1, false};
      fill(s, 0);
      live_.push_back(std::move(s));
   }

   void freeOne() { freeAt(rnd((unsigned)live_.size())); }

   /* Gives up one reference, half of the time by its other name. */
   void freeAt(unsigned i) {
      Shadow& s = live_[i];
      expect(same(s), "data lost before free");
      int left = rnd(2) ? rtxMemHeapFreePtr(&heap_, s.p) : rtxMemHeapAutoPtrUnref(&heap_, s.p);
      expect(left == (int)s.refs - 1, "wrong count after free");
      if (--s.refs == 0) drop(i);
   }

   void drop(unsigned i) {
      live_[i] = std::move(live_.back());
      live_.pop_back();
   }

   void realloc() {
      unsigned i = rnd((unsigned)live_.size());
      Shadow& s = live_[i];
      size_t o = s.bytes.size();
      size_t n;
      switch (rnd(6)) {
      case 0: n = o; break;
      case 1: n = o ? o - 1 - rnd((unsigned)(o < 64 ? o : 64)) : 0; break;
      case 2: n = o / 2; break;
      case 3: n = o + 1 + rnd(64); break;
      case 4: n = o * 2 + rnd(100); break;
      default: n = randomSize(); break;
      }
      if (n > 600000) n = 600000;
      expect(same(s), "data lost before reallocation");
      unsigned char* q = (unsigned char*)rtxMemHeapRealloc(&heap_, s.p, n);
      if (n == 0) {
         expect(q == nullptr, "reallocation to 0 bytes returned data");
         if (--s.refs == 0) drop(i);
         return;
      }
      if (!expect(q != nullptr, "reallocation failed")) return;
      expect((uintptr_t)q % 8 == 0, "data not 8-byte aligned");
      Shadow ns{q, std::vector<unsigned char>(n), 1, s.saved};
      const size_t keep = o < n ? o : n;
      if (keep) memcpy(ns.bytes.data(), s.bytes.data(), keep);
      if (s.refs > 1) {
         /* The other owners keep the old element. */
         expect(q != s.p, "shared element resized in place");
         s.refs--;
      } else {
         drop(i);
      }
      if (!expect(keep == 0 || memcmp(q, ns.bytes.data(), keep) == 0, "data not carried over"))
         return;
      fill(ns, keep);
      live_.push_back(std::move(ns));
   }

   void ref() {
      Shadow& s = live_[rnd((unsigned)live_.size())];
      void* r = rtxMemHeapAutoPtrRef(&heap_, s.p);
      if (s.refs == 255) {
         expect(r == nullptr, "count raised past 255");
      } else if (expect(r == s.p, "reference refused")) {
         s.refs++;
      }
      expect(rtxMemHeapAutoPtrGetRefCount(&heap_, s.p) == (int)s.refs, "wrong count");
   }

   void save() {
      Shadow& s = live_[rnd((unsigned)live_.size())];
      if (s.saved) return;
      ZQRTMemElem* e = elemOfData(s.p);
      e->flags |= RTMEM_SAVED;
      if (!(e->flags & RTMEM_RAW)) blkOfElem(e)->nsaved++;
      s.saved = true;
   }

   void reset() {
      rtxMemHeapReset(&heap_);
      for (unsigned i = (unsigned)live_.size(); i-- > 0;)
         if (!live_[i].saved) drop(i);
      for (const Shadow& s : live_)
         expect(rtxMemHeapCheckPtr(&heap_, s.p), "saved element lost in reset");
   }

   void toggle(ZQUINT32 flag) {
      ZQRTMemHeap* h = (ZQRTMemHeap*)heap_;
      if (h->flags & flag) rtxMemHeapClearFlags(&heap_, flag);
      else rtxMemHeapSetFlags(&heap_, flag);
   }

   /* Frees a huge element, or a large one when over the byte budget. */
   bool bound() {
      size_t total = 0;
      int large = -1;
      for (unsigned i = 0; i < live_.size(); i++) {
         size_t n = live_[i].bytes.size();
         if (n > kHuge) { freeAt(i); return true; }
         total += n;
         if (n >= kLarge) large = (int)i;
      }
      if (total > kBudget && large >= 0) { freeAt((unsigned)large); return true; }
      return false;
   }

   void step() {
      if (bound()) return;
      unsigned k = rnd(1000);
      bool full = live_.size() >= kMaxLive;
      if (live_.empty() || (k < 400 && !full)) { alloc(); return; }
      if (k < 650) { freeOne(); return; }
      if (k < 850) { realloc(); return; }
      if (k < 920) { ref(); return; }
      if (k < 960) {
         Shadow& s = live_[rnd((unsigned)live_.size())];
         expect(rtxMemHeapCheckPtr(&heap_, s.p), "live pointer not found");
         expect(rtxMemHeapAutoPtrGetRefCount(&heap_, s.p) == (int)s.refs, "wrong count");
         return;
      }
      if (k < 975) { save(); return; }
      if (k < 985) { toggle(RTMH_FREEEMPTYBLOCKS); return; }
      if (k < 993) { toggle(RTMH_USESYSALLOC); return; }
      if (k < 995) { toggle(RTMH_CHECKPTR); return; }
      if (k < 997) {
         static const ZQUINT32 sizes[] = {600, 1024, 4096, 16384, 1000000};
         ZQUINT32 v = sizes[rnd(5)];
         rtxMemHeapSetProperty(&heap_, RTMHPROP_BLOCKSIZE, &v);
         return;
      }
      if (k < 999) { reset(); return; }
      rtxMemHeapFreeAll(&heap_);
      live_.clear();
   }
};

struct ModelRun { unsigned seed; ZQUINT32 blkSize; bool sysRealloc; };

class MemHeapModel : public ::testing::TestWithParam<ModelRun> {};

TEST_P(MemHeapModel, HeapAgreesWithTheModel)
{
   const ModelRun r = GetParam();
   Model m(r.seed, r.blkSize, r.sysRealloc);
   EXPECT_TRUE(m.run(100000)) << "seed " << r.seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MemHeapModel,
                         ::testing::Values(ModelRun{1, 4096, true}, ModelRun{2, 1024, true},
                                           ModelRun{3, 16384, true}, ModelRun{4, 600, true},
                                           ModelRun{5, 1000000, true}, ModelRun{6, 4096, false}));

} // namespace
