/*
 * Checks how file_backup names a backup and how it copies a file into it with its content, times
 * and permission bits. Qt Test calls the private slots in the order they are declared and feeds a
 * slot the rows of the _data slot named after it. The naming and plain copy tests share one
 * temporary folder under different file names; the tests that count entries or start a helper as
 * another user make a folder of their own. Results are judged from the Outcome and then from the
 * files, the source included.
 */
#include "test_support.h"

#include "handling/file_backup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

using support::read_bytes;
using support::write_file;

namespace {

// QFileInfo::permissions() also reports, in the User flags, what the current user may do. Those
// depend on who runs the test, so they are masked out and the owner, group and other bits remain.
QFile::Permissions own_bits(const QString &path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// setFileTime() needs an open file. ReadWrite keeps the content but needs write permission, so
// call this before the write bits are taken away.
bool set_times(const QString &path, const QDateTime &accessed, const QDateTime &modified)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(accessed, QFileDevice::FileAccessTime) &&
           file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

class TestFileBackup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void backup_path_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("backup");
        QTest::newRow("handling.cfg") << "handling.cfg"
                                      << "handling.cfg.bak";
        QTest::newRow("handling.txt") << "handling.txt"
                                      << "handling.cfg.bak";
        QTest::newRow("handling") << "handling"
                                  << "handling.cfg.bak";
        QTest::newRow("my.handling.cfg") << "my.handling.cfg"
                                         << "my.handling.cfg.bak";
        // Only the last suffix gives way: .bak is dropped and .cfg.bak added, so the .cfg before
        // it stays and appears twice.
        QTest::newRow("handling.cfg.bak") << "handling.cfg.bak"
                                          << "handling.cfg.cfg.bak";
        // A leading dot starts the name and not a suffix, so nothing is cut off. The next row
        // expects the same of a dot with nothing after it.
        QTest::newRow(".cfg") << ".cfg"
                              << ".cfg.cfg.bak";
        QTest::newRow("handling.") << "handling."
                                   << "handling..cfg.bak";
        QTest::newRow("in a folder") << "/games/vel/data/handling.cfg"
                                     << "/games/vel/data/handling.cfg.bak";
        QTest::newRow("a dot in the folder only") << "/games/v1.2/data/handling"
                                                  << "/games/v1.2/data/handling.cfg.bak";
        QTest::newRow("relative") << "data/handling.txt"
                                  << "data/handling.cfg.bak";
    }

    void backup_path()
    {
        QFETCH(QString, target);
        QFETCH(QString, backup);
        QCOMPARE(file_backup::backup_path(target), backup);
    }

    // Content, both times and the permission bits go over, replacing an older backup.
    void copy_keeps_content_times_and_mode()
    {
        // The length is passed because the text holds a NUL, where a plain C string would end. The
        // 27 bytes are 26 characters and the literal's own terminator.
        QByteArray content("line one\r\nline \xFF two\0three", 27);
        content += QByteArray(200 * 1024, 'x'); // more than one buffer
        const QString source = write_file(dir_.filePath("handling.cfg"), content);
        // The two times differ and have fractions of a second, so a copy that swapped them or kept
        // whole seconds would fail.
        const QDateTime accessed(QDate(2021, 3, 4), QTime(5, 6, 7, 250));
        const QDateTime modified(QDate(2020, 1, 2), QTime(3, 4, 5, 500));
        QVERIFY(set_times(source, accessed, modified));
        const QFile::Permissions mode = QFile::ReadOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(source, mode));

        // The old backup has 409,600 bytes, the source 204,827. A copy that did not shorten it
        // would leave 204,773 bytes of 'o' at the end, which the content comparison finds.
        const QString backup = write_file(dir_.filePath("handling.cfg.bak"),
                                          QByteArray(400 * 1024, 'o')); // longer than the source
        const Outcome copied = file_backup::copy_with_metadata(source, backup);
        QVERIFY2(copied, qPrintable(copied.error()));

        // Times first: reading the copy may move its access time.
        const QFileInfo info(backup);
        QCOMPARE(info.fileTime(QFileDevice::FileModificationTime), modified);
        QCOMPARE(info.fileTime(QFileDevice::FileAccessTime), accessed);
#ifdef Q_OS_UNIX
        // To the nanosecond, which QDateTime cannot hold.
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
        // utimensat() takes the access time first and the modification time second.
        const struct timespec exact[2] = {{1614834367, 123456789}, { 1577934245, 987654321 }};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), exact, 0), 0);
        // Changing the mode alters neither of these two times, so it can come after them.
        QVERIFY(QFile::setPermissions(source, mode));
        QVERIFY(file_backup::copy_with_metadata(source, backup));
        struct stat copy {};
        QCOMPARE(::stat(QFile::encodeName(backup).constData(), &copy), 0);
        QCOMPARE(copy.st_atim.tv_sec, exact[0].tv_sec);
        QCOMPARE(copy.st_atim.tv_nsec, exact[0].tv_nsec);
        QCOMPARE(copy.st_mtim.tv_sec, exact[1].tv_sec);
        QCOMPARE(copy.st_mtim.tv_nsec, exact[1].tv_nsec);
