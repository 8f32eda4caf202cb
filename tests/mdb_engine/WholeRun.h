// Whole runs of RepairDatabase over a file of given bytes, for the tests of the driver and of
// the bounds a run keeps: every callback recorded, a hook that may act at any of them (throw,
// look at the temporary folder), and the checks every run must pass (nothing left in the
// temporary folder, the source unchanged).
#pragma once

#include "CallbackRecorder.h"
#include "PassesTestReader.h"
#include "TempDir.h"
#include "mrv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace passtest {

// Callback of a whole run: records everything; can throw once at a chosen progress value, and
// calls onEvent (when set) after recording each callback but the cancel queries.
struct RunCallback {
    testsupport::CallbackRecorder recorder;
    int throwAtProgress = -1;
    std::function<void()> thrower;
    std::function<void(int32_t code, const char *text)> onEvent;

    static int32_t Callback(int32_t code, const void *data, uintptr_t userData)
    {
        auto *self = reinterpret_cast<RunCallback *>(userData);
        const int32_t answer = testsupport::CallbackRecorder::Callback(code, data, self->recorder.UserData());
        if (code == CB_PROGRESS && *static_cast<const uint8_t *>(data) == self->throwAtProgress) {
            self->throwAtProgress = -1;
            self->thrower();
        }
        if (self->onEvent && code != CB_QUERY_CANCEL && code != CB_PROGRESS)
            self->onEvent(code, static_cast<const char *>(data));
        return answer;
    }
};

// Runs the export on a file of the given bytes, TMPDIR pointing at a folder of the test that
// must be empty afterwards.
struct WholeRun {
    static constexpr uint32_t kAllOptions = 0x1F;

    testsupport::TempDir dir;
    testsupport::ScopedTmpDir tmp;
    RunCallback callback;
    std::string path;
    int result = -1;

    int Run(const std::vector<uint8_t> &bytes, uint32_t options = kAllOptions)
    {
        path = dir.Write("source.mdb", bytes);
        EngineArgumentBlock block{};
        block.sourcePath = reinterpret_cast<uintptr_t>(path.c_str());
        block.options = options;
        block.callback = reinterpret_cast<uintptr_t>(&RunCallback::Callback);
        block.userData = reinterpret_cast<uintptr_t>(&callback);
        EngineMaskBlock(&block, MRV_BLOCK_MASK);
        result = RepairDatabase(&block);
        EXPECT_EQ(tmp.Leftovers(), "") << "work files left behind";
        EXPECT_EQ(testsupport::ReadWholeFile(path), bytes) << "the source changed";
        return result;
    }
    std::vector<ReportedTable> Tables() const { return ReportedTables(callback.recorder); }
    const ReportedTable *Table(const std::string &name) const
    {
        static thread_local std::vector<ReportedTable> tables;
        tables = Tables();
        for (const ReportedTable &table : tables)
            if (table.name == name)
                return &table;
        return nullptr;
    }
};

// The rows of a reported table, one vector per row (cells in column order).
inline std::vector<std::vector<std::string>> RowsOf(const ReportedTable &table)
{
    std::vector<std::vector<std::string>> rows;
    if (table.titles.empty())
        return rows;
    for (std::size_t i = 0; i + table.titles.size() <= table.cells.size(); i += table.titles.size())
        rows.emplace_back(table.cells.begin() + static_cast<std::ptrdiff_t>(i),
                          table.cells.begin() + static_cast<std::ptrdiff_t>(i + table.titles.size()));
    return rows;
}

} // namespace passtest
