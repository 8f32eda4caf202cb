/*
 * Assembles Jet rows and data pages byte by byte, plus small encoders for the values tests put in
 * them. JetRowWriter collects fixed bytes, variable columns and null bits; Layout and Build both
 * derive every position from VarOffset, so the offsets in the variable table and the Parts
 * reported to tests always agree. JetDataPageWriter stacks rows downward from the page end as
 * AddRow is called, and Build writes the header, offset table and rows, throwing if they collide.
 */
#include "JetDataPageWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testsupport {

JetRowWriter::JetRowWriter(JetVersion version, uint16_t columnCount)
    : m_version(version), m_columnCount(columnCount), m_bitmap((columnCount + 7u) / 8u, 0)
{
}

JetRowWriter &JetRowWriter::Fixed(uint16_t fixedOffset, const Bytes &bytes)
{
    // Writing past the current end grows the area with zeros first, so any gap between earlier
    // bytes and this offset stays zero.
    if (m_fixed.size() < fixedOffset + bytes.size())
        m_fixed.resize(fixedOffset + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), m_fixed.begin() + fixedOffset);
    return *this;
}

JetRowWriter &JetRowWriter::FixedAreaLength(std::size_t length)
{
    if (m_fixed.size() < length)
        m_fixed.resize(length, 0);
    return *this;
}

JetRowWriter &JetRowWriter::Var(const Bytes &bytes)
{
    m_vars.push_back(bytes);
    m_varTable = true;
    return *this;
}

JetRowWriter &JetRowWriter::WithVarTable()
{
    m_varTable = true;
    return *this;
}

JetRowWriter &JetRowWriter::Bit(uint16_t columnNumber, bool set)
{
    // A column number beyond the columnCount given at construction (rounded up to whole bytes) has
    // no bit to set and throws. For example, column 10 is byte 1, mask 0x04.
    if (columnNumber / 8u >= m_bitmap.size())
        throw std::out_of_range("bit past the null bitmap");
    const auto mask = static_cast<uint8_t>(1u << (columnNumber % 8u));
    if (set)
        m_bitmap[columnNumber / 8u] |= mask;
    else
        m_bitmap[columnNumber / 8u] = static_cast<uint8_t>(m_bitmap[columnNumber / 8u] & ~mask);
    return *this;
}

JetRowWriter &JetRowWriter::JumpBytes(const Bytes &lowestFirst)
{
    m_jumps = lowestFirst;
    return *this;
}

std::size_t JetRowWriter::VarOffset(std::size_t index) const
{
    // Offsets count from the row's first byte, so the column count comes before the fixed area. An
    // index past the last column stops the sum and gives the EOD offset.
    std::size_t offset = CountSize() + m_fixed.size();
    for (std::size_t i = 0; i < index && i < m_vars.size(); ++i)
        offset += m_vars[i].size();
    return offset;
}

Bytes JetRowWriter::ComputedJumps() const
{
    // Jet 3 offset entries hold only the low byte, so a jump byte marks each 256-byte boundary
    // crossed. Jet 4 and rows without a table get none.
    if (m_version != JetVersion::kJet3 || !m_varTable)
        return {};
    const std::size_t varCount = m_vars.size();
    const std::size_t highest = VarOffset(varCount) / 256;
    Bytes lowestFirst;
    // Boundaries are taken from the highest down, so the smallest index ends up at the highest
    // address. For example, count 1, fixed 4, variable sizes 300 and 10 give offsets 5, 305 and
    // EOD 315, so highest is 1 and the jumps are {1}.
    for (std::size_t k = highest; k >= 1; --k) {
        std::size_t first = 0;
        // This always stops, because VarOffset caps its index at the EOD offset, which reaches
        // every boundary up to highest.
        while (VarOffset(first) / 256 < k)
            ++first;
        lowestFirst.push_back(static_cast<uint8_t>(first));
    }
    return lowestFirst;
}

JetRowWriter::Parts JetRowWriter::Layout() const
{
    Parts parts{};
    parts.fixedStart = CountSize();
    parts.varDataStart = parts.fixedStart + m_fixed.size();
    parts.tableStart = VarOffset(m_vars.size());
    const std::size_t tableSize = m_varTable ? EntrySize() * (m_vars.size() + 1) : 0;
    parts.jumpStart = parts.tableStart + tableSize;
    // Explicit JumpBytes replace the computed ones, even in Jet 4 or without a table, so tests can
    // write wrong counts.
    parts.jumpCount = m_jumps ? m_jumps->size() : ComputedJumps().size();
    parts.varCountAt = parts.jumpStart + parts.jumpCount;
    parts.bitmapStart = parts.varCountAt + (m_varTable ? CountSize() : 0);
    parts.size = parts.bitmapStart + m_bitmap.size();
    return parts;
}

Bytes JetRowWriter::Build() const
{
    const Parts parts = Layout();
    Bytes row(parts.size, 0);
    const bool jet4 = m_version == JetVersion::kJet4;
    if (jet4)
        PutU16(row, 0, m_columnCount);
    else
        PutU8(row, 0, static_cast<uint8_t>(m_columnCount));
    PutBytes(row, parts.fixedStart, m_fixed);
    for (std::size_t i = 0; i < m_vars.size(); ++i)
        PutBytes(row, VarOffset(i), m_vars[i]);
    if (m_varTable) {
        const std::size_t varCount = m_vars.size();
        for (std::size_t i = 0; i <= varCount; ++i) {
            // The table is reversed: EOD (i = varCount) sits at tableStart and column 0's start at
            // the highest entry.
            const std::size_t at = parts.tableStart + EntrySize() * (varCount - i);
            const std::size_t offset = VarOffset(i);
            if (jet4)
                PutU16(row, at, static_cast<uint16_t>(offset));
            else
                PutU8(row, at, static_cast<uint8_t>(offset & 0xFF));
        }
        PutBytes(row, parts.jumpStart, m_jumps ? *m_jumps : ComputedJumps());
        if (jet4)
            PutU16(row, parts.varCountAt, static_cast<uint16_t>(varCount));
        else
            PutU8(row, parts.varCountAt, static_cast<uint8_t>(varCount));
    }
    PutBytes(row, parts.bitmapStart, m_bitmap);
    return row;
}

