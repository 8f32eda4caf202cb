// RepairFieldValue on arbitrary field bytes, descriptor and option word.
//
// Input: 32 descriptor bytes, the option word (4 bytes, little-endian), then the field bytes.
// The field buffer is an exact-size heap block of the descriptor's length byte (offset 16),
// filled from the input and padded with NUL bytes, so ASan sees any access past the field.
// A shorter input runs with a null descriptor, which must leave the field alone.
//
// What must hold after the repair, by type letter (offset 11):
//   D  no NUL byte is left; with DBFOPT_REPAIR_DATE clear, the bytes up to the first NUL stay
//      and the rest are blanks; a rebuilt date is at most 8 characters followed by blanks
//   F N  blanks followed by a number (C white space, sign, digits, '.', exponent letters), or
//      all blanks;
//      repairing again changes nothing
//   L  one flag character followed by blanks; a valid flag stays, anything else becomes '?';
//      repairing again changes nothing
//   any other letter: the field is unchanged
#include "FuzzSupport.h"
#include "hvn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char *kTarget = "fuzz_repair_field_value";
constexpr std::size_t kDescriptorSize = 32;
constexpr char kLogicalFlags[] = " ?YyNnTtFf";
constexpr char kNumberCharacters[] = "+-0123456789.eEdD";

using Bytes = std::vector<char>;

Bytes Repair(const Bytes &field, const uint8_t *descriptor, uint32_t options)
{
    // An exact-size copy: the engine may touch these bytes and no others.
    std::unique_ptr<char[]> buffer(new char[field.size()]);
    if (!field.empty())
        std::memcpy(buffer.get(), field.data(), field.size());
    RepairFieldValue(buffer.get(), descriptor, options);
    return Bytes(buffer.get(), buffer.get() + field.size());
}

bool AllBlanks(const Bytes &field, std::size_t from)
{
    for (std::size_t i = from; i < field.size(); ++i)
        if (field[i] != ' ')
            return false;
    return true;
}

bool HasNul(const Bytes &field) { return std::memchr(field.data(), 0, field.size()) != nullptr; }

// The field as the repair leaves a value it does not rebuild: the bytes up to the first NUL
// unchanged, the rest blanks.
Bytes NulTailBlanked(const Bytes &field)
{
    Bytes out = field;
    const void *nul = std::memchr(out.data(), 0, out.size());
    if (nul) {
        const auto m = static_cast<std::size_t>(static_cast<const char *>(nul) - out.data());
        std::memset(out.data() + m, ' ', out.size() - m);
    }
    return out;
}

void CheckDate(const Bytes &before, const Bytes &after, uint32_t options)
{
    if (HasNul(after))
        fuzzsupport::Finding(kTarget, "a D field keeps a NUL byte");
    if (after == NulTailBlanked(before))
        return;
    if (!(options & DBFOPT_REPAIR_DATE))
        fuzzsupport::Finding(kTarget, "a D field was rebuilt with DBFOPT_REPAIR_DATE clear");
    if (!AllBlanks(after, 8))
        fuzzsupport::Finding(kTarget, "a rebuilt date is longer than 8 characters");
}

void CheckNumber(const Bytes &after, const uint8_t *descriptor, uint32_t options)
{
    // Blanks, then the number. It is converted as the C library does, which passes over leading
    // white space (tab, newline ...), and the prefix is kept as written, white space included.
    std::size_t i = 0;
    while (i < after.size() && std::strchr(" \t\n\v\f\r", after[i]) != nullptr && after[i] != 0)
        ++i;
    for (std::size_t k = i; k < after.size(); ++k)
        if (std::strchr(kNumberCharacters, after[k]) == nullptr || after[k] == 0)
            fuzzsupport::Finding(kTarget, "a numeric field holds the byte " + std::to_string(after[k] & 0xFF) +
                                              " after its blanks");
    if (Repair(after, descriptor, options) != after)
        fuzzsupport::Finding(kTarget, "repairing a repaired numeric field changed it");
}

void CheckLogical(const Bytes &before, const Bytes &after, const uint8_t *descriptor, uint32_t options)
{
    const char expected = before[0] != 0 && std::strchr(kLogicalFlags, before[0]) ? before[0] : '?';
    if (after[0] != expected || !AllBlanks(after, 1))
        fuzzsupport::Finding(kTarget, "a logical field is not its flag followed by blanks");
    if (Repair(after, descriptor, options) != after)
        fuzzsupport::Finding(kTarget, "repairing a repaired logical field changed it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < kDescriptorSize + 4) {
        const Bytes field(data, data + size);
        if (Repair(field, nullptr, DBFOPT_DEFAULT) != field)
            fuzzsupport::Finding(kTarget, "a null descriptor changed the field");
        return 0;
    }
    const uint8_t *descriptor = data;
    uint32_t options = 0;
    std::memcpy(&options, data + kDescriptorSize, 4);
    const std::size_t length = descriptor[16];
    Bytes before(length, '\0');
    const uint8_t *fieldBytes = data + kDescriptorSize + 4;
    if (length > 0)
        std::memcpy(before.data(), fieldBytes, std::min(length, size - kDescriptorSize - 4));

    const int descriptorBefore = fuzzsupport::LowestFreeDescriptor();
    const Bytes after = Repair(before, descriptor, options);
    if (fuzzsupport::LowestFreeDescriptor() != descriptorBefore)
        fuzzsupport::Finding(kTarget, "the repair left a descriptor open");
    if (length == 0)
        return 0;
    switch (descriptor[11]) {
    case 'D':
        CheckDate(before, after, options);
        break;
    case 'F':
    case 'N':
        if (HasNul(after))
            fuzzsupport::Finding(kTarget, "a numeric field keeps a NUL byte");
        CheckNumber(after, descriptor, options);
        break;
    case 'L':
        CheckLogical(before, after, descriptor, options);
        break;
    default:
        if (after != before)
            fuzzsupport::Finding(kTarget, "a field of type " + std::to_string(descriptor[11]) + " was changed");
    }
    return 0;
}
