// Hash maps: table sizes and growth, duplicates and put, search and remove
// with and without a value location, copy, sort, the three typed forms, a
// randomised run against std::unordered_multimap and allocation failure at
// every step of a scripted sequence.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "failalloc.h"
#include "rtxHashMapPriv.h"
#include "rtx.h"
#include "scopedCtxt.h"

namespace {

const ZQUTF8CHAR* U(const char* s) { return reinterpret_cast<const ZQUTF8CHAR*>(s); }
const char* S(const ZQUTF8CHAR* s) { return reinterpret_cast<const char*>(s); }

// The key mixing of the map, in its multiplicative form.
ZQUINT32 refMix(ZQUINT32 h) {
   h = h * (0u - 511u) - 1u;
   h ^= (h >> 14) | (h << 18);
   h *= 17u;
   h ^= (h >> 10) | (h << 22);
   return h;
}

// Checks the chains against the record: every entry in the bucket of its
// stored hash, the stored hash that of its key, the count right.
template <class Map, class Hash>
void checkInvariants(const Map& m, Hash hash) {
   if (m.buckets == nullptr) {
      EXPECT_EQ(m.entryCount, 0u);
      return;
   }
   ZQUINT32 n = 0;
   for (ZQUINT32 b = 0; b < m.tableLength; b++) {
      for (auto* e = m.buckets[b]; e != nullptr; e = e->next) {
         ASSERT_EQ(e->hash, refMix(hash(e->key)));
         ASSERT_EQ(e->hash % m.tableLength, b);
         ASSERT_LE(++n, m.entryCount);
      }
   }
   EXPECT_EQ(n, m.entryCount);
}

// Counting hash and equality for the text forms.
int g_hashCalls, g_equalCalls;
ZQUINT32 countingHash(const ZQUTF8CHAR* s) { g_hashCalls++; return rtxUTF8StrHash(s); }
ZQBOOL countingEqual(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) {
   g_equalCalls++;
   return rtxUTF8StrEqual(a, b);
}
// All keys of one length collide: chains long, equal hashes, unequal keys.
ZQUINT32 weakHash(const ZQUTF8CHAR* s) { return (ZQUINT32)strlen(S(s)); }

// Keys that outlive the maps that point at them.
std::vector<std::string> makeKeys(int n, const char* prefix = "key") {
   std::vector<std::string> keys;
   for (int i = 0; i < n; i++) keys.push_back(prefix + std::to_string(i));
   return keys;
}

} // namespace

TEST(HashMap, InitialSizesAndGrowth) {
   Ctxt ctxt;
   struct { ZQUINT32 initSize, length, limit, index; } sizes[] = {
      { 0, 53, 35, 0 }, { 52, 53, 35, 0 }, { 53, 97, 64, 1 }, { 96, 97, 64, 1 },
      { 97, 193, 126, 2 }, { 1000, 1543, 1003, 5 },
      // Beyond the table: the smallest size, growing from there.
      { 1610612741u, 53, 35, 0 }, { 0xFFFFFFFFu, 53, 35, 0 },
   };
   for (const auto& s : sizes) {
      ZQRTHashMapStr2Int m;
      ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, s.initSize, rtxUTF8StrHash, rtxUTF8StrEqual), 0);
      EXPECT_EQ(m.tableLength, s.length) << s.initSize;
      EXPECT_EQ(m.loadLimit, s.limit) << s.initSize;
      EXPECT_EQ(m.primeIndex, s.index) << s.initSize;
      EXPECT_EQ(m.entryCount, 0u);
      rtxHashMapStr2IntFree(&ctxt, &m);
   }
   EXPECT_EQ(rtxHashMapStr2IntInit(&ctxt, nullptr, 0, rtxUTF8StrHash, rtxUTF8StrEqual),
             RTXERR_NULL_POINTER);

   // Growth happens on the entry that would pass the limit, and only the
   // bucket array changes: no hash function call, the same entry records.
   std::vector<std::string> keys = makeKeys(300);
   ZQRTHashMapStr2Int m;
   ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, 0, countingHash, rtxUTF8StrEqual), 0);
   g_hashCalls = 0;
   std::map<ZQUINT32, std::pair<ZQUINT32, ZQUINT32>> grownAt;  // count -> length, limit
   ZQUINT32 lastLen = m.tableLength;
   for (int i = 0; i < 300; i++) {
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(keys[i].c_str()), i), 0);
      if (m.tableLength != lastLen) grownAt[m.entryCount] = { m.tableLength, m.loadLimit };
      lastLen = m.tableLength;
   }
   EXPECT_EQ(g_hashCalls, 300);
   std::map<ZQUINT32, std::pair<ZQUINT32, ZQUINT32>> want = {
      { 36, { 97, 64 } }, { 65, { 193, 126 } }, { 127, { 389, 253 } }, { 254, { 769, 500 } } };
   EXPECT_EQ(grownAt, want);
   checkInvariants(m, rtxUTF8StrHash);
   for (int i = 0; i < 300; i++) {
      ZQINT32 v = -1;
      ASSERT_TRUE(rtxHashMapStr2IntSearch(&m, U(keys[i].c_str()), &v));
      EXPECT_EQ(v, i);
   }
   rtxHashMapStr2IntFree(&ctxt, &m);
}

