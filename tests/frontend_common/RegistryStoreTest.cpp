// The settings store: the typed reading rules over hand-written section files, the file format
// round trip, damaged lines that cost only their own value and survive a save, section files that
// cannot be read, file and folder modes, the configuration root and the atomic write.
#include "frontend_common/platform/RegistryStore.h"
#include "GuiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Every helper and test uses this one section, so its file is always KeyFolder()/Misc.
const QString kSection = QStringLiteral("Misc");

// Writes raw bytes straight into the section file, past the store, so tests can lay down
// hand-written or damaged contents. It returns true only if the open succeeds and every byte is
// written.
bool WriteSectionFile(const RegistryIniFile &store, const QByteArray &contents)
{
    QFile file(store.KeyFolder() + QLatin1Char('/') + kSection);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// Returns the section file's bytes exactly as stored. A missing or unreadable file gives an empty
// array.
QByteArray ReadSectionFile(const RegistryIniFile &store)
{
    QFile file(store.KeyFolder() + QLatin1Char('/') + kSection);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the permission bits plus setuid, setgid and sticky. It returns 0 when stat fails, a mode
// no checked folder or file is expected to have.
mode_t ModeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Lists hidden entries too, so a dot-named temporary file left by a save is counted. The "." and
// ".." entries are left out.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// One read of value "A" by its kind; "!" and the error text when it throws.
QString ReadAs(const RegistryIniFile &store, const QString &kind, const QString &defaultValue)
{
    // For bool, the default text "true" gives true and any other text false. For int, the default
    // text is parsed with toInt.
    try {
        if (kind == QLatin1String("bool"))
            return store.ReadBool(kSection, QStringLiteral("A"), defaultValue == QLatin1String("true"))
                       ? QStringLiteral("true")
                       : QStringLiteral("false");
        if (kind == QLatin1String("int"))
            return QString::number(store.ReadInteger(kSection, QStringLiteral("A"), defaultValue.toInt()));
        return store.ReadString(kSection, QStringLiteral("A"), defaultValue);
    } catch (const RegistryError &error) {
        // The '!' prefix keeps a thrown error apart from any value read, e.g. "!Invalid data type
        // for 'A'".
        return QLatin1Char('!') + QString::fromUtf8(error.what());
    }
}

// Twelve values of one section, as a program's settings record has: ten texts, a Boolean and
// a number; each text holds the given word.
std::vector<RegistryValue> TwelveValues(const QString &word)
{
    std::vector<RegistryValue> values;
    for (int i = 0; i < 10; ++i)
        values.push_back({QStringLiteral("Text%1").arg(i), word});
    // Flag is true and Number is 12 only for the word "new". "old" gives false and 1, so ValuesOf
    // can tell the two saves apart in every value.
    values.push_back({QStringLiteral("Flag"), word == QLatin1String("new")});
    values.push_back({QStringLiteral("Number"), int32_t(word == QLatin1String("new") ? 12 : 1)});
    return values;
}

// The twelve values read back as their words: a text's word, "new" or "old" for the others.
QStringList ValuesOf(const RegistryIniFile &store)
{
    QStringList words;
    for (int i = 0; i < 10; ++i)
        words << store.ReadString(kSection, QStringLiteral("Text%1").arg(i), QStringLiteral("?"));
    // Defaults of false and 0 read as "old", so a missing Flag or Number counts as the old save,
    // never the new one.
    words << (store.ReadBool(kSection, QStringLiteral("Flag"), false) ? QStringLiteral("new") : QStringLiteral("old"));
    words << (store.ReadInteger(kSection, QStringLiteral("Number"), 0) == 12 ? QStringLiteral("new") : QStringLiteral("old"));
    return words;
}

} // namespace

class RegistryStoreTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    // Each FreshKey call increments this counter, giving Software\Test1, Software\Test2 and so on.
    int m_keyNumber = 0;

    // A fresh key per test, so no test sees another's values.
    QString FreshKey() { return QStringLiteral("Software\\Test%1").arg(++m_keyNumber); }

private slots:
    // Worked cases: dword -5 reads as true, since any nonzero number counts as true. Text "yes" is
    // not a number, so the default wins. 4294967296 is 2^32 and does not fit 32 bits, so the
    // default wins. A binary or qword value of the name being read throws. A binary value under
    // another name leaves A readable.
    void typedReadingRules_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");
        const QString invalid = QStringLiteral("!Invalid data type for 'A'");
        QTest::newRow("bool from number 1") << QByteArray("dword A=1\n") << "bool" << "false" << "true";
        QTest::newRow("bool from number 0") << QByteArray("dword A=0\n") << "bool" << "true" << "false";
        QTest::newRow("bool from number -5") << QByteArray("dword A=-5\n") << "bool" << "false" << "true";
        QTest::newRow("bool from text 1") << QByteArray("text A=1\n") << "bool" << "false" << "true";
        QTest::newRow("bool from text 0") << QByteArray("text A=0\n") << "bool" << "true" << "false";
        QTest::newRow("bool from a word: default true") << QByteArray("text A=yes\n") << "bool" << "true" << "true";
        QTest::newRow("bool from a word: default false") << QByteArray("text A=yes\n") << "bool" << "false" << "false";
        QTest::newRow("bool missing") << QByteArray("text B=0\n") << "bool" << "true" << "true";
        QTest::newRow("integer from number") << QByteArray("dword A=255\n") << "int" << "1" << "255";
        QTest::newRow("integer from negative number") << QByteArray("dword A=-2147483648\n") << "int" << "1" << "-2147483648";
        QTest::newRow("integer from text") << QByteArray("text A=512\n") << "int" << "1" << "512";
        QTest::newRow("integer from a word") << QByteArray("text A=many\n") << "int" << "7" << "7";
        QTest::newRow("integer above 32 bits") << QByteArray("text A=4294967296\n") << "int" << "7" << "7";
        QTest::newRow("integer from empty text") << QByteArray("text A=\n") << "int" << "7" << "7";
        QTest::newRow("string from text") << QByteArray("text A=/var/tmp/\n") << "string" << "x" << "/var/tmp/";
        QTest::newRow("string from number") << QByteArray("dword A=42\n") << "string" << "x" << "42";
        QTest::newRow("string empty") << QByteArray("text A=\n") << "string" << "x" << "";
        QTest::newRow("other type: bool") << QByteArray("binary A=00ff\n") << "bool" << "false" << invalid;
        QTest::newRow("other type: integer") << QByteArray("binary A=00ff\n") << "int" << "1" << invalid;
        QTest::newRow("other type: string") << QByteArray("qword A=1\n") << "string" << "x" << invalid;
        QTest::newRow("other type of another name") << QByteArray("binary B=00\ntext A=3\n") << "int" << "1" << "3";
    }
    void typedReadingRules()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, kind);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        // A new key per row, so the section file written next is the only one the read can see.
        const RegistryIniFile store(FreshKey());
        QVERIFY(WriteSectionFile(store, stored));
        QCOMPARE(ReadAs(store, kind, defaultValue), expected);
    }

    // A line that cannot be read costs only its own value: the values around it keep theirs,
    // and a save writes every line it does not replace back as it was, the unreadable line too.
    void badLineCostsOnlyItsValue_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<QString>("lostName"); // the value that reads as its default
        QTest::addColumn<bool>("lastLine");    // the bad line ends the file, without a line feed
        QTest::newRow("garbage") << QByteArray("\x00\x01\x02 garbage \x7f", 14) << "B" << false;
        QTest::newRow("line without a type") << QByteArray("B=5") << "B" << false;
        QTest::newRow("line without '='") << QByteArray("text B") << "B" << false;
        QTest::newRow("unknown escape") << QByteArray("text B=\\q") << "B" << false;
        QTest::newRow("escape at the end") << QByteArray("text B=x\\") << "B" << false;
        QTest::newRow("wrong type tag: a word as a number") << QByteArray("dword B=five") << "B" << false;
        QTest::newRow("wrong type tag: upper case") << QByteArray("TEXT B=5") << "B" << false;
        QTest::newRow("number above 32 bits") << QByteArray("dword B=4294967296") << "B" << false;
        QTest::newRow("non-UTF-8 bytes in the data") << QByteArray("text B=\xff\xfe") << "B" << false;
        QTest::newRow("non-UTF-8 bytes in the name") << QByteArray("text B\xc3=1") << "B" << false;
        QTest::newRow("duplicate name") << QByteArray("dword Count=7") << "Count" << false;
        QTest::newRow("truncated line") << QByteArray("dword B") << "B" << true;
        QTest::newRow("truncated after '='") << QByteArray("dword B=") << "B" << true;
    }
    void badLineCostsOnlyItsValue()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(QString, lostName);
        QFETCH(bool, lastLine);
        // The contents open with a comment line and end that part with an empty line. The
        // byte-for-byte check below shows both survive a save as well.
        const QByteArray before("# written by hand\ntext First=/var/tmp/\ndword Count=42\n\n");
        const QByteArray after("text Last=end\n");
        // Example for "truncated line": the contents are before + "text Last=end\n" + "dword B",
        // with no final line feed. Other rows put the bad line in the middle, followed by its own
        // line feed.
        const QByteArray contents = lastLine ? before + after + badLine : before + badLine + '\n' + after;
        RegistryIniFile store(FreshKey());
        QVERIFY(WriteSectionFile(store, contents));

        // First and Last keep their values in every row. Count reads 42 unless the bad line is a
        // second Count line: then a name seen twice reads as the default 9. B always reads as its
        // default "d".
        const auto checkValues = [&] {
            QCOMPARE(store.ReadString(kSection, QStringLiteral("First"), QStringLiteral("d")), QStringLiteral("/var/tmp/"));
            QCOMPARE(store.ReadInteger(kSection, QStringLiteral("Count"), 9), lostName == QLatin1String("Count") ? 9 : 42);
            QCOMPARE(store.ReadString(kSection, QStringLiteral("Last"), QStringLiteral("d")), QStringLiteral("end"));
            QCOMPARE(store.ReadString(kSection, QStringLiteral("B"), QStringLiteral("d")), QStringLiteral("d"));
        };
        checkValues();

        // A save of another value keeps the file as it was, byte for byte, and adds its line.
        store.WriteInteger(kSection, QStringLiteral("Saved"), 3);
        // When the bad line ends the file without a line feed, the save is expected to add one
        // after it before appending its own line.
        const QByteArray kept = lastLine ? contents + '\n' : contents;
        // The new value goes on a line of its own at the end of the file.
        QCOMPARE(ReadSectionFile(store), kept + "dword Saved=3\n");
        checkValues();
        QCOMPARE(store.ReadInteger(kSection, QStringLiteral("Saved"), 9), 3);
    }

    // Writing a value replaces its readable lines: a repeated name becomes one line again, and a
    // line of that name that could not be read stays beside the new one and is still ignored.
    void writeOverUnreadableValue_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("expected");
        // Per these rows, a repeated readable name collapses to its first line, which keeps that
        // line's type. The other copies go. An unreadable line of the name is kept, and the new
        // value is appended after it.
        QTest::newRow("duplicate name") << QByteArray("dword A=5\ntext B=x\ntext A=6\n")
                                        << QByteArray("dword A=7\ntext B=x\n");
        QTest::newRow("duplicate name kept as text") << QByteArray("text A=5\ndword A=6\n")
                                                     << QByteArray("text A=7\n");
        QTest::newRow("a word as a number") << QByteArray("dword A=five\ntext B=x\n")
                                            << QByteArray("dword A=five\ntext B=x\ndword A=7\n");
        QTest::newRow("not UTF-8") << QByteArray("text A=\xff\n") << QByteArray("text A=\xff\ndword A=7\n");
    }
    void writeOverUnreadableValue()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, expected);
        RegistryIniFile store(FreshKey());
        QVERIFY(WriteSectionFile(store, contents));
        // Before the write, A reads as the default 9 in every row, whether its lines are repeated
        // or unreadable.
        QCOMPARE(store.ReadInteger(kSection, QStringLiteral("A"), 9), 9);
        store.WriteInteger(kSection, QStringLiteral("A"), 7);
        QCOMPARE(ReadSectionFile(store), expected);
        QCOMPARE(store.ReadInteger(kSection, QStringLiteral("A"), 9), 7);
        // The next save finds one line of the value and changes it in place.
        store.WriteInteger(kSection, QStringLiteral("A"), 8);
        // After the first write, A has exactly one readable line, so the second write rewrites
        // only that line's number.
        QCOMPARE(ReadSectionFile(store), QByteArray(expected).replace("A=7", "A=8"));
    }

    // A section file that is there but cannot be read gives the defaults without blocking, and a
    // save fails rather than replace it.
    void sectionThatCannotBeReadIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("larger than any section") << "large";
    }
    void sectionThatCannotBeReadIsLeftAlone()
    {
        QFETCH(QString, kind);
        RegistryIniFile store(FreshKey());
        const QString path = store.KeyFolder() + QLatin1Char('/') + kSection;
        // Puts a non-regular or oversized entry where the section file belongs. A FIFO opened for
        // reading with no writer would normally block, so this row also shows that the read does
        // not hang.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(WriteSectionFile(store, "text A=5\n" + QByteArray(2 << 20, '#')));
        // Even the large file, whose first line holds A=5, gives the default 9, because the file
        // is not read at all.
        QCOMPARE(store.ReadInteger(kSection, QStringLiteral("A"), 9), 9);
        QVERIFY_THROWS_EXCEPTION(RegistryError, store.WriteInteger(kSection, QStringLiteral("A"), 1));
        const QFileInfo after(path);
        QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
        // 9 + 2097152 = 2097161 bytes: the write failed without truncating or replacing the file.
        if (kind == QLatin1String("large"))
            QCOMPARE(after.size(), qint64(9 + (2 << 20)));
        QCOMPARE(Entries(store.KeyFolder()), QStringList{kSection}); // no temporary file left
    }

    void missingSectionAndKeyGiveDefaults()
    {
        // Opening the key creates its folder, but no section file is made until something is
        // written.
        const RegistryIniFile store(FreshKey());
        QVERIFY(QFileInfo(store.KeyFolder()).isDir()); // opening made the key
        QVERIFY(Entries(store.KeyFolder()).isEmpty()); // but no section yet
        QCOMPARE(store.ReadBool(kSection, QStringLiteral("OpenFixed"), true), true);
        QCOMPARE(store.ReadString(QStringLiteral("Other"), QStringLiteral("TempDir"), QStringLiteral("/tmp/")),
                 QStringLiteral("/tmp/"));
    }

    void writesKeepTheirTypes()
    {
        RegistryIniFile store(FreshKey());
        // Per the expected lines, booleans are stored as text 1 or 0, integers as dword, and
        // strings as text.
        store.WriteBool(kSection, QStringLiteral("OpenFixed"), true);
        store.WriteBool(kSection, QStringLiteral("RepairDate"), false);
        store.WriteInteger(kSection, QStringLiteral("MaxFieldCount"), 255);
        store.WriteString(kSection, QStringLiteral("TempDir"), QStringLiteral("/var/tmp/"));
        // mid(1) skips the first line, which the store writes before the values. The trailing
        // empty element comes from the final line feed.
        QCOMPARE(ReadSectionFile(store).split('\n').mid(1),
                 (QList<QByteArray>{"text OpenFixed=1", "text RepairDate=0", "dword MaxFieldCount=255",
                                    "text TempDir=/var/tmp/", ""}));
        QCOMPARE(store.ReadBool(kSection, QStringLiteral("OpenFixed"), false), true);
        QCOMPARE(store.ReadBool(kSection, QStringLiteral("RepairDate"), true), false);
        QCOMPARE(store.ReadInteger(kSection, QStringLiteral("MaxFieldCount"), 1), 255);

        // An integer written over a text stays a text; over a number, a number.
        QVERIFY(WriteSectionFile(store, "text BufSize=64\ndword OpenFilterIndex=1\n"));
        store.WriteInteger(kSection, QStringLiteral("BufSize"), 1024);
        store.WriteInteger(kSection, QStringLiteral("OpenFilterIndex"), 2);
        QCOMPARE(ReadSectionFile(store), QByteArray("text BufSize=1024\ndword OpenFilterIndex=2\n"));
    }

    // Each row holds characters the line format must escape or keep exactly: line breaks,
    // backslashes, '=' inside a name, blanks at either end, non-ASCII text, and a leading '#' that
    // a comment also starts with.
    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("newlines") << "Text" << "line 1\nline 2\r\n";
        QTest::newRow("backslashes") << "Path" << "C:\\temp\\n\\";
        QTest::newRow("equals signs") << "a=b" << "x=y==";
        QTest::newRow("tabs and blanks") << "with blank" << " \t lead and trail \t ";
        QTest::newRow("non-ASCII") << QString::fromUtf8("K\xC3\xB6ln") << QString::fromUtf8("\xE2\x82\xAC 5");
        QTest::newRow("hash first") << "#name" << "#value";
    }
    void textsRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        RegistryIniFile store(FreshKey());
        store.WriteString(kSection, QStringLiteral("Before"), QStringLiteral("1"));
        store.WriteString(kSection, name, value);
        store.WriteString(kSection, QStringLiteral("After"), QStringLiteral("2"));
        QCOMPARE(store.ReadString(kSection, name, QStringLiteral("default")), value);
        QCOMPARE(store.ReadString(kSection, QStringLiteral("Before"), QString()), QStringLiteral("1"));
        QCOMPARE(store.ReadString(kSection, QStringLiteral("After"), QString()), QStringLiteral("2"));
        // Four line feeds mean the first line plus one per value: Before, the test value and
        // After. A line break inside the value must therefore be stored escaped.
        QCOMPARE(ReadSectionFile(store).count('\n'), 4); // one line per value, after the comment
    }

    void foldersAre0700AndFiles0600()
    {
        // With umask 0, no mode bit is masked by the process, so the modes checked below show what
        // the store asks for itself. The saved umask is restored right after the write.
        const mode_t saved = ::umask(0); // the modes must not depend on the umask
        const QString key = FreshKey();
        // The "Deep\" prefix puts the key three levels under the root, so the store must create
        // Deep, Deep/Software and the key folder, and each one's mode can be checked.
        RegistryIniFile store(QStringLiteral("Deep\\") + key);
        store.WriteBool(kSection, QStringLiteral("OpenFixed"), true);
        ::umask(saved);
        const QString root = RegistryIniFile::ConfigRoot();
        QCOMPARE(ModeOf(root + QStringLiteral("/Deep")), mode_t(0700));
        QCOMPARE(ModeOf(root + QStringLiteral("/Deep/Software")), mode_t(0700));
        QCOMPARE(ModeOf(store.KeyFolder()), mode_t(0700));
        QCOMPARE(ModeOf(store.KeyFolder() + QLatin1Char('/') + kSection), mode_t(0600));
    }

    void keyPathBecomesFolders()
    {
        const QString root = RegistryIniFile::ConfigRoot();
        QCOMPARE(root, m_env.ConfigHome());
        // Each backslash-separated part of the key becomes one folder under ConfigRoot. In the
        // next case, the ".." parts are dropped rather than followed, so "Software\..\..\x" lands
        // at root/Software/x.
        QCOMPARE(RegistryIniFile(QStringLiteral("Software\\HVN")).KeyFolder(), root + QStringLiteral("/Software/HVN"));
        // A key never leaves the configuration folder.
        QCOMPARE(RegistryIniFile(QStringLiteral("Software\\..\\..\\x")).KeyFolder(), root + QStringLiteral("/Software/x"));
    }

    void sectionNamesStayInTheKey()
    {
        RegistryIniFile store(FreshKey());
        // A section name with a path part is refused on write and reads as the default. The check
        // below shows nothing was created beside the key folder.
        QVERIFY_THROWS_EXCEPTION(RegistryError, store.WriteString(QStringLiteral("../Escaped"), QStringLiteral("A"), QStringLiteral("1")));
        QCOMPARE(store.ReadString(QStringLiteral("../Escaped"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!QFile::exists(RegistryIniFile::ConfigRoot() + QStringLiteral("/Software/Escaped")));
    }

    void relativeConfigHomeIsIgnored()
    {
        // Both variables are saved and restored before any comparison. A failing QCOMPARE returns
        // from the slot, and then the rest of the run would see a changed HOME.
        const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
        const QByteArray savedHome = qgetenv("HOME");
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", "relative/config");
        const QString relativeRoot = RegistryIniFile::ConfigRoot();
        qunsetenv("XDG_CONFIG_HOME");
        const QString unsetRoot = RegistryIniFile::ConfigRoot();
        qputenv("XDG_CONFIG_HOME", savedXdg);
        qputenv("HOME", savedHome);
        // A relative XDG_CONFIG_HOME is treated as if unset, giving HOME/.config. No "relative"
        // folder may appear in the working directory.
        QCOMPARE(relativeRoot, home.path() + QStringLiteral("/.config"));
        QCOMPARE(unsetRoot, home.path() + QStringLiteral("/.config"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("relative")));
    }

    void atomicWriteLeavesNoTemporaryFile()
    {
        RegistryIniFile store(FreshKey());
        // Twenty writes cycle through Value0 to Value4 four times each. Value4's last write is at
        // i = 19, which must be the value read back.
        for (int i = 0; i < 20; ++i)
            store.WriteInteger(kSection, QStringLiteral("Value%1").arg(i % 5), i);
        QCOMPARE(Entries(store.KeyFolder()), QStringList{kSection});
        QCOMPARE(store.ReadInteger(kSection, QStringLiteral("Value4"), -1), 19);
    }

    // A failed write keeps the store's text and names, on a second line, the section file and
    // the system's reason.
    void writeThatFailsNamesTheFileAndTheReason_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("reason");
        // The reasons are the system's own error texts for ENOTDIR, EISDIR and EACCES, so they
        // match only where those texts are the usual English ones.
        QTest::newRow("key is a file") << QStringLiteral("key file") << QStringLiteral("Not a directory");
        QTest::newRow("section is a folder") << QStringLiteral("section folder") << QStringLiteral("Is a directory");
        QTest::newRow("key folder read-only") << QStringLiteral("read-only") << QStringLiteral("Permission denied");
    }

    void writeThatFailsNamesTheFileAndTheReason()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, reason);
        const QString key = FreshKey();
        // Derives the key folder the same way keyPathBecomesFolders shows, with backslashes turned
        // into slashes under ConfigRoot.
        const QString keyFolder = RegistryIniFile::ConfigRoot() + QLatin1Char('/') + QString(key).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A regular file at the key folder's path, made before the store opens the key, leaves no
        // room to create that folder. mkpath first makes the folder it sits in.
        if (blocker == QLatin1String("key file")) {
            QDir().mkpath(QFileInfo(keyFolder).path());
            QFile file(keyFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        RegistryIniFile store(key);
        if (blocker == QLatin1String("section folder"))
            QVERIFY(QDir().mkpath(keyFolder + QLatin1Char('/') + kSection));
        if (blocker == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(keyFolder, QFile::ReadOwner | QFile::ExeOwner));
            // If write access still succeeds after the permissions are dropped, the process can
            // ignore folder modes. The permissions are restored and the case is skipped.
            if (::access(QFile::encodeName(keyFolder).constData(), W_OK) == 0) {
                QFile::setPermissions(keyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("running with rights that ignore folder permissions");
            }
        }
        // Reading past any of the blockers still gives the default instead of failing.
        QCOMPARE(store.ReadBool(kSection, QStringLiteral("A"), true), true); // start-up goes on
        QString text;
        try {
            store.WriteBool(kSection, QStringLiteral("A"), false);
        } catch (const RegistryError &error) {
            text = QString::fromUtf8(error.what());
        }
        // Write permission is restored before the comparison, so a failure cannot leave a folder
        // that the temporary environment cannot clean up.
        QFile::setPermissions(keyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Example: for key Software\Test5 with a file in the way, the text is "Failed to create
        // key Software\Test5\Misc", a line feed, then "<root>/Software/Test5/Misc: Not a
        // directory".
        QCOMPARE(text, QStringLiteral("Failed to create key ") + key + QStringLiteral("\\Misc\n") + keyFolder +
                           QStringLiteral("/Misc: ") + reason);
    }

    // A save of many values is one rewrite of the section: one temporary file, one rename.
    void manyValuesAreOneRewrite()
    {
        RegistryIniFile store(FreshKey());
        // Static so the captureless lambda given to the seam can reach the counter. It is reset
        // because the slot could run more than once.
        static int rewrites = 0;
        rewrites = 0;
        RegistryStoreTestSeam::SetAfterTemporaryWritten([] { ++rewrites; });
        store.WriteValues(kSection, TwelveValues(QStringLiteral("new")));
        // Clearing the hook keeps later tests' saves from running it.
        RegistryStoreTestSeam::SetAfterTemporaryWritten(nullptr);
        QCOMPARE(rewrites, 1);
        QCOMPARE(ValuesOf(store), QStringList(12, QStringLiteral("new")));
        QCOMPARE(store.ReadInteger(kSection, QStringLiteral("Number"), -1), 12);
        QCOMPARE(Entries(store.KeyFolder()), QStringList{kSection});
    }

    // A save killed halfway leaves every value old or every value new, never a mix; the
    // temporary file it left is removed by the next load.
    void aSaveKilledHalfwayLeavesOldOrNewValuesWhole_data()
    {
        QTest::addColumn<bool>("beforeTheRename");
        QTest::addColumn<QString>("expected");
        QTest::newRow("killed once the temporary file is written") << true << QStringLiteral("old");
        QTest::newRow("killed right after the save") << false << QStringLiteral("new");
    }

    void aSaveKilledHalfwayLeavesOldOrNewValuesWhole()
    {
        QFETCH(bool, beforeTheRename);
        QFETCH(QString, expected);
        RegistryIniFile store(FreshKey());
        store.WriteValues(kSection, TwelveValues(QStringLiteral("old")));
        // The child repeats the save. With beforeTheRename, the seam ends the child with code 9
        // once the temporary file is written, before the rename. Otherwise the save completes and
        // the child exits with 9 after it. Code 1 means the save threw, so status 9 shows the
        // planned path was taken.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (beforeTheRename)
                RegistryStoreTestSeam::SetAfterTemporaryWritten([] { ::_exit(9); });
            try {
                store.WriteValues(kSection, TwelveValues(QStringLiteral("new")));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(9);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 9);
        QCOMPARE(ValuesOf(store), QStringList(12, expected));
        // A save stopped before its rename leaves its temporary file beside the section file,
        // making two entries.
        QCOMPARE(Entries(store.KeyFolder()).size(), beforeTheRename ? 2 : 1);
        // Removes the dead save's temporary file and leaves the section file, so the values read
        // the same before and after.
        store.RemoveInterruptedWrites(kSection);
        QCOMPARE(Entries(store.KeyFolder()), QStringList{kSection});
        QCOMPARE(ValuesOf(store), QStringList(12, expected));
    }

    // Only a dead save's temporary file goes: one a running save holds (locked), a name of
    // another form and a link stay.
    void aLoadRemovesOnlyTheTemporaryFilesOfDeadSaves()
    {
        // Of the names made below, only .Misc.dead01 is expected to go. .Misc.held01 is under a
        // lock, .Misc.link01 is a symbolic link, .Misc.long012 has a longer suffix than the
        // others, and .Other.dead01 belongs to another section.
        RegistryIniFile store(FreshKey());
        store.WriteBool(kSection, QStringLiteral("A"), true);
        const QString folder = store.KeyFolder() + QLatin1Char('/');
        const QStringList kept{QStringLiteral(".Misc.held01"), QStringLiteral(".Misc.link01"),
                               QStringLiteral(".Misc.long012"), QStringLiteral(".Other.dead01"), kSection};
        for (const QString &name : {QStringLiteral(".Misc.dead01"), QStringLiteral(".Misc.held01"),
                                    QStringLiteral(".Misc.long012"), QStringLiteral(".Other.dead01")}) {
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(folder + QStringLiteral(".Misc.held01"), folder + QStringLiteral(".Misc.link01")));
        const int held = ::open(QFile::encodeName(folder + QStringLiteral(".Misc.held01")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        // The exclusive lock, held across the removal, stands for a save that is still running.
        QCOMPARE(::flock(held, LOCK_EX), 0);
        store.RemoveInterruptedWrites(kSection);
        ::close(held);
        QStringList left = Entries(store.KeyFolder());
        left.sort();
        // Sorted by plain character order: '.' comes before 'M', so the dot-named files come ahead
        // of Misc, matching kept.
        QCOMPARE(left, kept);
        QCOMPARE(store.ReadBool(kSection, QStringLiteral("A"), false), true);
    }

    void keysAreSeparate()
    {
        // Fixed key names, not FreshKey, yet still under the test environment's configuration root
        // that keyPathBecomesFolders checks. Each key has its own folder, and a new store object
        // on the same key reads what the first one saved.
        RegistryIniFile first(QStringLiteral("Software\\HVN"));
        RegistryIniFile second(QStringLiteral("Software\\HVN2"));
        first.WriteInteger(kSection, QStringLiteral("BufSize"), 4096);
        QCOMPARE(second.ReadInteger(kSection, QStringLiteral("BufSize"), 512), 512);
        QCOMPARE(RegistryIniFile(QStringLiteral("Software\\HVN")).ReadInteger(kSection, QStringLiteral("BufSize"), 512), 4096);
    }

    void programKeyFollowsTheProgramFile()
    {
        // The expected key is "Software\" followed by this test program's own file name.
        QCOMPARE(ProgramSettingsKey(), QStringLiteral("Software\\frontend_common_tests"));
    }
};

// Creates the application object and runs every private slot, with init before each one.
QTEST_MAIN(RegistryStoreTest)
#include "RegistryStoreTest.moc"
