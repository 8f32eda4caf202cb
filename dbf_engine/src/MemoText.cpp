#include "MemoText.h"

#include "EngineHelpers.h"
#include "FieldDescriptor.h"
#include "FieldValueRepair.h"
#include "HvnStrings.h"
#include "LittleEndian.h"
#include "MemoFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dbf {
namespace {

// A descriptor that can be read to its end without waiting: a regular file or a block
// device. A pipe or a terminal handed over by mistake would block the read, so it gives
// no text.
bool IsReadableFileHandle(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

void CopyText(const char *text, char *output, uint32_t outputSize)
{
    std::memcpy(output, text, std::min<std::size_t>(std::strlen(text), outputSize));
}

void CopyData(std::vector<uint8_t> &data, char *output, uint32_t outputSize)
{
    if (data.size() > outputSize) {
        data.resize(outputSize);
        const char *marker = LoadHvnString(IDS_TRUNCATED);
        const std::size_t markerSize = std::min<std::size_t>(std::strlen(marker), outputSize);
        std::memcpy(data.data() + outputSize - markerSize, marker, markerSize);
    }
    std::memcpy(output, data.data(), data.size());
}

void ReadMemoInto(const char *field, std::size_t length, int memoHandle, uint32_t blockSize, const char *memoPath,
                  char *output, uint32_t outputSize)
{
    if (!IsReadableFileHandle(memoHandle))
        return;
    uint32_t block = 0;
    if (!ParseMemoBlockNumber(field, length, block) || block == 0)
        return;
    CMemoFile memo(memoHandle, 4096);
    memo.SetBlockSize(blockSize);
    memo.SetFilePath(memoPath ? memoPath : "");

    std::vector<uint8_t> data;
    uint32_t type = kMemoText;
    // One byte more than the buffer holds tells a text that must be cut.
    if (memo.ReadMemoBlock(block, data, type, static_cast<std::size_t>(outputSize) + 1) == 0)
        return;
    if (type == kMemoPicture)
        CopyText(LoadHvnString(IDS_PICTURE), output, outputSize);
    else if (type == kMemoObject)
        CopyText(LoadHvnString(IDS_OBJECT), output, outputSize);
    else
        CopyData(data, output, outputSize);
}

} // namespace

bool ParseMemoBlockNumber(const char *field, std::size_t length, uint32_t &block)
{
    const bool decimalText =
        std::all_of(field, field + length, [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
    if (!decimalText && length == 4) {
        block = engine::ReadU32Le(reinterpret_cast<const uint8_t *>(field));
        return true;
    }
    return engine::ParseULong(GetFieldString(field, length), block, 10);
}

void GetMemoText(const char *field, const uint8_t *descriptor, int memoHandle, uint32_t blockSize,
                 const char *memoPath, char *output, uint32_t outputSize)
{
    if (!output || outputSize == 0)
        return;
    std::memset(output, 0, outputSize);
    if (!field || !descriptor)
        return;
    const std::size_t length = HvnFieldLength(descriptor);
    if (length == 0 || !HvnIsMemoTypeOfAnyFamily(descriptor[kTypeOffset]) || memoHandle == 0 || memoHandle == -1 ||
        blockSize == 0)
        return;
    try {
        ReadMemoInto(field, length, memoHandle, blockSize, memoPath, output, outputSize);
    } catch (...) {
        // The callers expect no error report: a memo that cannot be read gives no text.
        std::memset(output, 0, outputSize);
    }
}

} // namespace dbf