TEST(HashMap, AtTheLastSizeTheTableStays) {
   // A map at the last position of the table takes entries beyond its
   // load limit into longer chains.  Set up at 53 buckets and marked as
   // last, since the real last size would need gigabytes.
   Ctxt ctxt;
   ZQRTHashMap m;
   ASSERT_EQ(rtxHashMapInit(&ctxt, &m, 0, [](const void* k) { return (ZQUINT32)(uintptr_t)k; },
                            [](const void* a, const void* b) -> ZQBOOL { return a == b; }), 0);
   m.primeIndex = 25;
   for (uintptr_t i = 1; i <= 200; i++)
      ASSERT_EQ(rtxHashMapInsert(&ctxt, &m, (void*)i, (void*)(i * 3)), 0);
   EXPECT_EQ(m.tableLength, 53u);
   EXPECT_EQ(m.entryCount, 200u);
   for (uintptr_t i = 1; i <= 200; i++) {
      void* v = nullptr;
      ASSERT_TRUE(rtxHashMapSearch(&m, (void*)i, &v));
      EXPECT_EQ(v, (void*)(i * 3));
   }
   rtxHashMapFree(&ctxt, &m);
}

TEST(HashMap, DuplicatesPutSearchRemove) {
   Ctxt ctxt;
   ZQRTHashMapStr2Int m;
   ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, 0, rtxUTF8StrHash, rtxUTF8StrEqual), 0);
   // Keys equal by content, at different addresses.
   char a1[] = "alpha", a2[] = "alpha", a3[] = "alpha";
   ZQINT32 v = 0;

   ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(a1), 1), 0);
   ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(a2), 2), 0);
   ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U("beta"), 3), 0);
   EXPECT_EQ(m.entryCount, 3u);
   EXPECT_TRUE(rtxHashMapStr2IntSearch(&m, U(a3), &v));
   EXPECT_EQ(v, 2);   // the later entry shadows the earlier

   // Put replaces the value of the shadowing entry and keeps its key.
   ASSERT_EQ(rtxHashMapStr2IntPut(&ctxt, &m, U(a3), 20), 0);
   EXPECT_EQ(m.entryCount, 3u);
   EXPECT_TRUE(rtxHashMapStr2IntSearch(&m, U("alpha"), &v));
   EXPECT_EQ(v, 20);
   const ZQRTHashMapStr2IntEntry* e = nullptr;
   for (ZQUINT32 b = 0; b < m.tableLength; b++)
      for (auto* p = m.buckets[b]; p != nullptr; p = p->next)
         if (p->value == 20) e = p;
   ASSERT_NE(e, nullptr);
   EXPECT_EQ(e->key, U(a2));
   // Put of a new key adds it.
   ASSERT_EQ(rtxHashMapStr2IntPut(&ctxt, &m, U("gamma"), 4), 0);
   EXPECT_EQ(m.entryCount, 4u);

   // Null value locations: the answer stands, nothing is written.
   EXPECT_TRUE(rtxHashMapStr2IntSearch(&m, U("beta"), nullptr));
   EXPECT_FALSE(rtxHashMapStr2IntSearch(&m, U("delta"), nullptr));
   EXPECT_TRUE(rtxHashMapStr2IntRemove(&ctxt, &m, U("gamma"), nullptr));
   EXPECT_FALSE(rtxHashMapStr2IntSearch(&m, U("gamma"), &v));

   // An absent key: false, the location and the map untouched.
   v = 77;
   EXPECT_FALSE(rtxHashMapStr2IntRemove(&ctxt, &m, U("delta"), &v));
   EXPECT_EQ(v, 77);
   EXPECT_EQ(m.entryCount, 3u);

   // Removing uncovers the older duplicate, then the key is gone.
   EXPECT_TRUE(rtxHashMapStr2IntRemove(&ctxt, &m, U("alpha"), &v));
   EXPECT_EQ(v, 20);
   EXPECT_TRUE(rtxHashMapStr2IntSearch(&m, U("alpha"), &v));
   EXPECT_EQ(v, 1);
   EXPECT_TRUE(rtxHashMapStr2IntRemove(&ctxt, &m, U("alpha"), &v));
   EXPECT_EQ(v, 1);
   EXPECT_FALSE(rtxHashMapStr2IntSearch(&m, U("alpha"), &v));
   EXPECT_EQ(m.entryCount, 1u);
   checkInvariants(m, rtxUTF8StrHash);

   // Null maps.
   EXPECT_EQ(rtxHashMapStr2IntInsert(&ctxt, nullptr, U("x"), 1), RTXERR_NULL_POINTER);
   EXPECT_EQ(rtxHashMapStr2IntPut(&ctxt, nullptr, U("x"), 1), RTXERR_NULL_POINTER);
   EXPECT_FALSE(rtxHashMapStr2IntSearch(nullptr, U("x"), &v));
   EXPECT_FALSE(rtxHashMapStr2IntRemove(&ctxt, nullptr, U("x"), &v));
   EXPECT_EQ(rtxHashMapStr2IntCopy(&ctxt, nullptr), nullptr);
   rtxHashMapStr2IntFree(&ctxt, nullptr);

   // Free leaves an empty map that can be filled again.
   rtxHashMapStr2IntFree(&ctxt, &m);
   EXPECT_EQ(m.entryCount, 0u);
   EXPECT_FALSE(rtxHashMapStr2IntSearch(&m, U("beta"), &v));
   ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U("beta"), 5), 0);
   EXPECT_TRUE(rtxHashMapStr2IntSearch(&m, U("beta"), &v));
   EXPECT_EQ(v, 5);
   rtxHashMapStr2IntFree(&ctxt, &m);
}

