/*
 * rtxCommon.h - scalar types, export and version macros, status codes and
 * the context record shared by every module of the zqrt run-time.
 */
#ifndef RTXCOMMON_H
#define RTXCOMMON_H

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

/* ---- export and version ------------------------------------------------ */

#if defined(ZQRT_STATIC)
#  define ZQRT_API
#elif defined(ZQRT_BUILDING)
#  define ZQRT_API __attribute__((visibility("default")))
#else
#  define ZQRT_API
#endif

/* Version as a single number: major * 10000 + minor * 100 + patch. */
#define ZQRT_VERSION 100
#define ZQRT_VERSION_STRING "0.1.0"

/* In-line fast paths of hot calls (bits, small byte moves).  They are
 * forced in line: in call-heavy code GCC otherwise keeps them as separate
 * functions, and the call costs more than the path.  Not in a build without
 * optimisation: there the compiler would copy each path in whole, branches
 * it cannot rule out included, and warn about what those would do with the
 * call's arguments (a large request the path never takes); a debugger's
 * build is better served by plain calls anyway. */
#if defined(__GNUC__) && defined(__OPTIMIZE__)
#  define ZQRT_FAST_INLINE static inline __attribute__((always_inline))
#else
#  define ZQRT_FAST_INLINE static inline
#endif

/* The test that picks a fast path: told to the compiler as the likely
 * outcome, so that the fast paths of consecutive calls run on without a
 * jump and the calls that serve the rest sit out of the way. */
#if defined(__GNUC__)
#  define ZQRT_FAST_PATH(cond) __builtin_expect(!!(cond), 1)
#else
#  define ZQRT_FAST_PATH(cond) (cond)
#endif

#ifdef __cplusplus
#  define ZQRT_BEGIN_DECLS extern "C" {
#  define ZQRT_END_DECLS }
#else
#  define ZQRT_BEGIN_DECLS
#  define ZQRT_END_DECLS
#endif

ZQRT_BEGIN_DECLS

/* ---- scalar types -------------------------------------------------------- */

typedef uint8_t  ZQOCTET;
typedef uint8_t  ZQBOOL;
typedef unsigned char ZQUTF8CHAR;
typedef int8_t   ZQINT8;
typedef uint8_t  ZQUINT8;
typedef int16_t  ZQINT16;
typedef uint16_t ZQUINT16;
typedef int32_t  ZQINT32;
typedef uint32_t ZQUINT32;
typedef int64_t  ZQINT64;
typedef uint64_t ZQUINT64;
typedef uint32_t ZQSIZE;
typedef double   ZQREAL;

#ifndef TRUE
#  define TRUE 1
#endif
#ifndef FALSE
#  define FALSE 0
#endif

/* ---- status codes ---------------------------------------------------------- */

#define RTXERR_BUFFER_OVERFLOW      (-1)
#define RTXERR_END_OF_BUFFER        (-2)
#define RTXERR_ID_NOT_FOUND         (-3)
#define RTXERR_INVALID_ENUM         (-4)
#define RTXERR_SET_DUPLICATE        (-5)
#define RTXERR_SET_MISSING          (-6)
#define RTXERR_NOT_IN_SET           (-7)
#define RTXERR_SEQ_OVERFLOW         (-8)
#define RTXERR_INVALID_OPTION       (-9)
#define RTXERR_NO_MEMORY            (-10)
#define RTXERR_INVALID_HEX          (-11)
#define RTXERR_INVALID_REAL         (-12)
#define RTXERR_STRING_OVERFLOW      (-13)
#define RTXERR_BAD_VALUE            (-14)
#define RTXERR_TOO_DEEP             (-15)
#define RTXERR_CONSTRAINT           (-16)
#define RTXERR_END_OF_FILE          (-17)
#define RTXERR_INVALID_UTF8         (-18)
#define RTXERR_OUT_OF_BOUNDS        (-19)
#define RTXERR_INVALID_PARAM        (-20)
#define RTXERR_INVALID_FORMAT       (-21)
#define RTXERR_NOT_INITIALIZED      (-22)
#define RTXERR_TOO_BIG              (-23)
#define RTXERR_INVALID_CHAR         (-24)
#define RTXERR_XML_STATE            (-25)
#define RTXERR_XML_PARSE            (-26)
#define RTXERR_SEQ_ORDER            (-27)
#define RTXERR_FILE_NOT_FOUND       (-28)
#define RTXERR_READ                 (-29)
#define RTXERR_WRITE                (-30)
#define RTXERR_INVALID_BASE64       (-31)
#define RTXERR_SOCKET               (-32)
#define RTXERR_INVALID_ATTR         (-33)
#define RTXERR_REGEXP               (-34)
#define RTXERR_PATTERN              (-35)
#define RTXERR_ATTR_MISSING         (-36)
#define RTXERR_HOST_NOT_FOUND       (-37)
#define RTXERR_HTTP                 (-38)
#define RTXERR_SOAP                 (-39)
#define RTXERR_UNEXPECTED_ELEMENT   (-41)
#define RTXERR_INVALID_OCCURRENCE   (-42)
#define RTXERR_INVALID_MSGBUF       (-43)
#define RTXERR_DECODE_ELEMENT       (-44)
#define RTXERR_DECODE_ATTR          (-45)
#define RTXERR_STREAM_IN_USE        (-46)
#define RTXERR_NULL_POINTER         (-47)
#define RTXERR_FAILED               (-48)
#define RTXERR_ATTR_FIXED_VALUE     (-49)
#define RTXERR_MULTIPLE             (-50)
#define RTXERR_NO_TYPE_INFO         (-51)
#define RTXERR_ADDR_IN_USE          (-52)
#define RTXERR_CONN_RESET           (-53)
#define RTXERR_UNREACHABLE          (-54)
#define RTXERR_NOT_CONNECTED        (-55)
#define RTXERR_CONN_REFUSED         (-56)
#define RTXERR_INVALID_SOCKOPT      (-57)
#define RTXERR_SOAP_FAULT           (-58)
#define RTXERR_MARK_NOT_SUPPORTED   (-59)
#define RTXERR_NOT_SUPPORTED        (-60)
#define RTXERR_UNBALANCED           (-61)
#define RTXERR_EXPECTED_NAME        (-62)
#define RTXERR_INVALID_UNICODE      (-63)
#define RTXERR_INVALID_BOOL         (-64)
#define RTXERR_INVALID_NULL         (-65)
#define RTXERR_INVALID_LENGTH       (-66)

