// Jet 4 object names in a table definition:
//   OFFSET  SIZE  DESCRIPTION
//   0       2     length n in bytes
//   2       n     UCS-2 text, little-endian; it ends at the first NUL character
#include "ByteReader.h"
#include "JetReaders.h"
#include "TextEncoding.h"
#include "LittleEndian.h"

#include <algorithm>
#include <vector>

namespace mdb {

std::string CJet4RowReader::ReadName(CByteReader &definition)
{
    uint8_t lengthField[2];
    if (definition.Read(lengthField, sizeof lengthField) < sizeof lengthField)
        return {};
    const uint32_t length = engine::ReadU16Le(lengthField);
    if (length == 0)
        return {};

    // A name cut off by the end of the definition keeps what is there; a trailing odd byte
    // is the low half of a last character whose high half is missing.
    const uint64_t left = definition.GetLength() - std::min(definition.GetPosition(), definition.GetLength());
    std::vector<uint8_t> bytes(std::min<uint64_t>(length, left) + 1, 0);
    const uint32_t delivered = definition.Read(bytes.data(), length);
    const std::size_t units = (delivered + 1) / 2;
    std::size_t textUnits = 0;
    while (textUnits < units && engine::ReadU16Le(bytes.data() + 2 * textUnits) != 0)
        ++textUnits;
    return Utf16LeToUtf8(bytes.data(), textUnits);
}

} // namespace mdb
