/*
 * Implements a clamped byte copy that never reads past its source, and the ordering of a table's
 * columns, where a stable sort uses the qsort-style comparison to put columns in ascending number.
 */
#include "RowHelpers.h"

#include <algorithm>

namespace mdb {

uint32_t ExtractBytes(const uint8_t *source, uint32_t sourceLength, uint32_t position, uint32_t length,
                      std::vector<uint8_t> &out)
{
    out.clear();
    if (source == nullptr || position >= sourceLength || length == 0)
        return 0;
    // Clamps to what remains: with a source of 10 bytes, position 7 and length 5, 3 bytes are
    // copied and 3 is returned.
    const uint32_t count = std::min(length, sourceLength - position);
    out.assign(source + position, source + position + count);
    return count;
}

int CompareColumnNumbers(const CJetColumn *first, const CJetColumn *second)
{
    const int a = first ? static_cast<int>(first->m_number) : 0;
    const int b = second ? static_cast<int>(second->m_number) : 0;
    // Both numbers are 0..65535, so the difference fits an int without overflow.
    return a - b;
}

void SortColumnsByNumber(ColumnList &columns)
{
    // A stable sort keeps columns of equal number, including the null ones counted as 0, in their
    // list order.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const std::unique_ptr<CJetColumn> &a, const std::unique_ptr<CJetColumn> &b) {
                         return CompareColumnNumbers(a.get(), b.get()) < 0;
                     });
}

} // namespace mdb
