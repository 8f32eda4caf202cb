#include "RowCells.h"

#include "DaoRecordset.h"
#include "JetColumn.h"
#include "MdbEngine.h"
#include "RowHelpers.h"
#include "TableSchema.h"
#include "CellText.h"
#include "VariantText.h"

#include <algorithm>
#include <new>

namespace mdb {

namespace {

// The bytes of a present, non-Boolean column: its fixed bytes or its variable extent, cut to
// the data area (the bytes ExtractBytes would copy, where they lie); empty when it has none.
[[gnu::always_inline]] inline std::span<const uint8_t> ColumnBytes(const CJetColumn &column, const RowParts &parts)
{
    uint32_t start = 0;
    uint32_t length = 0;
    if (column.IsFixed()) {
        start = column.m_fixedOffset;
        length = column.FixedBytes();
    } else {
        uint32_t end = 0;
        if (!parts.VarExtent(column.m_varIndex, start, end) || end < start)
            return {};
        length = end - start;
    }
    if (start >= parts.dataLength || length == 0)
        return {};
    return {parts.data + start, std::min(length, parts.dataLength - start)};
}

// The value of one column (steps before the recordset write); may throw.
void DecodeColumn(CPageScanner &reader, const CJetColumn &column, const RowParts &parts, COleVariant &value)
{
    if (column.m_number >= parts.columnCount || column.m_included == 0)
        return;
    const bool present = TestNullBit(parts.bitmap, parts.bitmapLength, column.m_number) != 0;
    if (column.m_type == jettype::kBoolean) {
        value = COleVariant::FromBool(present);
        return;
    }
    if (!present)
        return;
    const std::span<const uint8_t> bytes = ColumnBytes(column, parts);
    // ValueToVariant sets the value only when it has one: otherwise it stays NULL.
    if (!bytes.empty())
        reader.ValueToVariant(bytes, column, value);
}

// The cell of one column when no recordset is written: the text VariantToText gives the value
// DecodeColumn would make, written without making the value. An OLE object's cell reads
// "OLE Data" whatever its long value holds, so its chain of pages (a picture, often many
// pages) is not read. (Inline in the row's loop: it runs for every cell of a report.)
[[gnu::always_inline]] inline void WriteColumnCell(CPageScanner &reader, const CJetColumn &column,
                                                   const RowParts &parts, JetTextForm form,
                                                   const CTextLocale &locale, std::string &out)
{
    out.clear();
    if (column.m_number >= parts.columnCount || column.m_included == 0)
        return;
    const bool present = TestNullBit(parts.bitmap, parts.bitmapLength, column.m_number) != 0;
    if (column.m_type == jettype::kBoolean) {
        out = present ? "-1" : "0";
        return;
    }
    if (!present)
        return;
    const std::span<const uint8_t> bytes = ColumnBytes(column, parts);
    if (bytes.empty())
        return;
    switch (column.m_type) {
    case jettype::kOleObject: out = "OLE Data"; return;
    case jettype::kMemo: out = reader.ReadLongText(bytes); return;
    default: break;
    }
    WriteColumnText(column.m_type, bytes, column.m_length, form, column.m_scale, locale, out);
}

} // namespace

bool HasVarColumnBelow(const CTableSchema &schema, uint16_t columnCount)
{
    for (const std::unique_ptr<CJetColumn> &column : schema.m_columns)
        if (column && !column->IsFixed() && column->m_number < columnCount)
            return true;
    return false;
}

bool DecodeRowCells(CPageScanner &reader, CTableSchema &schema, const RowParts &parts, CDaoRecordset *recordset)
{
    std::string &text = reader.CellText();
    const CTextLocale *locale = nullptr;
    try {
        locale = &CTextLocale::User();
    } catch (const std::bad_alloc &) {
        throw; // out of memory ends the run (RunMemory.h)
    } catch (...) { // the user's conventions could not be read: every cell is empty
    }
    if (!recordset) {
        // The report road: one text per column, each sent as it is made.
        CMdbEngine &engine = *reader.Engine();
        const JetTextForm form = reader.TextForm();
        for (const std::unique_ptr<CJetColumn> &column : schema.m_columns) {
            if (!column)
                continue;
            try {
                if (locale)
                    WriteColumnCell(reader, *column, parts, form, *locale, text);
                else
                    text.clear();
            } catch (const std::bad_alloc &) {
                throw;
            } catch (...) { // a column that cannot be decoded is an empty cell
                text.clear();
            }
            engine.SendText(CB_REPORT_CELL, text);
        }
        return true;
    }
    try {
        recordset->AddNew();
        for (std::size_t position = 0; position < schema.m_columns.size(); ++position) {
            const CJetColumn *column = schema.m_columns[position].get();
            if (!column)
                continue;
            COleVariant value = COleVariant::Null();
            try {
                DecodeColumn(reader, *column, parts, value);
                recordset->SetFieldValue(static_cast<int>(position), value);
            } catch (const std::bad_alloc &) {
                throw;
            } catch (...) {
                // A column that cannot be decoded or written keeps the value it had reached.
            }
            if (locale)
                WriteVariantText(value, column->m_type, *locale, text);
            else
                text.clear();
            reader.Engine()->SendText(CB_REPORT_CELL, text);
        }
        recordset->Update();
    } catch (const std::bad_alloc &) {
        throw;
    } catch (...) {
        reader.NoteRowNotStored();
        return false;
    }
    return true;
}

} // namespace mdb
