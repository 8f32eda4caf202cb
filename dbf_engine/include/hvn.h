/*
 * libHVN.so, the DBF repair engine: its exports, its block mask and its option word.
 *
 * AnalyzeTable recovers the field descriptors, the start of the record area and the record
 * count of a damaged dBASE/FoxPro table and reports them through the callback of the block
 * (CB_FIELD_DESCRIPTOR, CB_RECORD_AREA). The source is opened read-only and no file is written.
 *
 * This header compiles as C and as C++.
 */
#ifndef HVN_H
#define HVN_H

#include "engine_api.h"

#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Byte mask of the argument block shared by HVN and libHVN.so (differs from MRV_BLOCK_MASK). */
#define HVN_BLOCK_MASK 0xA7u

/* DBF option word: a flag is set when its bit is; bits 5-7 are not read. */
#define DBFOPT_RECOVER_DELETED 0x01u   /* stored, not used by the engine */
#define DBFOPT_REPAIR_DATE 0x02u       /* RepairFieldValue writes repaired dates */
#define DBFOPT_SPLIT_TABLE 0x04u       /* stored, not used by the engine */
#define DBFOPT_READ_MEMO 0x08u         /* the analysis opens the memo file */
#define DBFOPT_IGNORE_ZERO_MEMO 0x10u  /* with DBFOPT_READ_MEMO: skip an all-zero memo file */
#define DBFOPT_VERSION_SHIFT 8         /* bits 8-15: index of HVN's DBF version list, 0 "Auto
                                          Detect" to 8 "Visual FoxPro"; stored, not used */
#define DBFOPT_MAX_FIELDS_SHIFT 16     /* bits 16-31: maximum field count, 0 means 255; stored,
                                          not used */
#define DBFOPT_DEFAULT 0xFF001Fu

/* Sizes of the binary callback data: CB_FIELD_DESCRIPTOR and CB_RECORD_AREA. */
#define HVN_DESCRIPTOR_SIZE 32
#define HVN_RECORD_AREA_SIZE 12

/*
 * The Visual FoxPro family, by the table's version byte (offset 0 of its header): 0x30 plain,
 * 0x31 with autoincrement fields, 0x32 with varchar or varbinary fields. Their header is
 * followed by a 263-byte block, their B is a double and their V and Q are inline fields.
 */
static inline int HvnIsVisualFoxProVersion(uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

/*
 * dBASE level 7 tables (version byte 0x04, or 0x8C with a memo file) store 48-byte field
 * descriptors with names of up to 31 characters, and their binary numbers in a byte order of
 * their own (HvnIsLevel7Descriptor). AnalyzeTable sends their descriptors in the 32-byte form
 * all the same:
 *
 *   OFFSET SIZE DESCRIPTION
 *   0      11   the first 11 bytes of the name (NUL-padded; a longer name is cut, and the
 *               analysis logs it whole)
 *   11     1    type letter
 *   16     1    field length
 *   17     1    decimal count (0 for a character field: level 7 has no longer ones)
 *   24     4    HVN_LEVEL7_MARK
 *   other       zero
 *
 * The mark tells the caller the dialect of a field, how its binary bytes read, even where the
 * table's version byte is damaged; descriptors of the other dialects never carry it.
 * RepairFieldValue needs no more: level 7 writes its text fields (C, D, F, N, L) as the other
 * dialects do, and binary fields pass it unchanged.
 */
#define HVN_LEVEL7_MARK "dB07"
#define HVN_LEVEL7_MARK_OFFSET 24
#define HVN_LEVEL7_MARK_SIZE 4

static inline int HvnIsLevel7Descriptor(const uint8_t *descriptor)
{
    return memcmp(descriptor + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK, HVN_LEVEL7_MARK_SIZE) == 0;
}

/*
 * The binary fields, by type letter and dialect (numbers little-endian unless said otherwise):
 *
 *   letter  length  dBASE, FoxPro, Harbour                  dBASE level 7
 *   I       4       signed integer                          signed integer, big-endian with
 *                                                           the sign bit flipped (1 is
 *                                                           80 00 00 01)
 *   +       4       autoincrement: signed integer           as I
 *   O       8       (not a type of these dialects)          IEEE double, big-endian, the sign
 *                                                           bit flipped when positive, every
 *                                                           bit flipped when negative
 *   @       8       timestamp (Harbour): Julian day, then   timestamp: milliseconds stored as
 *                   milliseconds since midnight, as T       O, day 1 being 1 January 0001
 *   =       8       modification time (Harbour), as @       (not a type of level 7)
 *   ^       8       row version (Harbour): signed 64 bits   (not a type of level 7)
 *   T, Y            Visual FoxPro datetime and currency
 *
 * A level-7 field of all zero bytes holds no value. RepairFieldValue leaves every binary
 * field as it is: its caller turns the bytes into a value.
 */

/*
 * Memo-type fields: the field holds the number of a block of the memo file, where its value
 * lives. Which type letters (descriptor byte 11) those are depends on the table's family:
 *
 *   letter  dBASE family (every version but Visual FoxPro's)   Visual FoxPro family
 *   M       memo text                                         memo text
 *   G       general (OLE object)                              general
 *   P       picture                                           picture
 *   W       blob where met (no type of the family: repair     blob
 *           makes it 'C')
 *   B       binary memo (dBASE)                               double, 8 bytes in the record
 *   V       variable field (its data in the memo file)        varchar, in the record
 *
 * M, G, P and W are memo fields in every table; B and V only outside the Visual FoxPro family.
 * Every other letter (lower case included) is a field of the record. visualFoxPro:
 * HvnIsVisualFoxProVersion of the table's version byte.
 */
static inline int HvnIsMemoType(uint8_t type, int visualFoxPro)
{
    switch (type) {
    case 'M':
    case 'G':
    case 'P':
    case 'W':
        return 1;
    case 'B':
    case 'V':
        return !visualFoxPro;
    default:
        return 0;
    }
}

/* A memo-type letter in one family or the other: the fields ReadMemoText reads, which knows
 * no table (M, G, P, W, B, V). */
static inline int HvnIsMemoTypeOfAnyFamily(uint8_t type)
{
    return HvnIsMemoType(type, 0) || HvnIsMemoType(type, 1);
}

/*
 * The version bytes whose tables keep their memos in an ".FPT" file when neither memo twin
 * exists on disk: Visual FoxPro (0x30, 0x31), FoxPro 2 with memo (0xF5) and FoxBASE (0xFB).
 * Every other version keeps a ".DBT" file.
 */
static inline int HvnKeepsFptMemo(uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0xF5 || version == 0xFB;
}

/*
 * The memo twins of a table are its path with the extension (from the last '.' after the last
 * '/') replaced by ".DBT" and by ".FPT"; the ".DBT" twin that exists is the memo file, else
 * the ".FPT" twin that exists, else the twin HvnKeepsFptMemo names. Windows names ignore letter
 * case and tables come with x.dbt as often as X.DBT, so a twin is found on disk as:
 *
 *   1. its name as spelled, when that exists (a folder counts);
 *   2. else an entry of its folder whose name has the same bytes but for the case of ASCII
 *      letters (every other byte, UTF-8 or not, compares as it is); of several, the first in
 *      byte order (unsigned bytes, as strcmp orders them), whatever order the folder lists
 *      them in (HvnChooseTwinSpelling);
 *   3. else it does not exist.
 */

/* 1 when the names are equal but for the case of ASCII letters, else 0. */
static inline int HvnSameNameButAsciiCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        int x = *a; /* bytes of 0x80 and above stay what they are, whatever the sign of char */
        int y = *b;
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return 0;
        if (x == 0)
            return 1;
    }
}

