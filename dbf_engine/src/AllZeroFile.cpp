#include "AllZeroFile.h"

#include "EngineCallbacks.h"
#include "File64Ex.h"

#include <algorithm>
#include <memory>

namespace dbf {
namespace {

constexpr uint32_t kStepSize = 4u << 20; // 4 MB per read, so large files take few system calls

} // namespace

ZeroFileTest TestAllZeroFile(const std::string &path, engine::CEngineCallbacks &run)
{
    engine::CFile64Ex file(4096);
    if (!file.Open(path, engine::CFile64::modeRead | engine::CFile64::shareDenyWrite | engine::CFile64::typeBinary))
        return ZeroFileTest::NotAllZero;
    // The length at open bounds the test, so a device that never ends cannot keep it going.
    const uint64_t length = file.GetLength();
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t position = 0;
    uint64_t regionStart = 0;
    uint64_t regionEnd = 0;
    while (file.NextDataRegion(position, length, regionStart, regionEnd)) {
        if (!buffer)
            buffer = std::make_unique_for_overwrite<uint8_t[]>(engine::CFile64Ex::ReadSizeFor(length, 1, kStepSize));
        file.Seek(static_cast<int64_t>(regionStart), engine::CFile64::begin);
        for (position = regionStart; position < regionEnd;) {
            if (run.QueryCancel() != 0)
                return ZeroFileTest::Stopped;
            const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(kStepSize, regionEnd - position));
            const uint32_t got = file.Read(buffer.get(), step);
            if (std::any_of(buffer.get(), buffer.get() + got, [](uint8_t b) { return b != 0; }))
                return ZeroFileTest::NotAllZero;
            position += got;
            // The test lies between the descriptor scan and the record count, whose shares are
            // of the table: the bar holds at what the scan reached, and each step still calls
            // back, so a window keeps processing its events.
            run.ReportHeldProgress();
            if (got < step) // the file became shorter than at open: nothing is left to read
                return ZeroFileTest::AllZero;
        }
    }
    file.Close();
    return ZeroFileTest::AllZero;
}

int CheckAllZeroFile(const std::string &path)
{
    engine::CEngineCallbacks silent(nullptr, 0, 0);
    return TestAllZeroFile(path, silent) == ZeroFileTest::AllZero ? 1 : 0;
}

} // namespace dbf
