/*
 * Decodes the binary values of level 7 fields (big-endian, sign-flipped so the bytes sort as the
 * numbers do) into native integers, doubles and Julian moments. Each reader first treats an
 * all-zero field as blank and returns nothing. The double and timestamp readers share
 * FromSortableBits to undo the sortable encoding. The timestamp reader then range-checks the
 * milliseconds and splits them into a Julian day and a time of day.
 */
#include "dbf_repair/Level7Values.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr int64_t kDayMs = 86400000;
// The Julian day number of day 0 of the count, 31 December 0000.
constexpr int64_t kJulianDayOfDayZero = 1721425;
// Day 3 652 059 of the count is 31 December 9999.
constexpr int64_t kLastDay = 3652059;

bool AllZero(const char *bytes, int count)
{
    return std::all_of(bytes, bytes + count, [](char c) { return c == 0; });
}

// The double of the stored bits as O stores them.
double FromSortableBits(uint64_t bits)
{
    // A set sign bit marks a stored positive number, so clearing it restores the value (BF F0 ..
    // 00 becomes 3F F0 .. 00, which is 1.0). A clear sign bit marks a stored negative number,
    // whose bits are all flipped back.
    return std::bit_cast<double>((bits & kSignBit) != 0 ? bits & ~kSignBit : ~bits);
}

} // namespace

std::optional<int32_t> Level7Integer(const char *bytes)
{
    if (AllZero(bytes, 4))
        return std::nullopt;
    // Flipping the sign bit back turns 80 00 00 01 into 1 and 7F FF FF FF into -1.
    return static_cast<int32_t>(qFromBigEndian<uint32_t>(bytes) ^ 0x80000000u);
}

std::optional<double> Level7Double(const char *bytes)
{
    if (AllZero(bytes, 8))
        return std::nullopt;
    return FromSortableBits(qFromBigEndian<uint64_t>(bytes));
}

std::optional<TJulianMoment> Level7Timestamp(const char *bytes)
{
    if (AllZero(bytes, 8))
        return std::nullopt;
    const uint64_t bits = qFromBigEndian<uint64_t>(bytes);
    const double milliseconds = (bits & kSignBit) != 0 ? FromSortableBits(bits) : std::bit_cast<double>(bits);
    if (!std::isfinite(milliseconds) || milliseconds < static_cast<double>(kDayMs) ||
        milliseconds >= static_cast<double>((kLastDay + 1) * kDayMs))
        return std::nullopt;
    const auto whole = static_cast<int64_t>(std::llround(milliseconds));
    const int64_t day = std::min(whole / kDayMs, kLastDay);
    const int64_t inDay = whole - day * kDayMs;
    return TJulianMoment{day + kJulianDayOfDayZero, static_cast<uint32_t>(std::min(inDay, kDayMs - 1))};
}
