/*
 * Runs the Python dbfread script on a table through a shell pipe and turns its line-based output
 * into an OracleTable. Each text item in the output is hex-encoded, with "-" for an absent one,
 * and FromHex turns it back into bytes. FIELD lines add to the field list and a COUNT line marks
 * the table as available. A REC line opens a record in the live or deleted list, and the V lines
 * after it add values to that record.
 */
#include "DbfOracle.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace dbftest {
namespace {

// Reads the hex digits in pairs, so "4E41" gives "NA". A trailing odd digit is dropped, and "-"
// gives an empty string.
std::string FromHex(const std::string &hex)
{
    std::string out;
    if (hex == "-")
        return out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string RunScript(const std::string &tablePath)
{
    // The path goes inside single quotes, and stderr is thrown away so that only the script's
    // stdout is parsed.
    const std::string command = "/usr/bin/python3 '" SUITE_SOURCE_DIR "/tests/dbf_engine/dbf_oracle.py' '" + tablePath + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // If the pipe cannot be opened, the output is empty and the caller's table stays unavailable.
    if (!pipe)
        return {};
    std::string output;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
        output.append(chunk, got);
    return output;
}

} // namespace

OracleTable ReadWithDbfread(const std::string &tablePath)
{
    OracleTable table;
    std::istringstream lines(RunScript(tablePath));
    std::string line;
    // Points at the list chosen by the last REC line; V lines that come before any REC are
    // ignored.
    std::vector<std::vector<OracleValue>> *records = nullptr;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "FIELD") {
            std::string name, type;
            OracleField field;
            words >> name >> type >> field.length;
            field.name = FromHex(name);
            // An empty type becomes NUL; otherwise the type is the first decoded byte.
            field.type = FromHex(type).empty() ? '\0' : FromHex(type)[0];
            table.fields.push_back(field);
        } else if (tag == "COUNT") {
            // Only a COUNT line sets available, so a script that failed or printed nothing leaves
            // it false.
            table.available = true;
        } else if (tag == "REC") {
            std::string flag;
            words >> flag;
            records = flag == "L" ? &table.live : &table.deleted;
            records->emplace_back();
        } else if (tag == "V" && records) {
            OracleValue value;
            std::string raw, parsed;
            words >> value.kind >> raw >> parsed;
            value.raw = FromHex(raw);
            value.value = FromHex(parsed);
            records->back().push_back(value);
        }
    }
    return table;
}

} // namespace dbftest
