// The corpus tests' oracle: what mdbtools reads from a healthy Access database, and the normal
// forms in which its values and the engine's report cells are compared.
//
// The tools run as programs (no shell): `mdb-tables -1 FILE` lists the user tables,
// `mdb-schema FILE` gives each column's name and type, and `mdb-json -D F -T F FILE TABLE` the
// rows, one JSON object a line (a Null is an absent key), with F = "%m/%d/%Y %H:%M:%S" so that
// every year keeps its four digits (mdb-json's own form, "%m/%d/%y", folds 1899, 1999 and 4099
// into "99").
//
// Normal forms, the same text on both sides when the values agree:
//   kind      mdb-json                   engine cell ("C" locale)      normal form
//   Text      the text                   the text                      the text; the five bytes
//                                                                      Windows-1252 leaves undefined
//                                                                      (U+0081 ...) as "?", as
//                                                                      mdbtools writes them
//   Number    the number                 the number                    12 significant digits
//                                                                      (Single: 6)
//   Boolean   1 / 0                      -1 / 0                        "1" / "0"
//   DateTime  MM/DD/YYYY HH:MM:SS        MM/DD/YYYY and/or HH:MM:SS    MM/DD/YYYY HH:MM:SS (a time
//                                                                      alone is on 12/30/1899); every
//                                                                      moment before 12/30/1899 is
//                                                                      "01/00/1900 00:00:00", the
//                                                                      form mdb-json gives them all
//   Binary    {"$binary": base64}        the bytes as UTF-16 text      the bytes two a character up
//                                                                      to the first zero character
//   OLE       {"$binary": ...}           "OLE Data"                    "OLE Data"
//   GUID      the braced text, as bytes  {XXXXXXXX-XXXX-...}           upper case without hyphens
//                                                                      (mdbtools 1.0 drops one)
//   Null      absent                     ""                            ""
// A Text column whose values mdbtools gives as binary is not compared: "" on both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mdbtools {

// --- Running the tools ---------------------------------------------------------------------

bool HaveMdbTools();
// The standard output of a program run with these arguments; nullopt when it cannot be run
// or does not exit with 0. Its standard error is discarded.
std::optional<std::string> RunTool(const std::vector<std::string> &argv);
// The lines of a text that are not empty.
std::vector<std::string> Lines(const std::string &text);

// --- mdb-json's lines ----------------------------------------------------------------------

struct JsonValue {
    enum Kind { kNull, kString, kNumber, kBool, kBinary } kind = kNull;
    std::string text; // the string, the number as written, "1"/"0", the base64 of a binary
};
using JsonRow = std::map<std::string, JsonValue>;

// One flat JSON object; nullopt when the line is not one.
std::optional<JsonRow> ParseJsonRow(const std::string &line);
std::vector<uint8_t> Base64Decode(const std::string &text);

// --- Normal forms --------------------------------------------------------------------------

enum class ColumnKind { kText, kNumber, kSingle, kBoolean, kDate, kBinary, kOle, kGuid, kSkipped };

// The kind of a column from its mdb-schema type ("Text (50)", "Long Integer", "DateTime" ...).
ColumnKind KindOfSchemaType(const std::string &type);

std::string NormalOracle(const JsonValue &value, ColumnKind kind);
std::string NormalEngine(const std::string &cell, ColumnKind kind);
// The date form above of a date text ("MM/DD/YYYY", "HH:MM:SS" or both); "?" and the text
// when it is no date.
std::string NormalDate(const std::string &text);

// --- The oracle's view of one file ---------------------------------------------------------

using Row = std::vector<std::string>;

struct OracleColumn {
    std::string name;
    std::string type; // as mdb-schema writes it
    ColumnKind kind = ColumnKind::kText;
};

struct OracleTable {
    std::string name;
    std::vector<OracleColumn> columns;
    std::vector<Row> rows; // normal forms, in column order and in mdb-json's row order
    std::size_t ComparedCells() const;
};

// Columns of every table, from mdb-schema's CREATE TABLE statements.
std::map<std::string, std::vector<OracleColumn>> ReadSchema(const std::string &file);
// The user tables, as mdb-tables lists them.
std::vector<std::string> UserTables(const std::string &file);
// One table with its rows; nullopt when mdb-json cannot export it.
std::optional<OracleTable> ReadTable(const std::string &file, const std::string &table,
                                     const std::vector<OracleColumn> &columns);
// Every user table with its rows.
std::vector<OracleTable> ReadOracle(const std::string &file);
// The rows of MSysRelationships as the engine reports relations: name, primary table, primary
// field, foreign table, foreign field.
std::multiset<std::vector<std::string>> ReadOracleRelations(const std::string &file);

// The oracle rows that no engine row equals, and the engine rows left over.
std::pair<std::vector<Row>, std::vector<Row>> RowDifference(const std::vector<Row> &oracle,
                                                            const std::vector<Row> &engine);

// Every Access file of the corpus (its jet3 and jet4 folders), sorted.
std::vector<std::string> CorpusDatabases();
// 3 for a file of the corpus' jet3 folder, else 4.
int JetVersionOfCorpusFile(const std::string &path);

} // namespace mdbtools
