// Every writer of the user's files (the Save with its backup, and each export format)
// against the faults that used to cost data: a full disk, a file-size limit, read-only
// files, folders and file systems, hard links, fifos, a folder in the way, and a kill
// in the middle of the write. In every case the target is either whole old or whole
// new, the previous backup is whole, and a failure names the system's reason.

#include "export/pdf_export.h"
#include "export/text_exports.h"
#include "handling/file_backup.h"
#include "handling/handling_parser.h"
#include "handling/save_sequence.h"
#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QStringList writers = {"save", "cfg", "json", "txt", "html", "pdf"};

using support::is_root;
using support::read_bytes;

// Fixtures only: a fixture that cannot be written ends the run.
void write_bytes(const QString &path, const QByteArray &bytes)
{
    support::write_file(path, bytes);
}

// A handling file of count vehicles, about 110 bytes a line.
QByteArray fleet(int count)
{
    QByteArray text = "; fleet\n";
    for (int i = 0; i < count; ++i)
        text +=
            support::full_vehicle(QStringLiteral("V%1").arg(i)).join(QLatin1Char(' ')).toLatin1() +
            '\n';
    return text;
}

// The writer's description of its failure, or an empty text when it wrote.
QString run_writer(const QString &writer, const HandlingDocument &document, const QString &path)
{
    Outcome outcome = Outcome::ok();
    if (writer == u"save") {
        const save_sequence::SaveResult saved = save_sequence::save_with_backup(path, document);
        return saved ? QString() : saved.description();
    }
    if (writer == u"cfg")
        outcome = HandlingParser::save_file(path, document);
    else if (writer == u"json")
        outcome = text_exports::export_json(document, path);
    else if (writer == u"txt")
        outcome = text_exports::export_txt(document, path);
    else if (writer == u"html")
        outcome = text_exports::export_html(document, path);
    else
        outcome = pdf_export::export_pdf(document, path);
    if (outcome)
        return QString();
    return outcome.error().isEmpty() ? QStringLiteral("<failure without a description>")
                                     : outcome.error();
}

// Helper mode, for runs as another user or runs that are killed:
// "--helper WRITER SOURCE TARGET" reads SOURCE, says "ready" on standard output, writes
// TARGET and says what failed on standard error. Exit code 0 when written, 1 otherwise.
int helper_main(int argc, char **argv)
{
    if (argc != 5 || QByteArray(argv[1]) != "--helper")
        return -1;
    QGuiApplication app(argc, argv);
    const HandlingDocument document = HandlingParser::parse_file(QString::fromLocal8Bit(argv[3]));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    const QString error =
        run_writer(QString::fromLocal8Bit(argv[2]), document, QString::fromLocal8Bit(argv[4]));
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return error.isEmpty() ? 0 : 1;
}

// Runs a command and says whether it exited with 0.
bool run(const QString &program, const QStringList &arguments)
{
    return support::run_process(program, arguments).status == 0;
}

// A small tmpfs of the test's own, unmounted when done. Only root can mount one.
struct Tmpfs {
    QString path;
    bool mounted = false;
    Tmpfs(const QString &at, const QString &size) : path(at)
    {
        QDir().mkpath(at);
        mounted = is_root() &&
                  run("mount", {"-t", "tmpfs", "-o", "size=" + size + ",mode=0777", "tmpfs", at});
    }
    ~Tmpfs()
    {
        if (mounted)
            run("umount", {path});
    }
};

// The new content as the writer makes it: exact for the writers whose bytes depend on
// nothing but the document, the form of the format for the report (it carries the time)
// and the PDF (its creation date).
bool is_new(const QString &writer, const QByteArray &bytes, const QByteArray &reference)
{
    if (writer == u"txt")
        return bytes.startsWith(QByteArray(90, '=')) && bytes.size() == reference.size() &&
               bytes.endsWith(reference.right(200));
    if (writer == u"pdf")
        return bytes.startsWith("%PDF") && bytes.right(64).contains("%%EOF");
    return bytes == reference;
}

} // namespace

