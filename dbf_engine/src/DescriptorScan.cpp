// The descriptor scan: reads the field descriptor table in the table's layout (TableLayout.h:
// 32-byte descriptors from offset 32, or level 7's 48-byte ones from 68), accepts each
// descriptor that passes two of the three tests, and stops at the first sign that the table
// has ended. While the header's record length can be trusted (it agrees with the file), the
// descriptors lost inside the table (zeroed or unreadable) become fields over their bytes,
// split where the records show boundaries (LostSpan.h), so that the fields behind them keep
// their place in the record, and bytes the fields leave over at the end of the record become
// fields too. A table whose first sector is lost, header and all, is read from what survives
// behind it (LostTableStart.h).
#include "DbfEngine.h"

#include "File64Ex.h"
#include "HvnStrings.h"
#include "LostSpan.h"
#include "LostTableStart.h"
#include "TableLayout.h"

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

// What the scan knows when it meets a rejected descriptor.
struct ScanState {
    TableLayout layout;                     // where the descriptors stand, and how long they are
    uint8_t version = 0;
    uint32_t slots = 0;                     // descriptor places passed, lost ones included
    std::size_t fields = 0;                 // fields accepted
    uint32_t lengthSum = 1;                 // the deletion byte and the fields' lengths
    std::optional<uint32_t> expected;       // descriptor places the header length explains
    uint64_t tableEnd = 0;                  // the descriptors lie before this offset
};

// The lost descriptors that start at a rejected one: how many places they take and the
// length of the character field that stands for them.
struct LostDescriptors {
    uint32_t slots = 0;
    uint32_t length = 0;
};

// Looks ahead from the rejected descriptor at start: the run of rejected places, then the
// acceptable descriptors behind it up to the end of the table (the terminator, the end of the
// file or of the descriptor area, the expected count, the limit, or the next rejected place).
// The run stands for the bytes that the record length R leaves to it: R minus the lengths
// before and behind it, when that is at least one byte and fits a character field. A run at
// the end of the table stands in only behind an accepted field: a table whose descriptors are
// all lost is no table.
std::optional<LostDescriptors> MeasureLostDescriptors(engine::CFile64Ex &source, uint64_t start,
                                                      const ScanState &state, uint32_t recordLength)
{
    LostDescriptors lost;
    uint32_t laterLength = 0;
    uint32_t laterFields = 0;
    for (uint64_t at = start;; at += state.layout.descriptorSize) {
        if (state.expected && state.slots + lost.slots + laterFields >= *state.expected)
            break;
        if (state.fields + 1 + laterFields >= kMaxDescriptors || at + state.layout.descriptorSize > state.tableEnd)
            break;
        source.Seek(static_cast<int64_t>(at), engine::CFile64::begin);
        StoredDescriptor stored;
        const uint32_t got = ReadStoredDescriptor(source, state.layout, stored);
        if (got == 0 || stored.bytes[0] == kDescriptorTerminator)
            break;
        if (!ScoreStoredDescriptor(stored, state.layout, state.version)) {
            if (laterFields > 0)
                break; // a second run: the table is measured up to it
            ++lost.slots;
        } else {
            const DescriptorBytes descriptor = RepairStoredDescriptor(stored, state.layout, state.version);
            laterLength += StoredLengthCame(stored, state.layout) ? FieldLength(descriptor) : 0;
            ++laterFields;
        }
        if (got != state.layout.descriptorSize)
            break;
    }
    source.Seek(static_cast<int64_t>(start), engine::CFile64::begin);
    if (lost.slots == 0 || (laterFields == 0 && state.fields == 0))
        return std::nullopt;
    const uint64_t known = uint64_t{state.lengthSum} + laterLength;
    if (known >= recordLength || recordLength - known > kMaxCharacterLength)
        return std::nullopt;
    lost.length = static_cast<uint32_t>(recordLength - known);
    return lost;
}

// The fields for a lost span of the records where the header puts them, split where the
// records show boundaries (LostSpan.h).
FieldList SplitLostSpan(engine::CFile64Ex &source, const DbfHeader &header, uint32_t offset, uint32_t length,
                        std::optional<std::size_t> maxFields, const SpanContext &context)
{
    const RecordGrid grid{HeaderLength(header), HeaderRecordLength(header)};
    return LostSpanFields(source, grid, HeaderLength(header), offset, length, maxFields, context);
}

} // namespace

