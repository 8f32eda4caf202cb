#include "ProgramReader.h"

#include "MemoFile.h"
#include "MemoFileChoice.h"
#include "TempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace dbftest {
namespace {

std::string UpToNul(const char *text, std::size_t size)
{
    return std::string(text, std::find(text, text + size, '\0'));
}

struct MemoSource {
    int fd = -1;
    uint32_t blockSize = 0;
    std::string path;

    MemoSource(const std::string &tablePath, const std::vector<uint8_t> &table)
    {
        dbf::DbfHeader header{};
        std::copy_n(table.begin(), std::min(table.size(), header.size()), header.begin());
        path = dbf::MemoPathFor(tablePath, header);
        dbf::CMemoFile memo(4096);
        if (!memo.Open(path, 0x8020))
            return;
        memo.ReadMemoHeader();
        blockSize = memo.BlockSize();
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~MemoSource()
    {
        if (fd >= 0)
            ::close(fd);
    }
    MemoSource(const MemoSource &) = delete;
    MemoSource &operator=(const MemoSource &) = delete;
};

} // namespace

Analysis AnalyzeFile(const std::string &path, uint32_t options)
{
    DbfRecorder recorder;
    Analysis analysis;
    analysis.result = Analyze(path, options, &recorder);
    analysis.descriptors = recorder.Descriptors();
    analysis.areas = recorder.Areas();
    analysis.events = recorder.events;
    return analysis;
}

std::vector<ShownRecord> ReadAsTheProgram(const std::string &tablePath, const Analysis &analysis, uint32_t options)
{
    std::vector<ShownRecord> records;
    if (analysis.areas.size() != 1)
        return records;
    const std::vector<uint8_t> table = testsupport::ReadWholeFile(tablePath);
    const MemoSource memo(tablePath, table);
    std::size_t recordLength = 1;
    for (const auto &d : analysis.descriptors)
        recordLength += d[16];
    const RecordArea area = analysis.areas[0];
    for (uint32_t i = 0; i < area.count; ++i) {
        const uint64_t start = area.firstRecord + static_cast<uint64_t>(i) * recordLength;
        std::string bytes(recordLength, ' ');
        if (start < table.size())
            std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(start),
                        std::min<uint64_t>(recordLength, table.size() - start), bytes.begin());
        ShownRecord record;
        record.flag = bytes[0];
        std::size_t at = 1;
        for (const auto &d : analysis.descriptors) {
            std::string field = bytes.substr(at, d[16]);
            at += d[16];
            record.raw.push_back(field);
            if (std::strchr("MGPV", d[11]) == nullptr) {
                RepairFieldValue(field.data(), d.data(), options);
                record.shown.push_back(UpToNul(field.data(), field.size()));
            } else if (memo.fd >= 0) {
                char text[255];
                ReadMemoText(field.data(), d.data(), memo.fd, memo.blockSize, memo.path.c_str(), text, sizeof text);
                record.shown.push_back(UpToNul(text, sizeof text));
            } else {
                record.shown.emplace_back();
            }
        }
        records.push_back(record);
    }
    return records;
}

} // namespace dbftest
