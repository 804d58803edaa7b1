#pragma once

// The handling tests' helper mode: one operation of the handling library in a separate
// process (support::run_helper), as the current user or as an ordinary user. The files,
// lines and processes themselves come from the shared test support.

#include "handling/file_backup.h"
#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>

namespace support {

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
#define HANDLING_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        if (const int helper = support::helper_main(argc, argv); helper >= 0)                      \
            return helper;                                                                         \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
