#include "JetCraftedFiles.h"

#include "JetDataPageWriter.h"
#include "JetTableDefWriter.h"

#include <algorithm>

namespace testsupport {
namespace {

JetTableDefWriter OneLongColumn(JetVersion version, const std::string &name)
{
    JetTableDefWriter definition(version);
    JetColumnDef column;
    column.type = 4; // Long, fixed at offset 0, 4 bytes
    column.name = name;
    definition.columns = {column};
    return definition;
}

// The first page of a one-column definition at page number page, its next-page field naming
// next.
std::vector<uint8_t> OneColumnFirstPage(JetVersion version, uint32_t page, const std::string &name, uint32_t next)
{
    std::vector<uint8_t> bytes = OneLongColumn(version, name).Pages({page}).front();
    PutU32(bytes, 4, next);
    return bytes;
}

// The bytes a packed definition uses: up to the end of its column name's length field.
std::size_t PackedDefinitionSpan(JetVersion version)
{
    const JetLayout &layout = LayoutOf(version);
    return 8 + layout.definitionHeaderSize + layout.columnRecordSize + layout.nameLengthSize;
}

// One packed definition: the bytes that run into the next one are made the same as the next
// one's bytes there (see the table in the header).
std::vector<uint8_t> PackedDefinition(JetVersion version)
{
    std::vector<uint8_t> page = OneColumnFirstPage(version, 0, "", 0);
    page.resize(PackedDefinitionSpan(version));
    const std::size_t stride = kPackedDefinitionStride;
    for (std::size_t j = 0; stride + j < page.size(); ++j) {
        if (j < 4 || (j >= 8 && j < 12))
            page[stride + j] = page[j]; // bytes of the column record that are not read
        else if (j >= 12)
            page[j] = page[stride + j]; // bytes of the header that are not read
        // 4-7: the next-page field (0) meets the column number and variable index (0)
    }
    return page;
}

} // namespace

uint32_t PackedDefinitionsPerPage(JetVersion version)
{
    return LayoutOf(version).pageSize / kPackedDefinitionStride;
}

void DefinitionsEvery64Bytes(JetFileImage &image, uint32_t firstPage, uint32_t pageCount)
{
    const std::vector<uint8_t> definition = PackedDefinition(image.Version());
    const uint64_t start = uint64_t{firstPage} * image.PageSize();
    const uint64_t count = uint64_t{pageCount} * PackedDefinitionsPerPage(image.Version());
    for (uint64_t i = 0; i < count; ++i)
        image.Put(start + i * kPackedDefinitionStride, definition);
}

void FittingOrphanPages(JetFileImage &image, uint32_t firstPage, uint32_t pageCount, uint32_t rowsPerPage,
                        uint32_t ownerBase)
{
    uint32_t value = 1;
    for (uint32_t i = 0; i < pageCount; ++i) {
        JetDataPageWriter page(image.Version(), ownerBase + i);
        for (uint32_t r = 0; r < rowsPerPage; ++r)
            page.AddRow(JetRowWriter(image.Version(), 1).Fixed(0, U32Bytes(value++)).Bit(0).Build());
        image.SetPage(firstPage + i, page.Build());
    }
}

void DataPagesInsideOneAnother(JetFileImage &image, uint64_t offset, uint32_t count, uint32_t ownerBase)
{
    const JetLayout &layout = LayoutOf(image.Version());
    const std::size_t countSize = image.Version() == JetVersion::kJet4 ? 2 : 1;
    const std::size_t rowStart = layout.dataHeaderSize + 2;
    // The page's own bytes up to its row's column count; the rest of the page is the bytes of
    // the pages after it, and zeros.
    std::vector<uint8_t> row(layout.pageSize - rowStart, 0);
    row[0] = 1;
    for (uint32_t i = 0; i < count; ++i) {
        JetDataPageWriter page(image.Version(), ownerBase + i);
        page.AddRow(row);
        std::vector<uint8_t> bytes = page.Build();
        bytes.resize(rowStart + countSize);
        image.Put(offset + uint64_t{i} * kNestedDataPageStride, bytes);
    }
    const uint64_t end = offset + uint64_t{count - 1} * kNestedDataPageStride + layout.pageSize;
    if (count > 0 && image.Bytes().size() < end)
        image.Bytes().resize(end, 0);
}

void ChainOfFirstPages(JetFileImage &image, uint32_t firstPage, uint32_t pageCount)
{
    for (uint32_t i = 0; i < pageCount; ++i) {
        const uint32_t page = firstPage + i;
        image.SetPage(page, OneColumnFirstPage(image.Version(), page, "A", i + 1 < pageCount ? page + 1 : 0));
    }
}

} // namespace testsupport
