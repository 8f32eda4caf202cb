// TDBase, the record reader of the report: the layout arithmetic (FieldEnd, 64-bit record
// positions), the memo file choice and block size, what each field type shows, the code pages,
// open failures and cells behind the end of the file; and every corpus table cell by cell
// against python3-dbfread.
#include "dbf_repair/DBase.h"
#include "DbfWriter.h"
#include "frontend_common/Ulvane.h"
#include "GuiTestSupport.h"
#include "hvn.h"
#include "LockingProcess.h"
#include "NumberedName.h"
#include "TestFiles.h"
#include "Windows1252.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using testsupport::DbfWriter;
using testsupport::MemoWriter;

namespace {

// Builds the `size` low bytes of `value`, least significant first, so LE(0x0102, 2) gives
// "\x02\x01". Callers pass 4 or 8 to lay out the binary integers, currencies and stamps of the
// little-endian field types.
std::string LE(uint64_t value, int size)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

// Copies the double's bit pattern through memcpy into an integer, then lays it out with LE as 8
// little-endian bytes, the layout a B field holds.
std::string DoubleBytes(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return LE(bits, 8);
}

// Keeps every byte of the string, NULs included, since the std::string iterators run over its
// whole size.
std::vector<uint8_t> ToBytes(const std::string &text) { return {text.begin(), text.end()}; }

// What a single-byte table without a code-page mark should show, decoded apart from the reader.
QString FromWindows1252(const std::string &bytes)
{
    return QString::fromStdU16String(testsupport::FromWindows1252(bytes));
}

// Feeds TDBase from the engine's callback, as the main window does.
int32_t FeedReader(int32_t code, const void *data, uintptr_t userData)
{
    // userData is the TDBase that AnalyzeInto hands to the engine. Descriptor and record-area
    // reports go to the reader, and any other callback code is ignored.
    auto *db = reinterpret_cast<TDBase *>(userData);
    if (code == CB_FIELD_DESCRIPTOR)
        db->AddField(static_cast<const uint8_t *>(data));
    else if (code == CB_RECORD_AREA)
        db->SetRecordArea(static_cast<const uint8_t *>(data));
    // The callback returns 0 for every code, whatever it was given.
    return 0;
}

int32_t AnalyzeInto(TDBase &db, const QString &path)
{
    // The encoded name must stay alive for the whole engine run, because constData() points into
    // this QByteArray.
    const QByteArray source = QFile::encodeName(path);
    // Runs the analysis with the reader's own Options and routes its callbacks to FeedReader with
    // &db as user data. The tests expect 1 from an analysis that recovered the table.
    return Ulvane::RunEngine(&AnalyzeTable, HVN_BLOCK_MASK, source.constData(), 0, db.Options, "", &FeedReader,
                             &db);
}

// The layout of a written table handed to the reader as the engine would report it.
void TakeLayout(TDBase &db, const DbfWriter &writer, uint32_t count)
{
    // Each descriptor is handed over exactly as the writer built it. DataOffset is the header
    // length, so record 0 starts right behind the header. The count comes from the caller and may
    // be larger than the number of records written, which is how cells behind the end of the file
    // are reached.
    for (std::size_t i = 0; i < writer.FieldCount(); ++i)
        db.AddField(writer.Descriptor(i).data());
    db.DataOffset = writer.HeaderLength();
    db.RecordCount = count;
}

// --- python3-dbfread (tests/dbf_engine/dbf_oracle.py) ------------------------------------

struct OracleValue {
    QString kind;
    std::string raw;
    std::string value;
};

// available turns true only when the script printed a COUNT line. types and names run in field
// order. Live and deleted records are kept apart, each list in file order.
struct OracleTable {
    bool available = false;
    std::vector<char> types;
    std::vector<QString> names;
    std::vector<std::vector<OracleValue>> live, deleted;
};

// The script writes "-" for an empty value. Anything else is hex and decodes to raw bytes, NULs
// included.
std::string FromHex(const QByteArray &hex) { return hex == "-" ? std::string() : QByteArray::fromHex(hex).toStdString(); }

// Runs the dbfread script on the table and parses its line protocol into an OracleTable. A run
// that does not finish within 120 s, or exits with a nonzero code, leaves the table unavailable,
// so the caller skips rather than fails.
OracleTable ReadWithDbfread(const QString &table)
{
    OracleTable oracle;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SUITE_SOURCE_DIR "/tests/dbf_engine/dbf_oracle.py"), table});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return oracle;
    // Points at the list picked by the last REC line. V lines seen before any REC are dropped.
    std::vector<std::vector<OracleValue>> *records = nullptr;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        // split always yields at least one word, even for the empty last line, so words[0] exists.
        // The size checks throw out lines of the wrong shape.
        const QList<QByteArray> words = line.split(' ');
        if (words[0] == "FIELD" && words.size() == 4) {
            oracle.names.push_back(QString::fromStdString(FromHex(words[1])));
            // The field type is the first byte of the decoded hex. An empty type becomes '\0',
            // which Matches treats as a byte with no value.
            oracle.types.push_back(FromHex(words[2]).empty() ? '\0' : FromHex(words[2])[0]);
        } else if (words[0] == "COUNT") {
            oracle.available = true;
        } else if (words[0] == "REC" && words.size() == 2) {
            // "L" marks a live record and anything else a deleted one. Each REC opens a new, empty
            // record that the V lines behind it fill in order.
            records = words[1] == "L" ? &oracle.live : &oracle.deleted;
            records->emplace_back();
        } else if (words[0] == "V" && words.size() == 4 && records) {
            records->back().push_back({QString::fromLatin1(words[1]), FromHex(words[2]), FromHex(words[3])});
        }
    }
    return oracle;
}

// When every character is in the set, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
// whole text goes. For example, "ab  \0" trimmed of " \0" gives "ab", and "   " gives "".
std::string TrimRight(std::string text, const std::string &characters)
{
    text.erase(text.find_last_not_of(characters) + 1);
    return text;
}

// Four decimals, as a currency value shows: "18" -> "18.0000", "-0.5" -> "-0.5000".
QString WithFourDecimals(const std::string &decimal)
{
    // Tracing "-0.5": the point is at 2, so there is 1 decimal and 3 zeros are added. For "18"
    // there is no point, so '.' is added and all 4 zeros follow.
    QString text = QString::fromStdString(decimal);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point < 0)
        text += QLatin1Char('.');
    return text + QString(4 - decimals, QLatin1Char('0'));
}

// "2015-05-27T10:18:33.123000" -> "2015-05-27 10:18:33.123".
QString FromIsoDateTime(const std::string &iso)
{
    // Only the first 'T' is expected, since an ISO stamp holds exactly one. A stamp without a
    // fraction comes back unchanged. Otherwise left(point + 4) keeps the point and three digits,
    // i.e. milliseconds.
    QString text = QString::fromStdString(iso).replace(QLatin1Char('T'), QLatin1Char(' '));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? text : text.left(point + 4);
}

// The text of a memo as the program's 255-byte buffer holds it, up to the first NUL.
std::string ShownMemo(std::string memo)
{
    // Cut in place: GCC 12 at -O2 warns falsely of a copy out of bounds in substr() + a literal.
    if (memo.size() > 255) {
        // 241 bytes plus the 14 of "(Truncated...)" make exactly 255, the buffer's size. A memo of
        // exactly 255 bytes is kept whole.
        memo.resize(241);
        memo += "(Truncated...)";
    }
    // The NUL cut comes after the length cut, so a NUL lying beyond byte 241 of a long memo is
    // dropped with the tail and never shortens the text.
    if (const std::size_t nul = memo.find('\0'); nul != std::string::npos)
        memo.resize(nul);
    return memo;
}

// dbfread 2.0.7 reads a dBASE IV memo block (a DBT beside a table whose version is not 0x83)
// as the stated length of bytes after the 8-byte head, although that length counts the head:
// it brings up to 8 bytes from behind the memo's end (in dbase_8b.dbt the leftovers of longer
// texts rewritten in place). The engine takes the stated length.
bool IsDbase4OverRead(const std::string &memo, const QString &shown)
{
    // Tries dropping 1 to 8 bytes from dbfread's value and accepts the cell if any shorter form,
    // decoded as Windows-1252, equals what is shown. The bound extra <= memo.size() keeps substr's
    // length from wrapping on short memos.
    for (std::size_t extra = 1; extra <= 8 && extra <= memo.size(); ++extra) {
        if (FromWindows1252(memo.substr(0, memo.size() - extra)) == shown)
            return true;
    }
    return false;
}

