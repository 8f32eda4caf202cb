#include "MemoFileChoice.h"

#include "EngineHelpers.h"

#include <sys/stat.h>

namespace dbf {
namespace {

std::string Twin(const std::string &sourcePath, const char *extension)
{
    return engine::ResolvePathIgnoringCase(engine::ReplaceExtension(sourcePath, extension));
}

} // namespace

bool FileExists(const std::string &path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool ChooseMemoExtension(const std::string &sourcePath, const DbfHeader &header)
{
    if (FileExists(Twin(sourcePath, ".DBT")))
        return true;
    if (FileExists(Twin(sourcePath, ".FPT")))
        return false;
    return HvnKeepsFptMemo(HeaderVersion(header)) == 0;
}

std::string MemoPathFor(const std::string &sourcePath, const DbfHeader &header)
{
    return Twin(sourcePath, ChooseMemoExtension(sourcePath, header) ? ".DBT" : ".FPT");
}

} // namespace dbf
