// Helpers of the DAO layer's tests: a temporary folder that TMPDIR points at while a test runs,
// the DAO error a statement raises, and a direct look into a work database's SQLite file.
#pragma once

#include "Dao.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace daotest {

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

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

// Every entry of a folder (names only), sorted.
inline std::vector<std::string> FolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A test whose work folders go into a TempDir of its own (TMPDIR points there) and that
// ends DAO after itself, so no state leaks into the next test.
class DaoTest : public ::testing::Test {
protected:
    DaoTest() : m_tmpdir("TMPDIR", m_temp.Path()) {}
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
    testsupport::TempDir m_temp;
    ScopedEnv m_tmpdir;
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
