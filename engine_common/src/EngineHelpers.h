// Small helpers that both engine libraries carry.
#pragma once

#include "Exceptions.h"
#include "StringTable.h"

#include <cstdint>
#include <string>

namespace engine {

// strtoul semantics in the 32-bit range: leading white space, an optional sign, base 0 takes
// the 0x and 0 prefixes; characters after the number are allowed. Always stores the converted
// value; false when nothing was converted or the number does not fit in 32 bits.
bool ParseULong(const std::string &text, uint32_t &value, int base);

// The path without the extension that follows its last '.' after the last '/'.
// "table.dbf" -> "table", "name." -> "name", ".mdb" -> "", "/a.dir/file" stays whole.
std::string StripExtension(const std::string &path);

// StripExtension(path) + extension; the extension includes its dot (".DBT").
std::string ReplaceExtension(const std::string &path, const std::string &extension);

// The message with the given id, its "%1" replaced by the exception's error text.
std::string FormatErrorMessage(const CStringTable &table, uint32_t id, const CException &exception);

// printf-style formatting into a string.
std::string FormatText(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
