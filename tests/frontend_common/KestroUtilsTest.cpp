// The shared file-name, text and prompt helpers, over tables of cases.
#include "Dialogs.h"
#include "GuiTestSupport.h"
#include "KestroTypes.h"
#include "KestroUtils.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace KestroUtils;
using Dialogs::Button;

Q_DECLARE_METATYPE(Dialogs::Button)
Q_DECLARE_METATYPE(KestroUtils::OverwriteAnswer)

namespace {

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class KestroUtilsTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;

private slots:
    void init() { Dialogs::ResetForTest(); }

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
    void removeFileExt()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(RemoveFileExt(name), expected);
    }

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

    void extractFileName()
    {
        QCOMPARE(ExtractFileName(QStringLiteral("/a/b.c/d.dbf")), QStringLiteral("d.dbf"));
        QCOMPARE(ExtractFileName(QStringLiteral("d.dbf")), QStringLiteral("d.dbf"));
        QCOMPARE(ExtractFileName(QStringLiteral("/a/")), QString());
    }

    void getFilterExt_data()
    {
        const QString standard = QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("index 0") << standard << 0 << "";
        QTest::newRow("index 1") << standard << 1 << "dbf";
        QTest::newRow("index 2") << standard << 2 << "*";
        QTest::newRow("index 3") << standard << 3 << "";
        QTest::newRow("negative") << standard << -1 << "";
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

    void bufferToString_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("up to the NUL") << QByteArray("NAME\0\0\0XYZ", 10) << 10 << "NAME";
        QTest::newRow("no NUL: exactly maxLen") << QByteArray("ABCDEFGHIJKLMN") << 11 << "ABCDEFGHIJK";
        QTest::newRow("NUL first") << QByteArray("\0ABC", 4) << 4 << "";
        QTest::newRow("maxLen 0") << QByteArray("ABC") << 0 << "";
        QTest::newRow("UTF-8") << QByteArray("K\xC3\xB6ln\0", 6) << 6 << QString::fromUtf8("K\xC3\xB6ln");
    }
    void bufferToString()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, maxLen);
        QFETCH(QString, expected);
        QCOMPARE(BufferToString(buffer.constData(), maxLen), expected);
    }

    void bufferToStringNull() { QCOMPARE(BufferToString(nullptr, 5), QString()); }

    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << KestroTypes::SFailToRepairFile << QVariantList{"/d/t.dbf"} << "Fail to repair file '/d/t.dbf'!";
        QTest::newRow("bytes grouped") << KestroTypes::SFileToBeRepaired << QVariantList{"t.dbf", qlonglong(536870912)}
                                       << "File to be repaired: 't.dbf'; File size = 536,870,912 bytes";
        QTest::newRow("bytes above 32 bits") << QStringLiteral("%.0n") << QVariantList{qlonglong(5368709127LL)} << "5,368,709,127";
        QTest::newRow("small bytes") << QStringLiteral("%.0n") << QVariantList{qlonglong(12)} << "12";
        QTest::newRow("double bytes rounded") << QStringLiteral("%.0n") << QVariantList{1234.6} << "1,235";
        QTest::newRow("count") << KestroTypes::SFilesRepairedSuccessfully << QVariantList{3} << "3 file(s) repaired successfully";
        QTest::newRow("negative") << QStringLiteral("%d") << QVariantList{-7} << "-7";
        QTest::newRow("percent") << KestroTypes::SMemoryInUse << QVariantList{42u} << "Memory in use: 42%";
        QTest::newRow("two digits") << KestroTypes::SOperatingSystem << QVariantList{"Linux", 6, 1, 21}
                                    << "Operating System: Linux 6.01.21";
        QTest::newRow("two digits, wide") << QStringLiteral("%.2d") << QVariantList{123} << "123";
        QTest::newRow("long unsigned") << QStringLiteral("Field%lu") << QVariantList{9u} << "Field9";
        QTest::newRow("missing argument") << QStringLiteral("[%s|%d]") << QVariantList{"a"} << "[a|]";
        QTest::newRow("unknown conversion stays") << QStringLiteral("%x %") << QVariantList{1} << "%x %";
        QTest::newRow("%s keeps a percent of its text") << QStringLiteral("%s%d") << QVariantList{"%d", 1} << "%d1";
    }
    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        QCOMPARE(Format(pattern, args), expected);
    }

    void formatBytesFollowsLocale()
    {
        QCOMPARE(FormatBytes(1234567), QStringLiteral("1,234,567"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = FormatBytes(1234567);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(german, QStringLiteral("1.234.567"));
    }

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

    void getFileSize64AboveFourGiB()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.dbf"));
        const qint64 size = (qint64(5) << 30) + 7; // 5 GiB + 7, sparse
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const bool sized = ::ftruncate(fd, size) == 0;
        ::close(fd);
        if (!sized)
            QSKIP("the file system refuses a sparse file above 4 GiB");
        QCOMPARE(GetFileSize64(path), size);
    }

    void getFileSize64ExactName()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a*.dbf")), QByteArray(10, 'a')));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("b.dbf")), QByteArray(20, 'b')));
        // '*' is a character of the name, not a wildcard: only the file of that name counts.
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("a*.dbf"))), qint64(10));
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("*.dbf"))), qint64(0));
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("?.dbf"))), qint64(0));
        QCOMPARE(GetFileSize64(dir.filePath(QStringLiteral("missing.dbf"))), qint64(0));
        QCOMPARE(GetFileSize64(dir.path()), qint64(0));
        QCOMPARE(GetFileSize64(QString()), qint64(0));
    }

    void checkBoxInfo()
    {
        QCheckBox box(QStringLiteral("Recover &deleted records"));
        box.setChecked(true);
        QCOMPARE(CheckBoxInfo(&box), QStringLiteral("Recover &deleted records: Yes"));
        box.setChecked(false);
        QCOMPARE(CheckBoxInfo(&box), QStringLiteral("Recover &deleted records: No"));
    }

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
        QVERIFY(asked[0].expected);
        QCOMPARE(asked[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(asked[0].icon, Dialogs::Icon::Question);
        QCOMPARE(asked[0].text, QStringLiteral("A file named 't_fixed.dbf' already exists. Overwrite it?"));
        const QList<Button> five{Button::Yes, Button::No, Button::Cancel, Button::NoToAll, Button::YesToAll};
        QCOMPARE(asked[0].buttons, five);
    }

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

    void isSameFile()
    {
        QTemporaryDir dir;
        const QString upper = dir.filePath(QStringLiteral("A.dbf"));
        const QString lower = dir.filePath(QStringLiteral("a.dbf"));
        const QString linked = dir.filePath(QStringLiteral("link.dbf"));
        QVERIFY(WriteFile(upper, "upper"));
        QVERIFY(WriteFile(lower, "lower"));
        QCOMPARE(::link(QFile::encodeName(upper).constData(), QFile::encodeName(linked).constData()), 0);

        QVERIFY(!IsSameFile(upper, lower));                // two files on Linux
        QVERIFY(IsSameFile(upper, linked));                // one inode, two names
        QVERIFY(IsSameFile(upper, dir.path() + QStringLiteral("/./A.dbf")));
        QVERIFY(!IsSameFile(upper, dir.filePath(QStringLiteral("missing.dbf"))));
        QVERIFY(IsSameFile(dir.filePath(QStringLiteral("new.dbf")), dir.filePath(QStringLiteral("new.dbf"))));
        QVERIFY(!IsSameFile(dir.filePath(QStringLiteral("new.dbf")), dir.filePath(QStringLiteral("New.dbf"))));
    }
};

QTEST_MAIN(KestroUtilsTest)
#include "KestroUtilsTest.moc"
