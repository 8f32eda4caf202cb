// Which fields are memo fields, by type letter and table family (HvnIsMemoType of hvn.h): one
// table of cases, run through the rule itself (compiled as C++ and as C) and through the
// engine's HasMemoFields, which decides whether an analysis opens the memo file.
#include "FieldDescriptor.h"
#include "HvnHeaderAsC.h"
#include "hvn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr uint8_t kDbaseIII = 0x03;
constexpr uint8_t kFoxPro2 = 0xF5;
constexpr uint8_t kVisualFoxPro = 0x30;
constexpr uint8_t kVisualFoxProVarchar = 0x32;

struct MemoTypeCase {
    char type;
    bool memoInDbaseFamily;     // dBASE, FoxBASE, FoxPro 2, Clipper
    bool memoInVisualFoxPro;
};

const MemoTypeCase kMemoTypes[] = {
    {'M', true, true},   // memo text
    {'G', true, true},   // general (OLE object)
    {'P', true, true},   // picture
    {'W', true, true},   // Visual FoxPro's blob
    {'B', true, false},  // dBASE's binary memo; Visual FoxPro's 8-byte double
    {'V', true, false},  // dBASE's variable field; Visual FoxPro's inline varchar
    {'Q', false, false}, // Visual FoxPro's inline varbinary
    {'C', false, false}, {'N', false, false}, {'F', false, false}, {'D', false, false},
    {'L', false, false}, {'I', false, false}, {'Y', false, false}, {'T', false, false},
    {'X', false, false}, {'0', false, false}, // _NullFlags
    {'m', false, false}, {'g', false, false}, // letters are upper case
    {'\0', false, false},
};

class MemoType : public testing::TestWithParam<MemoTypeCase> {};

TEST_P(MemoType, DependsOnTheLetterAndTheTableFamily)
{
    const MemoTypeCase &c = GetParam();
    const auto type = static_cast<uint8_t>(c.type);
    EXPECT_EQ(HvnIsMemoType(type, 0) != 0, c.memoInDbaseFamily);
    EXPECT_EQ(HvnIsMemoType(type, 1) != 0, c.memoInVisualFoxPro);
    EXPECT_EQ(HvnIsMemoTypeInC(type, 0) != 0, c.memoInDbaseFamily);
    EXPECT_EQ(HvnIsMemoTypeInC(type, 1) != 0, c.memoInVisualFoxPro);
    EXPECT_EQ(HvnIsMemoTypeOfAnyFamily(type) != 0, c.memoInDbaseFamily || c.memoInVisualFoxPro);

    dbf::DescriptorBytes field{};
    field[dbf::kTypeOffset] = type;
    field[dbf::kLengthOffset] = 10;
    const dbf::FieldList fields = {field};
    for (uint8_t version : {kDbaseIII, kFoxPro2})
        EXPECT_EQ(dbf::HasMemoFields(fields, version), c.memoInDbaseFamily) << int{version};
    for (uint8_t version : {kVisualFoxPro, kVisualFoxProVarchar})
        EXPECT_EQ(dbf::HasMemoFields(fields, version), c.memoInVisualFoxPro) << int{version};
}

INSTANTIATE_TEST_SUITE_P(Letters, MemoType, testing::ValuesIn(kMemoTypes),
                         [](const testing::TestParamInfo<MemoTypeCase> &kind) {
                             const char type = kind.param.type;
                             if (type == '\0')
                                 return std::string("nul");
                             return std::string(type >= 'a' ? "lower_" : "") + type;
                         });

} // namespace
