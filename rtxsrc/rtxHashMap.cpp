// rtxHashMap.cpp - the separate-chaining hash map behind all three typed
// forms.  The algorithm is written once, as templates over the form's map
// record; each exported function is a one-line instance.
//
// Invariants: buckets is null (nothing allocated yet, entryCount 0) or
// holds tableLength chain heads; every entry sits in the chain of bucket
// (hash mod tableLength), and entryCount counts the entries of all chains.
// Entries with equal keys have equal hashes and so share a chain, where
// the most recently added comes first; growth and copy keep that order.
#include "rtxHashMap.h"
#include "rtxDList.h"
#include "rtxHashMapPriv.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"
#include "rtxUTF8Priv.h"

#include <stdint.h>
#include <type_traits>

namespace {

#if defined(__GNUC__)
#  define RTX_INLINE_ALWAYS inline __attribute__((always_inline))
#  define RTX_NOINLINE __attribute__((noinline))
#else
#  define RTX_INLINE_ALWAYS inline
#  define RTX_NOINLINE
#endif

constexpr const ZQUINT32* kPrimes = kRtxiHashPrimes;
constexpr ZQUINT32 kPrimeCount = kRtxiHashPrimeCount;

// ceil(n * 0.65).  n * 0.65 is never within 0.05 of an integer for the
// table's primes, so the integer form gives what the double product does.
constexpr ZQUINT32 loadLimitOf(ZQUINT32 n) {
   return (ZQUINT32)(((ZQUINT64)n * 65u + 99u) / 100u);
}
static_assert(loadLimitOf(53) == 35 && loadLimitOf(97) == 64, "load limits");

// Spreads the caller's hash over all bits, so that a weak hash function
// still fills the buckets of a prime-sized table evenly.
inline ZQUINT32 mixHash(ZQUINT32 h) {
   h += ~(h << 9);
   h ^= (h >> 14) | (h << 18);
   h += h << 4;
   h ^= (h >> 10) | (h << 22);
   return h;
}

inline ZQUINT32 bucketOf(ZQUINT32 h, ZQUINT32 primeIndex, ZQUINT32 tableLength) {
   return rtxiHashBucket(h, primeIndex, tableLength);
}

// The caller's hash and equality.  A text map on the library's own text
// hash and equality runs their bodies in line: same results, no calls but
// the text comparison.
template <class Func> inline bool isTextHash(Func) { return false; }
inline bool isTextHash(ZQUINT32 (*f)(const ZQUTF8CHAR*)) { return f == rtxUTF8StrHash; }
template <class KeyArg> inline ZQUINT32 textHash(KeyArg) { return 0; }
inline ZQUINT32 textHash(const ZQUTF8CHAR* key) { return rtxiUTF8StrHash(key); }
template <class Func, class KeyArg> inline ZQUINT32 hashKey(Func f, KeyArg key) {
   return isTextHash(f) ? textHash(key) : f(key);
}
template <class Func> inline bool isTextEqual(Func) { return false; }
inline bool isTextEqual(ZQBOOL (*f)(const ZQUTF8CHAR*, const ZQUTF8CHAR*)) {
   return f == rtxUTF8StrEqual;
}
template <class KeyArg, class Key> inline bool textEqual(KeyArg, Key) { return false; }
inline bool textEqual(const ZQUTF8CHAR* a, const ZQUTF8CHAR* b) { return rtxiUTF8StrEqual(a, b); }

template <class Map>
using EntryOf = typename std::remove_pointer<
   typename std::remove_pointer<decltype(Map::buckets)>::type>::type;

// A zeroed array of n chain heads, or null (also when n heads would not fit
// in a size_t, as for the largest primes on a 32-bit host).
template <class Entry> Entry** newBuckets(ZQCTXT* pctxt, ZQUINT32 n) {
   if ((size_t)n > SIZE_MAX / sizeof(Entry*)) return nullptr;
   return static_cast<Entry**>(rtxMemAllocZ(pctxt, (size_t)n * sizeof(Entry*)));
}

template <class Map>
int initMap(ZQCTXT* pctxt, Map* m, ZQUINT32 initSize, decltype(Map::hashFunc) hashFunc,
            decltype(Map::equalsFunc) equalsFunc) {
   if (m == nullptr) return RTXERR_NULL_POINTER;
   ZQUINT32 i = 0;
   while (i < kPrimeCount && kPrimes[i] <= initSize) i++;
   if (i == kPrimeCount) i = 0;   // beyond the table: start small and grow
   m->tableLength = kPrimes[i];
   m->entryCount = 0;
   m->loadLimit = loadLimitOf(kPrimes[i]);
   m->primeIndex = i;
   m->hashFunc = hashFunc;
   m->equalsFunc = equalsFunc;
   m->buckets = newBuckets<EntryOf<Map>>(pctxt, m->tableLength);
   return m->buckets != nullptr ? 0 : RTXERR_NO_MEMORY;
}

template <class Map>
Map* newMap(ZQCTXT* pctxt, ZQUINT32 initSize, decltype(Map::hashFunc) hashFunc,
            decltype(Map::equalsFunc) equalsFunc) {
   Map* m = rtxMemAllocType(pctxt, Map);
   if (m == nullptr) return nullptr;
   if (initMap(pctxt, m, initSize, hashFunc, equalsFunc) != 0) {
      rtxMemFreePtr(pctxt, m);
      return nullptr;
   }
   return m;
}

// The first entry of key's chain whose stored hash is h and whose key
// equal(key, entry key) accepts, or null.
//
// Whether a bucket is empty, and whether a present key is first or second
// in its chain, go either way often enough that branches on them are
// mispredicted, and a mispredicted branch at the end of one lookup throws
// away the work already done on the next.  So the first two places are
// chosen by selects: an empty bucket or a chain's end reads as a stand-in
// entry whose hash is not h and that has no next, and the candidate is the
// first of the two with hash h.  Only then is there a branch, which for a
// present key is nearly always taken and for an absent one nearly never.
template <class Map, class KeyArg, class Equal>
RTX_INLINE_ALWAYS EntryOf<Map>* findEntryBy(const Map* m, KeyArg key, ZQUINT32 h, Equal equal) {
   using Entry = EntryOf<Map>;
   Entry none;
   none.hash = ~h;
   none.next = nullptr;
   Entry* stand = &none;
#if defined(__GNUC__)
   // Keeps the compiler from turning the stand-in back into branches (and,
   // by "reading" it here, keeps its fields written before any use).
   __asm__("" : "+r"(stand) : "m"(none));
#endif
   Entry* e = m->buckets[bucketOf(h, m->primeIndex, m->tableLength)];
   e = e != nullptr ? e : stand;
   Entry* second = e->next != nullptr ? e->next : stand;
   Entry* c = e->hash == h ? e : second;
   if (c->hash == h && equal(key, c->key)) return c;
   // Every entry up to c has been looked at.
   for (e = c->next; e != nullptr; e = e->next) {
      if (e->hash == h && equal(key, e->key)) return e;
   }
   return nullptr;
}

// The first entry matching key under the map's equality, or null.  In line
// in each caller: this is the whole of a lookup.  A map on the library's
// own text equality compares in line; its null text equals nothing.
template <class Map, class KeyArg>
RTX_INLINE_ALWAYS EntryOf<Map>* findEntry(const Map* m, KeyArg key, ZQUINT32 h) {
   using Key = decltype(m->buckets[0]->key);
   if (isTextEqual(m->equalsFunc)) {
      if (key == nullptr) return nullptr;
      return findEntryBy(m, key, h, [](KeyArg a, Key b) { return textEqual(a, b); });
   }
   return findEntryBy(m, key, h, [m](KeyArg a, Key b) { return m->equalsFunc(a, b) != 0; });
}

// Moves every entry into a table of the next prime.  At the last prime, or
// when the new array cannot be allocated, the old table stays.
template <class Map> void grow(ZQCTXT* pctxt, Map* m) {
   using Entry = EntryOf<Map>;
   if (m->primeIndex + 1 >= kPrimeCount) return;
   ZQUINT32 newIndex = m->primeIndex + 1, newLen = kPrimes[newIndex];
   Entry** nb = newBuckets<Entry>(pctxt, newLen);
   if (nb == nullptr) return;
   for (ZQUINT32 b = 0; b < m->tableLength; b++) {
      // Reverse the chain, then push each entry onto its new chain's head:
      // entries that meet again in one chain keep their old order.
      Entry* rev = nullptr;
      for (Entry* e = m->buckets[b]; e != nullptr;) {
         Entry* next = e->next;
         e->next = rev;
         rev = e;
         e = next;
      }
      while (rev != nullptr) {
         Entry* next = rev->next;
         Entry** head = &nb[bucketOf(rev->hash, newIndex, newLen)];
         rev->next = *head;
         *head = rev;
         rev = next;
      }
   }
   rtxMemFreePtr(pctxt, m->buckets);
   m->buckets = nb;
   m->tableLength = newLen;
   m->primeIndex = newIndex;
   m->loadLimit = loadLimitOf(newLen);
}

template <class Map, class Key, class Value>
int addEntry(ZQCTXT* pctxt, Map* m, Key key, Value value, ZQUINT32 h) {
   using Entry = EntryOf<Map>;
   // The entry (and a missing bucket array) first: a failure then leaves
   // the map exactly as it was.
   Entry* e = rtxMemAllocType(pctxt, Entry);
   if (e == nullptr) return RTXERR_NO_MEMORY;
   if (m->buckets == nullptr) {
      m->buckets = newBuckets<Entry>(pctxt, m->tableLength);
      if (m->buckets == nullptr) {
         rtxMemFreePtr(pctxt, e);
         return RTXERR_NO_MEMORY;
      }
   }
   if (m->entryCount + 1 > m->loadLimit) grow(pctxt, m);
   Entry** head = &m->buckets[bucketOf(h, m->primeIndex, m->tableLength)];
   e->key = key;
   e->value = value;
   e->hash = h;
   e->next = *head;
   *head = e;
   m->entryCount++;
   return 0;
}

template <class Map, class Key, class Value>
int insert(ZQCTXT* pctxt, Map* m, Key key, Value value) {
   if (m == nullptr) return RTXERR_NULL_POINTER;
   return addEntry(pctxt, m, key, value, mixHash(hashKey(m->hashFunc, key)));
}

template <class Map, class Key, class Value>
int put(ZQCTXT* pctxt, Map* m, Key key, Value value) {
   if (m == nullptr) return RTXERR_NULL_POINTER;
   ZQUINT32 h = mixHash(hashKey(m->hashFunc, key));
   EntryOf<Map>* e = m->buckets != nullptr ? findEntry(m, key, h) : nullptr;
   if (e != nullptr) {
      e->value = value;
      return 0;
   }
   return addEntry(pctxt, m, key, value, h);
}

template <class Entry, class Value> RTX_INLINE_ALWAYS ZQBOOL found(const Entry* e, Value* pvalue) {
   if (e == nullptr) return FALSE;
   if (pvalue != nullptr) *pvalue = e->value;
   return TRUE;
}

template <class Map, class KeyArg, class Value>
RTX_NOINLINE ZQBOOL searchAny(const Map* m, KeyArg key, Value* pvalue) {
   return found(findEntry(m, key, mixHash(hashKey(m->hashFunc, key))), pvalue);
}

// A map on the library's text hash and equality is searched with no call
// but the text comparison; any other goes through its functions.
template <class Map, class KeyArg, class Value>
ZQBOOL search(const Map* m, KeyArg key, Value* pvalue) {
   if (m == nullptr || m->buckets == nullptr) return FALSE;
   if (isTextHash(m->hashFunc) && isTextEqual(m->equalsFunc))
      return found(findEntry(m, key, mixHash(textHash(key))), pvalue);
   return searchAny(m, key, pvalue);
}

template <class Map, class KeyArg, class Value>
ZQBOOL remove(ZQCTXT* pctxt, Map* m, KeyArg key, Value* pvalue) {
   using Entry = EntryOf<Map>;
   if (m == nullptr || m->buckets == nullptr) return FALSE;
   Entry* e = findEntry(m, key, mixHash(hashKey(m->hashFunc, key)));
   if (e == nullptr) return FALSE;
   Entry** link = &m->buckets[bucketOf(e->hash, m->primeIndex, m->tableLength)];
   while (*link != e) link = &(*link)->next;
   *link = e->next;
   m->entryCount--;
   if (pvalue != nullptr) *pvalue = e->value;
   rtxMemFreePtr(pctxt, e);
   return TRUE;
}

template <class Map> void freeMap(ZQCTXT* pctxt, Map* m) {
   if (m == nullptr) return;
   // An empty heap means the entries went with a reset or release of it.
   if (m->buckets != nullptr && !rtxMemHeapIsEmpty(pctxt)) {
      for (ZQUINT32 b = 0; b < m->tableLength; b++) {
         for (EntryOf<Map>* e = m->buckets[b]; e != nullptr;) {
            EntryOf<Map>* next = e->next;
            rtxMemFreePtr(pctxt, e);
            e = next;
         }
      }
      rtxMemFreePtr(pctxt, m->buckets);
   }
   m->buckets = nullptr;
   m->entryCount = 0;
}

template <class Map> Map* copyMap(ZQCTXT* pctxt, const Map* src) {
   using Entry = EntryOf<Map>;
   if (src == nullptr) return nullptr;
   Map* m = rtxMemAllocType(pctxt, Map);
   if (m == nullptr) return nullptr;
   *m = *src;
   m->entryCount = 0;
   m->buckets = nullptr;
   if (src->buckets == nullptr) return m;
   m->buckets = newBuckets<Entry>(pctxt, m->tableLength);
   bool ok = m->buckets != nullptr;
   // Same table length, so each chain is copied into the same bucket in the
   // same order.
   for (ZQUINT32 b = 0; ok && b < m->tableLength; b++) {
      Entry** tail = &m->buckets[b];
      for (const Entry* s = src->buckets[b]; s != nullptr; s = s->next) {
         Entry* e = rtxMemAllocType(pctxt, Entry);
         if (e == nullptr) {
            ok = false;
            break;
         }
         *e = *s;
         e->next = nullptr;
         *tail = e;
         tail = &e->next;
         m->entryCount++;
      }
   }
   if (!ok) {
      freeMap(pctxt, m);
      rtxMemFreePtr(pctxt, m);
      return nullptr;
   }
   return m;
}

template <class Map, class Compare>
int sortMap(ZQCTXT* pctxt, const Map* m, ZQRTDList* pList, Compare compare) {
   using Entry = EntryOf<Map>;
   if (m == nullptr || pList == nullptr || compare == nullptr) return RTXERR_NULL_POINTER;
   if (m->buckets == nullptr) return 0;
   for (ZQUINT32 b = 0; b < m->tableLength; b++) {
      for (Entry* e = m->buckets[b]; e != nullptr; e = e->next) {
         ZQRTDListNode* at = pList->head;
         while (at != nullptr && compare(e->key, static_cast<Entry*>(at->data)->key) < 0)
            at = at->next;
         if (rtxDListInsertBefore(pctxt, pList, at, e) == nullptr) return RTXERR_NO_MEMORY;
      }
   }
   return 0;
}

} // namespace

