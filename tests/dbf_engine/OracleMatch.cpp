#include "OracleMatch.h"

#include "DbfHeader.h"
#include "MemoFileChoice.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace dbftest {
namespace {

std::string TrimRight(std::string text, const char *characters = " ")
{
    text.erase(text.find_last_not_of(characters) + 1);
    return text;
}

std::string Trim(const std::string &text)
{
    const std::string right = TrimRight(text);
    return right.substr(std::min(right.size(), right.find_first_not_of(' ')));
}

bool IsBlank(const std::string &text) { return Trim(text).empty(); }

// The text the program shows for a memo dbfread reads: cut as a 255-byte buffer cuts it,
// then up to the first NUL.
std::string ShownMemo(const std::string &memo)
{
    // Cut in place: GCC 12 at -O2 warns falsely of a copy out of bounds in substr() + a literal.
    std::string cut = memo;
    if (cut.size() > 255) {
        cut.resize(241);
        cut += "(Truncated...)";
    }
    if (const std::size_t nul = cut.find('\0'); nul != std::string::npos)
        cut.resize(nul);
    return cut;
}

// dbfread 2.0.7 reads a dBASE IV memo block (any DBT beside a table whose version is not
// 0x83) as the stated length of bytes after the 8-byte head, although that length counts the
// head, and cuts the result at 0x1F: it brings up to 8 bytes from behind the memo's end. In
// dbase_8b.dbt those are the leftovers of longer texts rewritten in place ("Fifth memo" +
// "o\n"). The engine takes the stated length; dbfread's value must be the shown text and at
// most 8 bytes more.
bool IsDbase4OverRead(const std::string &memo, const std::string &shown)
{
    for (std::size_t extra = 0; extra <= 8 && extra <= memo.size(); ++extra) {
        if (Windows1252ToUtf8(memo.substr(0, memo.size() - extra)) == shown)
            return true;
    }
    return false;
}

bool MatchesDbfreadValue(char type, const OracleValue &truth, const std::string &shown, bool dbase4Memo, std::string &why)
{
    const std::string &kind = truth.kind;
    why = "dbfread " + kind + " [" + truth.value + "], shown [" + shown + "]";
    if (std::strchr("MGPV", type) != nullptr) {
        if (kind == "null")
            return shown.empty();
        if (kind == "picture")
            return shown == "Picture";
        if (kind == "object")
            return shown == "Object";
        return shown == Windows1252ToUtf8(ShownMemo(truth.value)) || (dbase4Memo && IsDbase4OverRead(truth.value, shown));
    }
    switch (type) {
    case 'C':
        // dbfread drops trailing blanks and NULs; the program shows the text up to a NUL,
        // decoded from Windows-1252 (the corpus tables name no other code page).
        return kind == "str" &&
               TrimRight(shown) == Windows1252ToUtf8(TrimRight(truth.value, std::string(" \0", 2).c_str()));
    case 'D':
        return kind == "null" ? IsBlank(shown) : kind == "date" && shown == truth.value;
    case 'L':
        if (kind == "null")
            return shown == "?" || shown == " ";
        return kind == "bool" && !shown.empty() &&
               (truth.value == "T" ? std::strchr("TtYy", shown[0]) : std::strchr("FfNn", shown[0])) != nullptr;
    case 'N':
    case 'F':
        if (kind == "null")
            return IsBlank(shown);
        if (kind == "int")
            return std::strtold(shown.c_str(), nullptr) == std::strtold(truth.value.c_str(), nullptr);
        if (kind == "float")
            return std::strtod(shown.c_str(), nullptr) == std::strtod(truth.value.c_str(), nullptr);
        return false;
    default:
        // Binary types (I, Y, T, B, 0): their bytes compare above; the values they show are
        // compared with dbfread by the program's own reader tests.
        return true;
    }
}

dbf::DbfHeader Header(const std::vector<uint8_t> &table)
{
    dbf::DbfHeader header{};
    std::copy_n(table.begin(), std::min(table.size(), header.size()), header.begin());
    return header;
}

} // namespace

bool MatchesDbfread(char type, const OracleValue &truth, const std::string &shown, bool dbase4Memo, std::string &why)
{
    return MatchesDbfreadValue(type, truth, shown, dbase4Memo, why);
}

bool HasDbase4Memo(const std::string &tablePath, const std::vector<uint8_t> &table)
{
    std::string extension = std::filesystem::path(dbf::MemoPathFor(tablePath, Header(table))).extension().string();
    for (char &c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".DBT" && !table.empty() && table[0] != 0x83;
}

std::vector<std::string> DifferencesFromDbfread(const OracleTable &truth, const std::vector<ShownRecord> &records,
                                                const std::vector<int> &oracleField, const std::vector<bool> &rawOnly,
                                                bool dbase4Memo)
{
    std::vector<std::string> differences;
    std::vector<const ShownRecord *> live, deleted;
    for (const ShownRecord &r : records)
        (r.flag == '*' ? deleted : live).push_back(&r);
    if (live.size() != truth.live.size() || deleted.size() != truth.deleted.size()) {
        differences.push_back(std::to_string(live.size()) + " live and " + std::to_string(deleted.size()) +
                              " deleted records shown, dbfread reads " + std::to_string(truth.live.size()) + " and " +
                              std::to_string(truth.deleted.size()));
        return differences;
    }
    const auto compare = [&](const std::vector<const ShownRecord *> &shown,
                             const std::vector<std::vector<OracleValue>> &expected, const char *what) {
        for (std::size_t r = 0; r < shown.size(); ++r) {
            for (std::size_t f = 0; f < oracleField.size() && f < shown[r]->shown.size(); ++f) {
                if (oracleField[f] < 0)
                    continue;
                const auto of = static_cast<std::size_t>(oracleField[f]);
                const OracleValue &value = expected[r][of];
                const std::string where = std::string(what) + " record " + std::to_string(r) + " " + truth.fields[of].name;
                std::string why;
                if (shown[r]->raw[f] != value.raw)
                    differences.push_back(where + ": other bytes");
                else if (!rawOnly[f] && !MatchesDbfreadValue(truth.fields[of].type, value, shown[r]->shown[f], dbase4Memo, why))
                    differences.push_back(where + ": " + why);
            }
        }
    };
    compare(live, truth.live, "live");
    compare(deleted, truth.deleted, "deleted");
    return differences;
}

} // namespace dbftest
