// The main of every GoogleTest program. CTest runs one suite per process and reads the exit
// status alone: a run in which no case passed and at least one skipped (GTEST_SKIP, as the
// corpus tests do without ../shared/corpus) ends with kSkippedStatus, which GTestSuites.cmake
// declares as the tests' SKIP_RETURN_CODE, so such a suite shows as skipped rather than passed.
#include <gtest/gtest.h>

namespace {

constexpr int kSkippedStatus = 77;

}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    if (status == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return kSkippedStatus;
    return status;
}
