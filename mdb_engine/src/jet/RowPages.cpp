/*
 * Accepts a row count from 1 up to the format's maximum; a page with 0 rows is rejected.
 */
#include "RowPages.h"

namespace mdb {

bool IsAcceptedRowCount(const JetFormat &format, uint16_t rowCount)
{
    return rowCount >= 1 && rowCount <= format.maxRowCount;
}

} // namespace mdb
