// The file search of the DBF search window over a tree built here: masks without regard to
// case, recursion, links that must not be followed, unreadable and vanishing folders, nested
// roots, size limits beyond 4 GiB, date limits with their end points, attributes, a cancel from
// inside an event and from a window message, pseudo file systems, and this machine's local
// hard drives (the mount table itself is tested in MountTableTest).
#include "dbf_repair/platform/SearchFileGrep.h"
#include "GuiTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using guitest::FillFile;
using guitest::Local;
using guitest::SetFileTimes;

namespace {

// 5 × 1024³ = 5368709120 bytes, which is above 2³² = 4294967296, so a size kept in 32 bits would
// wrap. The same value creates big.dbf, is the expected Size in its record, and serves as both
// bounds in a size row.
constexpr qint64 kBigSize = 5LL * 1024 * 1024 * 1024; // sparse, beyond every 32-bit count

// What one search reported, paths relative to the tree's root.
struct SearchRun {
    // Paths come from Relative, so a file in the root reads "a.DBF" and a nested one "sub/e.dbf".
    // Duplicates are kept, so tests can compare the list's size with its set's size to prove each
    // file came once.
    QStringList found;    // in the order reported
    QStringList folders;  // OnDirChange, in order
    // Appended as each callback fires, so the list order is the order the search raised them.
    // Tests compare whole lists or tails such as "finished" followed by "end".
    QStringList events;   // "found", "finished", "cancel", "end"
    // Full records in the same order as found, for checks of Dirname, Size, times and attributes.
    QList<TLMDSPFileRecord> records;
    // Read from SkippedDirCount after Search returns, so it holds the count of the run just made.
    int skipped = 0;
};

QString Relative(const QString &root, const QString &path)
{
    // The root itself becomes "." so the OnDirChange for the root reads "."; otherwise, with root
    // "/t", the path "/t/sub/deeper" gives "sub/deeper".
    return path == root ? QStringLiteral(".") : QDir(root).relativeFilePath(path);
}

// Runs a search and records its events. `onFound`, when given, runs after each record is kept.
SearchRun RunSearch(TLMDSearchFileGrep &grep, const QString &root,
                    const std::function<void(const TLMDSPFileRecord &)> &onFound = {})
{
    SearchRun run;
    // The handlers capture run by reference and fill it while grep.Search() below runs.
    grep.OnFound = [&](const TLMDSPFileRecord &file) {
        // Dirname and Filename are joined with '/' before being made relative: Dirname m_root +
        // "/sub" and Filename "e.dbf" give "sub/e.dbf".
        run.found << Relative(root, file.Dirname + QLatin1Char('/') + file.Filename);
        run.records << file;
        run.events << QStringLiteral("found");
        // onFound runs only after the file is recorded, so a cancel from inside it still leaves
        // that file in found and "found" in events.
        if (onFound)
            onFound(file);
    };
    grep.OnDirChange = [&](const QString &folder) { run.folders << Relative(root, folder); };
    grep.OnFinished = [&] { run.events << QStringLiteral("finished"); };
    grep.OnCancel = [&] { run.events << QStringLiteral("cancel"); };
    grep.OnEnd = [&] { run.events << QStringLiteral("end"); };
    // All events are collected before Search returns; the window-message test shows queued
    // messages are delivered during it.
    grep.Search();
    run.skipped = grep.SkippedDirCount();
    return run;
}

// A set drops order and duplicates, so callers that must rule out duplicates compare sizes first.
QSet<QString> AsSet(const QStringList &list) { return QSet<QString>(list.begin(), list.end()); }

} // namespace

// Each slot is a Qt Test function. initTestCase builds one shared tree, and init gives each test a
// fresh search object.
class SearchFileGrepTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    // Holds the shared tree for the whole test object; tests that change folders make their own
    // QTemporaryDir instead.
    QTemporaryDir m_treeDir;
    // Target of the "outside" link. Its x.dbf must never appear in a walk of the tree.
    QTemporaryDir m_outsideDir;
    // Canonical, so it equals the folder paths the search reports, such as record.Dirname, even
    // when the temporary path runs through links.
    QString m_root; // the tree, as its real path

    // Every regular file of the tree, with mask "*".
    const QSet<QString> m_allFiles = {
        QStringLiteral("a.DBF"), QStringLiteral("B.dbf"), QStringLiteral("c.Dbf"), QStringLiteral("d.txt"),
        QStringLiteral("README"), QStringLiteral(".hidden.dbf"), QStringLiteral("link.dbf"),
        QStringLiteral("big.dbf"), QStringLiteral("sub/e.dbf"), QStringLiteral("sub/deeper/f.DBF")};

