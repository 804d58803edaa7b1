#pragma once

// What the tests of the mod-pack commands share: the installed tool, the base file of
// tests/cli/data/modpack with replacements made, and checks on a written handling file.

#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/process.h"

#include <QDir>
#include <QTest>

#include <algorithm>

namespace modpack_fixture {

using support::lines_of;
using support::read_bytes;
using support::write_bytes;
using Result = support::Run;

inline Result run(const QString &program, const QStringList &arguments,
                  const QString &directory = QString())
{
    support::RunOptions options;
    options.directory = directory;
    return support::run_process(program, arguments, options);
}

inline Result run_tool(const QStringList &arguments, const QString &directory = QString())
{
    return run(QStringLiteral(HANDLING_TOOL), arguments, directory);
}

inline QByteArray base_text()
{
    return read_bytes(QStringLiteral(CLI_DATA_DIR "/modpack/base.cfg"));
}

// The base file with each "from=>to" replacement made once; an error text when a "from"
// does not occur (a table row that changes nothing would test nothing).
// "-START" removes the line that starts with START, "=START" keeps only that line.
inline QByteArray edited(QByteArray text, const QStringList &replacements)
{
    for (const QString &replacement : replacements) {
        if (replacement.startsWith(QLatin1Char('-')) || replacement.startsWith(QLatin1Char('='))) {
            // "-START": the line that starts with START is removed; "=START": only it stays.
            const QByteArray start = replacement.mid(1).toLatin1();
            QList<QByteArray> lines = text.split('\n');
            const qsizetype before = lines.size();
            if (replacement.startsWith(QLatin1Char('-')))
                lines.removeIf([&](const QByteArray &line) { return line.startsWith(start); });
            else
                lines.removeIf([&](const QByteArray &line) { return !line.startsWith(start); });
            if (lines.size() == before && replacement.startsWith(QLatin1Char('-')))
                return "<no " + start + ">";
            text = lines.join('\n');
            continue;
        }
        const QStringList pair = replacement.split(QStringLiteral("=>"));
        const QByteArray from = pair.value(0).toLatin1().replace("\\n", "\n").replace("\\t", "\t");
        const QByteArray to = pair.value(1).toLatin1().replace("\\n", "\n").replace("\\t", "\t");
        const qsizetype at = text.indexOf(from);
        if (at < 0)
            return "<no " + from + ">";
        text.replace(at, from.size(), to);
    }
    return text;
}

inline QStringList entries(const QString &dir)
{
    return support::entries(dir, QDir::Files | QDir::Hidden);
}

// Checks on a written handling file, one a text:
//   "ID FIELD VALUE"  the vehicle's field holds VALUE
//   "ID -"            the file has no such vehicle
//   "#N PREFIX"       N lines start with PREFIX (the rest of the check; \t for a TAB)
//   "ID<ID2"          ID's line comes before ID2's line ("ID<;" before the first comment after it)
inline void verify_file(const QString &path, const QStringList &checks)
{
    const HandlingDocument document = HandlingParser::read(path).document;
    const QStringList lines = lines_of(read_bytes(path));
    for (const QString &check : checks) {
        const QStringList words = check.split(QLatin1Char(' '));
        if (check.startsWith(QLatin1Char('#'))) {
            const QString prefix = check.section(QLatin1Char(' '), 1)
                                       .replace(QStringLiteral("\\t"), QStringLiteral("\t"));
            const qsizetype count =
                std::count_if(lines.cbegin(), lines.cend(),
                              [&](const QString &line) { return line.startsWith(prefix); });
            QVERIFY2(count == words[0].mid(1).toInt(),
                     qPrintable(check + QStringLiteral(": %1").arg(count)));
        } else if (check.contains(QLatin1Char('<'))) {
            const QStringList pair = check.split(QLatin1Char('<'));
            const auto index = [&](const QString &start) {
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    if (lines[i].startsWith(start))
                        return i;
                }
                return qsizetype(-1);
            };
            const qsizetype first = index(pair[0]);
            QVERIFY2(first >= 0 && first < lines.size() - 1 && lines[first + 1].startsWith(pair[1]),
                     qPrintable(check));
        } else if (words.size() == 2) {
            QVERIFY2(!document.cars.contains(words[0]), qPrintable(check));
        } else {
            const VehicleRecord *record = document.cars.find(words[0]);
            QVERIFY2(record, qPrintable(check));
            QCOMPARE(record->value_or(words[1], QStringLiteral("(none)")), words[2]);
        }
    }
}

} // namespace modpack_fixture