#endif
        QCOMPARE(read_bytes(backup), content);
        QCOMPARE(own_bits(backup), support::kept_mode(mode));
        // The source is left as it was.
        QCOMPARE(read_bytes(source), content);
        QCOMPARE(own_bits(source), support::kept_mode(mode));
        QCOMPARE(QFileInfo(source).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch(),
                 QFileInfo(backup).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch());

        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner));
    }

    void copy_failures()
    {
        const QString source = write_file(dir_.filePath("src.cfg"), "content\n");

        // A missing source must fail without leaving an empty file at the backup's name.
        QVERIFY(
            !file_backup::copy_with_metadata(dir_.filePath("absent.cfg"), dir_.filePath("a.bak")));
        QVERIFY(!QFileInfo::exists(dir_.filePath("a.bak")));

        const Outcome missing_folder =
            file_backup::copy_with_metadata(source, dir_.filePath("no-such-folder/src.cfg.bak"));
        QVERIFY(!missing_folder);
        QVERIFY(!missing_folder.error().isEmpty());

        // A folder at the backup's name is not replaced: the copy reports failure and the folder
        // stays.
        const QString folder = dir_.filePath("folder.cfg.bak");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!file_backup::copy_with_metadata(source, folder));
        QVERIFY(QFileInfo(folder).isDir());

        QCOMPARE(read_bytes(source), QByteArray("content\n"));
    }

#ifdef Q_OS_UNIX
    // A link at the backup's name, to the file itself or to another file, is replaced by
    // the backup; the file it names keeps its bytes.
    void backup_never_writes_through_a_link_data()
    {
        QTest::addColumn<bool>("to_source");
        QTest::newRow("link to the file itself") << true;
        QTest::newRow("link planted to another file") << false;
    }
    void backup_never_writes_through_a_link()
    {
        QFETCH(bool, to_source);
        QTemporaryDir here;
        const QString source = write_file(here.filePath("linked.cfg"), "precious\n");
        const QString other = write_file(here.filePath("other.txt"), "someone else's\n");
        const QString backup = here.filePath("linked.cfg.bak");
        // QFile::link() puts the link at its second argument. In the first row, writing through it
        // would overwrite the very file being read.
        QVERIFY(QFile::link(to_source ? source : other, backup));
        const Outcome copied = file_backup::copy_with_metadata(source, backup);
        QVERIFY2(copied, qPrintable(copied.error()));
        QCOMPARE(read_bytes(source), QByteArray("precious\n"));
        QCOMPARE(read_bytes(other), QByteArray("someone else's\n"));
        QVERIFY(!QFileInfo(backup).isSymLink());
        QCOMPARE(read_bytes(backup), QByteArray("precious\n"));
        QCOMPARE(support::entry_count(here.path()), 3); // no temporary file left
    }
#endif

    // An ordinary user cannot overwrite a read-only backup.
    void read_only_backup_fails()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a POSIX matter");
#else
        QTemporaryDir shared;
        // QTemporaryDir makes a folder that only its owner may enter, while the helper runs as
        // another user.
        support::open_to_everyone(shared.path());
        const QString source = write_file(shared.filePath("handling.cfg"), "new content\n");
        const QString backup = write_file(shared.filePath("handling.cfg.bak"), "old backup\n");
        QVERIFY(
            QFile::setPermissions(backup, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        support::Run run;
        if (!support::run_helper({"copy", source, backup}, true, &run))
            QSKIP("cannot run a helper as an ordinary user (setpriv did not start)");
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.trimmed().isEmpty());
        QCOMPARE(read_bytes(backup), QByteArray("old backup\n"));

        // The same copy as an ordinary user into a writable place works.
        const QString fresh = shared.filePath("fresh.cfg.bak");
        // Same source and same user, but no file at the target yet. Success here shows that the
        // failure above came from the backup's mode.
        QVERIFY(support::run_helper({"copy", source, fresh}, true, &run));
        QCOMPARE(run.status, 0);
        QCOMPARE(read_bytes(fresh), QByteArray("new content\n"));
#endif
    }
};

HANDLING_TEST_MAIN(TestFileBackup)
#include "test_file_backup.moc"
