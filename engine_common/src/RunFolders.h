// The private folders of one run in the shared temporary folder, and the removal of those a
// run that died left behind.
//
// A run's folder is made with mkdtemp, mode 0700, and named
//     ZPK<process id>-<start time>-<six random characters>
// where the start time is the process's start in clock ticks after boot (field 22 of
// /proc/<pid>/stat). Process ids are reused; together with the start time they name one process
// for good, so a folder whose name does not match a running process belongs to a run that
// ended without removing it (killed by SIGKILL, a crash). The engines' work folders and the
// Access program's folder of report files are named alike, so one sweep finds both.
//
// The sweep removes, in one temporary folder, only what is certainly a dead run's: a folder
// (never a link to one) that this user owns, whose whole name is of the form above, whose
// process is gone or has another start time (a start time of 0, which a run that could not
// read its own writes, matches every process of that id). It never follows a link: every step opens
// relative to the folder it is in with O_NOFOLLOW and removes with unlinkat.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// "$TMPDIR/" when TMPDIR names a folder, else "/tmp/" (always with a trailing '/').
std::string TempFolder();

// The start of this process's folder names: "ZPK<pid>-<start time>-".
std::string RunFolderPrefix();

// The start time of a running process (field 22 of /proc/<pid>/stat); none when no such
// process runs (a zombie, which has ended and waits for its parent, runs no more) or /proc
// cannot tell.
std::optional<uint64_t> ProcessStartTime(pid_t pid);

// Makes a new run folder in the folder (given with a trailing '/'), 0700 whatever the umask.
// Its path, or "" with errno set; the mkdtemp template is then in templateName.
std::string MakeRunFolder(const std::string &inFolder, std::string &templateName);

// Removes from the folder (with or without a trailing '/') the run folders that dead runs of
// this user left there, with everything in them. Errors leave what they meet in place.
void RemoveStaleRunFolders(const std::string &inFolder);

// Removes a run's own folder with everything in it, never following a link. Errors, and a want
// of memory, leave what they meet in place (for the sweep of a later start); nothing throws.
// (std::filesystem::remove_all is no substitute: its listing ends the program when an
// allocation fails inside it.)
void RemoveRunFolder(const std::string &path) noexcept;

} // namespace engine
