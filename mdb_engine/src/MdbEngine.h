// CMdbEngine: one repair run of libMRV.so. The frame of the run and its road to the callback
// are the engines' shared ones (EngineRun.h, EngineCallbacks.h); this class brings the Access
// engine's options, texts and work.
//
// A run opens the source read-only, scans it twice (Jet 3 and Jet 4 rules), keeps the reader
// whose pages fit best, takes the code page of its texts from the database header, sets aside
// the pages no table may use, reads the catalog, recovers the tables in four passes and a
// schema-only step, reports the relations and ends with progress 100 whatever happened. Work
// databases (the catalog and MSysRelationships rebuilt through DAO) live in a private folder of
// the run that is removed when the run ends, on every path.
//
// Bounds that hold whatever the file says:
//   - the long values of the run together gather no more than its long-value budget, a few
//     times the data of the file (LongValueBudget.h), for the cells and the work databases
//     alike; the values it cuts end in "(Truncated...)" and the log counts them once;
//   - out of memory ends the run, not the table (RunMemory.h): the table it breaks off stops
//     where it stands (its last row may lack cells, and no "Add %lu records." follows), the run
//     ends as failed with "Error 2: General error. Out of memory." and progress 100, and its
//     work folder is removed as on every other path. A caller thus never takes the half table
//     for a recovered one: the engine cannot take back cells it has sent, but the failed run
//     says that its report is incomplete.
#pragma once

#include "Catalog.h"
#include "EngineRun.h"
#include "LongValueBudget.h"
#include "MdbRepairOptions.h"
#include "RecoveryPasses.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class CFile64Ex;
}

namespace mdb {

class CDaoDatabase;
class CPageScanner;
class CWorkFolder;

class CMdbEngine : public engine::CEngineRun {
public:
    CMdbEngine(EngineCallbackFn callback, uintptr_t userData);
    ~CMdbEngine() override;

    // One whole run; 1 when something was recovered, else 0. The reserved word and the target
    // path are accepted and not read: the engine writes no file.
    int Repair(const std::string &sourcePath, uintptr_t reserved, uint32_t optionWord,
               const std::string &targetPath)
    {
        return Run(sourcePath, reserved, optionWord, targetPath);
    }

    const CMdbRepairOptions &Options() const { return m_options; }
    CMdbRepairOptions &MutableOptions() { return m_options; }
    // The long-value budget of the run, set when the source is open (unbounded before).
    CLongValueBudget &LongValues() { return m_longValues; }

    // --- Steps of the run (public so that each can be exercised on a reader of its own) -----

    // 3 or 4: the reader that found more pages; on a tie the one that alone sees a system
    // table's definition at page 2; else the header bytes 0 and 20 (both zero: Jet 3).
    static int ChooseJetVersion(engine::CFile64Ex &file, CPageScanner &jet3, CPageScanner &jet4);
    // Marks done the data pages owned by page 0 or page 1, page 1's definition and the
    // long-value pages: none of them belongs to a table.
    static void SetAsidePages(CPageScanner &reader);
    // Marks done every definition whose page type is 8 (a deleted table) and its data pages.
    static void DropDeletedTables(engine::CFile64Ex &file, CPageScanner &reader);

    // The catalog (MSysObjects at page 2), rebuilt in a work database and read back.
    int ReadCatalog(CPageScanner &reader, CatalogList &catalog);

    // The four table passes; each returns the recovered objects it reported.
    uint32_t RecoverCatalogTables(CPageScanner &reader, const CatalogList &catalog, CTempTableMap &tempTables);
    uint32_t RecoverUncataloguedTables(CPageScanner &reader);
    // Within limits (OrphanMatchLimits::ForFile of the source, in a run); what they leave is
    // said in the log.
    uint32_t MatchOrphanPages(CPageScanner &reader, const OrphanMatchLimits &limits);
    uint32_t RecoverOrphanGroups(CPageScanner &reader);
    // Definitions no pass used: their columns without rows, under generated names.
    uint32_t RecoverSchemaOnlyTables(CPageScanner &reader);

    // The rows of the rebuilt MSysRelationships as the report table "MiravelMSysRelationships".
    uint32_t RecoverRelations(CTempTableMap &tempTables);

    // A path for a new work database in the run's private folder (made on first use). When no
    // private folder can be made, a path in a folder of names held in memory (WorkFiles.h),
    // whose database is kept in memory. Nothing exists at the path yet.
    std::string NewWorkDatabasePath();
    // Deletes a work database made at a path of NewWorkDatabasePath (and SQLite's side files).
    void DeleteWorkDatabase(const std::string &path);
    // Removes the private folder with everything in it, and the work databases held in memory
    // (the end of every run); never throws.
    void RemoveWorkFolder() noexcept;
    // Logs, once for the work database that holds the table, that it is kept in memory and why
    // (nothing while its file is on disk).
    void NoteMemoryWorkDatabase(const CDaoDatabase &database, const std::string &tableName);

protected:
    void ApplyOptions(uint32_t optionWord) override { m_options.SetOptions(optionWord); }
    // Sets the DAO engine version of the output format.
    void BeginRun() override;
    // Opens the source and recovers from it.
    Ending RunOnSource(const std::string &sourcePath, uint32_t &recovered) override;
    // A DAO error has a message of its own.
    std::string ErrorText(const engine::CException &exception) const override;
    // No work database, no catalog and no DAO left behind.
    void EndRun() override;

private:
    // The run on the open source: both page scans, the choice of the Jet version and the code
    // page of its texts, the pages set aside, deleted tables dropped, the catalog, the four table
    // passes and the schema-only step (progress 72 to 96) and the relations. Adds what is
    // recovered to recovered, so that an exception leaves the count of what came before it.
    void RecoverFromSource(engine::CFile64Ex &source, uint32_t &recovered);
    // Deletes the work databases still listed and empties the map; never throws (the end of a
    // run, also of one that ran out of memory).
    void DeleteTempTables() noexcept;
    // Logs how many long values the budget cut, when it cut any.
    void NoteCutLongValues();

    CMdbRepairOptions m_options;
    CLongValueBudget m_longValues;

    CatalogList m_catalog;
    CTempTableMap m_tempTables;
    std::unique_ptr<CWorkFolder> m_workFolder;
    std::string m_memoryFolder;     // of the work databases held in memory from the start
    unsigned m_memoryDatabases = 0; // their numbers
};

} // namespace mdb
