#include "JetFixture.h"

#include "JetDatabaseBuilder.h"

#include <string>

namespace robustness {

std::vector<uint8_t> MakeJetDatabase(int jetVersion, uint32_t rowCount)
{
    using namespace testsupport;
    JetTestTable table;
    table.name = "T";
    table.columns = {{"ID", 4, 4}, {"NAME", 10, 100}};
    for (uint32_t id = 1; id <= rowCount; ++id)
        table.rows.push_back({std::to_string(id), "Row" + std::to_string(id)});
    return JetDatabaseBuilder(jetVersion == 3 ? JetVersion::kJet3 : JetVersion::kJet4)
        .WithoutCatalog()
        .AddTable(table)
        .Build()
        .Bytes();
}

} // namespace robustness
