/*
 * Builds DBF table bytes and matching memo files in memory. DbfWriter collects field definitions
 * and fixed-width records through chained setters. Bytes then lays out the header, descriptors,
 * terminator, optional extra blocks and records, and HeaderLength and RecordLength are computed
 * from the same settings. MemoWriter grows a memo file block by block in the dBASE III, dBASE IV
 * or FoxPro layout, and rewrites the block count at offset 0 after each Add. The static helpers
 * encode values in the forms that fields hold.
 */
#include "DbfWriter.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace testsupport {

DbfWriter &DbfWriter::AddField(const std::string &name, char type, uint16_t length, uint8_t decimals)
{
    m_fields.push_back({name, type, length, decimals});
    return *this;
}

DbfWriter &DbfWriter::AddRecord(const std::vector<std::string> &values, bool deleted)
{
    // The first byte is the deletion flag, '*' or a space.
    std::string record(1, deleted ? '*' : ' ');
    // A record is built from the fields known now, so add every field before the first record.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // Missing values become blanks; each value is cut or space-padded to its field length.
        // With length 5, "abcdefg" becomes "abcde" and "ab" becomes "ab   ".
        std::string value = i < values.size() ? values[i] : std::string();
        value.resize(m_fields[i].length, ' ');
        record += value;
    }
    m_records.push_back(record);
    return *this;
}

DbfWriter &DbfWriter::WithFoxProBlock(bool on)
{
    m_foxProBlock = on;
    return *this;
}

DbfWriter &DbfWriter::WithPadAfterTerminator(bool on)
{
    m_padAfterTerminator = on;
    return *this;
}

DbfWriter &DbfWriter::WithEndOfFileMark(bool on)
{
    m_endOfFileMark = on;
    return *this;
}

DbfWriter &DbfWriter::WithCodePage(uint8_t mark)
{
    m_codePage = mark;
    return *this;
}

DbfWriter &DbfWriter::WithLevel7Layout(uint16_t propertiesSize)
{
    m_level7 = true;
    m_propertiesSize = propertiesSize;
    return *this;
}

uint16_t DbfWriter::HeaderLength() const
{
    // Adds up the same parts that Bytes appends after the terminator: pad byte, 263-byte FoxPro
    // block and properties. Bytes writes them in a different order, but the total matches.
    return static_cast<uint16_t>(TerminatorOffset() + 1 + (m_padAfterTerminator ? 1 : 0) + (m_foxProBlock ? 263 : 0) +
                                 m_propertiesSize);
}

uint16_t DbfWriter::RecordLength() const
{
    // The count starts at 1 for the deletion flag, so fields of 10 and 5 give 16.
    std::size_t length = 1;
    for (const Field &f : m_fields)
        length += f.length;
    return static_cast<uint16_t>(length);
}

DbfWriter &DbfWriter::WithFieldOffsets(bool on)
{
    m_fieldOffsets = on;
    return *this;
}

std::vector<uint8_t> DbfWriter::Descriptor(std::size_t i) const
{
    const Field &f = m_fields.at(i);
    if (m_level7) {
        // A level-7 descriptor is 48 bytes: a name of up to 32 bytes, then type at 32, the low
        // byte of the length at 33 and decimals at 34.
        std::vector<uint8_t> d(48, 0);
        std::copy_n(f.name.begin(), std::min<std::size_t>(f.name.size(), 32), d.begin());
        d[32] = static_cast<uint8_t>(f.type);
        d[33] = static_cast<uint8_t>(f.length);
        d[34] = f.decimals;
        if (f.type == '+')
            PutLE32(d, 40, 1);
        return d;
    }
    // Character fields longer than 255 split the length: the low byte goes in the length slot and
    // the high byte in the decimals slot. For example, 300 gives 44 and 1.
    if (f.type == 'C' && f.length > 255)
        return MakeDescriptor(f.name, f.type, static_cast<uint8_t>(f.length & 0xFF), static_cast<uint8_t>(f.length >> 8));
    return MakeDescriptor(f.name, f.type, static_cast<uint8_t>(f.length), f.decimals);
}