bool CDbfEngine::ScanFieldDescriptors(engine::CFile64Ex &source, const DbfHeader &header, FieldList &fields)
{
    ScanState state;
    state.layout = ChooseTableLayout(source, header);
    state.version = HeaderVersion(header);
    state.expected = state.layout.IsLevel7() ? ExpectedLevel7DescriptorCount(HeaderLength(header))
                                             : ExpectedDescriptorCount(HeaderLength(header));
    const uint16_t recordLength = HeaderRecordLength(header);
    const bool lengthStopArmed = recordLength != 0;
    // Lost descriptors are measured only by a record length that agrees with the file; the
    // descriptors end where the header length says the terminator stands.
    const bool recordLengthTrusted = RecordLengthAgrees(header, m_sourceSize);
    state.tableEnd = HeaderLength(header) > kHeaderSize ? HeaderLength(header) - 1u : 0u;

    // What the table tells the split of a lost span: its dialect, and the memo file beside it.
    const auto spanContext = [&] { return SpanContext{state.layout.IsLevel7(), MemoBlocksBeside(header)}; };

    fields.clear();
    m_layout = state.layout;
    m_firstRecord.reset();
    m_scanStopped = false;
    if (FirstSectorLost(source, header))
        return ScanPastLostStart(source, fields);
    source.Seek(state.layout.descriptorsStart, engine::CFile64::begin);
    bool cancelled = false;
    for (;;) {
        if (QueryCancel() != 0) {
            cancelled = true;
            break;
        }
        if (fields.size() >= kMaxDescriptors)
            break;
        if (state.expected && state.slots == *state.expected)
            break;
        if (lengthStopArmed && static_cast<uint16_t>(state.lengthSum) == recordLength)
            break;
        uint8_t next = 0;
        if (!PeekByte(source, next) || next == kDescriptorTerminator)
            break;

        const uint64_t start = source.GetPosition();
        StoredDescriptor stored;
        const uint32_t got = ReadStoredDescriptor(source, state.layout, stored);
        if (!ScoreStoredDescriptor(stored, state.layout, state.version)) {
            const std::optional<LostDescriptors> lost =
                recordLengthTrusted ? MeasureLostDescriptors(source, start, state, recordLength) : std::nullopt;
            if (!lost) {
                source.Seek(static_cast<int64_t>(start), engine::CFile64::begin);
                break;
            }
            const FieldList split = SplitLostSpan(source, header, state.lengthSum, lost->length,
                                                  std::min<std::size_t>(lost->slots, kMaxDescriptors - fields.size()),
                                                  spanContext());
            fields.insert(fields.end(), split.begin(), split.end());
            state.fields = fields.size();
            state.slots += lost->slots;
            state.lengthSum += lost->length;
            source.Seek(static_cast<int64_t>(start + uint64_t{state.layout.descriptorSize} * lost->slots),
                        engine::CFile64::begin);
            ReportPosition(source.GetPosition());
            continue;
        }
        const DescriptorBytes descriptor = RepairStoredDescriptor(stored, state.layout, state.version);
        if (StoredLengthCame(stored, state.layout))
            state.lengthSum += FieldLength(descriptor);
        fields.push_back(descriptor);
        if (const std::optional<std::string> name = NameCutByDescriptor(stored, state.layout))
            SendResourceMessage(CB_LOG_LINE, IDS_LONG_FIELD_NAME, *name);
        state.fields = fields.size();
        ++state.slots;
        if (got != state.layout.descriptorSize)
            break; // a descriptor cut off by the end of the file is the last one
        ReportPosition(source.GetPosition());
    }
    // The header's record length, when it agrees with the file, is the records' stride
    // whatever the accepted descriptors sum to: the bytes they leave over (a length byte
    // damaged to a smaller value, a descriptor the scan could not measure) become fields at
    // the end, so that the record count and the reader's record layout keep that stride: one
    // character field when every descriptor the header length counts is there (the bytes a
    // damaged length left out), else the lost descriptors, split as the records show them.
    // The position of the source stays where the scan stopped.
    m_scanStopped = cancelled;
    if (!cancelled && recordLengthTrusted && !fields.empty() && state.lengthSum < recordLength &&
        recordLength - state.lengthSum <= kMaxCharacterLength && fields.size() < kMaxDescriptors) {
        const uint32_t leftOver = recordLength - state.lengthSum;
        if (state.expected && state.slots >= *state.expected) {
            fields.push_back(MakeStandInDescriptor(leftOver));
        } else {
            const std::size_t room = kMaxDescriptors - fields.size();
            const FieldList split = SplitLostSpan(source, header, state.lengthSum, leftOver,
                                                  state.expected ? std::min<std::size_t>(*state.expected - state.slots, room) : room,
                                                  spanContext());
            fields.insert(fields.end(), split.begin(), split.end());
        }
    }
    return !fields.empty();
}

} // namespace dbf
