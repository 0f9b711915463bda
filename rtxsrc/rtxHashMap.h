/**
 * rtxHashMap.h - separate-chaining hash maps in three typed forms:
 *
 *     ZQRTHashMap          untyped key pointer -> untyped value pointer
 *     ZQRTHashMapStr2Int   UTF-8 text key      -> ZQINT32
 *     ZQRTHashMapStr2UInt  UTF-8 text key      -> ZQUINT32
 *
 * All three share one algorithm and one record shape.  The caller supplies
 * the hash and equality functions (rtxUTF8StrHash and rtxUTF8StrEqual fit
 * the text forms).  Entries and the bucket array come from the context
 * heap; keys and values are stored as given, never copied or freed.
 *
 * Bucket counts are primes from a fixed table of 26 (53, 97, 193, ... up to
 * 1610612741), each about twice the one before.  The table grows to the
 * next prime when the entry count would pass loadLimit = ceil(buckets *
 * 0.65); growth reallocates only the bucket array and relinks the entries.
 * Each entry keeps its mixed hash, so chains are compared on it before the
 * equality function is called, and growth needs no hash function calls.
 *
 * Insert does not look for an equal key: a later entry shadows an earlier
 * one for Search until it is removed.  Put replaces the value of the first
 * equal key (the stored key pointer stays) or adds an entry.
 *
 * Failures are allocation failures and are never recorded in the context's
 * error list: Init, Insert and Put return RTXERR_NO_MEMORY, the constructors
 * and Copy return null, and the map is left as it was.  A map whose bucket
 * array could not be allocated (buckets null) is empty and usable: Search
 * and Remove find nothing, and the first Insert or Put allocates the array.
 *
 * \file
 * \ingroup containers
 */
#ifndef RTXHASHMAP_H
#define RTXHASHMAP_H

#include "rtxCommon.h"

ZQRT_BEGIN_DECLS

/** Declares the entry and map records of one form: the key and value types,
 * the hash and equality function types over the key (KeyArgT, the key as the
 * functions receive it), and the sort compare function type. */
