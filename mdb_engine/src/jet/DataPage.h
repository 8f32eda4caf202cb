// Data pages read whole into memory for the row, definition and long-value phases.
//
// The scan tests every byte offset through the read cache of CFile64Ex. The phases after it
// read found pages: the header, the row offset table and the rows of one page, or one row of
// a long value on another page. Read a few bytes at a time through the two buffers of the
// file layer, almost every such read misses both buffers and costs a seek and a read of the
// system; so each page is read once, whole (one Read of a page's size at its offset), and
// decoded from memory. The file does not change during a run, so a page read once stays
// valid.
//
// Data page (Jet 4 offsets; Jet 3 in brackets), little-endian:
//   OFFSET      SIZE  DESCRIPTION
//   12 [8]      2     row count n
//   14 [10]+2i  2     row offset entry i: bits 0-12 row start, 0x4000 deleted, 0x8000/0x2000 carried
// A page found near the end of the file may be cut short: only the bytes the file holds are
// there, and whatever lies beyond them reads as missing, as a short read would.
#pragma once

#include "JetFormat.h"
#include "LittleEndian.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {
class CFile64Ex;
}

namespace mdb {

using ByteArray = std::vector<uint8_t>;

class CDataPage {
public:
    // Reads up to a page of the format at offset. False when fewer bytes than the data-page
    // header came (nothing of the page is then usable). knownEnd is where the file was found to
    // end by an earlier short read (nothing is read at or after it) and is lowered by this one.
    bool Load(engine::CFile64Ex &file, const JetFormat &format, uint64_t offset, uint64_t &knownEnd);

    uint64_t Offset() const { return m_offset; }
    bool IsLoaded() const { return m_loaded; }
    // The header bytes (the format's data-page header size of them); valid once loaded.
    const uint8_t *Header() const { return m_bytes.data(); }
    // The bytes the file held (none before the page is loaded). (The accessors are inline:
    // they run for every row of every walk.)
    std::span<const uint8_t> Bytes() const { return {m_bytes.data(), m_loaded ? m_length : 0u}; }
    uint16_t RowCount() const { return m_loaded ? engine::ReadU16Le(m_bytes.data() + m_format->rowCountOffset) : 0; }

    // The raw row offset entry of a row; false when the page's bytes end before it.
    bool Entry(uint16_t rowIndex, uint16_t &entry) const
    {
        if (!m_loaded)
            return false;
        const uint32_t at = m_format->dataHeaderSize + JetFormat::kRowOffsetEntrySize * uint32_t{rowIndex};
        if (at + JetFormat::kRowOffsetEntrySize > m_length)
            return false;
        entry = engine::ReadU16Le(m_bytes.data() + at);
        return true;
    }
    // The bytes from start to end that the page holds, into row (resized to them); false when
    // there are none.
    bool CopyRow(uint16_t start, uint16_t end, ByteArray &row) const;
    // The same bytes where they lie in the page (valid while the page is); empty when none.
    std::span<const uint8_t> RowBytesOf(uint32_t start, uint32_t end) const
    {
        const uint32_t last = end < m_length ? end : m_length;
        if (!m_loaded || start >= last)
            return {};
        return {m_bytes.data() + start, last - start};
    }

private:
    const JetFormat *m_format = nullptr;
    std::vector<uint8_t> m_bytes; // a page's size; the first m_length bytes came from the file
    uint32_t m_length = 0;
    uint64_t m_offset = 0;
    bool m_loaded = false;
};

// The few pages used last, each read whole once: the long-value rows of the values of one row
// often lie on one page or a short chain of pages, and a table's rows lead to them again and
// again. The least recently used page makes room for the next one.
class CPageCache {
public:
    static constexpr std::size_t kPages = 32; // 128 KiB of 4096-byte pages

    // The page at offset, read now or kept from before; null when not even its header came.
    // Valid until the next call.
    const CDataPage *Get(engine::CFile64Ex &file, const JetFormat &format, uint64_t offset, uint64_t &knownEnd);

private:
    struct Slot {
        CDataPage page;
        uint64_t lastUse = 0;
    };
    std::array<Slot, kPages> m_slots{};
    uint64_t m_clock = 0;
};

// The pages of the group of data pages being read now, each read whole once. The matching of
// orphan pages offers one group to every definition, and each offer walks the group's rows
// (and a match then reads them into a table): the group's pages are read from the file once
// and kept, up to kPages of them; the pages beyond are read again at each walk. The bound is
// set so that the groups of a disk image holding a hundred copies of a database still fit
// (a group is one table's pages across every copy): below it, the walks of a file of many
// copies cost no system call at all; above it, each walk reads the rest page by page.
class CGroupPages {
public:
    static constexpr std::size_t kPages = 8192; // 32 MiB of 4096-byte pages

    // The page at offset of the pages of group; null when not even its header came. Valid until
    // the next call; a call for another group forgets the pages of the one before.
    const CDataPage *Get(engine::CFile64Ex &file, const JetFormat &format, const void *group, uint64_t offset,
                         uint64_t &knownEnd);

private:
    const void *m_group = nullptr;
    std::vector<CDataPage> m_kept;                  // in the order they were first read
    std::unordered_map<uint64_t, std::size_t> m_at; // page offset -> index in m_kept
    CDataPage m_spare;                              // a page beyond the kept ones
};

} // namespace mdb
