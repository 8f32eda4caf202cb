#include "SpanSplitter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace dbf {
namespace {

constexpr uint32_t kDateWidth = 8;
constexpr uint32_t kMaxNumberWidth = 255; // a number's length is one byte
constexpr uint32_t kDecimalReferenceWidth = 10; // dBASE and FoxPro memo fields
constexpr uint32_t kBinaryReferenceWidth = 4;   // Visual FoxPro memo fields
constexpr uint32_t kLevel7IntegerWidth = 4;
constexpr uint32_t kLevel7DoubleWidth = 8;
constexpr uint64_t kSignBit = uint64_t{1} << 63;
// The moments a timestamp of level 7 holds: milliseconds from the start of 31 December 0000,
// here of 1 January 1800 and of 1 January 2200.
constexpr double kFirstMoment = 56771020800000.0;
constexpr double kEndOfMoments = 69393801600000.0;

bool IsBlank(uint8_t b) { return b == ' ' || b == 0; }
bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsLogicalLetter(uint8_t b) { return b != 0 && std::strchr("TFYNtfyn", b) != nullptr; }
bool IsLogicalByte(uint8_t b) { return IsLogicalLetter(b) || b == '?' || IsBlank(b); }

int TwoDigits(const uint8_t *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool AllZero(const uint8_t *p, uint32_t n) { return std::all_of(p, p + n, [](uint8_t b) { return b == 0; }); }

// A byte that no text holds: a control byte, or one above ASCII's printable range (text of a
// code page may hold those, but seldom in every record where a number would stand).
bool IsBinaryByte(uint8_t b) { return b < 0x20 || b > 0x7E; }

uint64_t BigEndian64(const uint8_t *p)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | p[i];
    return value;
}

// A double in level 7's order: big-endian, a positive number with its sign bit set, a
// negative one with every bit flipped.
double Level7Double(const uint8_t *p)
{
    const uint64_t bits = BigEndian64(p);
    return std::bit_cast<double>((bits & kSignBit) != 0 ? bits ^ kSignBit : ~bits);
}

// A magnitude that values have; the bytes of text read as a double seldom give one.
bool PlausibleMagnitude(double x)
{
    const double magnitude = std::fabs(x);
    return x == 0 || (std::isfinite(x) && magnitude >= std::ldexp(1.0, -32) && magnitude < std::ldexp(1.0, 63));
}

bool IsMoment(double x) { return x >= kFirstMoment && x < kEndOfMoments; }

// The block number of a memo field in decimal: ten blanks (0, no memo) or digits right-aligned.
std::optional<uint64_t> DecimalReference(const uint8_t *p)
{
    uint32_t i = 0;
    while (i < kDecimalReferenceWidth && IsBlank(p[i]))
        ++i;
    uint64_t block = 0;
    for (; i < kDecimalReferenceWidth; ++i) {
        if (!IsDigit(p[i]))
            return std::nullopt;
        block = block * 10 + (p[i] - '0');
    }
    return block;
}

// The block number of a Visual FoxPro memo field: 32 bits little-endian, 0 (or blanks) for none.
std::optional<uint64_t> BinaryReference(const uint8_t *p)
{
    if (std::all_of(p, p + kBinaryReferenceWidth, [](uint8_t b) { return b == ' '; }))
        return 0;
    return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24;
}

// YYYYMMDD: eight digits, a month 01-12 and a day 01-31.
bool IsDateText(const uint8_t *p)
{
    if (!std::all_of(p, p + kDateWidth, IsDigit))
        return false;
    const int month = TwoDigits(p + 4);
    const int day = TwoDigits(p + 6);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// An empty date: blanks, or the zeros some writers put for none.
bool IsEmptyDate(const uint8_t *p)
{
    return std::all_of(p, p + kDateWidth, IsBlank) ||
           std::all_of(p, p + kDateWidth, [](uint8_t b) { return b == '0'; });
}

class Splitter {
public:
    Splitter(const SpanSample &sample, const SpanContext &context)
        : m_sample(sample), m_context(context), m_width(sample.Width()), m_count(sample.Count()),
          m_claimed(m_width, 0), m_blanks(m_width, 0), m_begins(m_width, 0), m_goesOn(m_width, 0)
    {
        for (std::size_t r = 0; r < m_count; ++r) {
            const uint8_t *record = m_sample.Record(r);
            for (uint32_t c = 0; c < m_width; ++c) {
                const bool blank = IsBlank(record[c]);
                m_blanks[c] += blank ? 1 : 0;
                if (c == 0 || blank)
                    continue;
                // Behind two blanks a value begins; behind a byte, or one blank between two
                // words, a value goes on.
                const bool tail = c >= 2 && IsBlank(record[c - 1]) && IsBlank(record[c - 2]);
                (tail ? m_begins : m_goesOn)[c] += 1;
            }
        }
    }

    std::vector<SpanField> Split()
    {
        ClaimBinaryFields();
        ClaimDates();
        ClaimLogicals();
        ClaimDecimalReferences();
        ClaimNumbers();
        GiveLeadingBlanksToNumbers();
        return FieldsInOrder();
    }

    // How many records show the boundary in front of the field: for two character fields the
    // drop in blanks, for a typed field more than any character boundary can have.
    std::size_t Strength(const SpanField &left, const SpanField &right) const
    {
        if (left.type != 'C' || right.type != 'C')
            return m_count + 1;
        const std::size_t begins = m_begins[right.offset];
        return begins > m_goesOn[right.offset] ? begins - m_goesOn[right.offset] : 0;
    }

private:
    bool Free(uint32_t from, uint32_t to) const
    {
        return std::all_of(m_claimed.begin() + from, m_claimed.begin() + to, [](char t) { return t == 0; });
    }

    void Claim(uint32_t offset, uint32_t length, char type, uint8_t decimals = 0)
    {
        std::fill_n(m_claimed.begin() + offset, length, type);
        m_typed.push_back({offset, length, type, decimals});
    }

    // Rule 0 and 2a: memo references of the memo file beside the table, in the columns
    // [c, c + width), each record's read by `reference` (none when its bytes are no reference).
    template <typename Reference>
    bool MemoReferencesAt(uint32_t c, uint32_t width, Reference &&reference) const
    {
        if (!m_context.memo || c + width > m_width || !Free(c, c + width))
            return false;
        const MemoBlocks &memo = *m_context.memo;
        std::vector<uint64_t> blocks;
        for (std::size_t r = 0; r < m_count; ++r) {
            const std::optional<uint64_t> block = reference(m_sample.Record(r) + c);
            if (!block || *block >= memo.count)
                return false;
            if (*block != 0)
                blocks.push_back(*block);
        }
        if (blocks.size() < std::min<std::size_t>(2, m_count))
            return false;
        std::sort(blocks.begin(), blocks.end());
        if (std::adjacent_find(blocks.begin(), blocks.end()) != blocks.end())
            return false; // each memo has blocks of its own: a count or a code repeats
        return !memo.startsMemo ||
               std::all_of(blocks.begin(), blocks.end(), [&](uint64_t b) { return memo.startsMemo(static_cast<uint32_t>(b)); });
    }

    // Rule 0: an O or @ field of level 7 at c, or 0.
    char Level7DoubleAt(uint32_t c) const
    {
        if (c + kLevel7DoubleWidth > m_width || !Free(c, c + kLevel7DoubleWidth))
            return 0;
        std::size_t values = 0;
        bool binary = false;
        bool moments = true;
        for (std::size_t r = 0; r < m_count; ++r) {
            const uint8_t *p = m_sample.Record(r) + c;
            if (AllZero(p, kLevel7DoubleWidth))
                continue;
            ++values;
            binary = binary || std::any_of(p, p + kLevel7DoubleWidth, IsBinaryByte);
            const double value = Level7Double(p);
            // Some writers leave a timestamp's sign bit as a plain double has it.
            const bool moment = IsMoment(value) || IsMoment(std::bit_cast<double>(BigEndian64(p)));
            if (!moment && !PlausibleMagnitude(value))
                return 0;
            moments = moments && moment;
        }
        if (values < std::min<std::size_t>(2, m_count) || !binary)
            return 0;
        return moments ? '@' : 'O';
    }

    // Rule 0: an I (or +) field of level 7 at c.
    bool Level7IntegerAt(uint32_t c) const
    {
        if (c + kLevel7IntegerWidth > m_width || !Free(c, c + kLevel7IntegerWidth))
            return false;
        std::size_t values = 0;
        for (std::size_t r = 0; r < m_count; ++r) {
            const uint8_t *p = m_sample.Record(r) + c;
            if (AllZero(p, kLevel7IntegerWidth))
                continue;
            if (p[0] != 0x80 && p[0] != 0x7F)
                return false;
            ++values;
        }
        return values >= std::min<std::size_t>(2, m_count);
    }

    void ClaimBinaryFields()
    {
        const bool binaryReferences = m_context.memo && m_context.memo->binaryReferences;
        if (!binaryReferences && !m_context.level7)
            return;
        for (uint32_t c = 0; c < m_width;) {
            if (binaryReferences && MemoReferencesAt(c, kBinaryReferenceWidth, BinaryReference)) {
                Claim(c, kBinaryReferenceWidth, 'M');
                c += kBinaryReferenceWidth;
            } else if (const char type = m_context.level7 ? Level7DoubleAt(c) : 0) {
                Claim(c, kLevel7DoubleWidth, type);
                c += kLevel7DoubleWidth;
            } else if (m_context.level7 && Level7IntegerAt(c)) {
                Claim(c, kLevel7IntegerWidth, 'I');
                c += kLevel7IntegerWidth;
            } else {
                ++c;
            }
        }
    }

    void ClaimDecimalReferences()
    {
        for (uint32_t c = 0; c + kDecimalReferenceWidth <= m_width;) {
            if (MemoReferencesAt(c, kDecimalReferenceWidth, DecimalReference)) {
                Claim(c, kDecimalReferenceWidth, 'M');
                c += kDecimalReferenceWidth;
            } else {
                ++c;
            }
        }
    }

    bool DateAt(uint32_t c) const
    {
        std::size_t dates = 0;
        for (std::size_t r = 0; r < m_count; ++r) {
            const uint8_t *record = m_sample.Record(r);
            if (IsEmptyDate(record + c))
                continue;
            if (!IsDateText(record + c))
                return false;
            const bool digitBefore = c > 0 && IsDigit(record[c - 1]);
            const bool digitAfter = c + kDateWidth < m_width && IsDigit(record[c + kDateWidth]);
            if (digitBefore && digitAfter)
                return false;
            ++dates;
        }
        return dates >= std::min<std::size_t>(2, m_count);
    }

    void ClaimDates()
    {
        for (uint32_t c = 0; c + kDateWidth <= m_width;) {
            if (Free(c, c + kDateWidth) && DateAt(c)) {
                Claim(c, kDateWidth, 'D');
                c += kDateWidth;
            } else {
                ++c;
            }
        }
    }

    void ClaimLogicals()
    {
        std::vector<bool> candidate(m_width, false);
        for (uint32_t c = 0; c < m_width; ++c) {
            if (m_claimed[c] != 0)
                continue;
            bool all = true;
            std::size_t letters = 0;
            for (std::size_t r = 0; r < m_count && all; ++r) {
                all = IsLogicalByte(m_sample.At(r, c));
                letters += IsLogicalLetter(m_sample.At(r, c)) ? 1 : 0;
            }
            candidate[c] = all && 2 * letters > m_count;
        }
        // Beside a logical value stand blanks, digits, other logical values or fields claimed
        // before; a letter or a mark beside it makes it a piece of a text ("t_1.jpg").
        const auto textBeside = [&](std::size_t r, uint32_t c) {
            const auto isText = [&](uint32_t beside) {
                const uint8_t b = m_sample.At(r, beside);
                return m_claimed[beside] == 0 && !IsBlank(b) && !IsDigit(b) && !candidate[beside];
            };
            return (c > 0 && isText(c - 1)) || (c + 1 < m_width && isText(c + 1));
        };
        for (uint32_t c = 0; c < m_width; ++c) {
            if (!candidate[c])
                continue;
            bool alone = true;
            for (std::size_t r = 0; r < m_count && alone; ++r)
                alone = !IsLogicalLetter(m_sample.At(r, c)) || !textBeside(r, c);
            if (alone)
                Claim(c, 1, 'L');
        }
    }

    bool NumberEndsAt(uint32_t b) const
    {
        const bool nextFree = b + 1 < m_width && m_claimed[b + 1] == 0;
        std::size_t digits = 0;
        for (std::size_t r = 0; r < m_count; ++r) {
            const uint8_t x = m_sample.At(r, b);
            if (IsDigit(x)) {
                // A digit or a decimal point behind it goes on with the number; a mark behind
                // it makes it a piece of a text ("8: Artifact", "3/4").
                const uint8_t next = nextFree ? m_sample.At(r, b + 1) : ' ';
                if (!IsBlank(next) && !IsLetter(next))
                    return false;
                // One blank and then more: the gap between two words ("65 098 07").
                if (nextFree && IsBlank(next) && b + 2 < m_width && m_claimed[b + 2] == 0 &&
                    !IsBlank(m_sample.At(r, b + 2)))
                    return false;
                ++digits;
            } else if (!IsBlank(x)) {
                return false;
            }
        }
        return digits >= std::min<std::size_t>(2, m_count);
    }

    // Where the number of the record that ends at b begins: digits with at most one '.', then
    // an optional sign, over columns nobody claimed. decimals: the digits after its '.'.
    uint32_t NumberStart(const uint8_t *record, uint32_t b, uint32_t &decimals) const
    {
        uint32_t start = b + 1;
        bool point = false;
        decimals = 0;
        while (start > 0 && m_claimed[start - 1] == 0) {
            const uint8_t x = record[start - 1];
            if (x == '.' && !point) {
                point = true;
                decimals = b + 1 - start;
            } else if (!IsDigit(x)) {
                break;
            }
            --start;
        }
        if (start > 0 && m_claimed[start - 1] == 0 && (record[start - 1] == '-' || record[start - 1] == '+'))
            --start;
        return start;
    }

    // A number is written without leading zeros: "050712" is a code, "0.50" a number.
    static bool LeadingZero(const uint8_t *record, uint32_t start, uint32_t b)
    {
        const uint32_t digits = start <= b && (record[start] == '-' || record[start] == '+') ? start + 1 : start;
        return digits < b && record[digits] == '0' && IsDigit(record[digits + 1]);
    }

    // The number that ends at b, when every record holds one there right-aligned, or nothing.
    void TryNumberAt(uint32_t b)
    {
        uint32_t first = b;
        uint32_t decimals = 0;
        for (std::size_t r = 0; r < m_count; ++r) {
            uint32_t d = 0;
            if (IsDigit(m_sample.At(r, b)))
                first = std::min(first, NumberStart(m_sample.Record(r), b, d));
        }
        // Right alignment shows in numbers of several lengths, or in the blanks in front of
        // numbers of one length: two of them, or one behind a field that ends there (one blank
        // behind a word is the gap between two words: "File Cabinet 2").
        bool shorter = false;
        bool blanksInFront = first >= 1 && m_blanks[first - 1] == m_count &&
                             (first == 1 || m_claimed[first - 2] != 0 || m_blanks[first - 2] == m_count);
        for (std::size_t r = 0; r < m_count; ++r) {
            const uint8_t *record = m_sample.Record(r);
            uint32_t d = 0;
            const uint32_t start = IsDigit(record[b]) ? NumberStart(record, b, d) : b + 1;
            if (!std::all_of(record + first, record + start, IsBlank) || LeadingZero(record, start, b))
                return;
            shorter = shorter || (start > first && start <= b);
            decimals = std::max(decimals, d);
        }
        const bool rightAligned = shorter || blanksInFront;
        if (rightAligned && b + 1 - first <= kMaxNumberWidth)
            Claim(first, b + 1 - first, 'N', static_cast<uint8_t>(std::min<uint32_t>(decimals, 255)));
    }

    void ClaimNumbers()
    {
        for (uint32_t b = 0; b < m_width; ++b) {
            if (m_claimed[b] == 0 && NumberEndsAt(b))
                TryNumberAt(b);
        }
    }

    bool BlankEverywhere(uint32_t c) const { return m_blanks[c] == m_count; }

    void GiveLeadingBlanksToNumbers()
    {
        for (SpanField &field : m_typed) {
            if (field.type != 'N')
                continue;
            uint32_t from = field.offset;
            while (from > 0 && m_claimed[from - 1] == 0 && BlankEverywhere(from - 1))
                --from;
            // Only a run that reaches back to a field or the span's start: blanks behind text are
            // that text's tail.
            if (from > 0 && m_claimed[from - 1] == 0)
                continue;
            from = std::max(from, field.offset + field.length > kMaxNumberWidth
                                      ? field.offset + field.length - kMaxNumberWidth
                                      : 0u);
            std::fill(m_claimed.begin() + from, m_claimed.begin() + field.offset, 'N');
            field.length += field.offset - from;
            field.offset = from;
        }
    }

    // The typed fields and the character fields between them, split by rule 5.
    std::vector<SpanField> FieldsInOrder() const
    {
        std::vector<SpanField> typed = m_typed;
        std::sort(typed.begin(), typed.end(), [](const SpanField &a, const SpanField &b) { return a.offset < b.offset; });
        std::vector<SpanField> fields;
        uint32_t at = 0;
        for (const SpanField &field : typed) {
            AddCharacterFields(at, field.offset, fields);
            fields.push_back(field);
            at = field.offset + field.length;
        }
        AddCharacterFields(at, m_width, fields);
        return fields;
    }

    // Rule 5: more records (at least two) begin a value in the column than go on with one.
    bool BeginsField(uint32_t c) const { return m_begins[c] >= 2 && m_begins[c] > m_goesOn[c]; }

    void AddCharacterFields(uint32_t from, uint32_t to, std::vector<SpanField> &fields) const
    {
        uint32_t start = from;
        for (uint32_t c = from + 1; c < to; ++c) {
            if (BeginsField(c)) {
                fields.push_back({start, c - start, 'C', 0});
                start = c;
            }
        }
        if (to > start)
            fields.push_back({start, to - start, 'C', 0});
    }

    const SpanSample &m_sample;
    const SpanContext &m_context;
    uint32_t m_width;
    std::size_t m_count;
    std::vector<char> m_claimed;     // per column: 0, or the type letter of the field that holds it
    std::vector<std::size_t> m_blanks; // per column: the records that hold a blank there
    std::vector<std::size_t> m_begins; // ... that hold a value's first byte there (behind a blank)
    std::vector<std::size_t> m_goesOn; // ... that hold a byte of a value that began before
    std::vector<SpanField> m_typed;
};

// Merges the fields at the weakest boundaries until at most maxFields are left.
void MergeDownTo(std::vector<SpanField> &fields, std::size_t maxFields, const Splitter &splitter)
{
    std::vector<std::size_t> strengths;
    for (std::size_t i = 1; i < fields.size(); ++i)
        strengths.push_back(splitter.Strength(fields[i - 1], fields[i]));
    while (fields.size() > std::max<std::size_t>(maxFields, 1)) {
        const std::size_t weakest =
            static_cast<std::size_t>(std::min_element(strengths.begin(), strengths.end()) - strengths.begin());
        SpanField &left = fields[weakest];
        left.length += fields[weakest + 1].length;
        left.type = 'C';
        left.decimals = 0;
        fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(weakest) + 1);
        strengths.erase(strengths.begin() + static_cast<std::ptrdiff_t>(weakest));
    }
}

} // namespace

std::vector<SpanField> SplitSpan(const SpanSample &sample, std::optional<std::size_t> maxFields,
                                 const SpanContext &context)
{
    if (sample.Width() == 0)
        return {};
    if (sample.Count() < 2)
        return {SpanField{0, sample.Width(), 'C', 0}};
    Splitter splitter(sample, context);
    std::vector<SpanField> fields = splitter.Split();
    if (maxFields)
        MergeDownTo(fields, *maxFields, splitter);
    return fields;
}

} // namespace dbf
