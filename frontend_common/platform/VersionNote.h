// The version note of an ELF file of the suite: every program and library carries a note of
// type 1 named "SUITE" in the section .note.suite.version (set by the build). It is read through
// the section header table, with every offset and size checked against the file, since they
// come from the file itself.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace VersionNote {

// The version record: the descriptor of the note named "SUITE" of type 1 in the section
// .note.suite.version.
//
//   offset  size  field
//   0       2     file version major        (little-endian, as every field)
//   2       2     file version minor
//   4       2     file version release
//   6       2     file version build
//   8       8     product version, the same four parts
//
// The version words of the texts: most significant = major << 16 | minor, least significant =
// release << 16 | build.
struct VersionRecord {
    uint32_t fileMost = 0, fileLeast = 0, productMost = 0, productLeast = 0;
};

// The record of the file; nullopt for a file that does not open, is not a little-endian ELF
// file (or the host is not little-endian), or has no sound note.
std::optional<VersionRecord> ReadVersionRecord(const QString &fileName);

} // namespace VersionNote