TEST(HashMap, StoredHashIsTestedBeforeEquality) {
   Ctxt ctxt;
   std::vector<std::string> keys = makeKeys(1000);
   ZQRTHashMapStr2Int m;
   ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, 0, rtxUTF8StrHash, countingEqual), 0);
   for (int i = 0; i < 1000; i++) rtxHashMapStr2IntInsert(&ctxt, &m, U(keys[i].c_str()), i);
   g_equalCalls = 0;
   for (int i = 0; i < 1000; i++) {
      std::string absent = "nokey" + std::to_string(i);
      EXPECT_FALSE(rtxHashMapStr2IntSearch(&m, U(absent.c_str()), nullptr));
   }
   EXPECT_EQ(g_equalCalls, 0);   // no 32-bit hash of these keys collides
   for (int i = 0; i < 1000; i++)
      EXPECT_TRUE(rtxHashMapStr2IntSearch(&m, U(keys[i].c_str()), nullptr));
   EXPECT_EQ(g_equalCalls, 1000);
   rtxHashMapStr2IntFree(&ctxt, &m);

   // With a hash that collides, equality decides.
   ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, 0, weakHash, rtxUTF8StrEqual), 0);
   for (int i = 0; i < 1000; i++) rtxHashMapStr2IntInsert(&ctxt, &m, U(keys[i].c_str()), i);
   for (int i = 0; i < 1000; i += 37) {
      ZQINT32 v = -1;
      ASSERT_TRUE(rtxHashMapStr2IntSearch(&m, U(keys[i].c_str()), &v));
      EXPECT_EQ(v, i);
   }
   EXPECT_FALSE(rtxHashMapStr2IntSearch(&m, U("key1000"), nullptr));
   checkInvariants(m, weakHash);
   rtxHashMapStr2IntFree(&ctxt, &m);
}

// The bucket of a hash is computed without a division; it must be the
// remainder itself for every table size, at the ends of the hash range and
// around multiples of the prime, and for a record whose prime index does not
// match its length.
TEST(HashMap, BucketIsTheRemainderForEveryTablePrime) {
   std::mt19937 rng(7);
   for (ZQUINT32 i = 0; i < kRtxiHashPrimeCount; i++) {
      const ZQUINT32 p = kRtxiHashPrimes[i];
      std::vector<ZQUINT32> hashes = { 0u, 1u, p - 1, p, p + 1, 0x7FFFFFFFu, 0x80000000u,
                                       0xFFFFFFFEu, 0xFFFFFFFFu };
      for (ZQUINT32 top = 0xFFFFFFFFu / p * p, k = 0; k < 3; k++)
         for (ZQUINT32 d : { 0u, 1u, p - 1 }) hashes.push_back(top - k * p + d);
      for (int r = 0; r < 20000; r++) hashes.push_back((ZQUINT32)rng());
      for (ZQUINT32 h : hashes) {
         ASSERT_EQ(rtxiHashBucket(h, i, p), h % p) << "prime " << p << " hash " << h;
         ASSERT_EQ(rtxiHashBucket(h, i + 1, p), h % p) << "prime " << p << " hash " << h;
         ASSERT_EQ(rtxiHashBucket(h, i + 32, p), h % p) << "prime " << p << " hash " << h;
         ASSERT_EQ(rtxiHashBucket(h, i, 1000u), h % 1000u) << "hash " << h;
      }
   }
}

