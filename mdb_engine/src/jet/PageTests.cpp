/*
 * Runs the page tests over the file object itself through CFileBytes, one Seek and Read per fetch,
 * and turns page numbers into offsets on the plain grid or at a found definition.
 */
#include "PageTests.h"

#include "PageScanner.h"
#include "PagePlace.h"

namespace mdb {

bool CPageScanner::IsDataPage(uint64_t offset, uint64_t &ownerOffset)
{
    pagetest::CFileBytes bytes(*m_source);
    uint32_t ownerPage = 0;
    if (!pagetest::TestDataPage(m_format, bytes, offset, ownerPage))
        return false;
    // The owner page number becomes its grid offset unshifted, unlike DefinitionOffset.
    ownerOffset = PageOffset(ownerPage);
    return true;
}

uint8_t CPageScanner::IsTableDefPage(uint64_t offset)
{
    pagetest::CFileBytes bytes(*m_source);
    return pagetest::TestTableDefPage(m_format, bytes, offset);
}

uint64_t CPageScanner::PageOffset(uint64_t pageNumber) const
{
    return pageNumber * m_format.pageSize;
}

uint64_t CPageScanner::DefinitionOffset(uint64_t pageNumber) const
{
    return FoundPageAt(m_pages.TableDefs(), PageOffset(pageNumber), m_format.pageSize);
}

} // namespace mdb
