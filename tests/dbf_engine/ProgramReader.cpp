/*
 * Runs the engine's analysis with a recorder, then reads the same table through TDBase, giving it
 * the recovered descriptors and record area, so each cell's shown text can be set beside its raw
 * file bytes. AnalyzeFile must run first: ReadAsTheProgram takes its descriptors and areas, and
 * returns no records unless exactly one area was recorded or if the table fails to open.
 */
#include "ProgramReader.h"

#include "dbf_repair/DBase.h"
#include "TempDir.h"
#include "Windows1252.h"

#include <QString>

namespace dbftest {

Analysis AnalyzeFile(const std::string &path, uint32_t options)
{
    DbfRecorder recorder;
    Analysis analysis;
    analysis.result = Analyze(path, options, &recorder);
    analysis.descriptors = recorder.Descriptors();
    analysis.areas = recorder.Areas();
    analysis.events = recorder.events;
    return analysis;
}

std::vector<ShownRecord> ReadAsTheProgram(const std::string &tablePath, const Analysis &analysis, uint32_t options)
{
    std::vector<ShownRecord> records;
    if (analysis.areas.size() != 1)
        return records;
    TDBase db;
    db.Options = options;
    for (const auto &d : analysis.descriptors)
        db.AddField(d.data());
    const RecordArea area = analysis.areas[0];
    // The area is handed over as 12 little-endian bytes: 8 of firstRecord, then 4 of count. For
    // example, firstRecord 65 gives 0x41 followed by seven zero bytes.
    uint8_t areaBytes[12];
    for (int i = 0; i < 8; ++i)
        areaBytes[i] = static_cast<uint8_t>(area.firstRecord >> (8 * i));
    for (int i = 0; i < 4; ++i)
        areaBytes[8 + i] = static_cast<uint8_t>(area.count >> (8 * i));
    db.SetRecordArea(areaBytes);
    const QString table = QString::fromStdString(tablePath);
    if (!db.OpenTable(table))
        return records;
    db.OpenMemo(GetMemoFileName(table, db.Header));  // without it the memo cells are empty

    // The raw bytes and the deletion flag come from the file itself, by the same layout.
    const std::vector<uint8_t> bytes = testsupport::ReadWholeFile(tablePath);
    // The record length is 1 for the deletion flag plus each field's length, so two fields of 5
    // give 11.
    std::size_t recordLength = 1;
    for (const auto &d : analysis.descriptors)
        recordLength += HvnFieldLength(d.data());
    for (uint32_t i = 0; i < area.count; ++i) {
        const uint64_t start = area.firstRecord + static_cast<uint64_t>(i) * recordLength;
        // A record that runs past the end of the file keeps its blanks, so its flag reads ' '
        // there.
        std::string record(recordLength, ' ');
        if (start < bytes.size())
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                        std::min<uint64_t>(recordLength, bytes.size() - start), record.begin());
        ShownRecord shown;
        shown.flag = record[0];
        std::size_t at = 1;
        for (std::size_t f = 0; f < analysis.descriptors.size(); ++f) {
            const std::size_t length = HvnFieldLength(analysis.descriptors[f].data());
            shown.raw.push_back(record.substr(at, length));
            at += length;
            // The shown text is asked of the program by record index i within the area and field
            // index f.
            shown.shown.push_back(GetFieldText(db, i, static_cast<int64_t>(f)).toStdString());
        }
        records.push_back(std::move(shown));
    }
    return records;
}

std::string Windows1252ToUtf8(const std::string &bytes)
{
    return QString::fromStdU16String(testsupport::FromWindows1252(bytes)).toStdString();
}

} // namespace dbftest
