// ReadMemoText on arbitrary memo file bytes, field, descriptor, block size and output size.
//
// Input layout:
//   0   32  descriptor (type letter at 11, field length n at 16)
//   32  4   block size, little-endian
//   36  2   output buffer size, little-endian, taken modulo 1024 (small sizes matter most)
//   38  1   flags: bit 0 ".FPT" path (else ".DBT"); bits 1-2 handle: 0 the memo file,
//           1 handle 0, 2 handle -1, 3 the memo file; bit 3 null field; bit 4 null descriptor
//   39  n   field bytes (padded with NUL bytes when the input ends)
//   39+n    the memo file's bytes
//
// The output is an exact-size heap buffer, so ASan sees a write past its size, also for the
// sizes below 14 that callers never pass. The memo file lives in memory (memfd). What must
// hold: the whole buffer is written (zeros when there is no text); input that cannot give a
// text (no handle, a type other than G M P V, block size 0, a null pointer) leaves it all
// zero; the caller's handle stays open and no descriptor is left behind.
#include "FuzzSupport.h"
#include "hvn.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char *kTarget = "fuzz_read_memo_text";
constexpr std::size_t kHeadSize = 39;
constexpr uint8_t kUnwritten = 0xCC;

int MemoFile()
{
    static const int fd = [] {
        const int memo = ::memfd_create("memo", MFD_CLOEXEC);
        if (memo < 0)
            fuzzsupport::Finding(kTarget, "memfd_create failed (harness)");
        return memo;
    }();
    return fd;
}

void LoadMemo(const uint8_t *data, std::size_t size)
{
    const int fd = MemoFile();
    if (::ftruncate(fd, 0) != 0 || (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        fuzzsupport::Finding(kTarget, "cannot fill the memo file (harness)");
    ::lseek(fd, 0, SEEK_SET);
}

bool AllZero(const char *bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < kHeadSize)
        return 0;
    uint8_t descriptor[32];
    std::memcpy(descriptor, data, sizeof descriptor);
    uint32_t blockSize = 0;
    std::memcpy(&blockSize, data + 32, 4);
    const uint32_t outputSize = static_cast<uint32_t>(data[36] | (data[37] << 8)) % 1024u;
    const uint8_t flags = data[38];
    const std::size_t fieldLength = descriptor[16];
    std::vector<char> field(fieldLength + 1, '\0'); // +1: never a zero-size block for the pointer
    const std::size_t fieldAvailable = std::min(fieldLength, size - kHeadSize);
    std::memcpy(field.data(), data + kHeadSize, fieldAvailable);
    // An exact-size copy of the field: the engine may read n bytes and no more.
    std::unique_ptr<char[]> fieldBytes(new char[fieldLength == 0 ? 1 : fieldLength]);
    std::memcpy(fieldBytes.get(), field.data(), fieldLength == 0 ? 1 : fieldLength);
    const uint8_t *memo = data + kHeadSize + fieldAvailable;
    LoadMemo(memo, size - kHeadSize - fieldAvailable);

    int handle = MemoFile();
    const unsigned handleMode = (flags >> 1) & 3u;
    if (handleMode == 1)
        handle = 0;
    else if (handleMode == 2)
        handle = -1;
    const bool nullField = flags & 0x08u;
    const bool nullDescriptor = flags & 0x10u;
    const std::string path = (flags & 0x01u) ? "/nowhere/table.FPT" : "/nowhere/table.DBT";

    std::unique_ptr<char[]> output(new char[outputSize == 0 ? 0 : outputSize]);
    std::memset(output.get(), kUnwritten, outputSize);
    const int descriptorBefore = fuzzsupport::LowestFreeDescriptor();
    ReadMemoText(nullField ? nullptr : fieldBytes.get(), nullDescriptor ? nullptr : descriptor, handle,
                 blockSize, path.c_str(), output.get(), outputSize);

    if (fuzzsupport::LowestFreeDescriptor() != descriptorBefore)
        fuzzsupport::Finding(kTarget, "the call left a descriptor open");
    if (::fcntl(MemoFile(), F_GETFD) < 0)
        fuzzsupport::Finding(kTarget, "the call closed the caller's memo handle");
    const bool memoType = !nullDescriptor && fieldLength > 0 && HvnIsMemoTypeOfAnyFamily(descriptor[11]) != 0;
    const bool canGiveText = memoType && !nullField && handleMode != 1 && handleMode != 2 && blockSize != 0;
    if (!canGiveText && !AllZero(output.get(), outputSize))
        fuzzsupport::Finding(kTarget, "input that cannot give a text left the buffer not all zero");
    return 0;
}
