// Reads a table through the DBF program's own reader (TDBase of HVN) after an analysis: the
// recovered descriptors and record area handed over as the program's callback hands them,
// the table and its memo file opened as the program opens them, and every cell's text as the
// record report shows it (plain fields repaired by RepairFieldValue, memo fields through
// ReadMemoText into a 255-byte buffer, each up to its first NUL, decoded by the code page).
#pragma once

#include "DbfTestUtil.h"

#include <string>
#include <vector>

namespace dbftest {

struct Analysis {
    int result = 0;
    std::vector<std::vector<uint8_t>> descriptors;
    std::vector<RecordArea> areas;
    std::vector<testsupport::CallbackEvent> events;
};

Analysis AnalyzeFile(const std::string &path, uint32_t options = DBFOPT_DEFAULT);

struct ShownRecord {
    char flag = ' ';                // the deletion byte, ' ' behind the end of the file
    std::vector<std::string> raw;   // the field bytes as they stand in the file
    std::vector<std::string> shown; // the text the program shows, UTF-8
};

std::vector<ShownRecord> ReadAsTheProgram(const std::string &tablePath, const Analysis &analysis,
                                          uint32_t options = DBFOPT_DEFAULT);

// Single-byte text of a table without a code-page mark as the program shows it: Windows-1252
// (written out here, apart from the program's decoder), in UTF-8. The five bytes the code
// page leaves undefined stand for the character of the same number.
std::string Windows1252ToUtf8(const std::string &bytes);

} // namespace dbftest
