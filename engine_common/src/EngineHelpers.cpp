/*
 * Small helpers of the engines: a parse of a 32-bit unsigned number that behaves like strtoul,
 * cutting or replacing a path's extension, putting an exception's text into a loaded message, and
 * printf-style formatting into a std::string.
 */
#include "EngineHelpers.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

bool ParseULong(const std::string &text, uint32_t &value, int base)
{
    // The conversion of a 32-bit strtoul: the magnitude must fit in 32 bits, and a minus sign
    // negates it modulo 2^32 ("-1" is 4294967295).
    const char *p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    value = 0;
    // A second sign or a space after the sign, as in "+-5" or "- 5", is refused.
    if (*p == ' ' || (*p >= '\t' && *p <= '\r') || *p == '+' || *p == '-')
        return false; // strtoull would skip these again; strtoul does not
    char *end = nullptr;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, &end, base);
    if (end == p)
        return false;
    // For "4294967296" the magnitude exceeds 32 bits, so value becomes 4294967295 and false is
    // returned; a minus sign does not change that.
    const bool outOfRange = errno == ERANGE || magnitude > std::numeric_limits<uint32_t>::max();
    const uint32_t low = outOfRange ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(magnitude);
    value = negative && !outOfRange ? static_cast<uint32_t>(0u - low) : low;
    return !outOfRange;
}

std::string StripExtension(const std::string &path)
{
    // In "dir.v1/table" the last of the two characters is '/', so nothing is cut; "a/b.dbf" gives
    // "a/b".
    const std::size_t cut = path.find_last_of("./");
    if (cut != std::string::npos && path[cut] == '.')
        return path.substr(0, cut);
    return path;
}

std::string ReplaceExtension(const std::string &path, const std::string &extension)
{
    return StripExtension(path) + extension;
}

std::string FormatErrorMessage(const CStringTable &table, uint32_t id, const CException &exception)
{
    std::string message = table.Load(id);
    // Only the first "%1" is replaced.
    const std::size_t at = message.find("%1");
    if (at != std::string::npos)
        message.replace(at, 2, exception.ErrorText());
    return message;
}

std::string FormatText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The length is measured on a copy because vsnprintf consumes the va_list; the second call's
    // size+1 leaves room for its terminating zero, and a zero or negative length gives an empty
    // text.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

} // namespace engine
