/*
 * The call interface shared by both repair engines (libMRV.so, libHVN.so) and their callers.
 *
 * Engine argument block: six words of pointer size, in this order.
 *
 *   word  field        meaning
 *   0     sourcePath   address of the zero-terminated UTF-8 path of the file to analyse
 *   1     reserved     callers pass 0; neither engine reads it
 *   2     options      the engine's option word (mrv.h, hvn.h)
 *   3     targetPath   address of a zero-terminated path; accepted, never used
 *   4     callback     an EngineCallbackFn, or 0 for none
 *   5     userData     handed back unchanged as the third argument of every callback
 *
 * Before the call every byte of the block is combined by exclusive or with the engine's
 * one-byte mask (MRV_BLOCK_MASK, HVN_BLOCK_MASK); the engine undoes that on its own copy and
 * never changes the caller's bytes.
 *
 * The data passed to a callback belongs to the engine and is valid only during the call.
 * Only the result of CB_QUERY_CANCEL is read: nonzero asks the engine to stop.
 *
 * This header compiles as C and as C++.
 */
#ifndef ENGINE_API_H
#define ENGINE_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*EngineCallbackFn)(int32_t code, const void *data, uintptr_t userData);

typedef struct EngineArgumentBlock {
    uintptr_t sourcePath;
    uintptr_t reserved;
    uintptr_t options;
    uintptr_t targetPath;
    uintptr_t callback;
    uintptr_t userData;
} EngineArgumentBlock;

/* Codes shared by both engines. */
enum {
    CB_PROGRESS = 0,      /* data: one unsigned byte, the percentage 0..100 */
    CB_SOURCE_FILE = 11,  /* data: the source path */
    CB_LOG_LINE = 44,     /* data: one log line; "-" asks for a separator line */
    CB_QUERY_CANCEL = 51  /* data: null; a nonzero result stops the loop that asked */
};

/* Codes of the Access engine (libMRV.so). */
enum {
    CB_REPORT_CELL = 45,  /* data: the text of one report cell */
    CB_TABLE_BEGIN = 54,  /* data: the name of the table whose cells follow */
    CB_MDB_ERROR = 55     /* data: an error text */
};

/* Codes of the DBF engine (libHVN.so). */
enum {
    CB_FIELD_DESCRIPTOR = 54, /* data: one repaired 32-byte field descriptor */
    CB_RECORD_AREA = 55,      /* data: 12 bytes, uint64 LE first-record offset, uint32 LE count */
    CB_DBF_ERROR = 56,        /* data: an error text */
    CB_MESSAGE_BOX = 57       /* data: a text for an information message box */
};

#ifdef __cplusplus
#define ENGINE_API_CAST(type, value) reinterpret_cast<type>(value)
#define ENGINE_API_BYTE(value) static_cast<unsigned char>(value)
#else
#define ENGINE_API_CAST(type, value) ((type)(value))
#define ENGINE_API_BYTE(value) ((unsigned char)(value))
#endif

/* Combines every byte of the block with the mask; applying it twice gives the original. */
static inline void EngineMaskBlock(EngineArgumentBlock *block, unsigned char mask)
{
    unsigned char *bytes = ENGINE_API_CAST(unsigned char *, block);
    size_t i;
    for (i = 0; i < sizeof *block; ++i)
        bytes[i] = ENGINE_API_BYTE(bytes[i] ^ mask);
}

#undef ENGINE_API_CAST
#undef ENGINE_API_BYTE

#ifdef __cplusplus
}
#endif

#endif /* ENGINE_API_H */
