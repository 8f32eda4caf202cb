// Copies of the variant type when memory runs out: the copy throws std::bad_alloc, and the
// source and the target of an assignment stay whole (the library's own copy of a std::variant
// would break its storage there).
#include "AllocationFaults.h"
#include "OleVariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

using mdb::COleVariant;
using testsupport::AllocationFaults;

namespace {

struct CopyCase {
    const char *what;
    std::function<COleVariant()> make;
};

class VariantCopyOutOfMemory : public testing::TestWithParam<CopyCase> {};

TEST_P(VariantCopyOutOfMemory, ThrowsAndLeavesBothWhole)
{
    const COleVariant source = GetParam().make();
    AllocationFaults::FailNth(1);
    EXPECT_THROW(COleVariant copy(source), std::bad_alloc);
    AllocationFaults::Reset();
    EXPECT_EQ(source, GetParam().make());

    COleVariant target = COleVariant::FromI4(7);
    AllocationFaults::FailNth(1);
    EXPECT_THROW(target = source, std::bad_alloc);
    AllocationFaults::Reset();
    EXPECT_EQ(target, COleVariant::FromI4(7));
    EXPECT_EQ(source, GetParam().make());

    target = source; // with memory, a copy
    EXPECT_EQ(target, source);
}

INSTANTIATE_TEST_SUITE_P(
    HeldOnTheHeap, VariantCopyOutOfMemory,
    testing::Values(CopyCase{"String", [] { return COleVariant::FromString(std::string(100, 's')); }},
                    CopyCase{"Bytes", [] { return COleVariant::FromBytes(std::vector<uint8_t>(100, 0xB5)); }}),
    [](const testing::TestParamInfo<CopyCase> &param) { return std::string(param.param.what); });

} // namespace
