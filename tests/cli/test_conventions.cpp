// handling-tool as a Unix tool: its documented exit statuses, where its reports go, dry
// runs, the changes as JSON, check on several files and export to standard output.

#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using support::entries;
using support::read_bytes;
using support::write_bytes;
using Result = support::Run;

// Read during static initialization, before any test starts, from a path joined at compile time
// from the CLI_DATA_DIR literal. The edited mods, the broken file and the standard input of some
// cases are built from these bytes, so changing the data file shifts the masses and line numbers
// expected further down.
const QByteArray BASE = support::read_bytes(QStringLiteral(CLI_DATA_DIR "/modpack/base.cfg"));

// The files every case may name: a stock file, two mods of it that change BANSHEE's mass
// differently (a conflict), one that changes QUAD's (none), a table and a broken file.
class Folder {
public:
    // QVERIFY can stand in a constructor because on failure it returns without a value, which a
    // constructor allows. The checks run in order, so the first file that cannot be written stops
    // the filling there.
    Folder()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(write_bytes(path("base.cfg"), BASE));
        // ours.cfg and theirs.cfg move the same field away from the same base, 1400 to 1500 and
        // 1400 to 1600, which is what makes a three-way merge of them conflict.
        QVERIFY(write_bytes(path("ours.cfg"), edited("BANSHEE 1400", "BANSHEE 1500")));
        QVERIFY(write_bytes(path("theirs.cfg"), edited("BANSHEE 1400", "BANSHEE 1600")));
        // This edit touches another vehicle than ours.cfg does, so merging the two needs no choice
        // between values.
        QVERIFY(write_bytes(path("quad.cfg"), edited("QUAD 400", "QUAD 450")));
        QVERIFY(write_bytes(path("table.csv"), "id,mass\r\nBANSHEE,1450\r\n"));
        // The header and the id are the same as in table.csv; only the value is not a number, so
        // an import that fails here fails on the value.
        QVERIFY(write_bytes(path("bad.csv"), "id,mass\r\nBANSHEE,heavy\r\n"));
        QVERIFY(write_bytes(path("findings.cfg"), BASE + "MESA 1 2\n"));
    }

    // Only builds the name and does not look for the file, so it also serves for files that a
    // command has yet to create.
    QString path(const char *name) const { return dir_.filePath(QLatin1String(name)); }

    // The arguments with each %NAME replaced by the path of NAME in the folder.
    QStringList arguments(QStringList given) const
    {
        // A placeholder is a percent sign followed by word characters or dots, so %out.cfg becomes
        // the folder's path plus out.cfg. Arguments such as "-" or mass+=100 have no percent sign
        // and pass through as they are. Being static, the pattern is built once.
        static const QRegularExpression placeholder(QStringLiteral("%([\\w.]+)"));
        // The list was taken by value, so rewriting the arguments here leaves the caller's row
        // untouched, and a test can run the same arguments twice.
        for (QString &argument : given) {
            // Only the first placeholder of an argument is replaced, which is enough because the
            // cases give one file per argument.
            const QRegularExpressionMatch match = placeholder.match(argument);
            if (match.hasMatch())
                argument.replace(match.capturedStart(), match.capturedLength(),
                                 dir_.filePath(match.captured(1)));
        }
        return given;
    }

    // Runs the tool with the folder as its working directory, after the placeholders have been
    // turned into paths. The method is const although the tool may change files on disk: the
    // Folder object itself stays the same.
    Result run(const QStringList &given, const QByteArray &input = {}) const
    {
        support::RunOptions options;
        options.directory = dir_.path();
        // A default-constructed array is null, while QByteArray("") is empty but not null. The
        // options therefore get a non-null input whether or not the caller passed one.
        options.input = input.isNull() ? QByteArray("") : input;
        return support::run_process(QStringLiteral(HANDLING_TOOL), arguments(given), options);
    }

    // Every file of the folder with its bytes.
    QMap<QString, QByteArray> snapshot() const
    {
        // Keyed by file name, so comparing two snapshots compares both the set of files and their
        // bytes. A new backup, a missing file or one changed byte makes them differ, whatever
        // order the names were listed in.
        QMap<QString, QByteArray> files;
        for (const QString &name : entries(dir_.path()))
            files.insert(name, read_bytes(dir_.filePath(name)));
        return files;
    }

    // Replaces each occurrence of the text in a copy of the stock file. If the text is not found,
    // the copy comes back unchanged without an error, so the name and spacing in patterns like
    // "BANSHEE 1400" must match the data file exactly.
    static QByteArray edited(const QByteArray &from, const QByteArray &to)
    {
        QByteArray text = BASE;
        return text.replace(from, to);
    }

