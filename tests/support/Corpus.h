// The real test files: ../shared/corpus beside the repository (or SUITE_CORPUS_DIR).
//
// Tests that need them skip when the folder is absent. A parameterised suite over the files
// would vanish from the test list without them; CorpusCases gives it one placeholder case
// instead, which its test skips (SkipsWithoutCorpus), so the run reports "skipped".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// The corpus folder, or "" when there is none.
std::string CorpusDir();

// The files below a subfolder of the corpus ("mdb", "mdb/jet4", "dbf") whose extension is one
// of extensions (".mdb"; compared without regard to case), sorted; empty without a corpus.
std::vector<std::string> CorpusFiles(const std::string &subfolder, const std::vector<std::string> &extensions);

// The cases of a suite over corpus files: the cases, or one placeholder (a default Case) when
// there are none.
template <class Case>
std::vector<Case> CorpusCases(std::vector<Case> cases)
{
    if (cases.empty())
        cases.push_back(Case{});
    return cases;
}

// A test name for a corpus file: its name without extension, every character but letters and
// digits as '_'; "NoCorpus" for the placeholder "".
std::string CorpusTestName(const std::string &path);
std::string CorpusParamName(const testing::TestParamInfo<std::string> &info);

} // namespace testsupport

// The first line of a test over a corpus case: the placeholder case skips.
#define SKIP_WITHOUT_CORPUS(isPlaceholder)                                                                  \
    do {                                                                                                     \
        if (isPlaceholder)                                                                                   \
            GTEST_SKIP() << "no corpus folder (../shared/corpus beside the repository, or SUITE_CORPUS_DIR)"; \
    } while (false)
