/**
 * rtxCommon.h - scalar types, export and version macros, status codes and
 * the context record shared by every module of the zqrt run-time.
 *
 * \file
 * \ingroup context
 */
#ifndef RTXCOMMON_H
#define RTXCOMMON_H

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

/* ---- export and version ------------------------------------------------ */

/** Marks a declaration as part of the API: exported from the shared
 * library while it is built, plain for users.  Define ZQRT_STATIC when
 * building against the static library. */
#if defined(ZQRT_STATIC)
#  define ZQRT_API
#elif defined(ZQRT_BUILDING)
#  define ZQRT_API __attribute__((visibility("default")))
#else
#  define ZQRT_API
#endif

/** Version as a single number: major * 10000 + minor * 100 + patch. */
#define ZQRT_VERSION 100
/** The version as text, "major.minor.patch". */
#define ZQRT_VERSION_STRING "0.1.0"

/** In-line fast paths of hot calls (bits, small byte moves).  They are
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

/** The test that picks a fast path: told to the compiler as the likely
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

typedef uint8_t  ZQOCTET;     /**< One byte of binary data. */
typedef uint8_t  ZQBOOL;      /**< Boolean in 8 bits: 0 is false, anything else true. */
typedef unsigned char ZQUTF8CHAR;  /**< One byte of UTF-8 text. */
typedef int8_t   ZQINT8;      /**< Signed 8-bit integer. */
typedef uint8_t  ZQUINT8;     /**< Unsigned 8-bit integer. */
typedef int16_t  ZQINT16;     /**< Signed 16-bit integer. */
typedef uint16_t ZQUINT16;    /**< Unsigned 16-bit integer. */
typedef int32_t  ZQINT32;     /**< Signed 32-bit integer. */
typedef uint32_t ZQUINT32;    /**< Unsigned 32-bit integer. */
typedef int64_t  ZQINT64;     /**< Signed 64-bit integer. */
typedef uint64_t ZQUINT64;    /**< Unsigned 64-bit integer. */
typedef uint32_t ZQSIZE;      /**< Size or count: unsigned 32 bits on every ABI. */
typedef double   ZQREAL;      /**< Real value: a double. */

#ifndef TRUE
#  define TRUE 1    /**< ZQBOOL true (unless the platform defines it). */
#endif
#ifndef FALSE
#  define FALSE 0   /**< ZQBOOL false (unless the platform defines it). */
#endif

/* ---- status codes ---------------------------------------------------------- */

