// COleVariant: every kind keeps its value, other accessors read zero, equality is exact.
#include "OleVariant.h"
#include "VariantPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mdb::COleVariant;
using Kind = COleVariant::Kind;

TEST(VariantTest, DefaultIsEmpty)
{
    // A default-made value is Empty, not Null, and equals the Empty maker.
    const COleVariant value;
    EXPECT_EQ(value.kind(), Kind::Empty);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_FALSE(value.isNull());
    EXPECT_EQ(value, COleVariant::Empty());
}

// Each maker is tried at a limit of its range where it has one (255, -32768, the int32_t minimum,
// the int64_t maximum), so any narrowing would show.
TEST(VariantTest, EveryMakerGivesItsKindAndValue)
{
    EXPECT_EQ(COleVariant::Null().kind(), Kind::Null);
    EXPECT_TRUE(COleVariant::Null().isNull());

    EXPECT_EQ(COleVariant::FromBool(true).kind(), Kind::Bool);
    EXPECT_TRUE(COleVariant::FromBool(true).boolValue());
    EXPECT_FALSE(COleVariant::FromBool(false).boolValue());

    EXPECT_EQ(COleVariant::FromUI1(255).kind(), Kind::UI1);
    EXPECT_EQ(COleVariant::FromUI1(255).ui1(), 255);

    EXPECT_EQ(COleVariant::FromI2(-32768).kind(), Kind::I2);
    EXPECT_EQ(COleVariant::FromI2(-32768).i2(), -32768);

    EXPECT_EQ(COleVariant::FromI4(std::numeric_limits<int32_t>::min()).kind(), Kind::I4);
    EXPECT_EQ(COleVariant::FromI4(std::numeric_limits<int32_t>::min()).i4(),
              std::numeric_limits<int32_t>::min());

    EXPECT_EQ(COleVariant::FromCurrency(std::numeric_limits<int64_t>::max()).kind(), Kind::Currency);
    EXPECT_EQ(COleVariant::FromCurrency(std::numeric_limits<int64_t>::max()).currency(),
              std::numeric_limits<int64_t>::max());

    EXPECT_EQ(COleVariant::FromR4(1.5f).kind(), Kind::R4);
    EXPECT_EQ(COleVariant::FromR4(1.5f).r4(), 1.5f);

    EXPECT_EQ(COleVariant::FromR8(-2.25).kind(), Kind::R8);
    EXPECT_EQ(COleVariant::FromR8(-2.25).r8(), -2.25);

    EXPECT_EQ(COleVariant::FromDate(36526.5).kind(), Kind::Date);
    EXPECT_EQ(COleVariant::FromDate(36526.5).date(), 36526.5);

    // A multi-byte string is kept byte for byte.
    EXPECT_EQ(COleVariant::FromString("\xC3\xA9t\xC3\xA9").kind(), Kind::String);
    EXPECT_EQ(COleVariant::FromString("\xC3\xA9t\xC3\xA9").str(), "\xC3\xA9t\xC3\xA9");

    // Zero and 0xFF bytes come back unchanged.
    const std::vector<uint8_t> bytes{0, 1, 0xFF};
    EXPECT_EQ(COleVariant::FromBytes(bytes).kind(), Kind::Bytes);
    EXPECT_EQ(COleVariant::FromBytes(bytes).bytes(), bytes);
}

// An accessor of another kind returns zero, false or empty, never a conversion.
TEST(VariantTest, AccessorsOfAnotherKindReadZero)
{
    // A Date and an R8 hold the same double: neither accessor reads the other's.
    const COleVariant date = COleVariant::FromDate(5.0);
    EXPECT_EQ(date.r8(), 0.0);
    const COleVariant r8 = COleVariant::FromR8(5.0);
    EXPECT_EQ(r8.date(), 0.0);

    const COleVariant i4 = COleVariant::FromI4(7);
    EXPECT_FALSE(i4.boolValue());
    EXPECT_EQ(i4.ui1(), 0);
    EXPECT_EQ(i4.i2(), 0);
    EXPECT_EQ(i4.currency(), 0);
    EXPECT_EQ(i4.r4(), 0.0f);
    EXPECT_EQ(i4.str(), "");
    EXPECT_TRUE(i4.bytes().empty());

    const COleVariant text = COleVariant::FromString("7");
    // The string "7" reads 0 as I4: no parsing takes place.
    EXPECT_EQ(text.i4(), 0);
    EXPECT_TRUE(text.bytes().empty());
    // Bytes read as a string give empty text, even with content.
    EXPECT_EQ(COleVariant::FromBytes({1}).str(), "");
}

// Equal kinds come first: an I2 1 differs from an I4 1, UI1 0 from Bool false, and an empty string
// from empty bytes.
TEST(VariantTest, EqualityComparesKindAndExactValue)
{
    EXPECT_EQ(COleVariant::Null(), COleVariant::Null());
    EXPECT_NE(COleVariant::Null(), COleVariant::Empty());
    EXPECT_NE(COleVariant::FromI2(1), COleVariant::FromI4(1));
    EXPECT_NE(COleVariant::FromR8(1.0), COleVariant::FromDate(1.0));
    EXPECT_NE(COleVariant::FromUI1(0), COleVariant::FromBool(false));
    EXPECT_EQ(COleVariant::FromI4(-5), COleVariant::FromI4(-5));
    EXPECT_NE(COleVariant::FromI4(-5), COleVariant::FromI4(5));
    EXPECT_EQ(COleVariant::FromString("ab"), COleVariant::FromString("ab"));
    EXPECT_NE(COleVariant::FromString("ab"), COleVariant::FromString("abc"));
    EXPECT_NE(COleVariant::FromString(""), COleVariant::FromBytes({}));
    EXPECT_EQ(COleVariant::FromBytes({1, 2}), COleVariant::FromBytes({1, 2}));
    EXPECT_NE(COleVariant::FromBytes({1, 2}), COleVariant::FromBytes({1, 3}));

    // Floating-point values compare by their bits: the same NaN is the same cell.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Compared by bits: two NaNs made the same way are equal, which == would deny.
    EXPECT_EQ(COleVariant::FromR8(nan), COleVariant::FromR8(nan));
    EXPECT_EQ(COleVariant::FromR4(std::nanf("")), COleVariant::FromR4(std::nanf("")));
    // 0.0 and -0.0 differ in their sign bit, although == holds them equal.
    EXPECT_NE(COleVariant::FromR8(0.0), COleVariant::FromR8(-0.0));
    EXPECT_NE(COleVariant::FromR4(0.0f), COleVariant::FromR4(-0.0f));
}