private:
    // Deletes the directory with its contents when the Folder goes out of scope, so what one case
    // writes is not seen by the next. It also makes Folder impossible to copy.
    QTemporaryDir dir_;
};

// For calls that name no files, such as --help; arguments go through as given, with no placeholder
// replacement and default options.
Result run_tool(const QStringList &arguments)
{
    return support::run_process(QStringLiteral(HANDLING_TOOL), arguments);
}

// The statuses a help text gives in its "Exit status:" paragraph.
QList<int> statuses_in_help(const QString &help)
{
    const qsizetype at = help.indexOf(QLatin1String("Exit status:"));
    if (at < 0)
        return {};
    QString paragraph = help.mid(at);
    // When no blank line follows, indexOf gives -1 and left(-1) returns the whole string, so a
    // paragraph at the very end of the help is kept in full.
    paragraph = paragraph.left(paragraph.indexOf(QLatin1String("\n\n")));
    // A status may come first on a wrapped line. Joining the lines turns a comma, newline and
    // digit into the comma, space and digit that the pattern needs.
    paragraph.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QList<int> codes;
    // A status is a single digit after a colon or a comma and followed by a space. From "Exit
    // status: 0 done, 2 on error" this takes 0 and 2, while digits elsewhere in the sentence are
    // passed over.
    static const QRegularExpression code(QStringLiteral("(?:: |, )(\\d) "));
    for (auto it = code.globalMatch(paragraph); it.hasNext();)
        codes.append(it.next().captured(1).toInt());
    return codes;
}

// The statuses the program's help gives a command, on its line under "Exit status".
QList<int> statuses_in_program_help(const QString &help, const QString &command)
{
    const qsizetype block = help.indexOf(QLatin1String("\nExit status"));
    // Unlike in a command's own help, no colon comes before the first status, so it is recognized
    // by standing at the start of the trimmed text; later ones follow a comma.
    static const QRegularExpression code(QStringLiteral("(?:^|, )(\\d) "));
    for (const QString &line : help.mid(block).split(QLatin1Char('\n'))) {
        // The two-space indent and the space after the name make the match exact, so a command
        // whose name begins another's does not pick up that line.
        if (!line.startsWith(QStringLiteral("  ") + command + QLatin1Char(' ')))
            continue;
        QList<int> codes;
        // The offset skips the indent and the name. For set, "  set   0 done, 2 on error" is cut
        // after 5 characters and trimmed to "0 done, 2 on error", which gives 0 and 2.
        for (auto it = code.globalMatch(line.mid(command.size() + 2).trimmed()); it.hasNext();)
            codes.append(it.next().captured(1).toInt());
        return codes;
    }
    // An empty list contains no status, so a command absent from the program's help fails the
    // caller's check.
    return {};
}

// Gives a table row a real QByteArray. Streaming a bare string literal into a row would store a
// QString, which does not match a QByteArray column.
QByteArray list_of(const char *text)
{
    return QByteArray(text);
}

} // namespace

// Runs the built tool as a separate process and judges it by its exit status, its two output
// streams and the files it leaves. Qt Test finds the slots through the meta-object and, for a slot
// with a partner of the same name plus _data, runs it once per row of that partner's table. Cases
// work in a temporary Folder of their own, so they do not depend on the order in which they run.
class TestConventions : public QObject {
    Q_OBJECT

private slots:
    void exit_statuses_are_documented_data();
    void exit_statuses_are_documented();
    void reports_leave_standard_output_to_data_data();
    void reports_leave_standard_output_to_data();
    void set_reads_standard_input_with_output();
    void dry_run_writes_nothing_data();
    void dry_run_writes_nothing();
    void changes_as_json_data();
    void changes_as_json();
    void check_several_files();
    void export_without_output_writes_standard_output();
};

