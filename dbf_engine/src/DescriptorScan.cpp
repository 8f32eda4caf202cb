// The descriptor scan: reads the field descriptor table from offset 32, accepts each
// descriptor that passes two of the three tests, and stops at the first sign that the table
// has ended.
#include "DbfEngine.h"

#include "File64Ex.h"

#include <optional>

namespace dbf {
namespace {

// The scan accepts at most this many descriptors.
constexpr uint32_t kMaxDescriptors = 2046;

// The descriptor count the header length explains: header, N descriptors and the terminator
// (H = 32 + 32N + 1), or the same followed by the 263-byte FoxPro block (H = 32N + 296).
std::optional<uint32_t> ExpectedDescriptorCount(uint32_t headerLength)
{
    if (headerLength >= 65 && (headerLength - 1) % 32 == 0)
        return (headerLength - 33) / 32;
    if (headerLength >= 328 && (headerLength - 8) % 32 == 0)
        return (headerLength - 296) / 32;
    return std::nullopt;
}

// The byte at the current position, which stays where it was; FALSE at the end of the file.
bool PeekByte(engine::CFile64Ex &source, uint8_t &b)
{
    const uint64_t here = source.GetPosition();
    const bool got = source.Read(&b, 1) == 1;
    source.Seek(static_cast<int64_t>(here), engine::CFile64::begin);
    return got;
}

} // namespace

bool CDbfEngine::ScanFieldDescriptors(engine::CFile64Ex &source, const DbfHeader &header, FieldList &fields)
{
    const std::optional<uint32_t> expected = ExpectedDescriptorCount(HeaderLength(header));
    const uint16_t recordLength = HeaderRecordLength(header);
    const bool lengthStopArmed = recordLength != 0;

    fields.clear();
    source.Seek(static_cast<int64_t>(kHeaderSize), engine::CFile64::begin);
    uint32_t lengthSum = 1; // the deletion byte of a record
    for (;;) {
        if (QueryCancel() != 0)
            break;
        if (fields.size() >= kMaxDescriptors)
            break;
        if (expected && fields.size() == *expected)
            break;
        if (lengthStopArmed && static_cast<uint16_t>(lengthSum) == recordLength)
            break;
        uint8_t next = 0;
        if (!PeekByte(source, next) || next == kDescriptorTerminator)
            break;

        const uint64_t start = source.GetPosition();
        DescriptorBytes descriptor{};
        const uint32_t got = source.Read(descriptor.data(), kDescriptorSize);
        if (!ScoreFieldDescriptor(descriptor)) {
            source.Seek(static_cast<int64_t>(start), engine::CFile64::begin);
            break;
        }
        if (got > kLengthOffset)
            lengthSum += descriptor[kLengthOffset];
        RepairFieldDescriptor(descriptor);
        fields.push_back(descriptor);
        if (got != kDescriptorSize)
            break; // a descriptor cut off by the end of the file is the last one
        ReportPosition(source.GetPosition());
    }
    return !fields.empty();
}

} // namespace dbf
