// The Save of a handling file as one sequence: the text must read back as the same
// vehicles before any file (the backup included) is touched, and the file is written in
// place only once its backup is complete.
#include "test_support.h"

#include "handling/file_guard.h"
#include "handling/file_platform.h"
#include "handling/file_write.h"
#include "handling/save_sequence.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

using support::read_bytes;
using support::vehicle_line;
using support::write_file;

// Saves edited handling files in temporary folders and checks both what the save reports and which
// bytes are left on disk. A typical test writes a file, parses it, changes a record, calls
// save_with_backup and then compares the stage, the message, the target and the backup. Other
// tests check the parts a save leans on: the fingerprint that tells whether a file has changed,
// and the lock that keeps a second writer out. The tests share one temporary directory but take
// numbered subfolders of it, except the ownership test, which needs a folder open to another user.
// Tests that need POSIX calls, Linux attributes or root skip themselves elsewhere.
class TestSaveSequence : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int counter_ = 0;

    // Makes a new numbered subfolder of dir_, the first being "1". The counter belongs to the test
    // object and never goes back, so a backup or lock left by one row cannot be met by the next.
    QString fresh_folder()
    {
        const QString folder = dir_.filePath(QString::number(++counter_));
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    // QTest runs this before the other slots and runs none of them if it fails, so the tests can
    // take dir_ as usable.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Edits whose text would not give the same vehicle back: Save and the CFG export
    // refuse, name the vehicle and the value, and touch no file.
    void text_must_read_back_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named"); // what the message must name; empty: the save succeeds

        const QByteArray line = vehicle_line("Banshee", 36, 15);
        // The lower-case r shows that case counts. The expected text stops in the middle of the
        // message because it is looked for with contains().
        QTest::newRow("drive type outside F, R, 4")
            << line << "driveType"
            << "r"
            << "BANSHEE: driveType \"r\" would not read back (it is none of F, R and 4";
        QTest::newRow("engine type outside P, D, E") << line << "engineType"
                                                     << "X"
                                                     << "engineType \"X\"";
        // Written out, this value becomes the two tokens 1 and 500, which would push the tokens
        // after it one place on.
        QTest::newRow("a blank splits a value")
            << line << "mass"
            << "1 500"
            << "BANSHEE: mass \"1 500\" would not read back (a blank";
        // The vehicle's line would end after the 1, and V2 would begin a line of its own.
        QTest::newRow("a line break makes a new line") << line << "mass"
                                                       << "1\nV2"
                                                       << "mass";
        // An empty value puts no token in the line, so the values after it would move up one
        // place.
        QTest::newRow("an empty value") << line << "brakeBias"
                                        << ""
                                        << "brakeBias \"\" would not read back (it is empty";
        // With the drive type at token 10, percentSubmerged is written over turnMass.
        QTest::newRow("two members of one token") << vehicle_line("Banshee", 30, 10) << "turnMass"
                                                  << "9"
                                                  << "BANSHEE: turnMass \"9\" would not read back";
        QTest::newRow("an ordinary edit") << line << "mass"
                                          << "1777.5"
                                          << "";
    }

    void text_must_read_back()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, named);
        const QString folder = fresh_folder();
        const QString target = write_file(folder + "/handling.cfg", "; head\n" + line + "\n");
        // An old backup with a text of its own is put there first, so that a save which replaced
        // the backup before checking the text would be noticed.
        const QString backup = write_file(folder + "/handling.cfg.bak", "; old backup\n");
        HandlingDocument document = HandlingParser::parse_file(target);
        // set() takes the value as it is given; the refusal is expected from the save and the
        // export.
        document.cars.find("BANSHEE")->set(key, value);

        const save_sequence::SaveResult saved = save_sequence::save_with_backup(target, document);
        const QString export_path = folder + "/export.cfg";
        // The export gets the same document and a path where no file exists yet, so a refused
        // export can be told by the path still being free.
        const Outcome exported = HandlingParser::save_file(export_path, document);
        if (named.isEmpty()) {
            QVERIFY2(saved, qPrintable(saved.description()));
            QVERIFY2(exported, qPrintable(exported.error()));
            QCOMPARE(
                HandlingParser::parse_file(target).cars.find("BANSHEE")->value(key)->toString(),
                value);
            // The planted backup has given way to the target's text from before the save.
            QCOMPARE(read_bytes(backup), "; head\n" + line + "\n");
            return;
        }
        // The failure must be put down to the check, the stage ahead of the backup and the write.
        QCOMPARE(saved.stage, save_sequence::SaveResult::Stage::Check);
        QVERIFY2(saved.description().contains(named), qPrintable(saved.description()));
        QVERIFY2(saved.description().contains("nothing was written"),
                 qPrintable(saved.description()));
        QCOMPARE(read_bytes(target), "; head\n" + line + "\n");
        QCOMPARE(read_bytes(backup), QByteArray("; old backup\n"));
        QVERIFY(!exported);
        // Both routes must give the same reason, word for word.
        QCOMPARE(exported.error(), saved.error);
        QVERIFY(!QFileInfo::exists(export_path));
    }

    // A record whose line reads back under another identifier is named.
    void identifier_must_read_back()
    {
        const QString target =
            write_file(fresh_folder() + "/handling.cfg", vehicle_line("MESA", 36, 15));
        HandlingDocument document = HandlingParser::parse_file(target);
        // The pointer leads into document.cars, so what is changed through it is what the save
        // writes.
        VehicleRecord *mesa = document.cars.find("MESA");
        QStringList parts = mesa->parts();
        // The first part is the identifier in the line. The line would now start with BANSHEE
        // while the document still lists the record under MESA. parts is a copy, so the change
        // counts only once set_parts hands it back.
        parts[0] = "BANSHEE";
        mesa->set_parts(parts);
        const save_sequence::SaveResult saved = save_sequence::save_with_backup(target, document);
        QVERIFY(!saved);
        QVERIFY2(saved.error.contains("MESA"), qPrintable(saved.error));
        QCOMPARE(read_bytes(target), vehicle_line("MESA", 36, 15));
    }

    // A hard-linked file is written in place, after its backup, so that every link sees
    // the new text; on a full disk, room is made before the first byte is overwritten,
    // so the file stays whole and the message says that the backup holds it.
    void hard_linked_file_in_place()
    {
#ifndef Q_OS_UNIX
        QSKIP("hard links are made with POSIX means here");
#else
        const QString folder = fresh_folder();
        const QString target = folder + "/handling.cfg";
        const QString store = folder + "/store.cfg";
        const QByteArray old =
            "; old\n" + vehicle_line("MESA", 36, 15) + "\n" + QByteArray(100, ';');
        write_file(target, old);
        // store becomes a second name for the same file. Were the target replaced by a new file
        // under its name, store would keep the old text and the comparison of the two near the end
        // would fail.
        QCOMPARE(
            ::link(QFile::encodeName(target).constData(), QFile::encodeName(store).constData()), 0);
        HandlingDocument document = HandlingParser::parse_file(target);

        // A line twice as long as the size limit allows.
        VehicleRecord *mesa = document.cars.find("MESA");
        // Kept so that the second save can start again from the line as it was read.
        const QStringList parts = mesa->parts();
        // 2000 more tokens of one character and a separator come to about 4000 bytes, against a
        // limit of 2000.
        mesa->set_parts(parts + QStringList(2000, "0"));
        rlimit saved_limit{};
        ::getrlimit(RLIMIT_FSIZE, &saved_limit);
        // The soft limit alone is lowered. An ordinary process may raise it again up to the
        // unchanged hard limit, but could not raise a lowered hard limit. The backup of the old
        // text has to fit below the 2000 bytes.
        rlimit low = saved_limit;
        low.rlim_cur = 2000;
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it leaves the write to fail with an error that the save can report.
        const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
        // The result is looked at after the limit and the handler are put back: a failed check
        // returns at once and would leave both in force for the tests that follow.
        const save_sequence::SaveResult full = save_sequence::save_with_backup(target, document);
        ::setrlimit(RLIMIT_FSIZE, &saved_limit);
        std::signal(SIGXFSZ, saved_handler);
        QCOMPARE(full.stage, save_sequence::SaveResult::Stage::Write);
        QVERIFY2(full.description().contains("File too large"), qPrintable(full.description()));
        QVERIFY2(full.description().contains("holds the file as it was"),
                 qPrintable(full.description()));
        // Read through the other name, the file is still whole: the failed save has overwritten
        // nothing.
        QCOMPARE(read_bytes(store), old);
        QCOMPARE(read_bytes(full.backup), old);

        mesa->set_parts(parts);
        mesa->set(field_keys::mass, "1234");
        const save_sequence::SaveResult saved = save_sequence::save_with_backup(target, document);
        QVERIFY2(saved, qPrintable(saved.description()));
        QCOMPARE(read_bytes(saved.backup), old);
        QCOMPARE(read_bytes(store), read_bytes(target));
        QCOMPARE(HandlingParser::parse_file(store)
                     .cars.find("MESA")
                     ->value(field_keys::mass)
                     ->toString(),
                 QStringLiteral("1234"));
#endif
    }

    // A Save given what the file was when read writes nothing, and takes no backup, when
    // another program changed it since; the other program's bytes stay.
    void refuses_a_file_changed_since_read_data()
    {
        // The text names what the other program did between the read and the save; the empty one
        // leaves the file alone and is the one row that must be saved.
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged: saved") << "";
        QTest::newRow("same size, its time put back") << "same size";
        QTest::newRow("only its time moved") << "touched";
        QTest::newRow("a line added") << "grown";
        QTest::newRow("removed") << "removed";
    }
    void refuses_a_file_changed_since_read()
    {
        QFETCH(QString, change);
        const QString target = fresh_folder() + "/handling.cfg";
        const QByteArray line = vehicle_line("MESA", 36, 15);
        write_file(target, "; one\n" + line + "\n");
        const ReadResult read = HandlingParser::read(target);
        QVERIFY(read.report.fingerprint.exists);
        // The fingerprint reported by the read equals one taken from the file on disk, which is
        // what lets the save compare them later.
        QCOMPARE(read.report.fingerprint, file_guard::fingerprint_of(target));
        HandlingDocument document = read.document;
        document.cars.find("MESA")->set(field_keys::mass, "1234");

        // "; two" is as long as "; one", so the size stays the same and, with the time put back
        // below, the contents alone give the change away.
        QByteArray theirs = "; two\n" + line + "\n";
        if (change == u"same size") {
            const file_platform::Times times = file_platform::times_of(target);
            write_file(target, theirs);
            QFile file(target);
            // ReadWrite opens the file without emptying it, which WriteOnly alone would do.
            // set_times answers with an error text, empty on success.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file_platform::set_times(file, times).isEmpty());
        } else if (change == u"touched") {
            // The bytes stay the same and just the time moves back by 100 seconds, well beyond the
            // coarse steps in which some file systems keep times. That alone must make the save
            // refuse.
            theirs = read_bytes(target);
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-100),
                                     QFileDevice::FileModificationTime));
        } else if (change == u"grown") {
            theirs = "; one\n" + line + "\n; more\n";
            write_file(target, theirs);
        } else if (change == u"removed") {
            // A file that has gone counts as changed too: the save must not bring it back.
            QVERIFY(QFile::remove(target));
        }

        save_sequence::SaveGuard guard;
        // The fingerprint from the read, not a new one, is what the save must find on disk.
        guard.expected = read.report.fingerprint;
        const save_sequence::SaveResult saved =
            save_sequence::save_with_backup(target, document, guard);
        const QString backup = file_backup::backup_path(target);
        if (change.isEmpty()) {
            QVERIFY2(saved, qPrintable(saved.description()));
            // The fingerprint a save hands back is the one a new read reports, so it can serve as
            // the expected one for a next save.
            QCOMPARE(saved.written, file_guard::fingerprint_of(target));
            QCOMPARE(HandlingParser::read(target).report.fingerprint, saved.written);
            QVERIFY(read_bytes(target).contains("1234"));
            QCOMPARE(read_bytes(backup), "; one\n" + line + "\n");
            return;
        }
        QCOMPARE(saved.stage, save_sequence::SaveResult::Stage::Changed);
        QVERIFY2(saved.description().contains("changed by another program"),
                 qPrintable(saved.description()));
        QVERIFY2(saved.description().contains("nothing was written"),
                 qPrintable(saved.description()));
        QCOMPARE(QFileInfo::exists(target), change != u"removed");
        if (change != u"removed")
            QCOMPARE(read_bytes(target), theirs);
        // The folder was new, so a backup found here could come from this save alone.
        QVERIFY(!QFileInfo::exists(backup));
    }

    // One writer at a time: while a lock is held, another writer is refused with a
    // sentence saying so, the holder itself saves, and a lock whose owner has ended is
    // taken over.
    // A large file is hashed in 4 MiB pieces: a change of one byte anywhere, the size and
    // the time kept, still tells the file from the one read, and a file hashed as it is
    // read, a few pieces at a time, gives the hash of its bytes held whole.
    void large_file_changed_in_one_byte_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("changed"); // the index of the byte changed
        // 4,194,304 bytes. The sizes below lie on and around its multiples: 3 * piece + 5 is
        // 12,582,917 bytes, three whole pieces and five bytes more, with the last byte at index 3
        // * piece + 4.
        constexpr qsizetype piece = qsizetype(4) << 20;
        QTest::newRow("one piece, its last byte") << piece << piece - 1;
        // Indexes run from 0 to piece, so the changed byte is the only one in the second piece.
        QTest::newRow("one byte past a piece, that byte") << piece + 1 << piece;
        QTest::newRow("pieces, the first byte") << 3 * piece + 5 << qsizetype(0);
        QTest::newRow("pieces, the first of the third") << 3 * piece + 5 << 2 * piece;
        QTest::newRow("pieces, the last byte") << 3 * piece + 5 << 3 * piece + 4;
        QTest::newRow("pieces, in the fifth of five") << 5 * piece - 7 << 4 * piece + 123;
        QTest::newRow("four whole pieces, the last byte") << 4 * piece << 4 * piece - 1;
        QTest::newRow("eight whole pieces, the first of the fifth") << 8 * piece << 4 * piece;
    }
    void large_file_changed_in_one_byte()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, changed);
        const QString target = fresh_folder() + "/large.cfg";
        QByteArray bytes(size, Qt::Uninitialized);
        // Fills the uninitialized array with letters: index 0 gives a, index 1 gives h. The term i
        // / 4093 moves the cycle on by one letter every 4093 bytes, so index 4093 gives a where i
        // * 7 alone would give z.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
        write_file(target, bytes);
        const file_guard::Fingerprint read = file_guard::fingerprint_of(target);
        // With no hash, the comparisons below would rest on size and time alone.
        QVERIFY(!read.hash.isEmpty());
        QCOMPARE(read, file_guard::fingerprint_of_bytes(target, bytes));

        const file_platform::Times times = file_platform::times_of(target);
        // A byte that is already z becomes y, so the new byte differs whatever was there.
        bytes[changed] = bytes[changed] == 'z' ? 'y' : 'z';
        write_file(target, bytes);
        {
            // The inner block closes the file before the next fingerprint is taken.
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file_platform::set_times(file, times).isEmpty());
        }
        const file_guard::Fingerprint now = file_guard::fingerprint_of(target);
        // Size and time must be equal here, or the inequality that follows would not prove that
        // the hash noticed the byte.
        QCOMPARE(now.size, read.size);
        QCOMPARE(now.modified_ns, read.modified_ns);
        QVERIFY(now != read);
        QCOMPARE(now, file_guard::fingerprint_of_bytes(target, bytes));
    }

    void one_writer_at_a_time()
    {
        const QString target =
            write_file(fresh_folder() + "/handling.cfg", vehicle_line("MESA", 36, 15) + "\n");
        HandlingDocument document = HandlingParser::parse_file(target);
        document.cars.find("MESA")->set(field_keys::mass, "1234");
        {
            QString error;
            // The lock lasts as long as the pointer, so the braces around this part decide when it
            // is released.
            const std::unique_ptr<file_guard::WriteLock> held =
                file_guard::lock_for_writing(target, &error);
            QVERIFY2(held && held->holds_file(), qPrintable(error));
            QString busy;
            // The second request comes from the same process, so the lock must refuse it although
            // holder and asker share a process id.
            QVERIFY(!file_guard::lock_for_writing(target, &busy, 50));
            QVERIFY2(busy.startsWith("Another program is writing"), qPrintable(busy));
            QVERIFY2(busy.contains("handling.cfg"), qPrintable(busy));
#ifdef Q_OS_UNIX
            // Named through a symbolic link, it is the same file and the same lock.
            const QString link = QFileInfo(target).path() + "/link.cfg";
            QVERIFY(QFile::link(target, link));
            QVERIFY(!file_guard::lock_for_writing(link, &busy, 50));
#endif

            save_sequence::SaveGuard guard;
            // The lock is already held here, and a save that asked for it again would be refused
            // like the request above.
            guard.take_lock = false;
            const save_sequence::SaveResult saved =
                save_sequence::save_with_backup(target, document, guard);
            QVERIFY2(saved, qPrintable(saved.description()));
        }
        // Letting go of the lock must also remove its file.
        QVERIFY(!QFileInfo::exists(file_guard::lock_path(target)));
        QVERIFY(read_bytes(target).contains("1234"));

        // A lock file left by a process that has ended.
        QString error;
        QByteArray contents;
        {
            const std::unique_ptr<file_guard::WriteLock> held =
                file_guard::lock_for_writing(target, &error);
            QVERIFY2(held, qPrintable(error));
            // A real lock is taken just to copy what its file holds; the end of the block releases
            // it.
            contents = read_bytes(file_guard::lock_path(target));
        }
#ifdef Q_OS_WIN
        // The process id of a command that has ended (there is no sh to echo its own).
        QProcess gone;
        gone.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
        QVERIFY(gone.waitForStarted());
        // Read before waitForFinished, because QProcess gives 0 as the id once the process has
        // ended.
        const QByteArray ended_pid = QByteArray::number(gone.processId());
        QVERIFY(gone.waitForFinished());
#else
        // The shell prints its own process id and has ended by the time its output is used.
        support::Run ended = support::run_process("sh", {"-c", "echo $$"});
        QCOMPARE(ended.status, 0);
        const QByteArray ended_pid = ended.out.trimmed();
#endif
        // Replaces the text before the first line break with the ended process's id and keeps the
        // rest, so the file still looks like one this program wrote.
        contents = ended_pid + contents.mid(contents.indexOf('\n'));
        write_file(file_guard::lock_path(target), contents);
        const std::unique_ptr<file_guard::WriteLock> taken =
            file_guard::lock_for_writing(target, &error, 2000);
        QVERIFY2(taken && taken->holds_file(), qPrintable(error));
    }

    // Root saving another user's file: the file stays theirs, with its mode, its ACL
    // entry and its user.* attribute, for a Save and for an export onto it alike.
    void keeps_owner_acl_and_attributes_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("export") << false;
    }
    void keeps_owner_acl_and_attributes()
    {
#ifndef Q_OS_LINUX
        QSKIP("owners, ACLs and extended attributes are tested with Linux calls");
#else
        QFETCH(bool, save);
        if (!support::is_root())
            QSKIP("giving a file to another user needs root");
        // A QTemporaryDir is private to its creator, here root, so the other user needs a folder
        // opened to everyone to reach the file.
        QTemporaryDir shared; // where the owner may reach the file
        support::open_to_everyone(shared.path());
        const QString target = write_file(shared.filePath("handling.cfg"),
                                          "; theirs\n" + vehicle_line("MESA", 36, 15) + "\n");
        const QByteArray name = QFile::encodeName(target);
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        // The mode is set before the ACL, since a chmod on a file with an ACL changes the ACL's
        // mask.
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        if (::setxattr(name.constData(), "user.note", "kept", 4, 0) != 0)
            QSKIP("this file system takes no user.* attributes");
        const support::Run acl = support::run_process("setfacl", {"-m", "u:12345:rw", target});
        if (acl.status != 0)
            QSKIP("setfacl is missing or the file system takes no ACL");
        // Reads the attribute's raw bytes and gives an empty array when the call fails, as it does
        // for a missing attribute or one longer than 256 bytes.
        const auto attribute = [&](const char *key) {
            QByteArray value(256, '\0');
            const ssize_t got =
                ::getxattr(name.constData(), key, value.data(), std::size_t(value.size()));
            return got < 0 ? QByteArray() : value.left(got);
        };
        const QByteArray acl_before = attribute("system.posix_acl_access");
        // Without this, two failed reads would compare as equal at the end.
        QVERIFY(!acl_before.isEmpty());
        struct stat before {};
        // Taken after setfacl, whose mask shows up as the group bits: r for the group and rw for
        // the added user make the mask rw, so 0640 reads as 0660. The later check therefore
        // compares with this mode and not with 0640.
        QCOMPARE(::stat(name.constData(), &before), 0);

        HandlingDocument document = HandlingParser::parse_file(target);
        document.cars.find("MESA")->set(field_keys::mass, "1234");
        if (save) {
            const save_sequence::SaveResult saved =
                save_sequence::save_with_backup(target, document);
            QVERIFY2(saved, qPrintable(saved.description()));
        } else {
            QByteArray bytes;
            // The export route: the document is turned into bytes, which then replace the contents
            // of the existing file, with no backup asked for.
            QVERIFY(HandlingParser::file_bytes(document, &bytes));
            const Outcome written = file_write::replace_contents(target, bytes);
            QVERIFY2(written, qPrintable(written.error()));
        }
        QVERIFY(read_bytes(target).contains("1234"));
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_uid, uid_t(65534));
        QCOMPARE(after.st_gid, gid_t(65534));
        // The mask 07777 keeps the permission, set-id and sticky bits and drops the file type.
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(attribute("user.note"), QByteArray("kept"));
        QCOMPARE(attribute("system.posix_acl_access"), acl_before);

        // Its owner can still read it.
        QString program = "cat";
        QStringList arguments = {target};
        // Rewrites the program and arguments through the pointers so that cat runs as an ordinary
        // user; where it answers false, this last check is left out.
        if (support::as_ordinary_user(&program, &arguments)) {
            const support::Run read = support::run_process(program, arguments);
            QCOMPARE(read.status, 0);
            QCOMPARE(read.out, read_bytes(target));
        }
#endif
    }
};

HANDLING_TEST_MAIN(TestSaveSequence)
#include "test_save_sequence.moc"
