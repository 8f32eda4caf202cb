// Jet 3 object names in a table definition:
//   OFFSET  SIZE  DESCRIPTION
//   0       1     length n in bytes
//   1       n     text in the database's code page; it ends at the first NUL byte
#include "ByteReader.h"
#include "JetReaders.h"

#include <algorithm>
#include <string_view>

namespace mdb {

std::string CJet3RowReader::ReadName(CByteReader &definition)
{
    uint8_t length = 0;
    if (definition.Read(&length, 1) < 1 || length == 0)
        return {};
    char bytes[256];
    const uint32_t delivered = definition.Read(bytes, length); // cut short by the end of the definition
    const char *end = std::find(bytes, bytes + delivered, '\0');
    std::string name;
    m_textCodePage.ToUtf8(std::string_view(bytes, static_cast<std::size_t>(end - bytes)), name);
    return name;
}

} // namespace mdb
