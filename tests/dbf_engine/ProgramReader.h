// Reads a table the way the DBF program does after an analysis: the records of the reported
// area, each plain field through RepairFieldValue and each memo field through ReadMemoText
// into a 255-byte buffer, every value shown up to its first NUL.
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
    char flag = ' ';
    std::vector<std::string> raw;   // the field bytes as they stand in the file
    std::vector<std::string> shown; // the text the program shows
};

std::vector<ShownRecord> ReadAsTheProgram(const std::string &tablePath, const Analysis &analysis,
                                          uint32_t options = DBFOPT_DEFAULT);

} // namespace dbftest
