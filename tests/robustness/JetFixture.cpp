/*
 * Builds small Jet databases in memory with JetDatabaseBuilder. One holds a single table without a
 * catalog. The other has a catalog, two related tables and a long value shared by two rows.
 */
#include "JetFixture.h"

#include "JetDataPageWriter.h"
#include "JetDatabaseBuilder.h"

#include <string>

namespace robustness {

std::vector<uint8_t> MakeJetDatabase(int jetVersion, uint32_t rowCount)
{
    using namespace testsupport;
    JetTestTable table;
    table.name = "T";
    table.columns = {{"ID", 4, 4}, {"NAME", 10, 100}};
    // IDs run from 1 to rowCount with names Row1, Row2, ..., so a rowCount of 0 gives a table with
    // no rows.
    for (uint32_t id = 1; id <= rowCount; ++id)
        table.rows.push_back({std::to_string(id), "Row" + std::to_string(id)});
    return JetDatabaseBuilder(jetVersion == 3 ? JetVersion::kJet3 : JetVersion::kJet4)
        .WithoutCatalog()
        .AddTable(table)
        .Build()
        .Bytes();
}

std::vector<uint8_t> MakeJetDatabaseWithCatalog(int jetVersion)
{
    using namespace testsupport;
    const JetVersion version = jetVersion == 3 ? JetVersion::kJet3 : JetVersion::kJet4;
    JetDatabaseBuilder builder(version);
    std::string note;
    // The note grows until it is at least 5000 characters long.
    while (note.size() < 5000)
        note += "a note that runs over pages " + std::to_string(note.size()) + "; ";
    // Jet 4 stores the note as UTF-16LE, which doubles its bytes; Jet 3 stores the characters as
    // they are.
    const std::vector<uint8_t> stored = version == JetVersion::kJet4
                                            ? Utf16Le(std::u16string(note.begin(), note.end()))
                                            : std::vector<uint8_t>(note.begin(), note.end());
    // The cell text is "#" followed by the number AddLongValue returns. Rows 1 and 3 both use it,
    // while row 2 keeps its note inline.
    const std::string chained = "#" + std::to_string(builder.AddLongValue({stored, std::nullopt}));
    builder.AddTable({"People",
                      {{"ID", 4, 4}, {"NAME", 10, 40}, {"NOTE", 12, 0}},
                      {{"1", "Ann", chained}, {"2", "Ben", "inline note"}, {"3", "Cid", chained}}});
    builder.AddTable({"Visits", {{"VisitID", 4, 4}, {"PersonID", 4, 4}}, {{"7", "1"}, {"8", "3"}}});
    // The relation ties Visits.PersonID to People.ID; the visits point at persons 1 and 3.
    builder.AddRelations({{"PeopleVisits", "Visits", "PersonID", "People", "ID"}});
    return builder.Build().Bytes();
}

} // namespace robustness