#define RTXERR_BUFFER_OVERFLOW      (-1)  /**< "Encode buffer overflow" */
#define RTXERR_END_OF_BUFFER        (-2)  /**< "Unexpected end of buffer on decode" */
#define RTXERR_ID_NOT_FOUND         (-3)  /**< "Unexpected identifier encountered: expected = \%s, parsed = \%s" */
#define RTXERR_INVALID_ENUM         (-4)  /**< "Enumerated value \%s not in defined set" */
#define RTXERR_SET_DUPLICATE        (-5)  /**< "Duplicate element in ASN.1 SET or XSD all type" */
#define RTXERR_SET_MISSING          (-6)  /**< "Missing required element in ASN.1 SET or XSD all type" */
#define RTXERR_NOT_IN_SET           (-7)  /**< "Element index \%s not within bounds of ASN.1 SET or XSD all type" */
#define RTXERR_SEQ_OVERFLOW         (-8)  /**< "Max elements defined for repeating field exceeded" */
#define RTXERR_INVALID_OPTION       (-9)  /**< "Element with identifier \%s is an invalid option in choice" */
#define RTXERR_NO_MEMORY            (-10)  /**< "No dynamic memory available" */
#define RTXERR_INVALID_HEX          (-11)  /**< "Invalid hex string" */
#define RTXERR_INVALID_REAL         (-12)  /**< "Invalid real value" */
#define RTXERR_STRING_OVERFLOW      (-13)  /**< "Max items in sized character or binary string field exceeded" */
#define RTXERR_BAD_VALUE            (-14)  /**< an invalid value: one not allowed where it stands */
#define RTXERR_TOO_DEEP             (-15)  /**< "Nesting level too deep" */
#define RTXERR_CONSTRAINT           (-16)  /**< "Value constraint violation: field \%s, value \%s" */
#define RTXERR_END_OF_FILE          (-17)  /**< "Unexpected end of file detected" */
#define RTXERR_INVALID_UTF8         (-18)  /**< "Invalid UTF-8 character at index \%s" */
#define RTXERR_OUT_OF_BOUNDS        (-19)  /**< "Array index out of bounds" */
#define RTXERR_INVALID_PARAM        (-20)  /**< "Invalid parameter passed to function or method" */
#define RTXERR_INVALID_FORMAT       (-21)  /**< "Invalid value format" */
#define RTXERR_NOT_INITIALIZED      (-22)  /**< "Context is not initialized" */
#define RTXERR_TOO_BIG              (-23)  /**< "Value will not fit in target variable" */
#define RTXERR_INVALID_CHAR         (-24)  /**< "Character is not within the defined character set" */
#define RTXERR_XML_STATE            (-25)  /**< "Invalid XML state for attempted operation" */
#define RTXERR_XML_PARSE            (-26)  /**< "Error condition returned from XML parser: \%s" */
#define RTXERR_SEQ_ORDER            (-27)  /**< "Sequence elements not in correct order" */
#define RTXERR_FILE_NOT_FOUND       (-28)  /**< "File not found or can't be opened" */
#define RTXERR_READ                 (-29)  /**< "Read error" */
#define RTXERR_WRITE                (-30)  /**< "Write error" */
#define RTXERR_INVALID_BASE64       (-31)  /**< "Invalid Base64 string" */
#define RTXERR_SOCKET               (-32)  /**< "Socket error" */
#define RTXERR_INVALID_ATTR         (-33)  /**< "Attribute "\%s.\%s" not defined" */
#define RTXERR_REGEXP               (-34)  /**< "Regexp error: \%s: \%s" */
#define RTXERR_PATTERN              (-35)  /**< "Pattern match violation: field \%s, value \%s" */
#define RTXERR_ATTR_MISSING         (-36)  /**< "Missing required attribute "\%s"" */
#define RTXERR_HOST_NOT_FOUND       (-37)  /**< "Host name could not be resolved" */
#define RTXERR_HTTP                 (-38)  /**< "HTTP error: \%s" */
#define RTXERR_SOAP                 (-39)  /**< "SOAP error. Code: \%s, Reason: \%s" */
#define RTXERR_UNEXPECTED_ELEMENT   (-41)  /**< "Unexpected element "\%s" found" */
#define RTXERR_INVALID_OCCURRENCE   (-42)  /**< "Invalid number of occurences of element \%s (\%s)" */
#define RTXERR_INVALID_MSGBUF       (-43)  /**< "Invalid message buffer" */
#define RTXERR_DECODE_ELEMENT       (-44)  /**< "Decode "\%s" for element "\%s.\%s" failed" */
#define RTXERR_DECODE_ATTR          (-45)  /**< "Decode of attribute "\%s.\%s" failed" */
#define RTXERR_STREAM_IN_USE        (-46)  /**< "Current stream must be closed before opening a new stream" */
#define RTXERR_NULL_POINTER         (-47)  /**< "Unexpected null pointer value: \%s" */
#define RTXERR_FAILED               (-48)  /**< "General failure: \%s" */
#define RTXERR_ATTR_FIXED_VALUE     (-49)  /**< "Attribute '\%s' value '\%s' does not match defined fixed value" */
#define RTXERR_MULTIPLE             (-50)  /**< "Multiple errors; see context error list for details on each error" */
#define RTXERR_NO_TYPE_INFO         (-51)  /**< "Derived type could not be decoded due to missing type info" */
#define RTXERR_ADDR_IN_USE          (-52)  /**< "Address is already in use" */
#define RTXERR_CONN_RESET           (-53)  /**< "Remote connection was reset" */
#define RTXERR_UNREACHABLE          (-54)  /**< "Host was unreachable due to network or host failure" */
#define RTXERR_NOT_CONNECTED        (-55)  /**< "Socket is not connected" */
#define RTXERR_CONN_REFUSED         (-56)  /**< "Connection refused" */
#define RTXERR_INVALID_SOCKOPT      (-57)  /**< "Invalid socket option" */
#define RTXERR_SOAP_FAULT           (-58)  /**< "SOAP fault message" */
#define RTXERR_MARK_NOT_SUPPORTED   (-59)  /**< "Mark is not supported on this type of stream" */
#define RTXERR_NOT_SUPPORTED        (-60)  /**< "Feature not supported: \%s" */
#define RTXERR_UNBALANCED           (-61)  /**< "Unbalanced structure detected" */
#define RTXERR_EXPECTED_NAME        (-62)  /**< "Expected name in name/value pair but encountered value instead" */
#define RTXERR_INVALID_UNICODE      (-63)  /**< "Invalid Unicode character encountered" */
#define RTXERR_INVALID_BOOL         (-64)  /**< "Invalid Boolean value keyword encountered" */
#define RTXERR_INVALID_NULL         (-65)  /**< "Invalid null or nil value keyword encountered" */
#define RTXERR_INVALID_LENGTH       (-66)  /**< "Invalid field length detected" */

