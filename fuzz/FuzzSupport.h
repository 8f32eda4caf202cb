// What the fuzz programs share: private scratch folders, the checks made after every run of an
// engine, and the way a finding is reported (a message and abort(), which libFuzzer records
// as a crash with the input that caused it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Made on first use, once per process, below $TMPDIR (or /tmp); removed at a normal exit.
//   WorkDir()       the folder the inputs are written to
//   EngineTempDir() the folder TMPDIR names while the engines run: it must be empty after
//                   every run (the engines' work folders and files are theirs to remove)
void InitScratch();
const std::string &WorkDir();
const std::string &EngineTempDir();

// Writes size bytes to path (created or truncated); a failure is a fault of the harness.
void WriteFile(const std::string &path, const uint8_t *data, std::size_t size);
// True when the file at path holds exactly these bytes.
bool FileHolds(const std::string &path, const uint8_t *data, std::size_t size);
void RemoveFile(const std::string &path);

// The lowest descriptor number that is free: it rises when a run leaves a descriptor open.
int LowestFreeDescriptor();
// The names in a folder, "" when it is empty.
std::string FolderEntries(const std::string &path);

// Reports a finding of the named target and aborts.
[[noreturn]] void Finding(const char *target, const std::string &what);

// The checks after one engine run: no descriptor left open, the temporary folder empty, the
// source unchanged. descriptorBefore is LowestFreeDescriptor() taken before the run.
void CheckAfterRun(const char *target, int descriptorBefore, const std::string &sourcePath,
                   const uint8_t *data, std::size_t size);

} // namespace fuzzsupport