/*
 * Step 2 above over the names of the folder's entries (count of them, in any order): the
 * index of the entry that spells twinName, or count when none does.
 */
static inline size_t HvnChooseTwinSpelling(const char *twinName, const char *const *entries, size_t count)
{
    size_t chosen = count;
    size_t i;
    for (i = 0; i < count; ++i) {
        if (HvnSameNameButAsciiCase(entries[i], twinName) &&
            (chosen == count || strcmp(entries[i], entries[chosen]) < 0))
            chosen = i;
    }
    return chosen;
}

/*
 * The length of a field in its record, from its 32-byte descriptor: the length byte (offset 16);
 * a character field ('C', offset 11) longer than 255 bytes keeps the high byte of its length in
 * the decimal count (offset 17), as FoxPro and Clipper write it. A character field with decimal
 * count 0 is as long as its length byte.
 */
static inline uint32_t HvnFieldLength(const uint8_t *descriptor)
{
    return descriptor[11] == 'C' ? descriptor[16] + 256u * descriptor[17] : descriptor[16];
}

/*
 * Analyses one table; the block is masked with HVN_BLOCK_MASK and is not changed.
 * Returns 1 when at least one field descriptor was accepted, else 0.
 */
__attribute__((visibility("default"))) int32_t AnalyzeTable(const EngineArgumentBlock *maskedBlock);

/*
 * Repairs the bytes of one non-memo field in place: D, F, N and L values; other types stay.
 * fieldBytes holds as many bytes as the descriptor's length byte (offset 16).
 */
__attribute__((visibility("default"))) void RepairFieldValue(char *fieldBytes, const uint8_t *descriptor,
                                                             uint32_t optionWord);

/*
 * Writes the text of one memo field into output: the memo's bytes as they are, "Picture" or
 * "Object" for FoxPro binary blocks, a text longer than the buffer cut and ended by
 * "(Truncated...)". It knows no table, so it reads every HvnIsMemoTypeOfAnyFamily letter; the
 * caller, who knows the family, asks only for HvnIsMemoType fields. Unusable input leaves the buffer all zero. The text is
 * zero-terminated only when it is shorter than the buffer. memoHandle is an open descriptor
 * of the memo file that stays the caller's (0 and -1: none); its position moves. memoPath
 * names the file: an ".FPT" extension (any case) selects the FoxPro block format.
 */
__attribute__((visibility("default"))) void ReadMemoText(const char *fieldBytes, const uint8_t *descriptor,
                                                         int memoHandle, uint32_t blockSize,
                                                         const char *memoPath, char *output,
                                                         uint32_t outputSize);

/* 1 when the file opens and holds only zero bytes (an empty file included), else 0. */
__attribute__((visibility("default"))) int32_t IsAllZeroFile(const char *path);

#ifdef __cplusplus
}
#endif

#endif /* HVN_H */
