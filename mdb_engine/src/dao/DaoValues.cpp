/*
 * Converts values between the variant kinds callers pass and what SQLite stores for each field.
 * CoerceToField checks an incoming value against the kind of the field's type entry and widens it
 * where allowed. BindFieldValue binds such a value to a statement parameter. ReadFieldValue turns
 * a stored column back into the field's kind, refusing stored types the field could not have been
 * given. The floating-point helpers write NaN and negative zero as raw bytes and read those blobs
 * back, so both values return as written.
 */
#include "DaoValues.h"

#include "DaoConstants.h"
#include "DaoFieldTypes.h"
#include "DaoNames.h"
#include "GuidText.h"
#include "NumberText.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace mdb {

namespace {

using Kind = COleVariant::Kind;

// The one error for every refused kind; being [[noreturn]], it lets a branch end without a return
// value.
[[noreturn]] void ThrowConversion() { throw CDaoException::FromCode(daoConversionError); }

const DaoTypeEntry &TypeOf(const CDaoFieldInfo &field)
{
    // A field whose type code is not in the type table is daoInvalidFieldType, on writing and on
    // reading alike.
    const DaoTypeEntry *entry = FindDaoFieldType(field.m_nType);
    if (!entry)
        throw CDaoException::FromCode(daoInvalidFieldType);
    return *entry;
}

// ---- GUID text ----------------------------------------------------------------------------

constexpr std::size_t kGuidTextLength = 38; // {8-4-4-4-12}

// In the 38-character form, '{' is at 0 and the groups of 8, 4, 4, 4 and 12 hex digits put the
// hyphens at 9, 14, 19 and 24, with '}' at 37.
bool IsGuidHyphenPosition(std::size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

std::optional<std::string> NormalizeGuidText(const std::string &text)
{
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    std::string out = text;
    // Walks only the 36 characters between the braces checked above; lower-case hex digits are
    // raised in the copy, so "{0a…}" and "{0A…}" store the same text.
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
        char &c = out[i];
        if (IsGuidHyphenPosition(i)) {
            if (c != '-')
                return std::nullopt;
        } else if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
    }
    return out;
}

// ---- coercion -----------------------------------------------------------------------------

COleVariant CoerceNumber(Kind target, const COleVariant &value)
{
    // Each target case returns a value of that kind unchanged or builds the wider kind from a
    // listed narrower one, and otherwise falls through to the conversion error. For example, an I4
    // value for an I2 field, or any text for a number field, is refused.
    const Kind from = value.kind();
    switch (target) {
    case Kind::Bool:
        if (from == Kind::Bool) return value;
        break;
    case Kind::UI1:
        if (from == Kind::UI1) return value;
        break;
    case Kind::I2:
        if (from == Kind::I2) return value;
        if (from == Kind::UI1) return COleVariant::FromI2(value.ui1());
        break;
    case Kind::I4:
        if (from == Kind::I4) return value;
        if (from == Kind::UI1) return COleVariant::FromI4(value.ui1());
        if (from == Kind::I2) return COleVariant::FromI4(value.i2());
        break;
    case Kind::Currency:
        if (from == Kind::Currency) return value;
        // Currency holds whole units times 10000, so a Byte 5 becomes 50000; the product is formed
        // in int64, which holds it even for the largest Long.
        if (from == Kind::UI1) return COleVariant::FromCurrency(int64_t{value.ui1()} * 10000);
        if (from == Kind::I2) return COleVariant::FromCurrency(int64_t{value.i2()} * 10000);
        if (from == Kind::I4) return COleVariant::FromCurrency(int64_t{value.i4()} * 10000);
        break;
    case Kind::R4:
        if (from == Kind::R4) return value;
        if (from == Kind::UI1) return COleVariant::FromR4(value.ui1());
        if (from == Kind::I2) return COleVariant::FromR4(value.i2());
        break;
    case Kind::R8:
        if (from == Kind::R8) return value;
        if (from == Kind::UI1) return COleVariant::FromR8(value.ui1());
        if (from == Kind::I2) return COleVariant::FromR8(value.i2());
        if (from == Kind::I4) return COleVariant::FromR8(value.i4());
        if (from == Kind::R4) return COleVariant::FromR8(value.r4());
        // Date and Double convert both ways with the number itself unchanged.
        if (from == Kind::Date) return COleVariant::FromR8(value.date());
        break;
    case Kind::Date:
        if (from == Kind::Date) return value;
        if (from == Kind::R8) return COleVariant::FromDate(value.r8());
        break;
    default:
        break;
    }
    ThrowConversion();
}

COleVariant CoerceText(const CDaoFieldInfo &field, const COleVariant &value)
{
    // A GUID field takes only well-formed text or exactly 16 bytes, and always stores text;
    // malformed text and every other kind reach the conversion error.
    if (field.m_nType == dbGUID) {
        if (value.kind() == Kind::String) {
            if (auto text = NormalizeGuidText(value.str()))
                return COleVariant::FromString(std::move(*text));
        } else if (value.kind() == Kind::Bytes && value.bytes().size() == 16) {
            return COleVariant::FromString(GuidText(value.bytes()));
        }
        ThrowConversion();
    }
    if (value.kind() != Kind::String)
        ThrowConversion();
    // The Text limit counts UTF-8 characters, not bytes: with size 3, "äöü" (six bytes) fits but
    // "abcd" does not. Other string types are not limited here.
    if (field.m_nType == dbText && Utf8CharacterCount(value.str()) > static_cast<std::size_t>(field.m_lSize))
        throw CDaoException::FromCode(daoFieldTooSmall);
    return value;
}

COleVariant CoerceBytes(const CDaoFieldInfo &field, const COleVariant &value)
{
    if (value.kind() != Kind::Bytes)
        ThrowConversion();
    // Only Binary fields check a length, in bytes; other byte types take any length here.
    if (field.m_nType == dbBinary && value.bytes().size() > static_cast<std::size_t>(field.m_lSize))
        throw CDaoException::FromCode(daoFieldTooSmall);
    return value;
}

// ---- floating-point storage -----------------------------------------------------------------

// NaN and -0.0 do not survive SQL REAL; they are kept as their bytes (DaoFieldTypes.h).
template <typename Float>
bool NeedsBitStorage(Float value)
{
    // -0.0 compares equal to 0, so signbit is what tells it from +0.0.
    return std::isnan(value) || (value == 0 && std::signbit(value));
}

template <typename Float>
std::array<uint8_t, sizeof(Float)> BitsOf(Float value)
{
    // The stored bytes are the native memory bytes, so only little-endian builds compile, keeping
    // the stored form fixed.
    static_assert(std::endian::native == std::endian::little, "stored as little-endian bytes");
    std::array<uint8_t, sizeof(Float)> bytes{};
    std::memcpy(bytes.data(), &value, sizeof(Float));
    return bytes;
}

template <typename Float>
void BindFloat(CSqliteStatement &statement, int index, Float value)
{
    // Values needing their bits are bound as a blob of sizeof(Float) bytes (4 for R4, 8 for R8 and
    // Date); all others are bound as REAL, a float being widened to double exactly.
    if (NeedsBitStorage(value)) {
        const auto bytes = BitsOf(value);
        statement.BindBlob(index, bytes.data(), bytes.size());
    } else {
        statement.BindDouble(index, static_cast<double>(value));
    }
}

template <typename Float>
Float ReadFloat(const CSqliteStatement &statement, int column)
{
    switch (statement.ColumnType(column)) {
    case SQLITE_FLOAT:
        return static_cast<Float>(statement.ColumnDouble(column));
    case SQLITE_BLOB: {
        const std::vector<uint8_t> bytes = statement.ColumnBlob(column);
        // A blob of the wrong length for the kind, such as 8 bytes read for an R4 field, is
        // refused rather than reinterpreted.
        if (bytes.size() != sizeof(Float))
            ThrowConversion();
        Float value{};
        std::memcpy(&value, bytes.data(), sizeof(Float));
        return value;
    }
    default:
        // Integers or text stored in a float field are refused.
        ThrowConversion();
    }
}

template <typename Int>
Int ReadInteger(const CSqliteStatement &statement, int column)
{
    if (statement.ColumnType(column) != SQLITE_INTEGER)
        ThrowConversion();
    const int64_t value = statement.ColumnInt64(column);
    // Range check against the target type: 300 read into a Byte field or 40000 into an Integer
    // field is a conversion error; for int64 the check always passes.
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        ThrowConversion();
    return static_cast<Int>(value);
}

} // namespace

