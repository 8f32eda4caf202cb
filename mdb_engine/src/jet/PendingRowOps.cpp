// Placeholders of the row, value, long-value and table operations until they are built.
#include "JetReaders.h"
#include "TableSchema.h"

namespace mdb {

// Every operation in this file answers with the empty result of its type (0, false, an empty
// string or byte array, or nothing), and none writes to its reference parameters.
int CPageScanner::CreateTable(CTableSchema &, const std::string &, CPageGroup *, CDaoDatabase *) { return 0; }
int CPageScanner::RecoverTable(uint64_t, const std::string &, CPageGroup *, CDaoDatabase *) { return 0; }
bool CPageScanner::GroupFitsTableDef(uint64_t, CPageGroup *) { return false; }
bool CPageScanner::MakeGroupSchema(CPageGroup *, CTableSchema &) { return false; }
uint32_t CPageScanner::ReadRows(CTableSchema &, CPageGroup *, CDaoRecordset *) { return 0; }
bool CPageScanner::IsRowOffsetValid(const uint8_t *, uint16_t) const { return false; }
bool CPageScanner::GetRowEnd(const PageEntry &, const uint8_t *, uint16_t, uint16_t &, uint16_t &) { return false; }
uint32_t CPageScanner::ReadRowOfPage(const uint64_t &, uint16_t, ByteArray &, int &) { return 0; }
uint32_t CPageScanner::ReadLongValueRow(uint32_t, ByteArray &, int &) { return 0; }
ByteArray CPageScanner::AssembleLongValue(const ByteArray &) { return {}; }
std::string CPageScanner::ReadLongText(const ByteArray &) { return {}; }
// Returning false without touching the variant leaves DecodeColumn's value at the NULL it started
// with, so the recordset field is written as NULL.
bool CPageScanner::ValueToVariant(const ByteArray &, const CJetColumn &, COleVariant &) { return false; }

std::string CJet3RowReader::DecodeText(const ByteArray &, uint32_t) { return {}; }
void CJet3RowReader::DecodeBinary(const ByteArray &, uint32_t, COleVariant &) {}
bool CJet3RowReader::DecodeRow(CTableSchema &, const ByteArray &, CDaoRecordset *) { return false; }
bool CJet3RowReader::RowFitsSchema(const CTableSchema &, const ByteArray &) { return false; }
// With false returned and the count unchanged, a caller that takes the count only on true, such as
// MakeGroupSchema's row walk, never raises its maximum.
bool CJet3RowReader::GetVarColumnCount(const ByteArray &, uint16_t &) { return false; }
std::string CJet4RowReader::DecodeText(const ByteArray &, uint32_t) { return {}; }
void CJet4RowReader::DecodeBinary(const ByteArray &, uint32_t, COleVariant &) {}
bool CJet4RowReader::DecodeRow(CTableSchema &, const ByteArray &, CDaoRecordset *) { return false; }
bool CJet4RowReader::RowFitsSchema(const CTableSchema &, const ByteArray &) { return false; }
bool CJet4RowReader::GetVarColumnCount(const ByteArray &, uint16_t &) { return false; }

// The destructor calls Clear(), so a schema is cleared when it leaves scope, as RecoverTable's
// local schema is on every return.
CTableSchema::~CTableSchema() { Clear(); }
int CTableSchema::ReportColumns(CMdbEngine *) { return 0; }
int CTableSchema::CreateFields(CDaoTableDef *, CMdbEngine *) { return 0; }
int CTableSchema::CreateIndexes(CDaoTableDef *, CMdbEngine *) { return 0; }
// Leaves the column list as it was, so a schema that starts empty stays empty.
void CTableSchema::MakeGenericSchema(uint16_t) {}
void CTableSchema::BuildMSysObjectsSchema() {}
void BuildMSysRelationshipsSchema(CTableSchema &) {}
void GetRelationshipColumns(std::vector<std::string> &) {}

} // namespace mdb
