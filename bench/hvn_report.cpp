// How fast HVN's record report opens over a big table, and how fast it jumps to its end.
//
// Writes a dBASE III table of 10 million records (two fields, 19-byte records, about 190 MB)
// in a private temporary folder, hands its layout to a TDBase as the engine's callback would,
// then, offscreen, measures:
//   open   creating TReportForm, showing it and drawing its first rows
//   jump   scrollToBottom and drawing the rows at the end
// and prints both. The goal: under 0.5 s to open, and a jump that
// costs no more than drawing one screen. The folder is removed on every path out.
//
// Usage: hvn_report [records, default 10000000]
#include "BenchSupport.h"
#include "dbf_repair/DBase.h"
#include "dbf_repair/ReportFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kNameLength = 10;
constexpr int kAmountLength = 8;
constexpr int kRecordLength = 1 + kNameLength + kAmountLength;
constexpr int kHeaderLength = 32 + 2 * 32 + 1;

std::vector<uint8_t> Descriptor(const char *name, char type, int length)
{
    std::vector<uint8_t> d(32, 0);
    std::memcpy(d.data(), name, std::strlen(name));
    d[11] = static_cast<uint8_t>(type);
    d[16] = static_cast<uint8_t>(length);
    return d;
}

bool WriteTable(const std::string &path, uint32_t records)
{
    const int fd = bench::CreateNewFile(path);
    if (fd < 0)
        return false;
    std::vector<uint8_t> header(32, 0);
    header[0] = 0x03;
    bench::PutLE(header, 4, records, 4);
    bench::PutLE(header, 8, kHeaderLength, 2);
    bench::PutLE(header, 10, kRecordLength, 2);
    for (const auto &d : {Descriptor("NAME", 'C', kNameLength), Descriptor("AMOUNT", 'N', kAmountLength)})
        header.insert(header.end(), d.begin(), d.end());
    header.push_back(0x0D);
    bool ok = bench::WriteAll(fd, header.data(), header.size());
    constexpr uint32_t kChunk = 65536;
    std::vector<char> chunk;
    for (uint32_t first = 0; ok && first < records; first += kChunk) {
        chunk.clear();
        for (uint32_t r = first; r < records && r < first + kChunk; ++r) {
            char name[16];
            std::snprintf(name, sizeof name, "N%u", r + 1);
            char record[kRecordLength + 1];
            std::snprintf(record, sizeof record, " %-10.10s%8u", name, (r * 7u) % 100000000u);
            chunk.insert(chunk.end(), record, record + kRecordLength);
        }
        ok = bench::WriteAll(fd, chunk.data(), chunk.size());
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    const uint32_t records = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 10000000u;

    bench::ScratchFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string table = folder.Path() + "/big.dbf";
    QElapsedTimer clock;
    clock.start();
    if (!WriteTable(table, records)) {
        std::fprintf(stderr, "cannot write %s\n", table.c_str());
        return 1;
    }
    std::printf("table: %u records, %.1f MB written in %lld ms\n", records,
                (kHeaderLength + double(records) * kRecordLength) / 1e6, static_cast<long long>(clock.elapsed()));

    TDBase db;
    db.AddField(Descriptor("NAME", 'C', kNameLength).data());
    db.AddField(Descriptor("AMOUNT", 'N', kAmountLength).data());
    db.DataOffset = kHeaderLength;
    db.RecordCount = records;
    if (!db.OpenTable(QString::fromStdString(table))) {
        std::fprintf(stderr, "%s\n", qPrintable(db.OpenError()));
        return 1;
    }

    clock.restart();
    TReportForm form(nullptr, QString::fromStdString(table), db);
    const qint64 created = clock.elapsed();
    form.show();
    QApplication::processEvents();
    auto *list = form.findChild<TReportList *>(QStringLiteral("ReportList"));
    list->viewport()->repaint();
    const qint64 opened = clock.elapsed();

    clock.restart();
    list->scrollToBottom();
    list->viewport()->repaint();
    const qint64 jumped = clock.elapsed();
    const int lastShown = list->LastVisibleRow();

    std::printf("open: %lld ms (window made in %lld ms)%s\n", static_cast<long long>(opened),
                static_cast<long long>(created), opened < 500 ? "" : "  -- over the 0.5 s goal");
    std::printf("jump to the last row: %lld ms, last row shown: %d of %u\n", static_cast<long long>(jumped),
                lastShown + 1, records);
    return lastShown + 1 == static_cast<int>(records) ? 0 : 1;
}
