/*
 * Holds one cell as a kind tag beside a std::variant. The tag tells apart kinds that share a
 * storage type: Empty and Null are both std::monostate, and R8 and Date are both double. Each
 * scalar accessor checks the tag before reading and otherwise returns a zero value. Assignment
 * builds a copy and moves it in, and equality compares tags before values.
 */
#include "OleVariant.h"

#include <bit>
#include <type_traits>

namespace mdb {

// The copy is the held value emplaced: the library's own copy of a std::variant (GCC 12) breaks
// its storage when copying the held value throws (a string, no memory left), where an emplace
// that throws leaves it valueless, which its destruction knows.
COleVariant::COleVariant(const COleVariant &other) : m_kind(other.m_kind)
{
    std::visit([this](const auto &held) { m_value.emplace<std::decay_t<decltype(held)>>(held); }, other.m_value);
}

COleVariant &COleVariant::operator=(const COleVariant &other)
{
    // Building the temporary first means a copy that throws leaves this object as it was; the move
    // that follows is noexcept.
    if (this != &other)
        *this = COleVariant(other);
    return *this;
}

COleVariant COleVariant::Empty() { return COleVariant(); }
COleVariant COleVariant::Null() { return COleVariant(Kind::Null, std::monostate{}); }
COleVariant COleVariant::FromBool(bool value) { return COleVariant(Kind::Bool, value); }
COleVariant COleVariant::FromUI1(uint8_t value) { return COleVariant(Kind::UI1, value); }
COleVariant COleVariant::FromI2(int16_t value) { return COleVariant(Kind::I2, value); }
COleVariant COleVariant::FromI4(int32_t value) { return COleVariant(Kind::I4, value); }
COleVariant COleVariant::FromCurrency(int64_t tenThousandths)
{
    return COleVariant(Kind::Currency, tenThousandths);
}
COleVariant COleVariant::FromR4(float value) { return COleVariant(Kind::R4, value); }
COleVariant COleVariant::FromR8(double value) { return COleVariant(Kind::R8, value); }
COleVariant COleVariant::FromDate(double days) { return COleVariant(Kind::Date, days); }
COleVariant COleVariant::FromDecimal(const CDecimal &value) { return COleVariant(Kind::Decimal, value); }
COleVariant COleVariant::FromString(std::string utf8)
{
    return COleVariant(Kind::String, std::move(utf8));
}
COleVariant COleVariant::FromBytes(std::vector<uint8_t> bytes)
{
    return COleVariant(Kind::Bytes, std::move(bytes));
}

namespace {

// The value of the given alternative, or a zero value when the variant holds another one.
template <typename T, typename Storage> T ValueOr(const Storage &value)
{
    // get_if gives null instead of throwing when another alternative is held, which keeps every
    // accessor from throwing.
    const T *held = std::get_if<T>(&value);
    return held ? *held : T{};
}

// These are namespace-scope statics, so the references that str() and bytes() return for other
// kinds stay valid after the call.
const std::string kNoString;
const std::vector<uint8_t> kNoBytes;

} // namespace

bool COleVariant::boolValue() const { return m_kind == Kind::Bool && ValueOr<bool>(m_value); }
uint8_t COleVariant::ui1() const { return m_kind == Kind::UI1 ? ValueOr<uint8_t>(m_value) : 0; }
int16_t COleVariant::i2() const { return m_kind == Kind::I2 ? ValueOr<int16_t>(m_value) : 0; }
int32_t COleVariant::i4() const { return m_kind == Kind::I4 ? ValueOr<int32_t>(m_value) : 0; }
int64_t COleVariant::currency() const
{
    return m_kind == Kind::Currency ? ValueOr<int64_t>(m_value) : 0;
}
float COleVariant::r4() const { return m_kind == Kind::R4 ? ValueOr<float>(m_value) : 0.0f; }
double COleVariant::r8() const { return m_kind == Kind::R8 ? ValueOr<double>(m_value) : 0.0; }
double COleVariant::date() const { return m_kind == Kind::Date ? ValueOr<double>(m_value) : 0.0; }
CDecimal COleVariant::decimal() const { return m_kind == Kind::Decimal ? ValueOr<CDecimal>(m_value) : CDecimal{}; }

// Unlike the scalar accessors, this checks only the storage and not the kind; each shown factory
// stores a string only with Kind::String.
const std::string &COleVariant::str() const
{
    const std::string *held = std::get_if<std::string>(&m_value);
    return held ? *held : kNoString;
}

const std::vector<uint8_t> &COleVariant::bytes() const
{
    const std::vector<uint8_t> *held = std::get_if<std::vector<uint8_t>>(&m_value);
    return held ? *held : kNoBytes;
}

bool operator==(const COleVariant &a, const COleVariant &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    // The kinds are equal here, so b also holds a float and r4() reads it. Comparing bits makes
    // 0.0f (0x00000000) differ from -0.0f (0x80000000).
    if (const float *fa = std::get_if<float>(&a.m_value))
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(b.r4());
    if (const double *da = std::get_if<double>(&a.m_value)) {
        // R8 and Date both store double; the kind check above keeps them from matching each other.
        const double *db = std::get_if<double>(&b.m_value);
        return db && std::bit_cast<uint64_t>(*da) == std::bit_cast<uint64_t>(*db);
    }
    // The remaining alternatives use their own ==, which for decimals compares field by field. So
    // 1 at scale 0 (magnitude 1) differs from 1.0 at scale 1 (magnitude 10).
    return a.m_value == b.m_value;
}

} // namespace mdb
