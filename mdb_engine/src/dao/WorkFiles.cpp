#include "WorkFiles.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace mdb {
namespace {

constexpr const char *kVfsName = "mrv-work";

struct MemoryFile;

// The memory files by SQLite name, what every memory file alive holds together, the limit, and
// the numbers of the folders of databases held in memory from the start.
struct MemoryFiles {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<MemoryFile>> files;
    std::size_t used = 0;
    std::size_t limit = SIZE_MAX;
    unsigned folders = 0;
};

// Never destroyed: memory files still alive at exit must find it in their destructors.
MemoryFiles &Memory()
{
    static MemoryFiles *memory = new MemoryFiles;
    return *memory;
}

// The bytes of one file; a file dropped from the map lives on while a connection has it open.
struct MemoryFile {
    MemoryFile() = default;
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    ~MemoryFile()
    {
        std::lock_guard lock(Memory().mutex);
        Memory().used -= bytes.size();
    }

    std::vector<uint8_t> bytes;
    std::string reason;
    bool open = false; // a connection has it open
    bool used = false; // a connection has opened it once
};

// Resizes a memory file within the limit; false when the limit or memory refuses.
bool Resize(MemoryFile &file, std::size_t size)
{
    MemoryFiles &memory = Memory();
    std::lock_guard lock(memory.mutex);
    const std::size_t old = file.bytes.size();
    if (size > old && (size - old > memory.limit || memory.used > memory.limit - (size - old)))
        return false;
    try {
        file.bytes.resize(size);
    } catch (const std::bad_alloc &) {
        return false;
    }
    memory.used = memory.used - old + size;
    return true;
}

std::shared_ptr<MemoryFile> FindMemoryFile(const std::string &name)
{
    MemoryFiles &memory = Memory();
    std::lock_guard lock(memory.mutex);
    const auto it = memory.files.find(name);
    return it == memory.files.end() ? nullptr : it->second;
}

// A side file SQLite may look for beside a database held in memory: it has none.
bool IsSideFileOfMemoryFile(const std::string &name)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const std::size_t length = std::strlen(suffix);
        if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0 &&
            FindMemoryFile(name.substr(0, name.size() - length)))
            return true;
    }
    return false;
}

// One open file: on disk through the default VFS (real), or in memory.
struct FileState {
    sqlite3_vfs *fallback = nullptr; // the default VFS
    std::string name;
    std::unique_ptr<std::max_align_t[]> realStorage; // the default VFS's file object
    sqlite3_file *real = nullptr;                     // set while the file is on disk
    std::shared_ptr<MemoryFile> memory;               // set once it is in memory
    bool mainDatabase = false;
};

struct WorkFile {
    sqlite3_file base;
    FileState *state;
};

FileState &StateOf(sqlite3_file *file) { return *reinterpret_cast<WorkFile *>(file)->state; }

std::string ErrorText(const char *what, int error)
{
    return std::string(what) + " (" + std::strerror(error) + ")";
}

// Puts a memory file in place of the open disk file: its bytes read back whole, the disk file
// closed and deleted. False (the file stays on disk) when it cannot be read back.
bool MoveToMemory(FileState &state, const std::string &reason)
{
    if (!state.mainDatabase || !state.real)
        return false;
    sqlite3_int64 size = 0;
    if (state.real->pMethods->xFileSize(state.real, &size) != SQLITE_OK || size < 0 ||
        static_cast<uint64_t>(size) > INT32_MAX)
        return false;
    auto memory = std::make_shared<MemoryFile>();
    if (!Resize(*memory, static_cast<std::size_t>(size)))
        return false;
    if (size > 0 && state.real->pMethods->xRead(state.real, memory->bytes.data(), static_cast<int>(size), 0) !=
                        SQLITE_OK)
        return false;
    memory->reason = reason;
    memory->open = true;
    memory->used = true;
    state.real->pMethods->xUnlock(state.real, SQLITE_LOCK_NONE);
    state.real->pMethods->xClose(state.real);
    state.real = nullptr;
    state.fallback->xDelete(state.fallback, state.name.c_str(), 0);
    std::shared_ptr<MemoryFile> replaced;
    {
        MemoryFiles &files = Memory();
        std::lock_guard lock(files.mutex);
        replaced = std::exchange(files.files[state.name], memory);
    }
    state.memory = std::move(memory);
    return true;
}

// --- The file methods --------------------------------------------------------------------
//
// The methods run inside SQLite, which is C: no exception may unwind through it. A method that
// allocates answers a failed allocation with SQLite's own "no memory" code, which the DAO layer
// turns back into std::bad_alloc (SqliteStatement.h).

