// handling-tool as other programs and users meet it: two writers of one file at once, a
// lock held by another program, a rewrite by an ordinary user, argument bytes that are
// not UTF-8, a file-size limit and a lost standard output. Through the installed binary.

#include "handling/file_guard.h"
#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using support::entries;
using support::read_bytes;

const QString TOOL = QStringLiteral(HANDLING_TOOL);

QString copy_fixture(const QTemporaryDir &dir, const QString &name)
{
    return support::copy_file(QStringLiteral(CLI_DATA_DIR "/") + name, dir.filePath(name));
}

// A field's text in the file as the editor's reader reads it now.
QString value_in(const QString &path, const QString &vehicle, const QString &key)
{
    const HandlingDocument document = HandlingParser::read(path).document;
    const VehicleRecord *record = document.cars.find(vehicle);
    if (!record)
        return QString();
    const std::optional<QAnyStringView> value = record->value(key);
    return value ? value->toString() : QString();
}

// Starts the tool. A start that fails is tried once more, and then says why: under wine,
// with several test programs starting processes at once, a start can fail for want of a
// moment's resources, which is the emulator's and not what the test is about.
bool started(QProcess &process, const QStringList &arguments, QString *why)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        process.start(TOOL, arguments);
        if (process.waitForStarted(60000))
            return true;
    }
    *why = QStringLiteral("%1 did not start: %2").arg(arguments.join(u' '), process.errorString());
    return false;
}

struct Edit {
    QStringList arguments; // after the file
    QString vehicle;
    QString mass; // the mass the vehicle has afterwards
};

} // namespace

class TestWriters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(TOOL).isExecutable(), "the installed handling-tool is missing");
    }

    // Two commands that rewrite one file, started at once, again and again: each waits
    // for the other, and the file ends with both changes.
    void two_writers_keep_both_changes_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::newRow("set and set") << QStringList({"set", "%f", "MESA", "mass=1111"})
                                     << QStringList({"set", "%f", "BANSHEE", "mass=2222"});
        QTest::newRow("set and batch set")
            << QStringList({"set", "%f", "MESA", "mass=1111"})
            << QStringList({"set", "%f", "--match", "banshee", "mass=2222"});
    }
    void two_writers_keep_both_changes()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QTemporaryDir dir;
        const QString path = copy_fixture(dir, "clean.cfg");
        const QByteArray original = read_bytes(path);
        first.replaceInStrings("%f", path);
        second.replaceInStrings("%f", path);
        for (int trial = 0; trial < 20; ++trial) {
            QVERIFY(support::write_bytes(path, original));
            QProcess a, b;
            QString why;
            QVERIFY2(started(a, first, &why) && started(b, second, &why), qPrintable(why));
            QVERIFY2(a.waitForFinished(60000) && b.waitForFinished(60000),
                     qPrintable(a.errorString() + QStringLiteral("; ") + b.errorString()));
            QCOMPARE(a.exitStatus(), QProcess::NormalExit);
            QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
            QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
            QCOMPARE(value_in(path, "MESA", "mass"), QStringLiteral("1111"));
            QCOMPARE(value_in(path, "BANSHEE", "mass"), QStringLiteral("2222"));
        }
        QVERIFY(!QFileInfo::exists(file_guard::lock_path(path)));
    }

    // While another program holds the file's lock, set waits, and writes once it is let go.
    void set_waits_for_a_held_lock()
    {
        QTemporaryDir dir;
        const QString path = copy_fixture(dir, "clean.cfg");
        const QByteArray before = read_bytes(path);
        QString error;
        std::unique_ptr<file_guard::WriteLock> held = file_guard::lock_for_writing(path, &error);
        QVERIFY2(held && held->holds_file(), qPrintable(error));
        QProcess set;
        set.start(TOOL, {"set", path, "MESA", "mass=1111"});
        QVERIFY(set.waitForStarted());
        QVERIFY(!set.waitForFinished(1500));
        QCOMPARE(read_bytes(path), before);
        held.reset();
        QVERIFY(set.waitForFinished(30000));
        QVERIFY2(set.exitCode() == 0, set.readAllStandardError().constData());
        QCOMPARE(value_in(path, "MESA", "mass"), QStringLiteral("1111"));
    }

    // An ordinary user rewriting a file whose group is one they are not in: a new file
    // could not have that group, so the file is written in place (a Save after its
    // backup) and keeps its group.
    void ordinary_user_keeps_the_group_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("set") << true;
        QTest::newRow("export cfg over it") << false;
    }
    void ordinary_user_keeps_the_group()
    {
#ifndef Q_OS_UNIX
        QSKIP("owners and groups are tested with POSIX means");
#else
        QFETCH(bool, save);
        if (!support::is_root())
            QSKIP("giving a file to another user needs root");
        QTemporaryDir dir;
        support::open_to_everyone(dir.path());
        const QString path = copy_fixture(dir, "clean.cfg");
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chown(name.constData(), 65534, 0), 0);
        QCOMPARE(::chmod(name.constData(), 0664), 0);
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);

        QString program = TOOL;
        const QString edited = dir.filePath("edited.cfg");
        if (!save) {
            const support::Run made =
                support::run_process(TOOL, {"set", path, "MESA", "mass=1111", "-o", edited});
            QVERIFY2(made.status == 0, made.err.constData());
            support::open_to_everyone(edited);
        }
        QStringList arguments = save ? QStringList({"set", path, "MESA", "mass=1111"})
                                     : QStringList({"export", "cfg", edited, path});
        if (!support::as_ordinary_user(&program, &arguments))
            QSKIP("setpriv is missing");
        const support::Run run = support::run_process(program, arguments);
        QVERIFY2(run.status == 0, run.err.constData());
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_gid, gid_t(0));
        QCOMPARE(after.st_uid, uid_t(65534));
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode & 07777, mode_t(0664));
        QCOMPARE(value_in(path, "MESA", "mass"), QStringLiteral("1111"));
        QCOMPARE(QFileInfo::exists(dir.filePath("clean.cfg.bak")), save);