// Decides whether one shown cell agrees with dbfread's value for the field type. Each type
// compares in its own way: text is trimmed, numbers are compared as doubles, currency is given
// four decimals and stamps are cut to milliseconds. Any kind that does not fit the type is a
// mismatch.
bool Matches(char type, bool visualFoxPro, const OracleValue &truth, const QString &shown, bool dbase4Memo)
{
    const QString &kind = truth.kind;
    // V counts as a memo only outside Visual FoxPro, where it is stored inline instead.
    const bool memoType = type == 'M' || type == 'G' || type == 'P' || (type == 'V' && !visualFoxPro);
    if (memoType) {
        if (kind == QLatin1String("null"))
            return shown.isEmpty();
        if (kind == QLatin1String("picture"))
            return shown == QLatin1String("Picture");
        if (kind == QLatin1String("object"))
            return shown == QLatin1String("Object");
        // A memo text is put through the same 255-byte cut and NUL cut as the program's buffer
        // before the two are compared. The dBASE IV over-read is accepted only when the caller
        // says the memo file is a DBT beside a table of another version than 0x83.
        return shown == FromWindows1252(ShownMemo(truth.value)) || (dbase4Memo && IsDbase4OverRead(truth.value, shown));
    }
    const bool null = kind == QLatin1String("null");
    switch (type) {
    case 'C':
    case 'V':
    {
        // dbfread drops trailing blanks and NULs; the program shows the text up to a NUL.
        QString text = shown;
        // Only blanks are chopped from the shown text. dbfread's value loses blanks and NULs,
        // which covers a field padded with either.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        // std::string(" \0", 2) is needed because a plain " \0" literal would stop at the NUL and
        // give only " ", so NULs would never be trimmed.
        return kind == QLatin1String("str") && text == FromWindows1252(TrimRight(truth.value, std::string(" \0", 2)));
    }
    case 'D':
        // A null date matches any blank cell, such as the eight spaces the program shows for a
        // date of NULs.
        return null ? shown.trimmed().isEmpty() : kind == QLatin1String("date") && shown == QString::fromStdString(truth.value);
    case 'L':
        // A null logical may be shown as "?" (an unreadable flag) or as a blank.
        if (null)
            return shown == QLatin1String("?") || shown == QLatin1String(" ");
        // Only the first shown character counts: true accepts T, t, Y or y, and false accepts F,
        // f, N or n.
        return kind == QLatin1String("bool") && !shown.isEmpty() &&
               QString::fromLatin1(truth.value == "T" ? "TtYy" : "FfNn").contains(shown[0]);
    case 'N':
    case 'F':
        if (null)
            return shown.trimmed().isEmpty();
        if (kind == QLatin1String("int") && shown.trimmed() == QString::fromStdString(truth.value))
            return true;
        return (kind == QLatin1String("int") || kind == QLatin1String("float")) &&
               shown.trimmed().toDouble() == QString::fromStdString(truth.value).toDouble();
    case 'I':
    case '+':
        // Binary integers, + included, must match the decimal text exactly, with no trimming.
        return kind == QLatin1String("int") && shown == QString::fromStdString(truth.value);
    case 'Y':
        // dbfread gives a currency as a decimal with as many digits as it needs, so it is widened
        // to the four decimals the program always shows.
        return kind == QLatin1String("decimal") && shown == WithFourDecimals(truth.value);
    case 'T':
    case '@':
        // dbfread prints microseconds, and FromIsoDateTime cuts them to the milliseconds shown. A
        // null stamp must show as empty.
        return null ? shown.isEmpty() : kind == QLatin1String("datetime") && shown == FromIsoDateTime(truth.value);
    case 'B':
        // A B double must match dbfread's text exactly, so the program's float format is held to
        // it digit for digit.
        return kind == QLatin1String("float") && shown == QString::fromStdString(truth.value);
    default:
        // FoxPro's null flags (type 0) are bytes without a value of their own.
        return true;
    }
}

} // namespace

// Each slot builds a small table or memo file in m_dir with DbfWriter or MemoWriter, or takes one
// from the corpus. It hands the layout to TDBase, either straight through TakeLayout or through
// the engine with AnalyzeInto, and then checks the text GetFieldText shows.
class DBaseTest : public QObject {
    Q_OBJECT

private:
    guitest::IsolatedEnvironment m_environment;
    // The folder that every written table and memo file goes into. QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir m_dir;

