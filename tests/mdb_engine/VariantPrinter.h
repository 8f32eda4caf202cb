// Readable GoogleTest messages for COleVariant values: "I4(-5)", "String(\"ab\")".
#pragma once

#include "NumberText.h"
#include "OleVariant.h"

#include <iomanip>
#include <ostream>

namespace mdb {

// GoogleTest finds this through argument-dependent lookup, as it sits in namespace mdb with
// COleVariant, and uses it in failure messages.
inline void PrintTo(const COleVariant &value, std::ostream *out)
{
    using Kind = COleVariant::Kind;
    switch (value.kind()) {
    case Kind::Empty: *out << "Empty"; return;
    case Kind::Null: *out << "Null"; return;
    case Kind::Bool: *out << "Bool(" << value.boolValue() << ")"; return;
    // Widened so the byte prints as a number, not as a character.
    case Kind::UI1: *out << "UI1(" << unsigned{value.ui1()} << ")"; return;
    case Kind::I2: *out << "I2(" << value.i2() << ")"; return;
    case Kind::I4: *out << "I4(" << value.i4() << ")"; return;
    case Kind::Currency: *out << "Currency(" << value.currency() << ")"; return;
    // 9 and 17 digits are enough to tell any two distinct floats or doubles apart.
    case Kind::R4: *out << "R4(" << std::setprecision(9) << value.r4() << ")"; return;
    case Kind::R8: *out << "R8(" << std::setprecision(17) << value.r8() << ")"; return;
    case Kind::Date: *out << "Date(" << std::setprecision(17) << value.date() << ")"; return;
    case Kind::Decimal: *out << "Decimal(" << DecimalText(value.decimal(), ".") << ")"; return;
    // std::quoted adds the quotes and escapes inner quotes and backslashes.
    case Kind::String: *out << "String(" << std::quoted(value.str()) << ")"; return;
    case Kind::Bytes:
        *out << "Bytes(" << std::hex;
        for (const uint8_t b : value.bytes())
            *out << ' ' << unsigned{b};
        *out << std::dec << " )";
        return;
    }
}

} // namespace mdb
