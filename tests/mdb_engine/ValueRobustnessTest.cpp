// Any bytes of any length, for every type number, both text forms and every code page: the
// decoders read only their input (checked under AddressSanitizer) and every text they make is
// UTF-8.
#include "CodePage.h"
#include "ColumnValue.h"
#include "TextEncoding.h"
#include "TestRandom.h"
#include "TextValue.h"
#include "VariantText.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using mdb::JetTextForm;

TEST(ValueRobustnessTest, AnyBytesAnyTypeGiveUtf8Texts)
{
    testsupport::TestRandom random(20240611);
    const mdb::CTextLocale locale = mdb::CTextLocale::Make(".", "%m/%d/%Y", "%H:%M:%S");
    for (std::size_t size = 0; size <= 40; ++size) {
        // Each size on its own heap block, so that a read past the end is caught.
        const std::vector<uint8_t> bytes = random.Bytes(size);
        for (unsigned type = 0; type <= 256; ++type) {
            for (const JetTextForm form : {JetTextForm::Jet3, JetTextForm::Jet4}) {
                for (const uint32_t length : {0u, 1u, 7u, 255u}) {
                    const auto value = mdb::DecodeColumnValue(type, bytes, length, form);
                    if (!value)
                        continue;
                    EXPECT_TRUE(mdb::IsValidUtf8(value->str())) << type << " " << size;
                    const std::string text = mdb::VariantToText(*value, type, locale);
                    EXPECT_TRUE(mdb::IsValidUtf8(text)) << type << " " << size;
                }
            }
        }
        EXPECT_TRUE(mdb::IsValidUtf8(mdb::DecodeJet4Text(bytes, 0)));
        EXPECT_TRUE(mdb::IsValidUtf8(mdb::DecodeJet3Text(bytes, 0)));
        EXPECT_TRUE(mdb::IsValidUtf8(mdb::VariantToText(mdb::COleVariant::FromBytes(bytes), 9, locale)));
    }
}

// Jet 3 texts of any bytes in every code page a header may name (a double-byte code page's
// lead byte at the end of the bytes included).
TEST(ValueRobustnessTest, AnyBytesInEveryCodePageGiveUtf8Texts)
{
    const uint16_t numbers[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    testsupport::TestRandom random(1256);
    for (const uint16_t number : numbers) {
        const std::optional<mdb::CTextCodePage> codePage = mdb::CTextCodePage::FromNumber(number);
        ASSERT_TRUE(codePage.has_value()) << number;
        for (std::size_t size = 0; size <= 64; ++size) {
            const std::vector<uint8_t> bytes = random.Bytes(size);
            for (const uint32_t length : {0u, 1u, 7u})
                EXPECT_TRUE(mdb::IsValidUtf8(mdb::DecodeJet3Text(bytes, length, *codePage))) << number << " " << size;
        }
    }
}

TEST(ValueRobustnessTest, EveryDateBitPatternHasATextOrNone)
{
    testsupport::TestRandom random(7);
    const mdb::CTextLocale locale = mdb::CTextLocale::Make(".", "%m/%d/%Y", "%H:%M:%S");
    for (int i = 0; i < 20000; ++i) {
        const double days = std::bit_cast<double>(random.Next64());
        const std::string text = mdb::VariantToText(mdb::COleVariant::FromDate(days), 8, locale);
        EXPECT_TRUE(text.empty() || text.size() >= 8) << days;
        const std::string number = mdb::VariantToText(mdb::COleVariant::FromR8(days), 7, locale);
        EXPECT_FALSE(number.empty());
    }
}

} // namespace
