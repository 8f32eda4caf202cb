#include "FieldDescriptor.h"

#include "DbfHeader.h"
#include "HvnStrings.h"

#include <algorithm>
#include <cstring>

namespace dbf {
namespace {

// The counter of generated names lives as long as the library is loaded and is never reset,
// so names keep counting from one analysed table to the next.
uint32_t g_nextFieldNumber = 1;

bool IsAsciiLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsNameCharacter(uint8_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; }

// A name starts with a letter, or with '_' as in the system field "_NullFlags" that Visual
// FoxPro writes for tables with nullable fields: without it that field is rejected and every
// record is read one byte short.
bool IsNameStart(uint8_t c) { return IsAsciiLetter(c) || c == '_'; }

std::size_t FirstNul(const uint8_t *name, std::size_t width)
{
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(name, 0, width));
    return nul ? static_cast<std::size_t>(nul - name) : width;
}

bool Contains(const char *letters, uint8_t c)
{
    return c != 0 && std::strchr(letters, c) != nullptr;
}

} // namespace

bool IsValidTypeLetter(uint8_t type, uint8_t version)
{
    return Contains(kValidTypeLetters, type) ||
           (IsVisualFoxProVersion(version) && Contains(kVisualFoxProTypeLetters, type));
}

bool IsValidFieldName(const uint8_t *name, std::size_t width)
{
    if (width == 0 || !IsNameStart(name[0]))
        return false;
    const std::size_t nul = FirstNul(name, width);
    for (std::size_t i = 1; i < nul; ++i)
        if (!IsNameCharacter(name[i]))
            return false;
    for (std::size_t i = nul; i < width; ++i)
        if (name[i] != 0)
            return false;
    return true;
}

int FieldDescriptorTestsPassed(const DescriptorBytes &descriptor, uint8_t version)
{
    return int{IsValidFieldName(descriptor.data(), kNameWidth)} +
           int{IsValidTypeLetter(descriptor[kTypeOffset], version)} + int{FieldLength(descriptor) != 0};
}

bool ScoreFieldDescriptor(const DescriptorBytes &descriptor, uint8_t version)
{
    return FieldDescriptorTestsPassed(descriptor, version) >= 2;
}

std::string MakeDefaultFieldName()
{
    return FormatHvnString(IDS_FIELD_NAME, static_cast<unsigned long>(g_nextFieldNumber++));
}

void RepairFieldName(uint8_t *name, std::size_t width)
{
    if (width == 0 || IsValidFieldName(name, width))
        return;
    const std::size_t nul = FirstNul(name, width);
    const bool usable = IsNameStart(name[0]) || std::any_of(name + std::min<std::size_t>(1, nul), name + nul,
                                                            IsNameCharacter);
    if (usable) {
        // Keep the name's length and shape: 1ST -> FST, NA ME -> NA_ME, NAME\0xy -> NAME.
        if (!IsNameStart(name[0]))
            name[0] = 'F';
        for (std::size_t i = 1; i < nul; ++i)
            if (!IsNameCharacter(name[i]))
                name[i] = '_';
        std::fill(name + nul, name + width, uint8_t{0});
        return;
    }
    const std::string generated = MakeDefaultFieldName();
    const std::size_t copied = std::min(width, generated.size());
    std::memcpy(name, generated.data(), copied);
    std::fill(name + copied, name + width, uint8_t{0});
}

void RepairFieldDescriptor(DescriptorBytes &descriptor, uint8_t version)
{
    RepairFieldName(descriptor.data(), kNameWidth);
    if (!IsValidTypeLetter(descriptor[kTypeOffset], version)) {
        // A character field holds the high byte of its length where other fields hold their
        // decimal count: a field that becomes one keeps the length its length byte gives.
        descriptor[kTypeOffset] = 'C';
        descriptor[kDecimalCountOffset] = 0;
    }
    descriptor[kFlagOffset] = 0;
    if (HvnIsLevel7Descriptor(descriptor.data()))
        std::fill_n(descriptor.begin() + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK_SIZE, uint8_t{0});
}

DescriptorBytes MakeStandInDescriptor(uint32_t length)
{
    DescriptorBytes descriptor{};
    const std::string name = MakeDefaultFieldName();
    std::memcpy(descriptor.data(), name.data(), std::min(kNameWidth, name.size()));
    descriptor[kTypeOffset] = 'C';
    descriptor[kLengthOffset] = static_cast<uint8_t>(length & 0xFF);
    descriptor[kDecimalCountOffset] = static_cast<uint8_t>((length >> 8) & 0xFF);
    return descriptor;
}

bool HasMemoFields(const FieldList &fields, uint8_t version)
{
    const int visualFoxPro = HvnIsVisualFoxProVersion(version);
    return std::any_of(fields.begin(), fields.end(), [visualFoxPro](const DescriptorBytes &field) {
        return HvnIsMemoType(field[kTypeOffset], visualFoxPro) != 0;
    });
}

} // namespace dbf
