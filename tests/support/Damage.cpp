/*
 * Makes a damaged copy of a DBF or Access file's bytes for one DamageKind. Every random choice is
 * drawn from a TestRandom built from the caller's seed, so the same kind and seed damage a file
 * the same way in each run. Zero and Overwrite clip at the end of the buffer, so damage aimed
 * beyond a short file changes nothing rather than growing it. The page-based kinds use PageSizeOf,
 * which gives DBF 4096-byte units.
 */
#include "Damage.h"

#include "JetPageBuilder.h"
#include "TestRandom.h"

#include <algorithm>

namespace testsupport {
namespace {

void Zero(std::vector<uint8_t> &bytes, std::size_t from, std::size_t count)
{
    // If from is at or past the end, nothing changes; otherwise count is cut to what remains. For
    // example, size 1000, from 900 and count 512 zero 100 bytes.
    if (from < bytes.size())
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), std::min(count, bytes.size() - from), 0);
}

void Overwrite(std::vector<uint8_t> &bytes, std::size_t from, const std::vector<uint8_t> &with)
{
    // Bytes of with that would fall past the end are dropped.
    for (std::size_t i = 0; i < with.size() && from + i < bytes.size(); ++i)
        bytes[from + i] = with[i];
}

// max(1, units x percent / 100) distinct units of the given size.
std::vector<std::size_t> PickUnits(std::size_t size, std::size_t unit, unsigned percent, TestRandom &random)
{
    // Rounds up, so a partial last unit can be picked. With 1300 bytes and unit 512 there are 3
    // units; 5% of 3 is 0, so 1 unit is picked. With 0 bytes there are 0 units, and none is
    // picked.
    const std::size_t units = (size + unit - 1) / unit;
    std::vector<std::size_t> all(units);
    for (std::size_t i = 0; i < units; ++i)
        all[i] = i;
    random.Shuffle(all);
    // Shuffling before truncating keeps the picked units distinct.
    all.resize(std::min(units, std::max<std::size_t>(1, units * percent / 100)));
    return all;
}

void GarbleDbfDescriptors(std::vector<uint8_t> &bytes, TestRandom &random)
{
    if (bytes.size() < 64)
        return;
    // The header length is read little-endian from bytes 8 and 9.
    const std::size_t headerLength = std::size_t{bytes[8]} | (std::size_t{bytes[9]} << 8);
    // The count assumes a 32-byte table header, 32-byte descriptors and one terminator byte. For
    // example, a header length of 97 gives (97 - 33) / 32 = 2.
    std::size_t descriptors = headerLength > 33 ? (headerLength - 33) / 32 : 0;
    // Counts only descriptors that lie wholly inside the file, so d + 31 stays in range.
    descriptors = std::min(descriptors, (bytes.size() - 32) / 32);
    // Three descriptors are drawn with replacement, so one can be hit twice. Each draw writes 8
    // random bytes at random offsets within its 32 bytes.
    for (int k = 0; k < 3 && descriptors > 0; ++k) {
        const std::size_t d = 32 + 32 * random.Below(descriptors);
        for (int b = 0; b < 8; ++b)
            bytes[d + random.Below(32)] = random.Byte();
    }
}

void GarbleTableDefinitions(std::vector<uint8_t> &bytes, std::size_t pageSize, TestRandom &random)
{
    std::vector<std::size_t> definitions;
    for (std::size_t at = 0; at + pageSize <= bytes.size(); at += pageSize)
        if ((bytes[at] == 2 || bytes[at] == 8) && bytes[at + 1] == 1)
            definitions.push_back(at);
    random.Shuffle(definitions);
    const std::size_t firstColumn = pageSize == 2048 ? 43 : 63;
    // Up to three pages each get 16 random bytes somewhere in the 400 bytes from firstColumn. Both
    // offsets plus 399 stay inside a page.
    for (std::size_t k = 0; k < definitions.size() && k < 3; ++k)
        for (int b = 0; b < 16; ++b)
            bytes[definitions[k] + firstColumn + random.Below(400)] = random.Byte();
}

// The catalog's definition (page 2) and every data page (type 1) whose owner field names it.
void ZeroCatalog(std::vector<uint8_t> &bytes, std::size_t pageSize)
{
    // Page 2 is zeroed first; the loop then checks pages from 3 on whose 4-byte owner field at
    // offset 4 reads 2.
    Zero(bytes, 2 * pageSize, pageSize);
    // The loop stops before a partial last page.
    for (std::size_t page = 3; (page + 1) * pageSize <= bytes.size(); ++page)
        if (bytes[page * pageSize] == 1 && GetU32(bytes, page * pageSize + 4) == 2)
            Zero(bytes, page * pageSize, pageSize);
}

} // namespace