COleVariant CoerceToField(const CDaoFieldInfo &field, const COleVariant &value)
{
    const DaoTypeEntry &type = TypeOf(field);
    // Null and Empty are accepted for every known field type before any kind check, and both come
    // back as Null.
    if (value.kind() == Kind::Null || value.kind() == Kind::Empty)
        return COleVariant::Null();
    switch (type.kind) {
    case Kind::String: return CoerceText(field, value);
    case Kind::Bytes: return CoerceBytes(field, value);
    // A type entry of kind Null marks a type that holds nothing but Null, so any real value is
    // refused.
    case Kind::Null: ThrowConversion(); // a type that holds only Null
    default: return CoerceNumber(type.kind, value);
    }
}

void BindFieldValue(CSqliteStatement &statement, int index, const COleVariant &value)
{
    // Bool binds as 0 or 1, Currency as its scaled 64-bit integer and Decimal as text with "." as
    // its decimal point; the float kinds go through BindFloat.
    switch (value.kind()) {
    case Kind::Empty:
    case Kind::Null: statement.BindNull(index); break;
    case Kind::Bool: statement.BindInt64(index, value.boolValue() ? 1 : 0); break;
    case Kind::UI1: statement.BindInt64(index, value.ui1()); break;
    case Kind::I2: statement.BindInt64(index, value.i2()); break;
    case Kind::I4: statement.BindInt64(index, value.i4()); break;
    case Kind::Currency: statement.BindInt64(index, value.currency()); break;
    case Kind::R4: BindFloat(statement, index, value.r4()); break;
    case Kind::R8: BindFloat(statement, index, value.r8()); break;
    case Kind::Date: BindFloat(statement, index, value.date()); break;
    case Kind::Decimal: statement.BindText(index, DecimalText(value.decimal(), ".")); break;
    case Kind::String: statement.BindText(index, value.str()); break;
    case Kind::Bytes: statement.BindBlob(index, value.bytes()); break;
    }
}