/* ---- doubly linked list records (functions in rtxDList.h) ---------------- */

/** A node of a doubly linked list: the caller's data pointer and the links. */
typedef struct ZQRTDListNode {
   void* data;                   /**< the item (not owned by the node) */
   struct ZQRTDListNode* next;   /**< towards the tail; null at the tail */
   struct ZQRTDListNode* prev;   /**< towards the head; null at the head */
} ZQRTDListNode;

/** A doubly linked list: node count, first and last node (both null when
 * empty).  Nodes come from the context heap (see rtxDList.h). */
typedef struct ZQRTDList {
   ZQUINT32 count;               /**< number of nodes */
   ZQRTDListNode* head;          /**< first node, null when empty */
   ZQRTDListNode* tail;          /**< last node, null when empty */
} ZQRTDList;

/* ---- error records (functions in rtxError.h) ------------------------------ */

/** Locations an error record keeps: the one where the error was detected
 * and those of the callers that passed it up; further ones are dropped. */
#define ZQ_K_MAXERRSTKX  8
/** Text parameters an error record keeps for its status text. */
#define ZQ_K_MAXERRPARMS 5

/** One location of an error: module name ("rtxsrc/rtxStream", ...) and line. */
typedef struct ZQRTErrLocn {
   const char* module;           /**< module text (not copied: a string literal) */
   ZQINT32 lineno;               /**< line in that module */
} ZQRTErrLocn;

/** One error record: its status, the parameters of its text, its location
 * stack and the element path where it happened.  Parameters and the path
 * are heap copies owned by the record. */
typedef struct ZQRTErrInfo {
   ZQRTErrLocn stack[ZQ_K_MAXERRSTKX];  /**< locations, the detecting one first */
   ZQINT16 status;               /**< negative status code */
   ZQUINT8 stkx;                 /**< locations in use */
   ZQUINT8 parmcnt;              /**< parameters in use */
   ZQUTF8CHAR* parms[ZQ_K_MAXERRPARMS];  /**< text parameters, in the order the text takes them */
   ZQUTF8CHAR* elemName;         /**< element path at the time of the error, or null */
} ZQRTErrInfo;

/** The context's error list, with one record and node kept in reserve so
 * that a failure to allocate can still be recorded (as RTXERR_NO_MEMORY). */
typedef struct ZQRTErrInfoList {
   ZQRTDList list;               /**< records (ZQRTErrInfo), the oldest at the head */
   ZQRTErrInfo reserved;         /**< the record used when no memory is left */
   ZQRTDListNode reservedNode;   /**< its node */
} ZQRTErrInfoList;

/* ---- the context ----------------------------------------------------------- */

