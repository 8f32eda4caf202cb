/*
 * Decodes what the DBF engine sends to a recording callback: field descriptors, record areas read
 * as little-endian numbers, and field names taken from the descriptors. Cancel queries are logged
 * as events in the same sequence. Thin wrappers build a masked argument block and run AnalyzeTable
 * with it. MakeSparseFile builds very long files while writing only a few bytes, and Describe
 * prints an event sequence compactly for failure messages.
 */
#include "DbfTestUtil.h"

#include "ArgumentBlock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace dbftest {

DbfRecorder::DbfRecorder()
{
    // Registers both binary codes with their sizes from hvn.h; Descriptors and Areas later read
    // those events' bytes back.
    SetBinaryCode(CB_FIELD_DESCRIPTOR, HVN_DESCRIPTOR_SIZE);
    SetBinaryCode(CB_RECORD_AREA, HVN_RECORD_AREA_SIZE);
    // Logs the query as an event before answering, then returns stopAt's answer for this index, or
    // 0 (carry on) when stopAt is unset.
    cancelAnswer = [this](uint64_t index) {
        events.push_back({CB_QUERY_CANCEL, {}, -1, {}});
        return stopAt ? stopAt(index) : 0;
    };
}

std::vector<std::vector<uint8_t>> DbfRecorder::Descriptors() const
{
    std::vector<std::vector<uint8_t>> out;
    for (const auto &e : events)
        if (e.code == CB_FIELD_DESCRIPTOR)
            out.push_back(e.bytes);
    return out;
}

std::vector<RecordArea> DbfRecorder::Areas() const
{
    std::vector<RecordArea> out;
    for (const auto &e : events) {
        if (e.code != CB_RECORD_AREA)
            continue;
        RecordArea area;
        // Bytes 0-7 hold the first record, little-endian, read from the high byte down; for
        // example 10 01 00 ... gives 0x110 = 272. Bytes 8-11 hold the count in the same way, so
        // each area event needs at least 12 bytes.
        for (int i = 7; i >= 0; --i)
            area.firstRecord = area.firstRecord << 8 | e.bytes[static_cast<std::size_t>(i)];
        for (int i = 11; i >= 8; --i)
            area.count = area.count << 8 | e.bytes[static_cast<std::size_t>(i)];
        out.push_back(area);
    }
    return out;
}

std::vector<std::string> DbfRecorder::Names() const
{
    std::vector<std::string> out;
    for (const auto &d : Descriptors())
        out.push_back(NameOf(d));
    return out;
}

EngineArgumentBlock MaskedBlock(const char *source, uint32_t options, DbfRecorder *recorder, const char *target)
{
    return testsupport::MaskedBlock(HVN_BLOCK_MASK, source, options, recorder, target);
}

int Analyze(const std::string &path, uint32_t options, DbfRecorder *recorder)
{
    const EngineArgumentBlock block = MaskedBlock(path.c_str(), options, recorder);
    return AnalyzeTable(&block);
}

std::string NameOf(const std::vector<uint8_t> &descriptor)
{
    // The descriptor needs at least 11 bytes. If there is no NUL, find returns npos and all 11
    // bytes are kept.
    std::string name(descriptor.begin(), descriptor.begin() + 11);
    return name.substr(0, name.find('\0'));
}

bool MakeSparseFile(const std::string &path, uint64_t length, uint64_t dataAt, uint64_t dataLength,
                    const std::vector<uint8_t> &last)
{
    // O_TRUNC makes an existing file start over empty.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Sets the full length at once, so every byte not written later stays a hole.
    bool made = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
    const std::vector<uint8_t> zeros(1u << 20, 0);
    // Writes through a 1 MiB zero buffer; for example 2.5 MiB of data goes out as pieces of 1, 1
    // and 0.5 MiB. The loop stops at the first short or failed write.
    for (uint64_t done = 0; made && done < dataLength;) {
        const auto piece = static_cast<std::size_t>(std::min<uint64_t>(zeros.size(), dataLength - done));
        made = ::pwrite(fd, zeros.data(), piece, static_cast<off_t>(dataAt + done)) == static_cast<ssize_t>(piece);
        done += piece;
    }
    // Places last so that it ends exactly at length; this needs last.size() <= length.
    if (made && !last.empty())
        made = ::pwrite(fd, last.data(), last.size(), static_cast<off_t>(length - last.size())) ==
               static_cast<ssize_t>(last.size());
    ::close(fd);
    // On any failure the partial file is removed, so a false result never leaves a file behind.
    if (!made)
        ::unlink(path.c_str());
    return made;
}

std::string Describe(const std::vector<testsupport::CallbackEvent> &events)
{
    std::string text;
    for (const auto &e : events) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(e.code);
        // Progress events print as code:progress and text events as code'text'; every other event
        // prints its code alone.
        if (e.code == CB_PROGRESS) {
            text += ':';
            text += std::to_string(e.progress);
        } else if (!e.text.empty()) {
            text += '\'';
            text += e.text;
            text += '\'';
        }
    }
    return text;
}

} // namespace dbftest
