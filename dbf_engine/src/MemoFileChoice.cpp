/*
 * Finds the memo file of a table. It tries the ".DBT" twin, then the ".FPT" twin, and each is
 * resolved by FoundOnDisk to the spelling found in its folder. When neither exists,
 * HvnKeepsFptMemo on the header's version byte decides. Existence is tested with stat.
 */
#include "MemoFileChoice.h"

#include "EngineHelpers.h"
#include "FolderEntries.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

namespace dbf {
namespace {

// The twin's path as found on disk (hvn.h: the name as spelled, else the folder's spelling of
// it chosen by HvnChooseTwinSpelling), else as spelled.
std::string FoundOnDisk(const std::string &path)
{
    // An exact spelling that exists wins without listing the folder.
    if (FileExists(path))
        return path;
    const std::size_t slash = path.rfind('/');
    // "t.dbt" gives ".", "/t.dbt" gives "/", and "a/t.dbt" gives "a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::vector<std::string> entries = engine::FolderEntryNames(folder);
    // The pointers point into entries, which must outlive the call.
    std::vector<const char *> names;
    for (const std::string &entry : entries)
        names.push_back(entry.c_str());
    const std::size_t chosen = HvnChooseTwinSpelling(name.c_str(), names.data(), names.size());
    // No matching entry leaves the path as spelled.
    if (chosen == names.size())
        return path;
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + entries[chosen];
}

std::string Twin(const std::string &sourcePath, const char *extension)
{
    return FoundOnDisk(engine::ReplaceExtension(sourcePath, extension));
}

} // namespace

bool FileExists(const std::string &path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool ChooseMemoExtension(const std::string &sourcePath, const DbfHeader &header)
{
    // Testing DBT first means a table with both twins uses the DBT.
    if (FileExists(Twin(sourcePath, ".DBT")))
        return true;
    if (FileExists(Twin(sourcePath, ".FPT")))
        return false;
    // A zero result chooses DBT; any other chooses FPT.
    return HvnKeepsFptMemo(HeaderVersion(header)) == 0;
}

std::string MemoPathFor(const std::string &sourcePath, const DbfHeader &header)
{
    return Twin(sourcePath, ChooseMemoExtension(sourcePath, header) ? ".DBT" : ".FPT");
}

} // namespace dbf