JetDataPageWriter::JetDataPageWriter(JetVersion version, uint32_t ownerPage)
    : m_version(version), m_owner(ownerPage), m_cursor(LayoutOf(version).pageSize)
{
}

JetDataPageWriter &JetDataPageWriter::LongValueOwner()
{
    m_owner = 0x4C41564Cu; // "LVAL"
    return *this;
}

// Rows fill downward from the page end. For example, the first 20-byte row on a 4096-byte page
// starts at 4076, and its entry holds 4076 combined with the flags.
uint16_t JetDataPageWriter::AddRow(const Bytes &row, uint16_t flags)
{
    if (row.size() > m_cursor)
        throw std::length_error("row does not fit on the page");
    m_cursor -= static_cast<uint32_t>(row.size());
    m_rows.emplace_back(static_cast<uint16_t>(m_cursor), row);
    m_entries.push_back(static_cast<uint16_t>(m_cursor | flags));
    return static_cast<uint16_t>(m_entries.size() - 1);
}

uint16_t JetDataPageWriter::AddEntry(uint16_t rawEntry)
{
    // No bytes are placed and the cursor stays put, so the entry may point anywhere, even at bytes
    // later rows overwrite.
    m_entries.push_back(rawEntry);
    return static_cast<uint16_t>(m_entries.size() - 1);
}

Bytes JetDataPageWriter::Build() const
{
    const JetLayout &layout = LayoutOf(m_version);
    Bytes page(layout.pageSize, 0);
    PutU8(page, 0, 1);
    PutU32(page, 4, m_owner);
    PutU16(page, layout.rowCountOffset, static_cast<uint16_t>(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        PutU16(page, EntryOffset(i), m_entries[i]);
    // The entry table must end at or below the lowest row; checking this only now lets rows be
    // added before the final entry count is known.
    const std::size_t tableEnd = EntryOffset(m_entries.size());
    if (tableEnd > m_cursor)
        throw std::length_error("rows overlap the row offset table");
    for (const auto &[start, bytes] : m_rows)
        PutBytes(page, start, bytes);
    // Free space is the gap between the offset table and the lowest placed row, so raw entries
    // from AddEntry shrink it without adding rows.
    PutU16(page, 2, static_cast<uint16_t>(m_cursor - tableEnd));
    return page;
}

// For example, page 5, row 2 gives 0x502.
uint32_t LongValuePointer(uint32_t pageNumber, uint8_t rowIndex) { return (pageNumber << 8) | rowIndex; }

Bytes LongValueReference(uint32_t length, uint32_t flags, uint32_t pointer, const Bytes &inlineData)
{
    // Bytes 8-11 stay zero, and any inline data follows them.
    Bytes reference(12, 0);
    PutU32(reference, 0, length | flags);
    PutU32(reference, 4, pointer);
    reference.insert(reference.end(), inlineData.begin(), inlineData.end());
    return reference;
}

Bytes ChainRow(uint32_t nextPointer, const Bytes &data)
{
    Bytes row = U32Bytes(nextPointer);
    row.insert(row.end(), data.begin(), data.end());
    return row;
}

Bytes Utf16Le(const std::u16string &text)
{
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

Bytes CompressedJet4Text(const std::u16string &text)
{
    // A unit with a zero low byte would read as a switch in a two-byte run.
    if (std::any_of(text.begin(), text.end(), [](char16_t unit) { return (unit & 0xFF) == 0; }))
        return Utf16Le(text);
    const auto oneByte = [](char16_t unit) { return unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF); };
    Bytes bytes{0xFF, 0xFE};
    // Output starts in a one-byte run with no marker, and each zero byte toggles the run.
    bool inOneByteRun = true;
    for (const char16_t unit : text) {
        // For example, "Aé€" gives FF FE 41 E9 00 AC 20. U+0080-U+009F count as two-byte even
        // though they fit in a byte.
        if (oneByte(unit) != inOneByteRun) {
            bytes.push_back(0x00);
            inOneByteRun = !inOneByteRun;
        }
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        if (!inOneByteRun)
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

Bytes Ascii(const std::string &text) { return Bytes(text.begin(), text.end()); }

Bytes U16Bytes(uint16_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

Bytes U32Bytes(uint32_t value)
{
    Bytes bytes(4);
    PutU32(bytes, 0, value);
    return bytes;
}

Bytes U64Bytes(uint64_t value)
{
    Bytes bytes(8);
    // The value is taken apart by shifts, so the bytes come out little-endian on any host.
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

Bytes DoubleBytes(double value)
{
    uint64_t bits = 0;
    // memcpy copies the IEEE bit pattern unchanged, so NaN payloads and negative zero survive
    // encoding.
    std::memcpy(&bits, &value, sizeof bits);
    return U64Bytes(bits);
}

Bytes FloatBytes(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return U32Bytes(bits);
}

} // namespace testsupport