// Maps on the library's own text hash and equality behave exactly as maps
// on any other functions with the same results, null keys included: a null
// text hashes as 5381 and equals nothing, not even another null.
TEST(HashMap, LibraryTextFunctionsActAsAnyOthers) {
   Ctxt ctxt;
   auto hash = [](const ZQUTF8CHAR* s) { return rtxUTF8StrHash(s); };
   auto equal = [](const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) { return rtxUTF8StrEqual(a, b); };
   ZQRTHashMapStr2Int own, other;
   ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &own, 0, rtxUTF8StrHash, rtxUTF8StrEqual), 0);
   ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &other, 0, hash, equal), 0);
   for (ZQRTHashMapStr2Int* m : { &own, &other }) {
      SCOPED_TRACE(m == &own ? "library functions" : "wrappers");
      ZQINT32 v = -1;
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, m, nullptr, 1), 0);
      ASSERT_EQ(rtxHashMapStr2IntPut(&ctxt, m, nullptr, 2), 0);   // no match: a second entry
      EXPECT_EQ(m->entryCount, 2u);
      EXPECT_FALSE(rtxHashMapStr2IntSearch(m, nullptr, &v));
      EXPECT_FALSE(rtxHashMapStr2IntRemove(&ctxt, m, nullptr, &v));
      EXPECT_EQ(v, -1);
      ZQRTHashMapStr2IntEntry* e = m->buckets[refMix(5381) % m->tableLength];
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->key, nullptr);
      EXPECT_EQ(e->hash, refMix(5381));
      // The empty text is a key like any other, apart from null.
      EXPECT_FALSE(rtxHashMapStr2IntSearch(m, U(""), &v));
      ASSERT_EQ(rtxHashMapStr2IntPut(&ctxt, m, U(""), 3), 0);
      EXPECT_TRUE(rtxHashMapStr2IntSearch(m, U(""), &v));
      EXPECT_EQ(v, 3);
      std::string copy = "alpha";
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, m, U("alpha"), 4), 0);
      EXPECT_TRUE(rtxHashMapStr2IntSearch(m, U(copy.c_str()), &v));
      EXPECT_EQ(v, 4);
      EXPECT_FALSE(rtxHashMapStr2IntSearch(m, U("alph"), &v));
      EXPECT_EQ(m->entryCount, 4u);
      checkInvariants(*m, rtxUTF8StrHash);
      rtxHashMapStr2IntFree(&ctxt, m);
   }
}

// One bucket holding entries of three different hashes, and two unequal
// keys of one hash: a key is found at any place of its chain, a key of a
// matching hash but unequal text is passed over, and the first match in
// chain order wins, for Search, Put and Remove.  The hash of a key is the
// number before its ':'.
ZQUINT32 numberHash(const ZQUTF8CHAR* s) { return (ZQUINT32)strtoul(S(s), nullptr, 10); }

TEST(HashMap, ChainsOfSeveralHashesAndCollisions) {
   std::vector<ZQUINT32> raw;   // three hashes of bucket b in a 53-bucket table
   const ZQUINT32 b = refMix(1) % 53;
   for (ZQUINT32 r = 1; raw.size() < 3; r++) {
      bool fresh = true;
      for (ZQUINT32 q : raw) fresh = fresh && refMix(q) != refMix(r);
      if (refMix(r) % 53 == b && fresh) raw.push_back(r);
   }
   auto key = [&](int which, const char* tail) {
      return std::to_string(raw[which]) + ":" + tail;
   };
   const std::string a1 = key(0, "1"), a2 = key(0, "2"), b1 = key(1, "1"), c1 = key(2, "1");
   for (auto equal : { rtxUTF8StrEqual, countingEqual }) {
      SCOPED_TRACE(equal == rtxUTF8StrEqual ? "text equality" : "other equality");
      Ctxt ctxt;
      ZQRTHashMapStr2Int m;
      ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, 0, numberHash, equal), 0);
      // Chain order is newest first: a2, b1, c1.
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(c1.c_str()), 3), 0);
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(b1.c_str()), 2), 0);
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(a2.c_str()), 1), 0);
      ASSERT_EQ(m.tableLength, 53u);
      auto valueOf = [&](const std::string& k) {
         ZQINT32 v = -1;
         return rtxHashMapStr2IntSearch(&m, U(k.c_str()), &v) ? v : -1;
      };
      EXPECT_EQ(valueOf(a2), 1);
      EXPECT_EQ(valueOf(b1), 2);
      EXPECT_EQ(valueOf(c1), 3);
      // Hash of the first, second and third place, texts of none.
      EXPECT_EQ(valueOf(a1), -1);
      EXPECT_EQ(valueOf(key(1, "9")), -1);
      EXPECT_EQ(valueOf(key(2, "9")), -1);
      // a1 before a2: the first of the hash is now the wrong text.
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(a1.c_str()), 4), 0);
      EXPECT_EQ(valueOf(a2), 1);
      EXPECT_EQ(valueOf(a1), 4);
      // b1 first, then a1, a2 (one hash, unequal texts), c1.
      ASSERT_EQ(rtxHashMapStr2IntRemove(&ctxt, &m, U(b1.c_str()), nullptr), TRUE);
      ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(b1.c_str()), 5), 0);
      EXPECT_EQ(valueOf(a2), 1);
      EXPECT_EQ(valueOf(c1), 3);
      ASSERT_EQ(rtxHashMapStr2IntPut(&ctxt, &m, U(a2.c_str()), 6), 0);
      EXPECT_EQ(m.entryCount, 4u);
      ZQINT32 v = -1;
      ASSERT_EQ(rtxHashMapStr2IntRemove(&ctxt, &m, U(a2.c_str()), &v), TRUE);
      EXPECT_EQ(v, 6);
      EXPECT_EQ(valueOf(a2), -1);
      // What is left, in chain order.
      std::vector<std::string> chain;
      for (auto* e = m.buckets[b]; e != nullptr; e = e->next) chain.push_back(S(e->key));
      EXPECT_EQ(chain, (std::vector<std::string>{ b1, a1, c1 }));
      checkInvariants(m, numberHash);
      rtxHashMapStr2IntFree(&ctxt, &m);
   }
}

