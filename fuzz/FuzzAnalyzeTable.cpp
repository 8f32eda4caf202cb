// A whole AnalyzeTable run on the fuzzer's bytes, written to a file as the damaged table.
//
// Input: the table's bytes, optionally followed by the separator "HVN-MEMO", one flag byte and
// the bytes of a memo file beside the table:
//   flag bit 0    FoxPro memo (".FPT"), else dBASE (".DBT")
//   flag bit 1    the extension in lower case (".fpt", ".dbt"): found without regard to case
//   flag bit 2    DBFOPT_IGNORE_ZERO_MEMO
//   flag bit 3    DBFOPT_READ_MEMO clear (the memo file must then stay unopened)
// Without the separator there is no memo file, and the options are DBFOPT_DEFAULT.
//
// Every callback is checked against the contract (CallbackContract.h): the documented sequences,
// sent descriptors that are valid and repaired, a record count that matches the file's length
// and the record length of the sent descriptors. After the run: no descriptor left open,
// nothing in the temporary folder, table and memo file unchanged.
#include "CallbackContract.h"
#include "FuzzSupport.h"
#include "hvn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char *kTarget = "fuzz_analyze_table";
constexpr char kSeparator[] = "HVN-MEMO";
constexpr std::size_t kSeparatorSize = sizeof kSeparator - 1;
const char *const kMemoNames[] = {"table.DBT", "table.FPT", "table.dbt", "table.fpt"};

struct SplitInput {
    std::size_t tableSize = 0;
    const uint8_t *memo = nullptr; // null: no memo file
    std::size_t memoSize = 0;
    uint8_t flags = 0;
};

SplitInput Split(const uint8_t *data, std::size_t size)
{
    SplitInput split;
    split.tableSize = size;
    const uint8_t *end = data + size;
    const uint8_t *at = std::search(data, end, kSeparator, kSeparator + kSeparatorSize);
    if (at == end || static_cast<std::size_t>(end - at) < kSeparatorSize + 1)
        return split;
    split.tableSize = static_cast<std::size_t>(at - data);
    split.flags = at[kSeparatorSize];
    split.memo = at + kSeparatorSize + 1;
    split.memoSize = static_cast<std::size_t>(end - split.memo);
    return split;
}

uint32_t OptionWordFor(const SplitInput &split)
{
    uint32_t options = DBFOPT_DEFAULT & ~DBFOPT_IGNORE_ZERO_MEMO;
    if (split.flags & 0x04u)
        options |= DBFOPT_IGNORE_ZERO_MEMO;
    if (split.flags & 0x08u)
        options &= ~DBFOPT_READ_MEMO;
    return options;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::InitScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string &dir = fuzzsupport::WorkDir();
    const std::string source = dir + "/table.dbf";
    const std::string target = dir + "/table_fixed.dbf";
    const SplitInput split = Split(data, size);
    for (const char *name : kMemoNames)
        fuzzsupport::RemoveFile(dir + "/" + name);
    fuzzsupport::WriteFile(source, data, split.tableSize);
    std::string memoPath;
    if (split.memo) {
        memoPath = dir + "/" + kMemoNames[(split.flags & 0x01u) + ((split.flags & 0x02u) ? 2 : 0)];
        fuzzsupport::WriteFile(memoPath, split.memo, split.memoSize);
    }

    robustness::ContractRecorder recorder(robustness::EngineKind::Dbf, {source, true, split.tableSize});
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(source.c_str());
    block.options = OptionWordFor(split);
    block.targetPath = reinterpret_cast<uintptr_t>(target.c_str());
    block.callback = reinterpret_cast<uintptr_t>(&robustness::ContractRecorder::Callback);
    block.userData = recorder.UserData();
    EngineMaskBlock(&block, HVN_BLOCK_MASK);

    const int descriptorBefore = fuzzsupport::LowestFreeDescriptor();
    const int32_t result = AnalyzeTable(&block);
    if (const std::string violation = recorder.Check(result); !violation.empty())
        fuzzsupport::Finding(kTarget, violation);
    fuzzsupport::CheckAfterRun(kTarget, descriptorBefore, source, data, split.tableSize);
    if (split.memo && !fuzzsupport::FileHolds(memoPath, split.memo, split.memoSize))
        fuzzsupport::Finding(kTarget, "the memo file changed");
    return 0;
}
