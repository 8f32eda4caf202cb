// An index descriptor, read from a real-index record and named and typed by a logical-index record.
//
// Real-index record (Jet 4 offsets; Jet 3 in brackets), 52 [39] bytes:
//   OFFSET     SIZE  DESCRIPTION
//   4 [0]      30    ten column slots: u16 column number (0xFFFF unused), u8 order (0 descending)
//   46 [38]    1     flags: 0x01 unique, 0x02 ignore nulls, 0x08 required
// Logical-index record, 28 [20] bytes:
//   4 [0]      4     the logical index's own number
//   8 [4]      4     real-index number: position of the real index it names (several logical
//                    indexes may share one, e.g. a primary key and a foreign key on its column)
//   23 [19]    1     kind: 1 primary key, 2 foreign key, other: ordinary index
#pragma once

#include "JetFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdb {

class CJetIndex {
public:
    struct ColumnSlot {
        uint16_t number = 0xFFFF; // 0xFFFF: slot unused
        uint8_t order = 1;        // 0: descending
    };

    CJetIndex() = default;
    CJetIndex(const CJetIndex &) = default;
    CJetIndex &operator=(const CJetIndex &) = default;
    virtual ~CJetIndex() = default;

    // Slots and flags from a real-index record.
    void Parse(const JetFormat &format, const uint8_t *record);
    void ParseJet4(const uint8_t *record) { Parse(kJet4Format, record); }
    void ParseJet3(const uint8_t *record) { Parse(kJet3Format, record); }
    // Primary and foreign key from a logical-index record.
    void SetType(const JetFormat &format, const uint8_t *record);
    void SetTypeJet4(const uint8_t *record) { SetType(kJet4Format, record); }
    void SetTypeJet3(const uint8_t *record) { SetType(kJet3Format, record); }
    // Whether a logical-index record describes a foreign key.
    static bool IsForeignKeyRecord(const JetFormat &format, const uint8_t *record);

    static constexpr uint16_t kUnusedSlot = 0xFFFF;

    std::string m_name;
    std::array<ColumnSlot, 10> m_slots{};
    uint32_t m_primary = 0;
    uint32_t m_unique = 0;       // flag 0x01 kept as its bit value
    uint32_t m_ignoreNulls = 0;  // flag 0x02
    uint32_t m_required = 0;     // flag 0x08
    uint32_t m_foreignKey = 0;
};

using IndexList = std::vector<std::unique_ptr<CJetIndex>>;

} // namespace mdb
