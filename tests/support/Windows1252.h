// Windows-1252 written out for the tests, so a test can say what text a DBF's bytes stand for
// without going through the decoder it checks.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// The bytes as UTF-16 text: 0x80-0x9F differ from Latin-1; the five bytes the code page leaves
// undefined stand for the character of the same number.
std::u16string FromWindows1252(std::string_view bytes);

} // namespace testsupport
