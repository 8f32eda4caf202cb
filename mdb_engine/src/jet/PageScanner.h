// CPageScanner: the reader base of the Access engine.
//
// A reader holds the engine (callbacks), the source file and the pages its scan found. The
// engine tests every byte offset of the file for a data page and a table-definition page, once
// with Jet 3 rules and once with Jet 4 rules, so it does not depend on the file's page
// structure: pages may be shifted, truncated or interleaved with garbage.
//
// Class tree: CPageScanner <- CJet3Reader <- CJet3RowReader and
//             CPageScanner <- CJet4Reader <- CJet4RowReader.
// The page, definition, table and row-reading operations share one logic driven by the
// format's constants (JetFormat.h) and live here; what differs in the row layout and the name
// and text encodings is implemented by the two final classes.
#pragma once

#include "CodePage.h"
#include "DataPage.h"
#include "FoundPages.h"
#include "JetColumn.h"
#include "JetFormat.h"
#include "OleVariant.h"
#include "RowFitColumns.h"
#include "TextValue.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
class CFile64Ex;
}

namespace mdb {

class CByteReader;
class CDaoDatabase;
class CDaoRecordset;
class CJetColumn;
class CMdbEngine;
class CTableSchema;

using ByteArray = std::vector<uint8_t>;
using RowBytes = std::span<const uint8_t>;

class CPageScanner {
public:
    CPageScanner(CMdbEngine *engine, engine::CFile64Ex *source, const JetFormat &format);
    CPageScanner(const CPageScanner &) = delete;
    CPageScanner &operator=(const CPageScanner &) = delete;
    virtual ~CPageScanner();

    // --- Page scan ---------------------------------------------------------------------
    // Tests every byte offset; progress start + trunc(position x 100 / length / divisor).
    // Returns the number of pages found.
    uint32_t ScanPages(uint8_t start, uint8_t divisor);

    // --- Page tests and page numbers -----------------------------------------------------
    virtual bool IsDataPage(uint64_t offset, uint64_t &ownerOffset);
    // 'S' or 'N' when a table-definition page passes at offset, else 0.
    virtual uint8_t IsTableDefPage(uint64_t offset);
    virtual uint64_t PageOffset(uint64_t pageNumber) const;
    // The offset of the table definition of a page number: the definition the scan found at
    // the number's place or, after an insertion moved it, less than a page beyond (PagePlace.h);
    // PageOffset when none was found there.
    uint64_t DefinitionOffset(uint64_t pageNumber) const;

    // --- Table definitions -----------------------------------------------------------------
    // Replaces the schema's columns and indexes; true when at least one column was read.
    virtual bool ParseTableDef(uint64_t offset, CTableSchema &schema);
    // The columns ParseTableDef reads, in its order, without their names (no generated name is
    // drawn) and without the indexes: all the row-fit test needs. kStopped: a stop was answered
    // while the definition's pages were read, so nothing is known of it.
    enum class LayoutRead { kColumns, kNoColumns, kStopped };
    LayoutRead ParseColumnLayout(uint64_t offset, ColumnList &columns);

    // --- Tables --------------------------------------------------------------------------
    // 0 when DAO rejected the table before it was appended, else 1 + rows decoded.
    virtual int CreateTable(CTableSchema &schema, const std::string &name, CPageGroup *group,
                            CDaoDatabase *database);
    // CreateTable's result, or 0 when the definition is done or does not parse.
    virtual int RecoverTable(uint64_t offset, const std::string &name, CPageGroup *group,
                             CDaoDatabase *database);
    virtual bool GroupFitsTableDef(uint64_t offset, CPageGroup *group);
    virtual bool MakeGroupSchema(CPageGroup *group, CTableSchema &schema);

    // --- Rows ------------------------------------------------------------------------------
    // Decodes every row of the group's pages into report cells (and the recordset).
    virtual uint32_t ReadRows(CTableSchema &schema, CPageGroup *group, CDaoRecordset *recordset);

    // --- Operations of the final readers (row layout, names, texts) -------------------------
    // One name at the reader's position of an assembled definition.
    virtual std::string ReadName(CByteReader &definition) = 0;
    // Text value bytes as UTF-8; maxLength 0 = no limit (characters).
    virtual std::string DecodeText(const ByteArray &bytes, uint32_t maxLength) = 0;
    virtual void DecodeBinary(const ByteArray &bytes, uint32_t length, COleVariant &value) = 0;
    // A row's bytes where they lie (in a page held in memory, or any buffer of the caller's).
    virtual bool DecodeRow(CTableSchema &schema, RowBytes row, CDaoRecordset *recordset) = 0;
    // Whether the row may be one of a table with these columns (the matching's row test).
    virtual bool RowFits(const CRowFitColumns &columns, RowBytes row) = 0;
    bool RowFitsSchema(const CTableSchema &schema, RowBytes row);
    virtual bool GetVarColumnCount(RowBytes row, uint16_t &count) = 0;