class TestWriteSafety : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString source_;
    HandlingDocument document_;
    QHash<QString, QByteArray> reference_; // each writer's bytes, written to a plain new file
    int counter_ = 0;

    QString fresh_folder()
    {
        const QString folder = dir_.filePath(QString::number(++counter_));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::Permissions(0x7777));
        return folder;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QFile::setPermissions(dir_.path(), QFile::Permissions(0x7777));
        source_ = dir_.filePath("source.cfg");
        write_bytes(source_, fleet(3000));
        QFile::setPermissions(source_, QFile::Permissions(0x6666));
        document_ = HandlingParser::parse_file(source_);
        QCOMPARE(document_.cars.size(), 3000);
        for (const QString &writer : writers) {
            const QString path = fresh_folder() + "/reference";
            const QString error = run_writer(writer, document_, path);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            reference_.insert(writer, read_bytes(path));
        }
        // The exports stream their text into the file a buffer at a time; what arrives is
        // the whole text all the same (these files are many buffers long).
        QVERIFY(reference_["json"].size() > 1024 * 1024);
        QCOMPARE(reference_["json"],
                 support::platform_lines(text_exports::json_text(document_).toUtf8()));
        QCOMPARE(reference_["html"],
                 support::platform_lines(text_exports::html_page_text(document_).toUtf8()));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fault");
        // The system's reason the failure must name; empty when the write succeeds.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("backup_holds_old"); // a failed Save says its backup holds the file

        for (const QString &writer : writers) {
            const bool save = writer == u"save";
            const auto row = [&](const char *fault, const QString &reason, bool note = false) {
                QTest::addRow("%s, %s", qPrintable(writer), fault)
                    << writer << QString(fault) << reason << note;
            };
            row("size limit", "File too large", save);
            if (save)
                row("size limit at the backup", "File too large");
            row("full tmpfs", "No space left on device", save);
            row("read-only file system", "Read-only file system");
            row("read-only file", "Permission denied");
            row("read-only folder", "Permission denied");
            row("folder at the target", "it is a folder");
            row("hard link", QString());
            row("fifo", QString());
            row("fifo reader leaves", "Broken pipe");
            // Another program reads the file and shares it for reading only (a sharing
            // violation for the rename): nothing is replaced, no new file is left.
#ifdef Q_OS_WIN
            row("held open", qt_error_string(ERROR_SHARING_VIOLATION), save);
#else
            row("held open", QString(), save);
#endif
            row("killed", QString());
        }
    }

    void faults()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(bool, backup_holds_old);
#ifndef Q_OS_UNIX
        // As root, wine ignores the read-only attribute as well.
        if (fault != u"folder at the target" && fault != u"hard link" && fault != u"killed" &&
            fault != u"held open")
            QSKIP("this fault is made with POSIX means (limits, modes, mounts, fifos)");
#else
        if (fault == u"held open")
            QSKIP("POSIX has no sharing modes: a file open elsewhere is replaced all the same");