std::string DamageName(DamageKind kind)
{
    switch (kind) {
    case DamageKind::HeaderZeroed: return "HeaderZeroed";
    case DamageKind::CountOrCatalogZeroed: return "CountOrCatalogZeroed";
    case DamageKind::CatalogGone: return "CatalogGone";
    case DamageKind::EndCutOff: return "EndCutOff";
    case DamageKind::BytesInserted: return "BytesInserted";
    case DamageKind::SectorsZeroed: return "SectorsZeroed";
    case DamageKind::GarbagePages: return "GarbagePages";
    case DamageKind::EverySeventhPageNoise: return "EverySeventhPageNoise";
    case DamageKind::DescriptorGarbled: return "DescriptorGarbled";
    case DamageKind::MemoMissing: return "MemoMissing";
    case DamageKind::FirstSectorZeroed: return "FirstSectorZeroed";
    }
    // Reached only for a value outside the listed kinds.
    return "Unknown";
}

bool DamageUsesSeed(DamageKind kind)
{
    // The other kinds make no draw from random.
    return kind == DamageKind::BytesInserted || kind == DamageKind::SectorsZeroed ||
           kind == DamageKind::GarbagePages || kind == DamageKind::DescriptorGarbled;
}

std::size_t PageSizeOf(FileFormat format) { return format == FileFormat::Jet3 ? 2048 : 4096; }

FileFormat AccessFormatOf(const std::vector<uint8_t> &bytes)
{
    // A file of 0x14 bytes or fewer is taken as Jet 4.
    return bytes.size() > 0x14 && bytes[0x14] == 0 ? FileFormat::Jet3 : FileFormat::Jet4;
}

std::vector<uint8_t> Damage(const std::vector<uint8_t> &original, DamageKind kind, FileFormat format, uint32_t seed)
{
    std::vector<uint8_t> bytes = original;
    TestRandom random(seed);
    const bool dbf = format == FileFormat::Dbf;
    // For Dbf this is 4096, so GarbagePages and EverySeventhPageNoise work in 4096-byte units
    // there.
    const std::size_t pageSize = PageSizeOf(format);
    switch (kind) {
    case DamageKind::HeaderZeroed:
        Zero(bytes, 0, dbf ? 32 : pageSize);
        break;
    case DamageKind::CountOrCatalogZeroed:
        if (dbf)
            Zero(bytes, 4, 4);
        else
            Zero(bytes, 2 * pageSize, pageSize);
        break;
    case DamageKind::CatalogGone:
        if (!dbf)
            ZeroCatalog(bytes, pageSize);
        break;
    case DamageKind::EndCutOff:
        // Integer arithmetic: 1000 bytes keep 700, and 5 bytes keep 3.
        bytes.resize(bytes.size() * 7 / 10);
        break;
    case DamageKind::BytesInserted: {
        const std::vector<uint8_t> inserted = random.Bytes(1000);
        // For example, a 4096-byte file gets the 1000 bytes at offset 2048, and the file becomes
        // 5096 bytes long.
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), inserted.begin(), inserted.end());
        break;
    }
    case DamageKind::SectorsZeroed:
        for (std::size_t sector : PickUnits(bytes.size(), 512, 5, random))
            Zero(bytes, sector * 512, 512);
        break;
    case DamageKind::GarbagePages:
        for (std::size_t page : PickUnits(bytes.size(), pageSize, 5, random))
            Overwrite(bytes, page * pageSize, random.Bytes(pageSize));
        break;
    case DamageKind::EverySeventhPageNoise:
        // Starts at page 7 and skips a partial last page. The noise for page n depends only on n
        // and the page size, not on the seed.
        for (std::size_t page = 7; (page + 1) * pageSize <= bytes.size(); page += 7)
            Overwrite(bytes, page * pageSize, NoiseBytes(pageSize, static_cast<uint32_t>(page)));
        break;
    case DamageKind::DescriptorGarbled:
        if (dbf)
            GarbleDbfDescriptors(bytes, random);
        else
            GarbleTableDefinitions(bytes, pageSize, random);
        break;
    case DamageKind::MemoMissing:
        // The bytes come back unchanged.
        break;
    case DamageKind::FirstSectorZeroed:
        // Access files come back unchanged.
        if (dbf)
            Zero(bytes, 0, 4096);
        break;
    }
    return bytes;
}

} // namespace testsupport