// The rows cover the outcomes of each command: 0 for success, 1 for findings, differences or
// conflicts, 2 for an error. Names with a percent sign are resolved later by Folder::arguments.
void TestConventions::exit_statuses_are_documented_data()
{
    // Values must be streamed into a row in the order and with the types of these columns, and the
    // names must match those given to QFETCH.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    QTest::newRow("export written") << QStringList{"export", "json", "%base.cfg", "%out.json"} << 0;
    // The folder never holds none.cfg, so this and the other rows naming it test an input that
    // cannot be read.
    QTest::newRow("export error") << QStringList{"export", "json", "%none.cfg", "%out.json"} << 2;
    QTest::newRow("check clean") << QStringList{"check", "%base.cfg"} << 0;
    QTest::newRow("check findings") << QStringList{"check", "%findings.cfg"} << 1;
    QTest::newRow("check error") << QStringList{"check", "%none.cfg"} << 2;
    QTest::newRow("diff same") << QStringList{"diff", "%base.cfg", "%base.cfg"} << 0;
    QTest::newRow("diff differs") << QStringList{"diff", "%base.cfg", "%ours.cfg"} << 1;
    QTest::newRow("diff error") << QStringList{"diff", "%base.cfg", "%none.cfg"} << 2;
    // The id is given in lower case while the file has BANSHEE, so the row also relies on ids
    // being matched without regard to case.
    QTest::newRow("get") << QStringList{"get", "%base.cfg", "banshee", "mass"} << 0;
    QTest::newRow("get error") << QStringList{"get", "%base.cfg", "nobody"} << 2;
    // With no -o the tool rewrites base.cfg itself, which is harmless to other rows because each
    // gets a fresh folder.
    QTest::newRow("set") << QStringList{"set", "%base.cfg", "banshee", "mass=1450"} << 0;
    QTest::newRow("set error") << QStringList{"set", "%base.cfg", "banshee", "mass=x"} << 2;
    // The files are given as base, ours, theirs. One side changes BANSHEE and the other QUAD, so
    // both changes fit together and the status is 0.
    QTest::newRow("merge clean") << QStringList{"merge",     "%base.cfg", "%ours.cfg",
                                                "%quad.cfg", "-o",        "%m.cfg"}
                                 << 0;
    // Both sides change the same mass, to 1500 and 1600, so the status is 1. That differs from 2,
    // which means the merge could not be done.
    QTest::newRow("merge conflict")
        << QStringList{"merge", "%base.cfg", "%ours.cfg", "%theirs.cfg", "-o", "%m.cfg"} << 1;
    QTest::newRow("merge error") << QStringList{"merge",     "%base.cfg", "%ours.cfg",
                                                "%none.cfg", "-o",        "%m.cfg"}
                                 << 2;
    QTest::newRow("import") << QStringList{"import", "csv", "%base.cfg", "%table.csv"} << 0;
    QTest::newRow("import error") << QStringList{"import", "csv", "%base.cfg", "%bad.csv"} << 2;
}

// Ties three things together: the status the tool really returns, the one its command's help lists
// and the one the program's help lists. Changing a status means changing both texts and the row.
void TestConventions::exit_statuses_are_documented()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const Folder folder;
    const Result result = folder.run(arguments);
    QCOMPARE(result.status, status);

    // The command's help and the program's help both give that status to the command.
    const QString command = arguments.front();
    const Result help = run_tool({command, QStringLiteral("--help")});
    const QList<int> documented = statuses_in_help(QString::fromUtf8(help.out));
    // Looks only for this row's status, so the help may list further ones. The failure message
    // shows the text after the last "Exit" in the help.
    QVERIFY2(documented.contains(status),
             qPrintable(QStringLiteral("%1 --help gives the statuses %2")
                            .arg(command)
                            .arg(QString::fromUtf8(help.out).section(QLatin1String("Exit"), -1))));
    const Result program = run_tool({QStringLiteral("--help")});
    QVERIFY2(statuses_in_program_help(QString::fromUtf8(program.out), command).contains(status),
             program.out.constData());
}