TEST(HashMap, TypedFormsKeepTheirValues) {
   Ctxt ctxt;
   ZQRTHashMapStr2UInt* u = rtxNewHashMapStr2UInt(&ctxt, 10, rtxUTF8StrHash, rtxUTF8StrEqual);
   ASSERT_NE(u, nullptr);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, u));
   ASSERT_EQ(rtxHashMapStr2UIntInsert(&ctxt, u, U("max"), 0xFFFFFFFFu), 0);
   ASSERT_EQ(rtxHashMapStr2UIntPut(&ctxt, u, U("big"), 0x80000000u), 0);
   ZQUINT32 uv = 0;
   EXPECT_TRUE(rtxHashMapStr2UIntSearch(u, U("max"), &uv));
   EXPECT_EQ(uv, 0xFFFFFFFFu);
   EXPECT_TRUE(rtxHashMapStr2UIntRemove(&ctxt, u, U("big"), &uv));
   EXPECT_EQ(uv, 0x80000000u);
   ZQRTHashMapStr2UInt* uc = rtxHashMapStr2UIntCopy(&ctxt, u);
   ASSERT_NE(uc, nullptr);
   EXPECT_TRUE(rtxHashMapStr2UIntSearch(uc, U("max"), &uv));
   rtxHashMapStr2UIntFree(&ctxt, uc);
   rtxHashMapStr2UIntFree(&ctxt, u);

   ZQRTHashMapStr2Int* s = rtxNewHashMapStr2Int(&ctxt, 0, rtxUTF8StrHash, rtxUTF8StrEqual);
   ASSERT_NE(s, nullptr);
   ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, s, U("min"), INT32_MIN), 0);
   ZQINT32 sv = 0;
   EXPECT_TRUE(rtxHashMapStr2IntSearch(s, U("min"), &sv));
   EXPECT_EQ(sv, INT32_MIN);
   rtxHashMapStr2IntFree(&ctxt, s);

   // The pointer form stores both pointers as given (a null value too).
   int k1, k2, v1;
   ZQRTHashMap* p = rtxNewHashMap(&ctxt, 0, [](const void* k) { return (ZQUINT32)(uintptr_t)k; },
                                  [](const void* a, const void* b) -> ZQBOOL { return a == b; });
   ASSERT_NE(p, nullptr);
   ASSERT_EQ(rtxHashMapInsert(&ctxt, p, &k1, &v1), 0);
   ASSERT_EQ(rtxHashMapInsert(&ctxt, p, &k2, nullptr), 0);
   void* pv = &k1;
   EXPECT_TRUE(rtxHashMapSearch(p, &k2, &pv));
   EXPECT_EQ(pv, nullptr);
   EXPECT_TRUE(rtxHashMapSearch(p, &k1, &pv));
   EXPECT_EQ(pv, &v1);
   rtxHashMapFree(&ctxt, p);
}

