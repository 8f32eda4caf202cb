#include "mdb_repair/platform/PrivateTempFolder.h"

#include "frontend_common/KestroUtils.h"

#include "RunFolders.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

namespace PrivateTempFolder {

namespace {

struct FolderState {
    std::string path;      // "" while no folder exists
    pid_t owner = 0;       // the process that made it
    unsigned long nextNumber = 1;
    QString base;          // test override of the temporary folder

    // A normal exit: the static owner removes the folder.
    ~FolderState() { RemoveNow(); }

    void RemoveNow()
    {
        if (path.empty() || owner != ::getpid())
            return;
        // remove_all unlinks links instead of following them; errors cannot leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        path.clear();
    }
};

FolderState &State()
{
    static FolderState state;
    return state;
}

std::terminate_handler g_previousTerminate = nullptr;
bool g_terminateInstalled = false;

// An exception nobody caught: static destructors will not run, so the folder goes now.
[[noreturn]] void OnTerminate()
{
    State().RemoveNow();
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool Exists(const std::string &path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

} // namespace

QString Path(QString *error)
{
    FolderState &state = State();
    if (!state.path.empty() && state.owner == ::getpid())
        return QFile::decodeName(state.path.c_str());

    // A child of a fork makes a folder of its own rather than sharing its parent's.
    state.path.clear();
    const QString base = state.base.isEmpty() ? KestroUtils::GetTempDir() : state.base;
    std::string templateName;
    std::string made = engine::MakeRunFolder(QFile::encodeName(base).toStdString(), templateName);
    if (made.empty()) {
        if (error)
            *error = SystemError(errno) + QStringLiteral(": ") + QFile::decodeName(templateName.c_str());
        return {};
    }
    state.path = std::move(made);
    state.owner = ::getpid();
    if (!g_terminateInstalled) {
        g_previousTerminate = std::set_terminate(&OnTerminate);
        g_terminateInstalled = true;
    }
    return QFile::decodeName(state.path.c_str());
}

QString MakeTempFileName(QString *error)
{
    const QString folder = Path(error);
    if (folder.isEmpty())
        return {};
    // Only this process writes in the folder, so a taken name is rare; the bound keeps a folder
    // that something else fills from holding the program in a loop.
    constexpr int kAttempts = 100000;
    FolderState &state = State();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString name = folder + QStringLiteral("/ZPK%1.TMP").arg(state.nextNumber++, 0, 16).toUpper();
        if (!Exists(QFile::encodeName(name).toStdString()))
            return name;
    }
    if (error)
        *error = SystemError(EEXIST) + QStringLiteral(": ") + folder;
    return {};
}

int CreateTempFile(QString &fileName, QString &error)
{
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        fileName = MakeTempFileName(&error);
        if (fileName.isEmpty())
            return -1;
        const int fd = ::open(QFile::encodeName(fileName).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = SystemError(errno) + QStringLiteral(": ") + fileName;
            fileName.clear();
            return -1;
        }
    }
    error = SystemError(EEXIST) + QStringLiteral(": ") + fileName;
    fileName.clear();
    return -1;
}

int CreateUnnamedTempFile(QString &error)
{
    const QString folder = Path(&error);
    if (folder.isEmpty())
        return -1;
    // One system call and no entry in the folder: a tenth of the cost of creating a named file
    // and unlinking it, which counts when a repair announces thousands of tables.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDWR | O_TMPFILE | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0)
        return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = SystemError(errno) + QStringLiteral(": ") + folder;
        return -1;
    }
    QString fileName;
    const int named = CreateTempFile(fileName, error);
    if (named >= 0)
        ::unlink(QFile::encodeName(fileName).constData());
    return named;
}

void Remove() { State().RemoveNow(); }

void RemoveStale() { engine::RemoveStaleRunFolders(QFile::encodeName(KestroUtils::GetTempDir()).toStdString()); }

void SetBaseForTest(const QString &baseFolder) { State().base = baseFolder; }

} // namespace PrivateTempFolder
