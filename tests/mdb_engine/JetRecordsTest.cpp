// Column and index descriptors from their records, and the overlap rule of fixed columns.
#include "JetColumn.h"
#include "JetIndex.h"

#include <gtest/gtest.h>

using mdb::CJetColumn;
using mdb::CJetIndex;
using mdb::ColumnList;

namespace {

TEST(JetColumn, ParseJet4Record)
{
    // A Jet 4 record is 25 bytes, with fields stored low byte first: type at 0, number at 5-6,
    // variable index at 7-8, flags at 15, fixed offset at 21-22, length at 23-24. The flag members
    // keep the masked bits (0x04, 0x40) rather than 0 or 1.
    uint8_t record[25] = {};
    record[0] = 7;                          // Double
    record[5] = 0x34, record[6] = 0x12;     // number
    record[7] = 0x05, record[8] = 0x00;     // variable index
    record[15] = 0x01 | 0x04 | 0x40 | 0x80; // fixed, autonumber, GUID, and a bit not read
    record[21] = 0x10, record[22] = 0x01;   // fixed offset 0x110
    record[23] = 0x08, record[24] = 0x00;   // length 8
    CJetColumn column;
    column.m_name = "old";
    column.m_included = 1;
    column.m_varIndex = 77;
    column.ParseJet4(record);
    // Parsing resets m_included and m_name, whatever they held before.
    EXPECT_EQ(column.m_included, 0u);
    EXPECT_EQ(column.m_type, 7);
    EXPECT_EQ(column.m_number, 0x1234);
    EXPECT_EQ(column.m_length, 8);
    EXPECT_EQ(column.m_name, "");
    EXPECT_EQ(column.m_fixed, 0x01u);
    EXPECT_EQ(column.m_autonumber, 0x04u);
    EXPECT_EQ(column.m_guid, 0x40u);
    EXPECT_EQ(column.m_fixedOffset, 0x110);
    EXPECT_EQ(column.m_varIndex, 77) << "a fixed column leaves the variable index alone";

    // The same object is parsed again as a variable column. This shows that each parse rewrites
    // the flags but touches only the offset field its kind uses.
    record[15] = 0x00; // variable length
    column.m_fixedOffset = 99;
    column.ParseJet4(record);
    EXPECT_EQ(column.m_fixed, 0u);
    EXPECT_EQ(column.m_autonumber, 0u);
    EXPECT_EQ(column.m_guid, 0u);
    EXPECT_EQ(column.m_varIndex, 5);
    EXPECT_EQ(column.m_fixedOffset, 99) << "a variable column leaves the fixed offset alone";
}

TEST(JetColumn, ParseJet3Record)
{
    // A Jet 3 record is 18 bytes: type at 0, number at 1-2, variable index at 3-4, flags at 13,
    // fixed offset at 14-15, length at 16-17. A variable column ignores 0xFFFF at 14-15 and keeps
    // the fresh column's 0.
    uint8_t record[18] = {};
    record[0] = 10;                       // Text
    record[1] = 0x02, record[2] = 0x00;   // number
    record[3] = 0x03, record[4] = 0x00;   // variable index
    record[13] = 0x00;                    // variable length
    record[14] = 0xFF, record[15] = 0xFF; // fixed offset (not read)
    record[16] = 50, record[17] = 0;      // length: Jet 3 Text lengths are characters
    CJetColumn column;
    column.ParseJet3(record);
    EXPECT_EQ(column.m_type, 10);
    EXPECT_EQ(column.m_number, 2);
    EXPECT_EQ(column.m_varIndex, 3);
    EXPECT_EQ(column.m_fixedOffset, 0);
    EXPECT_EQ(column.m_length, 50);
    EXPECT_EQ(column.m_fixed, 0u);
}

// The length a column gets (characters of a Jet 4 Text column, the size DAO gives it) and the
// bytes it occupies in a row's fixed area (a Jet 4 Text column's stored length).
TEST(JetColumn, LengthCorrections)
{
    struct Case {
        bool jet4;
        uint8_t type;
        uint16_t stored;
        uint16_t expected;
        uint32_t fixedBytes;
    };
    // For Jet 4 Text, an even stored length up to 510 is halved into characters (100 gives 50,
    // occupying 100 bytes). A length of 0, an odd length or one above 510 becomes 255 characters
    // over 510 bytes. Type 9 is capped at 255 and 0 becomes 255. Other types keep their stored
    // length, 0 included. For Jet 3 Text, 0 or anything above 255 becomes 255.
    const Case cases[] = {
        {true, 10, 510, 255, 510}, {true, 10, 100, 50, 100}, {true, 10, 20, 10, 20}, {true, 10, 480, 240, 480},
        {true, 10, 0, 255, 510}, {true, 10, 600, 255, 510}, {true, 10, 1, 255, 510},
        {true, 12, 510, 510, 510}, {true, 9, 256, 255, 255}, {true, 9, 255, 255, 255}, {true, 9, 0, 255, 255},
        {true, 9, 16, 16, 16}, {true, 4, 1000, 1000, 1000}, {true, 4, 0, 0, 0},
        {false, 10, 300, 255, 255}, {false, 10, 200, 200, 200}, {false, 10, 0, 255, 255}, {false, 9, 256, 255, 255},
        {false, 12, 0, 0, 0}, {false, 4, 65535, 65535, 65535},
    };
    for (const Case &c : cases) {
        // One 25-byte buffer serves both formats; the Jet 3 parse reads only the first 18 bytes.
        uint8_t record[25] = {};
        record[0] = c.type;
        record[c.jet4 ? 15 : 13] = 0x01; // fixed length
        const int lengthAt = c.jet4 ? 23 : 16;
        record[lengthAt] = static_cast<uint8_t>(c.stored);
        record[lengthAt + 1] = static_cast<uint8_t>(c.stored >> 8);
        CJetColumn column;
        if (c.jet4)
            column.ParseJet4(record);
        else
            column.ParseJet3(record);
        EXPECT_EQ(column.m_length, c.expected) << (c.jet4 ? "Jet 4" : "Jet 3") << " type " << int{c.type}
                                               << " stored " << c.stored;
        EXPECT_EQ(column.FixedBytes(), c.fixedBytes) << (c.jet4 ? "Jet 4" : "Jet 3") << " type " << int{c.type}
                                                     << " stored " << c.stored;
    }
}

// Jet 4 Text columns overlap by their bytes in the row, not by their characters.
TEST(JetColumn, Jet4TextColumnsOverlapByTheirStoredLength)
{
    auto text = [](uint16_t fixedOffset, uint16_t stored) {
        uint8_t record[25] = {};
        record[0] = 10;
        record[15] = 0x01;
        record[21] = static_cast<uint8_t>(fixedOffset), record[22] = static_cast<uint8_t>(fixedOffset >> 8);
        record[23] = static_cast<uint8_t>(stored), record[24] = static_cast<uint8_t>(stored >> 8);
        auto column = std::make_unique<CJetColumn>();
        column->ParseJet4(record);
        return column;
    };
    ColumnList list;
    // If characters were used instead of bytes, this column would span bytes 4-13, and offset 14
    // would miss it. The stored 20 bytes make it span 4-23.
    list.push_back(text(4, 20)); // Text(10): bytes 4-23
    EXPECT_EQ(mdb::FindOverlappingColumn(*text(14, 20), list), 0) << "bytes 14-33 cross bytes 4-23";
    EXPECT_EQ(mdb::FindOverlappingColumn(*text(23, 2), list), 0) << "the first column's last byte";
    EXPECT_EQ(mdb::FindOverlappingColumn(*text(24, 20), list), -1) << "right behind it";
}

// Builds a column directly, without parsing, so m_length is taken as its byte count as it stands.
std::unique_ptr<CJetColumn> Fixed(uint16_t type, uint16_t offset, uint16_t length, bool fixed = true)
{
    auto column = std::make_unique<CJetColumn>();
    column->m_type = type;
    column->m_fixedOffset = offset;
    column->m_length = length;
    column->m_fixed = fixed ? 1 : 0;
    return column;
}

TEST(JetColumn, FindOverlappingColumn)
{
    // The returned index is the position in the list, with null entries counted. The Double at
    // bytes 8-15 is therefore index 2.
    ColumnList list;
    list.push_back(Fixed(4, 0, 4));      // bytes 0-3
    list.push_back(nullptr);             // skipped
    list.push_back(Fixed(7, 8, 8));      // bytes 8-15
    list.push_back(Fixed(1, 4, 4));      // Boolean: occupies nothing
    list.push_back(Fixed(4, 4, 4, false)); // variable: occupies nothing here
    struct Case {
        const char *what;
        std::unique_ptr<CJetColumn> column;
        int expected;
    };
    // A candidate overlaps when its range [offset, offset + length) meets that of a listed fixed,
    // non-Boolean column with nonzero length. A Boolean, zero-length or variable candidate never
    // overlaps.
    Case cases[] = {
        {"inside the first", Fixed(3, 2, 2), 0},
        {"straddling the first and the gap", Fixed(3, 3, 2), 0},
        {"in the gap, touching both neighbours", Fixed(4, 4, 4), -1},
        {"over both", Fixed(5, 0, 16), 0},
        {"inside the second", Fixed(2, 15, 1), 2},
        {"behind everything", Fixed(4, 16, 4), -1},
        {"Boolean over the first", Fixed(1, 0, 4), -1},
        {"length 0 inside the first", Fixed(4, 1, 0), -1},
        {"variable over the first", Fixed(4, 0, 4, false), -1},
        {"end beyond 65535", Fixed(4, 65535, 65535), -1},
    };
    for (Case &c : cases)
        EXPECT_EQ(mdb::FindOverlappingColumn(*c.column, list), c.expected) << c.what;

    // This column sits at index 5. Its end, 65630, is computed beyond 16 bits, so a column at
    // 65534 still falls inside it. Before it was added, the "end beyond 65535" case had nothing to
    // meet.
    list.push_back(Fixed(4, 65530, 100)); // ends past 65535 without wrapping
    EXPECT_EQ(mdb::FindOverlappingColumn(*Fixed(4, 65534, 1), list), 5);
    EXPECT_EQ(mdb::FindOverlappingColumn(*Fixed(4, 0, 4), ColumnList{}), -1);
}

TEST(JetIndex, RealAndLogicalRecordsOfBothFormats)
{
    struct Format {
        bool jet4;
        std::size_t size, slots, flags, logicalSize, kind;
    };
    // Jet 4 real-index records are 52 bytes, with slots from byte 4 and flags at 46; logical
    // records are 28 bytes, with the kind at 23. Jet 3 uses 39 bytes with slots at 0 and flags at
    // 38, and 20-byte logical records with the kind at 19.
    for (const Format f : {Format{true, 52, 4, 46, 28, 23}, Format{false, 39, 0, 38, 20, 19}}) {
        std::vector<uint8_t> record(f.size, 0xEE);
        for (std::size_t s = 0; s < 10; ++s) {
            // There are ten 3-byte slots, each a 2-byte column number and an order byte. Slots 0
            // and 1 name columns 1 and 2. The rest hold 0xFFFF, which parses as kUnusedSlot.
            record[f.slots + 3 * s] = static_cast<uint8_t>(s < 2 ? s + 1 : 0xFF);
            record[f.slots + 3 * s + 1] = static_cast<uint8_t>(s < 2 ? 0 : 0xFF);
            record[f.slots + 3 * s + 2] = static_cast<uint8_t>(s == 1 ? 0 : 1);
        }
        // Unique, ignore-nulls and required keep their masked bits. Bit 0x04 is set too, yet
        // m_primary stays 0: primary and foreign-key marks come only from the logical record.
        record[f.flags] = 0x01 | 0x02 | 0x08 | 0x04;
        CJetIndex index;
        if (f.jet4)
            index.ParseJet4(record.data());
        else
            index.ParseJet3(record.data());
        EXPECT_EQ(index.m_slots[0].number, 1);
        EXPECT_EQ(index.m_slots[0].order, 1);
        EXPECT_EQ(index.m_slots[1].number, 2);
        EXPECT_EQ(index.m_slots[1].order, 0);
        for (std::size_t s = 2; s < 10; ++s)
            EXPECT_EQ(index.m_slots[s].number, CJetIndex::kUnusedSlot);
        EXPECT_EQ(index.m_unique, 0x01u);
        EXPECT_EQ(index.m_ignoreNulls, 0x02u);
        EXPECT_EQ(index.m_required, 0x08u);
        EXPECT_EQ(index.m_primary, 0u);
        EXPECT_EQ(index.m_foreignKey, 0u);

        std::vector<uint8_t> logical(f.logicalSize, 0);
        // One index object is reused across kinds. Kind 1 marks primary, kind 2 foreign key, and
        // kinds 0 and 3 neither; each call also clears the mark the previous kind set.
        for (const auto &[kind, primary, foreign] : {std::tuple{1, 1u, 0u}, std::tuple{2, 0u, 1u}, std::tuple{0, 0u, 0u},
                                                     std::tuple{3, 0u, 0u}}) {
            logical[f.kind] = static_cast<uint8_t>(kind);
            if (f.jet4)
                index.SetTypeJet4(logical.data());
            else
                index.SetTypeJet3(logical.data());
            EXPECT_EQ(index.m_primary, primary) << kind;
            EXPECT_EQ(index.m_foreignKey, foreign) << kind;
        }
    }
    // A default-constructed index has every slot unused, with order 1.
    const CJetIndex fresh;
    for (const auto &slot : fresh.m_slots) {
        EXPECT_EQ(slot.number, 0xFFFF);
        EXPECT_EQ(slot.order, 1);
    }
}

} // namespace
