#include "WorkFolder.h"

#include "Exceptions.h"
#include "RunFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace mdb {

namespace {

struct LiveFolder {
    std::string path;
    pid_t owner; // the process that made it; a forked child inherits the list, not the folders
};

// The folders that still exist; at exit each one this process made is removed.
struct LiveFolders {
    std::vector<LiveFolder> folders;

    ~LiveFolders()
    {
        const pid_t self = ::getpid();
        for (const LiveFolder &folder : folders) {
            if (folder.owner != self)
                continue;
            engine::RemoveRunFolder(folder.path);
        }
    }
};

LiveFolders &Live()
{
    static LiveFolders folders;
    return folders;
}

// A database's own name ("") and the side files SQLite may make beside it.
constexpr const char *kSideFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

bool Exists(const std::string &path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

} // namespace

std::string CWorkFolder::TempFolder() { return engine::TempFolder(); }

CWorkFolder::CWorkFolder() : m_owner(::getpid())
{
    std::string pattern;
    m_path = engine::MakeRunFolder(TempFolder(), pattern);
    if (m_path.empty())
        throw engine::CFileException::FromErrno(errno, pattern);
    try {
        Live().folders.push_back({m_path, m_owner});
    } catch (...) {
        ::rmdir(m_path.c_str()); // no object is made, so no destructor would remove it
        throw;
    }
}

CWorkFolder::~CWorkFolder()
{
    if (::getpid() != m_owner)
        return;
    RemoveGivenNames();
    if (::rmdir(m_path.c_str()) != 0 && errno != ENOENT)
        engine::RemoveRunFolder(m_path); // something else is in it
    auto &folders = Live().folders;
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [this](const LiveFolder &folder) { return folder.path == m_path; }),
                  folders.end());
}

void CWorkFolder::RemoveGivenNames() const noexcept
{
    // The run may end for want of memory, so the names are made in a buffer of its own: the
    // folder holds nothing but the databases it named and the side files SQLite makes beside them.
    char name[PATH_MAX];
    for (unsigned number = 1; number < m_nextNumber; ++number)
        for (const char *suffix : kSideFileSuffixes)
            if (std::snprintf(name, sizeof name, "%s/ZPK%u.MDB%s", m_path.c_str(), number, suffix) <
                static_cast<int>(sizeof name))
                ::unlink(name);
}

std::string CWorkFolder::NewDatabasePath()
{
    // Only this process writes in the folder, so a taken name is rare; the bound keeps a folder
    // that something else fills from holding the run in a loop.
    constexpr unsigned kAttempts = 100000;
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = m_path + "/ZPK" + std::to_string(m_nextNumber++) + ".MDB";
        if (!Exists(path))
            return path;
    }
    throw engine::CFileException::FromErrno(EEXIST, m_path);
}

bool CWorkFolder::RemoveDatabase(const std::string &path)
{
    const std::string prefix = m_path + "/";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
        path.find('/', prefix.size()) != std::string::npos)
        return false;
    const bool removed = ::unlink(path.c_str()) == 0;
    for (const char *suffix : kSideFileSuffixes)
        if (*suffix != '\0')
            ::unlink((path + suffix).c_str());
    return removed;
}

} // namespace mdb