int FileClose(sqlite3_file *file)
{
    FileState *state = reinterpret_cast<WorkFile *>(file)->state;
    int rc = SQLITE_OK;
    if (state->real)
        rc = state->real->pMethods->xClose(state->real);
    if (state->memory) {
        std::lock_guard lock(Memory().mutex);
        state->memory->open = false;
    }
    delete state;
    reinterpret_cast<WorkFile *>(file)->state = nullptr;
    return rc;
}

int FileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    FileState &state = StateOf(file);
    if (state.real)
        return state.real->pMethods->xRead(state.real, buffer, amount, offset);
    const std::vector<uint8_t> &bytes = state.memory->bytes;
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    const sqlite3_int64 available = offset < size ? std::min<sqlite3_int64>(amount, size - offset) : 0;
    if (available > 0)
        std::memcpy(buffer, bytes.data() + offset, static_cast<std::size_t>(available));
    if (available == amount)
        return SQLITE_OK;
    std::memset(static_cast<uint8_t *>(buffer) + available, 0, static_cast<std::size_t>(amount - available));
    return SQLITE_IOERR_SHORT_READ;
}

int MemoryWrite(MemoryFile &memory, const void *data, int amount, sqlite3_int64 offset)
{
    const auto end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(amount);
    if (end > memory.bytes.size() && !Resize(memory, end))
        return SQLITE_FULL;
    std::memcpy(memory.bytes.data() + offset, data, static_cast<std::size_t>(amount));
    return SQLITE_OK;
}

int FileWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    try {
        FileState &state = StateOf(file);
        if (state.real) {
            const int rc = state.real->pMethods->xWrite(state.real, data, amount, offset);
            if (rc == SQLITE_OK)
                return rc;
            const int error = errno;
            if (!MoveToMemory(state, ErrorText("writing its file failed", error)))
                return rc;
        }
        return MemoryWrite(*state.memory, data, amount, offset);
    } catch (const std::bad_alloc &) {
        return SQLITE_IOERR_NOMEM;
    }
}

int FileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    try {
        FileState &state = StateOf(file);
        if (state.real) {
            const int rc = state.real->pMethods->xTruncate(state.real, size);
            if (rc == SQLITE_OK)
                return rc;
            const int error = errno;
            if (!MoveToMemory(state, ErrorText("truncating its file failed", error)))
                return rc;
        }
        if (static_cast<uint64_t>(size) < state.memory->bytes.size())
            Resize(*state.memory, static_cast<std::size_t>(size));
        return SQLITE_OK;
    } catch (const std::bad_alloc &) {
        return SQLITE_IOERR_NOMEM;
    }
}

int FileSync(sqlite3_file *file, int flags)
{
    FileState &state = StateOf(file);
    return state.real ? state.real->pMethods->xSync(state.real, flags) : SQLITE_OK;
}

int FileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    FileState &state = StateOf(file);
    if (state.real)
        return state.real->pMethods->xFileSize(state.real, size);
    *size = static_cast<sqlite3_int64>(state.memory->bytes.size());
    return SQLITE_OK;
}

// A memory file has one connection (FileOpen refuses a second): its locks are always granted.
int FileLock(sqlite3_file *file, int level)
{
    FileState &state = StateOf(file);
    return state.real ? state.real->pMethods->xLock(state.real, level) : SQLITE_OK;
}

int FileUnlock(sqlite3_file *file, int level)
{
    FileState &state = StateOf(file);
    return state.real ? state.real->pMethods->xUnlock(state.real, level) : SQLITE_OK;
}

int FileCheckReservedLock(sqlite3_file *file, int *reserved)
{
    FileState &state = StateOf(file);
    if (state.real)
        return state.real->pMethods->xCheckReservedLock(state.real, reserved);
    *reserved = 0;
    return SQLITE_OK;
}

int FileControl(sqlite3_file *file, int operation, void *argument)
{
    FileState &state = StateOf(file);
    return state.real ? state.real->pMethods->xFileControl(state.real, operation, argument) : SQLITE_NOTFOUND;
}

int FileSectorSize(sqlite3_file *file)
{
    FileState &state = StateOf(file);
    return state.real ? state.real->pMethods->xSectorSize(state.real) : 512;
}

int FileDeviceCharacteristics(sqlite3_file *file)
{
    FileState &state = StateOf(file);
    return state.real ? state.real->pMethods->xDeviceCharacteristics(state.real) : 0;
}

