// A column descriptor, read from a column record of a table definition.
//
// Column record (Jet 4 offsets; Jet 3 in brackets):
//   OFFSET     SIZE  DESCRIPTION
//   0 [0]      1     column type (DAO field type number)
//   5 [1]      2     column number
//   7 [3]      2     variable-column index (variable-length columns)
//   11 [9]     1     Decimal columns: precision (not used)
//   12 [10]    1     Decimal columns: scale, the digits after the decimal point
//   15 [13]    1     flags: 0x01 fixed length, 0x04 autonumber, 0x40 GUID generated automatically
//   21 [14]    2     offset in the row's fixed-column area (fixed-length columns)
//   23 [16]    2     length in bytes (Jet 4 Text: 2 bytes per character)
//
// A Jet 4 Text column's length counts characters (the size DAO gives the field, the most a
// value holds), while its fixed bytes in a row are the stored length: two per character, as
// the column holds its characters either as UTF-16 or, after the FF FE marker, one byte each.
#pragma once

#include "JetFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdb {

class CJetColumn {
public:
    CJetColumn() = default;
    CJetColumn(const CJetColumn &) = default;
    CJetColumn &operator=(const CJetColumn &) = default;
    virtual ~CJetColumn() = default;

    // Fill from a column record of the given format (25 bytes for Jet 4, 18 for Jet 3).
    void Parse(const JetFormat &format, const uint8_t *record);
    void ParseJet4(const uint8_t *record) { Parse(kJet4Format, record); }
    void ParseJet3(const uint8_t *record) { Parse(kJet3Format, record); }

    bool IsFixed() const { return m_fixed != 0; }
    // The bytes a fixed column occupies in the row's fixed area.
    uint32_t FixedBytes() const { return uint32_t{m_length} * m_bytesPerUnit; }

    uint32_t m_included = 0;     // the column's values are reported and written
    uint16_t m_type = 0;         // Jet type
    uint16_t m_number = 0;       // column number: bit of the null bitmap
    uint16_t m_length = 0;       // bytes (Jet 4 Text: characters), after the corrections
    uint8_t m_bytesPerUnit = 1;  // row bytes per unit of m_length: 2 for Jet 4 Text, else 1
    std::string m_name;          // UTF-8
    uint32_t m_fixed = 1;        // flag 0x01 kept as its bit value
    uint32_t m_autonumber = 0;   // flag 0x04
    uint32_t m_guid = 0;         // flag 0x40 (replication: GUID generated automatically)
    uint16_t m_fixedOffset = 0;  // fixed-length columns: offset in the fixed area
    uint16_t m_varIndex = 0;     // variable-length columns: variable-column index
    uint8_t m_scale = 0;         // Decimal columns: digits after the decimal point
};

using ColumnList = std::vector<std::unique_ptr<CJetColumn>>;

// Index in list of the first column whose fixed bytes overlap those of column, or -1.
// Only fixed-length, non-Boolean columns of nonzero length occupy bytes; null entries are skipped.
int FindOverlappingColumn(const CJetColumn &column, const ColumnList &list);

} // namespace mdb
