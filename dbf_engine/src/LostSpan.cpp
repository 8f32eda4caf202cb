/*
 * Reads a sample of one byte span of a table's records and turns the fields that SplitSpan finds
 * in it into generated descriptors. LostSpanFields drives the path: ReadSpanSample gathers the
 * span's bytes from records spread over the file, SplitSpan splits them, and
 * MakeGeneratedDescriptor builds each descriptor. GridPlaceFrom rounds a position onto the record
 * grid for the sampling.
 */
#include "LostSpan.h"

#include "File64Ex.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dbf {
namespace {

constexpr uint64_t kSampleBudget = 4u << 20; // span bytes read at most
constexpr uint64_t kMaxSampleRecords = 1024;

bool IsDeletionFlag(uint8_t b) { return b == ' ' || b == '*'; }

} // namespace

uint64_t GridPlaceFrom(const RecordGrid &grid, uint64_t position)
{
    if (grid.stride == 0)
        return grid.anchor;
    // Truncating division steps back to the grid place at or after the position: anchor 100,
    // stride 30 and position 45 give 100 - 55/30*30 = 70.
    if (position <= grid.anchor)
        return grid.anchor - (grid.anchor - position) / grid.stride * grid.stride;
    // Rounding up here gives the next place: position 131 gives 100 + (31+29)/30*30 = 160.
    return grid.anchor + (position - grid.anchor + grid.stride - 1) / grid.stride * grid.stride;
}

SpanSample ReadSpanSample(engine::CFile64Ex &source, const RecordGrid &grid, uint64_t from, uint32_t offset,
                          uint32_t width)
{
    SpanSample sample(width);
    const uint64_t fileSize = source.GetLength();
    const uint64_t first = GridPlaceFrom(grid, from);
    // A span that runs past the record, or a first place beyond the file, yields an empty sample.
    if (width == 0 || grid.stride == 0 || offset + uint64_t{width} > grid.stride || first >= fileSize)
        return sample;
    const uint64_t records = (fileSize - first) / grid.stride;
    // At least two records are asked for even when the width exceeds the budget, so both the first
    // and the last are read whenever the file holds two.
    const uint64_t wanted = std::min({records, kMaxSampleRecords, std::max<uint64_t>(2, kSampleBudget / width)});
    const uint64_t kept = source.GetPosition();
    std::vector<uint8_t> bytes(width);
    for (uint64_t j = 0; j < wanted; ++j) {
        // Evenly spread from the first record to the last.
        const uint64_t index = wanted < 2 ? 0 : j * (records - 1) / (wanted - 1);
        // With 10 records and 4 wanted, the indexes are 0, 3, 6 and 9, which includes the last
        // record.
        const uint64_t at = first + index * grid.stride;
        uint8_t flag = 0;
        source.Seek(static_cast<int64_t>(at), engine::CFile64::begin);
        if (source.Read(&flag, 1) != 1 || !IsDeletionFlag(flag))
            continue;
        source.Seek(static_cast<int64_t>(at + offset), engine::CFile64::begin);
        if (source.Read(bytes.data(), width) == width)
            sample.Add(bytes.data());
    }
    source.Seek(static_cast<int64_t>(kept), engine::CFile64::begin);
    return sample;
}

DescriptorBytes MakeGeneratedDescriptor(const SpanField &field, bool level7)
{
    DescriptorBytes descriptor{};
    const std::string name = MakeDefaultFieldName();
    std::memcpy(descriptor.data(), name.data(), std::min(kNameWidth, name.size()));
    descriptor[kTypeOffset] = static_cast<uint8_t>(field.type);
    descriptor[kLengthOffset] = static_cast<uint8_t>(field.length & 0xFF);
    descriptor[kDecimalCountOffset] =
        field.type == 'C' ? static_cast<uint8_t>((field.length >> 8) & 0xFF) : field.decimals;
    if (level7)
        std::memcpy(descriptor.data() + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK, HVN_LEVEL7_MARK_SIZE);
    return descriptor;
}

FieldList LostSpanFields(engine::CFile64Ex &source, const RecordGrid &grid, uint64_t from, uint32_t offset,
                         uint32_t width, std::optional<std::size_t> maxFields, const SpanContext &context)
{
    FieldList fields;
    for (const SpanField &field : SplitSpan(ReadSpanSample(source, grid, from, offset, width), maxFields, context))
        fields.push_back(MakeGeneratedDescriptor(field, context.level7));
    return fields;
}

} // namespace dbf