// Version 1: work databases keep their journal in memory and use no shared memory or mapping.
const sqlite3_io_methods kFileMethods = {
    1,           FileClose,       FileRead,  FileWrite,  FileTruncate,         FileSync,
    FileSize,    FileLock,        FileUnlock, FileCheckReservedLock, FileControl, FileSectorSize,
    FileDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool IsEmptyRegularFile(const std::string &name)
{
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
}

// --- The VFS methods ---------------------------------------------------------------------

int VfsOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *work = reinterpret_cast<WorkFile *>(file);
    work->base.pMethods = nullptr;
    work->state = nullptr;
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    std::unique_ptr<FileState> state;
    try {
        state = std::make_unique<FileState>();
        state->fallback = fallback;
        state->name = name ? name : "";
        state->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        if (name) {
            if (std::shared_ptr<MemoryFile> memory = FindMemoryFile(state->name)) {
                std::lock_guard lock(Memory().mutex);
                if (memory->open)
                    return SQLITE_BUSY;
                memory->open = true;
                memory->used = true;
                state->memory = std::move(memory);
            }
        }
        if (!state->memory) {
            const std::size_t objects = (static_cast<std::size_t>(fallback->szOsFile) + sizeof(std::max_align_t) - 1) /
                                        sizeof(std::max_align_t);
            state->realStorage = std::make_unique<std::max_align_t[]>(objects);
            auto *real = reinterpret_cast<sqlite3_file *>(state->realStorage.get());
            const int rc = fallback->xOpen(fallback, name, real, flags, outFlags);
            if (rc == SQLITE_OK) {
                state->real = real;
            } else {
                // An empty database that cannot be opened (no descriptor left) has nothing to lose
                // on disk: it starts as an empty memory file.
                const int error = errno;
                if (!name || !state->mainDatabase || (flags & SQLITE_OPEN_READWRITE) == 0 ||
                    !IsEmptyRegularFile(state->name))
                    return rc;
                auto memory = std::make_shared<MemoryFile>();
                memory->reason = ErrorText("opening its file failed", error);
                memory->open = true;
                memory->used = true;
                fallback->xDelete(fallback, name, 0);
                std::shared_ptr<MemoryFile> replaced;
                {
                    std::lock_guard lock(Memory().mutex);
                    replaced = std::exchange(Memory().files[state->name], memory);
                }
                state->memory = std::move(memory);
            }
        }
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    }
    if (state->memory && outFlags)
        *outFlags = flags;
    work->state = state.release();
    work->base.pMethods = &kFileMethods;
    return SQLITE_OK;
}

int VfsDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    try {
        if (FindMemoryFile(name) || IsSideFileOfMemoryFile(name))
            return SQLITE_OK;
        auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
        return fallback->xDelete(fallback, name, syncDir);
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    }
}

int VfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    try {
        if (FindMemoryFile(name)) {
            *result = 1;
            return SQLITE_OK;
        }
        if (IsSideFileOfMemoryFile(name)) {
            *result = 0;
            return SQLITE_OK;
        }
        auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
        return fallback->xAccess(fallback, name, flags, result);
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    }
}

// Names stay as the DAO layer gives them (SqliteFileName), so that the memory files are found
// under the names they were held by. A name on disk is still resolved by the default VFS, whose
// answer is kept: SQLITE_OK_SYMLINK when a folder of the path is a symbolic link (with
// SQLITE_OPEN_NOFOLLOW SQLite then refuses the open) or the error of a path that cannot be
// resolved. A memory file and its side files are found by name alone and never resolved (the
// folder of one held from the start exists nowhere).
int VfsFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    try {
        const std::size_t length = std::strlen(name);
        if (size <= 0 || length >= static_cast<std::size_t>(size))
            return SQLITE_CANTOPEN;
        int rc = SQLITE_OK;
        if (!FindMemoryFile(name) && !IsSideFileOfMemoryFile(name)) {
            auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
            const std::unique_ptr<char[]> resolved(new (std::nothrow) char[static_cast<std::size_t>(size)]);
            if (!resolved)
                return SQLITE_NOMEM;
            rc = fallback->xFullPathname(fallback, name, size, resolved.get());
            if (rc != SQLITE_OK_SYMLINK && (rc & 0xFF) == SQLITE_OK)
                rc = SQLITE_OK;
        }
        std::memcpy(out, name, length + 1);
        return rc;
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    }
}

void *VfsDlOpen(sqlite3_vfs *vfs, const char *name)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return fallback->xDlOpen(fallback, name);
}

void VfsDlError(sqlite3_vfs *vfs, int size, char *out)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    fallback->xDlError(fallback, size, out);
}

