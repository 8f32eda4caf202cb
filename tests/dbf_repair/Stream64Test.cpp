// The 64-bit streams: open and create errors with their texts, the sharing locks, positions
// beyond 4 GiB, short reads, and the two Seek forms of classes that override one or none.
#include "dbf_repair/Stream64.h"
#include "frontend_common/NativePath.h"
#include "GuiTestSupport.h"
#include "LockingProcess.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

// Overrides only the 32-bit Seek: positions come from a counter of its own.
class TSeek32Only : public TStream64 {
public:
    using TStream64::Seek;
    // Returns 0 for every call, so only the Seek paths carry behaviour; the base 64-bit Seek must
    // reach the 32-bit override below.
    int32_t Read(void *, int32_t) override { return 0; }
    int32_t Write(const void *, int32_t) override { return 0; }
    // Every origin other than soFromBeginning adds to the counter, soFromEnd included. For
    // example, Seek(10, beginning) gives 10, then Seek(-4, current) gives 6.
    int32_t Seek(int32_t offset, uint16_t origin) override
    {
        lastOrigin = origin;
        position = origin == soFromBeginning ? offset : position + offset;
        return position;
    }
    int32_t position = 0;
    // Holds the origin of the last call, so a test can see which 32-bit origin the base 64-bit
    // Seek passed on.
    uint16_t lastOrigin = 99;
};

// Overrides only the 64-bit Seek.
class TSeek64Only : public TStream64 {
public:
    using TStream64::Seek;
    int32_t Read(void *, int32_t) override { return 0; }
    int32_t Write(const void *, int32_t) override { return 0; }
    // Non-beginning origins add to the counter here too. Seek(-7, beginning) gives -7, and a later
    // 3 from the end gives -4.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        lastOrigin = origin;
        position = origin == TSeekOrigin::soBeginning ? offset : position + offset;
        return position;
    }
    int64_t position = 0;
    // Holds the origin of the last call, so a test can read which 64-bit origin the base 32-bit
    // Seek chose.
    TSeekOrigin lastOrigin = TSeekOrigin::soEnd;
};

// Overrides neither Seek.
class TNoSeekStream : public TStream64 {
public:
    // With neither Seek overridden, both base forms must throw rather than forward to each other.
    int32_t Read(void *, int32_t) override { return 0; }
    int32_t Write(const void *, int32_t) override { return 0; }
};

// Fills the array with letters cycling A to Z by index, so slices are easy to compare. For
// example, Bytes(10).mid(4) is "EFGHIJ".
QByteArray Bytes(int count)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>('A' + i % 26);
    return bytes;
}

// F_GETFD fails with -1 once the descriptor is closed, which is how a test shows a stream let go
// of its handle.
bool IsOpenDescriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

} // namespace

class Stream64Test : public QObject {
    Q_OBJECT

private:
    // Holds the environment the GUI test support sets up for the whole run of this class.
    guitest::IsolatedEnvironment m_environment;
    // One directory is shared by every test function of this object. Write overwrites a file of
    // the same name, so each data row starts from fresh content.
    QTemporaryDir m_dir;

