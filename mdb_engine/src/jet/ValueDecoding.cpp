// The value of one column's bytes: the shared value kinds come from the value library; the
// text form is the reader's (Jet 3 single-byte in the database's code page, Jet 4 UTF-16 or
// compressed) and Memo and OLE object values are assembled from their long-value references.
#include "BinaryValue.h"
#include "ColumnValue.h"
#include "DatabaseHeader.h"
#include "JetColumn.h"
#include "JetReaders.h"
#include "TextValue.h"

namespace mdb {

bool CPageScanner::ValueToVariant(std::span<const uint8_t> bytes, const CJetColumn &column, COleVariant &value)
{
    if (bytes.empty())
        return false;
    switch (column.m_type) {
    case jettype::kOleObject: value = COleVariant::FromBytes(AssembleLongValue(bytes)); return true;
    case jettype::kMemo: value = COleVariant::FromString(ReadLongText(bytes)); return true;
    default: break;
    }
    // Text and Binary decode as the readers' DecodeText and DecodeBinary do, from the bytes
    // where they lie (no copy of every cell's bytes).
    std::optional<COleVariant> decoded =
        DecodeColumnValue(column.m_type, bytes, column.m_length, TextForm(), column.m_scale);
    if (!decoded)
        return false;
    value = std::move(*decoded);
    return true;
}

std::string CJet4RowReader::DecodeText(const ByteArray &bytes, uint32_t maxLength)
{
    return DecodeJet4Text(bytes, maxLength);
}

std::string CJet3RowReader::DecodeText(const ByteArray &bytes, uint32_t maxLength)
{
    return DecodeJet3Text(bytes, maxLength, m_textCodePage);
}

void CPageScanner::ReadTextCodePage()
{
    m_textCodePage = CTextCodePage();
    if (m_format.version != 3)
        return; // Jet 4 texts are Unicode
    const std::optional<JetDatabaseHeader> header = ReadDatabaseHeader(*m_source, m_format);
    if (!header)
        return;
    if (std::optional<CTextCodePage> codePage = CTextCodePage::FromNumber(header->codePage))
        m_textCodePage = std::move(*codePage);
}

void CJet4RowReader::DecodeBinary(const ByteArray &bytes, uint32_t length, COleVariant &value)
{
    value = DecodeBinaryValue(bytes, length);
}

void CJet3RowReader::DecodeBinary(const ByteArray &bytes, uint32_t length, COleVariant &value)
{
    value = DecodeBinaryValue(bytes, length);
}

} // namespace mdb
