// Text conversions of the test writers and the oracle, written from the encodings' rules and
// not taken from the engine, so that a fault on either side shows up as a failing test.
#pragma once

#include <string>

namespace testsupport {

// The UTF-8 bytes of one code point.
void AppendUtf8(std::string &out, char32_t codePoint);
// UTF-8 as UTF-16 code units (surrogate pairs above U+FFFF); a byte that starts no complete
// sequence is taken as the code point of its own value.
std::u16string Utf8ToUtf16(const std::string &utf8);

} // namespace testsupport