/* ---- doubly linked list records (functions in rtxDList.h) ---------------- */

typedef struct ZQRTDListNode {
   void* data;
   struct ZQRTDListNode* next;
   struct ZQRTDListNode* prev;
} ZQRTDListNode;

typedef struct ZQRTDList {
   ZQUINT32 count;
   ZQRTDListNode* head;
   ZQRTDListNode* tail;
} ZQRTDList;

/* ---- error records (functions in rtxError.h) ------------------------------ */

#define ZQ_K_MAXERRSTKX  8
#define ZQ_K_MAXERRPARMS 5

typedef struct ZQRTErrLocn {
   const char* module;
   ZQINT32 lineno;
} ZQRTErrLocn;

typedef struct ZQRTErrInfo {
   ZQRTErrLocn stack[ZQ_K_MAXERRSTKX];
   ZQINT16 status;
   ZQUINT8 stkx;
   ZQUINT8 parmcnt;
   ZQUTF8CHAR* parms[ZQ_K_MAXERRPARMS];
   ZQUTF8CHAR* elemName;
} ZQRTErrInfo;

typedef struct ZQRTErrInfoList {
   ZQRTDList list;
   ZQRTErrInfo reserved;
   ZQRTDListNode reservedNode;
} ZQRTErrInfoList;

/* ---- the context ----------------------------------------------------------- */

struct ZQRTMemHeap;
struct ZQRTSTREAM;
struct ZQRTPrintStream;
struct ZQCTXT;

typedef struct ZQRTBuffer {
   ZQOCTET* data;
   ZQUINT32 byteIndex;
   ZQUINT32 size;
   ZQINT16  bitOffset;
   ZQBOOL   dynamic;
} ZQRTBuffer;

/* The buffer's cursor as the in-line bit paths take it: every field read
 * once, at the start, before the test that picks the path, so that after a
 * fast path the compiler keeps the cursor it stored in registers for the
 * next call. */
typedef struct rtxiBitCursor {
   ZQOCTET* data;
   ZQUINT32 i, size, k;   /* byteIndex, size, bitOffset */
} rtxiBitCursor;

ZQRT_FAST_INLINE rtxiBitCursor rtxiBitCursorGet(const ZQRTBuffer* b)
{
   rtxiBitCursor c;
   c.data = b->data;
   c.i = b->byteIndex;
   c.size = b->size;
   c.k = (ZQUINT32)b->bitOffset;
   return c;
}

#define RTXCTXT_INIT_CODE   0x1aa2a34aU
#define RTXCTXT_SETBUFPTR   0x20000000U
#define RTXCTXT_DIAG        0x80000000U

typedef void (*ZQFreeHookFunc)(struct ZQCTXT* pctxt);

typedef struct ZQCTXT {
   struct ZQRTMemHeap* pMemHeap;
   ZQRTBuffer buffer;
   ZQUINT32 savedByteIndex;
   ZQUINT32 savedFlags;
   ZQRTErrInfoList errInfo;
   ZQUINT32 initCode;
   ZQUINT32 flags;
   ZQUINT8  diagLevel;
   ZQUINT8  lastByte;
   struct ZQRTSTREAM* pStream;
   struct ZQRTPrintStream* pPrintStream;
   ZQRTDList elemNameStack;
   void* extObjects[3];
   void* pSharedData;
   ZQFreeHookFunc freeHook;
   void* pBitFieldList;
   ZQUINT16 indent;
} ZQCTXT;

/* Run-time twin of ZQRT_VERSION. */
ZQRT_API int rtxGetVersion(void);

ZQRT_END_DECLS

#endif /* RTXCOMMON_H */
