// TDBase, the reader behind HVN's record report.
//
// During a single repair the main window's callback hands it what the DBF engine recovers:
// each 32-byte field descriptor (CB_FIELD_DESCRIPTOR: AddField) and the record area
// (CB_RECORD_AREA: SetRecordArea). After a successful run the main window opens the source
// table and, when its memo options allow it, the memo file (OpenTable, OpenMemo, both
// read-only with others allowed to read), and the report asks for one cell at a time
// (GetFieldText). Nothing is cached: each cell is one seek and one read of the field's bytes.
//
// Record area (CB_RECORD_AREA, 12 bytes, little-endian):
//   OFFSET SIZE DESCRIPTION
//   0      8    offset of the first record in the source file
//   8      4    record count
//
// Record layout as the report reads it: the deletion byte, then the recovered fields in
// order, each as long as HvnFieldLength says (the length byte, descriptor byte 16; a character
// field keeps the high byte of a length above 255 in byte 17). The record length
// of the file's header is not used. Record r, field f starts at
//   DataOffset + r x (1 + FieldEnd(last)) + 1 + FieldEnd(f - 1)      (64-bit, unsigned).
//
// The text of a cell, by the descriptor's type letter (byte 11) and the dialect of the field
// (a descriptor with the level-7 mark of hvn.h is a dBASE level 7 field):
//   I, + (length 4)     LE int32, as a decimal number (+: Harbour's autoincrement)
//   Y (length 8)        LE int64 currency in units of 1/10000, with four decimals
//   T, @, = (length 8)  LE int32 Julian day number, LE int32 milliseconds since midnight, as
//                       "yyyy-MM-dd hh:mm:ss" (".zzz" added when the milliseconds are not
//                       whole seconds); day 0 or an all-blank field is empty (@ and =:
//                       Harbour's timestamp and modification time)
//   ^ (length 8)        LE int64, Harbour's row version
//   level 7: I, + (4)   the big-endian forms of Level7Values.h: the integer, the double (O)
//            O, @ (8)   written as B below, the timestamp (@) as T; all zero bytes are empty
//                       (Level7Values.h)
//   B (length 8)        in tables of the Visual FoxPro family (version 0x30, 0x31, 0x32): LE
//                       double, written as the shortest text that reads back as the same
//                       number (as Python's repr writes it: "1.5", "100.0", "1e+16",
//                       "1.5e-05"), with QLocale()'s decimal point
//   V                   in the Visual FoxPro family: inline varchar; the value's length comes
//                       from the field's bit in _NullFlags (DBase.cpp): with the bit set the
//                       field's last byte holds it, without it the whole field is the value;
//                       a NULL value is empty; a table without _NullFlags: the field with
//                       its trailing blanks and NULs cut
//   Q                   in the Visual FoxPro family: inline varbinary, its value found as for
//                       V, every byte as two upper-case hex digits, separated by blanks
//                       ("4F 6B 00")
//   memo fields         the letters HvnIsMemoType (hvn.h) names for the table's family:
//                       ReadMemoText of libHVN.so into a 255-byte buffer, up to its first
//                       NUL; empty without an open memo file
//   any other           RepairFieldValue of libHVN.so repairs the bytes in place (dates,
//                       numbers, logicals); the text up to the first NUL
// The binary types never reach RepairFieldValue, which would take them for text. A binary
// field of another length, or of a type its dialect does not have, takes the path of "any
// other".
//
// A field cut by the end of the file: a character field shows the bytes that exist (the rest
// blank); any other is empty, since a cut number, date or logical would be another value. A
// cell of a record or field outside the recovered layout is empty.
//
// Texts are decoded by the table's code-page mark (header byte 29): 0x01 CP437, 0x02 CP850,
// 0x03 and 0x57 Windows-1252, 0x64 CP852, 0x65 CP866, 0xC8 Windows-1250, 0xC9 Windows-1251,
// 0xCA Windows-1254, 0xCB Windows-1253; any other mark as Windows-1252. A byte that the code
// page does not define (0x81 in Windows-1252) stands for the character of the same number,
// so no byte is lost.
//
// Open failures: OpenTable and OpenMemo return false and keep the text "Cannot open file %s"
// with the file name; OpenError() gives the texts of the table's and of the memo's failure
// (one line each) until the next successful open or close of that file, so the main window
// and the report can say why cells are empty.
#pragma once

#include "dbf_repair/Stream64.h"
#include "hvn.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using TDbfDescriptor = std::array<uint8_t, HVN_DESCRIPTOR_SIZE>;  // one field descriptor as the engine sends it
using TDbfHeader = std::array<uint8_t, 32>;      // the first 32 bytes of the table

// The memo block sizes a file has when its header does not say otherwise.
inline constexpr int32_t kDbtBlockSize = 512;
inline constexpr int32_t kFptBlockSize = 64;

