// Placeholders of the page scan and table-definition operations until they are built.
#include "ByteReader.h"
#include "JetColumn.h"
#include "JetIndex.h"
#include "JetReaders.h"
#include "TableSchema.h"

namespace mdb {

uint32_t CPageScanner::ScanPages(uint8_t, uint8_t) { return 0; }
bool CPageScanner::IsDataPage(uint64_t, uint64_t &) { return false; }
uint8_t CPageScanner::IsTableDefPage(uint64_t) { return 0; }
// The byte offset of a page in the file is its number times the page size, computed in 64 bits:
// page 5 of 4096-byte pages starts at byte 20480.
uint64_t CPageScanner::PageOffset(uint64_t pageNumber) const { return pageNumber * m_format.pageSize; }
bool CPageScanner::ParseTableDef(uint64_t, CTableSchema &) { return false; }
std::string CJet3RowReader::ReadName(CByteReader &) { return {}; }
std::string CJet4RowReader::ReadName(CByteReader &) { return {}; }
void CJetColumn::Parse(const JetFormat &, const uint8_t *) {}
// Returns -1, which matches no list position, so no column is reported as overlapping.
int FindOverlappingColumn(const CJetColumn &, const ColumnList &) { return -1; }
void CJetIndex::Parse(const JetFormat &, const uint8_t *) {}
void CJetIndex::SetType(const JetFormat &, const uint8_t *) {}

} // namespace mdb
