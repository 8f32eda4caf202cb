#include "RowCells.h"

#include "DaoRecordset.h"
#include "JetColumn.h"
#include "MdbEngine.h"
#include "RowHelpers.h"
#include "TableSchema.h"
#include "VariantText.h"

namespace mdb {

namespace {

// The value of one column (steps before the recordset write); may throw. Without a recordset
// the value only becomes the cell's text, and an OLE object's cell reads "OLE Data" whatever
// its long value holds: its chain of pages (a picture, often many pages) is not read then.
void DecodeColumn(CPageScanner &reader, const CJetColumn &column, const RowParts &parts, bool forRecordset,
                  COleVariant &value)
{
    if (column.m_number >= parts.columnCount || column.m_included == 0)
        return;
    const bool present = TestNullBit(parts.bitmap, parts.bitmapLength, column.m_number) != 0;
    if (column.m_type == kJetBoolean) {
        value = COleVariant::FromBool(present);
        return;
    }
    if (!present)
        return;
    uint32_t start = 0;
    uint32_t length = 0;
    if (column.IsFixed()) {
        start = column.m_fixedOffset;
        length = column.m_length;
    } else {
        uint32_t end = 0;
        if (!parts.varExtent || !parts.varExtent(column.m_varIndex, start, end) || end < start)
            return;
        length = end - start;
    }
    ByteArray bytes;
    if (ExtractBytes(parts.data, parts.dataLength, start, length, bytes) == 0)
        return;
    if (column.m_type == kJetOle && !forRecordset) {
        value = COleVariant::FromBytes({});
        return;
    }
    COleVariant decoded;
    if (reader.ValueToVariant(bytes, column, decoded))
        value = std::move(decoded);
}

} // namespace

bool HasVarColumnBelow(const CTableSchema &schema, uint16_t columnCount)
{
    for (const std::unique_ptr<CJetColumn> &column : schema.m_columns)
        if (column && !column->IsFixed() && column->m_number < columnCount)
            return true;
    return false;
}

bool ColumnsFitRow(const CTableSchema &schema, uint16_t columnCount, const uint8_t *bitmap, uint32_t bitmapLength,
                   uint32_t fixedLength, uint16_t varCount)
{
    for (const std::unique_ptr<CJetColumn> &column : schema.m_columns) {
        if (!column || column->m_number >= columnCount || column->m_type == kJetBoolean ||
            TestNullBit(bitmap, bitmapLength, column->m_number) == 0)
            continue;
        if (column->IsFixed()) {
            if (column->m_fixedOffset >= fixedLength ||
                static_cast<uint32_t>(column->m_fixedOffset) + column->m_length > fixedLength)
                return false;
        } else if (column->m_varIndex >= varCount) {
            return false;
        }
    }
    return true;
}

bool DecodeRowCells(CPageScanner &reader, CTableSchema &schema, const RowParts &parts, CDaoRecordset *recordset)
{
    try {
        if (recordset)
            recordset->AddNew();
        for (std::size_t position = 0; position < schema.m_columns.size(); ++position) {
            const CJetColumn *column = schema.m_columns[position].get();
            if (!column)
                continue;
            COleVariant value = COleVariant::Null();
            try {
                DecodeColumn(reader, *column, parts, recordset != nullptr, value);
                if (recordset)
                    recordset->SetFieldValue(static_cast<int>(position), value);
            } catch (...) {
                // A column that cannot be decoded or written keeps the value it had reached.
            }
            reader.Engine()->SendText(CB_REPORT_CELL, VariantToText(value, column->m_type));
        }
        if (recordset)
            recordset->Update();
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace mdb
