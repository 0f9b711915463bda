/**
 * rtxContext.h - the context: initialisation and release, buffer set-up,
 * flags, the element-name stack, position mark and reset.
 *
 * \file
 * \ingroup context
 */
#ifndef RTXCONTEXT_H
#define RTXCONTEXT_H

#include "rtxCommon.h"

/* Declares the C interface to a context, whose buffer cursor and optional attached stream together
   define the current position. A value from rtxMarkPos is meant for rtxResetToPos on the same
   context, since its base depends on the stream. */
ZQRT_BEGIN_DECLS

/** An extension record in ZQCTXT.extObjects starts with its free function,
 * which rtxFreeContext calls with the context and the record before it gives
 * the record back to the heap's system memory. */
typedef void (*ZQExtObjFreeFunc)(ZQCTXT* pctxt, void* pObj);

/** Zeroes the whole record and marks it initialised (bit offset 8, indent
 * 0) without creating a heap: functions that allocate create it on first
 * use.  The context must not be null. */
ZQRT_API void rtxPreInitContext(ZQCTXT* pctxt);

/** Prepares a context for use: registers the built-in status texts (once
 * per process), zeroes the record as rtxPreInitContext does and creates its
 * heap with one reference.  Returns 0, or RTXERR_NO_MEMORY (not recorded:
 * there is no heap to hold a record) when the heap cannot be had.  Call it
 * once on a record: a second call on a live context forgets what the
 * context held.  The context must not be null. */
ZQRT_API int  rtxInitContext(ZQCTXT* pctxt);

/** rtxInitContext with the heap's system allocation functions given: the
 * heap record, its blocks and the context's system memory come from
 * malloc_func, realloc_func and free_func. */
ZQRT_API int  rtxInitContextExt(ZQCTXT* pctxt, void* (*malloc_func)(size_t),
                                void* (*realloc_func)(void*, size_t),
                                void (*free_func)(void*));

/** rtxInitContext for a context of another thread: the new context has a
 * heap of its own and shares only pSharedData, copied from pSrcCtxt.
 * Returns the status of rtxInitContext. */
ZQRT_API int  rtxInitThreadContext(ZQCTXT* pctxt, const ZQCTXT* pSrcCtxt);

/** Sets up the message buffer and puts the cursor at its start (byte 0,
 * bit offset 8).  With bufaddr the caller's bufsiz bytes become the buffer
 * (not dynamic: never grown or freed by the library, and the caller keeps
 * it alive while the context uses it).  With a null bufaddr a zeroed
 * dynamic buffer of bufsiz bytes (1024 when 0) is allocated from the heap,
 * or from its system memory when the attached stream uses the context
 * buffer.  The old buffer is not freed.  Returns 0, RTXERR_NOT_INITIALIZED
 * for a context that was not initialised or RTXERR_NO_MEMORY (buffer.data
 * is then null); both recorded. */
ZQRT_API int  rtxInitContextBuffer(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz);

/** rtxInitContextBuffer, then sets RTXCTXT_SETBUFPTR: buffer operations
 * work on this buffer alone and ignore an attached stream.  A failure keeps
 * the flag as it was and is returned with this function's location added. */
ZQRT_API int  rtxCtxtSetBufPtr(ZQCTXT* pctxt, ZQOCTET* bufaddr, ZQSIZE bufsiz);

/** 0 when the context is initialised, else RTXERR_NOT_INITIALIZED (also
 * for a null context); nothing is recorded. */
ZQRT_API int  rtxCheckContext(ZQCTXT* pctxt);

/** Releases everything the context holds, in this order: the attached
 * stream (closed), the print stream, a dynamic buffer, the error records
 * and the name stack, the extension records (each through its free
 * function), the heap reference (the last one frees the heap and every
 * value allocated from it), and finally calls ZQCTXT.freeHook when set.
 * Without a hook the context is marked uninitialised; it may be
 * initialised again.  A null context is ignored. */
ZQRT_API void rtxFreeContext(ZQCTXT* pctxt);

/** Copies the buffer (all its fields), the flags and the stream pointer
 * from psrc to pdest, nothing else: both contexts then share the buffer and
 * the stream record, which stay owned by psrc. */
ZQRT_API void rtxCopyContext(ZQCTXT* pdest, ZQCTXT* psrc);

