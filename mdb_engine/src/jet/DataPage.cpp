/*
 * Reads data pages whole into memory and serves them from two caches: CPageCache keeps the 32
 * pages used last, and CGroupPages keeps every page of the current group up to its bound. Both
 * return pointers into their own storage, so a page from Get may be replaced or moved by the next
 * Get on the same cache. Each load can lower the shared knownEnd, and later loads use it to skip
 * offsets past the file's end without a read.
 */
#include "DataPage.h"

#include "File64Ex.h"
#include "LittleEndian.h"

#include <algorithm>
#include <limits>

namespace mdb {

bool CDataPage::Load(engine::CFile64Ex &file, const JetFormat &format, uint64_t offset, uint64_t &knownEnd)
{
    // The fields are reset before the early return, so a refused page reads as not loaded and
    // empty while its offset still matches later lookups.
    m_format = &format;
    m_offset = offset;
    m_length = 0;
    m_loaded = false;
    m_bytes.resize(format.pageSize);
    // Offsets past the 63-bit range of the file layer read nothing, nor do those past the end.
    // (Damaged long-value pointers lead anywhere; no system call is spent on them.)
    if (offset >= knownEnd || offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    file.Seek(static_cast<int64_t>(offset), engine::CFile64::begin);
    m_length = file.Read(m_bytes.data(), format.pageSize);
    // For a 4096-byte page at offset 8192 of a 10000-byte file, 1808 bytes come and knownEnd falls
    // to 10000 if it stood higher.
    if (m_length < format.pageSize) // a short read: the file ends there
        knownEnd = std::min(knownEnd, offset + m_length);
    m_loaded = m_length >= format.dataHeaderSize;
    return m_loaded;
}

bool CDataPage::CopyRow(uint16_t start, uint16_t end, ByteArray &row) const
{
    // Clips the end to the bytes the file held, so a row running past a short page is cut there.
    const uint32_t last = std::min<uint32_t>(end, m_length);
    if (!m_loaded || start >= last) {
        row.clear();
        return false;
    }
    row.assign(m_bytes.begin() + start, m_bytes.begin() + last);
    return true;
}

const CDataPage *CPageCache::Get(engine::CFile64Ex &file, const JetFormat &format, uint64_t offset,
                                 uint64_t &knownEnd)
{
    ++m_clock;
    Slot *oldest = &m_slots[0];
    for (Slot &slot : m_slots) {
        // lastUse 0 marks a slot never filled, whose default offset 0 must not match a request for
        // offset 0.
        if (slot.lastUse != 0 && slot.page.Offset() == offset) {
            slot.lastUse = m_clock;
            // A failed page stays with its offset, so repeating the request returns null again
            // without another read.
            return slot.page.IsLoaded() ? &slot.page : nullptr;
        }
        if (slot.lastUse < oldest->lastUse)
            oldest = &slot;
    }
    oldest->lastUse = m_clock;
    return oldest->page.Load(file, format, offset, knownEnd) ? &oldest->page : nullptr;
}

const CDataPage *CGroupPages::Get(engine::CFile64Ex &file, const JetFormat &format, const void *group,
                                  uint64_t offset, uint64_t &knownEnd)
{
    // Groups are told apart only by pointer identity; a new group drops every kept page.
    if (group != m_group) {
        m_group = group;
        m_kept.clear();
        m_at.clear();
    }
    if (const auto it = m_at.find(offset); it != m_at.end()) {
        const CDataPage &page = m_kept[it->second];
        return page.IsLoaded() ? &page : nullptr;
    }
    if (m_kept.size() >= kPages)
        return m_spare.Load(file, format, offset, knownEnd) ? &m_spare : nullptr;
    // The index is recorded before emplace_back, so it equals the new page's position; growing
    // m_kept may move earlier pages.
    m_at.emplace(offset, m_kept.size());
    CDataPage &page = m_kept.emplace_back();
    return page.Load(file, format, offset, knownEnd) ? &page : nullptr;
}

} // namespace mdb