void TestConventions::reports_leave_standard_output_to_data_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("file_on_output"); // whether standard output carries the file

    const QByteArray none;
    const QByteArray banshee = list_of("BANSHEE mass: 1400 -> 1500\n");
    const QByteArray conflict = list_of("BANSHEE mass: base 1400, ours 1500, theirs 1600\n");
    QTest::newRow("set to a file")
        << QStringList{"set", "%base.cfg", "banshee", "mass=1500", "-o", "%out.cfg"} << none << 0
        << banshee << false;
    QTest::newRow("set to standard output")
        << QStringList{"set", "%base.cfg", "banshee", "mass=1500", "-o", "-"} << none << 0
        << banshee << true;
    QTest::newRow("set --quiet") << QStringList{"set", "%base.cfg", "banshee", "mass=1500",
                                                "-o",  "-",         "--quiet"}
                                 << none << 0 << QByteArray() << true;
    QTest::newRow("set from standard input")
        << QStringList{"set", "-", "banshee", "mass=1500", "-o", "-"} << BASE << 0 << banshee
        << true;
    QTest::newRow("batch set to standard output")
        << QStringList{"set", "%base.cfg", "--match", "bans", "mass+=100", "-o", "-"} << none << 0
        << banshee << true;
    QTest::newRow("batch set --quiet in place")
        << QStringList{"set", "%base.cfg", "--all", "mass+=0", "--quiet"} << none << 0
        << QByteArray() << false;
    QTest::newRow("merge to a file")
        << QStringList{"merge", "%base.cfg", "%ours.cfg", "%theirs.cfg", "-o", "%m.cfg"} << none
        << 1 << conflict << false;
    QTest::newRow("merge to standard output")
        << QStringList{"merge", "%base.cfg", "%ours.cfg", "%theirs.cfg", "-o", "-"} << none << 1
        << conflict << true;
    QTest::newRow("merge markers to standard output")
        << QStringList{"merge", "--markers", "%base.cfg", "%ours.cfg", "%theirs.cfg", "-o", "-"}
        << none << 1 << conflict << true;
    QTest::newRow("merge --quiet keeps its status")
        << QStringList{"merge", "--quiet", "%base.cfg", "%ours.cfg", "%theirs.cfg", "-o", "-"}
        << none << 1 << QByteArray() << true;
    QTest::newRow("import to standard output")
        << QStringList{"import", "csv", "%base.cfg", "%table.csv", "-o", "-"} << none << 0
        << list_of("BANSHEE mass: 1400 -> 1450\n") << true;
}

void TestConventions::reports_leave_standard_output_to_data()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, report);
    QFETCH(bool, file_on_output);
    const Folder folder;
    const Result result = folder.run(arguments, input);
    QCOMPARE(result.status, status);
    if (file_on_output) {
        QVERIFY2(result.out.startsWith("; Stock handling data") || result.out.startsWith("<<<<<<<"),
                 result.out.left(200).constData());
        QCOMPARE(result.err, report);
    } else {
        QCOMPARE(result.out, report);
        QCOMPARE(result.err, QByteArray());
    }
}