COleVariant ReadFieldValue(const CSqliteStatement &statement, int column, const CDaoFieldInfo &field)
{
    const DaoTypeEntry &type = TypeOf(field);
    const int stored = statement.ColumnType(column);
    // A stored NULL reads as Null for every known field type; the checks below apply to values
    // only.
    if (stored == SQLITE_NULL)
        return COleVariant::Null();
    switch (type.kind) {
    // Any stored integer is accepted for a Bool field, nonzero reading as true.
    case Kind::Bool: return COleVariant::FromBool(ReadInteger<int64_t>(statement, column) != 0);
    case Kind::UI1: return COleVariant::FromUI1(ReadInteger<uint8_t>(statement, column));
    case Kind::I2: return COleVariant::FromI2(ReadInteger<int16_t>(statement, column));
    case Kind::I4: return COleVariant::FromI4(ReadInteger<int32_t>(statement, column));
    case Kind::Currency: return COleVariant::FromCurrency(ReadInteger<int64_t>(statement, column));
    case Kind::R4: return COleVariant::FromR4(ReadFloat<float>(statement, column));
    case Kind::R8: return COleVariant::FromR8(ReadFloat<double>(statement, column));
    case Kind::Date: return COleVariant::FromDate(ReadFloat<double>(statement, column));
    case Kind::String:
        // Text and bytes must match the stored SQLite type exactly; SQLite's own conversions
        // between text and blob are not used.
        if (stored != SQLITE_TEXT)
            ThrowConversion();
        return COleVariant::FromString(statement.ColumnText(column));
    case Kind::Bytes:
        if (stored != SQLITE_BLOB)
            ThrowConversion();
        return COleVariant::FromBytes(statement.ColumnBlob(column));
    default:
        ThrowConversion(); // a type that holds only Null holds a value
    }
}

} // namespace mdb