/* ---- the exported forms ---- */

#define RTX_HASHMAP_FORM(Infix, Map, Key, KeyArg, Value)                         \
   int rtxHashMap##Infix##Init(ZQCTXT* pctxt, Map* pHashMap, ZQUINT32 initSize,  \
                               Map##HashFunc hashFunc, Map##EqualsFunc equalsFunc) { \
      return initMap(pctxt, pHashMap, initSize, hashFunc, equalsFunc);           \
   }                                                                              \
   Map* rtxNewHashMap##Infix(ZQCTXT* pctxt, ZQUINT32 initSize,                    \
                             Map##HashFunc hashFunc, Map##EqualsFunc equalsFunc) {   \
      return newMap<Map>(pctxt, initSize, hashFunc, equalsFunc);                 \
   }                                                                              \
   int rtxHashMap##Infix##Insert(ZQCTXT* pctxt, Map* pHashMap, Key key, Value value) { \
      return insert(pctxt, pHashMap, key, value);                                \
   }                                                                              \
   int rtxHashMap##Infix##Put(ZQCTXT* pctxt, Map* pHashMap, Key key, Value value) { \
      return put(pctxt, pHashMap, key, value);                                   \
   }                                                                              \
   Map* rtxHashMap##Infix##Copy(ZQCTXT* pctxt, const Map* pHashMap) {             \
      return copyMap(pctxt, pHashMap);                                            \
   }                                                                              \
   ZQBOOL rtxHashMap##Infix##Search(const Map* pHashMap, KeyArg key, Value* pvalue) { \
      return search(pHashMap, key, pvalue);                                      \
   }                                                                              \
   ZQBOOL rtxHashMap##Infix##Remove(ZQCTXT* pctxt, Map* pHashMap, KeyArg key,     \
                                    Value* pvalue) {                              \
      return remove(pctxt, pHashMap, key, pvalue);                               \
   }                                                                              \
   void rtxHashMap##Infix##Free(ZQCTXT* pctxt, Map* pHashMap) {                   \
      freeMap(pctxt, pHashMap);                                                   \
   }                                                                              \
   int rtxHashMap##Infix##Sort(ZQCTXT* pctxt, const Map* pHashMap, ZQRTDList* pList, \
                               Map##CompareFunc compareFunc) {                   \
      return sortMap(pctxt, pHashMap, pList, compareFunc);                       \
   }

RTX_HASHMAP_FORM(, ZQRTHashMap, void*, const void*, void*)
RTX_HASHMAP_FORM(Str2Int, ZQRTHashMapStr2Int, const ZQUTF8CHAR*, const ZQUTF8CHAR*, ZQINT32)
RTX_HASHMAP_FORM(Str2UInt, ZQRTHashMapStr2UInt, const ZQUTF8CHAR*, const ZQUTF8CHAR*, ZQUINT32)
