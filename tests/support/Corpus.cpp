/*
 * Finds the corpus folder, checking the place beside the source tree first and then
 * SUITE_CORPUS_DIR. It lists the files under that folder by extension. It also turns file paths
 * into test names for parameterised suites, where an empty path stands for the placeholder case.
 */
#include "Corpus.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

std::string CorpusDir()
{
#ifdef SUITE_SOURCE_DIR
    // The parent of SUITE_SOURCE_DIR, then shared/corpus; used only if that folder exists.
    const std::filesystem::path dir = std::filesystem::path(SUITE_SOURCE_DIR).parent_path() / "shared" / "corpus";
    if (std::filesystem::is_directory(dir))
        return dir.string();
#endif
    if (const char *env = std::getenv("SUITE_CORPUS_DIR"); env && std::filesystem::is_directory(env))
        return env;
    return "";
}

std::vector<std::string> CorpusFiles(const std::string &subfolder, const std::vector<std::string> &extensions)
{
    std::vector<std::string> files;
    const std::string root = CorpusDir();
    if (root.empty())
        return files;
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::error_code ec;
    // The error_code overloads mean a missing subfolder or an unreadable entry ends the walk with
    // the files found so far instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(root + "/" + subfolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        // extension() keeps the dot, so wanted extensions are written as ".mdb".
        const std::string extension = lower(it->path().extension().string());
        for (const std::string &wanted : extensions)
            if (extension == lower(wanted))
                files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting gives the tests a fixed order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string CorpusTestName(const std::string &path)
{
    if (path.empty())
        return "NoCorpus";
    // For example, "dir/a-b.1.mdb" gives stem "a-b.1" and name "a_b_1".
    std::string name = std::filesystem::path(path).stem().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::string CorpusParamName(const testing::TestParamInfo<std::string> &info) { return CorpusTestName(info.param); }

} // namespace testsupport
