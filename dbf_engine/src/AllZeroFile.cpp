#include "AllZeroFile.h"

#include "File64Ex.h"

#include <algorithm>
#include <memory>

namespace dbf {
namespace {

constexpr uint32_t kStepSize = 4u << 20; // 4 MB per read, so large files take few system calls

} // namespace

int CheckAllZeroFile(const std::string &path)
{
    engine::CFile64Ex file(4096);
    if (!file.Open(path, engine::CFile64::modeRead | engine::CFile64::shareDenyWrite | engine::CFile64::typeBinary))
        return 0;
    // The length at open bounds the test, so a device that never ends cannot keep it going.
    const uint64_t length = file.GetLength();
    const uint32_t step = engine::CFile64Ex::ReadSizeFor(length, 1, kStepSize);
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(step);
    uint64_t total = 0;
    for (;;) {
        const uint32_t got = file.Read(buffer.get(), step);
        if (std::any_of(buffer.get(), buffer.get() + got, [](uint8_t b) { return b != 0; }))
            return 0;
        total += got;
        if (got < step || total >= length)
            break;
    }
    file.Close();
    return 1;
}

} // namespace dbf
