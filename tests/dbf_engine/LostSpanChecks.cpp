#include "LostSpanChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dbftest {
namespace {

std::string Trimmed(const std::string &text)
{
    const std::size_t from = text.find_first_not_of(' ');
    return from == std::string::npos ? std::string() : text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

// The sound field from `first` on that holds the byte `offset` bytes behind its start.
std::size_t SoundFieldAt(const Descriptors &sound, std::size_t first, uint32_t offset)
{
    std::size_t f = first;
    for (uint32_t start = 0; f + 1 < sound.size() && start + HvnFieldLength(sound[f].data()) <= offset; ++f)
        start += HvnFieldLength(sound[f].data());
    return f;
}

// Whether a generated field of the type may stand for bytes that end in a sound field of the
// sound type: a number, date or logical of its own type (a number also in the digits of a
// float, of a memo's block number or of a text), a memo reference in a memo field, level 7's
// binary numbers in theirs (an autoincrement field reads as an integer).
bool StandsFor(char type, char soundType)
{
    switch (type) {
    case 'N': return std::string("NFMC").find(soundType) != std::string::npos;
    case 'M': return HvnIsMemoTypeOfAnyFamily(static_cast<uint8_t>(soundType)) != 0;
    case 'I': return soundType == 'I' || soundType == '+';
    default: return type == soundType;
    }
}

// The byte offset of the sound field f behind the field first.
uint32_t SoundFieldStart(const Descriptors &sound, std::size_t first, std::size_t f)
{
    return LengthOf(sound, first, f - first);
}

} // namespace

Descriptors WithoutGeneratedNames(Descriptors descriptors)
{
    for (std::vector<uint8_t> &d : descriptors) {
        if (IsGeneratedName(d))
            std::fill_n(d.begin(), 11, uint8_t{0});
    }
    return descriptors;
}

uint32_t LengthOf(const Descriptors &descriptors, std::size_t first, std::size_t count)
{
    uint32_t length = 0;
    for (std::size_t i = first; i < first + count; ++i)
        length += HvnFieldLength(descriptors[i].data());
    return length;
}

bool IsGeneratedName(const std::vector<uint8_t> &descriptor) { return NameOf(descriptor).rfind("Field", 0) == 0; }

std::size_t ExpectGeneratedFields(const Descriptors &damaged, std::size_t at, const Descriptors &sound,
                                  std::size_t first, std::size_t count, bool countKnown)
{
    const uint32_t covered = LengthOf(sound, first, count);
    // Every field of a level-7 table carries the level-7 mark, a generated one too, where the
    // dialect is known: the terminator on its grid that counts the lost places tells it.
    const bool level7 = countKnown && !sound.empty() && HvnIsLevel7Descriptor(sound.front().data());
    uint32_t offset = 0;
    std::size_t generated = 0;
    while (offset < covered && at + generated < damaged.size()) {
        const std::vector<uint8_t> &field = damaged[at + generated];
        EXPECT_TRUE(IsGeneratedName(field)) << NameOf(field);
        EXPECT_EQ(HvnIsLevel7Descriptor(field.data()) != 0, level7) << NameOf(field);
        for (std::size_t b = 18; b < field.size(); ++b) {
            const bool mark = level7 && b >= HVN_LEVEL7_MARK_OFFSET && b < HVN_LEVEL7_MARK_OFFSET + HVN_LEVEL7_MARK_SIZE;
            if (!mark) {
                EXPECT_EQ(field[b], 0) << NameOf(field) << " byte " << b;
            }
        }
        const uint32_t length = HvnFieldLength(field.data());
        const char type = static_cast<char>(field[11]);
        EXPECT_NE(std::string("CNDLMIO@").find(type), std::string::npos) << NameOf(field) << " is " << type;
        if (type != 'C') {
            // The sound field that holds its last byte is of its type (the bytes in front of
            // it are blanks in every record, ExpectSameValuesAround).
            const std::size_t f = SoundFieldAt(sound, first, offset + length - 1);
            const char soundType = static_cast<char>(sound[f][11]);
            EXPECT_TRUE(StandsFor(type, soundType)) << NameOf(field) << " (" << type << ") ends in " << NameOf(sound[f])
                                                    << " (" << soundType << ")";
            // A memo reference and a binary number are the whole sound field.
            if (std::string("MIO@").find(type) != std::string::npos) {
                EXPECT_EQ(offset, SoundFieldStart(sound, first, f)) << NameOf(field);
                EXPECT_EQ(length, HvnFieldLength(sound[f].data())) << NameOf(field);
            }
        }
        offset += length;
        ++generated;
    }
    EXPECT_EQ(offset, covered);
    EXPECT_GE(generated, 1u);
    if (countKnown) {
        EXPECT_LE(generated, count);
    }
    return generated;
}

Descriptors WithGenerated(const Descriptors &sound, std::size_t first, std::size_t count, const Descriptors &damaged,
                          std::size_t generated)
{
    Descriptors expected(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(first));
    expected.insert(expected.end(), damaged.begin() + static_cast<std::ptrdiff_t>(first),
                    damaged.begin() + static_cast<std::ptrdiff_t>(first + generated));
    expected.insert(expected.end(), sound.begin() + static_cast<std::ptrdiff_t>(first + count), sound.end());
    return expected;
}

void ExpectSameValuesAround(const Descriptors &soundDescriptors, const std::vector<ShownRecord> &sound,
                            const Descriptors &damagedDescriptors, const std::vector<ShownRecord> &damaged,
                            std::size_t first, std::size_t count, std::size_t generated)
{
    ASSERT_EQ(damaged.size(), sound.size());
    for (std::size_t r = 0; r < sound.size(); ++r) {
        const ShownRecord &was = sound[r];
        const ShownRecord &is = damaged[r];
        ASSERT_EQ(is.shown.size(), was.shown.size() - count + generated) << "record " << r;
        EXPECT_EQ(is.flag, was.flag) << "record " << r;
        std::string covered;
        for (std::size_t f = first; f < first + count; ++f)
            covered += was.raw[f];
        std::string standing;
        for (std::size_t g = first; g < first + generated; ++g) {
            const std::vector<uint8_t> &field = damagedDescriptors[g];
            const std::string &bytes = is.raw[g];
            // The sound field that holds its last byte, and where that field begins in it.
            std::size_t f = first;
            std::size_t fieldStart = 0;
            for (std::size_t end = was.raw[f].size(); end < standing.size() + bytes.size(); end += was.raw[++f].size())
                fieldStart = end;
            const std::size_t inFront = fieldStart > standing.size() ? fieldStart - standing.size() : 0;
            // A memo reference shows the memo's text; a memo's block number that shows as the
            // number it is compares by its bytes, below.
            if (field[11] == 'M') {
                EXPECT_EQ(is.shown[g], was.shown[f]) << "record " << r << " field " << g;
            } else if (field[11] != 'C' && soundDescriptors[f][11] != 'M') {
                EXPECT_EQ(bytes.substr(0, inFront).find_first_not_of(std::string(" \0", 2)), std::string::npos)
                    << "record " << r << " field " << g << ": its bytes in front of " << f << " are blanks";
                EXPECT_EQ(Trimmed(is.shown[g]), Trimmed(was.shown[f])) << "record " << r << " field " << g;
            }
            standing += bytes;
        }
        EXPECT_EQ(standing, covered) << "record " << r;
        for (std::size_t f = 0; f < first; ++f)
            EXPECT_EQ(is.shown[f], was.shown[f]) << "record " << r << " field " << f;
        for (std::size_t f = first + count; f < was.shown.size(); ++f)
            EXPECT_EQ(is.shown[f - count + generated], was.shown[f]) << "record " << r << " field " << f;
    }
}

} // namespace dbftest