void TestConventions::set_reads_standard_input_with_output()
{
    const Folder folder;
    // The stock file goes in through standard input and the result goes to out.cfg, which leaves
    // standard output free for the report of the change.
    const Result changed =
        folder.run({QStringLiteral("set"), QStringLiteral("-"), QStringLiteral("quad"),
                    QStringLiteral("mass=410"), QStringLiteral("-o"), QStringLiteral("%out.cfg")},
                   BASE);
    QCOMPARE(changed.status, 0);
    // platform_lines adapts the expected text to the line endings the tool writes on this system.
    QCOMPARE(changed.out, support::platform_lines("QUAD mass: 400 -> 410\n"));
    const Result got = folder.run({QStringLiteral("get"), QStringLiteral("%out.cfg"),
                                   QStringLiteral("quad"), QStringLiteral("mass")});
    // Reads the value back with a second run, which shows that the new mass reached the file and
    // not only the report.
    QCOMPARE(got.out, support::platform_lines("mass=410\n"));

    // Without --output there is nowhere to write the file back: the advice names --output.
    const Result refused = folder.run({QStringLiteral("set"), QStringLiteral("-"),
                                       QStringLiteral("quad"), QStringLiteral("mass=410")},
                                      BASE);
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains("--output"), refused.err.constData());
}

// Covers the three places a result can go: over the input, to another file and to standard output.
// Each row must have a real effect, because the test also runs it without --dry-run.
void TestConventions::dry_run_writes_nothing_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("set in place") << QStringList{"set", "%base.cfg", "banshee", "mass=1500"};
    QTest::newRow("set to a file")
        << QStringList{"set", "%base.cfg", "banshee", "mass=1500", "-o", "%out.cfg"};
    QTest::newRow("set to standard output")
        << QStringList{"set", "%base.cfg", "banshee", "mass=1500", "-o", "-"};
    QTest::newRow("batch set in place") << QStringList{"set", "%base.cfg", "--all", "mass*=2"};
    // Without -o a merge writes to the ours file, so a dry run has to leave ours.cfg as it was.
    QTest::newRow("merge in place")
        << QStringList{"merge", "%base.cfg", "%ours.cfg", "%theirs.cfg"};
    QTest::newRow("merge markers in place")
        << QStringList{"merge", "--markers", "%base.cfg", "%ours.cfg", "%theirs.cfg"};
    QTest::newRow("import in place") << QStringList{"import", "csv", "%base.cfg", "%table.csv"};
}

void TestConventions::dry_run_writes_nothing()
{
    QFETCH(QStringList, arguments);
    const Folder folder;
    // Taken before the first run. The dry run must come before the real one, since both use the
    // same folder and the real one changes it.
    const QMap<QString, QByteArray> before = folder.snapshot();
    const Result dry = folder.run(arguments + QStringList{QStringLiteral("--dry-run")});
    QCOMPARE(folder.snapshot(), before); // no file written, no backup taken
    QVERIFY2(!dry.out.isEmpty(), "a dry run says what would change");
    QVERIFY2(dry.err.isEmpty(), dry.err.constData());

    // The real run does what the dry run said, with the same status.
    const Result real = folder.run(arguments);
    // A dry run keeps the command's status, so a merge with a conflict returns 1 in both runs.
    QCOMPARE(dry.status, real.status);
    // With "-o -" the real run gives standard output to the file and sends its report to standard
    // error. The dry run has no file to print, so its report stays on standard output, and the two
    // are compared across streams.
    QCOMPARE(dry.out, arguments.contains(QStringLiteral("-")) ? real.err : real.out);
    // Proves that the row really changes something; otherwise the unchanged snapshot of the dry
    // run would show nothing. Output to "-" is left out because it need not touch the folder.
    if (!arguments.contains(QStringLiteral("-")))
        QVERIFY(folder.snapshot() != before);
}

