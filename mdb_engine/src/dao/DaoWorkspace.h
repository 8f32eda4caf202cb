// CDaoWorkspace: a session of the DAO engine, in which databases are created and opened.
//
// Opening a workspace starts DAO when it does not run (DaoEngine.h), so the workspace runs with
// the engine version of that start. A CDaoDatabase made without a workspace opens one of its
// own and closes it with itself, as the class library does; a caller needs a workspace of its
// own only to close several databases at once.
#pragma once

#include <string>
#include <vector>

namespace mdb {

class CDaoDatabase;

class CDaoWorkspace {
public:
    CDaoWorkspace() = default;
    ~CDaoWorkspace();
    CDaoWorkspace(const CDaoWorkspace &) = delete;
    CDaoWorkspace &operator=(const CDaoWorkspace &) = delete;

    // Opens the workspace (a no-op when it is open).
    void Open();
    // Closes every database opened in it, then itself. Never throws.
    void Close() noexcept;
    bool IsOpen() const { return m_open; }

    // 35 or 36 while open, else 0.
    int GetEngineVersion() const { return m_engineVersion; }
    // DAO's version text: "3.5" or "3.6" while open, else "".
    std::string GetVersion() const;

private:
    friend class CDaoDatabase;

    bool m_open = false;
    int m_engineVersion = 0;
    std::vector<CDaoDatabase *> m_databases; // open in this workspace
};

} // namespace mdb
