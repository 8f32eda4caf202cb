#include "MdbEngine.h"

#include "AccessVersion.h"
#include "DaoConstants.h"
#include "DaoDatabase.h"
#include "DaoEngine.h"
#include "DaoException.h"
#include "EngineHelpers.h"
#include "File64Ex.h"
#include "JetReaders.h"
#include "MrvStrings.h"
#include "RecoveryPasses.h"
#include "WorkFiles.h"
#include "WorkFolder.h"
#include "mrv.h"

namespace mdb {
namespace {

// The DAO engine of the output format: Access 2000 is DAO 3.6; automatic asks the installed
// Access (9 and later write Jet 4 files); everything else is DAO 3.5.
int DaoEngineVersionFor(uint16_t outputFormat)
{
    if (outputFormat == MDBFMT_ACCESS2000)
        return kDaoEngineVersion36;
    if (outputFormat == MDBFMT_AUTO)
        return GetAccessVersion() >= 9 ? kDaoEngineVersion36 : kDaoEngineVersion35;
    return kDaoEngineVersion35;
}

// Header bytes read to tell the formats apart when both scans found as much: byte 0 (the
// page type of page 0) and byte 20 (the file's Jet version, 0 for Jet 3) are both 0 in Jet 3.
constexpr uint32_t kHeaderProbeSize = 21;
constexpr std::size_t kHeaderVersionByte = 20;

// The texts of the frame of a run; a DAO error takes IDS_ERROR_DAO (ErrorText).
engine::RunTexts MrvRunTexts()
{
    return {MrvStrings(), CB_MDB_ERROR, IDS_ERROR_OPEN, IDS_ERROR_GENERAL, IDS_ERROR_UNKNOWN};
}

} // namespace

CMdbEngine::CMdbEngine(EngineCallbackFn callback, uintptr_t userData) : CEngineRun(callback, userData, MrvRunTexts()) {}

CMdbEngine::~CMdbEngine()
{
    DeleteTempTables();
    RemoveWorkFolder();
}

void CMdbEngine::BeginRun() { AfxDaoSetEngineVersion(DaoEngineVersionFor(m_options.m_outputFormat)); }

CMdbEngine::Ending CMdbEngine::RunOnSource(const std::string &sourcePath, uint32_t &recovered)
{
    engine::CFile64Ex source(engine::kSourceBufferSize);
    engine::CFileException openError;
    if (OpenSource(source, sourcePath, openError)) {
        SendLogLine(LoadMrvString(IDS_ANALYZING));
        RecoverFromSource(source, recovered);
    }
    return Ending::Finished;
}

std::string CMdbEngine::ErrorText(const engine::CException &exception) const
{
    if (dynamic_cast<const CDaoException *>(&exception))
        return engine::FormatErrorMessage(MrvStrings(), IDS_ERROR_DAO, exception);
    return CEngineRun::ErrorText(exception);
}

void CMdbEngine::EndRun()
{
    m_catalog.clear();
    DeleteTempTables();
    AfxDaoTerm();
    RemoveWorkFolder();
}

void CMdbEngine::NoteCutLongValues()
{
    if (const uint32_t cut = m_longValues.CutValues(); cut != 0)
        SendLogLine(FormatMrvString(IDS_LONG_VALUES_CUT, static_cast<unsigned long>(cut)));
}

void CMdbEngine::RecoverFromSource(engine::CFile64Ex &source, uint32_t &recovered)
{
    m_longValues = CLongValueBudget::ForSource(source);
    CJet3RowReader jet3(this, &source);
    CJet4RowReader jet4(this, &source);
    jet3.ScanPages(0, 3);
    jet4.ScanPages(33, 3);
    CPageScanner &reader = ChooseJetVersion(source, jet3, jet4) == 3 ? static_cast<CPageScanner &>(jet3)
                                                                      : static_cast<CPageScanner &>(jet4);
    reader.ReadTextCodePage();
    // Owner numbers that name the place of a definition an insertion moved meet it again, so
    // that every later step finds a table's data pages under its definition (PagePlace.h).
    reader.Pages().ResolveShiftedOwners(reader.Format().pageSize);
    SetAsidePages(reader);
    if (!m_options.m_recoverDeletedTables)
        DropDeletedTables(source, reader);

    ReadCatalog(reader, m_catalog);
    recovered += RecoverCatalogTables(reader, m_catalog, m_tempTables);
    ReportProgress(72);
    recovered += RecoverUncataloguedTables(reader);
    ReportProgress(78);
    if (m_options.m_matchOrphanPages)
        recovered += MatchOrphanPages(reader, OrphanMatchLimits::ForFile(source.GetLength(), reader.Format().pageSize));
    ReportProgress(84);
    recovered += RecoverSchemaOnlyTables(reader);
    ReportProgress(90);
    recovered += RecoverOrphanGroups(reader);
    ReportProgress(96);
    if (m_options.m_recoverRelations)
        recovered += RecoverRelations(m_tempTables);
    NoteCutLongValues();

    DeleteTempTables();
    source.Close();
    m_catalog.clear();
}

int CMdbEngine::ChooseJetVersion(engine::CFile64Ex &file, CPageScanner &jet3, CPageScanner &jet4)
{
    const int jet3Pages = jet3.Pages().PageCount();
    const int jet4Pages = jet4.Pages().PageCount();
    if (jet3Pages != jet4Pages)
        return jet3Pages > jet4Pages ? 3 : 4;

    const bool jet3System = jet3.IsTableDefPage(jet3.PageOffset(kCatalogPage)) == kSystemTableType;
    const bool jet4System = jet4.IsTableDefPage(jet4.PageOffset(kCatalogPage)) == kSystemTableType;
    if (jet3System != jet4System)
        return jet3System ? 3 : 4;

    uint8_t header[kHeaderProbeSize] = {};
    file.Seek(0, engine::CFile64::begin);
    const uint32_t read = file.Read(header, kHeaderProbeSize);
    return read == kHeaderProbeSize && header[0] == 0 && header[kHeaderVersionByte] == 0 ? 3 : 4;
}

void CMdbEngine::SetAsidePages(CPageScanner &reader)
{
    // Page 0 is the file header and page 1 a system page: data pages naming them as owner
    // belong to no table. Long-value pages carry "LVAL" where the owner page would be; their
    // rows are reached through the columns that point at them, never as a table.
    if (CPageGroup *group = reader.Pages().FindGroup(0))
        group->done = true;
    MarkDefinitionDone(reader, reader.DefinitionOffset(1));
    if (CPageGroup *group = reader.Pages().FindGroup(reader.PageOffset(kLongValueOwner)))
        group->done = true;
}

void CMdbEngine::DropDeletedTables(engine::CFile64Ex &file, CPageScanner &reader)
{
    CFoundPages &pages = reader.Pages();
    CMdbEngine *engine = reader.Engine();
    for (std::size_t i = 0; i < pages.TableDefCount(); ++i) {
        if (engine && engine->QueryCancel() != 0)
            break;
        PageEntry &definition = pages.TableDef(i);
        if (definition.done)
            continue;
        uint8_t pageType = 0;
        file.Seek(static_cast<int64_t>(definition.offset), engine::CFile64::begin);
        if (file.Read(&pageType, 1) == 1 && pageType == kDeletedTableDefPageType)
            MarkDefinitionDone(reader, definition.offset);
    }
}

std::string CMdbEngine::NewWorkDatabasePath()
{
    if (!m_workFolder) {
        try {
            m_workFolder = std::make_unique<CWorkFolder>();
        } catch (const engine::CException &error) {
            // No private folder: the work databases are held in memory from the start, under
            // names in a folder that does not exist, so no file is made in a shared place.
            if (m_memoryFolder.empty())
                m_memoryFolder = NewMemoryWorkFolder();
            std::string path = m_memoryFolder + "/ZPK" + std::to_string(++m_memoryDatabases) + ".MDB";
            HoldMemoryWorkFile(path, "the work folder could not be made (" + error.ErrorText() + ")");
            return path;
        }
    }
    return m_workFolder->NewDatabasePath();
}

void CMdbEngine::DeleteWorkDatabase(const std::string &path)
{
    if (path.empty() || ReleaseMemoryWorkFile(path))
        return;
    if (m_workFolder)
        m_workFolder->RemoveDatabase(path);
}

void CMdbEngine::RemoveWorkFolder() noexcept
{
    try {
        if (!m_memoryFolder.empty())
            ReleaseMemoryWorkFilesIn(m_memoryFolder);
        if (m_workFolder)
            ReleaseMemoryWorkFilesIn(m_workFolder->Path());
    } catch (...) {
        // Out of memory: the databases held in memory stay held (memory, no file) while the
        // library is loaded.
    }
    // The folder's destructor removes it with everything in it, needing no memory.
    m_workFolder.reset();
}

void CMdbEngine::NoteMemoryWorkDatabase(const CDaoDatabase &database, const std::string &tableName)
{
    const std::string reason = database.MemoryReason();
    if (!reason.empty())
        SendLogLine(engine::FormatText(LoadMrvString(IDS_WORK_DATABASE_IN_MEMORY), tableName.c_str(), reason.c_str()));
}

void CMdbEngine::DeleteTempTables() noexcept
{
    try {
        for (const auto &[name, entry] : m_tempTables.Entries()) {
            (void)name;
            if (entry)
                DeleteWorkDatabase(entry->m_databasePath);
        }
    } catch (...) {
        // No memory to delete one by name: the removal of the work folder takes them all.
    }
    m_tempTables.RemoveAll();
}

} // namespace mdb