    // --- Texts ---------------------------------------------------------------------------------
    // Takes the code page of the single-byte texts (Jet 3) from the file's database header
    // (DatabaseHeader.h): Windows-1252 when the header is missing or damaged, or names a code
    // page that CTextCodePage does not convert.
    void ReadTextCodePage();
    const CTextCodePage &TextCodePage() const { return m_textCodePage; }
    // How the reader's Text values are decoded (its version and code page).
    JetTextForm TextForm() const { return {m_format.version != 3, &m_textCodePage}; }

    // --- Single rows and values (one routine for both formats) ------------------------------
    bool IsRowOffsetValid(const uint8_t *pageHeader, uint16_t start) const;
    // The end of row rowIndex + 1: the masked start of row rowIndex, and its flag bits.
    bool GetRowEnd(const PageEntry &page, const uint8_t *pageHeader, uint16_t rowIndex, uint16_t &end,
                   uint16_t &flags);
    // The same on a page already in memory.
    bool RowEndOf(const CDataPage &page, uint16_t rowIndex, uint16_t &end, uint16_t &flags) const;
    uint32_t ReadRowOfPage(const uint64_t &pageOffset, uint16_t rowIndex, ByteArray &row, int &deleted);
    uint32_t ReadLongValueRow(uint32_t pointer, ByteArray &row, int &deleted);
    // The bytes of a long value (Memo, OLE object) from the column's bytes in the row, within
    // the run's long-value budget; cutByBudget (when given) says whether the budget cut it.
    ByteArray AssembleLongValue(std::span<const uint8_t> columnBytes, bool *cutByBudget = nullptr);
    // A Memo's text; one the budget cut ends in "(Truncated...)".
    std::string ReadLongText(std::span<const uint8_t> columnBytes);
    bool ValueToVariant(std::span<const uint8_t> bytes, const CJetColumn &column, COleVariant &value);
    bool ValueToVariant(const ByteArray &bytes, const CJetColumn &column, COleVariant &value)
    {
        return ValueToVariant(std::span<const uint8_t>(bytes), column, value);
    }

    // --- Access ------------------------------------------------------------------------------
    CFoundPages &Pages() { return m_pages; }
    const JetFormat &Format() const { return m_format; }
    CMdbEngine *Engine() const { return m_engine; }
    // The text of the cell being sent, one string for every cell of a run.
    std::string &CellText() { return m_cellText; }
    // Rows decoded for a work-database table that the database refused to store, so far.
    uint32_t RowsNotStored() const { return m_rowsNotStored; }
    // The value cells of the tables CreateTable reported so far (rows decoded x columns), for
    // the budgets of the passes.
    uint64_t CellsReported() const { return m_cellsReported; }
    void NoteRowNotStored() { ++m_rowsNotStored; }
    // A data page of a group, read whole once while the group is the one being read.
    const CDataPage *GroupPage(const CPageGroup &group, uint64_t offset)
    {
        return m_groupPages.Get(*m_source, m_format, &group, offset, m_knownEnd);
    }
    engine::CFile64Ex *Source() const { return m_source; }

protected:
    CMdbEngine *m_engine;
    engine::CFile64Ex *m_source;
    CFoundPages m_pages;
    const JetFormat &m_format;
    CPageCache m_longValuePages; // the pages of long-value rows used last
    CGroupPages m_groupPages;    // the pages of the group read last
    uint64_t m_knownEnd = UINT64_MAX; // where a short read of a page found the file to end
    std::string m_cellText;
    uint32_t m_rowsNotStored = 0;
    CTextCodePage m_textCodePage; // of the single-byte texts
    uint64_t m_cellsReported = 0;

    // The columns of each definition the matching tested groups against, parsed once: the
    // matching tests every group against every definition. Definitions with the same columns
    // (a file holding copies of a database) share one list, and a group found to fit a list
    // is not walked again for it: the answer depends on nothing else.
    static constexpr uint32_t kNoFitColumns = UINT32_MAX; // the definition does not parse
    std::unordered_map<uint64_t, uint32_t> m_fitColumnsOf;       // definition offset -> list
    std::vector<CRowFitColumns> m_fitColumns;                    // each distinct list once
    std::unordered_multimap<std::size_t, uint32_t> m_fitColumnsByHash;
    std::set<std::pair<const CPageGroup *, uint32_t>> m_groupFits; // pairs found to fit
    // The index of the list the row-fit test reads for the definition at offset, or kNoFitColumns.
    uint32_t FitColumns(uint64_t offset);

private:
    // The bytes of a one-row or chain value (header: its reference's first word), gathered
    // until at least limit bytes are there or the row or chain ends.
    void GatherLongValue(uint32_t header, uint32_t pointer, uint64_t limit, ByteArray &value);
    bool RowEndFrom(const CDataPage &page, const uint8_t *pageHeader, uint16_t rowIndex, uint16_t &end,
                    uint16_t &flags) const;
};

} // namespace mdb