std::vector<uint8_t> DbfWriter::Bytes() const
{
    std::vector<uint8_t> bytes(32, 0);
    bytes[0] = m_version;
    bytes[1] = 124;
    bytes[2] = 1;
    bytes[3] = 1;
    // All values are little-endian: record count at 4, header length at 8, record length at 10.
    // The code-page mark is at 29.
    PutLE32(bytes, 4, static_cast<uint32_t>(m_records.size()));
    PutLE16(bytes, 8, HeaderLength());
    PutLE16(bytes, 10, RecordLength());
    bytes[29] = m_codePage;
    if (m_level7) {
        static constexpr char kLanguageDriver[] = "DBWINUS0";
        // Level 7 inserts 36 more header bytes: the driver name at 32, the rest zero.
        bytes.resize(68, 0);
        std::copy_n(kLanguageDriver, sizeof kLanguageDriver - 1, bytes.begin() + 32);
    }
    uint32_t offset = 1;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        std::vector<uint8_t> d = Descriptor(i);
        // Each field's position inside the record, counted from 1 past the flag. Fields of 10 and
        // 5 get 1 and 11.
        if (m_fieldOffsets && !m_level7) // level 7 keeps its name in those bytes
            PutLE32(d, 12, offset);
        offset += m_fields[i].length;
        bytes.insert(bytes.end(), d.begin(), d.end());
    }
    // After the terminator come the properties, the pad byte, the FoxPro block and then the
    // records, with no gap.
    bytes.push_back(0x0D);
    bytes.resize(bytes.size() + m_propertiesSize, 0);
    if (m_padAfterTerminator)
        bytes.push_back(0x00);
    if (m_foxProBlock)
        bytes.resize(bytes.size() + 263, 0);
    for (const std::string &record : m_records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    if (m_endOfFileMark)
        bytes.push_back(0x1A);
    return bytes;
}

std::string DbfWriter::LittleEndian32(int32_t value)
{
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
}

std::string DbfWriter::LittleEndian64(int64_t value)
{
    std::string bytes(8, '\0');
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i));
    return bytes;
}

std::string DbfWriter::JulianTimestamp(uint32_t julianDay, uint32_t milliseconds)
{
    // Eight bytes: the day number, then the milliseconds, both little-endian.
    return LittleEndian32(static_cast<int32_t>(julianDay)) + LittleEndian32(static_cast<int32_t>(milliseconds));
}

namespace {

std::string BigEndian(uint64_t value, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(value >> (8 * (size - 1 - i)));
    return bytes;
}

} // namespace

std::string DbfWriter::Level7Integer(int32_t value)
{
    // Flipping the sign bit and storing big-endian makes byte order follow numeric order: 1 gives
    // 80 00 00 01, and -1 gives 7F FF FF FF.
    return BigEndian(static_cast<uint32_t>(value) ^ 0x80000000u, 4);
}

std::string DbfWriter::Level7Double(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    constexpr uint64_t kSign = uint64_t{1} << 63;
    // Negative values are inverted and others get the sign bit set, which also makes byte order
    // follow numeric order. 0.0 gives 80 followed by seven zero bytes.
    return BigEndian((bits & kSign) != 0 ? ~bits : bits | kSign, 8);
}

std::string DbfWriter::Level7Timestamp(int64_t julianDay, uint32_t milliseconds)
{
    constexpr int64_t kJulianDayOfDayZero = 1721425; // 31 December 0000
    // The number of milliseconds since day zero: julianDay 1721426 with 0 ms gives 86400000.
    return Level7Double(static_cast<double>((julianDay - kJulianDayOfDayZero) * 86400000 + milliseconds));
}

std::vector<uint8_t> MakeDescriptor(const std::string &name, char type, uint8_t length, uint8_t decimals)
{
    std::vector<uint8_t> d(32, 0);
    // The name is cut to 11 bytes and zero-padded. The type is at 11, the length at 16 and
    // decimals at 17.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 11), d.begin());
    d[11] = static_cast<uint8_t>(type);
    d[16] = length;
    d[17] = decimals;
    return d;
}

