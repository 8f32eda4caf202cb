#include "DbfFixture.h"

#include <algorithm>
#include <cstring>

namespace robustness {
namespace {

struct Field {
    const char *name;
    char type;
    uint8_t length;
    uint8_t decimals;
};

void PutLe(std::vector<uint8_t> &out, std::size_t at, uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutBe(std::vector<uint8_t> &out, std::size_t at, uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Field bytes: text left-aligned and blank-padded (numbers right-aligned), cut to the length.
std::vector<uint8_t> FieldBytes(const Field &f, const std::string &value)
{
    std::vector<uint8_t> bytes(f.length, ' ');
    const std::size_t n = std::min<std::size_t>(value.size(), f.length);
    const std::size_t at = (f.type == 'N' || f.type == 'F') ? f.length - n : 0;
    std::memcpy(bytes.data() + at, value.data(), n);
    return bytes;
}

DbfFixture WriteTable(uint8_t version, const std::vector<Field> &fields,
                      const std::vector<std::vector<std::vector<uint8_t>>> &records)
{
    const std::size_t headerLength = 32 + 32 * fields.size() + 1;
    std::size_t recordLength = 1;
    for (const Field &f : fields)
        recordLength += f.length;
    DbfFixture fixture;
    std::vector<uint8_t> &t = fixture.table;
    t.assign(headerLength, 0);
    t[0] = version;
    t[1] = 124; // 2024-05-17
    t[2] = 5;
    t[3] = 17;
    PutLe(t, 4, records.size(), 4);
    PutLe(t, 8, headerLength, 2);
    PutLe(t, 10, recordLength, 2);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t d = 32 + 32 * i;
        std::memcpy(&t[d], fields[i].name, std::strlen(fields[i].name));
        t[d + 11] = static_cast<uint8_t>(fields[i].type);
        t[d + 16] = fields[i].length;
        t[d + 17] = fields[i].decimals;
    }
    t[headerLength - 1] = 0x0D;
    for (std::size_t r = 0; r < records.size(); ++r) {
        t.push_back(r == 1 ? '*' : ' ');
        for (const std::vector<uint8_t> &value : records[r])
            t.insert(t.end(), value.begin(), value.end());
    }
    t.push_back(0x1A);
    fixture.fieldCount = static_cast<uint32_t>(fields.size());
    fixture.recordCount = static_cast<uint32_t>(records.size());
    fixture.firstRecord = headerLength;
    return fixture;
}

std::string MemoText(uint32_t record)
{
    return "Memo of record " + std::to_string(record) + ": " + std::string(20 + 37 * (record % 5), 'x');
}

} // namespace

DbfFixture MakeDbaseTable(uint32_t recordCount)
{
    const std::vector<Field> fields = {
        {"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTES", 'M', 10, 0}};
    constexpr std::size_t kBlock = 512;
    std::vector<uint8_t> memo(kBlock, 0);
    std::vector<std::vector<std::vector<uint8_t>>> records;
    for (uint32_t r = 0; r < recordCount; ++r) {
        const uint32_t block = static_cast<uint32_t>(memo.size() / kBlock);
        std::string text = MemoText(r);
        memo.insert(memo.end(), text.begin(), text.end());
        memo.push_back(0x1A);
        memo.push_back(0x1A);
        memo.resize((memo.size() + kBlock - 1) / kBlock * kBlock, 0);
        records.push_back({FieldBytes(fields[0], "Name" + std::to_string(r)),
                           FieldBytes(fields[1], std::to_string(r * 3) + ".25"),
                           FieldBytes(fields[2], "1999" + std::string(r % 2 ? "0228" : "1231")),
                           FieldBytes(fields[3], r % 2 ? "T" : "F"), FieldBytes(fields[4], std::to_string(block))});
    }
    PutLe(memo, 0, memo.size() / kBlock, 4);
    PutLe(memo, 20, kBlock, 2);
    DbfFixture fixture = WriteTable(0x83, fields, records);
    fixture.memo = std::move(memo);
    fixture.memoExtension = ".dbt";
    return fixture;
}

DbfFixture MakeFoxProTable(uint32_t recordCount)
{
    const std::vector<Field> fields = {{"NAME", 'C', 12, 0}, {"COUNT", 'N', 5, 0}, {"NOTES", 'M', 4, 0}};
    constexpr std::size_t kBlock = 64;
    std::vector<uint8_t> memo(512, 0); // the header takes the first 512 bytes
    std::vector<std::vector<std::vector<uint8_t>>> records;
    for (uint32_t r = 0; r < recordCount; ++r) {
        const uint32_t block = static_cast<uint32_t>(memo.size() / kBlock);
        const std::string text = MemoText(r);
        const std::size_t at = memo.size();
        memo.resize(at + 8 + text.size(), 0);
        PutBe(memo, at, 1, 4);
        PutBe(memo, at + 4, text.size(), 4);
        std::memcpy(&memo[at + 8], text.data(), text.size());
        memo.resize((memo.size() + kBlock - 1) / kBlock * kBlock, 0);
        std::vector<uint8_t> blockNumber(4, 0);
        PutLe(blockNumber, 0, block, 4);
        records.push_back({FieldBytes(fields[0], "Fox" + std::to_string(r)), FieldBytes(fields[1], std::to_string(r)),
                           blockNumber});
    }
    PutBe(memo, 0, memo.size() / kBlock, 4);
    PutBe(memo, 6, kBlock, 2);
    DbfFixture fixture = WriteTable(0xF5, fields, records);
    fixture.memo = std::move(memo);
    fixture.memoExtension = ".fpt";
    return fixture;
}

} // namespace robustness
