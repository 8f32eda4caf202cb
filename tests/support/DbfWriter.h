// Builds DBF tables and their DBT/FPT memo files in memory, for tests that show the bytes of
// each fault.
//
// Table layout written:
//   OFFSET        SIZE  DESCRIPTION
//   0             1     version byte
//   1             3     last update YY MM DD (124 1 1)
//   4             4     record count, LE
//   8             2     header length H = 32 + 32 x fields + 1 (+ 1 with the pad byte, + 263
//                       with the FoxPro block), LE
//   10            2     record length R = 1 + the field lengths, LE
//   12            17    zero
//   29            1     code-page mark (0 unless set)
//   30            2     zero
//   32 + 32 i     32    field descriptor i: name (11, NUL-padded), type, 4 zero (or, with
//                       the field offsets, the field's offset in the record, LE), length,
//                       decimal count (a character field longer than 255: the length's high
//                       byte), 14 zero
//   32 + 32 n     1     0x0D terminator
//   (one 0x00 with the pad byte)
//   (263 zero bytes with the FoxPro block)
//   H             R     records: ' ' or '*', then the fields
//   end           1     0x1A end-of-file mark (unless turned off)
//
// With the dBASE level 7 layout (WithLevel7Layout; version 0x04, or 0x8C with a memo):
//   0             32    as above; H = 68 + 48 x fields + 1 (+ the field properties)
//   32            32    language driver name "DBWINUS0", NUL-padded
//   64            4     zero
//   68 + 48 i     48    field descriptor i: name (32, NUL-padded), type, length, decimal count,
//                       5 zero, next autoincrement value (LE, 1 for a + field), 4 zero
//   68 + 48 n     1     0x0D terminator
//   (the field properties: as many bytes as given, zero)
// Binary values go into AddRecord as the bytes of their field (the encoders below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class DbfWriter {
public:
    explicit DbfWriter(uint8_t version = 0x03) : m_version(version) {}

    // A character field may be up to 65535 bytes long (the high byte goes to the decimal count).
    DbfWriter &AddField(const std::string &name, char type, uint16_t length, uint8_t decimals = 0);
    // Values in field order, each padded with blanks or cut to its field's length.
    DbfWriter &AddRecord(const std::vector<std::string> &values, bool deleted = false);
    // The 263-byte block that Visual FoxPro writes after the terminator.
    DbfWriter &WithFoxProBlock(bool on = true);
    DbfWriter &WithEndOfFileMark(bool on);
    // One 0x00 after the terminator, counted in the header length, as many writers put it.
    DbfWriter &WithPadAfterTerminator(bool on = true);
    // The code-page mark of header byte 29 (0x03 Windows-1252, 0x65 CP866, ...).
    DbfWriter &WithCodePage(uint8_t mark);
    // The header and the 48-byte descriptors of dBASE level 7, and the field properties
    // structure behind the terminator (propertiesSize zero bytes, counted in the header length).
    DbfWriter &WithLevel7Layout(uint16_t propertiesSize = 0);
    // Each descriptor's bytes 12-15 hold its field's offset in the record, as FoxPro writes.
    DbfWriter &WithFieldOffsets(bool on = true);

    std::vector<uint8_t> Bytes() const;

    uint16_t HeaderLength() const;
    uint16_t RecordLength() const;
    std::size_t FieldCount() const { return m_fields.size(); }
    static std::size_t DescriptorOffset(std::size_t i) { return 32 + 32 * i; }
    // Where descriptor i stands in this table's layout.
    std::size_t DescriptorAt(std::size_t i) const { return m_level7 ? 68 + 48 * i : DescriptorOffset(i); }
    std::size_t TerminatorOffset() const { return DescriptorAt(m_fields.size()); }

    // The bytes of descriptor i as written (32, or 48 in the level 7 layout).
    std::vector<uint8_t> Descriptor(std::size_t i) const;

    // Field bytes of the binary types. Little-endian: Visual FoxPro's and Harbour's I, +, T,
    // @, =, ^ (a Julian day number and milliseconds since midnight for the timestamps).
    static std::string LittleEndian32(int32_t value);
    static std::string LittleEndian64(int64_t value);
    static std::string JulianTimestamp(uint32_t julianDay, uint32_t milliseconds);
    // Level 7: I and + big-endian with the sign bit flipped; O big-endian with the sign bit
    // flipped when positive and every bit flipped when negative; @ the milliseconds since the
    // start of 31 December 0000 (day 0 of the count) stored as O.
    static std::string Level7Integer(int32_t value);
    static std::string Level7Double(double value);
    static std::string Level7Timestamp(int64_t julianDay, uint32_t milliseconds);

private:
    struct Field {
        std::string name;
        char type;
        uint16_t length;
        uint8_t decimals;
    };

    uint8_t m_version;
    bool m_foxProBlock = false;
    bool m_padAfterTerminator = false;
    bool m_endOfFileMark = true;
    bool m_fieldOffsets = false;
    uint8_t m_codePage = 0;
    bool m_level7 = false;
    uint16_t m_propertiesSize = 0;
    std::vector<Field> m_fields;
    std::vector<std::string> m_records; // deletion byte and field bytes
};

// A 32-byte descriptor: name (cut to 11 bytes, NUL-padded), type letter, length, decimals.
std::vector<uint8_t> MakeDescriptor(const std::string &name, char type, uint8_t length, uint8_t decimals = 0);

void PutLE16(std::vector<uint8_t> &bytes, std::size_t offset, uint16_t value);
void PutLE32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value);

// A memo file: dBASE III (512-byte blocks, texts ended by 0x1A 0x1A), dBASE IV (FF FF 08 00
// and a LE length that counts the 8-byte head; block size at offset 20) or FoxPro FPT
// (big-endian type and length; block size at offset 6, header of 512 bytes).
class MemoWriter {
public:
    enum Kind { DBase3, DBase4, FoxPro };

    MemoWriter(Kind kind, uint32_t blockSize);

    // Appends a memo and returns its block number. fptType: 0 picture, 1 text, 2 object.
    uint32_t Add(const std::string &data, uint32_t fptType = 1);
    // Appends raw bytes at the next block without any head or end mark.
    uint32_t AddRaw(const std::string &bytes);

    std::vector<uint8_t> Bytes() const;
    uint32_t BlockSize() const { return m_blockSize; }

    // The block number as a memo field holds it: decimal text right-aligned in width bytes.
    static std::string DecimalField(uint32_t block, std::size_t width);
    // The block number as a 4-byte LE number (Visual FoxPro).
    static std::string BinaryField(uint32_t block);

private:
    void PadToBlock();

    Kind m_kind;
    uint32_t m_blockSize;
    std::vector<uint8_t> m_bytes;
};

} // namespace testsupport
