// The kinds of damage the tests do to copies of real files and of files built in code, each
// the same in every run: a kind that takes randomness draws it from TestRandom(seed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class DamageKind {
    HeaderZeroed,          // DBF: the 32-byte table header; Access: the whole header page
    CountOrCatalogZeroed,  // DBF: the record count (bytes 4-7); Access: page 2, the catalog definition
    CatalogGone,           // Access: page 2 and every data page that names page 2 as its owner
    EndCutOff,             // the last 30% of the file is gone
    BytesInserted,         // 1000 random bytes inserted in the middle: everything after shifts
    SectorsZeroed,         // 5% of the 512-byte sectors (at least one) zeroed
    GarbagePages,          // 5% of the pages (at least one) replaced by random bytes
    EverySeventhPageNoise, // pages 7, 14, 21 ... replaced by noise (page n: NoiseBytes(page size, n))
    DescriptorGarbled,     // DBF: random bytes in three field descriptors; Access: in the column
                           // records of up to three table-definition pages
    MemoMissing,           // DBF only: the memo file is not there (the bytes stay as they are)
    FirstSectorZeroed,     // DBF only: the first 4 KiB, the sector of today's disks, zeroed
};

enum class FileFormat { Dbf, Jet3, Jet4 };

std::string DamageName(DamageKind kind);
// Whether the seed changes what the damage does (the others are run with one seed).
bool DamageUsesSeed(DamageKind kind);
// The page size of an Access file, or 4096 for a DBF table.
std::size_t PageSizeOf(FileFormat format);
// Jet 3 when the version byte at 0x14 is 0, else Jet 4.
FileFormat AccessFormatOf(const std::vector<uint8_t> &bytes);

// The damaged copy. A kind that does not apply to the format leaves the bytes as they are.
std::vector<uint8_t> Damage(const std::vector<uint8_t> &bytes, DamageKind kind, FileFormat format, uint32_t seed);

} // namespace testsupport
