// Version texts and the system-information block of a saved log.
//
// Version record: every program and library of the suite carries an ELF note of type 1 named
// "SUITE" (section .note.suite.version, set by the build: cmake/VersionNote.cmake) whose 16 bytes
// are the file version and the product version, four little-endian 16-bit parts each. A file
// without one gives empty version texts.
#pragma once

#include "frontend_common/platform/SystemQueries.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace KestroInfo {

// "%d.%d" of the high and the low 16 bits: 0x00020005 gives "2.5".
QString VersionPartToStr(uint32_t versionWord);
// The two words' texts joined by '.': four numbers.
QString VersionToStr(uint32_t mostSignificant, uint32_t leastSignificant);

// Kind 0 file major.minor, 1 file release.build, 2 the full file version, 3-5 the same of the
// product version; any other kind, or a file without a version record, gives "".
QString GetFileVersionText(const QString &fileName, int kind);
// The running program's own file (/proc/self/exe).
QString ProgramFile();

// Each Add routine appends lines to the caller's list.
void AddVersionInfo(const QString &fileName, QStringList &lines);
void AddOSInfo(QStringList &lines);
void AddDirectoryInfo(QStringList &lines);
void AddMemoryInfo(QStringList &lines);
// The environment in order, one EnvironmentLine per entry.
void AddEnvironmentInfo(QStringList &lines);
// One entry of the environment as a saved log carries it, "NAME=value" on one line, with no
// secret in it. "(hidden)" stands for:
//  - the whole value of a variable whose name holds PASS, PWD, SECRET, TOKEN, KEY, AUTH, CRED,
//    COOKIE, SESSION, JWT, SIGNATURE, PRIVATE, DSN, CONN or PAT (not as the start of PATH), in
//    any case; PWD and OLDPWD, the shell's folders, are written as they are;
//  - the whole value when it holds a PEM block ("-----BEGIN");
//  - in any other value, the value part of each key=value pair (pairs separated by ';', '&',
//    '?', a blank or a line break) whose key holds one of those words or is pwd, pass,
//    password, accountkey, sharedaccesskey, sig, signature, apikey or access_token (any case):
//    "Server=db;Password=x" gives "Server=db;Password=(hidden)";
//  - the user information of every URL, up to its '@' even when it holds blanks
//    ("postgres://user:secret@db/x" gives "postgres://(hidden)@db/x").
// Control characters of the name and the value (line breaks, escapes, bidirectional controls)
// are written visibly (ShownText::Escaped; backslashes stay as they are, so this is for reading,
// not to be reversed). Anything else stands as stored.
QString EnvironmentLine(const QString &entry);
void AddDriveInfo(QStringList &lines);
// The text of a drive type ("Fixed Drive", ...), and one line of the drive part: a fixed drive
// with its total and free bytes (-1 each when they could not be read), any other with its root
// and type text only; the root as KestroUtils::DisplayPath shows it (a "\012" of the mounts
// file, a line break in the mount point, is written "\n").
QString DriveTypeText(SystemQueries::DriveType type);
QString DriveLine(const SystemQueries::Drive &drive, const SystemQueries::DiskSpace &space);
// The whole block: each part above followed by a separator line, then
// "End of System Information" and a separator line.
void AddSystemInfo(QStringList &lines);

} // namespace KestroInfo