TEST(HashMap, CopyKeepsShadowingAndIsIndependent) {
   Ctxt ctxt;
   std::vector<std::string> keys = makeKeys(50);
   ZQRTHashMapStr2Int m;
   ASSERT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, 0, rtxUTF8StrHash, rtxUTF8StrEqual), 0);
   // Three entries per key, the newest valued highest; 150 entries grew the
   // table three times, which keeps the order of equal keys too.
   for (int round = 0; round < 3; round++)
      for (int i = 0; i < 50; i++)
         ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, &m, U(keys[i].c_str()), i * 10 + round), 0);
   EXPECT_EQ(m.tableLength, 389u);
   ZQRTHashMapStr2Int* c = rtxHashMapStr2IntCopy(&ctxt, &m);
   ASSERT_NE(c, nullptr);
   EXPECT_EQ(c->tableLength, m.tableLength);
   EXPECT_EQ(c->loadLimit, m.loadLimit);
   EXPECT_EQ(c->primeIndex, m.primeIndex);
   EXPECT_EQ(c->entryCount, 150u);
   EXPECT_NE(c->buckets, m.buckets);
   checkInvariants(*c, rtxUTF8StrHash);
   for (int i = 0; i < 50; i++) {
      // Both maps give up their entries for a key newest first.
      for (int round = 2; round >= 0; round--) {
         ZQINT32 vm = -1, vc = -1;
         ASSERT_TRUE(rtxHashMapStr2IntRemove(&ctxt, c, U(keys[i].c_str()), &vc));
         EXPECT_EQ(vc, i * 10 + round);
         if (i % 2 == 0) {   // the source of every other key stays whole
            ASSERT_TRUE(rtxHashMapStr2IntRemove(&ctxt, &m, U(keys[i].c_str()), &vm));
            EXPECT_EQ(vm, i * 10 + round);
         }
      }
   }
   EXPECT_EQ(c->entryCount, 0u);
   EXPECT_EQ(m.entryCount, 75u);
   ZQINT32 v;
   EXPECT_TRUE(rtxHashMapStr2IntSearch(&m, U("key1"), &v));
   EXPECT_EQ(v, 12);
   rtxHashMapStr2IntFree(&ctxt, c);
   rtxHashMapStr2IntFree(&ctxt, &m);
}

TEST(HashMap, SortRunsFromGreatestToSmallest) {
   Ctxt ctxt;
   auto cmp = [](const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) { return strcmp(S(a), S(b)); };
   auto sorted = [&](std::vector<const char*> in) {
      ZQRTHashMapStr2Int m;
      EXPECT_EQ(rtxHashMapStr2IntInit(&ctxt, &m, 0, rtxUTF8StrHash, rtxUTF8StrEqual), 0);
      for (size_t i = 0; i < in.size(); i++)
         rtxHashMapStr2IntInsert(&ctxt, &m, U(in[i]), (ZQINT32)i);
      ZQRTDList list;
      rtxDListInit(&list);
      EXPECT_EQ(rtxHashMapStr2IntSort(&ctxt, &m, &list, cmp), 0);
      std::vector<std::string> out;
      for (ZQRTDListNode* n = list.head; n != nullptr; n = n->next) {
         auto* e = static_cast<ZQRTHashMapStr2IntEntry*>(n->data);
         out.push_back(std::string(S(e->key)) + "=" + std::to_string(e->value));
      }
      rtxDListFreeNodes(&ctxt, &list);
      rtxHashMapStr2IntFree(&ctxt, &m);
      return out;
   };
   using V = std::vector<std::string>;
   EXPECT_EQ(sorted({ "b", "a", "c" }), (V{ "c=2", "b=0", "a=1" }));
   EXPECT_EQ(sorted({}), V{});
   std::vector<std::string> many = makeKeys(100, "");
   std::vector<const char*> in;
   for (const std::string& k : many) in.push_back(k.c_str());
   V out = sorted(in);
   ASSERT_EQ(out.size(), 100u);
   for (size_t i = 1; i < out.size(); i++)
      EXPECT_GT(out[i - 1].substr(0, out[i - 1].find('=')), out[i].substr(0, out[i].find('=')));
   // Equal keys are all listed, side by side.
   V dup = sorted({ "x", "y", "x" });
   ASSERT_EQ(dup.size(), 3u);
   EXPECT_EQ(dup[0], "y=1");
   EXPECT_EQ(dup[1].substr(0, 2), "x=");
   EXPECT_EQ(dup[2].substr(0, 2), "x=");
   EXPECT_NE(dup[1], dup[2]);
}