#define ZQRT_HASHMAP_TYPES(Name, KeyT, KeyArgT, ValueT)                      \
   typedef ZQUINT32 (*Name##HashFunc)(KeyArgT key);                          \
   typedef ZQBOOL (*Name##EqualsFunc)(KeyArgT key1, KeyArgT key2);           \
   typedef int (*Name##CompareFunc)(KeyArgT key1, KeyArgT key2);             \
   typedef struct Name##Entry {                                              \
      KeyT key;                                                              \
      ValueT value;                                                          \
      ZQUINT32 hash;               /**< mixed hash of the key */               \
      struct Name##Entry* next;    /**< next entry of the same bucket */       \
   } Name##Entry;                                                            \
   typedef struct Name {                                                     \
      ZQUINT32 tableLength;        /**< bucket count, a prime of the table */  \
      Name##Entry** buckets;       /**< chain heads; null before allocation */ \
      ZQUINT32 entryCount;                                                   \
      ZQUINT32 loadLimit;          /**< ceil(tableLength * 0.65) */            \
      ZQUINT32 primeIndex;         /**< position of tableLength in the table */\
      Name##HashFunc hashFunc;                                               \
      Name##EqualsFunc equalsFunc;                                           \
   } Name

/** The map from untyped keys to untyped values: declares ZQRTHashMap,
 * ZQRTHashMapEntry, ZQRTHashMapHashFunc, ZQRTHashMapEqualsFunc and
 * ZQRTHashMapCompareFunc. */
ZQRT_HASHMAP_TYPES(ZQRTHashMap, void*, const void*, void*);
/** The map from UTF-8 text keys to signed 32-bit values: declares
 * ZQRTHashMapStr2Int, ZQRTHashMapStr2IntEntry, ZQRTHashMapStr2IntHashFunc,
 * ZQRTHashMapStr2IntEqualsFunc and ZQRTHashMapStr2IntCompareFunc. */
ZQRT_HASHMAP_TYPES(ZQRTHashMapStr2Int, const ZQUTF8CHAR*, const ZQUTF8CHAR*, ZQINT32);
/** The map from UTF-8 text keys to unsigned 32-bit values: declares
 * ZQRTHashMapStr2UInt, ZQRTHashMapStr2UIntEntry,
 * ZQRTHashMapStr2UIntHashFunc, ZQRTHashMapStr2UIntEqualsFunc and
 * ZQRTHashMapStr2UIntCompareFunc. */
ZQRT_HASHMAP_TYPES(ZQRTHashMapStr2UInt, const ZQUTF8CHAR*, const ZQUTF8CHAR*, ZQUINT32);

/* ---- set-up ---- */
/** Sets up an empty map with its hash and equality functions over the key.
 * Init takes the first table prime greater than initSize (53 for 0; a size
 * beyond the table also starts at 53) and allocates a zeroed bucket array.
 * Returns 0, RTXERR_NULL_POINTER for a null map, or RTXERR_NO_MEMORY when the
 * bucket array cannot be allocated (the map is then empty and usable, see
 * the file comment). */
/**@{*/
ZQRT_API int rtxHashMapInit(ZQCTXT* pctxt, ZQRTHashMap* pHashMap, ZQUINT32 initSize,
                            ZQRTHashMapHashFunc hashFunc,
                            ZQRTHashMapEqualsFunc equalsFunc);
ZQRT_API int rtxHashMapStr2IntInit(ZQCTXT* pctxt, ZQRTHashMapStr2Int* pHashMap,
                                   ZQUINT32 initSize,
                                   ZQRTHashMapStr2IntHashFunc hashFunc,
                                   ZQRTHashMapStr2IntEqualsFunc equalsFunc);
ZQRT_API int rtxHashMapStr2UIntInit(ZQCTXT* pctxt, ZQRTHashMapStr2UInt* pHashMap,
                                    ZQUINT32 initSize,
                                    ZQRTHashMapStr2UIntHashFunc hashFunc,
                                    ZQRTHashMapStr2UIntEqualsFunc equalsFunc);
/**@}*/

/** rtxHashMapInit on a new heap record; null on any failure.  The caller
 * frees the record after rtxHashMapFree (or leaves it to the heap). */
/**@{*/
ZQRT_API ZQRTHashMap* rtxNewHashMap(ZQCTXT* pctxt, ZQUINT32 initSize,
                                    ZQRTHashMapHashFunc hashFunc,
                                    ZQRTHashMapEqualsFunc equalsFunc);
ZQRT_API ZQRTHashMapStr2Int* rtxNewHashMapStr2Int(ZQCTXT* pctxt, ZQUINT32 initSize,
                                                  ZQRTHashMapStr2IntHashFunc hashFunc,
                                                  ZQRTHashMapStr2IntEqualsFunc equalsFunc);
ZQRT_API ZQRTHashMapStr2UInt* rtxNewHashMapStr2UInt(ZQCTXT* pctxt, ZQUINT32 initSize,
                                                    ZQRTHashMapStr2UIntHashFunc hashFunc,
                                                    ZQRTHashMapStr2UIntEqualsFunc equalsFunc);
/**@}*/

/* ---- adding ---- */
/** Adds an entry (key and value are stored as given, not copied) without
 * looking for an equal key: a later equal key shadows an earlier one.  The
 * table grows past its load limit.  0, RTXERR_NO_MEMORY (the map unchanged)
 * or RTXERR_NULL_POINTER; nothing is recorded. */
/**@{*/
ZQRT_API int rtxHashMapInsert(ZQCTXT* pctxt, ZQRTHashMap* pHashMap, void* key, void* value);
ZQRT_API int rtxHashMapStr2IntInsert(ZQCTXT* pctxt, ZQRTHashMapStr2Int* pHashMap,
                                     const ZQUTF8CHAR* key, ZQINT32 value);
ZQRT_API int rtxHashMapStr2UIntInsert(ZQCTXT* pctxt, ZQRTHashMapStr2UInt* pHashMap,
                                      const ZQUTF8CHAR* key, ZQUINT32 value);
/**@}*/

/** Replaces the value of the first equal key, or adds an entry as Insert
 * does.  Statuses as Insert. */
/**@{*/
ZQRT_API int rtxHashMapPut(ZQCTXT* pctxt, ZQRTHashMap* pHashMap, void* key, void* value);
ZQRT_API int rtxHashMapStr2IntPut(ZQCTXT* pctxt, ZQRTHashMapStr2Int* pHashMap,
                                  const ZQUTF8CHAR* key, ZQINT32 value);
ZQRT_API int rtxHashMapStr2UIntPut(ZQCTXT* pctxt, ZQRTHashMapStr2UInt* pHashMap,
                                   const ZQUTF8CHAR* key, ZQUINT32 value);
/**@}*/

/** A new heap map with the same size, functions and entries (keys and values
 * shared, chains in the same order, so equal keys shadow as in the source).
 * Null when anything cannot be allocated; nothing of a failed copy stays. */
/**@{*/
ZQRT_API ZQRTHashMap* rtxHashMapCopy(ZQCTXT* pctxt, const ZQRTHashMap* pHashMap);
ZQRT_API ZQRTHashMapStr2Int* rtxHashMapStr2IntCopy(ZQCTXT* pctxt,
                                                   const ZQRTHashMapStr2Int* pHashMap);
ZQRT_API ZQRTHashMapStr2UInt* rtxHashMapStr2UIntCopy(ZQCTXT* pctxt,
                                                     const ZQRTHashMapStr2UInt* pHashMap);
/**@}*/

/* ---- search and remove ---- */
/** TRUE when an equal key exists (the first in chain order); its value is
 * stored through pvalue unless that is null.  FALSE also for a null map. */
/**@{*/
ZQRT_API ZQBOOL rtxHashMapSearch(const ZQRTHashMap* pHashMap, const void* key, void** pvalue);
ZQRT_API ZQBOOL rtxHashMapStr2IntSearch(const ZQRTHashMapStr2Int* pHashMap,
                                        const ZQUTF8CHAR* key, ZQINT32* pvalue);
ZQRT_API ZQBOOL rtxHashMapStr2UIntSearch(const ZQRTHashMapStr2UInt* pHashMap,
                                         const ZQUTF8CHAR* key, ZQUINT32* pvalue);

/**@}*/
/** rtxHashMapSearch that also unlinks and frees the entry found (not its
 * key or value). */
/**@{*/
ZQRT_API ZQBOOL rtxHashMapRemove(ZQCTXT* pctxt, ZQRTHashMap* pHashMap, const void* key,
                                 void** pvalue);
ZQRT_API ZQBOOL rtxHashMapStr2IntRemove(ZQCTXT* pctxt, ZQRTHashMapStr2Int* pHashMap,
                                        const ZQUTF8CHAR* key, ZQINT32* pvalue);
ZQRT_API ZQBOOL rtxHashMapStr2UIntRemove(ZQCTXT* pctxt, ZQRTHashMapStr2UInt* pHashMap,
                                         const ZQUTF8CHAR* key, ZQUINT32* pvalue);
/**@}*/

/** Frees every entry and the bucket array, not the keys, values or record;
 * the map is left empty (buckets null) and may be filled again. */
/**@{*/
ZQRT_API void rtxHashMapFree(ZQCTXT* pctxt, ZQRTHashMap* pHashMap);
ZQRT_API void rtxHashMapStr2IntFree(ZQCTXT* pctxt, ZQRTHashMapStr2Int* pHashMap);
ZQRT_API void rtxHashMapStr2UIntFree(ZQCTXT* pctxt, ZQRTHashMapStr2UInt* pHashMap);
/**@}*/

/** Inserts a pointer to every entry record into pSortedList so that the
 * list runs from the greatest key to the smallest under compareFunc (an
 * entry goes before existing nodes whose keys compare equal).  The list's
 * data then point into the map, which must outlive it.  0, or
 * RTXERR_NO_MEMORY when a list node cannot be allocated: the list keeps
 * its own nodes and, in order, the entries placed so far. */
/**@{*/
ZQRT_API int rtxHashMapSort(ZQCTXT* pctxt, const ZQRTHashMap* pHashMap,
                            ZQRTDList* pSortedList, ZQRTHashMapCompareFunc compareFunc);
ZQRT_API int rtxHashMapStr2IntSort(ZQCTXT* pctxt, const ZQRTHashMapStr2Int* pHashMap,
                                   ZQRTDList* pSortedList,
                                   ZQRTHashMapStr2IntCompareFunc compareFunc);
ZQRT_API int rtxHashMapStr2UIntSort(ZQCTXT* pctxt, const ZQRTHashMapStr2UInt* pHashMap,
                                    ZQRTDList* pSortedList,
                                    ZQRTHashMapStr2UIntCompareFunc compareFunc);
/**@}*/

ZQRT_END_DECLS

#endif /* RTXHASHMAP_H */
