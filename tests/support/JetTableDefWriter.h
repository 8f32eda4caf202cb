// Writes Jet table definitions for tests: the assembled definition and the chain of pages that
// holds it, for both formats. Every count and length field can be set to any value, and the
// bytes come back as plain vectors, so a test can damage any byte it likes.
//
// Assembled definition (Jet 4 offsets; Jet 3 in brackets); on the first page every offset is
// 8 more, behind the page header (type, next page):
//   OFFSET            SIZE       DESCRIPTION
//   0                 4          length field
//   32 [12]           1          table type 'S' / 'N'
//   33 [13]           2          maximum column count
//   35 [15]           2          variable column count
//   37 [17]           2          column count C
//   39 [19]           4          logical index count L
//   43 [23]           4          real index count R
//   55 [35]           12 [8]     x R real-index entries
//                     25 [18]    x C column records
//                                C names: u16 [u8] byte length + UCS-2 [ANSI] text
//                     52 [39]    x R real-index records
//                     28 [20]    x L logical-index records
//                                L names
// Column record: type 0, number 5 [1], variable index 7 [3], flags 15 [13], fixed offset
// 21 [14], length 23 [16]. Real-index record: 10 slots (u16 column, u8 order) at 4 [0],
// flags at 46 [38]. Logical-index record: number at 4 [0], real-index number at 8 [4],
// kind at 23 [19].
#pragma once

#include "JetPageBuilder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct JetColumnDef {
    uint8_t type = 4;          // Long
    uint16_t number = 0;
    uint16_t varIndex = 0;
    uint8_t flags = 0x01;      // 0x01 fixed length, 0x04 autonumber, 0x40 automatic GUID
    uint16_t fixedOffset = 0;
    uint16_t length = 4;       // as stored (Jet 4 Text: bytes)
    std::string name;          // UTF-8; Jet 3 writes the bytes as they are (Windows-1252)
};

struct JetRealIndexDef {
    struct Slot {
        uint16_t column = 0xFFFF;
        uint8_t order = 1;
    };
    std::array<Slot, 10> slots{};
    uint8_t flags = 0;         // 0x01 unique, 0x02 ignore nulls, 0x08 required
};

struct JetLogicalIndexDef {
    uint32_t number = 0;
    uint8_t kind = 0;          // 1 primary key, 2 foreign key
    std::string name;
};

class JetTableDefWriter {
public:
    explicit JetTableDefWriter(JetVersion version) : m_version(version) {}

    JetVersion Version() const { return m_version; }
    const JetLayout &Layout() const { return LayoutOf(m_version); }

    // Header fields; unset counts follow the lists below.
    uint8_t pageType = 2;
    uint8_t tableType = 'N';
    std::optional<uint32_t> lengthField;     // default: the definition's size
    std::optional<uint16_t> maxColumnCount;  // default: the column count
    std::optional<uint16_t> varColumnCount;  // default: the variable-length columns
    std::optional<uint16_t> columnCount;
    std::optional<uint32_t> logicalIndexCount;
    std::optional<uint32_t> realIndexCount;

    std::vector<JetColumnDef> columns;
    std::vector<JetRealIndexDef> realIndexes;
    std::vector<JetLogicalIndexDef> logicalIndexes;

    // The assembled definition.
    std::vector<uint8_t> Definition() const;

    // Offsets in the assembled definition (computed from the lists as written).
    std::size_t ColumnRecordOffset(std::size_t column) const;
    std::size_t ColumnNameOffset(std::size_t column) const;   // its length field
    std::size_t RealIndexRecordOffset(std::size_t index) const;
    std::size_t LogicalIndexRecordOffset(std::size_t index) const;
    std::size_t LogicalNameOffset(std::size_t index) const;   // its length field
    std::size_t End() const;                                  // size of the definition

    // The definition split over pages: chain[i] is the page number of the i-th page, whose
    // next-page field names chain[i + 1] (the last names 0, or loopTo when set). Each page is
    // the page header and a body of page size - 8 bytes; the last body is padded with zeros.
    std::vector<std::vector<uint8_t>> Pages(const std::vector<uint32_t> &chain,
                                            std::optional<uint32_t> loopTo = std::nullopt) const;
    // The pages the definition needs at least.
    std::size_t PagesNeeded() const;

    // The encoded name as the format stores it (length field and text).
    std::vector<uint8_t> EncodeName(const std::string &utf8) const;

    // Places the pages of Pages(chain) in an image at their page numbers.
    void PlaceIn(JetFileImage &image, const std::vector<uint32_t> &chain,
                 std::optional<uint32_t> loopTo = std::nullopt) const;

private:
    JetVersion m_version;
};

// A definition's pages from raw definition bytes (the body of each page in turn).
std::vector<std::vector<uint8_t>> SplitDefinition(JetVersion version, const std::vector<uint8_t> &definition,
                                                  const std::vector<uint32_t> &chain, uint8_t pageType,
                                                  std::optional<uint32_t> loopTo = std::nullopt);

} // namespace testsupport