    // WriteOnly truncates an existing file. A failed open or a short write aborts the whole run,
    // so no test goes on with a wrong fixture.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // Each mode in these rows must fail for its file. 0xFFFF is the value the test treats as a
    // create, and only that row expects the create prefix.
    void openAndCreateFailuresName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("missing file, read, others may read") << "missing.dbf" << 0x20 << "Cannot open file ";
        QTest::newRow("missing file, read and write") << "missing.dbf" << 0x12 << "Cannot open file ";
        QTest::newRow("existing file, access 3") << "existing.dbf" << 0x23 << "Cannot open file ";
        QTest::newRow("existing file, sharing 0x50") << "existing.dbf" << 0x50 << "Cannot open file ";
        QTest::newRow("create in a missing folder") << "no-folder/new.dbf" << 0xFFFF << "Cannot create file ";
    }
    void openAndCreateFailuresName()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, prefix);
        // The existing file is written before every row, so the rows that name it fail only
        // because of their mode.
        Write(QStringLiteral("existing.dbf"), Bytes(40));
        const QString path = m_dir.filePath(name);
        const bool create = mode == 0xFFFF;
        try {
            // The constructor must throw; reaching the next line fails the row.
            TFileStream64 stream(path, static_cast<uint16_t>(mode));
            QFAIL("the stream opened");
        } catch (const EFOpenError &e) {
            QVERIFY(!create);
            QCOMPARE(QString::fromUtf8(e.what()), prefix + path);
        } catch (const EFCreateError &e) {
            QVERIFY(create);
            QCOMPARE(QString::fromUtf8(e.what()), prefix + path);
        }
    }

    // A name in Latin-1 bytes opens the file of those bytes; a name Qt's conversion made lossy
    // (U+FFFD for the byte) names no file, and the error shows the name readably.
    void nameThatIsNotUtf8()
    {
        guitest::NativeTempDir dir;
        // Appends the single byte 0xE9 to the native directory bytes. That byte is not valid UTF-8
        // on its own, so the name cannot round-trip through a plain UTF-8 conversion.
        const QByteArray native = KestroUtils::NativePath(dir.path()) + "/caf\xe9.dbf";
        QVERIFY(guitest::WriteWholeFile(KestroUtils::PathFromNative(native), {'d', 'b', 'f'}));
        {
            // The PathFromNative round trip leads back to the same bytes, so this open must find
            // the 3-byte file just written.
            TFileStream64 stream(KestroUtils::PathFromNative(native), fmOpenRead | fmShareDenyWrite);
            char bytes[8] = {};
            // Eight bytes are asked for and three come back. The zeroed buffer leaves the rest as
            // a terminator for the comparison.
            QCOMPARE(stream.Read(bytes, 8), 3);
            QCOMPARE(QByteArray(bytes), QByteArray("dbf"));
        }
        // A different single byte names a file that was never written, so the open below must
        // fail.
        const QString missing = KestroUtils::PathFromNative(KestroUtils::NativePath(dir.path()) + "/caf\xe8.dbf");
        try {
            TFileStream64 stream(missing, fmOpenRead | fmShareDenyWrite);
            QFAIL("the stream opened");
        } catch (const EFOpenError &e) {
            // The error text shows U+FFFD where the byte stood, instead of raw bytes.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open file %1/caf\uFFFD.dbf").arg(dir.path()));
        }
        // decodeName turns the byte into a name that does not lead back to the native file, so
        // this open fails too.
        QVERIFY_THROWS_EXCEPTION(EFOpenError, TFileStream64(QFile::decodeName(native), fmOpenRead));
    }

    void openReadsFromTheStartAndClosesOnDestruction()
    {
        const QByteArray content = Bytes(40);
        const QString path = Write(QStringLiteral("table.dbf"), content);
        int handle = -1;
        {
            TFileStream64 stream(path, fmOpenRead | fmShareDenyWrite);
            handle = stream.Handle;
            QVERIFY(handle >= 0);
            // The descriptor must carry close-on-exec, so child processes do not inherit the open
            // file.
            QVERIFY(::fcntl(handle, F_GETFD) & FD_CLOEXEC);
            char buffer[32] = {};
            // The 32-bit form on a fresh stream reports position 0 before the first read.
            QCOMPARE(stream.Seek(int32_t{0}, soFromBeginning), 0);
            QCOMPARE(stream.Read(buffer, 32), 32);
            QCOMPARE(QByteArray(buffer, 32), content.left(32));
            // A read-only stream writes nothing, and says so with 0.
            QCOMPARE(stream.Write("x", 1), 0);
        }
        // The stream's scope has ended, so its descriptor must be closed by now.
        QVERIFY(!IsOpenDescriptor(handle));
    }

    void shortReadsLeaveTheRestOfTheBuffer()
    {
        const QString path = Write(QStringLiteral("short.dbf"), Bytes(10));
        TFileStream64 stream(path, fmOpenRead | fmShareDenyWrite);
        char buffer[16];
        // '#' marks the bytes a short read must leave untouched.
        std::memset(buffer, '#', sizeof buffer);
        QCOMPARE(stream.Seek(int64_t{4}, TSeekOrigin::soBeginning), int64_t{4});
        // Starting at 4 in a 10-byte file, only 6 bytes are read: "EFGHIJ". The last 10 buffer
        // bytes keep their '#'.
        QCOMPARE(stream.Read(buffer, 16), 6);
        QCOMPARE(QByteArray(buffer, 16), Bytes(10).mid(4) + QByteArray(10, '#'));
        QCOMPARE(stream.Read(buffer, 16), 0);
        // Seeking past the end is allowed and reports the asked-for position. Reading there gives
        // 0, as do zero and negative counts.
        QCOMPARE(stream.Seek(int64_t{100}, TSeekOrigin::soBeginning), int64_t{100});
        QCOMPARE(stream.Read(buffer, 16), 0);
        QCOMPARE(stream.Read(buffer, 0), 0);
        QCOMPARE(stream.Read(buffer, -5), 0);
        // From the end, -3 in a 10-byte file gives 7; one more from the current position gives 8.
        QCOMPARE(stream.Seek(int64_t{-3}, TSeekOrigin::soEnd), int64_t{7});
        QCOMPARE(stream.Seek(int64_t{1}, TSeekOrigin::soCurrent), int64_t{8});
    }

    void seeksBeyondFourGiBOnASparseFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("sparse.dbf"));
        // 5 << 30 is 5368709120, which is above any 32-bit position.
        const int64_t fiveGiB = int64_t{5} << 30;
        {
            TFileStream64 created(path, fmCreate);
            // Extending to 5 GiB + 4096 without writing the gap keeps the file sparse where the
            // file system allows it.
            created.SetSize(fiveGiB + 4096);
            QCOMPARE(created.Seek(fiveGiB, TSeekOrigin::soBeginning), fiveGiB);
            QCOMPARE(created.Write("MARK", 4), 4);
        }
        TFileStream64 stream(path, fmOpenRead | fmShareDenyWrite);
        QCOMPARE(stream.Seek(fiveGiB, TSeekOrigin::soBeginning), fiveGiB);
        char mark[4] = {};
        QCOMPARE(stream.Read(mark, 4), 4);
        QCOMPARE(QByteArray(mark, 4), QByteArray("MARK"));
        // The end is 5368713216, which is read back through the 64-bit form.
        QCOMPARE(stream.Seek(int64_t{0}, TSeekOrigin::soEnd), fiveGiB + 4096);
        // The 32-bit form gives the low 32 bits of the 64-bit position.
        QCOMPARE(stream.Seek(int32_t{0}, soFromCurrent), static_cast<int32_t>(static_cast<uint32_t>(fiveGiB + 4096)));
    }

    void createTruncatesAndSetSizeSetsTheEnd()
    {
        const QString path = Write(QStringLiteral("old.dbf"), Bytes(100));
        {
            // fmCreate truncates the existing 100 bytes, so the end is at 0 before the write.
            TFileStream64 stream(path, fmCreate);
            QCOMPARE(stream.Seek(int64_t{0}, TSeekOrigin::soEnd), int64_t{0});
            QCOMPARE(stream.Write("abcdef", 6), 6);
            // The 32-bit SetSize cuts the 6 written bytes down to "abc".
            stream.SetSize(int32_t{3});
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("abc"));

        // Opened read-only but sharing everything, so a second handle to the file is not refused.
        TFileStream64 readOnly(path, fmOpenRead | fmShareDenyNone);
        try {
            // Setting the end on a read-only handle must throw EWin32Error with a non-zero code.
            readOnly.SetSize(int64_t{1});
            QFAIL("the end of a read-only file was set");
        } catch (const EWin32Error &e) {
            QVERIFY(e.ErrorCode() != 0);
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("System Error. Code: ")));
        }
    }

    void sharingModesLockAgainstOtherOpens_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("secondOpens");
        // The modes are the ones the row names describe. The second open must succeed only where
        // the row says so.
        QTest::newRow("read, others may read twice") << 0x20 << 0x20 << true;
        QTest::newRow("read + others may read, then read-write exclusive") << 0x20 << 0x12 << false;
        QTest::newRow("read-write exclusive, then read + others may read") << 0x12 << 0x20 << false;
        QTest::newRow("read-write + others may write, then read + others may read") << 0x32 << 0x20 << false;
        QTest::newRow("read-write sharing all, then read-write exclusive") << 0x42 << 0x12 << true;
        // A read-only open that denies everything holds no lock, so a read-write exclusive open
        // still succeeds.
        QTest::newRow("read exclusive takes no lock it cannot hold") << 0x10 << 0x12 << true;
    }
    void sharingModesLockAgainstOtherOpens()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, secondOpens);
        const QString path = Write(QStringLiteral("shared.dbf"), Bytes(10));
        // The holder stays open until the end of the row, keeping whatever lock its mode takes.
        TFileStream64 holder(path, static_cast<uint16_t>(first));
        bool opened = false;
        try {
            // The second stream closes at the end of the try block if it opened.
            TFileStream64 other(path, static_cast<uint16_t>(second));
            opened = true;
        } catch (const EFOpenError &) {
        }
        QCOMPARE(opened, secondOpens);
    }

    void anotherProgramsLockRefusesTheOpen()
    {
        const QString path = Write(QStringLiteral("locked.dbf"), Bytes(10));
        // The helper process takes a lock on the file, which must be held before the opens below
        // are tried.
        testsupport::LockingProcess other(path.toStdString());
        QVERIFY(other.Locked());
        // A deny-write open must respect the other process's lock and refuse.
        QVERIFY_THROWS_EXCEPTION(EFOpenError, TFileStream64(path, fmOpenRead | fmShareDenyWrite));
        // Sharing everything takes no lock, so the file still opens.
        TFileStream64 shared(path, fmOpenRead | fmShareDenyNone);
        QVERIFY(shared.Handle >= 0);
    }

    void theBaseSeekFormsPassOnToTheOverriddenOne()
    {
        TSeek32Only only32;
        // The base 64-bit Seek forwards to the 32-bit override, turning soCurrent into
        // soFromCurrent: 10 then -4 gives 6.
        QCOMPARE(only32.Seek(int64_t{10}, TSeekOrigin::soBeginning), int64_t{10});
        QCOMPARE(only32.Seek(int64_t{-4}, TSeekOrigin::soCurrent), int64_t{6});
        QCOMPARE(only32.lastOrigin, soFromCurrent);
        // -2^31 still fits in 32 bits and passes the range check.
        QCOMPARE(only32.Seek(int64_t{-2147483647 - 1}, TSeekOrigin::soBeginning), int64_t{-2147483647 - 1});
        try {
            // 2^31, which is 2147483648, is one past the 32-bit range and must throw ERangeError
            // with the text "Range check error".
            only32.Seek(int64_t{1} << 31, TSeekOrigin::soBeginning);
            QFAIL("2^31 passed the range check");
        } catch (const ERangeError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Range check error"));
        }
        // -2^31 - 1 lies just below the range and throws as well.
        QVERIFY_THROWS_EXCEPTION(ERangeError, only32.Seek(-(int64_t{1} << 31) - 1, TSeekOrigin::soBeginning));

        TSeek64Only only64;
        // The base 32-bit Seek forwards to the 64-bit override, and the override's counter holds
        // the widened -7.
        QCOMPARE(only64.Seek(int32_t{-7}, soFromBeginning), -7);
        QCOMPARE(only64.position, int64_t{-7});
        // soFromEnd turns into soEnd, and the override adds 3 to -7, giving -4.
        QCOMPARE(only64.Seek(int32_t{3}, soFromEnd), -4);
        QCOMPARE(only64.lastOrigin, TSeekOrigin::soEnd);
    }

    void aClassOverridingNeitherSeekFailsWithItsName()
    {
        TNoSeekStream stream;
        // The error text names the class of the object, not the base class.
        const QString expected = QStringLiteral("TNoSeekStream.Seek not implemented");
        // Form 0 tries the 32-bit Seek and form 1 the 64-bit one. Both must throw the same text.
        for (int form = 0; form < 2; ++form) {
            try {
                if (form == 0)
                    stream.Seek(int32_t{0}, soFromBeginning);
                else
                    stream.Seek(int64_t{0}, TSeekOrigin::soBeginning);
                QFAIL("Seek returned");
            } catch (const EStreamError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), expected);
            }
        }
        // After a failure the stream is as before: the same error again, no loop.
        QVERIFY_THROWS_EXCEPTION(EStreamError, stream.Seek(int32_t{5}, soFromCurrent));
    }

    void baseSetSizeChecksTheRange()
    {
        TNoSeekStream stream;
        // 2147483647, the largest 32-bit value, is accepted and returns without throwing.
        stream.SetSize(int64_t{2147483647});
        // One past either end of the 32-bit range, 2147483648 or -2147483649, throws ERangeError.
        QVERIFY_THROWS_EXCEPTION(ERangeError, stream.SetSize(int64_t{2147483648}));
        QVERIFY_THROWS_EXCEPTION(ERangeError, stream.SetSize(int64_t{-2147483649}));
    }
};

// QTEST_MAIN builds the application object and runs each private slot, and every row of each _data
// slot.
QTEST_MAIN(Stream64Test)
#include "Stream64Test.moc"