class TTextDecoder;

class TDBase {
public:
    TDBase();
    ~TDBase();
    TDBase(const TDBase &) = delete;
    TDBase &operator=(const TDBase &) = delete;

    // CB_FIELD_DESCRIPTOR: keeps a copy of the 32 bytes.
    void AddField(const uint8_t *descriptor32);
    // CB_RECORD_AREA: DataOffset and RecordCount from the 12 bytes.
    void SetRecordArea(const uint8_t *area12);

    // Opens the table and reads Header (a short file leaves the rest zero). On failure there
    // is no stream, Header is zero and the open error is kept.
    bool OpenTable(const QString &fileName, uint16_t mode = fmOpenRead | fmShareDenyWrite);
    // Closes the table, zeroes Header and forgets the table's open error.
    void CloseTable();
    // Opens the memo file and finds its block size (GetMemoBlockSize). On failure there is no
    // stream, MemoFileName is empty, MemoBlockSize is kDbtBlockSize and the open error is kept.
    bool OpenMemo(const QString &fileName, uint16_t mode = fmOpenRead | fmShareDenyWrite);
    // Closes the memo file, empties MemoFileName, MemoBlockSize back to kDbtBlockSize, and
    // forgets the memo's open error.
    void CloseMemo();

    // "Cannot open file <name>" for the table and for the memo file, one line each; empty
    // when neither failed.
    QString OpenError() const;

    // The table's code-page mark (header byte 29) and the text of bytes decoded by it.
    uint8_t CodePageMark() const { return Header[29]; }
    QString DecodeText(const char *bytes, std::size_t count) const;

    std::vector<TDbfDescriptor> Fields;    // in the order of CB_FIELD_DESCRIPTOR
    int64_t DataOffset = 0;                // offset of the first record
    uint32_t RecordCount = 0;
    TDbfHeader Header{};                   // byte 0 version, byte 29 code-page mark
    uint32_t Options = DBFOPT_DEFAULT;     // the DBF option word passed to RepairFieldValue
    std::unique_ptr<TFileStream64> TableStream;
    std::unique_ptr<TFileStream64> MemoStream;
    QString MemoFileName;                  // of the open memo file, "" when none
    int32_t MemoBlockSize = kDbtBlockSize;

private:
    QString m_tableOpenError;
    QString m_memoOpenError;
    mutable std::unique_ptr<TTextDecoder> m_decoder;  // for the mark of the last text decoded
};

// TRUE when the table's memo file is a ".DBT" file, FALSE for ".FPT": the ".DBT" twin of the
// source exists, else the ".FPT" twin exists, else by the version byte (0x30, 0x31, 0xF5 and
// 0xFB keep FPT memos). A twin that does not exist as spelled is looked up in its folder by the
// rule of hvn.h (ASCII letters without regard to case, the first spelling in byte order), as
// the engine looks it up.
bool IsDbtMemo(const QString &sourceFileName, const TDbfHeader &header);

// The memo file of the table: the twin IsDbtMemo chooses, in the letter case found on disk
// when it exists, else the source name with ".DBT" or ".FPT" in place of its extension.
QString GetMemoFileName(const QString &sourceFileName, const TDbfHeader &header);

// TRUE unless the upper-cased extension of the name is ".FPT".
bool IsDbtFile(const QString &memoFileName);

void ReverseBytes(uint8_t *buffer, std::size_t count);

// The memo block size: kDbtBlockSize for a DBT and kFptBlockSize for an FPT file, unless the
// file's header says otherwise (DBT: LE 16 bits at byte 20 when at least 22 bytes came; FPT: BE
// 16 bits at byte 6 when at least 8 bytes came; 0 keeps the default). Without a stream: the
// default.
int32_t GetMemoBlockSize(const QString &memoFileName, TStream64 *memoStream);

// Whether the reader takes the field's value from the memo file: HvnIsMemoType (hvn.h) of its
// type letter in the family of the table's version byte (Header[0]).
bool IsMemoField(const TDBase &db, const TDbfDescriptor &descriptor);

// True when a recovered field takes its value from the memo file (IsMemoField), so that the
// report needs the memo file open.
bool NeedsMemoFile(const TDBase &db);

// The sum of the lengths (HvnFieldLength) of fields 0 to min(index, field count - 1); 0 when
// that is negative.
int64_t FieldEnd(const TDBase &db, int64_t index);

// The display text of one cell (see above); "" outside the recovered layout.
QString GetFieldText(const TDBase &db, uint32_t recNo, int64_t fieldNo);

// The text of bytes decoded by a code-page mark (header byte 29), as TDBase decodes them.
QString DecodeDbfText(const char *bytes, std::size_t count, uint8_t codePageMark);
