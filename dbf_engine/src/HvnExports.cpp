// The four exports of libHVN.so. None lets an exception escape into its caller.
#include "HvnExports.h"

#include "AllZeroFile.h"
#include "DbfEngine.h"
#include "FieldValueRepair.h"
#include "MemoText.h"
#include "hvn.h"

#include <cstring>
#include <memory>
#include <string>

namespace dbf {

int RunAnalysis(const char *sourcePath, uintptr_t reserved, uint32_t optionWord, const char *targetPath,
                EngineCallback callback, uintptr_t userData)
{
    auto engine = std::make_unique<CDbfEngine>(callback, userData);
    const std::string source = sourcePath ? sourcePath : "";
    const std::string target = targetPath ? targetPath : "";
    return engine->Analyze(source, reserved, optionWord, target);
}

} // namespace dbf

extern "C" int32_t AnalyzeTable(const EngineArgumentBlock *maskedBlock)
{
    if (!maskedBlock)
        return 0;
    EngineArgumentBlock block;
    std::memcpy(&block, maskedBlock, sizeof block);
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    try {
        return dbf::RunAnalysis(reinterpret_cast<const char *>(block.sourcePath), block.reserved,
                                static_cast<uint32_t>(block.options),
                                reinterpret_cast<const char *>(block.targetPath),
                                reinterpret_cast<EngineCallback>(block.callback), block.userData);
    } catch (...) {
        // Nothing may escape into the caller, not even a failure to allocate the engine.
        return 0;
    }
}

extern "C" void RepairFieldValue(char *fieldBytes, const uint8_t *descriptor, uint32_t optionWord)
{
    try {
        dbf::RepairValue(fieldBytes, descriptor, optionWord);
    } catch (...) {
        // Only a failed allocation can get here, before any byte of the field was written.
    }
}

extern "C" void ReadMemoText(const char *fieldBytes, const uint8_t *descriptor, int memoHandle,
                             uint32_t blockSize, const char *memoPath, char *output, uint32_t outputSize)
{
    dbf::GetMemoText(fieldBytes, descriptor, memoHandle, blockSize, memoPath, output, outputSize);
}

extern "C" int32_t IsAllZeroFile(const char *path)
{
    if (!path)
        return 0;
    try {
        return dbf::CheckAllZeroFile(path);
    } catch (...) {
        return 0; // the callers expect no error report beyond the result
    }
}
