// RepairFieldValue: dates, numbers and logical values repaired in place.
#include "DbfWriter.h"
#include "FieldValueRepair.h"
#include "hvn.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Case {
    char type;
    std::string value; // exactly the field's width
    std::string repaired;
    uint32_t options = DBFOPT_DEFAULT;
};

std::string Repair(char type, const std::string &value, uint32_t options)
{
    const auto descriptor = testsupport::MakeDescriptor("F", type, static_cast<uint8_t>(value.size()));
    // A guard byte on each side: nothing outside the field is written.
    std::string buffer = "#" + value + "#";
    RepairFieldValue(buffer.data() + 1, descriptor.data(), options);
    EXPECT_EQ(buffer.front(), '#');
    EXPECT_EQ(buffer.back(), '#');
    return buffer.substr(1, value.size());
}

void Check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        ASSERT_EQ(c.value.size(), c.repaired.size()) << c.value;
        EXPECT_EQ(Repair(c.type, c.value, c.options), c.repaired)
            << c.type << " [" << c.value << "] options " << std::hex << c.options;
    }
}

const std::string kNul4(4, '\0');
const std::string kNul8(8, '\0');

TEST(RepairFieldValue, Dates)
{
    const uint32_t noRepair = DBFOPT_DEFAULT & ~DBFOPT_REPAIR_DATE;
    Check({
        {'D', "20230229", "20230201"},               // not a leap year: the 1st of February
        {'D', "20240229", "20240229"},               // leap year
        {'D', "20000229", "20000229"},               // divisible by 400
        {'D', "19000229", "19000201"},               // divisible by 100, not by 400
        {'D', "20231331", "20230131"},               // month 13 -> 01; the day is judged against January
        {'D', "20230431", "20230401"},               // April has 30 days
        {'D', "20230100", "20230101"},               // day 0
        {'D', "00000101", "19000101"},               // year 0
        {'D', "abcdefgh", "19000101"},
        {'D', "2023-1-5", "20230101"},               // "-1" converts to 4294967295
        {'D', "20231 05", "20231 05"},               // "1 " converts to 1: valid, kept as written
        {'D', "2023" + kNul4, "20230101"},           // a year and NULs
        {'D', "2023" + kNul4, "2023    ", noRepair}, // without the option only the NULs go
        {'D', kNul8, "        "},
        {'D', kNul8, "        ", noRepair},
        {'D', "        ", "        "},
        {'D', "  202301", "20230101"},               // leading blanks dropped before the split
        {'D', "2023AB99", "2023AB99", noRepair},     // invalid, but not to be repaired
        {'D', "2023AB99", "20230101"},
        // Years outside 1900-2050 are real dates and stay (FoxPro birth dates, "never" dates).
        {'D', "18991231", "18991231"},
        {'D', "15670520", "15670520"},
        {'D', "20990101", "20990101"},
        {'D', "99991231", "99991231"},
        {'D', "20511301", "20510101"},
        // Eight zeros are an empty date, as several writers store it.
        {'D', "00000000", "        "},
        {'D', "00000000", "00000000", noRepair}, // without date repair the bytes stay as read
        {'D', "0000" + kNul4, "        "},
        {'D', "  000000", "        "},
        {'D', "18960229", "18960229"},
        {'D', "18000229", "18000201"},
    });
}

TEST(RepairFieldValue, Numbers)
{
    Check({
        {'N', "  12.50abc", "     12.50"},
        {'N', "12        ", "        12"},
        {'N', "abc       ", "         0"},
        {'N', "1e999     ", "         0"}, // too large for a double
        {'N', "1e-400    ", "         0"}, // too small, and not zero
        {'N', "0e-400    ", "    0e-400"}, // zero is in range
        {'N', "-3.5e+2xx ", "   -3.5e+2"},
        {'N', "1.5D3     ", "     1.5D3"}, // exponent letter d or D
        {'N', "+7        ", "        +7"},
        {'N', "1.2.3     ", "       1.2"},
        {'N', "12e       ", "        12"}, // an exponent without digits is not taken
        {'N', "12e+      ", "        12"},
        {'N', ".5        ", "        .5"},
        {'N', "5.        ", "        5."},
        {'N', "-         ", "         0"},
        {'N', ".         ", "         0"},
        {'N', "**********", "         0"},
        {'N', "1,5       ", "         1"},
        {'N', "          ", "          "},
        {'N', std::string(10, '\0'), "          "},
        {'N', "12" + std::string(8, '\0'), "        12"},
        {'N', "  -0012   ", "     -0012"},
        {'N', "x", "0"},
        {'N', "7", "7"},
        {'F', " 1.23456789012345678", " 1.23456789012345678"},
        {'F', "1.5                 ", "                 1.5"},
    });
    // The option word does not matter for numbers.
    Check({{'N', "12        ", "        12", 0}});
}