    // Writes the bytes under the name in m_dir, overwriting any earlier file of that name. A write
    // failure stops the whole run through qFatal, since no later check could mean anything without
    // the file.
    QString Write(const QString &name, const std::vector<uint8_t> &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!guitest::WriteWholeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A one-field table with the given type and the value's bytes, opened with its layout.
    void OpenOneField(TDBase &db, uint8_t version, char type, const std::string &value, uint8_t codePage = 0)
    {
        // The field is exactly as long as the value, so a one-record table holds only the value's
        // bytes behind the deletion flag. A code page of 0 leaves the table without a mark.
        DbfWriter writer(version);
        writer.AddField("VALUE", type, static_cast<uint8_t>(value.size())).AddRecord({value}).WithCodePage(codePage);
        TakeLayout(db, writer, 1);
        QVERIFY(db.OpenTable(Write(QStringLiteral("one.dbf"), writer.Bytes())));
    }

private slots:
    // Runs after every test function and puts back the en_US default locale that
    // decimalPointsAreTheLocalesOwn switches to German. Without it, later number texts would use a
    // comma.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Checks the defaults of a fresh reader and that AddField and SetRecordArea read their buffers
    // at once rather than keep the pointers.
    void theCallbackEntriesKeepCopies()
    {
        TDBase db;
        QCOMPARE(db.Options, uint32_t{DBFOPT_DEFAULT});
        QCOMPARE(db.MemoBlockSize, 512);
        std::vector<uint8_t> descriptor = testsupport::MakeDescriptor("NAME", 'C', 10);
        db.AddField(descriptor.data());
        descriptor[0] = 'X';  // the engine's buffer is reused after the callback
        QCOMPARE(db.Fields.size(), std::size_t{1});
        // Byte 0 is the first letter of the name and byte 16 the length. Both still hold the
        // values from before the buffer was overwritten.
        QCOMPARE(db.Fields[0][0], uint8_t{'N'});
        QCOMPARE(db.Fields[0][16], uint8_t{10});

        // The record area is 8 little-endian bytes of DataOffset followed by 4 of the record
        // count. The values need more than 32 bits and the high bit, so a narrowed or signed read
        // would show.
        const std::vector<uint8_t> area = ToBytes(LE(0x0000000123456789ULL, 8) + LE(0xFEDCBA98u, 4));
        db.SetRecordArea(area.data());
        QCOMPARE(db.DataOffset, int64_t{0x123456789});
        QCOMPARE(db.RecordCount, uint32_t{0xFEDCBA98u});
    }

    // FieldEnd(db, i) is the sum of the lengths of fields 0 to i. An index below 0 gives 0, and an
    // index past the last field gives the total. 255 + 200 = 455 holds only if length bytes are
    // read as unsigned.
    void fieldEndSumsTheLengthsUpToAnIndex_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("end");
        QTest::newRow("no fields") << QList<int>{} << 3 << 0;
        QTest::newRow("no fields, index -1") << QList<int>{} << -1 << 0;
        QTest::newRow("index -1") << QList<int>{10, 8} << -1 << 0;
        QTest::newRow("index 0") << QList<int>{10, 8} << 0 << 10;
        QTest::newRow("last field") << QList<int>{10, 8} << 1 << 18;
        QTest::newRow("past the last field") << QList<int>{10, 8} << 7 << 18;
        QTest::newRow("lengths are unsigned") << QList<int>{255, 200} << 1 << 455;
    }
    void fieldEndSumsTheLengthsUpToAnIndex()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(int, index);
        QFETCH(int, end);
        TDBase db;
        // Each length goes into the descriptor's single length byte, so only values up to 255 can
        // be set here.
        for (int length : lengths)
            db.AddField(testsupport::MakeDescriptor("F", 'C', static_cast<uint8_t>(length)).data());
        QCOMPARE(FieldEnd(db, index), int64_t{end});
    }

    // The file is 400 bytes of '.', with the marker and the first cell placed at the offsets the
    // layout arithmetic gives. Every other cell therefore reads dots, and a wrong offset would
    // show them.
    void cellsAreReadWhereTheLayoutPutsThem()
    {
        // DataOffset 263, fields of 10 and 8 bytes: record 2, field 1 lies at 263 + 2 x 19 + 1 + 10.
        std::vector<uint8_t> bytes(400, '.');
        const std::string marker = "ABCDEFGH";
        std::copy(marker.begin(), marker.end(), bytes.begin() + 312);
        // Record 0, field 0 lies at 263 + 1 = 264, just behind the deletion flag.
        std::copy_n("FIRST     ", 10, bytes.begin() + 264);
        TDBase db;
        db.AddField(testsupport::MakeDescriptor("A", 'C', 10).data());
        db.AddField(testsupport::MakeDescriptor("B", 'C', 8).data());
        db.DataOffset = 263;
        db.RecordCount = 3;
        QVERIFY(db.OpenTable(Write(QStringLiteral("layout.dbf"), bytes)));
        QCOMPARE(GetFieldText(db, 2, 1), QString::fromStdString(marker));
        QCOMPARE(GetFieldText(db, 0, 0), QStringLiteral("FIRST     "));
        // Outside the recovered layout every cell is empty.
        QCOMPARE(GetFieldText(db, 3, 0), QString());
        // Field 2 is past the two known fields, and -1 is before the first: both are outside the
        // layout.
        QCOMPARE(GetFieldText(db, 0, 2), QString());
        QCOMPARE(GetFieldText(db, 0, -1), QString());
        // Without descriptors no cell exists, and FieldEnd falls back to 0.
        db.Fields.clear();
        QCOMPARE(GetFieldText(db, 0, 0), QString());
        QCOMPARE(FieldEnd(db, 5), int64_t{0});
    }

    void recordPositionsUseSixtyFourBits()
    {
        // DataOffset 3 x 10^9, records of 100 bytes: record 2 x 10^7, field 0 at 5 x 10^9 + 1.
        const QString path = m_dir.filePath(QStringLiteral("far.dbf"));
        const int64_t farField = 5000000001LL;
        {
            // The stream is closed at the end of this block, before OpenTable opens the same file.
            // SetSize makes the file reach past the far field without writing the bytes in
            // between.
            TFileStream64 sparse(path, fmCreate);
            sparse.SetSize(farField + 200);
            QCOMPARE(sparse.Seek(farField, TSeekOrigin::soBeginning), farField);
            QCOMPARE(sparse.Write("FAR AWAY", 8), 8);
        }
        TDBase db;
        db.AddField(testsupport::MakeDescriptor("TEXT", 'C', 99).data());
        db.DataOffset = 3000000000LL;
        // One more than the record read, so record 20000000 is the last one in the count.
        // 5000000001 is beyond 2^32, so a 32-bit position would land elsewhere.
        db.RecordCount = 20000001;
        QVERIFY(db.OpenTable(path));
        QCOMPARE(GetFieldText(db, 20000000, 0), QStringLiteral("FAR AWAY"));
        // A record area whose end leaves 64 bits gives empty cells, not a read elsewhere.
        db.DataOffset = std::numeric_limits<int64_t>::max() - 50;
        QCOMPARE(GetFieldText(db, 1, 0), QString());
        // A negative offset must also leave the cells empty, not read from before the file.
        db.DataOffset = -1;
        QCOMPARE(GetFieldText(db, 0, 0), QString());
    }

    void cellsBehindTheEndOfTheFileAreEmpty_data()
    {
        // The table below has 2 records of 8 bytes (flag, N 6, L 1), and the second is deleted.
        // The reader is told of 3, so record 2 lies wholly behind the file.
        QTest::addColumn<char>("type");
        QTest::addColumn<int>("cut");    // bytes cut off the end of the table
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("shown");
        // The last record is "*  12.5     T": flag, N(6), L(1).
        QTest::newRow("N, whole record there") << 'N' << 1 << 1 << "  12.5";
        QTest::newRow("N, record behind the end") << 'N' << 1 << 2 << "";
        QTest::newRow("N, field cut in the middle") << 'N' << 5 << 1 << "";
        QTest::newRow("L, record behind the end") << 'L' << 1 << 2 << "";
        QTest::newRow("L, only its field missing") << 'L' << 2 << 1 << "";
        QTest::newRow("L, whole record there") << 'L' << 1 << 1 << "T";
    }
    void cellsBehindTheEndOfTheFileAreEmpty()
    {
        QFETCH(char, type);
        QFETCH(int, cut);
        QFETCH(int, record);
        QFETCH(QString, shown);
        DbfWriter writer;
        writer.AddField("AMOUNT", 'N', 6).AddField("FLAG", 'L', 1);
        writer.AddRecord({"     1", "F"}).AddRecord({"  12.5", "T"}, true);
        std::vector<uint8_t> bytes = writer.Bytes();
        bytes.resize(bytes.size() - static_cast<std::size_t>(cut));
        TDBase db;
        // The count of 3 is more than the 2 written, so record 2 is wholly behind the end of the
        // file.
        TakeLayout(db, writer, 3);
        QVERIFY(db.OpenTable(Write(QStringLiteral("cut.dbf"), bytes)));
        QCOMPARE(GetFieldText(db, static_cast<uint32_t>(record), type == 'N' ? 0 : 1), shown);
    }

    // Rows for the text types: how each repairs or shows its bytes, and that C stops at the first
    // NUL.
    void plainValuesAreRepairedAndCutAtANul_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("C cut at its first NUL") << 'C' << QByteArray("AB\0CD", 5) << "AB";
        QTest::newRow("C of NULs") << 'C' << QByteArray(4, '\0') << "";
        // The engine repairs N: a number written left-aligned comes back right-aligned within the
        // 5 bytes, and text without a number shows as 0.
        QTest::newRow("N right-aligned by the engine") << 'N' << QByteArray("12   ") << "   12";
        QTest::newRow("N without a number") << 'N' << QByteArray("abc  ") << "    0";
        QTest::newRow("L not a flag") << 'L' << QByteArray("X") << "?";
        // Under the default Options the impossible month 13 is repaired, giving 20230101.
        QTest::newRow("D repaired (the option is on)") << 'D' << QByteArray("20231301") << "20230101";
        // A date of NULs shows as 8 blanks, not as an empty text.
        QTest::newRow("D of NULs") << 'D' << QByteArray(8, '\0') << "        ";
        // A type the reader does not know shows its byte unchanged.
        QTest::newRow("an unknown type as it stands") << '0' << QByteArray("\x04", 1) << "\x04";
    }
    void plainValuesAreRepairedAndCutAtANul()
    {
        QFETCH(char, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        TDBase db;
        OpenOneField(db, 0x03, type, bytes.toStdString());
        QCOMPARE(GetFieldText(db, 0, 0), shown);
    }

    void binaryTypesShowTheirValues_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<char>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        const auto raw = [](const std::string &s) { return QByteArray::fromStdString(s); };
        QTest::newRow("I 0") << 0x30 << 'I' << raw(LE(0, 4)) << "0";
        QTest::newRow("I 1") << 0x31 << 'I' << raw(LE(1, 4)) << "1";
        QTest::newRow("I -1") << 0x30 << 'I' << raw(LE(0xFFFFFFFFu, 4)) << "-1";
        QTest::newRow("I maximum") << 0x30 << 'I' << raw(LE(0x7FFFFFFFu, 4)) << "2147483647";
        QTest::newRow("I minimum") << 0x30 << 'I' << raw(LE(0x80000000u, 4)) << "-2147483648";
        QTest::newRow("I of a dBASE table too") << 0x03 << 'I' << raw(LE(77, 4)) << "77";
        QTest::newRow("Y 0") << 0x30 << 'Y' << raw(LE(0, 8)) << "0.0000";
        QTest::newRow("Y 18") << 0x31 << 'Y' << raw(LE(180000, 8)) << "18.0000";
        QTest::newRow("Y 12.3456") << 0x30 << 'Y' << raw(LE(123456, 8)) << "12.3456";
        QTest::newRow("Y -0.0001") << 0x30 << 'Y' << raw(LE(~uint64_t{0}, 8)) << "-0.0001";
        QTest::newRow("Y minimum") << 0x30 << 'Y' << raw(LE(uint64_t{1} << 63, 8)) << "-922337203685477.5808";
        // A stamp whose day is 0 shows as empty, even with nonzero milliseconds, as is the
        // all-blank form.
        QTest::newRow("T 0/0 is empty") << 0x30 << 'T' << raw(LE(0, 8)) << "";
        QTest::newRow("T blank is empty") << 0x30 << 'T' << QByteArray(8, ' ') << "";
        QTest::newRow("T day 0 is empty") << 0x30 << 'T' << raw(LE(0, 4) + LE(4, 4)) << "";
        // Julian day 2440588 is 1970-01-01. 45296789 ms is 12 h (43200000), 34 min (2040000) and
        // 56.789 s, giving 12:34:56.789.
        QTest::newRow("T 1970-01-01 midnight") << 0x30 << 'T' << raw(LE(2440588, 4) + LE(0, 4)) << "1970-01-01 00:00:00";
        QTest::newRow("T 2000-01-01 12:34:56.789")
            << 0x30 << 'T' << raw(LE(2451545, 4) + LE(45296789, 4)) << "2000-01-01 12:34:56.789";
        QTest::newRow("T 2000-02-29 23:59:59") << 0x30 << 'T' << raw(LE(2451604, 4) + LE(86399000, 4)) << "2000-02-29 23:59:59";
        // The B rows fix the number format: integral values keep ".0", and 0.0001 is still
        // positional while 0.00001 turns to an exponent. 1e15 is still positional while 1e16 is
        // not, and -0 keeps its sign.
        QTest::newRow("B 1.5") << 0x30 << 'B' << raw(DoubleBytes(1.5)) << "1.5";
        QTest::newRow("B 100") << 0x31 << 'B' << raw(DoubleBytes(100)) << "100.0";
        QTest::newRow("B 0") << 0x32 << 'B' << raw(DoubleBytes(0)) << "0.0";
        QTest::newRow("B -0") << 0x30 << 'B' << raw(DoubleBytes(-0.0)) << "-0.0";
        QTest::newRow("B one third") << 0x30 << 'B' << raw(DoubleBytes(1.0 / 3)) << "0.3333333333333333";
        QTest::newRow("B 0.1") << 0x30 << 'B' << raw(DoubleBytes(0.1)) << "0.1";
        QTest::newRow("B 0.0001") << 0x30 << 'B' << raw(DoubleBytes(0.0001)) << "0.0001";
        QTest::newRow("B 0.00001") << 0x30 << 'B' << raw(DoubleBytes(0.00001)) << "1e-05";
        QTest::newRow("B 1e15") << 0x30 << 'B' << raw(DoubleBytes(1e15)) << "1000000000000000.0";
        QTest::newRow("B 1e16") << 0x30 << 'B' << raw(DoubleBytes(1e16)) << "1e+16";
        QTest::newRow("B -1.25e100") << 0x30 << 'B' << raw(DoubleBytes(-1.25e100)) << "-1.25e+100";
        QTest::newRow("B 123456.789") << 0x30 << 'B' << raw(DoubleBytes(123456.789)) << "123456.789";
        // Without a _NullFlags field to tell the value's length, trailing blanks and NULs go.
        QTest::newRow("V inline, blanks cut") << 0x32 << 'V' << QByteArray("abc   ") << "abc";
        QTest::newRow("V inline, NULs cut") << 0x30 << 'V' << QByteArray("ab\0\0", 4) << "ab";
        // Q is shown as space-separated hex pairs, one for every byte, NULs included.
        QTest::newRow("Q inline as hex") << 0x32 << 'Q' << QByteArray("Ok\0\xff", 4) << "4F 6B 00 FF";
        // Outside the Visual FoxPro family B (dBASE's binary memo) and V are memo fields:
        // without a memo file, empty.
        QTest::newRow("B of a dBASE table") << 0x03 << 'B' << QByteArray("       12") << "";
        QTest::newRow("V of a dBASE table") << 0x03 << 'V' << QByteArray("abc") << "";
        QTest::newRow("I of another length") << 0x30 << 'I' << QByteArray("12") << "12";
        // Harbour's types, in tables of any version: + autoincrement, @ timestamp and = time of
        // the last change (both as T), ^ row version.
        QTest::newRow("+ 0") << 0x03 << '+' << raw(LE(0, 4)) << "0";
        QTest::newRow("+ 1") << 0x03 << '+' << raw(LE(1, 4)) << "1";
        // 256 is stored as 00 01 00 00, whose first byte is NUL. The cell must still show 256, so
        // binary fields are not cut at a NUL.
        QTest::newRow("+ 256 (00 01 00 00, no NUL cut)") << 0x03 << '+' << raw(LE(256, 4)) << "256";
        QTest::newRow("+ 40000") << 0xF5 << '+' << raw(LE(40000, 4)) << "40000";
        QTest::newRow("+ -1") << 0x03 << '+' << raw(LE(0xFFFFFFFFu, 4)) << "-1";
        QTest::newRow("+ minimum") << 0x30 << '+' << raw(LE(0x80000000u, 4)) << "-2147483648";
        QTest::newRow("@ zero timestamp is empty") << 0x03 << '@' << raw(LE(0, 8)) << "";
        QTest::newRow("@ blank is empty") << 0x03 << '@' << QByteArray(8, ' ') << "";
        QTest::newRow("@ 2000-01-01 12:34:56.789")
            << 0x03 << '@' << raw(LE(2451545, 4) + LE(45296789, 4)) << "2000-01-01 12:34:56.789";
        // 2440588 + 256 = 2440844. Counting 256 days from 1 January 1970 ends on 14 September.
        QTest::newRow("@ day 256") << 0x03 << '@' << raw(LE(2440844, 4) + LE(0, 4)) << "1970-09-14 00:00:00";
        QTest::newRow("= zero time is empty") << 0x03 << '=' << raw(LE(0, 8)) << "";
        QTest::newRow("= 2024-02-29 23:59:59")
            << 0x03 << '=' << raw(LE(2460370, 4) + LE(86399000, 4)) << "2024-02-29 23:59:59";
        // ^ is a 64-bit signed integer: all ones is -1, and the top bit clear with the rest set is
        // the maximum.
        QTest::newRow("^ 0") << 0x03 << '^' << raw(LE(0, 8)) << "0";
        QTest::newRow("^ 256") << 0x03 << '^' << raw(LE(256, 8)) << "256";
        QTest::newRow("^ -1") << 0x03 << '^' << raw(LE(~uint64_t{0}, 8)) << "-1";
        QTest::newRow("^ maximum") << 0x03 << '^' << raw(LE(~uint64_t{0} >> 1, 8)) << "9223372036854775807";
        // As with I, a + field of another length than 4 is shown as text.
        QTest::newRow("+ of another length") << 0x03 << '+' << QByteArray("12") << "12";
    }

    // dBASE level 7 fields, read through the engine (which sends them in the 32-byte form with
    // the level-7 mark) from a one-field table of the 48-byte layout.
    void level7BinaryTypesShowTheirValues_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<char>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        const auto raw = [](const std::string &s) { return QByteArray::fromStdString(s); };
        QTest::newRow("I 0 is 80 00 00 00") << 0x04 << 'I' << QByteArray("\x80\0\0\0", 4) << "0";
        QTest::newRow("I 1 is 80 00 00 01") << 0x04 << 'I' << QByteArray("\x80\0\0\x01", 4) << "1";
        QTest::newRow("I 256") << 0x04 << 'I' << raw(DbfWriter::Level7Integer(256)) << "256";
        QTest::newRow("I -1 is 7F FF FF FF") << 0x04 << 'I' << QByteArray("\x7f\xff\xff\xff", 4) << "-1";
        QTest::newRow("I maximum") << 0x8C << 'I' << raw(DbfWriter::Level7Integer(2147483647)) << "2147483647";
        QTest::newRow("I -2147483647") << 0x04 << 'I' << raw(DbfWriter::Level7Integer(-2147483647)) << "-2147483647";
        QTest::newRow("I blank (all zero) is empty") << 0x04 << 'I' << QByteArray(4, '\0') << "";
        QTest::newRow("+ 3") << 0x04 << '+' << raw(DbfWriter::Level7Integer(3)) << "3";
        QTest::newRow("+ 256") << 0x8C << '+' << raw(DbfWriter::Level7Integer(256)) << "256";
        // O is a big-endian double. For 0 and above only the sign bit is flipped, so 1.0 (3F F0..)
        // is stored as BF F0.. For negatives every bit is inverted, so -1.0 (BF F0..) becomes 40
        // 0F FF..
        QTest::newRow("O 1.5") << 0x04 << 'O' << raw(DbfWriter::Level7Double(1.5)) << "1.5";
        QTest::newRow("O 1.0 is BF F0 00..") << 0x04 << 'O' << QByteArray("\xbf\xf0\0\0\0\0\0\0", 8) << "1.0";
        QTest::newRow("O -1.0 is 40 0F FF..") << 0x04 << 'O' << QByteArray("\x40\x0f\xff\xff\xff\xff\xff\xff", 8)
                                             << "-1.0";
        QTest::newRow("O 0") << 0x04 << 'O' << raw(DbfWriter::Level7Double(0)) << "0.0";
        QTest::newRow("O -123456.789") << 0x8C << 'O' << raw(DbfWriter::Level7Double(-123456.789)) << "-123456.789";
        QTest::newRow("O 1e-05") << 0x04 << 'O' << raw(DbfWriter::Level7Double(0.00001)) << "1e-05";
        QTest::newRow("O blank is empty") << 0x04 << 'O' << QByteArray(8, '\0') << "";
        QTest::newRow("@ 2000-01-01 12:34:56.789")
            << 0x04 << '@' << raw(DbfWriter::Level7Timestamp(2451545, 45296789)) << "2000-01-01 12:34:56.789";
        // A level-7 @ is a double count of milliseconds. 86400000, one day, is 0001-01-01
        // midnight, so values below one day, and negative ones, show as empty.
        QTest::newRow("@ 1 January 0001 is 86 400 000 ms")
            << 0x04 << '@' << raw(DbfWriter::Level7Double(86400000.0)) << "0001-01-01 00:00:00";
        QTest::newRow("@ 9999-12-31 23:59:59")
            << 0x8C << '@' << raw(DbfWriter::Level7Timestamp(5373484, 86399000)) << "9999-12-31 23:59:59";
        QTest::newRow("@ blank is empty") << 0x04 << '@' << QByteArray(8, '\0') << "";
        QTest::newRow("@ before day 1 is empty") << 0x04 << '@' << raw(DbfWriter::Level7Double(1000.0)) << "";
        QTest::newRow("@ negative is empty") << 0x04 << '@' << raw(DbfWriter::Level7Double(-86400000.0 * 5)) << "";
        // A stamp whose sign bit was left clear is still read, as the row shows.
        QTest::newRow("@ with its sign bit left clear") << 0x04 << '@'
            << raw(std::string("\x42\xcc\x41\x8b\xa9\x9a\0\0", 8)) << "1970-01-01 00:00:00";
        QTest::newRow("L as in the other dialects") << 0x04 << 'L' << QByteArray("x") << "?";
        QTest::newRow("N as in the other dialects") << 0x04 << 'N' << QByteArray("12   ") << "   12";
        QTest::newRow("D as in the other dialects") << 0x04 << 'D' << QByteArray("20231301") << "20230101";
    }
    void level7BinaryTypesShowTheirValues()
    {
        QFETCH(int, version);
        QFETCH(char, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        DbfWriter writer(static_cast<uint8_t>(version));
        // The field length is 16 bits here, so the level-7 layout is written with its wider
        // descriptors. The engine still reports them in the 32-byte form.
        writer.WithLevel7Layout().AddField("VALUE", type, static_cast<uint16_t>(bytes.size()));
        writer.AddRecord({bytes.toStdString()});
        const QString path = Write(QStringLiteral("seven.dbf"), writer.Bytes());
        TDBase db;
        QCOMPARE(AnalyzeInto(db, path), 1);
        QCOMPARE(db.Fields.size(), std::size_t{1});
        // The engine marks a descriptor that came from a level-7 header, and the reader relies on
        // that mark to pick the level-7 decoding of I, +, O and @.
        QVERIFY(HvnIsLevel7Descriptor(db.Fields[0].data()));
        QCOMPARE(db.DataOffset, int64_t{writer.HeaderLength()});
        QVERIFY(db.OpenTable(path));
        QCOMPARE(GetFieldText(db, 0, 0), shown);
    }

    void level7TablesAreReadWithTheirMemoFile()
    {
        // A level-7 table with a memo (0x8C) keeps its memos in a DBT of dBASE IV blocks, and its
        // autoincrement IDs count 1, 2, 3 whatever its version byte says.
        MemoWriter memo(MemoWriter::DBase4, 512);
        DbfWriter writer(0x8C);
        writer.WithLevel7Layout().AddField("ID", '+', 4).AddField("CUSTOMER_NAME_IN_FULL", 'C', 12).AddField("NOTE", 'M', 10);
        for (int32_t id = 1; id <= 3; ++id)
            writer.AddRecord({DbfWriter::Level7Integer(id), "Customer " + std::to_string(id),
                              MemoWriter::DecimalField(memo.Add("note " + std::to_string(id)), 10)});
        // The same table runs twice, once with its own version 0x8C and once with the version byte
        // zeroed. The memo file, the IDs and the texts must come out the same both times.
        for (const uint8_t version : {uint8_t{0x8C}, uint8_t{0x00}}) {
            std::vector<uint8_t> bytes = writer.Bytes();
            bytes[0] = version;
            const QString path = Write(QStringLiteral("memo7.dbf"), bytes);
            // The memo twin is written again beside the table on each pass, under the table's
            // stem.
            Write(QStringLiteral("memo7.dbt"), memo.Bytes());
            TDBase db;
            QCOMPARE(AnalyzeInto(db, path), 1);
            QVERIFY(db.OpenTable(path));
            QVERIFY(NeedsMemoFile(db));
            QVERIFY(db.OpenMemo(GetMemoFileName(path, db.Header)));
            QCOMPARE(db.RecordCount, 3u);
            // The 32-byte form the engine reports holds 11 bytes of name, so the long level-7 name
            // arrives cut to its first 11 characters.
            QCOMPARE(QString::fromLatin1(reinterpret_cast<const char *>(db.Fields[1].data()), 11),
                     QStringLiteral("CUSTOMER_NA"));
            for (uint32_t r = 0; r < 3; ++r) {
                QCOMPARE(GetFieldText(db, r, 0), QString::number(r + 1));
                // "Customer 1" is 10 characters in a C field of 12, so two blanks follow it.
                QCOMPARE(GetFieldText(db, r, 1), QStringLiteral("Customer %1  ").arg(r + 1));
                QCOMPARE(GetFieldText(db, r, 2), QStringLiteral("note %1").arg(r + 1));
            }
        }
    }
    // Runs each row of binaryTypesShowTheirValues_data through a one-field table of the row's
    // version, laid out directly rather than by the engine.
    void binaryTypesShowTheirValues()
    {
        QFETCH(int, version);
        QFETCH(char, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        TDBase db;
        OpenOneField(db, static_cast<uint8_t>(version), type, bytes.toStdString());
        QCOMPARE(GetFieldText(db, 0, 0), shown);
    }

    void characterFieldsLongerThan255AreReadWhole()
    {
        // FoxPro's NOTE C 44/1: 300 bytes, the high byte of the length in the decimal count.
        DbfWriter writer(0xF5);
        // A 300-byte C field: 300 = 44 + 1 × 256, with the high byte of the length held in the
        // decimal count.
        writer.AddField("ID", 'C', 2).AddField("NOTE", 'C', 300).AddField("AMOUNT", 'N', 6, 2);
        for (int i = 0; i < 5; ++i) {
            std::vector<std::string> record(3);
            record[0] = {'r', static_cast<char>('0' + i)};
            record[1].assign(299, static_cast<char>('a' + i));
            record[1] += '!';
            record[2] = "  2.50";
            writer.AddRecord(record);
        }
        const QString path = Write(QStringLiteral("wide.dbf"), writer.Bytes());
        TDBase db;
        QCOMPARE(AnalyzeInto(db, path), 1);
        QCOMPARE(db.Fields.size(), std::size_t{3});
        QCOMPARE(db.RecordCount, uint32_t{5});
        // FieldEnd(db, 1) = 2 + 300 = 302, so the engine gave the NOTE field its full length and
        // not 44.
        QCOMPARE(FieldEnd(db, 1), int64_t{302});
        QVERIFY(db.OpenTable(path));
        for (uint32_t r = 0; r < 5; ++r) {
            QCOMPARE(GetFieldText(db, r, 0), QStringLiteral("r%1").arg(r));
            // 299 letters and a closing '!' show that the 300th byte is read too.
            QCOMPARE(GetFieldText(db, r, 1), QString(299, QLatin1Char(static_cast<char>('a' + r))) + QLatin1Char('!'));
            QCOMPARE(GetFieldText(db, r, 2), QStringLiteral("  2.50"));
        }
    }

    void varcharAndVarbinaryTakeTheirLengthFromNullFlags_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<bool>("nullable");
        QTest::addColumn<QByteArray>("value");  // the field's 6 bytes
        QTest::addColumn<int>("nullFlags");      // the byte of _NullFlags
        QTest::addColumn<QString>("shown");
        // Bits in field order: the first V/Q field takes bit 0 (its length bit), and, when
        // nullable, bit 1 (its null bit); the second field (a plain nullable C) the next bit.
        QTest::newRow("V, bit clear: the whole field") << 'V' << false << QByteArray("abc   ") << 0 << "abc   ";
        QTest::newRow("V, bit set: the length in the last byte") << 'V' << false << QByteArray("abc  \x03") << 1 << "abc";
        QTest::newRow("V, bit set, length 0") << 'V' << false << QByteArray("     \0", 6) << 1 << "";
        QTest::newRow("V, bit set, length past the field") << 'V' << false << QByteArray("abcde\x09") << 1 << "abcde";
        QTest::newRow("V, another field's bit set") << 'V' << false << QByteArray("abcdef") << 2 << "abcdef";
        QTest::newRow("V nullable, null bit set") << 'V' << true << QByteArray("abc  \x03") << 2 << "";
        QTest::newRow("V nullable, length bit set") << 'V' << true << QByteArray("ab   \x02") << 1 << "ab";
        QTest::newRow("Q, bit set") << 'Q' << false << QByteArray("Ok\0\0\0\x02", 6) << 1 << "4F 6B";
        QTest::newRow("Q, bit clear") << 'Q' << false << QByteArray("Ok\0\0\0\x02", 6) << 0 << "4F 6B 00 00 00 02";
    }
    // The table is Visual FoxPro 0x32 with VALUE (V or Q, 6 bytes), OTHER (C 2) and a 1-byte
    // _NullFlags of type '0'. Which bits of that byte VALUE owns depends on whether it is
    // nullable.
    void varcharAndVarbinaryTakeTheirLengthFromNullFlags()
    {
        QFETCH(char, type);
        QFETCH(bool, nullable);
        QFETCH(QByteArray, value);
        QFETCH(int, nullFlags);
        QFETCH(QString, shown);
        DbfWriter writer(0x32);
        writer.AddField("VALUE", type, 6).AddField("OTHER", 'C', 2).AddField("_NullFlags", '0', 1).WithFoxProBlock();
        writer.AddRecord({value.toStdString(), "zz", std::string(1, static_cast<char>(nullFlags))});
        std::vector<uint8_t> bytes = writer.Bytes();
        if (nullable)
            bytes[DbfWriter::DescriptorOffset(0) + 18] |= 0x02;
        // OTHER is always nullable, so it takes the _NullFlags bit after VALUE's. That is how
        // "another field's bit" (bit 1 with a non-nullable VALUE) reaches OTHER and leaves VALUE
        // whole.
        bytes[DbfWriter::DescriptorOffset(1) + 18] |= 0x02;
        const QString path = Write(QStringLiteral("var.dbf"), bytes);
        TDBase db;
        QCOMPARE(AnalyzeInto(db, path), 1);
        QCOMPARE(db.Fields.size(), std::size_t{3});
        // Byte 11 is the type, which must reach the reader unchanged for the length rules to
        // apply.
        QCOMPARE(db.Fields[0][11], static_cast<uint8_t>(type));
        QVERIFY(db.OpenTable(path));
        QCOMPARE(GetFieldText(db, 0, 0), shown);
        // The field behind VALUE is still read at its own offset, whatever length VALUE's bits
        // give.
        QCOMPARE(GetFieldText(db, 0, 1), QStringLiteral("zz"));
    }

    void blobsAreReadThroughTheMemoFile()
    {
        // W is read from the FPT by a 4-byte binary block number, like the Visual FoxPro memos,
        // and shows its bytes as text.
        MemoWriter memo(MemoWriter::FoxPro, 64);
        const uint32_t block = memo.Add("blob bytes");
        DbfWriter writer(0x30);
        writer.AddField("BLOB", 'W', 4).AddField("NAME", 'C', 4).WithFoxProBlock();
        writer.AddRecord({MemoWriter::BinaryField(block), "name"});
        const QString table = Write(QStringLiteral("blob.dbf"), writer.Bytes());
        Write(QStringLiteral("blob.fpt"), memo.Bytes());
        TDBase db;
        QCOMPARE(AnalyzeInto(db, table), 1);
        QCOMPARE(db.Fields.at(0)[11], uint8_t{'W'});
        QVERIFY(db.OpenTable(table));
        // W counts as a memo field, so its cell reads nothing until a memo file is open.
        QVERIFY(IsMemoField(db, db.Fields[0]));
        QCOMPARE(GetFieldText(db, 0, 0), QString());  // no memo file open yet
        QVERIFY(db.OpenMemo(GetMemoFileName(table, db.Header)));
        QCOMPARE(GetFieldText(db, 0, 0), QStringLiteral("blob bytes"));
        QCOMPARE(GetFieldText(db, 0, 1), QStringLiteral("name"));
    }

    // M, G, P and W are memos in every family. B and V are memos only outside Visual FoxPro, where
    // B is a double and V and Q are inline fields.
    void memoFieldsAreTheOnesTheReaderTakesFromTheMemoFile_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<char>("type");
        QTest::addColumn<bool>("memo");
        for (char type : std::string("MGPW")) {
            QTest::addRow("%c of dBASE", type) << 0x03 << type << true;
            QTest::addRow("%c of Visual FoxPro", type) << 0x30 << type << true;
        }
        QTest::newRow("V of dBASE") << 0x03 << 'V' << true;
        QTest::newRow("B of dBASE") << 0x83 << 'B' << true;
        QTest::newRow("V of Visual FoxPro") << 0x32 << 'V' << false;
        QTest::newRow("B of Visual FoxPro") << 0x30 << 'B' << false;
        QTest::newRow("Q of Visual FoxPro") << 0x32 << 'Q' << false;
        QTest::newRow("C") << 0x03 << 'C' << false;
    }
    void memoFieldsAreTheOnesTheReaderTakesFromTheMemoFile()
    {
        QFETCH(int, version);
        QFETCH(char, type);
        QFETCH(bool, memo);
        TDBase db;
        // IsMemoField decides by the table's version byte as well as the type. Here only Header[0]
        // is set and no file is open.
        db.Header[0] = static_cast<uint8_t>(version);
        db.AddField(testsupport::MakeDescriptor("F", type, 10).data());
        QCOMPARE(IsMemoField(db, db.Fields[0]), memo);
    }

    // The table has no end-of-file mark, so cutting 8 - kept bytes ends the file exactly inside
    // the last field of the last record.
    void fieldsCutByTheEndOfTheFile_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<QByteArray>("value");  // the last field's 8 bytes in the last record
        QTest::addColumn<int>("kept");          // bytes of it left in the file
        QTest::addColumn<QString>("shown");
        // A C field keeps the bytes that exist, padded with blanks to its 8. With no byte left at
        // all it shows as empty.
        QTest::newRow("C keeps what exists") << 'C' << QByteArray("abcdefgh") << 5 << "abcde   ";
        QTest::newRow("C with one byte") << 'C' << QByteArray("abcdefgh") << 1 << "a       ";
        QTest::newRow("C without a byte") << 'C' << QByteArray("abcdefgh") << 0 << "";
        QTest::newRow("C whole") << 'C' << QByteArray("abcdefgh") << 8 << "abcdefgh";
        // N, D and L are not read from a partial field: a number, date or flag cut short shows as
        // empty.
        QTest::newRow("N cut is no number") << 'N' << QByteArray("  123456") << 6 << "";
        QTest::newRow("D cut is no date") << 'D' << QByteArray("20240131") << 6 << "";
        QTest::newRow("L cut is no flag") << 'L' << QByteArray("T       ") << 7 << "";
        QTest::newRow("N whole") << 'N' << QByteArray("  123456") << 8 << "  123456";
    }
    void fieldsCutByTheEndOfTheFile()
    {
        QFETCH(char, type);
        QFETCH(QByteArray, value);
        QFETCH(int, kept);
        QFETCH(QString, shown);
        DbfWriter writer;
        writer.AddField("FIRST", 'C', 3).AddField("LAST", type, 8).WithEndOfFileMark(false);
        writer.AddRecord({"one", value.toStdString()}).AddRecord({"two", value.toStdString()});
        std::vector<uint8_t> bytes = writer.Bytes();
        // Removes the last 8 - kept bytes, which all belong to the last field of record 1.
        bytes.resize(bytes.size() - 8 + static_cast<std::size_t>(kept));
        TDBase db;
        TakeLayout(db, writer, 2);
        QVERIFY(db.OpenTable(Write(QStringLiteral("cut.dbf"), bytes)));
        QCOMPARE(GetFieldText(db, 1, 1), shown);
        // The first field of the cut record is whole, so it still shows.
        QCOMPARE(GetFieldText(db, 1, 0), QStringLiteral("two"));
    }

    void paddingBehindTheLastRecordIsNoRow_data()
    {
        // 152 = 1 flag + 11 + 140. The tail is appended behind the 8 records, and the table has no
        // end-of-file mark of its own.
        QTest::addColumn<QByteArray>("tail"); // the bytes behind 8 records of 152 bytes
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastId"); // the first field of the last row, trimmed
        // Padding after the records, whether 0x1A bytes or the mark followed by NULs, adds no row
        // to the engine's count.
        QTest::newRow("95 bytes of 0x1A") << QByteArray(95, '\x1A') << 8 << "r7";
        QTest::newRow("the mark and NUL bytes up to a block's end") << QByteArray(1, '\x1A') + QByteArray(40, '\0') << 8
                                                                    << "r7";
        QTest::newRow("the mark alone") << QByteArray(1, '\x1A') << 8 << "r7";
        // " cut" looks like the start of a record (a blank flag, then text), so the engine counts
        // a 9th row and its first field shows "cut".
        QTest::newRow("a record cut in its first field") << QByteArray(" cut") << 9 << "cut";
    }
    void paddingBehindTheLastRecordIsNoRow()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, rows);
        QFETCH(QString, lastId);
        DbfWriter writer;
        writer.AddField("ID", 'C', 11).AddField("TEXT", 'C', 140).WithEndOfFileMark(false);
        for (unsigned r = 0; r < 8; ++r)
            writer.AddRecord({testsupport::Numbered("r", r), "some words"});
        QCOMPARE(writer.RecordLength(), uint16_t{152});
        std::vector<uint8_t> bytes = writer.Bytes();
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        const QString path = Write(QStringLiteral("padded.dbf"), bytes);
        TDBase db;
        QCOMPARE(AnalyzeInto(db, path), 1);
        // The count is the one the engine recovered, not the one in the header.
        QCOMPARE(db.RecordCount, static_cast<uint32_t>(rows));
        QVERIFY(db.OpenTable(path));
        QCOMPARE(GetFieldText(db, db.RecordCount - 1, 0).trimmed(), lastId);
    }

    void decimalPointsAreTheLocalesOwn()
    {
        // Switches the default locale; cleanup restores en_US afterwards.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TDBase currency;
        OpenOneField(currency, 0x30, 'Y', LE(185000, 8));
        // 185000 ten-thousandths is 18.5, shown with four decimals and the German comma.
        QCOMPARE(GetFieldText(currency, 0, 0), QStringLiteral("18,5000"));
        TDBase number;
        OpenOneField(number, 0x30, 'B', DoubleBytes(-2.5e-7));
        // The exponent form uses the locale's comma as well.
        QCOMPARE(GetFieldText(number, 0, 0), QStringLiteral("-2,5e-07"));
        TDBase positional;
        OpenOneField(positional, 0x30, 'B', DoubleBytes(1234.5));
        QCOMPARE(GetFieldText(positional, 0, 0), QStringLiteral("1234,5"));
    }

    // Each row sets the table's code-page mark and one byte string, then expects the decoded text.
    // A missing or unknown mark falls back to Windows-1252.
    void textsAreDecodedByTheCodePageMark_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0x01 CP437") << 0x01 << QByteArray("caf\x82") << QStringLiteral(u"café");
        QTest::newRow("0x02 CP850") << 0x02 << QByteArray("\x9b") << QStringLiteral(u"ø");
        QTest::newRow("0x03 Windows-1252") << 0x03 << QByteArray("\x80 5") << QStringLiteral(u"€ 5");
        QTest::newRow("0x57 Windows-1252") << 0x57 << QByteArray("\x93x\x94") << QStringLiteral(u"“x”");
        QTest::newRow("0x64 CP852") << 0x64 << QByteArray("\xa5") << QStringLiteral(u"ą");
        QTest::newRow("0x65 CP866") << 0x65 << QByteArray("\x80\xa0") << QStringLiteral(u"Аа");
        QTest::newRow("0xC8 Windows-1250") << 0xC8 << QByteArray("\x8a") << QStringLiteral(u"Š");
        QTest::newRow("0xC9 Windows-1251") << 0xC9 << QByteArray("\xc0\xff") << QStringLiteral(u"Ая");
        QTest::newRow("0xCA Windows-1254") << 0xCA << QByteArray("\xd0") << QStringLiteral(u"Ğ");
        QTest::newRow("0xCB Windows-1253") << 0xCB << QByteArray("\xc1") << QStringLiteral(u"Α");
        QTest::newRow("no mark: Windows-1252") << 0x00 << QByteArray("\xe9\x80") << QStringLiteral(u"é€");
        QTest::newRow("unknown mark: Windows-1252") << 0x7E << QByteArray("\x8c") << QStringLiteral(u"Œ");
        // 0x81 has no character in Windows-1252 and is shown as U+0081.
        QTest::newRow("an undefined byte stands for itself") << 0x03 << QByteArray("a\x81z") << QStringLiteral(u"a\u0081z");
    }
    void textsAreDecodedByTheCodePageMark()
    {
        QFETCH(int, mark);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        TDBase db;
        OpenOneField(db, 0x03, 'C', bytes.toStdString(), static_cast<uint8_t>(mark));
        // The reader gives back the mark exactly as the writer set it.
        QCOMPARE(db.CodePageMark(), static_cast<uint8_t>(mark));
        QCOMPARE(GetFieldText(db, 0, 0), shown);
        // The free decoder gives the same text as the cell for the same bytes and mark.
        QCOMPARE(DecodeDbfText(bytes.constData(), static_cast<std::size_t>(bytes.size()), static_cast<uint8_t>(mark)),
                 shown);
    }

    // A twin that exists wins: DBT before FPT, whatever the version byte, and found in any case
    // under its own spelling. With no twin the version decides: 0x30, 0x31, 0xF5 and 0xFB give
    // FPT, while 0x83 and 0 give DBT. The name is then built with the extension in upper case.
    void memoTwinsAreChosenByTheRulesAndFoundInAnyCase_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("dbt");
        QTest::addColumn<QString>("memo");
        QTest::newRow("both twins: DBT") << "t.dbf" << QStringList{"t.DBT", "t.FPT"} << 0x30 << true << "t.DBT";
        QTest::newRow("FPT twin only") << "t.dbf" << QStringList{"t.FPT"} << 0x83 << false << "t.FPT";
        QTest::newRow("neither, 0xF5: FPT") << "t.dbf" << QStringList{} << 0xF5 << false << "t.FPT";
        QTest::newRow("neither, 0x30: FPT") << "t.dbf" << QStringList{} << 0x30 << false << "t.FPT";
        QTest::newRow("neither, 0x31: FPT") << "t.dbf" << QStringList{} << 0x31 << false << "t.FPT";
        QTest::newRow("neither, 0xFB: FPT") << "t.dbf" << QStringList{} << 0xFB << false << "t.FPT";
        QTest::newRow("neither, 0x83: DBT") << "t.dbf" << QStringList{} << 0x83 << true << "t.DBT";
        QTest::newRow("neither, 0: DBT") << "t.dbf" << QStringList{} << 0x00 << true << "t.DBT";
        QTest::newRow("lower-case dbt twin") << "T.DBF" << QStringList{"t.dbt"} << 0xF5 << true << "t.dbt";
        QTest::newRow("lower-case fpt twin") << "Tab.dbf" << QStringList{"tab.fpt"} << 0x83 << false << "tab.fpt";
        // Case does not lower a twin's rank: "T.Dbt" still beats an FPT spelled exactly.
        QTest::newRow("mixed-case dbt beats an exact FPT") << "t.dbf" << QStringList{"T.Dbt", "t.FPT"} << 0x30 << true
                                                            << "T.Dbt";
        QTest::newRow("a source without extension") << "table" << QStringList{"table.fpt"} << 0x03 << false
                                                     << "table.fpt";
        // A twin must have the table's stem and end in the memo extension. "tt.dbt" and
        // "t.dbt.bak" do not count, so version 0x30 picks "t.FPT".
        QTest::newRow("another stem is no twin") << "t.dbf" << QStringList{"tt.dbt", "t.dbt.bak"} << 0x30 << false
                                                 << "t.FPT";
    }
    void memoTwinsAreChosenByTheRulesAndFoundInAnyCase()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, present);
        QFETCH(int, version);
        QFETCH(bool, dbt);
        QFETCH(QString, memo);
        QTemporaryDir folder;
        // Opening each name for writing creates it as an empty file, and only its presence
        // matters.
        for (const QString &name : present) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Only the version byte is set, and the rest of the header stays zero.
        TDbfHeader header{};
        header[0] = static_cast<uint8_t>(version);
        const QString sourcePath = folder.filePath(source);
        QCOMPARE(IsDbtMemo(sourcePath, header), dbt);
        QCOMPARE(GetMemoFileName(sourcePath, header), folder.filePath(memo));
    }

    // IsDbtFile is false only when the last extension is "fpt" in any case. A dot in the folder
    // name or a further extension such as .BAK makes the name a DBT.
    void memoFileKindsGoByTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dbt");
        QTest::newRow(".FPT") << "/d/a.FPT" << false;
        QTest::newRow(".fpt") << "/d/a.fpt" << false;
        QTest::newRow(".Fpt") << "a.Fpt" << false;
        QTest::newRow(".DBT") << "/d/a.DBT" << true;
        QTest::newRow("no extension") << "/d/a" << true;
        QTest::newRow("a dot only in the folder") << "/d.fpt/a" << true;
        QTest::newRow(".FPT.BAK") << "/d/a.FPT.BAK" << true;
    }
    void memoFileKindsGoByTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, dbt);
        QCOMPARE(IsDbtFile(name), dbt);
    }

    // An FPT stores its block size big-endian in bytes 6 and 7, so 00 40 is 64 and 02 00 is 512. A
    // DBT stores it little-endian in bytes 20 and 21, so 00 04 is 1024. A zero value, or a file
    // too short to hold those bytes, keeps the default: 64 for FPT and 512 for DBT.
    void memoBlockSizesComeFromTheHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("blockSize");
        QByteArray fpt64(512, '\0');
        fpt64[6] = 0x00;
        fpt64[7] = 0x40;
        QByteArray fpt512(512, '\0');
        fpt512[6] = 0x02;
        QByteArray fptZero(512, '\0');
        QByteArray dbt1024(512, '\0');
        dbt1024[20] = 0x00;
        dbt1024[21] = 0x04;
        QByteArray dbtZero(512, '\0');
        QTest::newRow("FPT 00 40") << "m.FPT" << fpt64 << 64;
        QTest::newRow("FPT 02 00") << "m.fpt" << fpt512 << 512;
        QTest::newRow("FPT 0 keeps 64") << "m.FPT" << fptZero << 64;
        QTest::newRow("FPT of 6 bytes") << "m.FPT" << fpt512.left(6) << 64;
        QTest::newRow("FPT of 8 bytes") << "m.FPT" << fpt512.left(8) << 512;
        QTest::newRow("DBT 1024") << "m.DBT" << dbt1024 << 1024;
        QTest::newRow("DBT 0 keeps 512") << "m.dbt" << dbtZero << 512;
        QTest::newRow("DBT of 10 bytes") << "m.DBT" << dbt1024.left(10) << 512;
        QTest::newRow("DBT of 22 bytes") << "m.DBT" << dbt1024.left(22) << 1024;
        // The DBT header named .FPT is read at bytes 6 and 7, which are zero here, so the FPT
        // default of 64 is kept.
        QTest::newRow("the name decides: a DBT named .FPT") << "m.FPT" << dbt1024 << 64;
    }
    void memoBlockSizesComeFromTheHeader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(int, blockSize);
        const QString path = Write(name, std::vector<uint8_t>(head.begin(), head.end()));
        TFileStream64 stream(path, fmOpenRead | fmShareDenyWrite);
        QCOMPARE(GetMemoBlockSize(path, &stream), blockSize);
        // Without a stream the size comes from the name alone: 512 for a DBT, 64 for an FPT.
        QCOMPARE(GetMemoBlockSize(path, nullptr), IsDbtFile(path) ? 512 : 64);

        TDBase db;
        QVERIFY(db.OpenMemo(path));
        QCOMPARE(db.MemoBlockSize, blockSize);
        QCOMPARE(db.MemoFileName, path);
        // Closing the memo returns the reader to its defaults: block size 512, no name and no
        // stream.
        db.CloseMemo();
        QCOMPARE(db.MemoBlockSize, 512);
        QVERIFY(db.MemoFileName.isEmpty());
        QVERIFY(!db.MemoStream);
    }

    void memoCellsComeFromTheMemoFile()
    {
        MemoWriter memo(MemoWriter::DBase3, 512);
        const std::string longText(300, 'x');
        // 254 'y' bytes and 0x80 make exactly 255, which fills the buffer with no NUL to end it.
        // Under mark 0x03 the last byte is shown as €.
        std::string fullText(254, 'y');
        fullText += '\x80';
        const uint32_t shortBlock = memo.Add("Hello\r\nworld");
        const uint32_t longBlock = memo.Add(longText);
        const uint32_t fullBlock = memo.Add(fullText);
        DbfWriter writer(0x83);
        writer.AddField("NOTE", 'M', 10).WithCodePage(0x03);
        // Block 0 in the last record points at no memo, so that cell shows as empty.
        for (uint32_t block : {shortBlock, longBlock, fullBlock, 0u})
            writer.AddRecord({MemoWriter::DecimalField(block, 10)});
        TDBase db;
        TakeLayout(db, writer, 4);
        const QString table = Write(QStringLiteral("memo.dbf"), writer.Bytes());
        QVERIFY(db.OpenTable(table));
        // Without the memo file the memo cells are empty.
        QCOMPARE(GetFieldText(db, 0, 0), QString());

        Write(QStringLiteral("memo.dbt"), memo.Bytes());
        // Version 0x83 and the one twin present both lead to "memo.dbt" beside the table.
        QCOMPARE(GetMemoFileName(table, db.Header), m_dir.filePath(QStringLiteral("memo.dbt")));
        QVERIFY(db.OpenMemo(GetMemoFileName(table, db.Header)));
        QCOMPARE(GetFieldText(db, 0, 0), QStringLiteral("Hello\r\nworld"));
        // Longer than the 255-byte buffer: cut, and the cut marked.
        QCOMPARE(GetFieldText(db, 1, 0), QString(241, QLatin1Char('x')) + QStringLiteral("(Truncated...)"));
        // Exactly 255 bytes fill the buffer without a NUL: all of them, decoded.
        QCOMPARE(GetFieldText(db, 2, 0), QString(254, QLatin1Char('y')) + QStringLiteral(u"€"));
        QCOMPARE(GetFieldText(db, 3, 0), QString());
    }

    void visualFoxProMemosUseBinaryBlockNumbers()
    {
        MemoWriter memo(MemoWriter::FoxPro, 64);
        const uint32_t text = memo.Add("Notes");
        // The block added with a second argument of 0 is not shown as text: the G cell shows the
        // word "Picture" instead of its bytes.
        const uint32_t picture = memo.Add("\x89PNG", 0);
        DbfWriter writer(0x30);
        writer.AddField("MEMO", 'M', 4).AddField("PIC", 'G', 4).WithFoxProBlock();
        writer.AddRecord({MemoWriter::BinaryField(text), MemoWriter::BinaryField(picture)});
        TDBase db;
        TakeLayout(db, writer, 1);
        const QString table = Write(QStringLiteral("fox.dbf"), writer.Bytes());
        // The twin is spelled in upper case ("FOX.FPT") and is found for "fox.dbf" under that
        // spelling.
        Write(QStringLiteral("FOX.FPT"), memo.Bytes());
        QVERIFY(db.OpenTable(table));
        QCOMPARE(GetMemoFileName(table, db.Header), m_dir.filePath(QStringLiteral("FOX.FPT")));
        QVERIFY(db.OpenMemo(GetMemoFileName(table, db.Header)));
        // The block size comes from the FPT's header, not from the version byte.
        QCOMPARE(db.MemoBlockSize, 64);
        QCOMPARE(GetFieldText(db, 0, 0), QStringLiteral("Notes"));
        QCOMPARE(GetFieldText(db, 0, 1), QStringLiteral("Picture"));
    }

    // The open errors pile up in OpenError as "Cannot open file <path>" lines, table first and
    // memo second, joined by newlines. A later successful open or a close clears only its own
    // file's line.
    void filesThatDoNotOpenAreReported()
    {
        DbfWriter writer;
        writer.AddField("NAME", 'C', 4).AddRecord({"abcd"});
        const QString table = Write(QStringLiteral("open.dbf"), writer.Bytes());
        const QString missingTable = m_dir.filePath(QStringLiteral("missing.dbf"));
        const QString missingMemo = m_dir.filePath(QStringLiteral("missing.dbt"));

        TDBase db;
        TakeLayout(db, writer, 1);
        QVERIFY(db.OpenError().isEmpty());
        QVERIFY(!db.OpenTable(missingTable));
        // A failed open leaves no stream and a header of zeros, so no cell can be read.
        QVERIFY(!db.TableStream);
        QCOMPARE(db.Header, TDbfHeader{});
        QCOMPARE(db.OpenError(), QStringLiteral("Cannot open file ") + missingTable);
        QCOMPARE(GetFieldText(db, 0, 0), QString());
        QVERIFY(!db.OpenMemo(missingMemo));
        QCOMPARE(db.MemoBlockSize, 512);
        QVERIFY(db.MemoFileName.isEmpty());
        QCOMPARE(db.OpenError(), QStringLiteral("Cannot open file %1\nCannot open file %2").arg(missingTable, missingMemo));

        // A folder opens on Linux but reads nothing: it is no table either.
        QVERIFY(!db.OpenTable(m_dir.path()));
        // Only the first line is checked, because the memo's message still follows it.
        QCOMPARE(db.OpenError().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Cannot open file ") + m_dir.path());

        // A table another program holds without sharing.
        {
            // The helper process holds the table locked until the end of this block. While it
            // holds the lock, OpenTable must fail, and afterwards the same call must succeed.
            testsupport::LockingProcess other(table.toStdString());
            QVERIFY(other.Locked());
            QVERIFY(!db.OpenTable(table));
        }
        QVERIFY(db.OpenTable(table));
        QCOMPARE(db.Header[0], uint8_t{0x03});
        QCOMPARE(GetFieldText(db, 0, 0), QStringLiteral("abcd"));
        // Reopening the table replaced its error. The memo's failure from earlier is still listed.
        QCOMPARE(db.OpenError(), QStringLiteral("Cannot open file ") + missingMemo);
        db.CloseMemo();
        QVERIFY(db.OpenError().isEmpty());
        db.CloseTable();
        // Closing the table zeroes the header again and empties the cells.
        QCOMPARE(db.Header, TDbfHeader{});
        QCOMPARE(GetFieldText(db, 0, 0), QString());
    }

    void aShortTableLeavesTheRestOfTheHeaderZero()
    {
        TDBase db;
        // A 3-byte file still opens. The header keeps those 3 bytes, and every byte the file lacks
        // reads as zero.
        QVERIFY(db.OpenTable(Write(QStringLiteral("tiny.dbf"), {0x30, 0x01, 0x02})));
        TDbfHeader expected{};
        expected[0] = 0x30;
        expected[1] = 0x01;
        expected[2] = 0x02;
        QCOMPARE(db.Header, expected);
    }

    void corpusTablesReadAsDbfreadReadsThem_data()
    {
        QTest::addColumn<QString>("table");
        // Corpus tables of several versions (dBASE III, Visual FoxPro, dBASE with DBT memos,
        // FoxPro) and a memo test table, each compared cell by cell.
        for (const char *name : {"dbase_03.dbf", "dbase_30.dbf", "dbase_31.dbf", "dbase_83.dbf", "dbase_8b.dbf",
                                 "dbase_f5.dbf", "memotest.dbf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void corpusTablesReadAsDbfreadReadsThem()
    {
        QFETCH(QString, table);
        const QString corpus = guitest::CorpusDir();
        // Without the corpus directory the slot is skipped rather than failed.
        if (corpus.isEmpty())
            QSKIP("no corpus");
        ReadsAsDbfreadReadsIt(corpus + QStringLiteral("/dbf/") + table);
    }

    void harbourBinaryTypesReadAsDbfreadReadsThem()
    {
        // dbfread knows Harbour's + (autoincrement) and @ (timestamp); its edge values.
        DbfWriter writer(0x03);
        writer.AddField("ID", '+', 4).AddField("STAMP", '@', 8).AddField("NAME", 'C', 6);
        // Edge values for +: 0, 1, 256 (whose first byte is NUL), -1 and the maximum. For @: a
        // zero stamp, the 1970 epoch day, a stamp with milliseconds, the last second of a leap
        // day, and Julian day 1721426 (1 January 0001) plus 1 ms.
        const std::pair<int32_t, std::string> rows[] = {
            {0, DbfWriter::JulianTimestamp(0, 0)},
            {1, DbfWriter::JulianTimestamp(2440588, 0)},
            {256, DbfWriter::JulianTimestamp(2451545, 45296789)},
            {-1, DbfWriter::JulianTimestamp(2460370, 86399000)},
            {2147483647, DbfWriter::JulianTimestamp(1721426, 1)},
        };
        for (const auto &[id, stamp] : rows)
            writer.AddRecord({DbfWriter::LittleEndian32(id), stamp, "row"}, id == 256);
        ReadsAsDbfreadReadsIt(Write(QStringLiteral("harbour.dbf"), writer.Bytes()));
    }

private:
    // Every cell of the table, analysed and read as the program does, against dbfread's value.
    void ReadsAsDbfreadReadsIt(const QString &path)
    {
        // The oracle runs first, so a machine without python3-dbfread skips before any analysis.
        const OracleTable truth = ReadWithDbfread(path);
        if (!truth.available)
            QSKIP("python3-dbfread could not be run");

        TDBase db;
        QCOMPARE(AnalyzeInto(db, path), 1);
        QCOMPARE(db.Fields.size(), truth.types.size());
        QVERIFY(db.OpenTable(path));
        // A memo file is opened only if the chosen twin exists. With none, any open error would
        // come from the table alone.
        const QString memoPath = GetMemoFileName(path, db.Header);
        const bool hasMemo = QFileInfo::exists(memoPath);
        if (hasMemo)
            QVERIFY(db.OpenMemo(memoPath));
        QVERIFY(db.OpenError().isEmpty());
        // Versions 0x30 to 0x32 make V and B inline fields in Matches.
        const bool visualFoxPro = db.Header[0] == 0x30 || db.Header[0] == 0x31 || db.Header[0] == 0x32;
        // The over-read tolerance applies only to a DBT beside a table whose version is not 0x83,
        // as IsDbase4OverRead describes.
        const bool dbase4Memo = hasMemo && IsDbtFile(memoPath) && db.Header[0] != 0x83;

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // One flag byte plus FieldEnd of the last field. With no fields, FieldEnd(-1) is 0 and the
        // length is 1.
        const int64_t recordLength = 1 + FieldEnd(db, static_cast<int64_t>(db.Fields.size()) - 1);
        // The engine's count must equal dbfread's live and deleted records together, or the walk
        // below would run out of expected rows.
        QCOMPARE(static_cast<std::size_t>(db.RecordCount), truth.live.size() + truth.deleted.size());

        QStringList differences;
        std::size_t live = 0, deleted = 0;
        for (uint32_t r = 0; r < db.RecordCount; ++r) {
            // The record's first byte picks which dbfread list it belongs to. Two counters step
            // through the live and deleted lists in file order, as the script printed them.
            const bool isDeleted = bytes.at(static_cast<qsizetype>(db.DataOffset + r * recordLength)) == '*';
            const std::vector<OracleValue> &expected = isDeleted ? truth.deleted.at(deleted++) : truth.live.at(live++);
            for (std::size_t f = 0; f < db.Fields.size(); ++f) {
                const QString shown = GetFieldText(db, r, static_cast<int64_t>(f));
                // The type is dbfread's, which Matches uses to pick the comparison.
                if (!Matches(truth.types[f], visualFoxPro, expected[f], shown, dbase4Memo))
                    differences << QStringLiteral("record %1 %2 (%3): dbfread %4 [%5], shown [%6]")
                                       .arg(r)
                                       .arg(truth.names[f])
                                       .arg(QLatin1Char(truth.types[f]))
                                       .arg(expected[f].kind, FromWindows1252(expected[f].value), shown);
            }
        }
        // Collects every difference before failing, but prints only the total and the first 20.
        QVERIFY2(differences.isEmpty(),
                 qPrintable(QString::number(differences.size()) + QStringLiteral(" differences:\n") +
                            differences.mid(0, 20).join(QLatin1Char('\n'))));
    }

    // A corpus table whose first sector is lost: the report lists every record (those the
    // zeros cut, too) where the healthy table has them, and the fields whose descriptors
    // survive show in every record the zeros left whole what they show in the healthy table.
    void corpusTablesWhoseFirstSectorIsLostShowTheirRecords_data()
    {
        QTest::addColumn<QString>("table");
        // zeroed is how many bytes at the start of the file are overwritten with NULs: one
        // 512-byte sector, or 4096 bytes for dbase_30.
        QTest::addColumn<int>("zeroed");
        for (const char *name : {"dbase_03", "dbase_30", "dbase_83", "dbase_f5"})
            QTest::newRow((std::string(name) + " 512").c_str()) << QString::fromLatin1(name) << 512;
        QTest::newRow("dbase_30 4096") << QStringLiteral("dbase_30") << 4096;
    }
    void corpusTablesWhoseFirstSectorIsLostShowTheirRecords()
    {
        QFETCH(QString, table);
        QFETCH(int, zeroed);
        const QString corpus = guitest::CorpusDir();
        if (corpus.isEmpty())
            QSKIP("no corpus");
        const QString healthyPath = corpus + QStringLiteral("/dbf/") + table + QStringLiteral(".dbf");
        TDBase healthy;
        // The healthy table is analysed by the engine, so both readers get their layout the same
        // way.
        QCOMPARE(AnalyzeInto(healthy, healthyPath), 1);
        QVERIFY(healthy.OpenTable(healthyPath));

        // Each row gets its own folder, so the damaged copy and its memo twin never mix with
        // another row's files.
        QDir folder(m_dir.filePath(table + QString::number(zeroed)));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Copies the table and every file with its stem, such as its memo twin, into the folder.
        for (const QFileInfo &file : QDir(corpus + QStringLiteral("/dbf")).entryInfoList({table + QStringLiteral(".*")}))
            QVERIFY(QFile::copy(file.filePath(), folder.filePath(file.fileName())));
        const QString path = folder.filePath(table + QStringLiteral(".dbf"));
        QFile file(path);
        // The copy is made writable for its owner so the zeros can be written over it.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Only the first `zeroed` bytes change, so the file keeps its length and every record its
        // offset.
        bytes.replace(0, zeroed, QByteArray(zeroed, '\0'));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        TDBase db;
        QCOMPARE(AnalyzeInto(db, path), 1);
        QVERIFY(db.OpenTable(path));
        const QString memoPath = GetMemoFileName(path, db.Header);
        if (QFileInfo::exists(memoPath))
            QVERIFY(db.OpenMemo(memoPath));
        const QString healthyMemo = GetMemoFileName(healthyPath, healthy.Header);
        if (QFileInfo::exists(healthyMemo))
            QVERIFY(healthy.OpenMemo(healthyMemo));
        // The recovered layout must put the records where the healthy header does, and count as
        // many.
        QCOMPARE(db.DataOffset, healthy.DataOffset);
        QCOMPARE(db.RecordCount, healthy.RecordCount);

        // The descriptors behind the zeroed bytes survive: the last fields of both.
        QFile sound(healthyPath);
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray soundBytes = sound.readAll();
        // Descriptors start at byte 32 and take 32 bytes each, so stepping by 32 from there finds
        // the 0x0D that ends them. Every descriptor lies below that terminator.
        qsizetype terminator = 32;
        while (soundBytes.at(terminator) != 0x0D)
            terminator += 32;
        // The descriptors that end at or before the terminator and start at or after the zeroed
        // bytes: (terminator - zeroed) / 32 of them, counted from the last field back.
        const std::size_t survivors = static_cast<std::size_t>(terminator - zeroed) / 32; // none in dbase_83
        const int64_t recordLength = 1 + FieldEnd(db, static_cast<int64_t>(db.Fields.size()) - 1);
        // The first record that starts at or after the zeroed bytes, by rounding up. For example,
        // with DataOffset 100, records of 50 bytes and 512 zeroed: (412 + 49) / 50 = 9, and record
        // 9 starts at 550 while record 8 starts at 500.
        const uint32_t firstWhole = static_cast<uint32_t>((zeroed - db.DataOffset + recordLength - 1) / recordLength);
        QStringList differences;
        for (uint32_t r = firstWhole; r < db.RecordCount; ++r) {
            // k = 1 is the last field of each table. Fields are matched from the end, because the
            // damaged table may recover a different number of leading fields.
            for (std::size_t k = 1; k <= survivors; ++k) {
                const int64_t f = static_cast<int64_t>(db.Fields.size() - k);
                const int64_t h = static_cast<int64_t>(healthy.Fields.size() - k);
                // The 11 bytes of name must agree, so the field compared really is the same field.
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(db.Fields[f].data()), 11),
                         QByteArray(reinterpret_cast<const char *>(healthy.Fields[h].data()), 11));
                const QString shown = GetFieldText(db, r, f);
                if (shown != GetFieldText(healthy, r, h))
                    differences << QStringLiteral("record %1 field %2: [%3] for [%4]").arg(r).arg(h).arg(shown, GetFieldText(healthy, r, h));
            }
        }
        // Prints the first 20 differences.
        QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 20).join(QLatin1Char('\n'))));
    }
};

// Builds the test program's main for DBaseTest. The moc include is there because the QObject class
// is defined in this .cpp.
QTEST_MAIN(DBaseTest)
#include "DBaseTest.moc"
