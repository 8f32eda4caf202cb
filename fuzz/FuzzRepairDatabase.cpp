// A whole RepairDatabase run on the fuzzer's bytes, written to a file as the damaged database.
//
// Option word: a real database is a whole number of 512-byte sectors, and such an input (the
// seeds cut from real files) runs with every option on; any other length takes its options
// from its last byte (bits 0-4 the option bits, bits 5-6 the output format), so mutations
// reach the runs without deleted tables, indexes or relations as well.
//
// Every callback is checked against the contract (CallbackContract.h): progress 0 first,
// never down, 100 exactly once and last; valid NUL-terminated UTF-8 texts; report cells only
// after a table; at most one error and it ends the run. After the run: no descriptor left
// open, nothing left in the temporary folder (the work databases), the source unchanged.
#include "CallbackContract.h"
#include "FuzzSupport.h"
#include "mrv.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char *kTarget = "fuzz_repair_database";
constexpr uint32_t kAllOptions = MDBOPT_RECOVER_DELETED_TABLES | MDBOPT_RECOVER_DELETED_RECORDS |
                                 MDBOPT_MATCH_ORPHAN_PAGES | MDBOPT_RECOVER_INDEXES |
                                 MDBOPT_RECOVER_RELATIONS;

uint32_t OptionWordFor(const uint8_t *data, std::size_t size)
{
    if (size == 0 || size % 512 == 0)
        return kAllOptions | (MDBFMT_ACCESS2000 << MDBFMT_SHIFT);
    const uint8_t last = data[size - 1];
    return (last & 0x1Fu) | (static_cast<uint32_t>((last >> 5) & 0x3u) << MDBFMT_SHIFT);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::InitScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string source = fuzzsupport::WorkDir() + "/damaged.mdb";
    const std::string target = fuzzsupport::WorkDir() + "/damaged_fixed.mdb";
    fuzzsupport::WriteFile(source, data, size);

    robustness::ContractRecorder recorder(robustness::EngineKind::Mdb, {source, true, size});
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(source.c_str());
    block.options = OptionWordFor(data, size);
    block.targetPath = reinterpret_cast<uintptr_t>(target.c_str());
    block.callback = reinterpret_cast<uintptr_t>(&robustness::ContractRecorder::Callback);
    block.userData = recorder.UserData();
    EngineMaskBlock(&block, MRV_BLOCK_MASK);

    const int descriptorBefore = fuzzsupport::LowestFreeDescriptor();
    const int32_t result = RepairDatabase(&block);
    if (const std::string violation = recorder.Check(result); !violation.empty())
        fuzzsupport::Finding(kTarget, violation);
    fuzzsupport::CheckAfterRun(kTarget, descriptorBefore, source, data, size);
    if (fuzzsupport::FolderEntries(fuzzsupport::WorkDir()) != "damaged.mdb")
        fuzzsupport::Finding(kTarget, "the run wrote a file beside the source: " +
                                          fuzzsupport::FolderEntries(fuzzsupport::WorkDir()));
    return 0;
}
