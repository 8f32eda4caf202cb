// What the bytes of the records show about the fields of a lost span: the columns of records
// whose descriptors are lost (zeroed or unreadable), split into fields at the boundaries the
// records themselves show, each with the type its bytes show.
//
// The sample is a set of records cut to the span: every record holds `width` bytes, the
// columns 0 .. width-1 of the span. "Blank" is ' ' or NUL (fields are padded with blanks;
// some writers pad with NULs). The rules, in the order they claim columns:
//
//   0. Binary fields, where the table around the span tells that they may stand there
//      (SpanContext), from the left:
//      - a memo reference of Visual FoxPro (M, 4 columns), beside an FPT memo file: a 32-bit
//        little-endian block number in every record (0 for none), at least two of them,
//        below the memo file's block count, no two the same (each memo has blocks of its
//        own), each the start of a memo in the memo file;
//      - in a level-7 table, a double (O, 8 columns): in every record eight zero bytes (no
//        value) or a double in level 7's byte order of a magnitude that values have (from
//        2^-32 to 2^63, or 0), at least two of them, and bytes that no text holds (below 0x20
//        or above 0x7E) in some record; a timestamp (@) when every value is a moment from
//        1800 to 2199 (in level 7's order, or in plain big-endian order as some writers leave
//        it);
//      - in a level-7 table, an integer (I, 4 columns; an autoincrement field reads the same):
//        in every record four zero bytes (no value) or a first byte 0x80 or 0x7F, at least two
//        of them (level 7 flips the sign bit of its big-endian integers: the values of counts
//        and keys, below 2^24 in magnitude, begin so, and text never does).
//      Without these rules such bytes are text: a binary column is never a date, a logical
//      value or a number, whose bytes are digits, letters and blanks.
//   1. Date (D, 8 columns): every record holds there eight blanks, eight '0's or YYYYMMDD
//      (eight digits, month 01-12, day 01-31), at least two a date (one, in a sample of one),
//      and in no record do digits stand on both sides of the window (a date is not carved out
//      of a longer number).
//   2. Logical (L, 1 column): every record holds one of T F Y N t f y n ? or a blank there,
//      more than half of them a letter; where it holds a letter, the bytes beside it are
//      blanks, digits or such columns too (a letter beside text is a piece of it: "t_1.jpg").
//   2a. Memo reference in decimal (M, 10 columns), beside a memo file: every record holds ten
//      blanks (no memo) or digits right-aligned in the ten columns, at least two of them, and
//      the block numbers are below the memo file's block count, not 0, no two the same, each
//      the start of a memo in the memo file. Without a memo file such a column is a number.
//   3. Number (N): a column b where every record holds a digit or a blank, at least two a
//      digit, and where it holds a digit the byte behind (unless claimed) is a blank or a
//      letter: a digit or '.' goes on with the number, a mark makes it text ("8: Artifact"),
//      and so does one blank before more text ("65 098 07").
//      The number ends at b. It starts at the leftmost column a where a record's number (an
//      optional sign, digits with at most one '.') begins. Every record holds there blanks
//      and then its number ending at b, or only blanks. And the numbers are right-aligned:
//      of several lengths, or with two blanks in front in every record (one behind a claimed
//      field), not one as between two words ("File Cabinet 2"); left-aligned digits are text,
//      and so are digits with a leading zero ("050712" is a code, "0.50" a number).
//      Its decimal count is the most digits any record holds after its '.'.
//   4. Columns that are blank in every record and stand right before a number are its leading
//      blanks (a right-aligned number's field is wider than most of its values), up to a
//      field of 255 bytes.
//   5. Character (C): what is left is split in front of a column where the values of
//      left-aligned fields show their first bytes behind the blank tail of the field before:
//      where more records begin a value (a byte other than a blank behind two blanks) than
//      go on with one (behind a byte, or behind a single blank between two words), at least
//      two. A field filled in few records still begins
//      its values at its first column; the words of a text begin anywhere, and a value of two
//      words ("el vendrell") goes on across its blank.
//
// Where the lost descriptors are counted (the terminator and the surviving descriptors say how
// many places were lost), the span gets at most that many fields: the weakest boundaries go
// first (a character boundary by how many more records begin a value there than go on with
// one, then the boundaries of typed fields), and fields merged across a type become character fields. With fewer than two
// records the span stays one character field: one record shows every word as a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dbf {

// The records of a sample cut to the columns of a span.
class SpanSample {
public:
    explicit SpanSample(uint32_t width) : m_width(width) {}

    uint32_t Width() const { return m_width; }
    std::size_t Count() const { return m_width == 0 ? 0 : m_bytes.size() / m_width; }
    const uint8_t *Record(std::size_t i) const { return m_bytes.data() + i * m_width; }
    uint8_t At(std::size_t record, uint32_t column) const { return m_bytes[record * m_width + column]; }

    // Appends one record of Width() bytes.
    void Add(const uint8_t *record) { m_bytes.insert(m_bytes.end(), record, record + m_width); }

private:
    uint32_t m_width;
    std::vector<uint8_t> m_bytes;
};

// One field of a split span: its columns [offset, offset + length), its type letter (C, N, D,
// L; M for a memo reference; I, O, @ for level 7's binary numbers) and, for a number, its
// decimal count.
struct SpanField {
    uint32_t offset = 0;
    uint32_t length = 0;
    char type = 'C';
    uint8_t decimals = 0;
    bool operator==(const SpanField &) const = default;
};

// The memo file beside the table, as far as the memo references of a span are judged by it.
struct MemoBlocks {
    uint64_t count = 0;            // blocks the file holds, its header block 0 included
    bool binaryReferences = false; // an FPT file: Visual FoxPro's 4-byte references may stand
    std::function<bool(uint32_t)> startsMemo; // block b holds the start of a memo
};

// What the table around the span tells about the fields it may hold (rules 0 and 2a).
struct SpanContext {
    bool level7 = false;             // a dBASE level-7 table: its binary numbers may stand
    std::optional<MemoBlocks> memo;  // the memo file beside the table, when it is read
};

// The fields of the span, in column order, covering every column once. maxFields: how many
// descriptors the span lost, where that is known (at least 1).
std::vector<SpanField> SplitSpan(const SpanSample &sample, std::optional<std::size_t> maxFields = std::nullopt,
                                 const SpanContext &context = {});

} // namespace dbf