TEST(RepairFieldValue, DigitGroupSeparatorsAreDroppedAndEveryDigitKept)
{
    Check({
        {'N', "  1,200.00", "   1200.00"},
        {'N', "1,200.00  ", "   1200.00"},
        {'N', "1 234.5   ", "    1234.5"},
        {'N', "1,234,567 ", "   1234567"},
        {'N', "-1,200    ", "     -1200"},
        {'N', "1 234 5   ", "      1234"}, // a group of one digit is no group
        {'N', "1,2345    ", "         1"}, // nor one of four
        {'N', "1,20      ", "         1"},
        {'N', "12 5      ", "        12"},
        {'N', "1.234,567 ", "     1.234"}, // only the integer part has groups
        {'N', ",123      ", "         0"}, // a separator needs a digit before it
        {'F', "12,345.5e2          ", "           12345.5e2"},
    });
}

TEST(RepairFieldValue, LogicalValues)
{
    Check({
        {'L', "X", "?"},
        {'L', "T", "T"},
        {'L', "?", "?"},
        {'L', " ", " "},
        {'L', std::string(1, '\0'), "?"},
        {'L', std::string("t\0\0\0", 4), "t   "},
        {'L', "Nxyz", "N   "},
        {'L', "1abc", "?   "},
        {'L', "y", "y", 0},
    });
}

TEST(RepairFieldValue, OtherTypesAndUnusableDescriptorsChangeNothing)
{
    const std::string raw = std::string("ab\0 \x01\xFF", 6);
    for (char type : std::string("CMGIBTYP0c+@=^O")) {
        EXPECT_EQ(Repair(type, raw, DBFOPT_DEFAULT), raw) << type;
    }
    // Level 7's binary fields (the mark of hvn.h) stay as they are too, whatever their bytes;
    // its text fields are repaired as in the other dialects.
    for (char type : std::string("I+O@")) {
        auto descriptor = testsupport::MakeDescriptor("F", type, 8);
        std::memcpy(descriptor.data() + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK, HVN_LEVEL7_MARK_SIZE);
        std::string bytes("\x80\0\0\x01 \x01\xFF\0", 8);
        const std::string before = bytes;
        RepairFieldValue(bytes.data(), descriptor.data(), DBFOPT_DEFAULT);
        EXPECT_EQ(bytes, before) << type;
    }
    auto numeric7 = testsupport::MakeDescriptor("F", 'N', 5);
    std::memcpy(numeric7.data() + HVN_LEVEL7_MARK_OFFSET, HVN_LEVEL7_MARK, HVN_LEVEL7_MARK_SIZE);
    std::string number = "12   ";
    RepairFieldValue(number.data(), numeric7.data(), DBFOPT_DEFAULT);
    EXPECT_EQ(number, "   12");
    std::string field = "abc";
    auto descriptor = testsupport::MakeDescriptor("F", 'N', 0);
    RepairFieldValue(field.data(), descriptor.data(), DBFOPT_DEFAULT);
    EXPECT_EQ(field, "abc");
    RepairFieldValue(field.data(), nullptr, DBFOPT_DEFAULT);
    EXPECT_EQ(field, "abc");
    descriptor[16] = 3;
    RepairFieldValue(nullptr, descriptor.data(), DBFOPT_DEFAULT);
}

TEST(DaysInMonth, GregorianCalendar)
{
    const uint32_t common[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (uint32_t month = 1; month <= 12; ++month) {
        for (uint32_t year : {1900u, 2023u, 2100u}) {
            EXPECT_EQ(dbf::DaysInMonth(year, month), common[month - 1]) << year << "-" << month;
        }
        for (uint32_t year : {2000u, 2024u, 1600u}) {
            EXPECT_EQ(dbf::DaysInMonth(year, month), common[month - 1] + (month == 2 ? 1 : 0)) << year << "-" << month;
        }
    }
}

TEST(GetFieldString, StopsAtTheFirstNul)
{
    EXPECT_EQ(dbf::GetFieldString("ab\0cd", 5), "ab");
    EXPECT_EQ(dbf::GetFieldString("abcde", 3), "abc");
    EXPECT_EQ(dbf::GetFieldString("\0", 1), "");
}

} // namespace
