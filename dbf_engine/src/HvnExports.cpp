// The four exports of libHVN.so. None lets an exception escape into its caller.
#include "AllZeroFile.h"
#include "DbfEngine.h"
#include "EngineExport.h"
#include "FieldValueRepair.h"
#include "MemoText.h"
#include "hvn.h"

// AnalyzeTable: the engines' shared export around one CDbfEngine run.
extern "C" int32_t AnalyzeTable(const EngineArgumentBlock *maskedBlock)
{
    return engine::CallMaskedExport<dbf::CDbfEngine>(maskedBlock, HVN_BLOCK_MASK);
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
