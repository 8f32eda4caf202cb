// Writes Jet data pages with real rows for tests, in both formats: rows, long-value
// references and chain rows, and pages that hold them. Everything comes back as plain byte
// vectors, with the positions of each part, so a test can damage any byte it likes.
//
// Row (Jet 4 offsets and sizes; Jet 3 in brackets), from the row's first byte:
//   PART                    SIZE                 CONTENT
//   column count N          2 [1]                columns the row was written with
//   fixed area              as written           fixed column bytes at their fixed offsets
//   variable data           as written           variable columns in index order
//   variable-offset table   2 [1] x (vc + 1)     reversed: EOD lowest, the start of column 0
//                                                highest; Jet 3 keeps the low 8 bits only
//   jump bytes              [J]                  Jet 3 only: the first variable index whose
//                                                offset reaches 256, 512, ...; highest address
//                                                holds the smallest index
//   vc                      2 [1]                variable columns
//   null bitmap             ceil(N / 8)          bit k set: column k has a value (Boolean: true)
//
// Data page: header, row offset table (entry i: row start | flags), rows from the page end
// downwards in index order, free space = lowest row start - end of the offset table.
// Long-value reference: u32 length | 0x80000000 inline | 0x40000000 one row, u32 pointer
// (page << 8 | row), 4 unused bytes, inline data.
#pragma once

#include "JetPageBuilder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

class JetRowWriter {
public:
    JetRowWriter(JetVersion version, uint16_t columnCount);

    // Bytes of a fixed column at its fixed offset (the fixed area grows with zeros as needed).
    JetRowWriter &Fixed(uint16_t fixedOffset, const Bytes &bytes);
    // The fixed area's length at least this (zeros).
    JetRowWriter &FixedAreaLength(std::size_t length);
    // The next variable column's bytes (its index is the number of earlier calls).
    JetRowWriter &Var(const Bytes &bytes);
    // A variable-offset table (and vc) even without variable columns.
    JetRowWriter &WithVarTable();
    // Sets (or clears) the null-bitmap bit of a column number.
    JetRowWriter &Bit(uint16_t columnNumber, bool set = true);
    // Jet 3: these jump bytes instead of the computed ones (lowest address first).
    JetRowWriter &JumpBytes(const Bytes &lowestFirst);

    Bytes Build() const;

    // Positions in the built row.
    struct Parts {
        std::size_t fixedStart;  // first byte of the fixed area
        std::size_t varDataStart;
        std::size_t tableStart;  // EOD entry
        std::size_t jumpStart;   // Jet 3 jump bytes (jumpCount of them)
        std::size_t jumpCount;
        std::size_t varCountAt;
        std::size_t bitmapStart;
        std::size_t size;
    };
    Parts Layout() const;
    // The row offset of variable column index's data (index = vc gives EOD).
    std::size_t VarOffset(std::size_t index) const;

private:
    Bytes ComputedJumps() const;
    std::size_t CountSize() const { return m_version == JetVersion::kJet4 ? 2 : 1; }
    std::size_t EntrySize() const { return m_version == JetVersion::kJet4 ? 2 : 1; }

    JetVersion m_version;
    uint16_t m_columnCount;
    Bytes m_fixed;
    std::vector<Bytes> m_vars;
    bool m_varTable = false;
    Bytes m_bitmap;
    std::optional<Bytes> m_jumps;
};

class JetDataPageWriter {
public:
    explicit JetDataPageWriter(JetVersion version, uint32_t ownerPage = 0);

    // Owner field "LVAL": a page of long values.
    JetDataPageWriter &LongValueOwner();
    // Appends a row below the earlier ones; its entry carries flags (0x4000, 0x8000, 0x2000).
    // Returns its row index.
    uint16_t AddRow(const Bytes &row, uint16_t flags = 0);
    // Appends an entry of exactly this value; no bytes are placed and later rows go on below
    // the last placed row.
    uint16_t AddEntry(uint16_t rawEntry);

    Bytes Build() const;

    std::size_t EntryOffset(std::size_t row) const { return RowEntryOffset(m_version, row); }
    uint16_t Entry(std::size_t row) const { return m_entries.at(row); }
    uint32_t PageSize() const { return LayoutOf(m_version).pageSize; }

private:
    JetVersion m_version;
    uint32_t m_owner;
    std::vector<uint16_t> m_entries;
    std::vector<std::pair<uint16_t, Bytes>> m_rows; // start, bytes
    uint32_t m_cursor;                               // start of the lowest placed row
};

// Long values.
uint32_t LongValuePointer(uint32_t pageNumber, uint8_t rowIndex);
// The 12-byte reference; flags 0x80000000 inline, 0x40000000 one row, 0 chain.
Bytes LongValueReference(uint32_t length, uint32_t flags, uint32_t pointer, const Bytes &inlineData = {});
// A chain row: the next row's pointer (0 ends the chain), then data.
Bytes ChainRow(uint32_t nextPointer, const Bytes &data);

// Text in the stored forms.
Bytes Utf16Le(const std::u16string &text);
// Jet 4's compressed form, as Access writes it: the marker FF FE, then runs of one-byte
// characters (U+0001-U+007F and U+00A0-U+00FF, whose bytes are the same in Windows-1252 and in
// Unicode) and of two-byte characters (UTF-16LE), a zero byte before each run but the first.
// A text with a unit whose low byte is zero cannot be compressed: its plain UTF-16LE.
Bytes CompressedJet4Text(const std::u16string &text);
Bytes Ascii(const std::string &text);
Bytes U16Bytes(uint16_t value);
Bytes U32Bytes(uint32_t value);
Bytes U64Bytes(uint64_t value);
Bytes DoubleBytes(double value);
Bytes FloatBytes(float value);

} // namespace testsupport
