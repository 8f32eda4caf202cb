#include "TableLayout.h"

#include "File64Ex.h"

#include <algorithm>
#include <cstring>

namespace dbf {
namespace {

bool IsLevel7TypeLetter(uint8_t type)
{
    return type != 0 && std::strchr(kLevel7TypeLetters, type) != nullptr;
}

// How many of the three tests the stored descriptor passes (0 to 3).
int TestsPassed(const StoredDescriptor &stored, const TableLayout &layout, uint8_t version)
{
    if (!layout.IsLevel7()) {
        DescriptorBytes descriptor{};
        std::copy_n(stored.bytes.begin(), kDescriptorSize, descriptor.begin());
        return FieldDescriptorTestsPassed(descriptor, version);
    }
    return int{IsValidFieldName(stored.bytes.data(), kLevel7NameWidth)} +
           int{IsLevel7TypeLetter(stored.bytes[kLevel7TypeOffset])} + int{stored.bytes[kLevel7LengthOffset] != 0};
}

// How many of the three tests the first descriptor of the layout passes; 0 when the file holds
// none of its bytes.
int FirstDescriptorTestsPassed(engine::CFile64Ex &source, const TableLayout &layout, uint8_t version)
{
    source.Seek(layout.descriptorsStart, engine::CFile64::begin);
    StoredDescriptor stored;
    return ReadStoredDescriptor(source, layout, stored) > 0 ? TestsPassed(stored, layout, version) : 0;
}

} // namespace

bool IsLevel7Version(uint8_t version) { return (version & 0x77) == 0x04; }

TableLayout ChooseTableLayout(engine::CFile64Ex &source, const DbfHeader &header)
{
    const uint8_t version = HeaderVersion(header);
    const uint64_t kept = source.GetPosition();
    const int standard = FirstDescriptorTestsPassed(source, kStandardLayout, version);
    const int level7 = FirstDescriptorTestsPassed(source, kLevel7Layout, version);
    source.Seek(static_cast<int64_t>(kept), engine::CFile64::begin);
    // The other layout wins only with a descriptor that passes every test where the named
    // one's is rejected.
    const auto outweighs = [](int first, int second) { return first == 3 && second < 2; };
    if (IsLevel7Version(version))
        return outweighs(standard, level7) ? kStandardLayout : kLevel7Layout;
    return outweighs(level7, standard) ? kLevel7Layout : kStandardLayout;
}

std::optional<uint32_t> ExpectedLevel7DescriptorCount(uint32_t headerLength)
{
    constexpr uint32_t kFixed = 68 + 1; // header and terminator
    if (headerLength > kFixed && (headerLength - kFixed) % kLevel7Layout.descriptorSize == 0)
        return (headerLength - kFixed) / kLevel7Layout.descriptorSize;
    return std::nullopt;
}

uint32_t ReadStoredDescriptor(engine::CFile64Ex &source, const TableLayout &layout, StoredDescriptor &stored)
{
    stored.bytes.fill(0);
    stored.got = source.Read(stored.bytes.data(), layout.descriptorSize);
    return stored.got;
}

bool ScoreStoredDescriptor(const StoredDescriptor &stored, const TableLayout &layout, uint8_t version)
{
    return TestsPassed(stored, layout, version) >= 2;
}

bool StoredTypeKnown(const StoredDescriptor &stored, const TableLayout &layout, uint8_t version)
{
    return layout.IsLevel7() ? IsLevel7TypeLetter(stored.bytes[kLevel7TypeOffset])
                             : IsValidTypeLetter(stored.bytes[kTypeOffset], version);
}

uint32_t StoredFieldLength(const StoredDescriptor &stored, const TableLayout &layout)
{
    return layout.IsLevel7() ? stored.bytes[kLevel7LengthOffset] : HvnFieldLength(stored.bytes.data());
}

bool StoredLengthCame(const StoredDescriptor &stored, const TableLayout &layout)
{
    return stored.got > (layout.IsLevel7() ? kLevel7LengthOffset : kLengthOffset);
}

DescriptorBytes RepairStoredDescriptor(StoredDescriptor &stored, const TableLayout &layout, uint8_t version)
{
    DescriptorBytes descriptor{};
    if (!layout.IsLevel7()) {
        std::copy_n(stored.bytes.begin(), kDescriptorSize, descriptor.begin());
        RepairFieldDescriptor(descriptor, version);
        return descriptor;
    }
    RepairFieldName(stored.bytes.data(), kLevel7NameWidth);
    uint8_t &type = stored.bytes[kLevel7TypeOffset];
    if (!IsLevel7TypeLetter(type))
        type = 'C';
    std::copy_n(stored.bytes.begin(), kNameWidth, descriptor.begin());
    descriptor[kTypeOffset] = type;
    descriptor[kLengthOffset] = stored.bytes[kLevel7LengthOffset];
    // Level 7 has no character field longer than 254 bytes: its decimal count is no length.
    descriptor[kDecimalCountOffset] = type == 'C' ? 0 : stored.bytes[kLevel7DecimalCountOffset];
    std::memcpy(descriptor.data() + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK, HVN_LEVEL7_MARK_SIZE);
    return descriptor;
}

std::optional<std::string> NameCutByDescriptor(const StoredDescriptor &stored, const TableLayout &layout)
{
    if (!layout.IsLevel7())
        return std::nullopt;
    const auto *name = reinterpret_cast<const char *>(stored.bytes.data());
    const std::size_t length = strnlen(name, kLevel7NameWidth);
    if (length <= kNameWidth)
        return std::nullopt;
    return std::string(name, length);
}

} // namespace dbf