TEST(HashMap, RandomAgainstUnorderedMultimap) {
   // The model keeps each entry with the sequence number of its insert; the
   // map's answer for a key is the entry inserted last.
   struct Val { ZQINT32 value; long seq; };
   for (auto hash : { rtxUTF8StrHash, weakHash }) {
      const unsigned seed = 20261223u;
      SCOPED_TRACE("seed " + std::to_string(seed) +
                   (hash == weakHash ? ", colliding hash" : ", text hash"));
      std::mt19937 rng(seed);
      std::vector<std::string> keys = makeKeys(hash == weakHash ? 300 : 3000, "k");
      std::unordered_multimap<std::string, Val> model;
      auto newest = [&](const std::string& k) {
         auto range = model.equal_range(k);
         auto best = model.end();
         for (auto it = range.first; it != range.second; ++it)
            if (best == model.end() || it->second.seq > best->second.seq) best = it;
         return best;
      };
      Ctxt ctxt;
      ZQRTHashMapStr2Int* m = rtxNewHashMapStr2Int(&ctxt, 0, hash, rtxUTF8StrEqual);
      ASSERT_NE(m, nullptr);
      long seq = 0;
      for (int step = 0; step < 20000; step++) {
         const std::string& k = keys[rng() % keys.size()];
         ZQINT32 value = (ZQINT32)rng();
         unsigned op = rng() % 100;
         if (op < 35) {
            ASSERT_EQ(rtxHashMapStr2IntInsert(&ctxt, m, U(k.c_str()), value), 0);
            model.insert({ k, { value, seq++ } });
         } else if (op < 50) {
            ASSERT_EQ(rtxHashMapStr2IntPut(&ctxt, m, U(k.c_str()), value), 0);
            auto it = newest(k);
            if (it != model.end()) it->second.value = value;
            else model.insert({ k, { value, seq++ } });
         } else if (op < 75) {
            ZQINT32 got = 0;
            auto it = newest(k);
            ASSERT_EQ(rtxHashMapStr2IntSearch(m, U(k.c_str()), &got) != 0, it != model.end())
               << "step " << step;
            if (it != model.end()) {
               ASSERT_EQ(got, it->second.value) << "step " << step;
            }
         } else if (op < 99) {
            ZQINT32 got = 0;
            auto it = newest(k);
            ASSERT_EQ(rtxHashMapStr2IntRemove(&ctxt, m, U(k.c_str()), &got) != 0,
                      it != model.end()) << "step " << step;
            if (it != model.end()) {
               ASSERT_EQ(got, it->second.value) << "step " << step;
               model.erase(it);
            }
         } else {
            // Carry on with a copy; the old map is freed.
            ZQRTHashMapStr2Int* c = rtxHashMapStr2IntCopy(&ctxt, m);
            ASSERT_NE(c, nullptr);
            rtxHashMapStr2IntFree(&ctxt, m);
            rtxMemFreePtr(&ctxt, m);
            m = c;
         }
         ASSERT_EQ(m->entryCount, model.size()) << "step " << step;
         ASSERT_LE(m->entryCount, m->loadLimit);
      }
      EXPECT_GE(m->tableLength, 1543u);
      checkInvariants(*m, hash);
      rtxHashMapStr2IntFree(&ctxt, m);
   }
}

TEST(HashMap, AllocationFailureAtEveryStep) {
   // Every heap allocation is its own system allocation here, so the k-th
   // allocation call of the script can be made to fail, for every k.  After
   // each step the map must hold what the model holds; at the end nothing
   // may be left allocated.
   std::vector<std::string> keys = makeKeys(40);
   // Runs the script with the failAt-th allocation failing (0: none) and
   // returns the number of allocation calls it made.
   auto script = [&](long failAt) -> long {
      SCOPED_TRACE("failing allocation " + std::to_string(failAt));
      failAllocReset();
      ZQCTXT ctxt;
      EXPECT_EQ(rtxInitContextExt(&ctxt, failAllocMalloc, failAllocRealloc, failAllocFree), 0);
      rtxMemHeapSetFlags(&ctxt, RTMH_USESYSALLOC);
      const long ctxBlocks = failAllocOutstanding();
      failAllocReset(failAt);

      std::map<std::string, ZQINT32> model;
      ZQRTHashMapStr2Int m;
      auto same = [&](const ZQRTHashMapStr2Int& map) {
         EXPECT_EQ(map.entryCount, model.size());
         for (const std::string& k : keys) {
            ZQINT32 v = 0;
            bool found = rtxHashMapStr2IntSearch(&map, U(k.c_str()), &v) != 0;
            auto it = model.find(k);
            EXPECT_EQ(found, it != model.end()) << k;
            if (found && it != model.end()) {
               EXPECT_EQ(v, it->second) << k;
            }
         }
      };
      int st = rtxHashMapStr2IntInit(&ctxt, &m, 0, rtxUTF8StrHash, rtxUTF8StrEqual);
      EXPECT_TRUE(st == 0 || st == RTXERR_NO_MEMORY);
      same(m);
      // 40 entries: the 36th grows the table.
      for (int i = 0; i < 40; i++) {
         st = rtxHashMapStr2IntInsert(&ctxt, &m, U(keys[i].c_str()), i);
         EXPECT_TRUE(st == 0 || st == RTXERR_NO_MEMORY);
         if (st == 0) model[keys[i]] = i;
         same(m);
      }
      for (int i = 0; i < 40; i += 3) {
         st = rtxHashMapStr2IntPut(&ctxt, &m, U(keys[i].c_str()), -i);
         EXPECT_TRUE(st == 0 || st == RTXERR_NO_MEMORY);
         if (st == 0) model[keys[i]] = -i;
         same(m);
      }
      ZQRTHashMapStr2Int* c = rtxHashMapStr2IntCopy(&ctxt, &m);
      if (c != nullptr) {
         same(*c);
         rtxHashMapStr2IntFree(&ctxt, c);
         rtxMemFreePtr(&ctxt, c);
      }
      same(m);
      ZQRTDList list;
      rtxDListInit(&list);
      st = rtxHashMapStr2IntSort(&ctxt, &m, &list, [](const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) {
         return strcmp(S(a), S(b));
      });
      EXPECT_TRUE(st == 0 ? list.count == m.entryCount : st == RTXERR_NO_MEMORY);
      rtxDListFreeNodes(&ctxt, &list);
      for (int i = 0; i < 40; i += 2) {
         bool removed = rtxHashMapStr2IntRemove(&ctxt, &m, U(keys[i].c_str()), nullptr) != 0;
         EXPECT_EQ(removed, model.erase(keys[i]) == 1);
         same(m);
      }
      rtxHashMapStr2IntFree(&ctxt, &m);
      EXPECT_EQ(failAllocOutstanding(), 0);
      long calls = failAllocCalls();
      EXPECT_EQ(failAllocFailed(), failAt > 0);
      rtxFreeContext(&ctxt);
      EXPECT_EQ(failAllocOutstanding(), -ctxBlocks);
      return calls;
   };
   const long calls = script(0);
   EXPECT_GT(calls, 40);
   for (long failAt = 1; failAt <= calls && !HasFailure(); failAt++) script(failAt);
}

