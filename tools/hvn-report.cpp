// hvn-report: analyses one DBF table with libHVN.so and prints the recovered structure.
//
//   hvn-report [-o OPTIONS] FILE.dbf
//   hvn-report -h | --help
//   hvn-report --version
//
// Log lines and errors go to standard error, each stream in whole lines (ReportStreams.h).
// Standard output lists one line per recovered field descriptor
// ("name<TAB>type<TAB>length<TAB>decimals") and a last line
// "records<TAB>first-record-offset<TAB>count". A field's name and type are the descriptor's
// bytes: control characters and bytes that are not UTF-8 (a name in a single-byte code page)
// are written as escapes, \xHH and the like, and a backslash as \\ (ReportStreams.h).
// OPTIONS is the DBF option word (default 0xFF001F; ReportCommandLine.h).
// The exit status is 0 when at least one field was recovered, 1 otherwise (a last line on
// standard error then says that the repair failed), 2 for bad usage.
#include "ReportCommandLine.h"
#include "ReportStreams.h"
#include "hvn.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The DBF option word of hvn.h.
const report::OptionBit kOptionBits[] = {
    REPORT_OPTION_BIT(DBFOPT_RECOVER_DELETED, DBFOPT_RECOVER_DELETED, "recover deleted records (stored, not used)"),
    REPORT_OPTION_BIT(DBFOPT_REPAIR_DATE, DBFOPT_REPAIR_DATE, "repair incorrect date fields"),
    REPORT_OPTION_BIT(DBFOPT_SPLIT_TABLE, DBFOPT_SPLIT_TABLE, "split the table (stored, not used)"),
    REPORT_OPTION_BIT(DBFOPT_READ_MEMO, DBFOPT_READ_MEMO, "read the memo file (.dbt, .fpt)"),
    REPORT_OPTION_BIT(DBFOPT_IGNORE_ZERO_MEMO, DBFOPT_IGNORE_ZERO_MEMO, "with it: skip a memo file of zeros only"),
    REPORT_OPTION_BIT(0xFFul << DBFOPT_VERSION_SHIFT, DBFOPT_VERSION_SHIFT, "DBF version, 0 Auto Detect to 8 Visual FoxPro"),
    REPORT_OPTION_BIT(0xFFFFul << DBFOPT_MAX_FIELDS_SHIFT, DBFOPT_MAX_FIELDS_SHIFT, "maximum field count, 0 for 255"),
};

const report::ToolUsage kUsage = {
    "FILE.dbf",
    "Analyses one DBF table and prints its recovered fields and record area.",
    "the DBF option word (default 0xFF001F)",
    kOptionBits,
    "Exit status: 0 when at least one field was recovered, 1 when none was, 2 for bad usage.",
};

int32_t OnCallback(int32_t code, const void *data, uintptr_t)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    const char *text = static_cast<const char *>(data);
    switch (code) {
    case CB_LOG_LINE: report::WriteLogLine(report::EngineLogText(text)); break;
    case CB_DBF_ERROR: report::WriteLogLine(report::Joined({"ERROR: ", report::Shown(text)})); break;
    case CB_MESSAGE_BOX: report::WriteLogLine(report::Joined({"MESSAGE: ", report::Shown(text)})); break;
    case CB_FIELD_DESCRIPTOR: {
        char name[12] = {};
        std::memcpy(name, bytes, 11);
        const char type = static_cast<char>(bytes[11]);
        report::WriteReportLine(report::Joined({report::ShownCell(name), "\t", report::ShownCell(std::string_view(&type, 1)),
                                                "\t", std::to_string(bytes[16]), "\t", std::to_string(bytes[17])}));
        break;
    }
    case CB_RECORD_AREA: {
        uint64_t offset = 0;
        uint32_t count = 0;
        for (int i = 7; i >= 0; --i)
            offset = (offset << 8) | bytes[i];
        for (int i = 11; i >= 8; --i)
            count = (count << 8) | bytes[i];
        report::WriteReportLine("records\t" + std::to_string(offset) + '\t' + std::to_string(count));
        break;
    }
    default: break;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const report::CommandLine line = report::ReadCommandLine(argc, argv, kUsage, DBFOPT_DEFAULT);
    if (line.endStatus)
        return *line.endStatus;
    EngineArgumentBlock block{};
    block.sourcePath = reinterpret_cast<uintptr_t>(line.sourcePath);
    block.options = line.options;
    block.targetPath = reinterpret_cast<uintptr_t>("");
    block.callback = reinterpret_cast<uintptr_t>(&OnCallback);
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    if (AnalyzeTable(&block))
        return 0;
    report::WriteFailureLine(line.sourcePath);
    return 1;
}
