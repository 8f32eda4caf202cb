// The mount table: the fields of /proc/self/mounts lines (separated by blanks, with octal
// escapes, in bytes that need not be UTF-8), which file system types are pseudo ones, the drive
// each line makes, and the "local hard drives" of a whole table.
#include "frontend_common/platform/MountTable.h"

#include <QtTest>

#include <algorithm>

using SystemQueries::DriveType;

Q_DECLARE_METATYPE(SystemQueries::DriveType)

namespace {

// The probe of the tables below: sdb1 and sdc1 are on removable disks.
bool TestRemovable(const QString &source)
{
    return source == QStringLiteral("/dev/sdb1") || source == QStringLiteral("/dev/sdc1");
}

} // namespace

class MountTableTest : public QObject {
    Q_OBJECT

private slots:
    // One line each: its fields as parsed.
    void fieldsOfALine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("fields"); // source, mount point as shown, type
        QTest::addColumn<QByteArray>("mountPath");
        const auto row = [](const char *name, const char *line, const QStringList &fields, const char *path) {
            QTest::newRow(name) << QByteArray(line) << fields << QByteArray(path);
        };
        row("plain", "/dev/sda1 / ext4 rw,relatime 0 0", {"/dev/sda1", "/", "ext4"}, "/");
        row("escaped blank", "/dev/sdb1 /media/My\\040Disk vfat rw 0 0", {"/dev/sdb1", "/media/My Disk", "vfat"},
            "/media/My Disk");
        row("escaped tab, line feed and backslash", "/dev/sda2 /mnt/a\\011b\\012c\\134d ext4 rw 0 0",
            {"/dev/sda2", "/mnt/a\tb\nc\\d", "ext4"}, "/mnt/a\tb\nc\\d");
        // Only blanks separate the fields; the kernel never writes a bare tab, so one is a byte
        // of its field.
        row("bare tab inside a field", "/dev/sda3 /mnt/a\tb xfs rw 0 0", {"/dev/sda3", "/mnt/a\tb", "xfs"}, "/mnt/a\tb");
        row("blanks in a row", "  /dev/sda4   /data  btrfs rw 0 0", {"/dev/sda4", "/data", "btrfs"}, "/data");
        row("escape at the end of a field", "/dev/sda5 /mnt/end\\040 ext4 rw 0 0", {"/dev/sda5", "/mnt/end ", "ext4"},
            "/mnt/end ");
        row("not three octal digits", "src /mnt/odd\\09x\\01 tmpfs rw 0 0", {"src", "/mnt/odd\\09x\\01", "tmpfs"},
            "/mnt/odd\\09x\\01");
        row("escape beyond a byte", "src /mnt/\\400 tmpfs rw 0 0", {"src", "/mnt/\\400", "tmpfs"}, "/mnt/\\400");
        row("escaped blank in the source", "//server/my\\040share /mnt/s cifs rw 0 0",
            {"//server/my share", "/mnt/s", "cifs"}, "/mnt/s");
        // A Latin-1 name: shown with a replacement character, its bytes kept for opening it.
        row("mount point not UTF-8", "/dev/sdc1 /media/caf\xe9 vfat rw 0 0",
            {"/dev/sdc1", QStringLiteral(u"/media/caf\uFFFD"), "vfat"}, "/media/caf\xe9");
    }
    void fieldsOfALine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, mountPath);
        const QList<SystemQueries::MountEntry> mounts = SystemQueries::ParseMounts(line + '\n');
        QCOMPARE(mounts.size(), 1);
        QCOMPARE((QStringList{mounts[0].source, mounts[0].mountPoint, mounts[0].fsType}), fields);
        QCOMPARE(mounts[0].mountPath, mountPath);
    }

    void linesWithoutThreeFieldsAreSkipped()
    {
        const QList<SystemQueries::MountEntry> mounts =
            SystemQueries::ParseMounts(QByteArray("\n/dev/sda1\n/dev/sda1 /\n   \n/dev/sda1 / ext4"));
        QCOMPARE(mounts.size(), 1);
        QCOMPARE(mounts[0].fsType, QStringLiteral("ext4"));
    }

    // Every kernel file system without user files, cgroup hierarchies by their prefix; a file
    // system of user files, a RAM disk or one whose name only resembles a pseudo one is not.
    void pseudoFileSystemTypes_data()
    {
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<bool>("pseudo");
        for (const char *type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs",
                                 "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "configfs", "fusectl", "autofs",
                                 "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs", "nfsd", "sockfs",
                                 "pipefs"})
            QTest::newRow(type) << QString::fromLatin1(type) << true;
        for (const char *type : {"ext4", "xfs", "btrfs", "vfat", "fuseblk", "tmpfs", "ramfs", "overlay", "nfs4",
                                 "procfs2", "sys"})
            QTest::newRow(type) << QString::fromLatin1(type) << false;
    }
    void pseudoFileSystemTypes()
    {
        QFETCH(QString, fsType);
        QFETCH(bool, pseudo);
        QCOMPARE(SystemQueries::IsPseudoFileSystem(fsType), pseudo);
        // A pseudo file system is no drive, whatever its source.
        const QString line = QStringLiteral("/dev/sda9 /mnt/x %1 rw 0 0\n").arg(fsType);
        QCOMPARE(SystemQueries::DrivesFromMounts(line, {}).isEmpty(), pseudo);
    }

    // A whole table: the roots of its fixed drives, each followed by ';'.
    void localHardDrives_data()
    {
        QTest::addColumn<QString>("mounts");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const QStringList &lines, const char *expected) {
            QTest::newRow(name) << lines.join(QLatin1Char('\n')) << QString::fromLatin1(expected);
        };
        row("desktop",
            {"/dev/nvme0n1p2 / ext4 rw,relatime 0 0", "proc /proc proc rw,nosuid 0 0", "sysfs /sys sysfs rw 0 0",
             "tmpfs /run tmpfs rw 0 0", "cgroup /sys/fs/cgroup/cpu cgroup rw 0 0", "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0",
             "/dev/nvme0n1p1 /boot/efi vfat rw 0 0", "/dev/mapper/vg-home /home ext4 rw 0 0"},
            "/;/boot/efi;/home;");
        row("escaped blank in a mount point", {"/dev/sda1 /media/My\\040Disk vfat rw 0 0"}, "/media/My Disk;");
        row("mount point order, each once",
            {"/dev/sda2 /home ext4 rw 0 0", "/dev/sda1 / ext4 rw 0 0", "/dev/sda2 /home ext4 rw 0 0"}, "/;/home;");
        row("network, CD and RAM disks are no hard drives",
            {"/dev/sda1 / btrfs rw 0 0", "server:/export /mnt/nfs nfs4 rw 0 0", "//server/share /mnt/smb cifs rw 0 0",
             "user@host: /mnt/ssh fuse.sshfs rw 0 0", "/dev/sr0 /media/cdrom iso9660 ro 0 0",
             "/dev/sr1 /media/dvd udf ro 0 0", "tmpfs /tmp tmpfs rw 0 0", "/dev/sdd1 /media/win fuseblk rw 0 0"},
            "/;/media/win;");
        row("container", {"overlay / overlay rw,lowerdir=/a 0 0", "proc /proc proc rw 0 0"}, "");
        row("removable stick", {"/dev/sda1 / ext4 rw 0 0", "/dev/sdc1 /media/stick vfat rw 0 0"}, "/;");
        row("mounted over by tmpfs", {"/dev/sda3 /data ext4 rw 0 0", "tmpfs /data tmpfs rw 0 0"}, "");
        row("mounted over by a disk", {"tmpfs /data tmpfs rw 0 0", "/dev/sda3 /data ext4 rw 0 0"}, "/data;");
        row("pseudo file system on a device name", {"/dev/pts /dev/pts devpts rw 0 0"}, "");
        row("semicolon in a mount point", {"/dev/sda1 / ext4 rw 0 0", "/dev/sdd1 /mnt/a;b ext4 rw 0 0"}, "/;");
        row("tab in a mount point", {"/dev/sde1 /mnt/a\\011b ext4 rw 0 0"}, "/mnt/a\tb;");
    }
    void localHardDrives()
    {
        QFETCH(QString, mounts);
        QFETCH(QString, expected);
        QCOMPARE(SystemQueries::LocalHardDrives(SystemQueries::DrivesFromMounts(mounts, TestRemovable)), expected);
    }

    // The walk of the file search compares mount points by their bytes: two names that show alike
    // are two mounts, in byte order.
    void visibleMountsKeepTheirBytes()
    {
        const QList<SystemQueries::MountEntry> visible = SystemQueries::VisibleMounts(SystemQueries::ParseMounts(
            QByteArray("proc /mnt/\xfe proc rw 0 0\n"
                       "sysfs /mnt/\xe9 sysfs rw 0 0\n"
                       "/dev/sda1 /mnt/\xe9 ext4 rw 0 0\n")));
        QCOMPARE(visible.size(), 2);
        QCOMPARE(visible[0].mountPath, QByteArray("/mnt/\xe9"));
        QCOMPARE(visible[0].fsType, QStringLiteral("ext4"));
        QCOMPARE(visible[1].mountPath, QByteArray("/mnt/\xfe"));
        QCOMPARE(visible[1].mountPoint, visible[0].mountPoint);
    }

    // The running system's table: the root is mounted, each point once and in order.
    void thisMachinesMounts()
    {
        const QList<SystemQueries::MountEntry> mounts = SystemQueries::QueryMounts();
        if (mounts.isEmpty())
            QSKIP("/proc/self/mounts cannot be read here");
        QList<QByteArray> paths;
        for (const SystemQueries::MountEntry &mount : mounts)
            paths << mount.mountPath;
        QVERIFY(paths.contains(QByteArray("/")));
        QVERIFY(std::is_sorted(paths.begin(), paths.end()));
        QVERIFY(std::adjacent_find(paths.begin(), paths.end()) == paths.end());
    }
};

QTEST_GUILESS_MAIN(MountTableTest)
#include "MountTableTest.moc"
