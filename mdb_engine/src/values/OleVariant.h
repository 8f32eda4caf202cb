// COleVariant: the small tagged value that carries one cell of a table from the readers to
// the work database and to the callback.
//
// Kinds and what they hold:
//   Empty     nothing (the default; a column whose type has no value of its own)
//   Null      a null cell
//   Bool      true / false
//   UI1       unsigned 8-bit integer (Jet Byte)
//   I2        signed 16-bit integer (Jet Integer)
//   I4        signed 32-bit integer (Jet Long)
//   Currency  signed 64-bit count of ten-thousandths (Jet Currency: 1.5 is 15000)
//   R4        IEEE single (Jet Single)
//   R8        IEEE double (Jet Double)
//   Date      IEEE double: days since 30 December 1899, the fraction is the time of day
//   Decimal   sign, scale and a 128-bit magnitude: the number magnitude / 10^scale (Jet
//             Decimal; also the 64-bit integers of newer files, with scale 0)
//   String    UTF-8 text
//   Bytes     a byte array (binary, OLE, GUID and unknown values)
//
// An accessor called for another kind returns that kind's zero value (false, 0, 0.0, an
// empty string or array, the decimal 0): reading a cell never throws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mdb {

// An exact decimal number: (negative ? -1 : 1) x magnitude / 10^scale.
struct CDecimal {
    bool negative = false;
    uint8_t scale = 0;                    // digits after the decimal separator
    std::array<uint32_t, 4> magnitude{};  // most significant 32 bits first

    bool IsZero() const { return magnitude == std::array<uint32_t, 4>{}; }
    friend bool operator==(const CDecimal &, const CDecimal &) = default;
};

class COleVariant {
public:
    enum class Kind { Empty, Null, Bool, UI1, I2, I4, Currency, R4, R8, Date, Decimal, String, Bytes };

    COleVariant() = default; // Empty
    // A copy that runs out of memory throws std::bad_alloc and leaves the source as it was.
    COleVariant(const COleVariant &other);
    COleVariant &operator=(const COleVariant &other);
    COleVariant(COleVariant &&) noexcept = default;
    COleVariant &operator=(COleVariant &&) noexcept = default;

    static COleVariant Empty();
    static COleVariant Null();
    static COleVariant FromBool(bool value);
    static COleVariant FromUI1(uint8_t value);
    static COleVariant FromI2(int16_t value);
    static COleVariant FromI4(int32_t value);
    static COleVariant FromCurrency(int64_t tenThousandths);
    static COleVariant FromR4(float value);
    static COleVariant FromR8(double value);
    static COleVariant FromDate(double days);
    static COleVariant FromDecimal(const CDecimal &value);
    static COleVariant FromString(std::string utf8);
    static COleVariant FromBytes(std::vector<uint8_t> bytes);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNull() const { return m_kind == Kind::Null; }

    bool boolValue() const;
    uint8_t ui1() const;
    int16_t i2() const;
    int32_t i4() const;
    int64_t currency() const; // ten-thousandths
    float r4() const;
    double r8() const;
    double date() const; // days since 30 December 1899
    CDecimal decimal() const;
    const std::string &str() const;
    const std::vector<uint8_t> &bytes() const;

    // Same kind and same value. Floating-point values compare by their bits, so a NaN equals
    // the same NaN and 0.0 differs from -0.0: equality says "the same cell was read".
    friend bool operator==(const COleVariant &a, const COleVariant &b);

private:
    using Storage = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, int64_t, float,
                                 double, CDecimal, std::string, std::vector<uint8_t>>;

    COleVariant(Kind kind, Storage value) : m_kind(kind), m_value(std::move(value)) {}

    Kind m_kind = Kind::Empty;
    Storage m_value;
};

} // namespace mdb
