#pragma once

// Small helpers shared by the handling tests: real files in temporary folders, vehicle
// lines made to measure, and a way to run one operation in a separate process, either as
// the current user or as an ordinary user (root ignores permission bits, so permission
// failures are only seen by an ordinary user).

#include "handling/file_backup.h"
#include "handling/handling_parser.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace support {

inline QString write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(path));
    file.write(bytes);
    file.close();
    return path;
}

inline QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The bytes the writer produces for a text with LF breaks on this system.
inline QByteArray platform_lines(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

// Tokens "t1", "t2", ... after the identifier, with the drive-type pair at anchor.
inline QStringList vehicle_tokens(const QString &id, int n, int anchor, const QString &drive = "R",
                                  const QString &engine = "P")
{
    QStringList tokens{id};
    for (int i = 1; i < n; ++i)
        tokens.append(QStringLiteral("t%1").arg(i));
    if (anchor >= 0 && anchor + 1 < n) {
        tokens[anchor] = drive;
        tokens[anchor + 1] = engine;
    }
    return tokens.mid(0, n);
}

inline QByteArray vehicle_line(const QString &id, int n, int anchor, const char *separator = " ")
{
    return vehicle_tokens(id, n, anchor).join(QString::fromLatin1(separator)).toLatin1();
}

// ---- running an operation in a helper process ----------------------------------------

struct HelperRun {
    int exit_code = -1;
    QByteArray out;  // the helper's standard output
    QByteArray err;  // the helper's standard error
};

inline bool is_root()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

// Runs this test program again in helper mode. With as_ordinary_user while running as
// root, it runs as user and group 65534 through setpriv; returns false when that cannot
// start (the caller skips and says why).
inline bool run_helper(const QStringList &args, bool as_ordinary_user, HelperRun *run)
{
    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments = QStringList{QStringLiteral("--helper")} + args;
    if (as_ordinary_user && is_root()) {
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), program}
            + arguments;
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return false;
    process.waitForFinished(120000);
    run->exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run->out = process.readAllStandardOutput();
    run->err = process.readAllStandardError();
    return true;
}

// Makes a temporary folder usable by the ordinary user of run_helper.
inline void open_to_everyone(const QString &path)
{
    QFile::setPermissions(path, QFile::Permissions(0x7777));
}

// Helper mode: "--helper parse PATH" prints the status to standard error (the reader's
// own "Error: " lines go to standard output); "--helper save SOURCE TARGET" reads SOURCE
// and writes it to TARGET; "--helper copy SOURCE TARGET" makes a backup copy. Exit code
// 0 for success, 1 for a failure (its description on standard error), -1 when not asked.
inline int helper_main(int argc, char **argv)
{
    if (argc < 3 || QByteArray(argv[1]) != "--helper")
        return -1;
    const QByteArray command = argv[2];
    const QString a = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString b = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (command == "parse") {
        ReadReport report;
        const HandlingDocument document = HandlingParser::parse_file(a, &report);
        std::fprintf(stderr, "status=%d records=%d lines=%d\n", int(report.status),
                     int(document.cars.size()), int(document.raw_lines.size()));
        return 0;
    }
    Outcome outcome = Outcome::failure(QStringLiteral("unknown helper command"));
    if (command == "save")
        outcome = HandlingParser::save_file(b, HandlingParser::parse_file(a));
    else if (command == "copy")
        outcome = file_backup::copy_with_metadata(a, b);
    if (!outcome)
        std::fprintf(stderr, "%s\n", qPrintable(outcome.error()));
    return outcome ? 0 : 1;
}

} // namespace support

// A QtTest main that first answers helper runs.
#define HANDLING_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char **argv)                                                              \
    {                                                                                            \
        if (const int helper = support::helper_main(argc, argv); helper >= 0)                    \
            return helper;                                                                       \
        QCoreApplication app(argc, argv);                                                        \
        TestObject tc;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&tc, argc, argv);                                                    \
    }