void PutLE16(std::vector<uint8_t> &bytes, std::size_t offset, uint16_t value)
{
    // at() throws std::out_of_range for an offset outside the buffer.
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PutLE32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

namespace {

void PutBE32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * (3 - i)));
}

} // namespace

MemoWriter::MemoWriter(Kind kind, uint32_t blockSize)
    : m_kind(kind), m_blockSize(kind == DBase3 ? 512 : blockSize)
{
    // The header fills the first block or blocks; FoxPro's is at least 512 bytes. With FoxPro and
    // blockSize 64, the first Add lands at block 8.
    m_bytes.assign(kind == FoxPro ? std::max<uint32_t>(512, m_blockSize) : m_blockSize, 0);
    if (kind == DBase4)
        PutLE16(m_bytes, 20, static_cast<uint16_t>(m_blockSize));
    if (kind == FoxPro) {
        // FoxPro stores the block size big-endian in bytes 6 and 7.
        m_bytes[6] = static_cast<uint8_t>(m_blockSize >> 8);
        m_bytes[7] = static_cast<uint8_t>(m_blockSize);
    }
    // Needed when the 512-byte FoxPro header is not a whole number of blocks: with blockSize 300
    // it grows to 600.
    PadToBlock();
}

void MemoWriter::PadToBlock()
{
    const std::size_t rest = m_bytes.size() % m_blockSize;
    if (rest != 0)
        m_bytes.resize(m_bytes.size() + m_blockSize - rest, 0);
}

uint32_t MemoWriter::AddRaw(const std::string &bytes)
{
    // The size is a whole number of blocks here, so this is the index where the bytes start.
    const uint32_t block = static_cast<uint32_t>(m_bytes.size() / m_blockSize);
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    PadToBlock();
    return block;
}

uint32_t MemoWriter::Add(const std::string &data, uint32_t fptType)
{
    std::vector<uint8_t> head;
    std::string tail;
    switch (m_kind) {
    case DBase3:
        // dBASE III text ends with two 0x1A bytes.
        tail = "\x1A\x1A";
        break;
    case DBase4:
        head = {0xFF, 0xFF, 0x08, 0x00, 0, 0, 0, 0};
        // dBASE IV's length counts the 8-byte head as well; FoxPro's below counts only the data.
        PutLE32(head, 4, static_cast<uint32_t>(data.size() + 8));
        break;
    case FoxPro:
        head.assign(8, 0);
        PutBE32(head, 0, fptType);
        PutBE32(head, 4, static_cast<uint32_t>(data.size()));
        break;
    }
    const uint32_t block = AddRaw(std::string(head.begin(), head.end()) + data + tail);
    // The header's block count now covers the new entry, stored big-endian for FoxPro and
    // little-endian otherwise.
    if (m_kind == FoxPro)
        PutBE32(m_bytes, 0, static_cast<uint32_t>(m_bytes.size() / m_blockSize));
    else
        PutLE32(m_bytes, 0, static_cast<uint32_t>(m_bytes.size() / m_blockSize));
    return block;
}

std::vector<uint8_t> MemoWriter::Bytes() const { return m_bytes; }

std::string MemoWriter::DecimalField(uint32_t block, std::size_t width)
{
    char text[16];
    // The number is right-aligned in width with spaces; a longer one is kept whole. Block 7 with
    // width 10 gives nine spaces and then "7".
    std::snprintf(text, sizeof text, "%u", block);
    std::string field(text);
    if (field.size() < width)
        field.insert(0, width - field.size(), ' ');
    return field;
}

std::string MemoWriter::BinaryField(uint32_t block)
{
    std::string field(4, '\0');
    // The block number as four bytes, little-endian.
    for (std::size_t i = 0; i < 4; ++i)
        field[i] = static_cast<char>(block >> (8 * i));
    return field;
}

} // namespace testsupport
