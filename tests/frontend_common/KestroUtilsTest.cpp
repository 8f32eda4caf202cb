// The shared file-name, text and prompt helpers, over tables of cases.
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"
#include "frontend_common/platform/FileStatus.h"
#include "frontend_common/platform/FolderListing.h"
#include "GuiTestSupport.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace KestroUtils;
using Dialogs::Button;

// Registers these enum types with Qt's metatype system, so QTest::addColumn and QFETCH can carry
// them as columns of the data tables below.
Q_DECLARE_METATYPE(Dialogs::Button)
Q_DECLARE_METATYPE(KestroUtils::OverwriteAnswer)
Q_DECLARE_METATYPE(KestroUtils::PathKind)
Q_DECLARE_METATYPE(FileStatus::FileKind)

namespace {

// Returns true only when the open succeeded and every byte was written; a short write counts as
// failure. The name goes through QFile's own name conversion, so it suits plain names; names that
// must keep exact bytes use WriteNativeFile.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file at exactly these bytes of a path (no Qt conversion on the way).
bool WriteNativeFile(const QByteArray &path, const QByteArray &bytes)
{
    // O_TRUNC replaces an existing file of that name, and mode 0600 applies only when the file is
    // created.
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short or failed write (-1) compares unequal to the size, so it counts as failure.
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    // The descriptor is closed whatever the write did, and success needs both the write and the
    // close.
    return ::close(fd) == 0 && written;
}

// The text of UTF-16 code units, so a case can spell lone surrogates.
QString Units(std::initializer_list<char16_t> units)
{
    // Each unit is appended as it stands, with no check that it pairs. For example, {0xDCE9} gives
    // a one-unit string holding that lone low surrogate.
    QString text;
    for (char16_t unit : units)
        text += QChar(unit);
    return text;
}

} // namespace

// Runs each private slot as a Qt test; the data slots fill tables whose rows each run the slot of
// the same name without the _data suffix. m_env lives as long as the test object, across every
// slot, and getTempDir compares against its TempDir().
class KestroUtilsTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;

