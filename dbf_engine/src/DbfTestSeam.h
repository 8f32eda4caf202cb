// A test seam in the record count.
//
// The file layer reads unreadable pieces as zeros and never throws from a read, so nothing a
// test can do to a file makes the count fail. Tests arm this hook, called before each record
// is read with the number of records counted so far, and throw from it. While nothing is
// armed it costs one relaxed atomic load per record.
#pragma once

#include <cstdint>
#include <functional>

namespace dbf {

class DbfTestSeam {
public:
    static void SetBeforeRecordHook(std::function<void(uint32_t recordsCounted)> hook);
    static void Reset();

    // For the count: runs the hook when one is armed.
    static void BeforeRecord(uint32_t recordsCounted);
};

} // namespace dbf
