// handling-tool on files of several megabytes, through the installed binary: the tool makes
// room in its heap before it reads a file of a megabyte or more (on the main thread, and on
// the second thread that reads diff's NEW), so these are the commands whose reading differs
// from a small file's. What they give must be what the core gives for the same file.

#include "export/text_exports.h"
#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"

#include <QTemporaryDir>
#include <QTest>

using support::read_bytes;
using support::write_bytes;

namespace {

support::Run run_tool(const QStringList &arguments)
{
    return support::run_process(QStringLiteral(HANDLING_TOOL), arguments, {});
}

// count vehicles of full lines, CAR0 .. CAR<count-1>, with a comment line every hundred.
QByteArray many_vehicles(int count)
{
    QByteArray text = "; many vehicles\n";
    for (int i = 0; i < count; ++i) {
        text += support::full_vehicle(QStringLiteral("CAR%1").arg(i),
                                      QStringLiteral("%1.0").arg(1000 + i % 900))
                    .join(QLatin1Char(' '))
                    .toLatin1() +
                '\n';
        if (i % 100 == 99)
            text += "; group\n";
    }
    return text;
}

} // namespace

class TestLargeFiles : public QObject {
    Q_OBJECT

private slots:
    void commands_give_what_the_core_gives_data();
    void commands_give_what_the_core_gives();
};

void TestLargeFiles::commands_give_what_the_core_gives_data()
{
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<bool>("prepared"); // a megabyte or more: the heap is prepared
    // Below the size from which the heap is prepared, just above it, and well above it (a
    // thread's arena grows by heaps of 64 MB: several of them).
    QTest::newRow("half a megabyte") << 3000 << false;
    QTest::newRow("a little over a megabyte") << 8000 << true;
    QTest::newRow("twenty megabytes") << 120000 << true;
}

// export, diff (NEW read on a second thread) and set on the same file: the JSON the core
// writes, the one change made, and a rewrite that changes that value alone.
void TestLargeFiles::commands_give_what_the_core_gives()
{
    QFETCH(int, vehicles);
    QFETCH(bool, prepared);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("handling.cfg"));
    const QByteArray text = many_vehicles(vehicles);
    QCOMPARE(text.size() >= qsizetype(1) << 20, prepared);
    QVERIFY(write_bytes(path, text));
    const HandlingDocument document = HandlingParser::read(path).document;
    QCOMPARE(document.cars.size(), qsizetype(vehicles));

    const QString json = dir.filePath(QStringLiteral("tool.json"));
    const QString expected_json = dir.filePath(QStringLiteral("core.json"));
    const support::Run exported =
        run_tool({QStringLiteral("export"), QStringLiteral("json"), path, json});
    QVERIFY2(exported.status == 0, exported.err.constData());
    QVERIFY(text_exports::export_json(document, expected_json).succeeded());
    QVERIFY(read_bytes(json) == read_bytes(expected_json));

    const QString last = QStringLiteral("CAR%1").arg(vehicles - 1);
    const QString mass = document.cars.find(last)->value_or(field_keys::mass, QString());
    const QString edited = dir.filePath(QStringLiteral("edited.cfg"));
    QByteArray edited_text = text;
    const QByteArray line_start = '\n' + last.toLatin1() + ' ' + mass.toLatin1() + ' ';
    QVERIFY(edited_text.contains(line_start));
    edited_text.replace(line_start, '\n' + last.toLatin1() + " 12.5 ");
    QVERIFY(write_bytes(edited, edited_text));
    const support::Run diff = run_tool({QStringLiteral("diff"), path, edited});
    QCOMPARE(diff.status, 1);
    QCOMPARE(
        diff.out,
        support::platform_lines(
            (last + QStringLiteral(" mass: ") + mass + QStringLiteral(" -> 12.5\n")).toLatin1()));

    const support::Run set = run_tool({QStringLiteral("set"), path, last,
                                       QStringLiteral("mass=12.5"), QStringLiteral("--quiet")});
    QVERIFY2(set.status == 0, set.err.constData());
    // Vehicle lines are written in the writer's form: the same records as the edited file.
    QVERIFY(HandlingParser::read(path).document.cars == HandlingParser::read(edited).document.cars);
}

QTEST_GUILESS_MAIN(TestLargeFiles)
#include "test_large_files.moc"
