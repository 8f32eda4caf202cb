#include "PageScanner.h"

#include "File64Ex.h"
#include "MdbEngine.h"
#include "PageTests.h"

#include <cassert>
#include <memory>

namespace mdb {
namespace {

// The progress of a scan after position Q of a file of length L: start + trunc(Q x 100 / L /
// divisor) in double precision, modulo 256. The value changes only about a hundred times per
// scan, so it is recomputed only at positions where it may have changed: below the estimated
// next change by a safe margin. A divisor of 0 would divide by zero; it counts as 1.
class CScanProgress {
public:
    CScanProgress(uint8_t start, uint8_t divisor, uint64_t length)
        : m_start(start), m_divisor(divisor == 0 ? 1.0 : divisor), m_length(static_cast<double>(length))
    {
    }

    uint8_t At(uint64_t position)
    {
        if (position >= m_recheckAt)
            Recompute(position);
        return m_value;
    }

private:
    uint64_t Quotient(uint64_t position) const
    {
        return static_cast<uint64_t>(static_cast<double>(position) * 100.0 / m_length / m_divisor);
    }

    void Recompute(uint64_t position)
    {
        const uint64_t quotient = Quotient(position);
        m_value = static_cast<uint8_t>((m_start + quotient) & 0xFF);
        // The next value begins at about (quotient + 1) x L x divisor / 100; the margin covers
        // the rounding of the double computation many times over.
        const double next = (static_cast<double>(quotient) + 1.0) * m_length * m_divisor / 100.0;
        const double safe = next - 2.0 - next * 1e-9;
        m_recheckAt = safe <= static_cast<double>(position) + 1.0 ? position + 1 : static_cast<uint64_t>(safe);
    }

    uint64_t m_start;
    double m_divisor;
    double m_length;
    uint64_t m_recheckAt = 0;
    uint8_t m_value = 0;
};

// The part of the file the page tests at the current offset can read, held in memory and
// read through the file object: every offset's tests read at most one page from it, so the
// window slides on once fewer than a page's bytes are left behind the offset.
class CScanWindow {
public:
    // A file smaller than the window gets a window of its own length, but never less than a page.
    CScanWindow(engine::CFile64Ex &file, uint32_t pageSize, uint64_t fileLength)
        : m_file(file), m_pageSize(pageSize),
          m_size(engine::CFile64Ex::ReadSizeFor(fileLength, pageSize, kPagesPerWindow * pageSize)),
          m_memory(std::make_unique_for_overwrite<uint8_t[]>(m_size))
    {
    }

    // Makes the window hold the bytes the tests at offset may read; false at the end of the file.
    bool Cover(uint64_t offset)
    {
        if (offset >= m_bytes.Base() && offset < m_bytes.End() && (m_atEnd || offset + m_pageSize <= m_bytes.End()))
            return true;
        m_file.Seek(static_cast<int64_t>(offset), engine::CFile64::begin);
        const uint32_t delivered = m_file.Read(m_memory.get(), m_size);
        m_bytes.Reset(m_memory.get(), offset, delivered);
        m_atEnd = delivered < m_size;
        return delivered > 0;
    }

    pagetest::CWindowBytes &Bytes() { return m_bytes; }

private:
    static constexpr uint32_t kPagesPerWindow = 64;

