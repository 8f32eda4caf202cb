// Building blocks of Jet test files: the constants of the two page formats as a writer needs
// them, little-endian field writes, data pages with a row offset table, and a file image made
// of pages and any other bytes.
//
// Data page (Jet 4 offsets; Jet 3 in brackets):
//   OFFSET      SIZE  DESCRIPTION
//   0           1     page type: 1
//   2           2     free space: bytes between the end of the row offset table and the lowest row
//   4           4     owner: page number of the table definition ("LVAL" on long-value pages)
//   12 [8]      2     row count n
//   14 [10]+2i  2     row offset entry i: bits 0-12 first byte of row i, 0x4000 deleted
//
// The constants here are written from the format, not taken from the engine, so a wrong
// constant on either side shows up as a failing test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class JetVersion { kJet3 = 3, kJet4 = 4 };

struct JetLayout {
    uint32_t pageSize;
    uint32_t dataHeaderSize;      // bytes before the row offset table
    uint32_t rowCountOffset;
    uint32_t maxRowCount;
    uint32_t definitionHeaderSize; // definition header after the 8-byte page header
    uint32_t tableTypeOffset;      // page offsets of the definition header fields
    uint32_t maxColumnCountOffset;
    uint32_t varColumnCountOffset;
    uint32_t columnCountOffset;
    uint32_t logicalIndexCountOffset;
    uint32_t realIndexCountOffset;
    uint32_t realIndexEntrySize;
    uint32_t columnRecordSize;
    uint32_t realIndexRecordSize;
    uint32_t logicalIndexRecordSize;
    uint32_t nameLengthSize;       // 2: byte length + UCS-2 text; 1: byte length + ANSI bytes
};

const JetLayout &LayoutOf(JetVersion version);
const char *VersionName(JetVersion version); // "Jet3", "Jet4": for parameterised test names

// Little-endian writes into a buffer that must already hold the bytes.
void PutU8(std::vector<uint8_t> &bytes, std::size_t offset, uint8_t value);
void PutU16(std::vector<uint8_t> &bytes, std::size_t offset, uint16_t value);
void PutU32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value);
void PutBytes(std::vector<uint8_t> &bytes, std::size_t offset, const std::vector<uint8_t> &value);
uint16_t GetU16(const std::vector<uint8_t> &bytes, std::size_t offset);
uint32_t GetU32(const std::vector<uint8_t> &bytes, std::size_t offset);

// A data page of rows that end at the page's end and fill it downwards: row i starts at
// rowStarts[i] (flags in bits 13-15 allowed). The free space is set to what the lowest row
// leaves after the offset table. The row bytes themselves stay 0.
std::vector<uint8_t> MakeDataPage(JetVersion version, uint32_t ownerPage, const std::vector<uint16_t> &rowStarts);
// Offset of row offset entry i on a data page.
std::size_t RowEntryOffset(JetVersion version, std::size_t row);

// The database header (page 0) with the fields the engine reads, its masked part masked as Jet
// masks it: every byte from 24 on, 126 [Jet 3] or 128 [Jet 4] of them, combined by exclusive or
// with the RC4 key stream of the key C7 DA 39 6B.
//   OFFSET  SIZE  CONTENT
//   0       4     00 01 00 00
//   4       15    "Standard Jet DB"
//   20      1     file format: 0 Jet 3, 1 Jet 4
//   58      2     Jet 3: sort order
//   60      2     code page
//   110     4     Jet 4: sort order
struct JetHeaderFields {
    uint16_t codePage = 1252;
    uint32_t sortOrder = 0x0409; // General
};
std::vector<uint8_t> MakeHeaderPage(JetVersion version, const JetHeaderFields &fields = {});
// The RC4 key stream of the header's key, count bytes: what a byte of the masked part is
// combined with, by its distance from byte 24.
std::vector<uint8_t> HeaderKeyStream(std::size_t count);

// Bytes of a test file: pages at their page numbers, and any bytes anywhere.
class JetFileImage {
public:
    explicit JetFileImage(JetVersion version) : m_version(version) {}

    // Writes page at pageNumber x page size; the image grows with zeros as needed.
    void SetPage(uint64_t pageNumber, const std::vector<uint8_t> &page);
    // Writes bytes at offset (not necessarily page-aligned); grows with zeros as needed.
    void Put(uint64_t offset, const std::vector<uint8_t> &bytes);
    // Inserts bytes at offset, shifting everything behind it.
    void Insert(uint64_t offset, const std::vector<uint8_t> &bytes);

    std::vector<uint8_t> &Bytes() { return m_bytes; }
    const std::vector<uint8_t> &Bytes() const { return m_bytes; }
    uint32_t PageSize() const { return LayoutOf(m_version).pageSize; }
    JetVersion Version() const { return m_version; }

private:
    JetVersion m_version;
    std::vector<uint8_t> m_bytes;
};

// Deterministic noise: the bytes of TestRandom(seed).
std::vector<uint8_t> NoiseBytes(std::size_t count, uint32_t seed);

} // namespace testsupport
