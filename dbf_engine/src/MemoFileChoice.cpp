#include "MemoFileChoice.h"

#include "EngineHelpers.h"

#include <sys/stat.h>

namespace dbf {
namespace {

// Visual FoxPro (0x30, 0x31), FoxPro 2 with memo (0xF5) and FoxBASE (0xFB) keep FPT memos.
bool IsFoxProVersion(uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0xF5 || version == 0xFB;
}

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
    return !IsFoxProVersion(HeaderVersion(header));
}

std::string MemoPathFor(const std::string &sourcePath, const DbfHeader &header)
{
    return Twin(sourcePath, ChooseMemoExtension(sourcePath, header) ? ".DBT" : ".FPT");
}

} // namespace dbf