TEST(HashMap, OneContextAcrossMessages) {
   // A decoder's pattern: per message, a map of element names on the heap,
   // sorted for output, then the heap is reset for the next message.
   Ctxt ctxt;
   auto cmp = [](const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) { return strcmp(S(a), S(b)); };
   for (int msg = 0; msg < 5; msg++) {
      std::vector<std::string> names = makeKeys(40 + msg * 30, ("m" + std::to_string(msg) + "/").c_str());
      ZQRTHashMapStr2UInt* m = rtxNewHashMapStr2UInt(&ctxt, 0, rtxUTF8StrHash, rtxUTF8StrEqual);
      ASSERT_NE(m, nullptr);
      for (size_t i = 0; i < names.size(); i++) {
         ASSERT_EQ(rtxHashMapStr2UIntPut(&ctxt, m, U(names[i].c_str()), (ZQUINT32)i), 0);
         ASSERT_EQ(rtxHashMapStr2UIntPut(&ctxt, m, U(names[i].c_str()), (ZQUINT32)i + 1), 0);
      }
      EXPECT_EQ(m->entryCount, names.size());
      ZQRTDList sorted;
      rtxDListInit(&sorted);
      ASSERT_EQ(rtxHashMapStr2UIntSort(&ctxt, m, &sorted, cmp), 0);
      ASSERT_EQ(sorted.count, names.size());
      const char* prev = nullptr;
      for (ZQRTDListNode* n = sorted.head; n != nullptr; n = n->next) {
         auto* e = static_cast<ZQRTHashMapStr2UIntEntry*>(n->data);
         if (prev != nullptr) {
            EXPECT_GT(strcmp(prev, S(e->key)), 0);
         }
         prev = S(e->key);
      }
      // A key of an earlier message is not found in this one's map.
      ZQUINT32 v = 0;
      EXPECT_EQ(rtxHashMapStr2UIntSearch(m, U("m0/1"), &v), msg == 0 ? TRUE : FALSE);
      if (msg == 0) {
         EXPECT_EQ(v, 2u);
      }
      rtxMemReset(&ctxt);
   }
}

TEST(HashMap, ContextsOnThreads) {
   // Separate contexts share nothing: each thread runs its own map.
   std::vector<std::thread> threads;
   std::vector<int> failures(4, 0);
   for (int t = 0; t < 4; t++) {
      threads.emplace_back([t, &failures] {
         ZQCTXT ctxt;
         if (rtxInitContext(&ctxt) != 0) { failures[t]++; return; }
         std::vector<std::string> keys = makeKeys(2000, ("t" + std::to_string(t)).c_str());
         ZQRTHashMapStr2Int m;
         rtxHashMapStr2IntInit(&ctxt, &m, 0, rtxUTF8StrHash, rtxUTF8StrEqual);
         for (int round = 0; round < 3; round++) {
            for (int i = 0; i < 2000; i++)
               failures[t] += rtxHashMapStr2IntInsert(&ctxt, &m, U(keys[i].c_str()), i) != 0;
            for (int i = 0; i < 2000; i++) {
               ZQINT32 v = -1;
               failures[t] += !rtxHashMapStr2IntRemove(&ctxt, &m, U(keys[i].c_str()), &v) || v != i;
            }
         }
         failures[t] += m.entryCount != 0;
         rtxHashMapStr2IntFree(&ctxt, &m);
         rtxFreeContext(&ctxt);
      });
   }
   for (std::thread& th : threads) th.join();
   EXPECT_EQ(failures, std::vector<int>(4, 0));
}
