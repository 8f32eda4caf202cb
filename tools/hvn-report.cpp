// hvn-report: analyses one DBF table with libHVN.so and prints the recovered structure.
//
//   hvn-report [-o OPTIONS] FILE.dbf
//   hvn-report -h | --help
//
// Log lines and errors go to standard error, each stream in whole lines (ReportStreams.h).
// Standard output lists one line per recovered field descriptor
// ("name<TAB>type<TAB>length<TAB>decimals") and a last line
// "records<TAB>first-record-offset<TAB>count".
// OPTIONS is the DBF option word (default 0xFF001F).
// The exit status is 0 when at least one field was recovered, 1 otherwise (a last line on
// standard error then says that the repair failed), 2 for bad usage.
#include "ReportCommandLine.h"
#include "ReportStreams.h"
#include "hvn.h"

#include <cstring>
#include <string>

namespace {

const report::ToolUsage kUsage = {
    "FILE.dbf",
    "Analyses one DBF table and prints its recovered fields and record area.",
    "the DBF option word (default 0xFF001F)",
    "Exit status: 0 when at least one field was recovered, 1 when none was, 2 for bad usage.",
};

int32_t OnCallback(int32_t code, const void *data, uintptr_t)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    const char *text = static_cast<const char *>(data);
    switch (code) {
    case CB_LOG_LINE: report::WriteLogLine(report::EngineLogText(text)); break;
    case CB_DBF_ERROR: report::WriteLogLine(std::string("ERROR: ") + text); break;
    case CB_MESSAGE_BOX: report::WriteLogLine(std::string("MESSAGE: ") + text); break;
    case CB_FIELD_DESCRIPTOR: {
        char name[12] = {};
        std::memcpy(name, bytes, 11);
        report::WriteReportLine(std::string(name) + '\t' + static_cast<char>(bytes[11]) + '\t' +
                                std::to_string(bytes[16]) + '\t' + std::to_string(bytes[17]));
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