void TestConventions::changes_as_json_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("changes");

    QTest::newRow("set") << QStringList{"set", "%base.cfg", "banshee", "mass=1500", "-o", "%o.cfg"}
                         << 0
                         << QByteArray(
                                R"([{"id":"BANSHEE","field":"mass","old":"1400","new":"1500"}])");
    // 1400.0 equals the stored 1400 as a number, so it counts as no change although the text
    // differs.
    QTest::newRow("set with nothing to change")
        << QStringList{"set", "%base.cfg", "banshee", "mass=1400.0"} << 0 << QByteArray("[]");
    // The changes are compared as an array, so their order counts: QUAD from 400 to 401 first,
    // then SANCHEZ from 500 to 501.
    QTest::newRow("batch set")
        << QStringList{"set", "%base.cfg", "--category", "bikes", "mass+=1", "-o", "%o.cfg"} << 0
        << QByteArray(R"([{"id":"QUAD","field":"mass","old":"400","new":"401"},)"
                      R"({"id":"SANCHEZ","field":"mass","old":"500","new":"501"}])");
    QTest::newRow("import")
        << QStringList{"import", "csv", "%base.cfg", "%table.csv", "-o", "%o.cfg"} << 0
        << QByteArray(R"([{"id":"BANSHEE","field":"mass","old":"1400","new":"1450"}])");
    QTest::newRow("merge conflict")
        << QStringList{"merge", "%base.cfg", "%ours.cfg", "%theirs.cfg", "-o", "%o.cfg"} << 1
        << QByteArray(R"([{"kind":"conflict","id":"BANSHEE","what":"mass","base":"1400",)"
                      R"("ours":"1500","theirs":"1600","settled":false,)"
                      R"("text":"BANSHEE mass: base 1400, ours 1500, theirs 1600"}])");
    // Choosing a side brings the status down from 1 to 0, yet the conflict is still reported, now
    // with settled true.
    QTest::newRow("merge settled")
        << QStringList{"merge", "--theirs", "%base.cfg", "%ours.cfg", "%theirs.cfg", "-o", "%o.cfg"}
        << 0
        << QByteArray(R"([{"kind":"conflict","id":"BANSHEE","what":"mass","base":"1400",)"
                      R"("ours":"1500","theirs":"1600","settled":true,)"
                      R"("text":"BANSHEE mass: base 1400, ours 1500, theirs 1600"}])");
}

void TestConventions::changes_as_json()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, changes);
    const QJsonArray expected = QJsonDocument::fromJson(changes).array();
    // Malformed text in a row would parse to an empty array and pass for "no changes", so the
    // row's own JSON is checked first.
    QVERIFY(!QJsonDocument::fromJson(changes).isNull());

    // Both runs must report the same changes and status. Each has its own folder, so the real run
    // starts from unchanged files.
    for (const bool dry_run : {true, false}) {
        const Folder folder;
        QStringList given = arguments + QStringList{QStringLiteral("--json")};
        if (dry_run)
            given.append(QStringLiteral("--dry-run"));
        const Result result = folder.run(given);
        QCOMPARE(result.status, status);
        QVERIFY2(result.err.isEmpty(), result.err.constData());
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(result.out, &error).object();
        // The whole of standard output is parsed, so any extra line around the object would be a
        // parse error.
        QVERIFY2(error.error == QJsonParseError::NoError, result.out.constData());
        QCOMPARE(report.value(QLatin1String("changes")).toArray(), expected);
        QCOMPARE(report.value(QLatin1String("dry_run")).toBool(), dry_run);
        // A real run writes nothing when there is no change and no -o, as in the row with
        // mass=1400.0. For that row written is false in both runs; for the others it is false only
        // in the dry run.
        const bool unchanged = expected.isEmpty() && !arguments.contains(QStringLiteral("-o"));
        QCOMPARE(report.value(QLatin1String("written")).toBool(), !dry_run && !unchanged);
        // The file reported is the one being changed, not the -o target: ours.cfg for a merge,
        // base.cfg for the other commands.
        QCOMPARE(
            report.value(QLatin1String("file")).toString(),
            folder.path(arguments.front() == QLatin1String("merge") ? "ours.cfg" : "base.cfg"));
    }

    // The file and the JSON cannot share standard output.
    const Folder folder;
    QStringList both = arguments;
    // Puts "-" in place of the name after -o: in the set row -o is at 4, so element 5 is replaced.
    // Without -o, indexOf gives -1 and element 0 is overwritten instead, but the next condition
    // then skips the run.
    both.replace(both.indexOf(QStringLiteral("-o")) + 1, QStringLiteral("-"));
    if (both.contains(QStringLiteral("-o"))) {
        const Result refused = folder.run(both + QStringList{QStringLiteral("--json")});
        QCOMPARE(refused.status, 2);
        QVERIFY(refused.out.isEmpty());
    }
}