private slots:
    // Runs once before all tests. Every slot reads this tree and none may change it.
    void initTestCase()
    {
        QVERIFY(m_treeDir.isValid() && m_outsideDir.isValid());
        // Resolved so it matches the reported Dirname in
        // recordCarriesFolderNameSizeTimesAndAttributes.
        m_root = QFileInfo(m_treeDir.path()).canonicalFilePath();
        QDir root(m_root);
        // mkpath creates "sub" and "sub/deeper" in one call.
        QVERIFY(root.mkpath(QStringLiteral("sub/deeper")));
        // The sizes 1, 10, 20, 30, 50, 100, 1000 and 5000 let the size rows cut between files and
        // land exactly on a bound, such as 50 for sub/e.dbf.
        struct Sized { const char *name; qint64 size; };
        for (const Sized &file : {Sized{"a.DBF", 10}, Sized{"B.dbf", 100}, Sized{"c.Dbf", 1000}, Sized{"d.txt", 20},
                                  Sized{"README", 30}, Sized{".hidden.dbf", 1}, Sized{"sub/e.dbf", 50},
                                  Sized{"sub/deeper/f.DBF", 5000}})
            QVERIFY(FillFile(root.filePath(QString::fromLatin1(file.name)), file.size));
        // A file of 5 GiB that takes no room: sizes are 64-bit counts.
        QFile big(root.filePath(QStringLiteral("big.dbf")));
        // Extending an empty file with resize sets its length to kBigSize without writing data.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kBigSize));
        big.close();

        // Links: a link to a file counts as that file; links to folders are never entered, be
        // they loops back into the tree or a way out of it.
        const auto link = [&](const QString &target, const QString &name) {
            // symlink returns 0 on success. Relative targets resolve against the folder holding
            // the link.
            return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root.filePath(name)).constData()) == 0;
        };
        // link.dbf resolves to a.DBF, so it reports a.DBF's 10 bytes and times; that is why it
        // appears in "at most 50" and "modified in 2001".
        QVERIFY(link(QStringLiteral("a.DBF"), QStringLiteral("link.dbf")));
        // "loop" resolves to the root itself, so entering it would walk the tree again.
        QVERIFY(link(QStringLiteral("."), QStringLiteral("loop")));
        // sub/back resolves to the root from one level down, a second loop.
        QVERIFY(link(QStringLiteral(".."), QStringLiteral("sub/back")));
        // An absolute target leading out of the tree.
        QVERIFY(link(m_outsideDir.path(), QStringLiteral("outside")));
        // No file stands behind this link, so it must never be reported.
        QVERIFY(link(QStringLiteral("missing.dbf"), QStringLiteral("dangling.dbf")));
        // Seven bytes in the outside folder, reachable only through the "outside" link.
        QVERIFY(FillFile(QDir(m_outsideDir.path()).filePath(QStringLiteral("x.dbf")), 7));
        // Only regular files: a FIFO that a repair would block on is left out.
        QCOMPARE(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("pipe.dbf"))).constData(), 0600), 0);

        // Access and modification times for the date limits; a.DBF is the odd one out.
        for (const QString &name : m_allFiles)
            if (name != QStringLiteral("link.dbf"))
                QVERIFY(SetFileTimes(root.filePath(name), Local(2020, 6, 15, 12), Local(2020, 6, 15, 12)));
        // This runs after the loop and overrides a.DBF's 2020 times. The access time comes first
        // and the modification time second, as the record checks confirm.
        QVERIFY(SetFileTimes(root.filePath(QStringLiteral("a.DBF")), Local(2019, 3, 1, 8), Local(2001, 1, 1, 10, 30, 0)));
    }

    // Runs before each test function. A fresh object keeps masks, limits, seams and handlers from
    // leaking between tests.
    void init() { m_grep = std::make_unique<TLMDSearchFileGrep>(); }

    // --- Names and places -------------------------------------------------------------------

    void masksMatchWithoutCase_data()
    {
        // Each row checks MatchesMasks directly, without walking any folder.
        QTest::addColumn<QString>("masks");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        // Converts the UTF-8 mask literal so the non-ASCII rows arrive intact.
        const auto row = [](const char *tag, const char *masks, const QString &name, bool matches) {
            QTest::newRow(tag) << QString::fromUtf8(masks) << name << matches;
        };
        // Letters match whatever the case on either side.
        row("upper name", "*.dbf", QStringLiteral("TABLE.DBF"), true);
        row("mixed name", "*.dbf", QStringLiteral("Table.Dbf"), true);
        row("upper mask", "*.DBF", QStringLiteral("table.dbf"), true);
        // A mask must cover the whole name: "table.dbf.bak" ends in ".bak", so "*.dbf" fails.
        row("longer extension", "*.dbf", QStringLiteral("table.dbf.bak"), false);
        // The star may match nothing, so ".dbf" matches "*.dbf".
        row("extension only", "*.dbf", QStringLiteral(".dbf"), true);
        row("question mark", "a?c", QStringLiteral("abc"), true);
        row("question mark needs one", "a?c", QStringLiteral("ac"), false);
        // "*a*b" on "xxaYYaZb": the first star takes "xx", 'a' matches, the second star takes
        // "YYaZ" and 'b' ends it, so a later match must be found after an earlier try.
        row("stars backtrack", "*a*b", QStringLiteral("xxaYYaZb"), true);
        // The name ends in 'Z', not 'b', so no split of the stars fits.
        row("stars fail", "*a*b", QStringLiteral("xxaYYbZ"), false);
        // "*.*" also takes names with no dot at all.
        row("star dot star takes names without a dot", "*.*", QStringLiteral("README"), true);
        // ';' separates masks. "b*" matches "Book" whatever the case.
        row("second mask", "*.txt;b*", QStringLiteral("Book"), true);
        // The blank after ';' is ignored, so " *.dbt" acts as "*.dbt".
        row("blank after separator", "*.dbf; *.dbt", QStringLiteral("MEMO.DBT"), true);
        // An empty mask list matches every name.
        row("no mask at all", "", QStringLiteral("anything"), true);
        row("non-ASCII name", "*.dbf", QStringLiteral("Übersicht.DBF"), true);
        // The folding covers 'ü' and 'Ü', not only ASCII.
        row("non-ASCII mask folds case", "ü*.dbf", QStringLiteral("ÜBERSICHT.DBF"), true);
        // 'ü' and 'u' are different letters, not case forms of each other.
        row("non-ASCII differs", "ü*.dbf", QStringLiteral("u.dbf"), false);
    }
    void masksMatchWithoutCase()
    {
        QFETCH(QString, masks);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        // MatchesMasks is static, so no search object or tree is needed.
        QCOMPARE(TLMDSearchFileGrep::MatchesMasks(masks, name), matches);
    }

    void masksAndRecursionChooseFiles_data()
    {
        QTest::addColumn<QString>("masks");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dbf, subfolders") << QStringLiteral("*.dbf") << true
            << QStringList{"a.DBF", "B.dbf", "c.Dbf", ".hidden.dbf", "link.dbf", "big.dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        QTest::newRow("dbf, this folder only") << QStringLiteral("*.dbf") << false
            << QStringList{"a.DBF", "B.dbf", "c.Dbf", ".hidden.dbf", "link.dbf", "big.dbf"};
        QTest::newRow("upper-case mask") << QStringLiteral("*.TXT") << true << QStringList{"d.txt"};
        // '?' takes exactly one character, so "big.dbf", "link.dbf" and ".hidden.dbf" fail.
        QTest::newRow("one-letter names") << QStringLiteral("?.dbf") << true
            << QStringList{"a.DBF", "B.dbf", "c.Dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        // "b*" takes B.dbf and big.dbf without regard to case, and "*.txt" takes d.txt.
        QTest::newRow("two masks") << QStringLiteral("*.txt;b*") << true << QStringList{"d.txt", "B.dbf", "big.dbf"};
        // "*.*" matches every regular file, the same set as "*".
        QTest::newRow("everything") << QStringLiteral("*.*") << true << QStringList(m_allFiles.begin(), m_allFiles.end());
    }
    void masksAndRecursionChooseFiles()
    {
        QFETCH(QString, masks);
        QFETCH(bool, recurse);
        QFETCH(QStringList, expected);
        m_grep->FileMasks = masks;
        m_grep->RecurseSubDirs = recurse;
        m_grep->Dirs = m_root;
        const SearchRun run = RunSearch(*m_grep, m_root);
        // Each once: no loop or way out adds anything.
        QCOMPARE(run.found.size(), AsSet(run.found).size());
        QCOMPARE(AsSet(run.found), AsSet(expected));
        // Every completed search ends with "finished" followed by "end".
        QCOMPARE(run.events.last(), QStringLiteral("end"));
        QCOMPARE(run.events.at(run.events.size() - 2), QStringLiteral("finished"));
        // Links to folders are left out without counting as skipped folders.
        QCOMPARE(run.skipped, 0);
    }

    void linksToFoldersAreNotEntered()
    {
        m_grep->FileMasks = QStringLiteral("*");
        m_grep->Dirs = m_root;
        const SearchRun run = RunSearch(*m_grep, m_root);
        // OnDirChange fires only for real folders. Neither loop, sub/back nor outside is entered.
        QCOMPARE(AsSet(run.folders), (QSet<QString>{".", "sub", "sub/deeper"}));
        // Exactly three calls, so no folder is reported twice.
        QCOMPARE(run.folders.size(), 3);
        QVERIFY(!run.found.contains(QStringLiteral("outside/x.dbf")));
        QVERIFY(!run.found.contains(QStringLiteral("dangling.dbf")));
        QVERIFY(!run.found.contains(QStringLiteral("pipe.dbf")));
    }

    // A link given as a root is entered, unlike a link met during the walk.
    void rootThatIsALinkIsEntered()
    {
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = m_root + QStringLiteral("/outside");
        // Found paths are made relative to the resolved outside folder, so the test expects the
        // reported Dirname to be that resolved path, not the link's.
        const SearchRun run = RunSearch(*m_grep, QFileInfo(m_outsideDir.path()).canonicalFilePath());
        QCOMPARE(run.found, QStringList{"x.dbf"});
    }

    void nestedRootsAreWalkedOnce_data()
    {
        QTest::addColumn<QString>("dirs");
        // The %1 marks are replaced with m_root before the search.
        QTest::newRow("folder, then its subfolder") << QStringLiteral("%1;%1/sub");
        QTest::newRow("subfolder, then its folder") << QStringLiteral("%1/sub;%1");
        QTest::newRow("the same folder twice") << QStringLiteral("%1;%1/");
        // "loop/sub/back" resolves to the root again. The trailing empty entries are ignored and
        // not counted as skipped.
        QTest::newRow("spelled through a loop link") << QStringLiteral("%1;%1/loop/sub/back;;");
    }
    void nestedRootsAreWalkedOnce()
    {
        QFETCH(QString, dirs);
        m_grep->FileMasks = QStringLiteral("*.dbf");
        // arg replaces each %1, so every entry names a place inside the tree.
        m_grep->Dirs = dirs.arg(m_root);
        const SearchRun run = RunSearch(*m_grep, m_root);
        QCOMPARE(run.found.size(), AsSet(run.found).size());
        // The eight "*.dbf" files of the "dbf, subfolders" row, each found once despite the
        // overlapping roots.
        QCOMPARE(run.found.size(), 8);
        // No folder is announced twice either.
        QCOMPARE(run.folders.size(), AsSet(run.folders).size());
        QCOMPARE(run.skipped, 0);
    }

    void recordCarriesFolderNameSizeTimesAndAttributes()
    {
        // "a.dbf" picks a.DBF without regard to case. The three files cover plain, hidden and
        // oversized.
        m_grep->FileMasks = QStringLiteral("a.dbf;.hidden.dbf;big.dbf");
        m_grep->Dirs = m_root;
        const SearchRun run = RunSearch(*m_grep, m_root);
        QCOMPARE(run.records.size(), 3);
        for (const TLMDSPFileRecord &record : run.records) {
            // Dirname is the folder alone, with no trailing separator, equal to the canonical
            // root.
            QCOMPARE(record.Dirname, m_root);
            // Times are given in UTC, so local values are converted with toUTC before comparing.
            QCOMPARE(record.LastAccessTime.timeSpec(), Qt::UTC);
            // A creation time is required for every record.
            QVERIFY(record.CreationTime.isValid());
            if (record.Filename == QStringLiteral("a.DBF")) {
                QCOMPARE(record.Size, qint64(10));
                // The modification time set in initTestCase, not the 2020 value the loop gave
                // first.
                QCOMPARE(record.LastWriteTime, Local(2001, 1, 1, 10, 30, 0).toUTC());
                QCOMPARE(record.LastAccessTime, Local(2019, 3, 1, 8).toUTC());
                // A name without a leading dot is not hidden.
                QCOMPARE(record.Attributes & fmHidden, 0u);
            } else if (record.Filename == QStringLiteral(".hidden.dbf")) {
                // The leading dot makes the file hidden.
                QCOMPARE(record.Attributes & fmHidden, unsigned(fmHidden));
            } else {
                QCOMPARE(record.Filename, QStringLiteral("big.dbf"));
                // The full 64-bit length, not a wrapped 32-bit one.
                QCOMPARE(record.Size, kBigSize);
            }
            // System and Archive are never set, which matches the attribute rows that find nothing
            // for them.
            QCOMPARE(record.Attributes & (fmSystem | fmArchive), 0u);
        }
    }

    // --- Limits -------------------------------------------------------------------------

    void sizeLimitsIncludeTheirBounds_data()
    {
        QTest::addColumn<qint64>("minSize");
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<QStringList>("expected");
        // 0 on either side means that side has no bound.
        QTest::newRow("no bounds") << qint64(0) << qint64(0)
            << QStringList{"a.DBF", "B.dbf", "c.Dbf", ".hidden.dbf", "link.dbf", "big.dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        // The lower bound is inclusive: sub/e.dbf at exactly 50 bytes is kept.
        QTest::newRow("at least 50") << qint64(50) << qint64(0)
            << QStringList{"B.dbf", "c.Dbf", "big.dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        // The upper bound is inclusive too. link.dbf counts its target's 10 bytes.
        QTest::newRow("at most 50") << qint64(0) << qint64(50)
            << QStringList{"a.DBF", ".hidden.dbf", "link.dbf", "sub/e.dbf"};
        QTest::newRow("50 to 100") << qint64(50) << qint64(100) << QStringList{"B.dbf", "sub/e.dbf"};
        // 2³² + 1 bytes; only the 5 GiB file is above it.
        QTest::newRow("above 4 GiB") << qint64(4294967297LL) << qint64(0) << QStringList{"big.dbf"};
        // A maximum of 2³² cut to 32 bits would become 0, which means no bound here, and big.dbf
        // would then wrongly appear.
        QTest::newRow("up to 4 GiB") << qint64(0) << qint64(4294967296LL)
            << QStringList{"a.DBF", "B.dbf", "c.Dbf", ".hidden.dbf", "link.dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        // Equal bounds still keep a file of exactly that size.
        QTest::newRow("exactly the big one") << kBigSize << kBigSize << QStringList{"big.dbf"};
        // 100 and 1000 fall just outside, and no file lies between them.
        QTest::newRow("nothing between") << qint64(101) << qint64(999) << QStringList{};
    }
    void sizeLimitsIncludeTheirBounds()
    {
        QFETCH(qint64, minSize);
        QFETCH(qint64, maxSize);
        QFETCH(QStringList, expected);
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = m_root;
        m_grep->MinSize = minSize;
        m_grep->MaxSize = maxSize;
        QCOMPARE(AsSet(RunSearch(*m_grep, m_root).found), AsSet(expected));
    }

    void dateLimitsApplyOnlyWhenChecked_data()
    {
        QTest::addColumn<TLMDCheckDates>("checks");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"a.DBF", "B.dbf", "c.Dbf", ".hidden.dbf", "link.dbf", "big.dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        const QStringList allButA{"B.dbf", "c.Dbf", ".hidden.dbf", "big.dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        // Both bits of a kind are set so the pair works as a window.
        const TLMDCheckDates modified = scdModifiedAfter | scdModifiedBefore;
        const TLMDCheckDates accessed = scdAccessedAfter | scdAccessedBefore;
        const TLMDCheckDates created = scdCreateAfter | scdCreateBefore;
        // a.DBF (and the link to it): modified 2001-01-01 10:30:00, accessed 2019-03-01 08:00.
        QTest::newRow("no check") << TLMDCheckDates(0) << Local(2030, 1, 1) << Local(2030, 1, 2) << all;
        // a.DBF was modified at 2001-01-01 10:30, inside the year, and the link reports its
        // target's times.
        QTest::newRow("modified in 2001") << modified << Local(2000, 12, 31) << Local(2001, 12, 31)
                                          << QStringList{"a.DBF", "link.dbf"};
        // After and before are the same second, so both ends are inclusive.
        QTest::newRow("modified from the very second") << modified << Local(2001, 1, 1, 10, 30, 0)
                                                       << Local(2001, 1, 1, 10, 30, 0) << QStringList{"a.DBF", "link.dbf"};
        // One second after the modification time leaves a.DBF out.
        QTest::newRow("modified after that second") << modified << Local(2001, 1, 1, 10, 30, 1)
                                                    << Local(2002, 1, 1) << QStringList{};
        // Every other file was modified on 2020-06-15 12:00, inside this window; a.DBF and its
        // link are not.
        QTest::newRow("modified since 2020") << modified << Local(2020, 1, 1) << Local(2021, 1, 1) << allButA;
        // Only a.DBF was accessed in 2019; the rest were accessed in 2020.
        QTest::newRow("accessed alone in 2019") << accessed << Local(2019, 1, 1) << Local(2019, 12, 31)
                                                << QStringList{"a.DBF", "link.dbf"};
        // Only the After bit is set, so the 1990 "before" date is ignored; if it were applied,
        // nothing could match.
        QTest::newRow("only the lower modified limit") << TLMDCheckDates(scdModifiedAfter) << Local(2010, 1, 1)
                                                       << Local(1990, 1, 1) << allButA;
        // The files were made during this run, so a window of one day on each side of now holds
        // them all.
        QTest::newRow("created around now") << created << QDateTime::currentDateTime().addDays(-1)
                                            << QDateTime::currentDateTime().addDays(1) << all;
        // No file has a creation time in the future.
        QTest::newRow("created tomorrow") << created << QDateTime::currentDateTime().addDays(1)
                                          << QDateTime::currentDateTime().addDays(2) << QStringList{};
    }
    void dateLimitsApplyOnlyWhenChecked()
    {
        QFETCH(TLMDCheckDates, checks);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, before);
        QFETCH(QStringList, expected);
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = m_root;
        m_grep->CheckDates = checks;
        // The same bounds go to all three kinds; only the CheckDates bits choose which are
        // applied, which is why "no check" finds everything despite its 2030 window.
        m_grep->CreatedAfter = m_grep->AccessedAfter = m_grep->ModifiedAfter = after;
        m_grep->CreatedBefore = m_grep->AccessedBefore = m_grep->ModifiedBefore = before;
        QCOMPARE(AsSet(RunSearch(*m_grep, m_root).found), AsSet(expected));
    }

    void attributesFilterFiles_data()
    {
        QTest::addColumn<TLMDFileAttributes>("attributes");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"a.DBF", "B.dbf", "c.Dbf", ".hidden.dbf", "link.dbf", "big.dbf", "sub/e.dbf", "sub/deeper/f.DBF"};
        // Through the seam, c.Dbf and .hidden.dbf cannot be written.
        QTest::newRow("any file") << TLMDFileAttributes(fmAnyfile) << all;
        // fmAnyfile overrides the other bits, even fmSystem, which on its own finds nothing.
        QTest::newRow("any file wins over the rest") << TLMDFileAttributes(fmAnyfile | fmSystem) << all;
        // An empty set is treated as no attribute filter.
        QTest::newRow("empty set asks for nothing") << TLMDFileAttributes(0) << all;
        QTest::newRow("hidden") << TLMDFileAttributes(fmHidden) << QStringList{".hidden.dbf"};
        // Read-only means not writable as the seam decides: c.Dbf and .hidden.dbf.
        QTest::newRow("read-only") << TLMDFileAttributes(fmReadOnly) << QStringList{"c.Dbf", ".hidden.dbf"};
        // A file must have every bit asked for, so only .hidden.dbf has both.
        QTest::newRow("read-only and hidden") << TLMDFileAttributes(fmReadOnly | fmHidden) << QStringList{".hidden.dbf"};
        // No file ever carries System, so asking for it finds nothing.
        QTest::newRow("system never") << TLMDFileAttributes(fmSystem) << QStringList{};
        QTest::newRow("archive never") << TLMDFileAttributes(fmArchive) << QStringList{};
    }
    void attributesFilterFiles()
    {
        QFETCH(TLMDFileAttributes, attributes);
        QFETCH(QStringList, expected);
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = m_root;
        m_grep->Attributes = attributes;
        // WritableForTest replaces the real write check. Names are compared exactly, so "c.Dbf"
        // must match its case.
        m_grep->WritableForTest = [](const std::filesystem::path &file) {
            const std::string name = file.filename().string();
            return name != "c.Dbf" && name != ".hidden.dbf";
        };
        QCOMPARE(AsSet(RunSearch(*m_grep, m_root).found), AsSet(expected));
    }

    // The same read-only rule, now through real permissions rather than the seam.
    void readOnlyIsWhatTheUserCannotWrite()
    {
        // root can write every file, so locked.dbf would not count as read-only.
        if (::geteuid() == 0)
            QSKIP("root may write every file; the read-only rule is checked through the seam above");
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("locked.dbf"));
        QVERIFY(FillFile(file, 4) && FillFile(QDir(dir.path()).filePath(QStringLiteral("open.dbf")), 4));
        // The owner may read but not write, so only this file counts as read-only; open.dbf keeps
        // its default permissions.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = dir.path();
        m_grep->Attributes = fmReadOnly;
        const SearchRun run = RunSearch(*m_grep, QFileInfo(dir.path()).canonicalFilePath());
        QCOMPARE(run.found, QStringList{"locked.dbf"});
    }

    // --- Folders that cannot be read ----------------------------------------------------

    void unreadableFolderIsSkippedAndCounted()
    {
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = m_root;
        // FailFolderForTest makes opening "sub" fail as if it were unreadable.
        m_grep->FailFolderForTest = [](const std::filesystem::path &folder) { return folder.filename() == "sub"; };
        const SearchRun run = RunSearch(*m_grep, m_root);
        // Only "sub" is counted. sub/deeper lies beneath it, is never reached, and so is not
        // counted.
        QCOMPARE(run.skipped, 1);
        // A folder that fails to open gets no OnDirChange.
        QVERIFY(!run.folders.contains(QStringLiteral("sub")));
        QCOMPARE(AsSet(run.found), (QSet<QString>{"a.DBF", "B.dbf", "c.Dbf", ".hidden.dbf", "link.dbf", "big.dbf"}));
        // A skipped folder does not end the search early.
        QCOMPARE(run.events.last(), QStringLiteral("end"));
        QVERIFY(run.events.contains(QStringLiteral("finished")));
    }

    void folderWithoutPermissionIsSkippedAndCounted()
    {
        if (::geteuid() == 0)
            QSKIP("root enters every folder; the skip is checked through the seam and a vanishing folder");
        QTemporaryDir dir;
        QDir top(dir.path());
        QVERIFY(top.mkpath(QStringLiteral("closed")) && FillFile(top.filePath(QStringLiteral("closed/in.dbf")), 1));
        QVERIFY(FillFile(top.filePath(QStringLiteral("top.dbf")), 1));
        // No permissions at all, so the folder can be neither listed nor entered.
        QVERIFY(QFile::setPermissions(top.filePath(QStringLiteral("closed")), QFileDevice::Permissions()));
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = dir.path();
        const SearchRun run = RunSearch(*m_grep, QFileInfo(dir.path()).canonicalFilePath());
        // Permissions are restored before the checks, because a failing QCOMPARE returns at once
        // and would leave a folder QTemporaryDir cannot remove.
        QFile::setPermissions(top.filePath(QStringLiteral("closed")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(run.found, QStringList{"top.dbf"});
        QCOMPARE(run.skipped, 1);
    }

    void folderThatVanishesDuringTheWalkIsSkippedAndCounted()
    {
        // The folder is listed with its parent and removed before the walk enters it, which
        // fails for root as for anyone.
        QTemporaryDir dir;
        QDir top(dir.path());
        // Creates p and p/q in one call, then puts lost.dbf inside q.
        QVERIFY(top.mkpath(QStringLiteral("p/q")) && FillFile(top.filePath(QStringLiteral("p/q/lost.dbf")), 1));
        // k.dbf lies in p, so it is reported while q is still waiting to be entered.
        QVERIFY(FillFile(top.filePath(QStringLiteral("p/k.dbf")), 1));
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = dir.path();
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        // Removing p/q when k.dbf is found relies on p's files being reported before its
        // subfolders are entered.
        const SearchRun run = RunSearch(*m_grep, root, [&](const TLMDSPFileRecord &file) {
            if (file.Filename == QStringLiteral("k.dbf"))
                QDir(top.filePath(QStringLiteral("p/q"))).removeRecursively();
        });
        // lost.dbf is never found because its folder was gone when the walk reached it.
        QCOMPARE(run.found, QStringList{"p/k.dbf"});
        QCOMPARE(run.skipped, 1);
        QVERIFY(run.events.contains(QStringLiteral("finished")));
    }

    void missingRootIsCountedAndTheOthersSearched()
    {
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->RecurseSubDirs = false;
        // Three roots: a missing folder, a plain file, and the tree without recursion. The first
        // two count as skipped.
        m_grep->Dirs = m_root + QStringLiteral("/no-such-folder;") + m_root + QStringLiteral("/a.DBF;") + m_root;
        const SearchRun run = RunSearch(*m_grep, m_root);
        QCOMPARE(run.skipped, 2);
        // The six "*.dbf" entries directly in the root.
        QCOMPARE(run.found.size(), 6);
    }

    void pseudoFileSystemsAreNotWalked()
    {
        m_grep->FileMasks = QStringLiteral("*");
        // /proc/self lies inside /proc and must be refused as well.
        m_grep->Dirs = QStringLiteral("/proc;/sys;/dev;/proc/self");
        const SearchRun run = RunSearch(*m_grep, QStringLiteral("/"));
        // These trees are neither entered, reported nor counted as skipped.
        QCOMPARE(run.found, QStringList());
        QCOMPARE(run.folders, QStringList());
        QCOMPARE(run.skipped, 0);
    }

    // --- Ending a search ----------------------------------------------------------------

    void cancelInsideAnEventEndsTheWalkAtOnce_data()
    {
        QTest::addColumn<bool>("fromFound");
        QTest::newRow("from the found event") << true;
        QTest::newRow("from the folder event") << false;
    }
    void cancelInsideAnEventEndsTheWalkAtOnce()
    {
        QFETCH(bool, fromFound);
        m_grep->FileMasks = QStringLiteral("*");
        m_grep->Dirs = m_root;
        SearchRun run;
        if (fromFound) {
            // Cancelling in the first OnFound stops the walk at once: no second file, no
            // "finished", just "cancel" and "end".
            run = RunSearch(*m_grep, m_root, [&](const TLMDSPFileRecord &) { m_grep->CancelSearch(); });
            QCOMPARE(run.events, (QStringList{"found", "cancel", "end"}));
        } else {
            // The handlers are set by hand because RunSearch would replace OnDirChange with its
            // recorder.
            const auto folderEvent = [&](const QString &) { m_grep->CancelSearch(); };
            m_grep->OnDirChange = folderEvent;
            m_grep->OnFound = [&](const TLMDSPFileRecord &) { run.events << QStringLiteral("found"); };
            m_grep->OnCancel = [&] { run.events << QStringLiteral("cancel"); };
            m_grep->OnFinished = [&] { run.events << QStringLiteral("finished"); };
            m_grep->OnEnd = [&] { run.events << QStringLiteral("end"); };
            m_grep->Search();
            // The cancel in the root's folder event comes before any file of the root is reported.
            QCOMPARE(run.events, (QStringList{"cancel", "end"}));
        }
        QVERIFY(m_grep->Cancelled());
        // Searching is false once Search has returned, even after a cancel.
        QVERIFY(!m_grep->Searching());

        // The next search starts afresh and runs to its end.
        m_grep->FileMasks = QStringLiteral("*.txt");
        const SearchRun next = RunSearch(*m_grep, m_root);
        QCOMPARE(next.events, (QStringList{"found", "finished", "end"}));
        // The new search clears the cancel flag left by the previous one.
        QVERIFY(!m_grep->Cancelled());
    }

    void windowMessagesRunDuringTheSearchAndCanCancelIt()
    {
        QTemporaryDir dir;
        // Sixty files, so the walk lasts long enough for a posted message to arrive.
        for (int i = 0; i < 60; ++i)
            QVERIFY(FillFile(QDir(dir.path()).filePath(QStringLiteral("t%1.dbf").arg(i)), 1));
        m_grep->FileMasks = QStringLiteral("*.dbf");
        m_grep->Dirs = dir.path();
        bool searchingWhenDelivered = false;
        // Posted before Search starts; it can only be delivered if Search processes window
        // messages while walking.
        QTimer::singleShot(0, [&] {
            searchingWhenDelivered = m_grep->Searching();
            m_grep->CancelSearch();
        });
        // Each found file takes a little while, so the pump's interval passes during the walk.
        const SearchRun run = RunSearch(*m_grep, QFileInfo(dir.path()).canonicalFilePath(),
                                        [](const TLMDSPFileRecord &) { QThread::msleep(2); });
        // The message arrived during the search, not before or after it.
        QVERIFY(searchingWhenDelivered);
        QVERIFY(m_grep->Cancelled());
        // Fewer than 60 files means the walk stopped early.
        QVERIFY(run.found.size() < 60);
        // A cancelled search still ends with "end", right after "cancel".
        QCOMPARE(run.events.mid(run.events.size() - 2), (QStringList{"cancel", "end"}));
    }

    void searchCalledFromItsOwnEventDoesNothing()
    {
        m_grep->FileMasks = QStringLiteral("*.txt");
        m_grep->Dirs = m_root;
        int inner = 0;
        const SearchRun run = RunSearch(*m_grep, m_root, [&](const TLMDSPFileRecord &) {
            // A Search call made while a search runs returns without raising events and without
            // searching again.
            m_grep->Search();
            ++inner;
        });
        // Only d.txt matches, so the handler ran exactly once.
        QCOMPARE(inner, 1);
        // No events from the nested call appear in the list.
        QCOMPARE(run.events, (QStringList{"found", "finished", "end"}));
    }

    // --- Local hard drives --------------------------------------------------------------

    void thisMachinesDrivesAreFolders()
    {
        const QString drives = GetLocalHardDrives();
        // Each drive entry ends with ';', so a non-empty list must end with one.
        QVERIFY(drives.isEmpty() || drives.endsWith(QLatin1Char(';')));
        // SkipEmptyParts drops the empty piece after the final ';'.
        for (const QString &root : drives.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    }

private:
    // Replaced in init before each test function.
    std::unique_ptr<TLMDSearchFileGrep> m_grep;
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SearchFileGrepTest)
#include "SearchFileGrepTest.moc"
