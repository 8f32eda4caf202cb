// The kinds of damage the robustness tests do to copies of real files, each from a fixed seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace robustness {

enum class DamageKind {
    HeaderZeroed,       // DBF: the 32-byte table header; Access: the whole header page
    CountOrCatalogZeroed, // DBF: the record count (bytes 4-7); Access: page 2, the catalog definition
    EndCutOff,          // the last 30% of the file is gone
    BytesInserted,      // 1000 random bytes inserted in the middle: everything after shifts
    SectorsZeroed,      // 5% of the 512-byte sectors (at least one) zeroed
    GarbagePages,       // 5% of the pages (at least one) replaced by random bytes
    DescriptorGarbled,  // DBF: random bytes in three field descriptors; Access: in the column
                        // records of up to three table-definition pages
    MemoMissing,        // DBF only: the memo file is not there
};

enum class FileFormat { Dbf, Jet3, Jet4 };

std::string DamageName(DamageKind kind);
// Whether the seed changes what the damage does (the others are run with one seed).
bool DamageUsesSeed(DamageKind kind);
// The page size of an Access file (from the version byte at 0x14), or 4096 for a DBF table.
std::size_t PageSizeOf(FileFormat format);
FileFormat AccessFormatOf(const std::vector<uint8_t> &bytes);

// The damaged copy. MemoMissing leaves the bytes as they are (the caller drops the memo).
std::vector<uint8_t> Damage(const std::vector<uint8_t> &bytes, DamageKind kind, FileFormat format, uint32_t seed);

} // namespace robustness