void (*VfsDlSym(sqlite3_vfs *vfs, void *library, const char *symbol))(void)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return fallback->xDlSym(fallback, library, symbol);
}

void VfsDlClose(sqlite3_vfs *vfs, void *library)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    fallback->xDlClose(fallback, library);
}

int VfsRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return fallback->xRandomness(fallback, size, out);
}

int VfsSleep(sqlite3_vfs *vfs, int microseconds)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return fallback->xSleep(fallback, microseconds);
}

int VfsCurrentTime(sqlite3_vfs *vfs, double *now)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return fallback->xCurrentTime(fallback, now);
}

int VfsGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return fallback->xGetLastError(fallback, size, out);
}

int VfsCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    auto *fallback = static_cast<sqlite3_vfs *>(vfs->pAppData);
    if (fallback->iVersion >= 2 && fallback->xCurrentTimeInt64)
        return fallback->xCurrentTimeInt64(fallback, now);
    double days = 0;
    const int rc = fallback->xCurrentTime(fallback, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

sqlite3_vfs *RegisterVfs()
{
    sqlite3_initialize();
    sqlite3_vfs *fallback = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(WorkFile));
    vfs.mxPathname = fallback->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = fallback;
    vfs.xOpen = VfsOpen;
    vfs.xDelete = VfsDelete;
    vfs.xAccess = VfsAccess;
    vfs.xFullPathname = VfsFullPathname;
    vfs.xDlOpen = VfsDlOpen;
    vfs.xDlError = VfsDlError;
    vfs.xDlSym = VfsDlSym;
    vfs.xDlClose = VfsDlClose;
    vfs.xRandomness = VfsRandomness;
    vfs.xSleep = VfsSleep;
    vfs.xCurrentTime = VfsCurrentTime;
    vfs.xGetLastError = VfsGetLastError;
    vfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
    sqlite3_vfs_register(&vfs, 0);
    return &vfs;
}

} // namespace

const char *WorkFileVfsName()
{
    static const sqlite3_vfs *vfs = RegisterVfs();
    return vfs->zName;
}

std::string SqliteFileName(const std::string &path)
{
    return (!path.empty() && path.front() == '/') ? path : "./" + path;
}

void HoldMemoryWorkFile(const std::string &path, const std::string &reason)
{
    auto memory = std::make_shared<MemoryFile>();
    memory->reason = reason;
    std::shared_ptr<MemoryFile> replaced; // dropped outside the lock (its destructor takes it)
    std::lock_guard lock(Memory().mutex);
    replaced = std::exchange(Memory().files[SqliteFileName(path)], std::move(memory));
}

std::string NewMemoryWorkFolder()
{
    std::lock_guard lock(Memory().mutex);
    return "/ZPK-in-memory-" + std::to_string(++Memory().folders);
}

bool IsMemoryWorkFile(const std::string &path) { return FindMemoryFile(SqliteFileName(path)) != nullptr; }

bool IsUnusedMemoryWorkFile(const std::string &path)
{
    const std::shared_ptr<MemoryFile> memory = FindMemoryFile(SqliteFileName(path));
    std::lock_guard lock(Memory().mutex);
    return memory && !memory->used;
}

std::string MemoryWorkFileReason(const std::string &path)
{
    const std::shared_ptr<MemoryFile> memory = FindMemoryFile(SqliteFileName(path));
    std::lock_guard lock(Memory().mutex);
    return memory ? memory->reason : std::string();
}

bool ReleaseMemoryWorkFile(const std::string &path)
{
    std::shared_ptr<MemoryFile> released; // dropped outside the lock (its destructor takes it)
    MemoryFiles &files = Memory();
    std::lock_guard lock(files.mutex);
    const auto it = files.files.find(SqliteFileName(path));
    if (it == files.files.end())
        return false;
    released = std::move(it->second);
    files.files.erase(it);
    return true;
}

void ReleaseMemoryWorkFilesIn(const std::string &folder)
{
    const std::string prefix = SqliteFileName(folder) + "/";
    std::vector<std::shared_ptr<MemoryFile>> released; // dropped outside the lock
    MemoryFiles &files = Memory();
    std::lock_guard lock(files.mutex);
    for (auto it = files.files.begin(); it != files.files.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) {
            released.push_back(std::move(it->second));
            it = files.files.erase(it);
        } else {
            ++it;
        }
    }
}

void SetMemoryWorkFileLimit(std::size_t bytes)
{
    std::lock_guard lock(Memory().mutex);
    Memory().limit = bytes;
}

} // namespace mdb