#endif
    }

    // Bytes that are not UTF-8 in an argument are refused: they would name another file.
    void arguments_not_utf8_are_refused_data()
    {
        QTest::addColumn<QString>("script"); // for sh, with the tool as $0
        QTest::addColumn<QString>("shown");
        QTest::newRow("export to out\\xfe.json")
            << R"sh("$0" export json clean.cfg "$(printf 'out\376.json')")sh"
            << "out\\xfe.json";
        QTest::newRow("check latin\\xe9.cfg") << R"sh("$0" check "$(printf 'latin\351.cfg')")sh"
                                              << "latin\\xe9.cfg";
        QTest::newRow("a vehicle name") << R"sh("$0" get clean.cfg "$(printf 'M\311SA')")sh"
                                        << "M\\xc9SA";
    }
    void arguments_not_utf8_are_refused()
    {
#ifndef Q_OS_UNIX
        QSKIP("arguments of raw bytes are made with a POSIX shell");
#else
        QFETCH(QString, script);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        copy_fixture(dir, "clean.cfg");
        // The names that Qt would have made of those bytes, and the files themselves.
        const QByteArray decoy = "someone else's\n";
        support::write_bytes(dir.filePath(QString::fromUtf8("out\xef\xbf\xbd.json")), decoy);
        support::write_bytes(dir.filePath(QString::fromUtf8("latin\xef\xbf\xbd.cfg")), decoy);
        support::RunOptions options;
        options.directory = dir.path();
        QCOMPARE(
            support::run_process("sh", {"-c", "printf x > \"$(printf 'latin\\351.cfg')\""}, options)
                .status,
            0);
        const QStringList names = entries(dir.path());

        const support::Run run = support::run_process("sh", {"-c", script, TOOL}, options);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        const QString error = QString::fromUtf8(run.err).trimmed();
        QVERIFY2(
            error.startsWith("handling-tool: The argument \"" + shown + "\" is not valid UTF-8"),
            qPrintable(error));
        QVERIFY2(!error.contains("no such file"), qPrintable(error));
        QCOMPARE(entries(dir.path()), names);
        QCOMPARE(read_bytes(dir.filePath(QString::fromUtf8("out\xef\xbf\xbd.json"))), decoy);
        QCOMPARE(read_bytes(dir.filePath(QString::fromUtf8("latin\xef\xbf\xbd.cfg"))), decoy);
#endif
    }

    // Under a file-size limit (ulimit -f) with the signal at its default, every command that
    // writes a file says that the file is too large, leaves no temporary file and no cut
    // file, instead of dying by the signal.
    void file_size_limit_is_reported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        for (const char *format : {"cfg", "json", "txt", "html", "csv", "pdf"})
            QTest::newRow(format) << QStringList(
                {"export", format, "clean.cfg", QStringLiteral("out.") + format});
        QTest::newRow("set") << QStringList({"set", "clean.cfg", "MESA", "mass=1111"});
    }
    void file_size_limit_is_reported()
    {
#ifndef Q_OS_UNIX
        QSKIP("a file-size limit is set with setrlimit");
#else
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString path = copy_fixture(dir, "clean.cfg");
        const QByteArray before = read_bytes(path);
        const QStringList names = entries(dir.path());
        support::RunOptions options;
        options.directory = dir.path();
        options.child_setup = [] {
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = 64;
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        const support::Run run = support::run_process(TOOL, arguments, options);
        QVERIFY2(run.status == 2, qPrintable(QStringLiteral("status %1").arg(run.status)));
        QVERIFY2(run.err.startsWith("handling-tool: ") && run.err.contains("File too large"),
                 run.err.constData());
        QCOMPARE(entries(dir.path()), names);
        QCOMPARE(read_bytes(path), before);
#endif
    }

    // A file written before standard output was lost: the error says it was written.
    void lost_output_says_the_file_was_written_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("written");
        QTest::newRow("set") << QStringList({"set", "clean.cfg", "MESA", "mass=1111"})
                             << "\"clean.cfg\" was written all the same";
        QTest::newRow("batch set to another file")
            << QStringList({"set", "clean.cfg", "--all", "mass=1111", "-o", "new.cfg"})
            << "\"new.cfg\" was written all the same";
        QTest::newRow("check writes no file") << QStringList({"check", "clean.cfg"}) << "";
    }
    void lost_output_says_the_file_was_written()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs /dev/full");
#else
        QFETCH(QStringList, arguments);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString path = copy_fixture(dir, "clean.cfg");
        support::RunOptions options;
        options.directory = dir.path();
        options.out_file = "/dev/full";
        const support::Run run = support::run_process(TOOL, arguments, options);
        QCOMPARE(run.status, 2);
        const QString error = QString::fromUtf8(run.err).trimmed();
        QVERIFY2(error.startsWith("handling-tool: Cannot write to standard output: "),
                 qPrintable(error));
        if (written.isEmpty()) {
            QVERIFY2(!error.contains("written all the same"), qPrintable(error));
            return;
        }
        QVERIFY2(error.contains(written), qPrintable(error));
        const QString target = written.contains("new.cfg") ? dir.filePath("new.cfg") : path;
        QCOMPARE(value_in(target, "MESA", "mass"), QStringLiteral("1111"));
#endif
    }
};

QTEST_MAIN(TestWriters)
#include "test_writers.moc"
