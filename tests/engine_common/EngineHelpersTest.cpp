// The helpers both engines carry: number parsing, extensions, error messages, file-name case.
#include "EngineHelpers.h"

#include <gtest/gtest.h>

using namespace engine;

// Each case checks both the return and the value written.
TEST(ParseULong, CasesOfTheThirtyTwoBitConversion)
{
    struct Case {
        const char *text;
        int base;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {"12abc", 10, true, 12},
        {"abc", 10, false, 0},
        {"", 10, false, 0},
        {"   42", 10, true, 42},
        {"+7", 10, true, 7},
        {"-1", 10, true, 4294967295u},
        {"4294967295", 10, true, 4294967295u},
        {"4294967296", 10, false, 4294967295u},
        {"99999999999999999999999", 10, false, 4294967295u},
        {"0x1F", 0, true, 31},
        {"017", 0, true, 15},
        {"ff", 16, true, 255},
        {"- 5", 10, false, 0},
        {"--5", 10, false, 0},
    };
    for (const Case &c : cases) {
        // The seed 12345 shows that every call overwrites the value: 0 when no digits are read,
        // and 4294967295 on overflow, even when it fails.
        uint32_t value = 12345;
        // Trailing text after digits is accepted ("12abc" gives 12), and "-1" wraps to 4294967295.
        // Base 0 reads "0x1F" as hex (31) and "017" as octal (15).
        EXPECT_EQ(ParseULong(c.text, value, c.base), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Extensions, StripAndReplace)
{
    // '/' and ':' end the search for the dot, but '\\' does not, so "a\\b.c\\d" loses ".c\\d". A
    // name that is only an extension becomes empty.
    const std::pair<const char *, const char *> strip[] = {
        {"table.dbf", "table"},   {"name.", "name"},           {".mdb", ""},
        {"/data.dir/file", "/data.dir/file"}, {"/a/b/db.mdb", "/a/b/db"}, {"C:name.mdb", "C:name"},
        {"a\\b.c\\d", "a\\b"},    {"noext", "noext"},          {"", ""},
    };
    for (const auto &[path, expected] : strip)
        EXPECT_EQ(StripExtension(path), expected) << path;
    // An existing extension is replaced ("mdb" becomes "MDB"). The dot in a directory name is not
    // taken as one, so ".DBT" is appended.
    EXPECT_EQ(ReplaceExtension("/a/db.mdb", ".MDB"), "/a/db.MDB");
    EXPECT_EQ(ReplaceExtension("/a.b/table", ".DBT"), "/a.b/table.DBT");
}

TEST(FormatErrorMessage, InsertsTheExceptionText)
{
    // Entry 10 has a %1 slot for the exception text, and entry 12 has none.
    constexpr StringEntry entries[] = {{10, "Error 1: Cannot open the file to be repaired. %1"}, {12, "No text here."}};
    const CStringTable table{entries};
    const CFileException error(CFileException::fileNotFound, 2, "/x/db.mdb");
    // %1 is replaced by the exception's own ErrorText.
    EXPECT_EQ(FormatErrorMessage(table, 10, error),
              "Error 1: Cannot open the file to be repaired. " + error.ErrorText());
    // Text without %1 comes back unchanged, and an id missing from the table gives an empty
    // string.
    EXPECT_EQ(FormatErrorMessage(table, 12, error), "No text here.");
    EXPECT_EQ(FormatErrorMessage(table, 99, error), "");
    // FormatText fills printf-style conversions, so %lu with 42 gives "Add 42 records.".
    EXPECT_EQ(FormatText("Add %lu records.", 42ul), "Add 42 records.");
}
