// The text a report cell gets straight from a column's bytes is the text of the value those
// bytes decode to, for every type number, any bytes, both text forms, any column length and
// scale, and locales with either decimal separator.
#include "CellText.h"
#include "ColumnValue.h"
#include "NumberText.h"
#include "VariantText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace {

using mdb::JetTextForm;

std::vector<uint8_t> RandomBytes(std::mt19937 &random, std::size_t size)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> bytes(size);
    for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(byte(random));
    return bytes;
}

// Bytes that decode to ordinary values more often than random ones: small numbers, dates of
// this era, ASCII and Latin-1 texts.
std::vector<uint8_t> PlausibleBytes(std::mt19937 &random, std::size_t size)
{
    std::vector<uint8_t> bytes = RandomBytes(random, size);
    const std::size_t kind = random() % 4;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (kind == 0 && i >= 2)
            bytes[i] = 0; // small integers
        else if (kind == 1 && i % 2 == 1)
            bytes[i] = 0; // UTF-16 of Latin-1
        else if (kind == 2)
            bytes[i] = static_cast<uint8_t>(' ' + bytes[i] % 95); // ASCII
    }
    if (kind == 3 && size >= 8) { // a date of the 1990s and 2000s
        const double days = 33000.0 + static_cast<double>(random() % 7000) + static_cast<double>(random() % 86400) / 86400.0;
        std::memcpy(bytes.data(), &days, sizeof days);
    }
    return bytes;
}

TEST(CellText, IsTheTextOfTheDecodedValue)
{
    std::mt19937 random(20240612);
    const mdb::CTextLocale locales[] = {mdb::CTextLocale::Make(".", "%m/%d/%Y", "%H:%M:%S"),
                                        mdb::CTextLocale::Make(",", "%d.%m.%Y", "%I:%M:%S %p")};
    std::size_t compared = 0;
    for (int round = 0; round < 40; ++round) {
        for (std::size_t size = 0; size <= 40; ++size) {
            // Each size on its own heap block, so that a read past the end is caught.
            const std::vector<uint8_t> bytes = round % 2 ? PlausibleBytes(random, size) : RandomBytes(random, size);
            for (unsigned type = 0; type <= 32; ++type) {
                for (const JetTextForm form : {JetTextForm::Jet3, JetTextForm::Jet4}) {
                    for (const uint32_t length : {0u, 1u, 7u, 255u}) {
                        const auto scale = static_cast<uint8_t>(random() % 30);
                        const auto value = mdb::DecodeColumnValue(type, bytes, length, form, scale);
                        for (const mdb::CTextLocale &locale : locales) {
                            std::string text = "left over";
                            const bool has = mdb::WriteColumnText(type, bytes, length, form, scale, locale, text);
                            ASSERT_EQ(has, value.has_value()) << "type " << type << " size " << size;
                            const std::string expected = value ? mdb::VariantToText(*value, type, locale) : "";
                            ASSERT_EQ(text, expected) << "type " << type << " size " << size << " length " << length;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 100000u);
}

TEST(CellText, IntegersOfEveryWidth)
{
    for (const int64_t value : {int64_t{0}, int64_t{-1}, int64_t{7}, int64_t{-32768}, int64_t{2147483647},
                                std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
        std::string text = "left over";
        mdb::WriteIntegerText(value, text);
        EXPECT_EQ(text, std::to_string(value));
    }
}

} // namespace