/** Makes pctxt use the heap of pSrcCtxt (shared by reference count): its
 * error records and name stack are reset, a dynamic buffer from the old
 * heap is copied to the new one (given up when no memory is left), its own
 * heap reference is dropped and one on the other heap is counted.  Nothing
 * happens when either is null or both already share a heap.  While pctxt
 * holds system memory (a stream, a print stream, extension records) and the
 * heaps' allocation functions differ, RTXERR_NOT_SUPPORTED is recorded and
 * nothing changes.  Contexts that share a heap are used by one thread at a
 * time. */
ZQRT_API void rtxCtxtSetMemHeap(ZQCTXT* pctxt, ZQCTXT* pSrcCtxt);

/** Sets (flags |= mask) or clears (flags &= ~mask) bits of the flags word.
 * Only RTXCTXT_SETBUFPTR and RTXCTXT_DIAG mean something to the library;
 * the other bits are free for the encoding-rule libraries. */
/**@{*/
ZQRT_API void rtxCtxtSetFlag(ZQCTXT* pctxt, ZQUINT32 mask);
ZQRT_API void rtxCtxtClearFlag(ZQCTXT* pctxt, ZQUINT32 mask);
/**@}*/

/** The absolute bit position of the cursor: (buffer.byteIndex + the bytes
 * the stream has processed, in stream mode) * 8 + the bits used of the
 * current byte, in unsigned 32-bit arithmetic (it wraps past 512 MiB). */
ZQRT_API ZQUINT32 rtxCtxtGetBitOffset(ZQCTXT* pctxt);

/** With a stream attached, the stream's running count of bytes read or
 * written (rtxStreamGetIOBytes); without one, buffer.byteIndex. */
ZQRT_API ZQUINT32 rtxCtxtGetIOByteCount(ZQCTXT* pctxt);

/** Pushes an element name (not copied: it must live until it is popped) on
 * the name stack that error records take their element path from.  0, or
 * RTXERR_NO_MEMORY (not recorded) when no node can be had. */
ZQRT_API int  rtxCtxtPushElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName);

/** Removes the top name and returns it; null when the stack is empty. */
ZQRT_API const ZQUTF8CHAR* rtxCtxtPopElemName(ZQCTXT* pctxt);

/** Pushes the name of an array item, elemName followed by the bracketed
 * decimal index ("item[12]"), as a text of the context's own.  0 or a
 * negative status, recorded (RTXERR_NO_MEMORY when the text cannot be
 * had).  Pop it with rtxCtxtPopArrayElemName, which frees the text. */
ZQRT_API int  rtxCtxtPushArrayElemName(ZQCTXT* pctxt, const ZQUTF8CHAR* elemName, ZQSIZE idx);

/** Pops a name pushed by rtxCtxtPushArrayElemName and frees its text.
 * TRUE when a name was popped, FALSE on an empty stack. */
ZQRT_API ZQBOOL rtxCtxtPopArrayElemName(ZQCTXT* pctxt);

/** Pushes a type name only when the stack is empty (the outermost name of
 * a message); otherwise does nothing and returns 0.  0 or RTXERR_NO_MEMORY
 * (not recorded). */
ZQRT_API int  rtxCtxtPushTypeName(ZQCTXT* pctxt, const ZQUTF8CHAR* typeName);

/** Pops and returns the name when the stack holds exactly one; otherwise
 * null and the stack is left as it is. */
ZQRT_API const ZQUTF8CHAR* rtxCtxtPopTypeName(ZQCTXT* pctxt);

/** Stores in *ppos a position that rtxResetToPos can return to, so that a
 * decoder can look ahead and back up.  Outside stream mode it is the buffer
 * index.  With a stream it is the stream's position, or, for a stream that
 * cannot seek and reads through the context buffer, an offset from a mark
 * held in the buffer: from then on the buffer keeps the bytes from the mark
 * until a reset to position 0 ends it.  Such a mark needs the context
 * buffer to serve the stream already (after the first read through it):
 * before that, a stream without positions (a socket) fails.  0, or the
 * stream's failure (RTXERR_NOT_SUPPORTED when it has no position),
 * recorded. */
ZQRT_API int  rtxMarkPos(ZQCTXT* pctxt, ZQUINT32* ppos);

/** Returns the cursor to a position from rtxMarkPos.  A reset to 0 of a
 * mark held in the buffer ends the mark.  0, or a recorded status:
 * RTXERR_INVALID_PARAM when no mark is held or pos lies outside the bytes
 * the buffer kept, or the stream's own failure; on failure the cursor does
 * not move.  Outside stream mode pos is taken as the buffer index as it is. */
ZQRT_API int  rtxResetToPos(ZQCTXT* pctxt, ZQUINT32 pos);

ZQRT_END_DECLS

#endif /* RTXCONTEXT_H */