private slots:
    // Qt calls init before each test function and before each data row, so a queued dialog answer
    // or a recorded prompt cannot reach the next test.
    void init() { Dialogs::ResetForTest(); }

    // Only a dot in the last '/'-separated part starts an extension, and only the last such dot
    // counts. A backslash or colon is an ordinary character, and ".dbf" loses its whole text.
    void removeFileExt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension") << "/data/table.dbf" << "/data/table";
        QTest::newRow("two dots") << "a.b.dbf" << "a.b";
        QTest::newRow("no extension") << "table" << "table";
        QTest::newRow("dot in folder only") << "/data/x.y/table" << "/data/x.y/table";
        QTest::newRow("only a leading dot") << ".dbf" << "";
        QTest::newRow("backslash is a character") << "dir\\file.dbf" << "dir\\file";
        QTest::newRow("colon is a character") << "c:table" << "c:table";
        QTest::newRow("empty") << "" << "";
    }
    // Each row runs once, and the fetched name and expected result are those of that row.
    void removeFileExt()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(RemoveFileExt(name), expected);
    }

    // "_fixed" goes just before the last dot of the final part, and the extension keeps its case.
    // For example, "a.b.mdb" becomes "a.b_fixed.mdb", and a name without an extension gets the
    // suffix at its end.
    void getFixedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dbf") << "/data/table.dbf" << "/data/table_fixed.dbf";
        QTest::newRow("upper case") << "T.DBF" << "T_fixed.DBF";
        QTest::newRow("no extension") << "table" << "table_fixed";
        QTest::newRow("folder with a dot, file without") << "/data/x.y/table" << "/data/x.y/table_fixed";
        QTest::newRow("two dots") << "a.b.mdb" << "a.b_fixed.mdb";
        QTest::newRow("only a leading dot") << ".dbf" << "_fixed.dbf";
    }
    void getFixedFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(GetFixedFileName(name), expected);
    }

    // The result is the text after the last '/', so a dot in a folder name plays no part; a
    // trailing slash leaves an empty (null) string.
    void extractFileName()
    {
        QCOMPARE(ExtractFileName(QStringLiteral("/a/b.c/d.dbf")), QStringLiteral("d.dbf"));
        QCOMPARE(ExtractFileName(QStringLiteral("d.dbf")), QStringLiteral("d.dbf"));
        QCOMPARE(ExtractFileName(QStringLiteral("/a/")), QString());
    }

    // A filter alternates description and pattern, separated by '|'. The index counts
    // description/pattern pairs from 1, and the result is the text after the dot in the first
    // pattern of that pair. Index 0, a negative index or one past the last pair give empty text.
    // For example, index 2 of the standard filter picks "*.*" and yields "*".
    void getFilterExt_data()
    {
        // Two pairs, so only indexes 1 and 2 name a pattern.
        const QString standard = QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("index 0") << standard << 0 << "";
        QTest::newRow("index 1") << standard << 1 << "dbf";
        QTest::newRow("index 2") << standard << 2 << "*";
        QTest::newRow("index 3") << standard << 3 << "";
        QTest::newRow("negative") << standard << -1 << "";
        // Of the semicolon-separated patterns "*.dbf;*.dbt", only the first gives the extension.
        QTest::newRow("first of several patterns") << "Tables|*.dbf;*.dbt|Logs|*.log" << 1 << "dbf";
        QTest::newRow("second pair") << "Tables|*.dbf;*.dbt|Logs|*.log" << 2 << "log";
        QTest::newRow("pattern without a dot") << "Any|*" << 1 << "";
        QTest::newRow("dot only in a folder") << "Some|x.d/*" << 1 << "";
        QTest::newRow("description only") << "DBF files" << 1 << "";
        QTest::newRow("empty filter") << "" << 1 << "";
    }
    void getFilterExt()
    {
        QFETCH(QString, filter);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(GetFilterExt(filter, index), expected);
    }

    // Bytes are read up to the first NUL or up to maxLen, whichever comes first, and decoded as
    // UTF-8. For example, 14 bytes with no NUL and maxLen 11 give the first 11 characters.
    void bufferToString_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<QString>("expected");
        // The explicit length keeps the embedded NULs; without it QByteArray would stop at the
        // first NUL.
        QTest::newRow("up to the NUL") << QByteArray("NAME\0\0\0XYZ", 10) << 10 << "NAME";
        QTest::newRow("no NUL: exactly maxLen") << QByteArray("ABCDEFGHIJKLMN") << 11 << "ABCDEFGHIJK";
        QTest::newRow("NUL first") << QByteArray("\0ABC", 4) << 4 << "";
        QTest::newRow("maxLen 0") << QByteArray("ABC") << 0 << "";
        // Six bytes: 'K', a two-byte sequence, "ln" and a NUL. The five bytes before the NUL
        // decode to four characters.
        QTest::newRow("UTF-8") << QByteArray("K\xC3\xB6ln\0", 6) << 6 << QString::fromUtf8("K\xC3\xB6ln");
    }
    void bufferToString()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, maxLen);
        QFETCH(QString, expected);
        // Only a raw pointer is passed, so maxLen is the only bound the function has on the
        // buffer.
        QCOMPARE(BufferToString(buffer.constData(), maxLen), expected);
    }

    // A null buffer gives a null string instead of being read.
    void bufferToStringNull() { QCOMPARE(BufferToString(nullptr, 5), QString()); }

    // The patterns follow printf style: %s is text, %d an integer, %lu is accepted, %.2d pads to
    // at least two digits, and %.0n rounds to a whole number and groups thousands. A missing
    // argument gives empty text. An unknown conversion or a lone '%' stays as written, and text
    // that was substituted in is not scanned again.
    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << KestroTypes::SFailToRepairFile << QVariantList{"/d/t.dbf"} << "Fail to repair file '/d/t.dbf'!";
        QTest::newRow("bytes grouped") << KestroTypes::SFileToBeRepaired << QVariantList{"t.dbf", qlonglong(536870912)}
                                       << "File to be repaired: 't.dbf'; File size = 536,870,912 bytes";
        // 5368709127 is beyond 32 bits, so the argument must be handled as 64-bit to print in
        // full.
        QTest::newRow("bytes above 32 bits") << QStringLiteral("%.0n") << QVariantList{qlonglong(5368709127LL)} << "5,368,709,127";
        QTest::newRow("small bytes") << QStringLiteral("%.0n") << QVariantList{qlonglong(12)} << "12";
        // 1234.6 rounds up to 1235 before grouping.
        QTest::newRow("double bytes rounded") << QStringLiteral("%.0n") << QVariantList{1234.6} << "1,235";
        QTest::newRow("count") << KestroTypes::SFilesRepairedSuccessfully << QVariantList{3} << "3 file(s) repaired successfully";
        QTest::newRow("negative") << QStringLiteral("%d") << QVariantList{-7} << "-7";
        QTest::newRow("percent") << KestroTypes::SMemoryInUse << QVariantList{42u} << "Memory in use: 42%";
        // The minor and build numbers 1 and 21 come out as "01" and "21", padded to two digits;
        // the major number 6 is not padded.
        QTest::newRow("two digits") << KestroTypes::SOperatingSystem << QVariantList{"Linux", 6, 1, 21}
                                    << "Operating System: Linux 6.01.21";
        // The width is a minimum: 123 keeps all three digits.
        QTest::newRow("two digits, wide") << QStringLiteral("%.2d") << QVariantList{123} << "123";
        QTest::newRow("long unsigned") << QStringLiteral("Field%lu") << QVariantList{9u} << "Field9";
        QTest::newRow("missing argument") << QStringLiteral("[%s|%d]") << QVariantList{"a"} << "[a|]";
        QTest::newRow("unknown conversion stays") << QStringLiteral("%x %") << QVariantList{1} << "%x %";
        // The "%d" inside the first argument is left alone, and only the pattern's own %d takes
        // the 1.
        QTest::newRow("%s keeps a percent of its text") << QStringLiteral("%s%d") << QVariantList{"%d", 1} << "%d1";
    }
    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        QCOMPARE(Format(pattern, args), expected);
    }

    // The group separator comes from the default QLocale. The default is set back to US English
    // before the German result is compared, because a failing QCOMPARE returns from the slot and
    // would otherwise leave German as the default for every later test. The first check also needs
    // the run to start under a locale that groups with commas.
    void formatBytesFollowsLocale()
    {
        QCOMPARE(FormatBytes(1234567), QStringLiteral("1,234,567"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = FormatBytes(1234567);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(german, QStringLiteral("1.234.567"));
    }

    // The milliseconds split into hours, minutes, seconds and milliseconds, and whole days are
    // dropped. For example, 125031 = 2·60000 + 5·1000 + 31. In the last row, 3723004 = 3600000 +
    // 120000 + 3000 + 4 gives 1 h 2 min 3 s 4 ms after two days are removed.
    void formatConsumedTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2 min 5 s 31 ms") << qint64(125031)
                                         << "Consumed time: 0 hour(s) 2 minute(s) 5 second(s) 31 millisecond(s).";
        QTest::newRow("zero") << qint64(0) << "Consumed time: 0 hour(s) 0 minute(s) 0 second(s) 0 millisecond(s).";
        QTest::newRow("just below a day") << qint64(86399999)
                                          << "Consumed time: 23 hour(s) 59 minute(s) 59 second(s) 999 millisecond(s).";
        QTest::newRow("whole days dropped") << qint64(2 * 86400000LL + 3723004)
                                            << "Consumed time: 1 hour(s) 2 minute(s) 3 second(s) 4 millisecond(s).";
    }
    void formatConsumedTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(FormatConsumedTime(ms), expected);
    }

    // TMPDIR is saved here and put back at the end. Before any change, the result already equals
    // m_env's TempDir() with one '/'. A trailing slash in TMPDIR is not doubled, and a folder that
    // does not exist, or no TMPDIR at all, falls back to "/tmp/".
    void getTempDir()
    {
        const QByteArray saved = qgetenv("TMPDIR");
        QCOMPARE(GetTempDir(), m_env.TempDir() + QLatin1Char('/'));
        qputenv("TMPDIR", m_env.TempDir().toLocal8Bit() + "/");
        QCOMPARE(GetTempDir(), m_env.TempDir() + QLatin1Char('/'));
        qputenv("TMPDIR", m_env.TempDir().toLocal8Bit() + "/no-such-folder");
        QCOMPARE(GetTempDir(), QStringLiteral("/tmp/"));
        qunsetenv("TMPDIR");
        QCOMPARE(GetTempDir(), QStringLiteral("/tmp/"));
        qputenv("TMPDIR", saved);
    }

    // ftruncate extends the file without writing data, so the test needs no real disk space. The
    // size is 5368709127. If it were cut to 32 bits it would read 1073741831, so the comparison
    // catches a narrow size.
    void getFileSize64AboveFourGiB()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.dbf"));
        const qint64 size = (qint64(5) << 30) + 7; // 5 GiB + 7, sparse
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        // The descriptor is closed before the check, so skipping does not leave it open.
        const bool sized = ::ftruncate(fd, size) == 0;
        ::close(fd);
        if (!sized)
            QSKIP("the file system refuses a sparse file above 4 GiB");
        QCOMPARE(GetFileSize64(path), size);
    }

    // Two files are made, and then names with wildcard characters, a missing name, the folder
    // itself and an empty name are asked about. Only a regular file that exists under exactly that
    // name reports a size; every other case gives 0.
    void getFileSize64ExactName()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a*.dbf")), QByteArray(10, 'a')));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("b.dbf")), QByteArray(20, 'b')));
        // '*' is a character of the name, not a wildcard: only the file of that name counts.
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("a*.dbf"))), qint64(10));
        // If wildcards were expanded, "*.dbf" would match both files; since no file has that
        // literal name, the size is 0.
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("*.dbf"))), qint64(0));
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("?.dbf"))), qint64(0));
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("missing.dbf"))), qint64(0));
        QCOMPARE(GetFileSize64(dir.path()), qint64(0));
        QCOMPARE(GetFileSize64(QString()), qint64(0));
    }

    // The caption is kept verbatim, '&' mnemonic marker included, and ": Yes" or ": No" follows
    // from the checked state.
    void checkBoxInfo()
    {
        QCheckBox box(QStringLiteral("Recover &deleted records"));
        box.setChecked(true);
        QCOMPARE(CheckBoxInfo(&box), QStringLiteral("Recover &deleted records: Yes"));
        box.setChecked(false);
        QCOMPARE(CheckBoxInfo(&box), QStringLiteral("Recover &deleted records: No"));
    }

    // Each button maps to an answer. Only the two "to All" buttons also set their flag, and each
    // sets just its own.
    void confirmOverwrite_data()
    {
        QTest::addColumn<Button>("pressed");
        QTest::addColumn<OverwriteAnswer>("expected");
        QTest::addColumn<bool>("yesToAllAfter");
        QTest::addColumn<bool>("noToAllAfter");
        QTest::newRow("Yes") << Button::Yes << OverwriteAnswer::Overwrite << false << false;
        QTest::newRow("No") << Button::No << OverwriteAnswer::Skip << false << false;
        QTest::newRow("Cancel") << Button::Cancel << OverwriteAnswer::Cancel << false << false;
        QTest::newRow("No to All") << Button::NoToAll << OverwriteAnswer::Skip << false << true;
        QTest::newRow("Yes to All") << Button::YesToAll << OverwriteAnswer::Overwrite << true << false;
    }
    // The target exists, so a prompt is shown, and the queued button answers it. TakeAsked returns
    // the prompts recorded since init, which must be exactly one message box. Its text names only
    // the file, not its folder, and it offers the five buttons in that order, since QList equality
    // compares position by position.
    void confirmOverwrite()
    {
        QFETCH(Button, pressed);
        QFETCH(OverwriteAnswer, expected);
        QFETCH(bool, yesToAllAfter);
        QFETCH(bool, noToAllAfter);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("t_fixed.dbf"));
        QVERIFY(WriteFile(target, "x"));

        bool yesToAll = false;
        bool noToAll = false;
        Dialogs::QueueAnswer(pressed);
        QCOMPARE(ConfirmOverwrite(nullptr, target, yesToAll, noToAll), expected);
        QCOMPARE(yesToAll, yesToAllAfter);
        QCOMPARE(noToAll, noToAllAfter);

        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Dialogs::Asked::MessageBox);
        // expected is true here, where an answer was queued; confirmOverwriteEscapeCancels shows
        // it false when none was.
        QVERIFY(asked[0].expected);
        QCOMPARE(asked[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(asked[0].icon, Dialogs::Icon::Question);
        QCOMPARE(asked[0].text, QStringLiteral("A file named 't_fixed.dbf' already exists. Overwrite it?"));
        const QList<Button> five{Button::Yes, Button::No, Button::Cancel, Button::NoToAll, Button::YesToAll};
        QCOMPARE(asked[0].buttons, five);
    }

    // No prompt is shown when the file is missing (Overwrite, even with noToAll set) or when a
    // flag is already set. With both flags set, Skip wins.
    void confirmOverwriteWithoutPrompt_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("yesToAll");
        QTest::addColumn<bool>("noToAll");
        QTest::addColumn<OverwriteAnswer>("expected");
        QTest::newRow("no such file") << false << false << true << OverwriteAnswer::Overwrite;
        QTest::newRow("no to all") << true << false << true << OverwriteAnswer::Skip;
        QTest::newRow("yes to all") << true << true << false << OverwriteAnswer::Overwrite;
        QTest::newRow("both set: refused") << true << true << true << OverwriteAnswer::Skip;
    }
    // No answer is queued, so an empty TakeAsked shows that no dialog was raised.
    void confirmOverwriteWithoutPrompt()
    {
        QFETCH(bool, exists);
        QFETCH(bool, yesToAll);
        QFETCH(bool, noToAll);
        QFETCH(OverwriteAnswer, expected);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("t.dbf"));
        if (exists)
            QVERIFY(WriteFile(target, "x"));
        QCOMPARE(ConfirmOverwrite(nullptr, target, yesToAll, noToAll), expected);
        QVERIFY(Dialogs::TakeAsked().isEmpty());
    }

    // Nothing is queued, so the prompt gets no button press. The answer is then Cancel, and the
    // recorded prompt has expected false.
    void confirmOverwriteEscapeCancels()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("t.dbf"));
        QVERIFY(WriteFile(target, "x"));
        bool yesToAll = false;
        bool noToAll = false;
        QCOMPARE(ConfirmOverwrite(nullptr, target, yesToAll, noToAll), OverwriteAnswer::Cancel);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(!asked[0].expected);
    }

    // Two names are one file when their FileKeys are equal. Names are relative to a folder
    // holding A.dbf, a.dbf and link.dbf (a hard link of A.dbf).
    void fileKey_data()
    {
        // Rows compare keys of names in a fresh folder. When both names exist, the file decides,
        // so case-distinct names are two files and a hard link is one. When neither exists, the
        // text decides, after "." and ".." parts are cleaned away; the comparison stays
        // case-sensitive.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("two files on Linux") << "A.dbf" << "a.dbf" << false;
        QTest::newRow("one inode, two names") << "A.dbf" << "link.dbf" << true;
        QTest::newRow("a dot in the path") << "A.dbf" << "./A.dbf" << true;
        QTest::newRow("one does not exist") << "A.dbf" << "missing.dbf" << false;
        QTest::newRow("neither exists, same text") << "new.dbf" << "new.dbf" << true;
        QTest::newRow("neither exists, other case") << "new.dbf" << "New.dbf" << false;
        QTest::newRow("neither exists, cleaned alike") << "gone/../new.dbf" << "new.dbf" << true;
        // The text cleans to A.dbf, but the kernel finds nothing at the name: two files.
        QTest::newRow("through a missing folder") << "A.dbf" << "gone/../A.dbf" << false;
    }

    // The folder and its three names are made anew for each row. Both orders are compared, so
    // FileKey equality must be symmetric.
    void fileKey()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const QString upper = dir.filePath(QStringLiteral("A.dbf"));
        QVERIFY(WriteFile(upper, "upper"));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a.dbf")), "lower"));
        // link(2) makes a hard link, so link.dbf and A.dbf share one inode; a nonzero result fails
        // the row.
        QCOMPARE(::link(QFile::encodeName(upper).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("link.dbf"))).constData()),
                 0);
        QCOMPARE(FileKey(dir.filePath(first)) == FileKey(dir.filePath(second)), same);
        QCOMPARE(FileKey(dir.filePath(second)) == FileKey(dir.filePath(first)), same);
    }

    // --- Paths that keep the bytes of names that are not UTF-8 ---------------------------------

    void nativePathRoundTrip_data()
    {
        // Valid UTF-8 decodes as usual. Each byte that is not part of valid UTF-8 becomes the
        // single unit 0xDC00 plus the byte, for example 0xE9 to U+DCE9, and DisplayPath shows each
        // such unit as U+FFFD.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("path");  // what PathFromNative makes of the bytes
        QTest::addColumn<QString>("shown"); // DisplayPath of it
        const QChar fffd(QChar::ReplacementCharacter);
        QTest::newRow("ASCII") << QByteArray("/data/table.dbf") << QStringLiteral("/data/table.dbf")
                               << QStringLiteral("/data/table.dbf");
        QTest::newRow("valid UTF-8") << QByteArray("/data/caf\xc3\xa9.dbf") << QStringLiteral("/data/caf\u00e9.dbf")
                                     << QStringLiteral("/data/caf\u00e9.dbf");
        QTest::newRow("UTF-8 above U+FFFF") << QByteArray("t\xf0\x9f\x98\x80.dbf") << QStringLiteral("t\U0001F600.dbf")
                                            << QStringLiteral("t\U0001F600.dbf");
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.dbf")
                                      << QStringLiteral("caf") + Units({0xDCE9}) + QStringLiteral(".dbf")
                                      << QStringLiteral("caf") + fffd + QStringLiteral(".dbf");
        QTest::newRow("Latin-1 and UTF-8 mixed")
            << QByteArray("/\xc3\xa9t\xe9/\xc3\xa9.dbf")
            << QStringLiteral("/\u00e9t") + Units({0xDCE9}) + QStringLiteral("/\u00e9.dbf")
            << QStringLiteral("/\u00e9t") + fffd + QStringLiteral("/\u00e9.dbf");
        // A lone 0xFF becomes U+DCFF and is shown as a single U+FFFD.
        QTest::newRow("lone 0xFF") << QByteArray("\xff") << Units({0xDCFF}) << QString(fffd);
        QTest::newRow("0x80, the first kept byte") << QByteArray("a\x80") << QStringLiteral("a") + Units({0xDC80})
                                                   << QStringLiteral("a") + fffd;
        // A sequence cut off after two of its bytes is not decoded: each of the two bytes is kept
        // on its own.
        QTest::newRow("cut-off sequence") << QByteArray("x\xe2\x82") << QStringLiteral("x") + Units({0xDCE2, 0xDC82})
                                          << QStringLiteral("x") + fffd + fffd;
        // The overlong two-byte form is refused as UTF-8, so both bytes are kept instead of
        // decoding to '/'.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << Units({0xDCC0, 0xDCAF}) << QString(fffd) + fffd;
        // UTF-8 bytes that would encode a surrogate are refused too, and all three are kept one by
        // one.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << Units({0xDCED, 0xDCB3, 0xDCA9})
                                           << QString(fffd) + fffd + fffd;
        // A real U+FFFD decodes to itself and encodes back to EF BF BD. Path and shown text are
        // then equal, so HasKeptBytes is false.
        QTest::newRow("a name that is U+FFFD in UTF-8 stays itself")
            << QByteArray("caf\xef\xbf\xbd.dbf") << QStringLiteral("caf") + fffd + QStringLiteral(".dbf")
            << QStringLiteral("caf") + fffd + QStringLiteral(".dbf");
        // No bytes give a null string both ways.
        QTest::newRow("empty") << QByteArray() << QString() << QString();
    }
    // Bytes go to a path and back unchanged, and the path is shown. HasKeptBytes must be true
    // exactly when the shown text differs from the path, which holds for these rows since none
    // holds a control character.
    void nativePathRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(PathFromNative(bytes), path);
        QCOMPARE(NativePath(path), bytes);
        QCOMPARE(DisplayPath(path), shown);
        QCOMPARE(HasKeptBytes(path), path != shown);
        // What is shown is valid text: it converts to UTF-8 and back unchanged.
        QCOMPARE(QString::fromUtf8(shown.toUtf8()), shown);
    }

    void everyByteRoundTrips()
    {
        // Byte 0 is left out, since a native path cannot hold it. Each other byte sits between 'x'
        // and 'y' and must come back unchanged, whether it decodes as ASCII or is kept as a lone
        // byte.
        for (int byte = 1; byte < 256; ++byte) {
            const QByteArray bytes = QByteArray("x") + static_cast<char>(byte) + "y";
            QCOMPARE(NativePath(PathFromNative(bytes)), bytes);
        }
    }

    void nativePathOfSurrogatesThatStandForNothing()
    {
        // PathFromNative never makes these; they are written as U+FFFD rather than as bytes.
        QCOMPARE(NativePath(Units({u'a', 0xD800})), QByteArray("a\xef\xbf\xbd"));
        QCOMPARE(NativePath(Units({0xDC41})), QByteArray("\xef\xbf\xbd"));
        QCOMPARE(DisplayPath(Units({0xD800, u'a'})), QString(QChar(QChar::ReplacementCharacter)) + QLatin1Char('a'));
    }

    // What a name stands for, and whether a repair of it is refused (KestroUtils::RepairRefusal).
    void kindOfPath_data()
    {
        // The setup in kindOfPath makes the name each row asks about. Symbolic links are followed,
        // so a link counts as what it points to, and a dangling link counts as missing.
        QTest::addColumn<QString>("what");
        QTest::addColumn<KestroUtils::PathKind>("kind");
        QTest::newRow("regular file") << "file" << PathKind::RegularFile;
        QTest::newRow("regular file named in Latin-1") << "latin1" << PathKind::RegularFile;
        QTest::newRow("link to a regular file") << "link to file" << PathKind::RegularFile;
        QTest::newRow("folder") << "folder" << PathKind::Other;
        QTest::newRow("FIFO") << "fifo" << PathKind::Other;
        QTest::newRow("link to a FIFO") << "link to fifo" << PathKind::Other;
        QTest::newRow("socket") << "socket" << PathKind::Other;
        QTest::newRow("device") << "device" << PathKind::Other;
        QTest::newRow("missing") << "missing" << PathKind::Missing;
        QTest::newRow("dangling link") << "dangling link" << PathKind::Missing;
        QTest::newRow("empty name") << "empty" << PathKind::Missing;
    }
    // Names are built as raw bytes under the folder. The default name t.dbf is used by the folder,
    // socket and link cases; the others reassign path. Link targets are relative, so they resolve
    // inside the same folder.
    void kindOfPath()
    {
        QFETCH(QString, what);
        QFETCH(KestroUtils::PathKind, kind);
        guitest::NativeTempDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QByteArray path = folder + "/t.dbf";
        if (what == "file" || what == "link to file") {
            QVERIFY(WriteNativeFile(folder + "/file.dbf", "x"));
            if (what == "link to file")
                QCOMPARE(::symlink("file.dbf", path.constData()), 0);
            else
                path = folder + "/file.dbf";
        } else if (what == "latin1") {
            // The name holds a byte that is not UTF-8, so it reaches KindOfPath only through
            // PathFromNative's kept units.
            path = folder + "/caf\xe9.dbf";
            QVERIFY(WriteNativeFile(path, "x"));
        } else if (what == "folder") {
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
        } else if (what == "fifo" || what == "link to fifo") {
            QCOMPARE(::mkfifo((folder + "/pipe.dbf").constData(), 0600), 0);
            if (what == "link to fifo")
                QCOMPARE(::symlink("pipe.dbf", path.constData()), 0);
            else
                path = folder + "/pipe.dbf";
        } else if (what == "socket") {
            // Binding a Unix socket creates a socket file at the path, and it stays after the
            // descriptor is closed.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(fd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path needs room for the name and a terminating NUL, which the zero-initialised
            // address supplies.
            QVERIFY(static_cast<size_t>(path.size()) < sizeof(address.sun_path));
            std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
            // The descriptor is closed before the result is checked, so a failing QCOMPARE, which
            // returns, does not leave it open.
            const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
            ::close(fd);
            QCOMPARE(bound, 0);
        } else if (what == "device") {
            // /dev/null is a character device, so it counts as Other.
            path = "/dev/null";
        } else if (what == "dangling link") {
            QCOMPARE(::symlink("nowhere.dbf", path.constData()), 0);
        } else if (what == "empty") {
            path.clear();
        }
        QCOMPARE(KindOfPath(PathFromNative(path)), kind);
        // Any kind other than Missing counts as existing, so folders, FIFOs, sockets and devices
        // exist but are not regular files.
        QCOMPARE(PathExists(PathFromNative(path)), kind != PathKind::Missing);
        // Only a regular file is repaired: every other name is refused, a missing one too.
        QCOMPARE(KestroUtils::RepairRefusal(PathFromNative(path)),
                 kind == PathKind::RegularFile
                     ? QString()
                     : QStringLiteral("Cannot open file %1").arg(DisplayPath(PathFromNative(path))));
    }

    // KindOfOpen asks about an open descriptor, not a name. The "closed" row passes -1, which
    // reports Missing.
    void kindOfOpenFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<FileStatus::FileKind>("kind");
        QTest::newRow("regular file") << "file" << FileStatus::FileKind::RegularFile;
        QTest::newRow("folder") << "folder" << FileStatus::FileKind::Other;
        QTest::newRow("FIFO") << "fifo" << FileStatus::FileKind::Other;
        QTest::newRow("character device") << "device" << FileStatus::FileKind::Other;
        QTest::newRow("no open descriptor") << "closed" << FileStatus::FileKind::Missing;
    }
    // fd stays -1 for the "closed" row, which no setup branch touches.
    void kindOfOpenFile()
    {
        QFETCH(QString, what);
        QFETCH(FileStatus::FileKind, kind);
        guitest::NativeTempDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        int fd = -1;
        if (what == "file") {
            QVERIFY(WriteNativeFile(folder + "/caf\xe9.dbf", "x"));
            fd = ::open((folder + "/caf\xe9.dbf").constData(), O_RDONLY | O_CLOEXEC);
        } else if (what == "folder") {
            fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else if (what == "fifo") {
            QCOMPARE(::mkfifo((folder + "/pipe.dbf").constData(), 0600), 0);
            // O_NONBLOCK lets the read end of a FIFO open without waiting for a writer; otherwise
            // the test would hang.
            fd = ::open((folder + "/pipe.dbf").constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } else if (what == "device") {
            fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        if (what != "closed")
            QVERIFY(fd >= 0);
        // The kind is read before the descriptor is closed, and only a descriptor that was opened
        // is closed.
        const FileStatus::FileKind found = FileStatus::KindOfOpen(fd);
        if (fd >= 0)
            ::close(fd);
        QCOMPARE(found, kind);
    }

    // A block device is what the report may read besides a regular file (a disk image); by
    // name it is no regular file.
    void kindOfABlockDevice()
    {
        // Searches /dev, in name order, for the first entry that KindOf reports as a block device,
        // and skips when there is none. The same device counts as Other by name through KindOfPath
        // but as BlockDevice through KindOfOpen.
        const QDir devices(QStringLiteral("/dev"));
        const QStringList names = devices.entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        const auto block = std::find_if(names.begin(), names.end(), [&](const QString &name) {
            return FileStatus::KindOf(QFile::encodeName(devices.filePath(name))) == FileStatus::FileKind::BlockDevice;
        });
        if (block == names.end())
            QSKIP("no block device under /dev");
        const QString path = devices.filePath(*block);
        QCOMPARE(KindOfPath(path), PathKind::Other);
        // Opening can fail for want of permission, which skips the test rather than failing it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            QSKIP("the block device does not open");
        const FileStatus::FileKind kind = FileStatus::KindOfOpen(fd);
        ::close(fd);
        QCOMPARE(kind, FileStatus::FileKind::BlockDevice);
    }

    // EntryNames gives the raw byte names of a folder, or no value when the name cannot be listed.
    // An empty folder gives an empty list, which is distinct from no value.
    void folderListingGivesTheRawNames()
    {
        guitest::NativeTempDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const std::optional<QByteArrayList> none = FolderListing::EntryNames(folder);
        QVERIFY(none);
        QVERIFY(none->isEmpty()); // "." and ".." are left out
        QVERIFY(WriteNativeFile(folder + "/caf\xe9.dbf", "x"));
        QVERIFY(WriteNativeFile(folder + "/t\xc3\xa9.dbf", "x"));
        QCOMPARE(::mkdir((folder + "/d\xe9").constData(), 0700), 0);
        std::optional<QByteArrayList> names = FolderListing::EntryNames(folder);
        QVERIFY(names);
        // Names are sorted before comparing, so the test asserts no listing order.
        std::sort(names->begin(), names->end());
        QCOMPARE(*names, (QByteArrayList{"caf\xe9.dbf", "d\xe9", "t\xc3\xa9.dbf"}));
        // The fallback list is not empty, so an empty result proves the subfolder was listed and
        // found empty, not left unlisted.
        QCOMPARE(FolderListing::EntryNames(folder + "/d\xe9").value_or(QByteArrayList{"unlisted"}), QByteArrayList());
        // What cannot be listed: no such folder, a file, no name.
        QVERIFY(!FolderListing::EntryNames(folder + "/missing"));
        QVERIFY(!FolderListing::EntryNames(folder + "/caf\xe9.dbf"));
        QVERIFY(!FolderListing::EntryNames(QByteArray()));
    }

    // The two names differ only in one byte that is not UTF-8, and their sizes, 7 and 9, tell
    // which file each call reached.
    void sizeAndSameFileOfNamesThatAreNotUtf8()
    {
        guitest::NativeTempDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QVERIFY(WriteNativeFile(folder + "/caf\xe9.dbf", QByteArray(7, 'e')));
        QVERIFY(WriteNativeFile(folder + "/caf\xe8.dbf", QByteArray(9, 'e')));
        const QString e9 = PathFromNative(folder + "/caf\xe9.dbf");
        const QString e8 = PathFromNative(folder + "/caf\xe8.dbf");
        QCOMPARE(GetFileSize64(e9), qint64(7));
        QCOMPARE(GetFileSize64(e8), qint64(9));
        // What Qt's own conversion would have made of the name: no such file.
        QCOMPARE(GetFileSize64(QFile::decodeName(folder + "/caf\xe9.dbf")), qint64(0));
        QVERIFY(FileKey(e9) != FileKey(e8)); // both show as caf\uFFFD.dbf, and are two files
        QCOMPARE(FileKey(e9), FileKey(e9));
        // The overwrite prompt asks about the existing file and shows its name readably.
        bool yesToAll = false;
        bool noToAll = false;
        // The queued No gives Skip, and the prompt shows the kept byte as U+FFFD.
        Dialogs::QueueAnswer(Button::No);
        QCOMPARE(ConfirmOverwrite(nullptr, e9, yesToAll, noToAll), OverwriteAnswer::Skip);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("A file named 'caf\uFFFD.dbf' already exists. Overwrite it?"));
    }

    // chosen is a path as a dialog gives it back, with U+FFFD where a byte could not be shown.
    // Part by part, a U+FFFD is traced to the single folder entry that reads alike; two entries
    // that read alike, or none, leave the text as given, which encodes U+FFFD as EF BF BD. A new
    // last part is kept, so a save into a Latin-1 folder still resolves the folder.
    void resolveLossyPath_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries"); // made in the folder; a trailing '/' makes a folder
        QTest::addColumn<QString>("chosen");             // what the dialog gives, below the folder
        QTest::addColumn<QByteArray>("resolved");        // the bytes the result names, below the folder
        const QString lossy = QStringLiteral("caf\uFFFD.dbf");
        QTest::newRow("Latin-1 name") << QList<QByteArray>{"caf\xe9.dbf", "other.dbf"} << lossy
                                      << QByteArray("caf\xe9.dbf");
        QTest::newRow("a name that really holds U+FFFD stays itself")
            << QList<QByteArray>{"caf\xef\xbf\xbd.dbf", "caf\xe9.dbf"} << lossy << QByteArray("caf\xef\xbf\xbd.dbf");
        QTest::newRow("two names read alike: left as given")
            << QList<QByteArray>{"caf\xe9.dbf", "caf\xe8.dbf"} << lossy << QByteArray("caf\xef\xbf\xbd.dbf");
        QTest::newRow("no entry reads so: left as given") << QList<QByteArray>{"cafe.dbf"} << lossy
                                                          << QByteArray("caf\xef\xbf\xbd.dbf");
        QTest::newRow("folder in Latin-1, file in UTF-8")
            << QList<QByteArray>{"d\xe9/", "d\xe9/t\xc3\xa9.dbf"} << QStringLiteral("d\uFFFD/t\u00e9.dbf")
            << QByteArray("d\xe9/t\xc3\xa9.dbf");
        QTest::newRow("both in Latin-1") << QList<QByteArray>{"d\xe9/", "d\xe9/caf\xe9.dbf"}
                                         << QStringLiteral("d\uFFFD/") + lossy << QByteArray("d\xe9/caf\xe9.dbf");
        QTest::newRow("a new name in a Latin-1 folder (a save)") << QList<QByteArray>{"d\xe9/"}
                                                                 << QStringLiteral("d\uFFFD/new.dbf")
                                                                 << QByteArray("d\xe9/new.dbf");
        QTest::newRow("plain UTF-8 untouched") << QList<QByteArray>{"t\xc3\xa9.dbf"} << QStringLiteral("t\u00e9.dbf")
                                               << QByteArray("t\xc3\xa9.dbf");
    }
    // Entries ending in '/' are made as folders, the rest as files. The folder prefix carries its
    // own '/', so entry and result bytes are relative to it.
    void resolveLossyPath()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, resolved);
        guitest::NativeTempDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        for (const QByteArray &entry : entries) {
            if (entry.endsWith('/'))
                QCOMPARE(::mkdir((folder + entry).constData(), 0700), 0);
            else
                QVERIFY(WriteNativeFile(folder + entry, "x"));
        }
        // The result is compared as native bytes, so a kept byte shows up as that byte and an
        // unresolved U+FFFD as EF BF BD.
        QCOMPARE(NativePath(ResolveLossyPath(dir.path() + QLatin1Char('/') + chosen)), folder + resolved);
    }

    // A relative name resolves against the current folder, and the result stays relative. The
    // current folder is restored before the check, so a failing compare does not leave it changed
    // for later tests.
    void resolveLossyPathInTheCurrentFolder()
    {
        guitest::NativeTempDir dir;
        QVERIFY(WriteNativeFile(QFile::encodeName(dir.path()) + "/caf\xe9.dbf", "x"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString resolved = ResolveLossyPath(QStringLiteral("caf\uFFFD.dbf"));
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(NativePath(resolved), QByteArray("caf\xe9.dbf"));
    }

    // What is shown of a path holds no control character: line breaks, escapes, DEL, C1
    // controls, line and paragraph separators and bidirectional controls are written visibly,
    // a kept byte is still U+FFFD, and the path itself keeps its bytes.
    void displayPathWritesControlsVisibly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line breaks and a forged line") << "/d/evil\nFile 'x.dbf' repaired.\nx.dbf"
                                                       << "/d/evil\\nFile 'x.dbf' repaired.\\nx.dbf";
        QTest::newRow("carriage return and tab") << "a\r\tb.dbf" << "a\\r\\tb.dbf";
        QTest::newRow("terminal escape") << "\x1b[31mred.dbf" << "\\x1b[31mred.dbf";
        QTest::newRow("DEL and a C1 control") << QStringLiteral("a\x7f") + QChar(0x85) + QStringLiteral("b")
                                              << "a\\x7f\\x85b";
        QTest::newRow("line and paragraph separators") << "a\u2028b\u2029c" << "a\\u2028b\\u2029c";
        QTest::newRow("right-to-left override") << "rtl\u202Egpj.dbf" << "rtl\\u202egpj.dbf";
        QTest::newRow("isolate and mark") << "\u2066x\u200F" << "\\u2066x\\u200f";
        // Escaping and kept bytes combine: the kept unit still shows as U+FFFD, and the line break
        // after it as "\n".
        QTest::newRow("a kept byte beside a line break") << QStringLiteral("caf") + Units({0xDCE9}) + QStringLiteral("\n")
                                                         << "caf\uFFFD\\n";
        QTest::newRow("markup stays as it is") << "<img src=&#47;dev&#47;zero>.dbf" << "<img src=&#47;dev&#47;zero>.dbf";
    }
    // The second check shows that escaping touches only what is shown: the path itself still
    // round-trips through its native bytes.
    void displayPathWritesControlsVisibly()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(DisplayPath(path), shown);
        QCOMPARE(PathFromNative(NativePath(path)), path);
    }

    // A path box that shows a name with control characters escaped still holds the path itself.
    void lineEditKeepsAPathWhoseNameIsEscaped()
    {
        // SetPathText shows DisplayPath of the path, and PathText gives the path back unescaped
        // while the box shows the escaped text.
        QLineEdit edit;
        const QString path = QStringLiteral("/data/evil\nFile 'x.dbf' repaired.\nrtl\u202Egpj.dbf");
        SetPathText(&edit, path);
        QCOMPARE(edit.text(), QStringLiteral("/data/evil\\nFile 'x.dbf' repaired.\\nrtl\\u202egpj.dbf"));
        QCOMPARE(PathText(&edit), path);
    }

    // The Latin-1 path is kept beside the shown text; the handler proves PathText already returns
    // it when textChanged fires.
    void lineEditKeepsThePathBesideItsText()
    {
        QLineEdit edit;
        const QString latin1 = PathFromNative(QByteArray("/data/caf\xe9.dbf"));
        QStringList seenInChangeHandler;
        connect(&edit, &QLineEdit::textChanged, this, [&] { seenInChangeHandler << PathText(&edit); });

        SetPathText(&edit, latin1);
        QCOMPARE(edit.text(), QStringLiteral("/data/caf\uFFFD.dbf")); // shown with U+FFFD
        QCOMPARE(PathText(&edit), latin1);                             // the path itself is kept
        QCOMPARE(seenInChangeHandler, QStringList{latin1});            // kept before the change notice

        // Typing drops the kept path: the text as it stands is the path.
        edit.setFocus();
        // end(false) moves the cursor to the end without selecting. Backspace then removes 'f' and
        // typing puts it back, so the text looks as before, but the kept path is gone and the
        // U+FFFD is now part of the path.
        edit.end(false);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, QStringLiteral("f"));
        QCOMPARE(edit.text(), QStringLiteral("/data/caf\uFFFD.dbf"));
        QCOMPARE(PathText(&edit), QStringLiteral("/data/caf\uFFFD.dbf"));

        // A text set otherwise is the path; a UTF-8 path keeps nothing.
        SetPathText(&edit, latin1);
        // setText called directly also drops the kept path.
        edit.setText(QStringLiteral("/other.dbf"));
        QCOMPARE(PathText(&edit), QStringLiteral("/other.dbf"));
        // A valid UTF-8 path shows exactly as it is, so shown text and path agree.
        SetPathText(&edit, QStringLiteral("/data/caf\u00e9.dbf"));
        QCOMPARE(edit.text(), QStringLiteral("/data/caf\u00e9.dbf"));
        QCOMPARE(PathText(&edit), QStringLiteral("/data/caf\u00e9.dbf"));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs every private slot. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(KestroUtilsTest)
#include "KestroUtilsTest.moc"
