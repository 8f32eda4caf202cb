#include "DbfTestUtil.h"

#include "ArgumentBlock.h"

namespace dbftest {

DbfRecorder::DbfRecorder()
{
    SetBinaryCode(CB_FIELD_DESCRIPTOR, HVN_DESCRIPTOR_SIZE);
    SetBinaryCode(CB_RECORD_AREA, HVN_RECORD_AREA_SIZE);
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
    std::string name(descriptor.begin(), descriptor.begin() + 11);
    return name.substr(0, name.find('\0'));
}

std::string Describe(const std::vector<testsupport::CallbackEvent> &events)
{
    std::string text;
    for (const auto &e : events) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(e.code);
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
