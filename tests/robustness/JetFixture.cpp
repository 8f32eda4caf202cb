#include "JetFixture.h"

#include <cstring>
#include <string>

namespace robustness {
namespace {

struct Layout {
    std::size_t pageSize;
    std::size_t dataHeader;   // bytes before the row offsets
    std::size_t rowCountAt;   // row count field of a data page
    std::size_t tableTypeAt;  // definition header fields follow the table type
    std::size_t columnsAt;    // first column record
    std::size_t columnSize;
    bool jet4;
};

constexpr Layout kJet3{2048, 10, 8, 20, 43, 18, false};
constexpr Layout kJet4{4096, 14, 12, 40, 63, 25, true};

void PutLe(std::vector<uint8_t> &out, std::size_t at, uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct Column {
    uint8_t type;
    uint16_t number;
    uint16_t varIndex;
    bool fixed;
    uint16_t fixedOffset;
    uint16_t length;
    const char *name;
};

const Column kColumns[] = {{4, 0, 0, true, 0, 4, "ID"}, {10, 1, 0, false, 0, 100, "NAME"}};

void WriteColumn(std::vector<uint8_t> &page, std::size_t at, const Column &c, const Layout &l)
{
    page[at] = c.type;
    if (l.jet4) {
        PutLe(page, at + 5, c.number, 2);
        PutLe(page, at + 7, c.varIndex, 2);
        page[at + 15] = c.fixed ? 0x01 : 0x02;
        PutLe(page, at + 21, c.fixedOffset, 2);
        PutLe(page, at + 23, c.length, 2);
    } else {
        PutLe(page, at + 1, c.number, 2);
        PutLe(page, at + 3, c.varIndex, 2);
        page[at + 13] = c.fixed ? 0x01 : 0x02;
        PutLe(page, at + 14, c.fixedOffset, 2);
        PutLe(page, at + 16, c.length, 2);
    }
}

std::vector<uint8_t> TableDefinitionPage(const Layout &l)
{
    std::vector<uint8_t> page(l.pageSize, 0);
    page[0] = 2;
    page[1] = 1;
    page[2] = 'V';
    page[3] = 'C';
    const std::size_t t = l.tableTypeAt;
    page[t] = 'N';
    PutLe(page, t + 1, 2, 2); // maximum column count
    PutLe(page, t + 3, 1, 2); // variable column count
    PutLe(page, t + 5, 2, 2); // column count
    std::size_t at = l.columnsAt;
    for (const Column &c : kColumns) {
        WriteColumn(page, at, c, l);
        at += l.columnSize;
    }
    for (const Column &c : kColumns) {
        const std::size_t n = std::strlen(c.name);
        if (l.jet4) {
            PutLe(page, at, 2 * n, 2);
            at += 2;
            for (std::size_t i = 0; i < n; ++i, at += 2)
                page[at] = static_cast<uint8_t>(c.name[i]);
        } else {
            page[at++] = static_cast<uint8_t>(n);
            std::memcpy(&page[at], c.name, n);
            at += n;
        }
    }
    PutLe(page, 8, at - 8, 4);
    return page;
}

std::vector<uint8_t> Row(const Layout &l, uint32_t id)
{
    const std::string name = "Row" + std::to_string(id);
    std::vector<uint8_t> text;
    for (char c : name) {
        text.push_back(static_cast<uint8_t>(c));
        if (l.jet4)
            text.push_back(0);
    }
    const std::size_t unit = l.jet4 ? 2 : 1; // size of the counts and offsets
    std::vector<uint8_t> row(unit + 4, 0);
    PutLe(row, 0, 2, unit);
    PutLe(row, unit, id, 4);
    const std::size_t varStart = row.size();
    row.insert(row.end(), text.begin(), text.end());
    const std::size_t eod = row.size();
    row.resize(row.size() + 3 * unit + 1, 0);
    std::size_t at = eod;
    PutLe(row, at, eod, unit); // EOD at the lowest address
    PutLe(row, at + unit, varStart, unit);
    PutLe(row, at + 2 * unit, 1, unit); // variable column count
    row.back() = 0x03;                  // both columns hold a value
    return row;
}

std::vector<uint8_t> DataPage(const Layout &l, uint32_t owner, uint32_t rowCount)
{
    std::vector<uint8_t> page(l.pageSize, 0);
    page[0] = 1;
    page[1] = 1;
    PutLe(page, 4, owner, 4);
    PutLe(page, l.rowCountAt, rowCount, 2);
    std::size_t top = l.pageSize;
    for (uint32_t i = 0; i < rowCount; ++i) {
        const std::vector<uint8_t> row = Row(l, i + 1);
        top -= row.size();
        std::memcpy(&page[top], row.data(), row.size());
        PutLe(page, l.dataHeader + 2 * i, top, 2);
    }
    const std::size_t tableEnd = l.dataHeader + 2 * rowCount;
    PutLe(page, 2, top - tableEnd, 2);
    return page;
}

} // namespace

std::vector<uint8_t> MakeJetDatabase(int jetVersion, uint32_t rowCount)
{
    const Layout &l = jetVersion == 3 ? kJet3 : kJet4;
    std::vector<uint8_t> file(3 * l.pageSize, 0); // header, two empty pages (page 2: no catalog)
    file[1] = 1;
    std::memcpy(&file[4], "Standard Jet DB", 15);
    file[0x14] = jetVersion == 3 ? 0 : 1;
    const std::vector<uint8_t> definition = TableDefinitionPage(l);
    file.insert(file.end(), definition.begin(), definition.end());
    const std::vector<uint8_t> data = DataPage(l, 3, rowCount);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

} // namespace robustness