#endif
        const bool save = writer == u"save";
        const QByteArray &reference = reference_[writer];
        QString folder = fresh_folder();
        std::unique_ptr<Tmpfs> tmpfs;
        if (fault == u"full tmpfs" || fault == u"read-only file system") {
            tmpfs = std::make_unique<Tmpfs>(folder + "/mnt", "64k");
            if (!tmpfs->mounted)
                QSKIP("mounting a tmpfs needs root");
            folder = tmpfs->path;
        }
        const QString target = folder + "/handling.cfg";
        const QString backup = file_backup::backup_path(target);
        const QByteArray old_target =
            fault == u"size limit at the backup" ? QByteArray(60000, ';') : "; old file\n";
        const QByteArray old_backup = "; old backup\n";
        if (fault == u"folder at the target") {
            QVERIFY(QDir().mkpath(target));
        } else if (fault.startsWith(u"fifo")) {
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0666), 0);
#endif
        } else {
            write_bytes(target, old_target);
        }
        write_bytes(backup, old_backup);
        if (fault == u"full tmpfs")
            write_bytes(folder + "/filler", QByteArray(40 * 1024, 'x'));
        if (fault == u"read-only file system")
            QVERIFY(run("mount", {"-o", "remount,ro", folder}));

        QString error;
        QByteArray through_fifo;
        const QString link = dir_.filePath(QStringLiteral("store-%1").arg(counter_));
        if (fault == u"read-only file" || fault == u"read-only folder") {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            if (fault == u"read-only folder") {
                QFile::setPermissions(target, QFile::Permissions(0x6666));
                QFile::setPermissions(folder, QFile::Permissions(0x5555));
            }
            // Root writes anything: the writer runs as an ordinary user.
            QStringList arguments{"--helper", writer, source_, target};
            QString program = QCoreApplication::applicationFilePath();
            if (!support::as_ordinary_user(&program, &arguments))
                QSKIP("running as root without setpriv: no ordinary user to run the writer");
            const support::Run helper = support::run_process(program, arguments);
            QFile::setPermissions(folder, QFile::Permissions(0x7777));
            QCOMPARE(helper.status, 1);
            error = QString::fromLocal8Bit(helper.err);
        } else if (fault == u"killed") {
            // Killed at a random point of the write, a few times over: whole old or whole
            // new, and the backup whole (the previous one, or the file as it was). The
            // first run is not killed: it measures how long the writer takes.
            qint64 duration = 0;
            for (int round = 0; round < 6; ++round) {
                write_bytes(target, old_target);
                write_bytes(backup, old_backup);
                QProcess helper;
                helper.start(QCoreApplication::applicationFilePath(),
                             {"--helper", writer, source_, target});
                QVERIFY(helper.waitForReadyRead(60000));
                QElapsedTimer clock;
                clock.start();
                if (round == 0) {
                    QVERIFY(helper.waitForFinished(120000));
                    duration = clock.elapsed();
                    QCOMPARE(helper.exitCode(), 0);
                    QVERIFY(is_new(writer, read_bytes(target), reference));
                    continue;
                }
                QTest::qSleep(int(QRandomGenerator::global()->bounded(duration + 1)));
                helper.kill();
                helper.waitForFinished(60000);
                const QByteArray now = read_bytes(target);
                const QByteArray now_backup = read_bytes(backup);
                QVERIFY2(now == old_target || is_new(writer, now, reference),
                         qPrintable(QStringLiteral("round %1: a cut file of %2 bytes")
                                        .arg(round)
                                        .arg(now.size())));
                QVERIFY(now_backup == old_backup || (save && now_backup == old_target));
                if (save && now != old_target)
                    QCOMPARE(now_backup, old_target);
            }
            return;
        } else if (fault.startsWith(u"fifo")) {
            const bool leaves = fault == u"fifo reader leaves";
            std::thread reader([&] {
                QFile in(target);
                if (in.open(QIODevice::ReadOnly) && !leaves)
                    through_fifo = in.readAll();
            });
            error = run_writer(writer, document_, target);
#ifdef Q_OS_UNIX
            // Should the writer not have opened the fifo, the reader is let go.
            const int unblock =
                ::open(QFile::encodeName(target).constData(), O_WRONLY | O_NONBLOCK);
            if (unblock >= 0)
                ::close(unblock);
#endif
            reader.join();
#ifdef Q_OS_WIN
        } else if (fault == u"held open") {
            const HANDLE held = CreateFileW(
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                nullptr);
            QVERIFY(held != INVALID_HANDLE_VALUE);
            error = run_writer(writer, document_, target);
            CloseHandle(held);
#endif
        } else {
            if (fault == u"hard link")
                QVERIFY(support::hard_link(target, link));
#ifdef Q_OS_UNIX
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            const bool limited = fault.startsWith(u"size limit");
            const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
            if (limited) {
                rlimit low = saved;
                low.rlim_cur = 20000;
                QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
            }
            error = run_writer(writer, document_, target);
            if (limited)
                ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, saved_handler);
#else
            error = run_writer(writer, document_, target);
#endif
        }

        if (reason.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            if (fault == u"fifo") {
                QVERIFY2(
                    is_new(writer, through_fifo, reference),
                    qPrintable(
                        QStringLiteral("%1 bytes reached the reader").arg(through_fifo.size())));
#ifdef Q_OS_UNIX
                struct stat info {};
                QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
                QVERIFY(S_ISFIFO(info.st_mode));
#endif
                QCOMPARE(read_bytes(backup), old_backup); // nothing to back up in a fifo
                return;
            }
            QVERIFY(is_new(writer, read_bytes(target), reference));
            // Every writer writes into the hard-linked file itself, so the other name sees
            // the new text rather than stale bytes (a Save once its backup is complete).
            QVERIFY(is_new(writer, read_bytes(link), reference));
            QCOMPARE(read_bytes(backup), save ? old_target : old_backup);
            return;
        }

        QVERIFY2(!error.isEmpty(), "the writer reported success");
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
        QCOMPARE(error.contains("holds the file as it was"), backup_holds_old);
        if (fault == u"fifo reader leaves") {
            QCOMPARE(read_bytes(backup), old_backup);
            return;
        }
        if (fault == u"folder at the target")
            QVERIFY(QFileInfo(target).isDir());
        else
            QCOMPARE(read_bytes(target), old_target);
        // The backup is whole: the previous one, or complete when the Save got past it.
        QCOMPARE(read_bytes(backup), backup_holds_old ? old_target : old_backup);
        // No unfinished new file is left beside the target.
        QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll("filler");
        QCOMPARE(left.size(), 2);
    }
};

int main(int argc, char **argv)
{
    if (const int helper = helper_main(argc, argv); helper >= 0)
        return helper;
    QGuiApplication app(argc, argv);
    TestWriteSafety test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_write_safety.moc"
