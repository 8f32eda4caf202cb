/*
 * Makes a damaged copy of a file's bytes that can be made again from the kind and the seed. Each
 * call seeds its own mt19937 from both, so two kinds with the same seed draw different streams.
 * Whole ranges are zeroed, cut, inserted into, or filled with random bytes. For a DBF table it
 * garbles field descriptors found from the header length, and for an Access file it garbles pages
 * that look like table definitions. Page sizes come from the format.
 */
#include "Damage.h"

#include <algorithm>
#include <random>

namespace robustness {
namespace {

using Random = std::mt19937;

uint8_t RandomByte(Random &random) { return static_cast<uint8_t>(random() & 0xFFu); }

// A bound of 0 gives 0, so an empty range never reaches a modulo by zero.
std::size_t Below(Random &random, std::size_t bound) { return bound == 0 ? 0 : random() % bound; }

void Zero(std::vector<uint8_t> &bytes, std::size_t from, std::size_t count)
{
    // The end is clamped to the vector, so a range past the end of a shortened file changes
    // nothing.
    const std::size_t end = std::min(bytes.size(), from + count);
    for (std::size_t i = from; i < end; ++i)
        bytes[i] = 0;
}

// Picks max(1, count x percent / 100) distinct units of the given size.
std::vector<std::size_t> PickUnits(std::size_t size, std::size_t unit, unsigned percent, Random &random)
{
    // Rounds up so that a partial last unit counts: a size of 1300 with 512-byte units gives 3
    // units, and 5% of 3 is 0, which max raises to 1. An empty file gives 0 units and nothing
    // picked.
    const std::size_t units = (size + unit - 1) / unit;
    std::vector<std::size_t> all(units);
    for (std::size_t i = 0; i < units; ++i)
        all[i] = i;
    std::shuffle(all.begin(), all.end(), random);
    all.resize(std::min(units, std::max<std::size_t>(1, units * percent / 100)));
    return all;
}

void GarbleDbfDescriptors(std::vector<uint8_t> &bytes, Random &random)
{
    if (bytes.size() < 64)
        return;
    // The little-endian header length at bytes 8-9 covers a 32-byte header, 32-byte descriptors
    // and one terminator byte: a length of 97 gives (97 - 33) / 32 = 2 descriptors.
    const std::size_t headerLength = std::size_t{bytes[8]} | (std::size_t{bytes[9]} << 8);
    std::size_t descriptors = headerLength > 33 ? (headerLength - 33) / 32 : 0;
    // Clamped so that every picked descriptor lies wholly inside the file, even when the stored
    // header length is larger than the file.
    descriptors = std::min(descriptors, (bytes.size() - 32) / 32);
    for (int k = 0; k < 3 && descriptors > 0; ++k) {
        // The same descriptor may be picked more than once, and the 8 bytes fall at random offsets
        // within its 32 bytes.
        const std::size_t d = 32 + 32 * Below(random, descriptors);
        for (int b = 0; b < 8; ++b)
            bytes[d + Below(random, 32)] = RandomByte(random);
    }
}

void GarbleTableDefinitions(std::vector<uint8_t> &bytes, std::size_t pageSize, Random &random)
{
    std::vector<std::size_t> definitions;
    // Only whole pages are scanned; a page counts as a definition when it starts with 2 or 8
    // followed by 1.
    for (std::size_t at = 0; at + pageSize <= bytes.size(); at += pageSize)
        if ((bytes[at] == 2 || bytes[at] == 8) && bytes[at + 1] == 1)
            definitions.push_back(at);
    std::shuffle(definitions.begin(), definitions.end(), random);
    // The garbled bytes fall at firstColumn plus 0 to 399, which is at most 462 for 2048-byte
    // pages, so every write stays inside its page.
    const std::size_t firstColumn = pageSize == 2048 ? 43 : 63;
    for (std::size_t k = 0; k < definitions.size() && k < 3; ++k)
        for (int b = 0; b < 16; ++b)
            bytes[definitions[k] + firstColumn + Below(random, 400)] = RandomByte(random);
}

} // namespace

std::string DamageName(DamageKind kind)
{
    switch (kind) {
    case DamageKind::HeaderZeroed: return "HeaderZeroed";
    case DamageKind::CountOrCatalogZeroed: return "CountOrCatalogZeroed";
    case DamageKind::EndCutOff: return "EndCutOff";
    case DamageKind::BytesInserted: return "BytesInserted";
    case DamageKind::SectorsZeroed: return "SectorsZeroed";
    case DamageKind::GarbagePages: return "GarbagePages";
    case DamageKind::DescriptorGarbled: return "DescriptorGarbled";
    case DamageKind::MemoMissing: return "MemoMissing";
    }
    // Reached only for a value that is none of the named kinds.
    return "Unknown";
}

bool DamageUsesSeed(DamageKind kind)
{
    return kind == DamageKind::BytesInserted || kind == DamageKind::SectorsZeroed ||
           kind == DamageKind::GarbagePages || kind == DamageKind::DescriptorGarbled;
}

std::size_t PageSizeOf(FileFormat format) { return format == FileFormat::Jet3 ? 2048 : 4096; }

FileFormat AccessFormatOf(const std::vector<uint8_t> &bytes)
{
    // A zero version byte means Jet3; a nonzero byte, or a file too short to hold that byte, means
    // Jet4.
    return bytes.size() > 0x14 && bytes[0x14] == 0 ? FileFormat::Jet3 : FileFormat::Jet4;
}

std::vector<uint8_t> Damage(const std::vector<uint8_t> &original, DamageKind kind, FileFormat format, uint32_t seed)
{
    std::vector<uint8_t> bytes = original;
    // The product wraps modulo 2^32 as unsigned arithmetic, so any seed is accepted.
    Random random(seed * 7919u + static_cast<uint32_t>(kind));
    const std::size_t pageSize = PageSizeOf(format);
    switch (kind) {
    case DamageKind::HeaderZeroed:
        // A DBF file loses its 32-byte header; an Access file loses its whole first page of 2048
        // or 4096 bytes.
        Zero(bytes, 0, format == FileFormat::Dbf ? 32 : pageSize);
        break;
    case DamageKind::CountOrCatalogZeroed:
        if (format == FileFormat::Dbf)
            Zero(bytes, 4, 4);
        else
            Zero(bytes, 2 * pageSize, pageSize);
        break;
    case DamageKind::EndCutOff:
        // Integer arithmetic: 1000 bytes keep 700, and a 1-byte file keeps none.
        bytes.resize(bytes.size() * 7 / 10);
        break;
    case DamageKind::BytesInserted: {
        std::vector<uint8_t> inserted(1000);
        for (uint8_t &b : inserted)
            b = RandomByte(random);
        // Inserted at half the size rounded down: a 1001-byte file gets the block at offset 500.
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), inserted.begin(), inserted.end());
        break;
    }
    case DamageKind::SectorsZeroed:
        for (std::size_t sector : PickUnits(bytes.size(), 512, 5, random))
            Zero(bytes, sector * 512, 512);
        break;
    case DamageKind::GarbagePages:
        for (std::size_t page : PickUnits(bytes.size(), pageSize, 5, random))
            for (std::size_t i = page * pageSize; i < std::min(bytes.size(), (page + 1) * pageSize); ++i)
                bytes[i] = RandomByte(random);
        break;
    case DamageKind::DescriptorGarbled:
        if (format == FileFormat::Dbf)
            GarbleDbfDescriptors(bytes, random);
        else
            GarbleTableDefinitions(bytes, pageSize, random);
        break;
    case DamageKind::MemoMissing:
        // The bytes stay as they are; the runner leaves the memo copy out.
        break;
    }
    return bytes;
}

} // namespace robustness
