// Helpers of the DAO layer's tests: a test whose temporary folder TMPDIR names, the DAO error a
// statement raises, and a direct look into a work database's SQLite file.
#pragma once

#include "Dao.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace daotest {

using testsupport::FolderEntries;
using testsupport::ScopedEnv;

// The error number a call raises as CDaoException; 0 when it raises nothing. Anything else
// that it throws fails the test.
inline int32_t DaoErrorOf(const std::function<void()> &call, std::string *text = nullptr)
{
    try {
        call();
    } catch (const mdb::CDaoException &error) {
        if (text)
            *text = error.ErrorText();
        return error.m_errorCode;
    }
    return 0;
}

// A test whose work folders go into a folder of its own (TMPDIR names it) and that ends DAO
// after itself, so no state leaks into the next test.
class DaoTest : public ::testing::Test {
protected:
    ~DaoTest() override { mdb::AfxDaoTerm(); }

    const std::string &TempPath() const { return m_temp.Path(); }

    // A new database in the test's work folder, with the general locale.
    std::string NewDatabase(mdb::CDaoDatabase &db)
    {
        const std::string path = m_work.NewDatabasePath();
        db.Create(path, mdb::dbLangGeneral, 0);
        return path;
    }

    mdb::CWorkFolder &Work() { return m_work; }

private:
    testsupport::ScopedTmpDir m_temp;
    mdb::CWorkFolder m_work;
};

// Rows of a query run directly on a SQLite file, each column as text ("NULL" for NULL).
inline std::vector<std::vector<std::string>> QueryFile(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path;
        return rows;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto *text = sqlite3_column_text(statement, i);
                row.push_back(text ? std::string(reinterpret_cast<const char *>(text),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
                                   : "NULL");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

} // namespace daotest