struct ZQRTMemHeap;
struct ZQRTSTREAM;
struct ZQRTPrintStream;
struct ZQCTXT;

/** The message buffer inside the context: the bytes and the byte and bit
 * cursors. */
typedef struct ZQRTBuffer {
   ZQOCTET* data;       /**< the message bytes */
   ZQUINT32 byteIndex;  /**< index of the current byte */
   ZQUINT32 size;       /**< capacity when writing, valid bytes when reading */
   ZQINT16  bitOffset;  /**< bits of the current byte not yet used: 8 at a byte boundary, never 0 */
   ZQBOOL   dynamic;    /**< allocated by the library (grows on output, freed by it); false for a caller's buffer */
} ZQRTBuffer;

/** The buffer's cursor as the in-line bit paths take it: every field read
 * once, at the start, before the test that picks the path, so that after a
 * fast path the compiler keeps the cursor it stored in registers for the
 * next call. */
typedef struct rtxiBitCursor {
   ZQOCTET* data;
   ZQUINT32 i, size, k;   /**< byteIndex, size, bitOffset */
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

/** ZQCTXT.initCode of an initialised context; 0 after rtxFreeContext. */
#define RTXCTXT_INIT_CODE   0x1aa2a34aU
/** Context flag: buffer operations work on the buffer alone and ignore an
 * attached stream (set by rtxCtxtSetBufPtr). */
#define RTXCTXT_SETBUFPTR   0x20000000U
/** Context flag: trace output is on for this context (rtxSetDiag). */
#define RTXCTXT_DIAG        0x80000000U

/** Called as the last step of rtxFreeContext (ZQCTXT.freeHook). */
typedef void (*ZQFreeHookFunc)(struct ZQCTXT* pctxt);

/** The context: the state of one message flow, declared and owned by the
 * caller and set up with rtxInitContext.  It owns its heap reference, error
 * records, stream record, print-stream record, dynamic buffer and the nodes
 * of its name stack; rtxFreeContext releases them.  One thread at a time
 * may use a context; separate contexts may live on separate threads.  The
 * flag bits other than RTXCTXT_SETBUFPTR and RTXCTXT_DIAG belong to the
 * encoding-rule libraries. */
typedef struct ZQCTXT {
   struct ZQRTMemHeap* pMemHeap;  /**< the heap; first, so that a context pointer serves as a heap handle */
   ZQRTBuffer buffer;             /**< the message buffer */
   ZQUINT32 savedByteIndex;       /**< buffer index saved by a stream mark, all ones when none */
   ZQUINT32 savedFlags;           /**< flags saved by the direct-buffer layer's mark */
   ZQRTErrInfoList errInfo;       /**< the error list */
   ZQUINT32 initCode;             /**< RTXCTXT_INIT_CODE while initialised */
   ZQUINT32 flags;                /**< flags word (RTXCTXT_...) */
   ZQUINT8  diagLevel;            /**< trace level 0..3 */
   ZQUINT8  lastByte;             /**< last byte moved by rtxReadBytes or rtxWriteBytes */
   struct ZQRTSTREAM* pStream;    /**< the attached stream, or null */
   struct ZQRTPrintStream* pPrintStream;  /**< the context's print stream, or null */
   ZQRTDList elemNameStack;       /**< names of the elements being processed (not copied), the top at the tail */
   void* extObjects[3];           /**< extension records of the encoding-rule libraries; each starts with its free function (ZQExtObjFreeFunc) */
   void* pSharedData;             /**< data shared by a family of contexts; not interpreted */
   ZQFreeHookFunc freeHook;       /**< called last by rtxFreeContext, or null */
   void* pBitFieldList;           /**< bit-field trace list, or null */
   ZQUINT16 indent;               /**< indentation of value printing, in blanks */
} ZQCTXT;

/** Run-time twin of ZQRT_VERSION: the library's version number. */
ZQRT_API int rtxGetVersion(void);

ZQRT_END_DECLS

#endif /* RTXCOMMON_H */
