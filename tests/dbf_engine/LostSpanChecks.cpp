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
    uint32_t offset = 0;
    std::size_t generated = 0;
    while (offset < covered && at + generated < damaged.size()) {
        const std::vector<uint8_t> &field = damaged[at + generated];
        EXPECT_TRUE(IsGeneratedName(field)) << NameOf(field);
        EXPECT_TRUE(std::all_of(field.begin() + 18, field.end(), [](uint8_t b) { return b == 0; }));
        const uint32_t length = HvnFieldLength(field.data());
        const char type = static_cast<char>(field[11]);
        EXPECT_NE(std::string("CNDL").find(type), std::string::npos) << NameOf(field);
        if (type != 'C') {
            // The sound field that holds its first byte holds all of it, and is of its type.
            uint32_t soundStart = 0;
            std::size_t f = first;
            while (soundStart + HvnFieldLength(sound[f].data()) <= offset)
                soundStart += HvnFieldLength(sound[f++].data());
            const char soundType = static_cast<char>(sound[f][11]);
            EXPECT_LE(offset + length, soundStart + HvnFieldLength(sound[f].data())) << NameOf(field);
            EXPECT_TRUE(soundType == type || (type == 'N' && (soundType == 'F' || soundType == 'M')))
                << NameOf(field) << " in " << NameOf(sound[f]);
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
            const std::size_t soundField = [&] {
                std::size_t offset = standing.size();
                std::size_t f = first;
                while (offset >= was.raw[f].size())
                    offset -= was.raw[f++].size();
                return f;
            }();
            // A memo's block number shows as the number it is; its bytes compare below.
            if (damagedDescriptors[g][11] != 'C' && soundDescriptors[soundField][11] != 'M') {
                EXPECT_EQ(Trimmed(is.shown[g]), Trimmed(was.shown[soundField])) << "record " << r << " field " << g;
            }
            standing += is.raw[g];
        }
        EXPECT_EQ(standing, covered) << "record " << r;
        for (std::size_t f = 0; f < first; ++f)
            EXPECT_EQ(is.shown[f], was.shown[f]) << "record " << r << " field " << f;
        for (std::size_t f = first + count; f < was.shown.size(); ++f)
            EXPECT_EQ(is.shown[f - count + generated], was.shown[f]) << "record " << r << " field " << f;
    }
}

} // namespace dbftest