    engine::CFile64Ex &m_file;
    uint32_t m_pageSize;
    uint32_t m_size;                      // bytes asked for per read
    std::unique_ptr<uint8_t[]> m_memory; // only the bytes a read delivered are looked at
    pagetest::CWindowBytes m_bytes;
    bool m_atEnd = false;
};

// Both page tests begin with the page type, which no page has as 0: at an offset whose first
// byte is zero neither test can pass. The holes of a sparse file hold only zeros, so the scan
// leaves out every offset inside one.
static_assert(JetFormat::kPageTypeOffset == 0, "the offsets a hole leaves out are those inside it");

// The first offset at or after offset, below length, that may begin a page, and in dataEnd
// where the data it lies in ends; length when only holes are left.
uint64_t NextOffsetWithData(const engine::CFile64Ex &source, uint64_t offset, uint64_t length, uint64_t &dataEnd)
{
    uint64_t dataStart = 0;
    if (source.NextDataRegion(offset, length, dataStart, dataEnd))
        return dataStart;
    dataEnd = length;
    return length;
}

[[gnu::always_inline]] inline void ScanOffsets(const JetFormat &format, CMdbEngine &run, engine::CFile64Ex &source,
                                               CFoundPages &pages, uint8_t start, uint8_t divisor)
{
    const uint64_t length = source.GetLength();
    source.Seek(0, engine::CFile64::begin);
    CScanProgress progress(start, divisor, length);
    CScanWindow window(source, format.pageSize, length);
    uint64_t dataEnd = 0; // the offsets below it and from the last look on lie in data
    for (uint64_t offset = 0;; ++offset) {
        if (run.QueryCancel() != 0)
            break;
        if (offset >= dataEnd && offset < length) {
            const uint64_t next = NextOffsetWithData(source, offset, length, dataEnd);
            if (next != offset) {
                offset = next; // over a hole: the progress its last offset would have reported
                run.ReportProgress(progress.At(offset));
            }
        }
        if (!window.Cover(offset))
            break; // the end of the file
        // Both tests begin with the page type: at most offsets neither can pass.
        const uint8_t *type = window.Bytes().Fetch(offset + JetFormat::kPageTypeOffset, 1);
        if (type != nullptr &&
            (*type == kDataPageType || *type == kTableDefPageType || *type == kDeletedTableDefPageType)) {
            uint32_t ownerPage = 0;
            if (pagetest::TestDataPage(format, window.Bytes(), offset, ownerPage)) {
                pages.AddPage(std::make_unique<PageEntry>(PageEntry{offset, false}), CFoundPages::kDataPage,
                              static_cast<uint64_t>(ownerPage) * format.pageSize);
            } else if (pagetest::TestTableDefPage(format, window.Bytes(), offset) != 0) {
                pages.AddPage(std::make_unique<PageEntry>(PageEntry{offset, false}), CFoundPages::kTableDefPage, 0);
            }
        }
        if (length != 0)
            run.ReportProgress(progress.At(offset + 1));
    }
}

} // namespace

CPageScanner::CPageScanner(CMdbEngine *engine, engine::CFile64Ex *source, const JetFormat &format)
    : m_engine(engine), m_source(source), m_format(format)
{
    m_pages.RemoveAll();
}

CPageScanner::~CPageScanner()
{
    m_pages.RemoveAll();
}

// Every byte offset gets one cancel query, the data-page test, the table-definition test when
// the data-page test failed, and one progress report; the offsets inside a hole of a sparse
// file are left out (one query and one report stand for all of them). The tests run over a window of the file
// in memory; they are the same tests IsDataPage and IsTableDefPage run over the file.
uint32_t CPageScanner::ScanPages(uint8_t start, uint8_t divisor)
{
    assert(m_engine && m_source);
    m_pages.RemoveAll();
    m_fitColumnsOf.clear();
    m_fitColumns.clear();
    m_fitColumnsByHash.clear();
    m_groupFits.clear();
    // The scan is the engine's hot loop: with the format known at compile time its constants
    // fold into the tests.
    if (&m_format == &kJet4Format)
        ScanOffsets(kJet4Format, *m_engine, *m_source, m_pages, start, divisor);
    else if (&m_format == &kJet3Format)
        ScanOffsets(kJet3Format, *m_engine, *m_source, m_pages, start, divisor);
    else
        ScanOffsets(m_format, *m_engine, *m_source, m_pages, start, divisor);
    return static_cast<uint32_t>(m_pages.PageCount());
}

} // namespace mdb