void TestConventions::check_several_files()
{
    const Folder folder;
    // The summary names a file in the system's form, FILE:LINE and JSON as given.
    const QString findings = folder.path("findings.cfg");
    const Result both = folder.run(
        {QStringLiteral("check"), QStringLiteral("%base.cfg"), QStringLiteral("%findings.cfg")});
    // One file with findings is enough for status 1, although the other file has none.
    QCOMPARE(both.status, 1);
    const QStringList lines = support::lines_of(both.out);
    // value(0) yields an empty string when there are no lines, so empty output fails the check
    // instead of reading past the list.
    QVERIFY2(lines.value(0).startsWith(QLatin1Char('"') +
                                       QDir::toNativeSeparators(folder.path("base.cfg"))),
             both.out.constData());
    // Each finding as FILE:LINE: message.
    QVERIFY2(lines.contains(findings + QStringLiteral(":10: not a vehicle line: 3 tokens, fewer "
                                                      "than 20: \"MESA 1 2\"")),
             both.out.constData());

    // A file that cannot be read is an error, and the others are still checked.
    const Result missing = folder.run(
        {QStringLiteral("check"), QStringLiteral("%none.cfg"), QStringLiteral("%findings.cfg")});
    // An error outranks findings: findings.cfg alone would give 1, but the unreadable file raises
    // the status to 2.
    QCOMPARE(missing.status, 2);
    QVERIFY2(missing.err.contains("none.cfg"), missing.err.constData());
    QVERIFY2(missing.out.contains((findings + QStringLiteral(":10: ")).toUtf8()),
             missing.out.constData());

    // With --json, one object per file, one after another.
    const Result json = folder.run({QStringLiteral("check"), QStringLiteral("--json"),
                                    QStringLiteral("%base.cfg"), QStringLiteral("%findings.cfg")});
    QCOMPARE(json.status, 1);
    // A closing brace at the start of a line, directly followed by an opening one, marks the
    // border between two top-level objects; nested braces are indented and do not match.
    const QByteArray between = support::platform_lines("\n}\n{");
    const qsizetype second = json.out.indexOf(between);
    QVERIFY2(second > 0, json.out.constData());
    // Index of the second object's opening brace, the last byte of the separator. With plain
    // newlines the separator has 4 bytes, so the brace is at second + 3; counting from its size
    // also works with longer line endings.
    const qsizetype next_at = second + between.size() - 1;
    const QJsonObject first = QJsonDocument::fromJson(json.out.left(next_at)).object();
    const QJsonObject next = QJsonDocument::fromJson(json.out.mid(next_at)).object();
    QCOMPARE(first.value(QLatin1String("file")).toString(), folder.path("base.cfg"));
    QCOMPARE(next.value(QLatin1String("file")).toString(), findings);
    QCOMPARE(next.value(QLatin1String("finding_count")).toInt(), 1);
}

void TestConventions::export_without_output_writes_standard_output()
{
    const Folder folder;
    for (const QString &format :
         {QStringLiteral("cfg"), QStringLiteral("json"), QStringLiteral("csv")}) {
        // Leaving out the output name must mean the same as giving "-", so the two runs are
        // compared byte for byte in each format.
        const Result named = folder.run(
            {QStringLiteral("export"), format, QStringLiteral("%base.cfg"), QStringLiteral("-")});
        const Result unnamed =
            folder.run({QStringLiteral("export"), format, QStringLiteral("%base.cfg")});
        QCOMPARE(unnamed.status, 0);
        QVERIFY(!unnamed.out.isEmpty());
        QCOMPARE(unnamed.out, named.out);
    }
    // An unknown format must fail with status 2 and leave standard output empty, so that a pipe
    // receives no partial data.
    const Result pdf =
        folder.run({QStringLiteral("export"), QStringLiteral("pdf"), QStringLiteral("%base.cfg")});
    QCOMPARE(pdf.status, 2);
    QVERIFY(pdf.out.isEmpty());
}

// The guiless form creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConventions)
#include "test_conventions.moc"
