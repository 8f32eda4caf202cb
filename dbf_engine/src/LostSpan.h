// The fields that stand for lost descriptors: the span of the record their bytes take, read
// from a sample of the records and split where the bytes show boundaries (SpanSplitter.h),
// each field a descriptor with a generated name ("Field%lu") and the type its bytes show.
#pragma once

#include "FieldDescriptor.h"
#include "SpanSplitter.h"

#include <cstdint>
#include <optional>

namespace engine {
class CFile64Ex;
}

namespace dbf {

// Where the records of a table stand: one of them starts at `anchor` and each is `stride`
// bytes long, deletion byte included; the grid runs both ways from the anchor.
struct RecordGrid {
    uint64_t anchor = 0;
    uint64_t stride = 0;
};

// The first place of the grid at or after the position.
uint64_t GridPlaceFrom(const RecordGrid &grid, uint64_t position);

// The bytes [offset, offset + width) of the records that lie wholly between from and the end
// of the file: all of them, or as many as the sample's budget holds (4 MiB, at most 1024
// records) evenly spread from the first to the last. A record whose deletion byte is neither
// ' ' nor '*' (zeroed, cut by a zeroed sector) says nothing about the fields and is left out.
// The source position stays where it was.
SpanSample ReadSpanSample(engine::CFile64Ex &source, const RecordGrid &grid, uint64_t from, uint32_t offset,
                          uint32_t width);

// A descriptor with a generated name for a field of a split span: a character field longer
// than 255 bytes keeps the high byte of its length in the decimal count, a number its decimal
// count; in a level-7 table it carries the level-7 mark (hvn.h), as every field of it does.
DescriptorBytes MakeGeneratedDescriptor(const SpanField &field, bool level7 = false);

// The generated descriptors for the lost span [offset, offset + width) of the records on the
// grid from `from` on, in record order; maxFields: how many descriptors the span lost, where
// that is known; context: what the table around the span tells (SpanSplitter.h).
FieldList LostSpanFields(engine::CFile64Ex &source, const RecordGrid &grid, uint64_t from, uint32_t offset,
                         uint32_t width, std::optional<std::size_t> maxFields, const SpanContext &context = {});

} // namespace dbf
