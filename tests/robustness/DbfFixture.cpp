/*
 * Builds the three fixture tables declared in DbfFixture.h. Each maker defines its fields on a
 * DbfWriter, adds one memo per record to a MemoWriter, writes the block number Add returns into
 * that record's memo field, and passes true to AddRecord for record 1 only. Finish then copies
 * both writers' bytes, the field count, the record count and the header length into one
 * DbfFixture, so a test gets the table, its memo file and the numbers to check them against.
 */
#include "DbfFixture.h"

#include "DbfWriter.h"

#include <string>

namespace robustness {
namespace {

using testsupport::DbfWriter;
using testsupport::MemoWriter;

// A number right-aligned in its field, as dBASE writes numbers.
std::string RightAligned(const std::string &text, std::size_t width)
{
    // Text as wide as the field or wider comes back unchanged and uncut; "3.25" in a width of 8
    // becomes four spaces followed by "3.25".
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string MemoText(uint32_t record)
{
    // The run of x's is 20 + 37 * (record % 5) long, so memo lengths cycle every five records:
    // record 0 gets 20 x's and record 4 gets 168.
    return "Memo of record " + std::to_string(record) + ": " + std::string(20 + 37 * (record % 5), 'x');
}

DbfFixture Finish(const DbfWriter &table, uint32_t recordCount, const MemoWriter &memo, const char *extension)
{
    DbfFixture fixture;
    fixture.table = table.Bytes();
    fixture.memo = memo.Bytes();
    fixture.memoExtension = extension;
    fixture.fieldCount = static_cast<uint32_t>(table.FieldCount());
    fixture.recordCount = recordCount;
    // The records begin right after the header, so the header length is the offset of the first
    // record.
    fixture.firstRecord = table.HeaderLength();
    return fixture;
}

} // namespace

DbfFixture MakeDbaseTable(uint32_t recordCount)
{
    DbfWriter table(0x83);
    table.AddField("NAME", 'C', 10).AddField("AMOUNT", 'N', 8, 2).AddField("BORN", 'D', 8).AddField("OK", 'L', 1);
    table.AddField("NOTES", 'M', 10);
    MemoWriter memo(MemoWriter::DBase3, 512);
    for (uint32_t r = 0; r < recordCount; ++r) {
        // The block returned here is written into the NOTES field below, as ten-digit-wide decimal
        // text.
        const uint32_t block = memo.Add(MemoText(r));
        // For r = 2, AMOUNT is "6.25" padded to "    6.25"; BORN and OK alternate, so odd records
        // get 19990228 and "T".
        table.AddRecord({"Name" + std::to_string(r), RightAligned(std::to_string(r * 3) + ".25", 8),
                         "1999" + std::string(r % 2 ? "0228" : "1231"), r % 2 ? "T" : "F",
                         MemoWriter::DecimalField(block, 10)},
                        r == 1);
    }
    return Finish(table, recordCount, memo, ".dbt");
}

DbfFixture MakeFoxProTable(uint32_t recordCount)
{
    DbfWriter table(0xF5);
    table.AddField("NAME", 'C', 12).AddField("COUNT", 'N', 5).AddField("NOTES", 'M', 4);
    MemoWriter memo(MemoWriter::FoxPro, 64);
    for (uint32_t r = 0; r < recordCount; ++r) {
        const uint32_t block = memo.Add(MemoText(r));
        // The FoxPro memo field takes the block as a 4-byte binary number, not as text.
        table.AddRecord({"Fox" + std::to_string(r), RightAligned(std::to_string(r), 5), MemoWriter::BinaryField(block)},
                        r == 1);
    }
    return Finish(table, recordCount, memo, ".fpt");
}

DbfFixture MakeLevel7Table(uint32_t recordCount)
{
    DbfWriter table(0x8C);
    table.WithLevel7Layout()
        .AddField("ID", '+', 4)
        .AddField("CUSTOMER_NAME", 'C', 14)
        .AddField("RATE", 'O', 8)
        .AddField("STAMP", '@', 8)
        .AddField("NOTES", 'M', 10);
    MemoWriter memo(MemoWriter::DBase4, 512);
    for (uint32_t r = 0; r < recordCount; ++r) {
        const uint32_t block = memo.Add(MemoText(r));
        // IDs start at 1 (r + 1), and each record's STAMP day is one past the previous record's.
        table.AddRecord({DbfWriter::Level7Integer(static_cast<int32_t>(r + 1)), "Customer" + std::to_string(r),
                         DbfWriter::Level7Double(r * 1.25 - 2), DbfWriter::Level7Timestamp(2451545 + r, r * 1000),
                         MemoWriter::DecimalField(block, 10)},
                        r == 1);
    }
    return Finish(table, recordCount, memo, ".dbt");
}

} // namespace robustness
