// handling-tool, run as installed, on small files: output, exit status and files written.

#include "export/pdf_export.h"
#include "export/text_exports.h"
#include "handling/handling_parser.h"
#include "support/files.h"
#include "support/lines.h"
#include "support/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using support::entries;
using support::lines_of;
using support::read_bytes;
using support::run_process;
using support::write_bytes;
using Result = support::Run;

// Starts the installed tool with the given arguments, in directory when one is named. child_setup
// is handed on with the run options to prepare the child process, such as a file-size limit in
// set_write_failures; the empty default means no preparation. Tests that need their own
// environment, standard input or redirected output fill in RunOptions themselves and call
// run_process.
Result run_tool(const QStringList &arguments, const QString &directory = QString(),
                const std::function<void()> &child_setup = {})
{
    support::RunOptions options;
    options.directory = directory;
    options.child_setup = child_setup;
    return run_process(QStringLiteral(HANDLING_TOOL), arguments, options);
}

// Gives the path of the shared data file itself, not of a copy. Use it just for runs that read
// their input; a run that may write to its input takes copy_fixture, or later tests would start
// from changed data.
QString fixture(const QString &name)
{
    return QStringLiteral(CLI_DATA_DIR "/") + name;
}

// A copy of a fixture in dir, so that the test can see whether the tool changed it.
QString copy_fixture(const QTemporaryDir &dir, const QString &name)
{
    // The copy keeps the fixture's name, so tests can look for "clean.cfg" in messages and for
    // "clean.cfg.bak" beside it.
    return support::copy_file(fixture(name), dir.filePath(name));
}

// An error is one line on standard error: the program's name and a sentence.
void verify_error_sentence(const Result &result, const QString &mention)
{
    // Exit status 2 stands for an error, apart from 0 for success and 1 for a run that worked but
    // found something: findings in check, differences in diff. A failed check in this helper
    // returns from the helper alone; Qt Test marks the test as failed, but the calling test
    // function goes on with its next line.
    QCOMPARE(result.status, 2);
    QVERIFY2(result.out.isEmpty(), result.out.constData());
    const QStringList lines = lines_of(result.err);
    QVERIFY2(!lines.isEmpty(), "nothing on standard error");
    // The last line must be the error sentence. Lines before it are allowed, so a warning printed
    // earlier does not fail the check.
    const QString &error = lines.back();
    QVERIFY2(error.startsWith(QLatin1String("handling-tool: ")), qPrintable(error));
    // Text quoted from a file or the command line shows its unprintable characters as escapes.
    for (const QChar c : error)
        QVERIFY2(
            c.isPrint(),
            qPrintable(QStringLiteral("unprintable U+%1 in: ").arg(c.unicode(), 4, 16) + error));
    QVERIFY2(error.endsWith(QLatin1Char('.')), qPrintable(error));
    // The text looked for must stand in the error sentence itself. A caller that accepts it
    // anywhere on standard error, as export_pdf_without_its_module does for the reason of the
    // failure, searches result.err on its own.
    QVERIFY2(error.contains(mention), qPrintable(error + QStringLiteral(" lacks ") + mention));
}

// Parses a report that is expected to be one JSON object. Text that does not parse gives an empty
// object and a warning with the parser's reason. The caller goes on and fails at its own
// comparisons, where a missing number reads as 0 and a missing text as empty, so look for the
// warning first.
QJsonObject json_object(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

// The vehicle line that the value tests change one token of (drive type at token 15).
const QStringList VEHICLE_TOKENS =
    QStringLiteral("BANSHEE 1400 3000 2 0 0 -0.2 70 0.75 0.85 0.5 5 200 36 5 R P 11.1 0.52 0 35 "
                   "1.2 0.1 0 0.35 -0.15 0.5 0 "
                   "0.3 0.52 42000 2209 0 1 1 2")
        .split(QLatin1Char(' '));

// Gives the index in VEHICLE_TOKENS of a field that check_editor_rewrites changes: maxVelocity is
// 12, where the template holds 200, and monetaryValue is 30, where it holds 42000. The numbers
// hold for a line whose drive type is token 15; with another place of the drive type some fields
// move, as set_shared_token shows. A field that is not listed gives -1, which is no valid index,
// so a data row for a new field needs an entry here.
int position_in_template(const QString &field)
{
    static const QHash<QString, int> positions = {
        {QStringLiteral("mass"), 1},
        {QStringLiteral("dragMult"), 3},
        {QStringLiteral("percentSubmerged"), 7},
        {QStringLiteral("tractionLoss"), 9},
        {QStringLiteral("numGears"), 11},
        {QStringLiteral("maxVelocity"), 12},
        {QStringLiteral("monetaryValue"), 30},
    };
    return positions.value(field, -1);
}

// Both programs must be found on the PATH, since the PDF test counts pages with one and reads text
// with the other. findExecutable returns an empty string for a program it does not find.
bool have_pdf_tools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

QByteArray pdf_text(const QString &path)
{
    // The "-" makes pdftotext write to standard output instead of a file beside the PDF, and
    // -layout keeps the columns of the page, so that two listings are compared with their
    // arrangement and not just their words.
    return run_process(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), path, QStringLiteral("-")})
        .out;
}

QByteArray pdf_pages(const QString &path)
{
    const QByteArray info = run_process(QStringLiteral("pdfinfo"), {path}).out;
    // pdfinfo prints a list of properties, and the number is taken from its "Pages:" entry.
    // Without a match the result is an empty array, which differs from any page count a test
    // expects.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

// Runs the child process without a file-size allowance worth the name: every write
// beyond a few bytes fails as on a full disk (the signal that would end it is ignored).
#ifdef Q_OS_UNIX
void small_file_size_limit()
{
    // An ignored signal stays ignored across exec, so the setting made before the tool starts
    // still holds inside it. A write past the limit then returns an error that the tool can
    // report, where the default action of SIGXFSZ would kill it.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    // The limit is 64 bytes per file, less than one vehicle line of clean.cfg, so neither the
    // backup nor the output fits. It concerns regular files, not pipes, so the error sentence
    // still reaches a test that reads standard error through a pipe. Lowering rlim_max as well
    // keeps an ordinary process from raising the limit again. The function must run in the child,
    // because the limit would otherwise bind the test program too.
    limit.rlim_cur = 64;
    limit.rlim_max = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
}
#endif

} // namespace

// The tests run the tool as a separate process and compare its output, exit status and files with
// fixed texts or with what the library's own parser and writers give. Qt Test calls initTestCase
// first and then the slots in the order they are declared. A slot X_data fills a table, and X runs
// once for each of its rows, fetching the columns by name with QFETCH, so column names and types
// must agree between the two.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void export_matches_writers_data();
    void export_matches_writers();
    void export_txt_matches_report();
    void export_pdf_matches_writer_without_display();
    void export_pdf_without_its_module_data();
    void export_pdf_without_its_module();

    void check_clean_file();
    void check_reports_each_finding_data();
    void check_reports_each_finding();
    void check_json_holds_the_same_facts();
    void check_editor_rewrites_data();
    void check_editor_rewrites();
    void check_file_without_vehicles_data();
    void check_file_without_vehicles();

    void diff_of_file_with_itself();
    void diff_against_edited_copy();
    void diff_ignores_order_and_blanks();
    void diff_json();

    void set_then_get();
    void get_reads_as_the_whole_file_data();
    void get_reads_as_the_whole_file();
    void set_output_elsewhere();
    void set_shared_token();
    void set_keeps_lines_not_read_as_vehicles();
    void set_write_failures_data();
    void set_write_failures();
    void failures_as_ordinary_user();

    void errors_data();
    void errors();
    void help_and_version_data();
    void help_and_version();
    void output_is_utf8();
    void standard_input_data();
    void standard_input();
    void lost_standard_output_data();
    void lost_standard_output();

private:
    // Scratch folder shared by the tests and removed when the test object is destroyed. Each test
    // that uses it writes its files there anew before reading them, so that no test leans on
    // another having run; edited.cfg, for one, is written by two of the diff tests. A test that
    // checks for backups or lists a folder makes a QTemporaryDir of its own instead, where
    // leftovers cannot disturb the result.
    QTemporaryDir dir_;
};

void TestCli::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the other tests, so a missing tool is
    // told once here and not as a failure of each test that starts it.
    QVERIFY2(QFileInfo(QStringLiteral(HANDLING_TOOL)).isExecutable(),
             "the installed handling-tool is missing");
    QVERIFY(dir_.isValid());
}

// ---- export ----

void TestCli::export_matches_writers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("input");

    // Two inputs times three formats give six rows, and the two rows below add other spellings of
    // a format name. findings.cfg is included because reading it stops at a broken vehicle line,
    // which must bring a warning without changing the exported text.
    for (const char *input : {"clean.cfg", "findings.cfg"}) {
        for (const char *format : {"cfg", "json", "html"})
            QTest::addRow("%s %s", format, input)
                << QString::fromLatin1(format) << QString::fromLatin1(input);
    }
    QTest::newRow("format in upper case") << QStringLiteral("JSON") << QStringLiteral("clean.cfg");
    QTest::newRow("format in mixed case") << QStringLiteral("Cfg") << QStringLiteral("clean.cfg");
}

void TestCli::export_matches_writers()
{
    QFETCH(QString, format);
    QFETCH(QString, input);
    QTemporaryDir dir;
    const QString source = copy_fixture(dir, input);
    const QByteArray source_bytes = read_bytes(source);

    // The expected bytes come from the library: the same file is parsed and written here with the
    // writer of the format. The test thus holds the tool to the library's output and does not
    // check that output for itself.
    const HandlingDocument document = HandlingParser::parse_file(source);
    const QString expected_path = dir.filePath(QStringLiteral("expected"));
    const QString lower = format.toLower();
    // The choice is made on the lower-case name, so "JSON" and "Cfg" reach the right writer. HTML
    // is the last branch without a test of its own: a format added to the data table needs a
    // branch here, or its output would be compared with HTML.
    const Outcome written =
        lower == QLatin1String("cfg")    ? HandlingParser::save_file(expected_path, document)
        : lower == QLatin1String("json") ? text_exports::export_json(document, expected_path)
                                         : text_exports::export_html(document, expected_path);
    QVERIFY2(written.succeeded(), qPrintable(written.error()));
    const QByteArray expected = read_bytes(expected_path);

    const QString output = dir.filePath(QStringLiteral("out.") + lower);
    const Result to_file = run_tool({QStringLiteral("export"), format, source, output});
    QCOMPARE(to_file.status, 0);
    // Exporting to a file leaves standard output empty, so that a script can tell the two uses
    // apart: with "-" the same bytes arrive there and nothing else.
    QVERIFY(to_file.out.isEmpty());
    QCOMPARE(read_bytes(output), expected);

    const Result to_stdout =
        run_tool({QStringLiteral("export"), format, source, QStringLiteral("-")});
    QCOMPARE(to_stdout.status, 0);
    QCOMPARE(to_stdout.out, expected);

    // The reader's stop is told on standard error, never mixed into the export.
    QCOMPARE(to_stdout.err.contains("warning: "), input == QLatin1String("findings.cfg"));
    QCOMPARE(read_bytes(source), source_bytes);
    // The input "clean.cfg" is cut at its first dot and gives "clean.cfg.bak". An export reads its
    // input without rewriting it, so no backup may appear, not even for the cfg format.
    QVERIFY(!QFileInfo::exists(
        dir.filePath(input.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".cfg.bak"))));
}

void TestCli::export_txt_matches_report()
{
    const QString source = fixture(QStringLiteral("clean.cfg"));
    const QString output = dir_.filePath(QStringLiteral("report.txt"));
    const Result result =
        run_tool({QStringLiteral("export"), QStringLiteral("TXT"), source, output});
    QCOMPARE(result.status, 0);
    const Result to_stdout =
        run_tool({QStringLiteral("export"), QStringLiteral("txt"), source, QStringLiteral("-")});
    QCOMPARE(to_stdout.status, 0);

    // Everything but the time of the export is the writer's own text.
    const QRegularExpression date_line(QStringLiteral(
        "^ VELMORIA HANDLING REPORT - (\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d)$"));
    // Any fixed time would do. It shapes just the line with the date, and the loop below puts this
    // expected line in place of the real one after checking its form.
    const QDateTime fixed(QDate(2024, 3, 9), QTime(14, 5));
    const QStringList expected =
        text_exports::txt_report_text(HandlingParser::parse_file(source), fixed)
            .split(QLatin1Char('\n'));
    // The file and standard output go through the same checks. The two exports may fall into
    // different minutes, so they are not compared with each other but each with the expected text.
    for (const QByteArray &bytes : {read_bytes(output), to_stdout.out}) {
        // The report has no line break after its last line. This is checked on the bytes, since
        // the comparison of split lines below might not show it.
        QVERIFY(!bytes.endsWith('\n'));
        QStringList lines = lines_of(bytes);
        // The sizes are compared before lines[1] is used, so that a report cut short fails here
        // instead of reading past the end of the list.
        QCOMPARE(lines.size(), expected.size());
        QVERIFY2(date_line.match(lines[1]).hasMatch(), qPrintable(lines[1]));
        lines[1] = expected[1];
        QCOMPARE(lines, expected);
    }
}

void TestCli::export_pdf_matches_writer_without_display()
{
    if (!have_pdf_tools())
        QSKIP("poppler's pdftotext and pdfinfo are not installed");
    const QString source = fixture(QStringLiteral("clean.cfg"));
    const QString expected_path = dir_.filePath(QStringLiteral("expected.pdf"));
    const Outcome written =
        pdf_export::export_pdf(HandlingParser::parse_file(source), expected_path);
    QVERIFY2(written.succeeded(), qPrintable(written.error()));

    // No display and a platform that would need one: the tool must not depend on either.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The environment starts as a copy of the real one, so that the tool still finds its libraries
    // and fonts. Just the two display variables are taken out, and the platform is forced to one
    // that cannot start without a display.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString output = dir_.filePath(QStringLiteral("listing.pdf"));
    support::RunOptions options;
    options.environment = environment;
    const Result result =
        run_process(QStringLiteral(HANDLING_TOOL),
                    {QStringLiteral("export"), QStringLiteral("Pdf"), source, output}, options);
    QCOMPARE(result.status, 0);
    // An exit status of 0 is not enough: a complaint from Qt about the platform would show on
    // standard error even if the file were written.
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QCOMPARE(pdf_pages(output), QByteArray("1"));
    // The extracted text is compared and not the bytes, because a PDF can carry the time of its
    // making, which differs between two exports of the same data.
    QCOMPARE(pdf_text(output), pdf_text(expected_path));
    // Two empty texts would also be equal, for instance if pdftotext failed on both files. Finding
    // a vehicle of the fixture shows that there was text to compare.
    QVERIFY(pdf_text(output).contains("INFERNUS"));
}

// The PDF writer is a module that the tool loads from its own folder or its installed
// library folder. A copy of the tool elsewhere, without the module or with a broken one,
// still does everything else, and the PDF export fails naming the module's file.
void TestCli::export_pdf_without_its_module_data()
{
    QTest::addColumn<QByteArray>("module"); // what stands beside the copy; null: nothing
    QTest::addColumn<QString>("mention");

    QTest::newRow("missing") << QByteArray() << QStringLiteral("is missing");
    QTest::newRow("not a library")
        << QByteArray("not a library\n") << QStringLiteral("cannot be loaded");
}

void TestCli::export_pdf_without_its_module()
{
#ifndef Q_OS_UNIX
    QSKIP("a copy of the tool elsewhere needs Qt's libraries beside it");
#endif
    // Null and empty must stay apart in this column: the test asks isNull, so a null array puts no
    // file beside the tool, while an empty but non-null one would create an empty file.
    QFETCH(QByteArray, module);
    QFETCH(QString, mention);
    // A folder of its own, so that nothing lies beside the copied tool but what this test puts
    // there. A module found next to the copy would make the export succeed.
    const QTemporaryDir lone;
    QVERIFY(lone.isValid());
    const QString tool = support::copy_file(QStringLiteral(HANDLING_TOOL),
                                            lone.filePath(QStringLiteral("handling-tool")));
    // Adds the right to execute for the owner and keeps the other permissions, so that the copy
    // can be started whatever mode it was created with.
    QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner));
    const QString module_path = lone.filePath(QStringLiteral(HANDLING_PDF_MODULE));
    if (!module.isNull())
        QVERIFY(write_bytes(module_path, module));
    const QString source = fixture(QStringLiteral("clean.cfg"));

    const QString pdf = lone.filePath(QStringLiteral("listing.pdf"));
    const Result failed =
        run_process(tool, {QStringLiteral("export"), QStringLiteral("pdf"), source, pdf});
    // The module's file name must be in the error sentence in both rows. The reason, "is missing"
    // or "cannot be loaded", may stand anywhere on standard error.
    verify_error_sentence(failed, QStringLiteral(HANDLING_PDF_MODULE));
    QVERIFY2(failed.err.contains(mention.toUtf8()), failed.err.constData());
    // When a file is there but cannot be loaded, its whole path must be told too, in the system's
    // own form, so that the user can see which file was tried.
    if (!module.isNull())
        QVERIFY2(failed.err.contains(QDir::toNativeSeparators(module_path).toUtf8()),
                 failed.err.constData());
    QVERIFY(!QFileInfo::exists(pdf));

    // The same copy must still export JSON. This shows that the module is needed for the PDF
    // alone, and that the failure above did not come from a copy that cannot run at all.
    const QString json = lone.filePath(QStringLiteral("fleet.json"));
    const Result exported =
        run_process(tool, {QStringLiteral("export"), QStringLiteral("json"), source, json});
    QCOMPARE(exported.status, 0);
    QVERIFY2(exported.err.isEmpty(), exported.err.constData());
    QCOMPARE(read_bytes(json),
             text_exports::json_text(HandlingParser::parse_file(source)).toUtf8());
}

// ---- check ----

void TestCli::check_clean_file()
{
    const QString source = fixture(QStringLiteral("clean.cfg"));
    const Result result = run_tool({QStringLiteral("check"), source});
    QCOMPARE(result.status, 0);
    QVERIFY(result.err.isEmpty());
    const QStringList lines = lines_of(result.out);
    // The report has three parts: the count of lines, the count of values that would only change
    // their form, and the verdict. The counts add up, 3 vehicle lines, 3 comment lines, 1 blank
    // line and 0 others making 7.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].endsWith(
                 QLatin1String(": 7 lines: 3 vehicle lines (3 vehicle records), 3 comment lines, "
                               "1 blank line, 0 other lines")),
             qPrintable(lines[0]));
    // MESA's mass 1300.0 only changes its form: counted, not a finding.
    QVERIFY2(lines[1].startsWith(QLatin1String("1 value is written in another form")),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("no findings"));

    const Result strict = run_tool({QStringLiteral("check"), QStringLiteral("--strict"), source});
    QCOMPARE(strict.status, 1);
    const QStringList strict_lines = lines_of(strict.out);
    QVERIFY(strict_lines.contains(
        source +
        QStringLiteral(":7: MESA mass \"1300.0\": other form of the same number; editing this "
                       "value in the editor writes \"1300\"")));
    QCOMPARE(strict_lines.back(), QStringLiteral("1 finding"));
}

void TestCli::check_reports_each_finding_data()
{
    // Each row names a line of findings.cfg, counted from 1, and a part of the message expected
    // for it. The rows depend on the exact layout of that file, so a line inserted there shifts
    // the numbers here and in check_json_holds_the_same_facts.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");

    QTest::newRow("fewer than 20 tokens")
        << 2 << QStringLiteral("not a vehicle line: 7 tokens, fewer than 20");
    QTest::newRow("short line naming a vehicle, which Save keeps")
        << 3 << QStringLiteral("3 tokens, fewer than 20: \"MESA 1 2\"");
    QTest::newRow("no drive-type pair")
        << 4
        << QStringLiteral("not a vehicle line: no drive-type pair (F, R or 4 followed by P, D or "
                          "E) starting at "
                          "tokens 10 to 23");
    QTest::newRow("out of range") << 6
                                  << QStringLiteral(
                                         "BANSHEE mass \"12000000\": out of range; editing this "
                                         "value in the editor writes \"9999999\"");
    QTest::newRow("more than two decimals")
        << 6
        << QStringLiteral("BANSHEE dragMult \"0.775\": more than two decimals; editing this value "
                          "in the editor writes \"0.78\"");
    QTest::newRow("fraction in an integer field")
        << 6
        << QStringLiteral("BANSHEE numGears \"5.9\": fraction in an integer field; editing this "
                          "value in the editor writes \"5\"");
    QTest::newRow("comma") << 6
                           << QStringLiteral("BANSHEE tractionLoss \"0,8\": decimal comma; editing "
                                             "this value in the editor writes \"0.8\"");
    QTest::newRow("not a number") << 6
                                  << QStringLiteral(
                                         "BANSHEE monetaryValue \"abc\": not a number; editing "
                                         "this value in the editor writes \"0\"");
    QTest::newRow("no optional block: those fields disabled")
        << 7
        << QStringLiteral(
               "CHEETAH: the line ends after steeringLock, without suspForce to monetaryValue: the "
               "editor shows suspForce to monetaryValue without a value and takes no edit of them");
    // The two ranges differ on purpose: the line lacks its values from suspHighSpd on, but the
    // editor refuses edits from suspUpper on. The seven unsaved_fields in the JSON test are that
    // second range.
    QTest::newRow("block ends at suspDamp: the rest disabled")
        << 8
        << QStringLiteral(
               "PATRIOT: the line ends after suspDamp, without suspHighSpd to monetaryValue: the "
               "editor shows suspUpper to monetaryValue without a value and takes no edit of them");
    // The finding is placed on the later line, 9, because that is where the identifier is met a
    // second time and where the record then comes from.
    QTest::newRow("identifier met twice")
        << 9
        << QStringLiteral("MESA is on lines 5 and 9: the record comes from line 9, and Save "
                          "rewrites that line alone");
    QTest::newRow("line that ends the reading")
        << 10
        << QStringLiteral(
               "STUB: a vehicle line without a steering lock value (its drive type is token 15, so "
               "the "
               "steering lock would be token 20, but the line has 20 tokens): the reader makes no "
               "vehicle from this line or any later one; 2 later vehicle lines were not read "
               "(lines "
               "11 and 12)");
}

void TestCli::check_reports_each_finding()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    const QString source = fixture(QStringLiteral("findings.cfg"));
    const Result result = run_tool({QStringLiteral("check"), source});
    QCOMPARE(result.status, 1);
    // FILE:LINE: message, as compilers write it.
    const QString expected = QStringLiteral("%1:%2: ").arg(source).arg(line);
    bool found = false;
    for (const QString &output_line : lines_of(result.out))
        found = found || (output_line.startsWith(expected) && output_line.contains(text));
    QVERIFY2(found, qPrintable(QString::fromUtf8(result.out)));
}

void TestCli::check_json_holds_the_same_facts()
{
    const QString source = fixture(QStringLiteral("findings.cfg"));
    const Result result = run_tool({QStringLiteral("check"), QStringLiteral("--json"), source});
    QCOMPARE(result.status, 1);
    const QJsonObject report = json_object(result.out);
    QCOMPARE(report.value(QLatin1String("lines")).toInt(), 12);
    QCOMPARE(report.value(QLatin1String("vehicle_lines")).toInt(), 5);
    QCOMPARE(report.value(QLatin1String("records")).toInt(), 4);
    QCOMPARE(report.value(QLatin1String("comment_lines")).toInt(), 1);
    QCOMPARE(report.value(QLatin1String("other_lines")).toInt(), 3);
    QCOMPARE(report.value(QLatin1String("stopped_at_line")).toInt(), 10);

    QStringList kinds;
    for (const QJsonValue &finding : report.value(QLatin1String("findings")).toArray()) {
        const QJsonObject object = finding.toObject();
        kinds.append(QStringLiteral("%1 %2")
                         .arg(object.value(QLatin1String("line")).toInt())
                         .arg(object.value(QLatin1String("kind")).toString()));
    }
    // Findings come in the order of the lines: 3 other lines, 5 values, 2 short blocks, 1
    // duplicate and 1 stop make 12. The checks below pick findings by their index in this list, 8
    // for CHEETAH, 9 for PATRIOT and 10 for the duplicate, so a change to the fixture must be
    // carried over to them.
    QCOMPARE(kinds,
             QStringList({"2 other_line", "3 other_line", "4 other_line", "6 value", "6 value",
                          "6 value", "6 value", "6 value", "7 short_optional_block",
                          "8 short_optional_block", "9 duplicate", "10 stop"}));
    QCOMPARE(report.value(QLatin1String("finding_count")).toInt(), 12);
    // The text report must end with the same count as the JSON one, which keeps the two forms of
    // output from drifting apart.
    QCOMPARE(lines_of(run_tool({QStringLiteral("check"), source}).out).back(),
             QStringLiteral("12 findings"));

    const QJsonArray findings = report.value(QLatin1String("findings")).toArray();
    const QJsonObject stop = findings.last().toObject();
    QCOMPARE(stop.value(QLatin1String("unread_vehicle_lines")).toArray(), QJsonArray({11, 12}));
    const QJsonObject duplicate = findings.at(10).toObject();
    QCOMPARE(duplicate.value(QLatin1String("lines")).toArray(), QJsonArray({5, 9}));
    const QJsonObject cheetah = findings.at(8).toObject();
    QCOMPARE(cheetah.value(QLatin1String("after_edit")).toString(),
             QStringLiteral("fields_disabled"));
    const QJsonObject patriot = findings.at(9).toObject();
    QCOMPARE(patriot.value(QLatin1String("after_edit")).toString(),
             QStringLiteral("fields_disabled"));
    // Seven fields: suspUpper, suspLower, suspBias, suspAntiDive, seatOffset, collisionMult and
    // monetaryValue. suspHighSpd is missing from the line as well but is not among them.
    QCOMPARE(patriot.value(QLatin1String("unsaved_fields")).toArray().size(), 7);

    // The one value that only changes its form is listed apart, and counts with --strict.
    const QJsonArray form_only = report.value(QLatin1String("form_only")).toArray();
    QCOMPARE(form_only.size(), 1);
    QCOMPARE(form_only.first().toObject().value(QLatin1String("field")).toString(),
             QStringLiteral("turnMass"));
    const QJsonObject strict =
        json_object(run_tool({QStringLiteral("check"), QStringLiteral("--json"),
                              QStringLiteral("--strict"), source})
                        .out);
    // The 12 findings from above and the one value in form_only, turnMass, make 13 with --strict.
    QCOMPARE(strict.value(QLatin1String("finding_count")).toInt(), 13);
}

void TestCli::check_editor_rewrites_data()
{
    // Each row stores one text in one field and tells which kind of change check must report and
    // what the editor would write. "none" stands for a text already in the editor's form, which
    // must give no finding even with --strict.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("written");

    QTest::newRow("editor form") << QString("mass") << QString("1400") << QString("none")
                                 << QString("1400");
    QTest::newRow("two decimals") << QString("dragMult") << QString("0.14") << QString("none")
                                  << QString("0.14");
    QTest::newRow("trailing .0") << QString("mass") << QString("850.0") << QString("form_only")
                                 << QString("850");
    QTest::newRow("exponent") << QString("mass") << QString("1e3") << QString("form_only")
                              << QString("1000");
    // The sign is dropped together with the point: the result is "0" and not "-0".
    QTest::newRow("negative zero")
        << QString("mass") << QString("-0.0") << QString("form_only") << QString("0");
    QTest::newRow("plus sign") << QString("maxVelocity") << QString("+200") << QString("form_only")
                               << QString("200");
    QTest::newRow("no leading digit")
        << QString("dragMult") << QString(".5") << QString("form_only") << QString("0.5");
    QTest::newRow("whole integer with point")
        << QString("numGears") << QString("5.0") << QString("form_only") << QString("5");
    QTest::newRow("three decimals") << QString("dragMult") << QString("0.775")
                                    << QString("more_than_two_decimals") << QString("0.78");
    // 0.125 is exact in binary, so this is a true half. Rounding away from zero gives 0.13, where
    // rounding to the even digit would give 0.12.
    QTest::newRow("exact half rounds away from zero")
        << QString("dragMult") << QString("0.125") << QString("more_than_two_decimals")
        << QString("0.13");
    QTest::newRow("comma") << QString("tractionLoss") << QString("0,8") << QString("comma")
                           << QString("0.8");
    // Two reasons apply here, and just the comma is reported. The value is still rounded, so
    // "0,775" becomes "0.78" and not "0.775".
    QTest::newRow("comma and three decimals")
        << QString("tractionLoss") << QString("0,775") << QString("comma") << QString("0.78");
    QTest::newRow("fraction") << QString("numGears") << QString("5.9")
                              << QString("fraction_in_integer_field") << QString("5");
    // Cutting toward zero gives -5; rounding down would give -6. The positive row above cannot
    // tell the two apart, since both turn 5.9 into 5.
    QTest::newRow("negative fraction cut toward zero")
        << QString("percentSubmerged") << QString("-5.9") << QString("fraction_in_integer_field")
        << QString("-5");
    QTest::newRow("letters") << QString("monetaryValue") << QString("abc")
                             << QString("not_a_number") << QString("0");
    // Common number parsers, Qt's among them, accept "inf" and "nan". These two rows make sure
    // that check calls them no numbers and expects 0 for them.
    QTest::newRow("infinity") << QString("mass") << QString("inf") << QString("not_a_number")
                              << QString("0");
    QTest::newRow("nan") << QString("mass") << QString("nan") << QString("not_a_number")
                         << QString("0");
    QTest::newRow("two points") << QString("mass") << QString("1.2.3") << QString("not_a_number")
                                << QString("0");
    QTest::newRow("above the range")
        << QString("mass") << QString("12000000") << QString("out_of_range") << QString("9999999");
    QTest::newRow("below the range") << QString("mass") << QString("-12000000")
                                     << QString("out_of_range") << QString("-9999999");
    QTest::newRow("integer above the range") << QString("monetaryValue") << QString("12000000")
                                             << QString("out_of_range") << QString("9999999");
    // 3000000000 does not fit a signed 32-bit integer, whose largest value is 2147483647. It
    // becomes 0 and not the limit 9999999, unlike 12000000 in the row above, which fits and is
    // held at the limit. The reported kind is out_of_range for both.
    QTest::newRow("integer beyond 32 bits") << QString("monetaryValue") << QString("3000000000")
                                            << QString("out_of_range") << QString("0");
}

void TestCli::check_editor_rewrites()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, change);
    QFETCH(QString, written);

    // The file is one vehicle line without a line break, the template with a single token
    // exchanged. The test expects exactly one finding with --strict, so each other value of
    // VEHICLE_TOKENS must already be in the form that the editor writes.
    QStringList tokens = VEHICLE_TOKENS;
    tokens[position_in_template(field)] = stored;
    const QString path = dir_.filePath(QStringLiteral("one.cfg"));
    QVERIFY(write_bytes(path, tokens.join(QLatin1Char(' ')).toLatin1()));

    const Result result = run_tool(
        {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--strict"), path});
    const QJsonArray findings = json_object(result.out).value(QLatin1String("findings")).toArray();
    // A row with "none" has no finding whose details could be compared, so the test ends here
    // after checking status 0 and the empty list.
    if (change == QLatin1String("none")) {
        QCOMPARE(result.status, 0);
        QCOMPARE(findings.size(), 0);
        return;
    }
    QCOMPARE(result.status, 1);
    QCOMPARE(findings.size(), 1);
    const QJsonObject finding = findings.first().toObject();
    QCOMPARE(finding.value(QLatin1String("field")).toString(), field);
    QCOMPARE(finding.value(QLatin1String("text")).toString(), stored);
    QCOMPARE(finding.value(QLatin1String("change")).toString(), change);
    QCOMPARE(finding.value(QLatin1String("editor_text")).toString(), written);
    QCOMPARE(finding.value(QLatin1String("line")).toInt(), 1);
}

void TestCli::check_file_without_vehicles_data()
{
    QTest::addColumn<QByteArray>("content");
    // The second text has three line breaks and counts as 3 lines: the break at the end closes the
    // last line and does not begin a fourth. The empty file has 0 lines, not one empty line.
    QTest::addColumn<int>("lines");
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("comments only") << QByteArray("; nothing\n\n% boats\n") << 3;
}

void TestCli::check_file_without_vehicles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, lines);
    const QString path = dir_.filePath(QStringLiteral("none.cfg"));
    QVERIFY(write_bytes(path, content));
    const Result result = run_tool({QStringLiteral("check"), QStringLiteral("--json"), path});
    // The editor's Game Path calls such a file empty or corrupt: worth a finding.
    QCOMPARE(result.status, 1);
    const QJsonObject report = json_object(result.out);
    QCOMPARE(report.value(QLatin1String("lines")).toInt(), lines);
    QCOMPARE(report.value(QLatin1String("findings"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QLatin1String("kind"))
                 .toString(),
             QStringLiteral("no_records"));
}

// ---- diff ----

void TestCli::diff_of_file_with_itself()
{
    // findings.cfg is used because of its flaws: the repeated identifier, the short lines and the
    // stop must come out the same on both sides and not show up as differences.
    const QString source = fixture(QStringLiteral("findings.cfg"));
    const Result result = run_tool({QStringLiteral("diff"), source, source});
    QCOMPARE(result.status, 0);
    QVERIFY(result.out.isEmpty());
    const Result json =
        run_tool({QStringLiteral("diff"), QStringLiteral("--json"), source, source});
    QCOMPARE(json.status, 0);
    QVERIFY(json_object(json.out).value(QLatin1String("identical")).toBool());
}

namespace {

// clean.cfg with BANSHEE removed, ZR350 added, MESA's identifier case, mass, an unnamed
// middle token and an unnamed tail token changed, INFERNUS cut after suspDamp.
QByteArray edited_copy()
{
    QByteArray text = read_bytes(fixture(QStringLiteral("clean.cfg")));
    const QList<QByteArray> lines = text.split('\n');
    QByteArrayList out;
    for (const QByteArray &line : lines) {
        // Leaving the line out makes BANSHEE the one removed vehicle of the comparison.
        if (line.startsWith("BANSHEE"))
            continue;
        // The replacement ends at token 22, suspDamp. The full line goes on to token 35, so 13
        // tokens are missing: the eight named fields from suspHighSpd to monetaryValue and five
        // tail tokens that have no name.
        if (line.startsWith("INFERNUS"))
            out.append("INFERNUS 1400 2725.3 1.5 0 0 -0.25 70 0.75 0.85 0.45 5 240 30 10 4 P 11.1 "
                       "0.51 0 30 1.2 0.19");
        else if (line.startsWith("MESA"))
            out.append("Mesa 1500 1800 2.5 0 0.1 -0.2 80 0.8 0.85 0.5 5 140 20 7 4 P 8.5 0.5 0 35 "
                       "1.6 0.13 0 0.3 -0.25 "
                       "0.5 0 0.3 0.2 22000 280021 0 1 1 0");
        else
            out.append(line);
    }
    // The added line ends with token 20, the steering lock, five places after the drive type at
    // token 15. That is the shortest form still read as a vehicle; one token less would end the
    // reading, as STUB does in findings.cfg.
    out.append("ZR350 1400 3000 2 0 0 -0.2 70 0.75 0.85 0.5 5 200 36 5 R P 11.1 0.52 0 35");
    return out.join('\n');
}

} // namespace

void TestCli::diff_against_edited_copy()
{
    const QString edited = dir_.filePath(QStringLiteral("edited.cfg"));
    QVERIFY(write_bytes(edited, edited_copy()));
    const Result result =
        run_tool({QStringLiteral("diff"), fixture(QStringLiteral("clean.cfg")), edited});
    QCOMPARE(result.status, 1);
    QVERIFY(result.err.isEmpty());
    // Removed and added vehicles come first, then the changes by vehicle and within it by token.
    // "Mesa" and "MESA" are the same vehicle, but the changed spelling is still listed, as token
    // 0. Tokens without a field name are shown by number, and values as the text in the file, so
    // the old mass is "1300.0" and not 1300.
    QCOMPARE(lines_of(result.out), QStringList({
                                       "removed: BANSHEE",
                                       "added: ZR350",
                                       "INFERNUS suspHighSpd: 0 -> (absent)",
                                       "INFERNUS suspUpper: 0.3 -> (absent)",
                                       "INFERNUS suspLower: -0.2 -> (absent)",
                                       "INFERNUS suspBias: 0.5 -> (absent)",
                                       "INFERNUS suspAntiDive: 0 -> (absent)",
                                       "INFERNUS seatOffset: 0.2 -> (absent)",
                                       "INFERNUS collisionMult: 0.72 -> (absent)",
                                       "INFERNUS monetaryValue: 95000 -> (absent)",
                                       "INFERNUS token 31: 40002004 -> (absent)",
                                       "INFERNUS token 32: 0 -> (absent)",
                                       "INFERNUS token 33: 1 -> (absent)",
                                       "INFERNUS token 34: 1 -> (absent)",
                                       "INFERNUS token 35: 1 -> (absent)",
                                       "MESA token 0: MESA -> Mesa",
                                       "MESA mass: 1300.0 -> 1500",
                                       "MESA token 5: 0 -> 0.1",
                                       "MESA token 31: 280020 -> 280021",
                                   }));
}

// A vehicle whose tokens stay the same is no difference, whatever the blanks between them
// or its place in the file; a changed one is found however alike the rest of its line
// is, and the changes are listed by identifier, not in the file's order.
void TestCli::diff_ignores_order_and_blanks()
{
    // Collects just the three vehicle lines. Prepending turns their order round, so MESA comes
    // first and BANSHEE last, and simplified() reduces each run of blanks to one space, so that
    // the replacements below find their text. The comments of clean.cfg are left out, which must
    // not count as a difference either.
    QByteArrayList vehicles;
    for (const QByteArray &line : read_bytes(fixture(QStringLiteral("clean.cfg"))).split('\n')) {
        if (line.startsWith("BANSHEE") || line.startsWith("INFERNUS") || line.startsWith("MESA"))
            vehicles.prepend(line.simplified());
    }
    QCOMPARE(vehicles.size(), 3);
    QVERIFY(vehicles[0].startsWith("MESA") && vehicles[2].startsWith("BANSHEE"));
    // Each line gets its own kind of change: one digit in MESA's mass, tabs alone in INFERNUS, and
    // in BANSHEE a new value together with odd blanks around it. Two differences are expected, and
    // INFERNUS must not appear.
    vehicles[0].replace("MESA 1300.0 ", "MESA 1300.5 ");
    vehicles[1].replace(' ', '\t');
    vehicles[2].replace(" 0.75 ", "   0.76\t");
    const QString edited = dir_.filePath(QStringLiteral("reordered.cfg"));
    QVERIFY(write_bytes(edited, vehicles.join('\n') + '\n'));
    const Result result =
        run_tool({QStringLiteral("diff"), fixture(QStringLiteral("clean.cfg")), edited});
    QCOMPARE(result.status, 1);
    QCOMPARE(lines_of(result.out),
             QStringList({"BANSHEE tractionMult: 0.75 -> 0.76", "MESA mass: 1300.0 -> 1300.5"}));

    // The same vehicles with other blanks alone: nothing differs.
    vehicles[0].replace("MESA 1300.5 ", "MESA 1300.0 ");
    // Puts the old value and its single spaces back first and doubles the spaces afterwards. In
    // the other order the text to be replaced would no longer be found, and the changed value
    // would stay in the file.
    vehicles[2].replace("   0.76\t", " 0.75 ");
    vehicles[2].replace(' ', "  ");
    QVERIFY(write_bytes(edited, vehicles.join('\n')));
    const Result same =
        run_tool({QStringLiteral("diff"), fixture(QStringLiteral("clean.cfg")), edited});
    QCOMPARE(same.status, 0);
    QVERIFY(same.out.isEmpty());
}

void TestCli::diff_json()
{
    const QString edited = dir_.filePath(QStringLiteral("edited.cfg"));
    QVERIFY(write_bytes(edited, edited_copy()));
    const Result result = run_tool({QStringLiteral("diff"), QStringLiteral("--json"),
                                    fixture(QStringLiteral("clean.cfg")), edited});
    QCOMPARE(result.status, 1);
    const QJsonObject report = json_object(result.out);
    QVERIFY(!report.value(QLatin1String("identical")).toBool());
    QCOMPARE(report.value(QLatin1String("removed")).toArray(), QJsonArray({"BANSHEE"}));
    QCOMPARE(report.value(QLatin1String("added")).toArray(), QJsonArray({"ZR350"}));
    const QJsonArray changed = report.value(QLatin1String("changed")).toArray();
    QCOMPARE(changed.size(), 2);
    // INFERNUS is at index 0 and MESA at 1. Within MESA, the changed spelling of the identifier is
    // difference 0, so the mass is number 1.
    const QJsonObject mesa = changed.at(1).toObject();
    QCOMPARE(mesa.value(QLatin1String("id")).toString(), QStringLiteral("MESA"));
    const QJsonObject mass = mesa.value(QLatin1String("differences")).toArray().at(1).toObject();
    QCOMPARE(mass.value(QLatin1String("name")).toString(), QStringLiteral("mass"));
    QCOMPARE(mass.value(QLatin1String("old")).toString(), QStringLiteral("1300.0"));
    QCOMPARE(mass.value(QLatin1String("new")).toString(), QStringLiteral("1500"));
    const QJsonObject absent =
        changed.at(0).toObject().value(QLatin1String("differences")).toArray().at(0).toObject();
    // The key must be there with the value null. A missing key would give an undefined value, for
    // which isNull() is false, so a reader of the report can rely on finding "new" even for a
    // token that is gone.
    QVERIFY(absent.value(QLatin1String("new")).isNull());
}

// ---- get and set ----

void TestCli::set_then_get()
{
    // A folder of its own, because the test compares the backup file and runs set twice on the
    // same path.
    QTemporaryDir dir;
    const QString path = copy_fixture(dir, QStringLiteral("clean.cfg"));
    const QByteArray before = read_bytes(path);

    // What Save would write after the same edit, made with the library itself.
    HandlingDocument document = HandlingParser::parse_file(path);
    document.cars.find(QStringLiteral("MESA"))->set(field_keys::mass, QStringLiteral("1500"));
    document.cars.find(QStringLiteral("MESA"))->set(field_keys::suspHighSpd, QStringLiteral("0.5"));
    const QString expected_path = dir.filePath(QStringLiteral("expected.cfg"));
    QVERIFY(HandlingParser::save_file(expected_path, document).succeeded());

    // The vehicle and the first field are given in another letter case than the file and the
    // library use. The report must still print "MESA" and "mass", and the written bytes must equal
    // those of the library's save above.
    const Result set = run_tool({QStringLiteral("set"), path, QStringLiteral("mesa"),
                                 QStringLiteral("MASS=1500"), QStringLiteral("suspHighSpd=0.5")});
    QCOMPARE(set.status, 0);
    QVERIFY2(set.err.isEmpty(), set.err.constData());
    QCOMPARE(lines_of(set.out),
             QStringList({"MESA mass: 1300.0 -> 1500", "MESA suspHighSpd: 0 -> 0.5"}));
    QCOMPARE(read_bytes(path), read_bytes(expected_path));
    QCOMPARE(read_bytes(dir.filePath(QStringLiteral("clean.cfg.bak"))), before);

    const Result get =
        run_tool({QStringLiteral("get"), path, QStringLiteral("Mesa"), QStringLiteral("mass"),
                  QStringLiteral("suspHighSpd"), QStringLiteral("maxvelocity")});
    QCOMPARE(get.status, 0);
    QCOMPARE(lines_of(get.out), QStringList({"mass=1500", "suspHighSpd=0.5", "maxVelocity=140"}));

    const Result all =
        run_tool({QStringLiteral("get"), QStringLiteral("--json"), path, QStringLiteral("MESA")});
    QCOMPARE(all.status, 0);
    const QJsonObject fields = json_object(all.out).value(QLatin1String("fields")).toObject();
    // MESA's line is complete, so each field has a value, and the 27 of the JSON object must also
    // be 27 lines in the plain output.
    QCOMPARE(fields.size(), 27);
    QCOMPARE(fields.value(QLatin1String("mass")).toString(), QStringLiteral("1500"));
    QCOMPARE(fields.value(QLatin1String("monetaryValue")).toString(), QStringLiteral("22000"));
    QCOMPARE(lines_of(run_tool({QStringLiteral("get"), path, QStringLiteral("MESA")}).out).size(),
             27);

    // A second set backs up what the first one wrote.
    const QByteArray first_save = read_bytes(path);
    QCOMPARE(
        run_tool({QStringLiteral("set"), path, QStringLiteral("MESA"), QStringLiteral("mass=1600")})
            .status,
        0);
    // The backup is replaced at each set: it now holds the result of the first one, and the
    // original text is no longer kept under that name.
    QCOMPARE(read_bytes(dir.filePath(QStringLiteral("clean.cfg.bak"))), first_save);
}

namespace {

// Comment lines with CR LF breaks up to where (a byte offset), so that the next byte is the
// one at where: the tool reads a file in pieces of 1 MiB, and a line or a CR LF across the
// border of two pieces is read as one.
QByteArray filler_to(qsizetype where)
{
    QByteArray text;
    // Each turn adds 100 bytes: two at the front, 96 letters and the CR LF. The loop stops with at
    // most 200 bytes to go, and the last line takes up exactly that rest, its 4 fixed bytes being
    // subtracted. For 1048577 that is 10484 full lines and one of 177 bytes. where must be at
    // least 4 for the length to come out right.
    while (where - text.size() > 200)
        text += "; " + QByteArray(96, 'x') + "\r\n";
    text += "; " + QByteArray(where - text.size() - 4, 'y') + "\r\n";
    return text;
}

} // namespace

void TestCli::get_reads_as_the_whole_file_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("vehicle");
    QTest::addColumn<QString>("mass"); // empty: no such vehicle among those read
    const auto line = [](const char *id, const char *mass) {
        return support::full_vehicle(QString::fromLatin1(id), QString::fromLatin1(mass))
            .join(QLatin1Char(' '))
            .toLatin1();
    };
    // Ends record making: the drive type's line ends before its steering lock.
    const QByteArray stop = support::vehicle_line(QStringLiteral("BROKEN"), 22, 20);
    // 1 MiB, or 1048576 bytes, equal to the size of the pieces in which the tool reads. If the
    // tool's piece size changes, this must follow, or the rows about the border would still pass
    // but no longer test it.
    const qsizetype piece = qsizetype(1) << 20;

    QTest::newRow("a later line of the identifier replaces an earlier one")
        << line("mesa", "1000.0") + "\n" + line("MESA", "2000.0") + "\n"
        << "Mesa"
        << "2000.0";
    // Neither "; MESA 5" nor "# MESA" nor the four tokens of "MESA 1 2 3" may replace the record
    // made from the first line, though each of them names the vehicle.
    QTest::newRow("a comment or a short line naming it is no vehicle line")
        << line("MESA", "1000.0") + "\n; MESA 5\n# MESA\nMESA 1 2 3\n"
        << "MESA"
        << "1000.0";
    // This row and the next are a pair: a vehicle read before the stop keeps its earlier value,
    // and one that stands only after it does not exist, although its line is complete.
    QTest::newRow("a line after the stop reads nothing")
        << line("MESA", "1000.0") + "\n" + stop + "\n" + line("MESA", "3000.0") << "MESA"
        << "1000.0";
    QTest::newRow("a vehicle only after the stop is none")
        << line("BANSHEE", "1.0") + "\n" + stop + "\n" + line("MESA", "3000.0") << "mesa"
        << "";
    // The upper-case form of the Latin-1 letter 0xDF is the two letters SS, so the identifier
    // grows by one letter, and comparing letter by letter would miss it. The literal is split
    // because the "e" after \xdf would otherwise be read as a further hex digit.
    QTest::newRow("full case mapping of the identifier") << line("stra\xdf"
                                                                 "e",
                                                                 "1200.5") +
                                                                "\n"
                                                         << "STRASSE"
                                                         << "1200.5";
    QTest::newRow("lone CR and CR LF breaks, no last break")
        << line("A", "1.0") + "\r" + line("MESA", "5.0") + "\r\n" + line("B", "2.0") << "MESA"
        << "5.0";
    // With piece + 1 bytes of filler the CR is the last byte of the first piece and the LF the
    // first byte of the second. If they were counted as two breaks, the line number of the stop in
    // the error message would be one too high.
    QTest::newRow("CR LF across two pieces, then the stop")
        << filler_to(piece + 1) + line("MESA", "7.0") + "\n" + stop + "\n" + line("ZR350", "1.0")
        << "ZR350"
        << "";
    // The first MESA line begins 40 bytes before the border and runs over it. filler_to counts
    // from the start of its own text, so the second call adds a whole further MiB before the
    // repeated line, whose mass, 9.0, must win.
    QTest::newRow("the line across two pieces, repeated after them")
        << filler_to(piece - 40) + line("MESA", "8.0") + "\n" + filler_to(piece) +
               line("MESA", "9.0") + "\n"
        << "MESA"
        << "9.0";
}

// get reads only the line of its vehicle, and gives what the whole read gives.
void TestCli::get_reads_as_the_whole_file()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, vehicle);
    QFETCH(QString, mass);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handling.cfg"));
    QVERIFY(write_bytes(path, text));

    // The library's read of the whole file is the reference. It is first held against the mass
    // named in the row, so that a mistake shared by the library and the tool does not pass unseen,
    // and then the tool's output is compared with the record.
    const ReadResult whole = HandlingParser::read(path);
    const VehicleRecord *record = whole.document.cars.find(vehicle.toUpper());
    QCOMPARE(record ? record->value_or(field_keys::mass, QString()) : QString(), mass);

    const Result get = run_tool({QStringLiteral("get"), path, vehicle});
    if (!record) {
        QCOMPARE(get.status, 2);
        QVERIFY2(get.err.contains("no vehicle " + vehicle.toUpper().toLatin1()),
                 get.err.constData());
        QCOMPARE(get.err.contains(QByteArray("before line ") +
                                  QByteArray::number(whole.report.stopped_at_line + 1)),
                 whole.report.stopped_at_line >= 0);
        return;
    }
    QByteArray expected;
    // Without field names, get prints each field that has a value, in the order of the line.
    // Fields that the line does not reach are left out and not printed as empty.
    for (const QString &key : line_layout::keys_in_line_order()) {
        if (const std::optional<QAnyStringView> value = record->value(key))
            expected += (key + QLatin1Char('=') + value->toString() + QLatin1Char('\n')).toLatin1();
    }
    QCOMPARE(get.status, 0);
    QCOMPARE(get.out, support::platform_lines(expected));
}

void TestCli::set_output_elsewhere()
{
    QTemporaryDir dir;
    const QString path = copy_fixture(dir, QStringLiteral("clean.cfg"));
    const QByteArray before = read_bytes(path);
    const QString output = dir.filePath(QStringLiteral("new.cfg"));

    const Result elsewhere =
        run_tool({QStringLiteral("set"), path, QStringLiteral("BANSHEE"),
                  QStringLiteral("monetaryValue=50000"), QStringLiteral("--output"), output});
    QCOMPARE(elsewhere.status, 0);
    QCOMPARE(read_bytes(path), before);
    // With another output the input is not overwritten, so there is nothing to back up.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("clean.cfg.bak"))));
    const Result get = run_tool({QStringLiteral("get"), output, QStringLiteral("banshee"),
                                 QStringLiteral("monetaryValue")});
    QCOMPARE(get.out, support::platform_lines("monetaryValue=50000\n"));

    const Result to_stdout = run_tool({QStringLiteral("set"), path, QStringLiteral("BANSHEE"),
                                       QStringLiteral("monetaryValue=50000"), QStringLiteral("-o"),
                                       QStringLiteral("-")});
    QCOMPARE(to_stdout.status, 0);
    // Standard output must hold the file's text alone. The "old -> new" report that set prints
    // when it writes in place would spoil it.
    QCOMPARE(to_stdout.out, read_bytes(output));
    QCOMPARE(read_bytes(path), before);

    // The input named another way is still the input: written in place, backup first.
    const Result same =
        run_tool({QStringLiteral("set"), QStringLiteral("clean.cfg"), QStringLiteral("BANSHEE"),
                  QStringLiteral("mass=1500"), QStringLiteral("--output=./clean.cfg")},
                 dir.path());
    QCOMPARE(same.status, 0);
    // The earlier runs did not touch clean.cfg, so its backup must hold the original bytes. If
    // "./clean.cfg" were taken for another file, there would be no backup at all.
    QCOMPARE(read_bytes(dir.filePath(QStringLiteral("clean.cfg.bak"))), before);
}

void TestCli::set_shared_token()
{
    // Drive type at token 10: turnMass and percentSubmerged are both token 2, dragMult
    // and tractionMult both token 3.
    const QString path = dir_.filePath(QStringLiteral("twin.cfg"));
    // turnMass and dragMult have fixed places, 2 and 3, while percentSubmerged and tractionMult
    // are counted back from the drive type. In the usual line, with the drive type at 15, those
    // are tokens 7 and 8; here, with it at 10, they fall on 2 and 3 as well.
    const QByteArray line = "TWIN 1500 70 0.8 0.85 0.5 5 160 25 8 R P 6 0.5 0 30 1.4 0.08 0 0.3 "
                            "-0.2 0.5 0 0.3 0.5 30000";
    QVERIFY(write_bytes(path, line));

    const Result set = run_tool(
        {QStringLiteral("set"), path, QStringLiteral("TWIN"), QStringLiteral("turnMass=65")});
    QCOMPARE(set.status, 0);
    const Result get = run_tool({QStringLiteral("get"), path, QStringLiteral("TWIN"),
                                 QStringLiteral("turnMass"), QStringLiteral("percentSubmerged")});
    // One token holds both fields, so setting turnMass to 65 must show in percentSubmerged too.
    QCOMPARE(get.out, support::platform_lines("turnMass=65\npercentSubmerged=65\n"));
    // The line of an edited vehicle is written with tabs between its tokens, though the file had
    // spaces.
    QVERIFY(read_bytes(path).startsWith("TWIN\t1500\t65\t0.8\t"));

    const QByteArray written = read_bytes(path);
    // Both assignments go to token 3 with different values, 1 and 2, and one would silently
    // overwrite the other. The command is refused as a whole, and the file keeps the bytes of the
    // set before.
    const Result conflict =
        run_tool({QStringLiteral("set"), path, QStringLiteral("TWIN"), QStringLiteral("dragMult=1"),
                  QStringLiteral("tractionMult=2")});
    verify_error_sentence(conflict, QStringLiteral("name the same token"));
    QCOMPARE(read_bytes(path), written);
}

// A note naming a vehicle, a cut-short line of a vehicle already read and the vehicle
// lines after it keep their text: set changes the one value and nothing else.
void TestCli::set_keeps_lines_not_read_as_vehicles()
{
    const QString path = dir_.filePath(QStringLiteral("kept.cfg"));
    // This line is already separated by tabs. Rewriting it therefore changes nothing but the mass,
    // and the whole file can be compared byte for byte.
    const QByteArray banshee = "BANSHEE\t1400\t3000\t2\t0\t0\t-0.2\t70\t0.75\t0.85\t0.5\t5\t200\t"
                               "36\t5\tR\tP\t11.1\t0.52\t0\t35\t1.2\t0.1";
    // The first line has 20 tokens with its drive type at 15, so it lacks the steering lock and
    // ends the reading. The MESA and BANSHEE lines after it are not read, and the last one must
    // not replace the record of the second line of the file, which is the one that set changes.
    const QByteArray rest =
        "BANSHEE 1400 3000 2 0 0 -0.2 70 0.75 0.85 0.5 5 200 36 5 R P 11 0.5 0\n"
        "MESA 1300 1800 2.5 0 0 -0.2 80 0.8 0.85 0.5 5 140 20 7 4 P 8.5 0.5 0 35 "
        "1.6 0.13\n"
        "BANSHEE 1 2 3 4 5 6 7 8 9 10 11 12 13 14 R P 1 2 3 4 5 6";
    QVERIFY(write_bytes(path, "BANSHEE tuned by me 1 2 3\n" + banshee + "\n" + rest));

    const Result set = run_tool(
        {QStringLiteral("set"), path, QStringLiteral("BANSHEE"), QStringLiteral("mass=1777.5")});
    QCOMPARE(set.status, 0);
    QCOMPARE(lines_of(set.out), QStringList({"BANSHEE mass: 1400 -> 1777.5"}));
    QCOMPARE(read_bytes(path),
             support::platform_lines("BANSHEE tuned by me 1 2 3\n" +
                                     QByteArray(banshee).replace("\t1400\t", "\t1777.5\t") + "\n" +
                                     rest));
}

void TestCli::set_write_failures_data()
{
    // cause tells how the test makes the write fail, extra holds further arguments for set, and
    // mention is what the error must name. Without --output the backup is written first, so a full
    // disk is noticed there; with --output there is no backup and the output itself fails.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("mention");

    QTest::newRow("backup name taken by a folder")
        << QString("backup folder") << QStringList() << QString("back up");
    QTest::newRow("full disk at the backup")
        << QString("full disk") << QStringList() << QString("back up");
    QTest::newRow("full disk at the output")
        << QString("full disk") << QStringList({"--output", "new.cfg"}) << QString("new.cfg");
    QTest::newRow("output folder missing")
        << QString("") << QStringList({"--output", "nowhere/new.cfg"}) << QString("nowhere");
}

void TestCli::set_write_failures()
{
    QFETCH(QString, cause);
    QFETCH(QStringList, extra);
    QFETCH(QString, mention);

#ifndef Q_OS_UNIX
    if (cause == QLatin1String("full disk"))
        QSKIP("a full disk is made with a file-size limit, which needs a Unix system");
    // An empty function under the name that exists just on Unix, so that the call below compiles
    // on other systems. The rows that would use it have been skipped by then.
    const std::function<void()> small_file_size_limit;
#endif
    QTemporaryDir dir;
    const QString path = copy_fixture(dir, QStringLiteral("clean.cfg"));
    const QByteArray before = read_bytes(path);
    if (cause == QLatin1String("backup folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("clean.cfg.bak")));
    // Taken after the backup folder was made, so that this folder belongs to the expected state.
    const QStringList names_before = entries(dir.path());

    const Result result = run_tool(
        QStringList({QStringLiteral("set"), QStringLiteral("clean.cfg"), QStringLiteral("MESA"),
                     QStringLiteral("mass=1500")}) +
            extra,
        dir.path(),
        cause == QLatin1String("full disk") ? small_file_size_limit : std::function<void()>());
    verify_error_sentence(result, mention);
    QCOMPARE(read_bytes(path), before);
    // The folder is not compared for the full disk at the backup: that row checks the error and
    // the unchanged input, and makes no demand on what is left of the backup. In the other rows no
    // new file may stay behind, not even a partly written one.
    if (cause != QLatin1String("full disk") || !extra.isEmpty())
        QCOMPARE(entries(dir.path()), names_before);
}

void TestCli::failures_as_ordinary_user()
{
#ifndef Q_OS_UNIX
    QSKIP("runs the tool as another user with setpriv, which needs a Unix system");
#else
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Only root can change to another user this way. Root itself cannot stand in for the test,
    // because the permissions set below would not hold it back.
    if (geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv to run the tool as an ordinary user");
    // --clear-groups drops the groups inherited from root. Otherwise one of them might open a file
    // that its permissions close to others.
    const QStringList as_nobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral(HANDLING_TOOL)};
    // A trial run: the tool may be installed in a folder that the other user cannot enter, and the
    // errors below would then come from setpriv and not from the tool.
    if (run_process(setpriv, as_nobody + QStringList({QStringLiteral("--version")})).status != 0)
        QSKIP("the ordinary user cannot run the installed tool here");

    QTemporaryDir dir;
    // QTemporaryDir makes a folder for its owner alone. Others get the right to list and enter it
    // here but not to write, so the tool can reach the file and yet cannot create a backup beside
    // it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther);
    const QString path = copy_fixture(dir, QStringLiteral("clean.cfg"));
    const QByteArray before = read_bytes(path);

    // A file the user may not read.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const Result check =
        run_process(setpriv, as_nobody + QStringList({QStringLiteral("check"), path}));
    verify_error_sentence(check, QStringLiteral("clean.cfg"));
    // Written without its first letter, so that "Permission" and "permission" both match.
    QVERIFY(check.err.contains("ermission"));

    // A file the user may write in a folder where no backup can be made: nothing is written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    const Result set = run_process(
        setpriv, as_nobody + QStringList({QStringLiteral("set"), path, QStringLiteral("MESA"),
                                          QStringLiteral("mass=1500")}));
    // The file itself could be written, so this shows the order of the steps: without a backup the
    // tool gives up before it touches the file.
    verify_error_sentence(set, QStringLiteral("back up"));
    QCOMPARE(read_bytes(path), before);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("clean.cfg.bak"))));
#endif
}

// ---- errors, help ----

void TestCli::errors_data()
{
    // The rows hold the arguments as the user would type them. The expected text is a word that
    // points to the cause, not the whole sentence, so messages can be reworded as long as they
    // still name the file, field or option at fault.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mention");

    // %clean and %findings are copies of the fixtures, %missing a file that does not
    // exist, %dir the folder that holds them.
    QTest::newRow("no command") << QStringList() << QString("No command");
    QTest::newRow("unknown command") << QStringList({"frobnicate"}) << QString("\"frobnicate\"");
    QTest::newRow("help on an unknown command")
        << QStringList({"help", "frobnicate"}) << QString("\"frobnicate\"");
    QTest::newRow("unknown option")
        << QStringList({"check", "--frob", "%clean"}) << QString("--frob");
    QTest::newRow("option of another command")
        << QStringList({"set", "--strict", "%clean", "MESA", "mass=1"}) << QString("--strict");

    QTest::newRow("export: unknown format")
        << QStringList({"export", "xml", "%clean", "%dir/out.xml"}) << QString("\"xml\"");
    QTest::newRow("export: too few arguments")
        << QStringList({"export", "json"}) << QString("FORMAT, INPUT and OUTPUT");
    QTest::newRow("export: pdf to standard output")
        << QStringList({"export", "pdf", "%clean", "-"}) << QString("standard output");
    QTest::newRow("export: over its input")
        << QStringList({"export", "json", "%clean", "%clean"}) << QString("clean.cfg");
    QTest::newRow("export: missing input")
        << QStringList({"export", "json", "%missing", "%dir/out.json"}) << QString("missing.cfg");
    QTest::newRow("export: folder as input")
        << QStringList({"export", "cfg", "%dir", "%dir/out.cfg"}) << QString("folder");
    QTest::newRow("export: output folder missing")
        << QStringList({"export", "html", "%clean", "%dir/nowhere/out.html"}) << QString("nowhere");
    QTest::newRow("export: output is a folder")
        << QStringList({"export", "cfg", "%clean", "%dir"}) << QString("folder");
    QTest::newRow("export pdf: output folder missing")
        << QStringList({"export", "pdf", "%clean", "%dir/nowhere/out.pdf"}) << QString("nowhere");

    QTest::newRow("check: missing file")
        << QStringList({"check", "%missing"}) << QString("missing.cfg");
    QTest::newRow("check: folder") << QStringList({"check", "%dir"}) << QString("folder");
    QTest::newRow("check: standard input twice")
        << QStringList({"check", "-", "-"}) << QString("once");

    QTest::newRow("diff: missing old")
        << QStringList({"diff", "%missing", "%clean"}) << QString("missing.cfg");
    QTest::newRow("diff: missing new")
        << QStringList({"diff", "%clean", "%missing"}) << QString("missing.cfg");
    QTest::newRow("diff: one file") << QStringList({"diff", "%clean"}) << QString("two files");

    QTest::newRow("get: unknown vehicle")
        << QStringList({"get", "%clean", "ZR350"}) << QString("no vehicle ZR350");
    QTest::newRow("get: vehicle after the stop")
        << QStringList({"get", "%findings", "lost"}) << QString("line 10");
    QTest::newRow("get: unknown field")
        << QStringList({"get", "%clean", "MESA", "speed"}) << QString("speed");
    // CHEETAH's line ends after steeringLock. The field name is valid, but the line has no token
    // for it, so both get and set refuse it and name the field.
    QTest::newRow("get: field beyond the line")
        << QStringList({"get", "%findings", "CHEETAH", "suspForce"}) << QString("suspForce");
    QTest::newRow("get: missing file")
        << QStringList({"get", "%missing", "MESA"}) << QString("missing.cfg");
    QTest::newRow("get: no vehicle named")
        << QStringList({"get", "%clean"}) << QString("a file and a vehicle");

    QTest::newRow("set: not a number")
        << QStringList({"set", "%clean", "MESA", "mass=heavy"}) << QString("not a number");
    QTest::newRow("set: fraction in an integer field")
        << QStringList({"set", "%clean", "MESA", "numGears=5.5"}) << QString("whole numbers");
    QTest::newRow("set: beyond Latin-1")
        << QStringList({"set", "%clean", "MESA", "engineType=\u0416"}) << QString("Latin-1");
    QTest::newRow("set: blank inside")
        << QStringList({"set", "%clean", "MESA", "mass=1 500"}) << QString("blank");
    QTest::newRow("set: empty value")
        << QStringList({"set", "%clean", "MESA", "mass="}) << QString("empty");
    QTest::newRow("set: unknown field")
        << QStringList({"set", "%clean", "MESA", "speed=1"}) << QString("speed");
    QTest::newRow("set: no equals sign")
        << QStringList({"set", "%clean", "MESA", "mass"}) << QString("FIELD=VALUE");
    QTest::newRow("set: unknown vehicle")
        << QStringList({"set", "%clean", "ZR350", "mass=1"}) << QString("ZR350");
    QTest::newRow("set: field beyond the line")
        << QStringList({"set", "%findings", "CHEETAH", "suspForce=1"}) << QString("suspForce");
    QTest::newRow("set: drive type that is no drive type")
        << QStringList({"set", "%clean", "MESA", "driveType=X"}) << QString("drive type");
    // A vehicle line is recognised by F, R or 4 followed by P, D or E. With F as the engine type
    // the pair would be gone, and the tool would no longer find the vehicle in the file it had
    // just written. The row above guards the other half of the pair.
    QTest::newRow("set: engine type that breaks the pair")
        << QStringList({"set", "%clean", "MESA", "engineType=F"}) << QString("engine type");
    QTest::newRow("set: missing file")
        << QStringList({"set", "%missing", "MESA", "mass=1"}) << QString("missing.cfg");
    QTest::newRow("set: folder") << QStringList({"set", "%dir", "MESA", "mass=1"})
                                 << QString("folder");
    QTest::newRow("set: --output without a name")
        << QStringList({"set", "%clean", "MESA", "mass=1", "--output"}) << QString("--output");
    QTest::newRow("set: nothing to set")
        << QStringList({"set", "%clean", "MESA"}) << QString("FIELD=VALUE");
    QTest::newRow("set: standard input")
        << QStringList({"set", "-", "MESA", "mass=1"}) << QString("standard input");
    QTest::newRow("diff: standard input twice")
        << QStringList({"diff", "-", "-"}) << QString("\"-\"");

    // From here on the arguments hold unprintable characters, and the doubled backslash in the
    // expected text means that the message must show an escape in its place. verify_error_sentence
    // also rejects any raw one that gets through.
    QTest::newRow("escaped: control character in a value")
        << QStringList({"set", "%clean", "MESA", "mass=1\x01"}) << QString("\"1\\x01\"");
    // The literal is split because "\x1f5" would be read as one longer hex number. In the output
    // the escape has exactly two digits, so the 5 that follows is the character of the value.
    QTest::newRow("escaped: blank in a value") << QStringList({"set", "%clean", "MESA",
                                                               "mass=1\x1f"
                                                               "5"})
                                               << QString("\"1\\x1f5\"");
    QTest::newRow("escaped: terminal sequence in a vehicle")
        << QStringList({"get", "%clean", "ME\x1b[2JSA"}) << QString("ME\\x1b[2JSA");
    QTest::newRow("escaped: tab and delete in a file name")
        << QStringList({"check", "%dir/a\tb\x7f.cfg"}) << QString("a\\x09b\\x7f.cfg");
    QTest::newRow("escaped: invisible character in a field name")
        << QStringList({"get", "%clean", "MESA", "ma\u200Bss"}) << QString("ma\\u200bss");
}

void TestCli::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mention);

    // Each row gets fresh copies, so the comparison at the end speaks of this one command.
    QTemporaryDir dir;
    const QString clean = copy_fixture(dir, QStringLiteral("clean.cfg"));
    const QString findings = copy_fixture(dir, QStringLiteral("findings.cfg"));
    const QByteArray clean_bytes = read_bytes(clean);
    const QByteArray findings_bytes = read_bytes(findings);
    const QStringList names_before = entries(dir.path());
    // The names are replaced inside the arguments, not just as whole ones, so that
    // "%dir/nowhere/out.html" becomes a path in the temporary folder.
    for (QString &argument : arguments) {
        argument.replace(QLatin1String("%clean"), clean);
        argument.replace(QLatin1String("%findings"), findings);
        argument.replace(QLatin1String("%missing"), dir.filePath(QStringLiteral("missing.cfg")));
        argument.replace(QLatin1String("%dir"), dir.path());
    }

    const Result result = run_tool(arguments);
    verify_error_sentence(result, mention);
    // Nothing written anywhere: no output, no backup, the inputs as they were.
    QCOMPARE(entries(dir.path()), names_before);
    QCOMPARE(read_bytes(clean), clean_bytes);
    QCOMPARE(read_bytes(findings), findings_bytes);
}

void TestCli::help_and_version_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("first_line");

    QTest::newRow("--help") << QStringList({"--help"})
                            << QString("Usage: handling-tool COMMAND [OPTIONS] ARGUMENTS");
    QTest::newRow("help") << QStringList({"help"})
                          << QString("Usage: handling-tool COMMAND [OPTIONS] ARGUMENTS");
    QTest::newRow("--version") << QStringList({"--version"})
                               << QStringLiteral("handling-tool " HANDLING_VERSION);
    QTest::newRow("export --help") << QStringList({"export", "--help"})
                                   << QString("Usage: handling-tool export FORMAT INPUT [OUTPUT]");
    QTest::newRow("check -h") << QStringList({"check", "-h"})
                              << QString("Usage: handling-tool check [--json] [--strict] INPUT...");
    QTest::newRow("diff --help") << QStringList({"diff", "--help"})
                                 << QString("Usage: handling-tool diff [--json] OLD NEW");
    QTest::newRow("get --help")
        << QStringList({"get", "--help"})
        << QString("Usage: handling-tool get [--json] INPUT VEHICLE [FIELD...]");
    QTest::newRow("help set")
        << QStringList({"help", "set"})
        << QString("Usage: handling-tool set INPUT VEHICLE FIELD=VALUE... [--output OUTPUT]");
}

void TestCli::help_and_version()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, first_line);
    const Result result = run_tool(arguments);
    QCOMPARE(result.status, 0);
    QVERIFY(result.err.isEmpty());
    // value(0) gives an empty text when there is no output, so the comparison fails with a message
    // where an index would go out of range.
    QCOMPARE(lines_of(result.out).value(0), first_line);
}

void TestCli::output_is_utf8()
{
    // A Latin-1 file: É is the single byte 0xC9.
    const QString path = dir_.filePath(QStringLiteral("latin1.cfg"));
    QStringList tokens = VEHICLE_TOKENS;
    // The file holds the lower-case letter as the single byte 0xE9. The tool shows identifiers in
    // upper case and writes UTF-8, so the name expected in its output ends in the two bytes 0xC3
    // 0x89.
    tokens[0] = QStringLiteral("caf\u00e9");
    // The trailing ".0" gives check --strict one thing to report, so that the identifier appears
    // in its output.
    tokens[1] = QStringLiteral("1400.0");
    QVERIFY(write_bytes(path, tokens.join(QLatin1Char(' ')).toLatin1()));

    const QByteArray id = QStringLiteral("CAF\u00c9").toUtf8();
    const Result check = run_tool({QStringLiteral("check"), QStringLiteral("--strict"), path});
    QCOMPARE(check.status, 1);
    QVERIFY2(check.out.contains(path.toUtf8() + ":1: " + id + " mass \"1400.0\""),
             check.out.constData());

    // The identifier is matched in any letter case, also beyond ASCII.
    const Result get = run_tool({QStringLiteral("get"), QStringLiteral("--json"), path,
                                 QStringLiteral("Caf\u00e9"), QStringLiteral("mass")});
    QCOMPARE(get.status, 0);
    QVERIFY(get.out.contains("\"id\": \"" + id + "\""));
    QCOMPARE(json_object(get.out).value(QLatin1String("id")).toString(),
             QStringLiteral("CAF\u00c9"));

    const Result diff =
        run_tool({QStringLiteral("diff"), fixture(QStringLiteral("clean.cfg")), path});
    QVERIFY(lines_of(diff.out).contains(QStringLiteral("added: CAF\u00c9")));
}

// ---- standard input and output ----

void TestCli::standard_input_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("arguments");

    // "%in" is "-" with the fixture on standard input, or the fixture's path; the output
    // must be the same either way but for the name of the input.
    QTest::newRow("check") << QString("findings.cfg") << QStringList({"check", "--strict", "%in"});
    QTest::newRow("check --json") << QString("findings.cfg")
                                  << QStringList({"check", "--json", "%in"});
    QTest::newRow("get") << QString("findings.cfg") << QStringList({"get", "%in", "mesa"});
    QTest::newRow("diff - NEW") << QString("clean.cfg")
                                << QStringList({"diff", "%in", "%findings"});
    QTest::newRow("diff OLD -") << QString("clean.cfg")
                                << QStringList({"diff", "--json", "%findings", "%in"});
    QTest::newRow("export json to standard output")
        << QString("findings.cfg") << QStringList({"export", "json", "%in", "-"});
    QTest::newRow("export cfg to standard output")
        << QString("clean.cfg") << QStringList({"export", "CFG", "%in", "-"});
    QTest::newRow("export html to a file")
        << QString("clean.cfg") << QStringList({"export", "html", "%in", "%out"});
}

void TestCli::standard_input()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, arguments);

    // CR LF and lone CR breaks, a Latin-1 byte and a 0x1A byte (the end of text-mode input
    // on Windows): standard input is decoded as a file is.
    QTemporaryDir dir;
    // The local variable from QFETCH has the same name as the function, and the leading :: reaches
    // the function.
    QByteArray bytes = read_bytes(::fixture(fixture));
    bytes.replace("\n", "\r\n");
    bytes.replace("made up", QByteArray("made\rup") + char(0x1a));
    bytes.replace("BANSHEE", "BANSH\xc9"
                             "E");
    const QString path = dir.filePath(QStringLiteral("input.cfg"));
    QVERIFY(write_bytes(path, bytes));

    // Runs the same command with the input given by path or as "-". In the second case the bytes
    // of that very file are sent to standard input, so a difference in the results can come only
    // from the way the input was read. Each run gets an output name of its own.
    const auto run_with = [&](const QString &input, const QString &output) {
        QStringList actual = arguments;
        for (QString &argument : actual) {
            argument.replace(QLatin1String("%in"), input);
            argument.replace(QLatin1String("%out"), output);
            argument.replace(QLatin1String("%findings"), ::fixture(QStringLiteral("findings.cfg")));
        }
        support::RunOptions options;
        if (input == QLatin1String("-"))
            options.input = bytes;
        return run_process(QStringLiteral(HANDLING_TOOL), actual, options);
    };
    const Result named = run_with(path, dir.filePath(QStringLiteral("named.out")));
    const Result piped = run_with(QStringLiteral("-"), dir.filePath(QStringLiteral("piped.out")));
    // Without this, two runs that fail in the same way would compare as equal and the row would
    // prove nothing. Status 1 is allowed, since check and diff end with it when they have
    // something to report. The next check likewise asks for some output, on standard output or in
    // the file.
    QVERIFY2(named.status == 0 || named.status == 1, named.err.constData());
    QVERIFY(!named.out.isEmpty() || QFileInfo::exists(dir.filePath(QStringLiteral("named.out"))));

    // Messages call it standard input, and check's FILE:LINE lines "(standard input)", as
    // grep does; JSON reports name the input as given. (Messages show the path in the
    // system's form, FILE:LINE and JSON as given.)
    const QByteArray shown = '"' + path.toUtf8() + '"';
    const QByteArray shown_native = '"' + QDir::toNativeSeparators(path).toUtf8() + '"';
    // Rewrites the named run's text into what the piped run should have printed. In JSON, told by
    // its opening brace, the quoted path becomes "-". In plain text a path at the start of a line
    // and before a colon becomes (standard input), and a quoted path, in the system's form,
    // becomes the words without quotes.
    const auto without_name = [&](QByteArray text) {
        if (text.startsWith('{'))
            return text.replace(shown, QByteArray("\"-\""));
        text.replace('\n' + path.toUtf8() + ':', "\n(standard input):");
        return text.replace(shown_native, QByteArray("standard input"));
    };
    QCOMPARE(piped.status, named.status);
    QCOMPARE(piped.out, without_name(named.out));
    QCOMPARE(piped.err, without_name(named.err));
    QCOMPARE(read_bytes(dir.filePath(QStringLiteral("piped.out"))),
             read_bytes(dir.filePath(QStringLiteral("named.out"))));
}

void TestCli::lost_standard_output_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("--help") << QStringList({"--help"});
    QTest::newRow("check") << QStringList({"check", "%findings"});
    QTest::newRow("check --json") << QStringList({"check", "--json", "%clean"});
    QTest::newRow("diff") << QStringList({"diff", "%clean", "%findings"});
    QTest::newRow("get") << QStringList({"get", "%clean", "MESA"});
    QTest::newRow("set --output -")
        << QStringList({"set", "%clean", "MESA", "mass=1", "--output", "-"});
    // Here the file is written and just the report of the change is lost. That must still be an
    // error, because the user would otherwise not learn that something was missing.
    QTest::newRow("set in place, its report") << QStringList({"set", "%clean", "MESA", "mass=1"});
    QTest::newRow("export cfg -") << QStringList({"export", "cfg", "%clean", "-"});
    QTest::newRow("export json -") << QStringList({"export", "json", "%clean", "-"});
    QTest::newRow("export txt -") << QStringList({"export", "txt", "%clean", "-"});
    QTest::newRow("export html -") << QStringList({"export", "html", "%clean", "-"});
}

void TestCli::lost_standard_output()
{
#ifndef Q_OS_UNIX
    QSKIP("needs /dev/full, pipes and closed descriptors");
#else
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString clean = copy_fixture(dir, QStringLiteral("clean.cfg"));
    for (QString &argument : arguments) {
        argument.replace(QLatin1String("%clean"), clean);
        argument.replace(QLatin1String("%findings"), fixture(QStringLiteral("findings.cfg")));
    }
    // Makes a setup function for the child: standard output becomes the writing end of a pipe
    // whose reading end is already closed, as when the program after it in a pipeline has ended.
    // Writing there fails with an error if SIGPIPE is ignored, and by default the signal ends the
    // process. Closing ends[1] after dup2 leaves standard output as the child's one hold on the
    // pipe.
    const auto closed_pipe = [](bool ignore_sigpipe) {
        return [ignore_sigpipe] {
            std::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
            int ends[2];
            if (pipe(ends) == 0) {
                close(ends[0]);
                dup2(ends[1], STDOUT_FILENO);
                close(ends[1]);
            }
        };
    };
    // With the descriptor closed, writes to it fail at once. Its number is also free again, and
    // the system gives the lowest free number to the next file that is opened.
    const std::function<void()> closed_descriptor = [] { close(STDOUT_FILENO); };
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tool = QStringLiteral(HANDLING_TOOL);

    // Each way of losing the output is an error with one sentence; the file on disk is
    // written by set in place all the same, so each run starts from the fixture.
    struct Sink {
        // The name appears in failure messages, setup prepares the child, and file is where
        // standard output is sent. A sink uses one of the last two and leaves the other empty.
        const char *name;
        std::function<void()> setup;
        QString file;
    };
    const Sink sinks[] = {
        {"a full device", {}, QStringLiteral("/dev/full")},
        {"a closed pipe, SIGPIPE ignored", closed_pipe(true), QString()},
        {"a closed descriptor", closed_descriptor, QString()},
    };
    for (const Sink &sink : sinks) {
        // Needed for the row that sets in place: the run before has already changed the file, so
        // the next one would have nothing left to change.
        QVERIFY(write_bytes(clean, read_bytes(fixture(QStringLiteral("clean.cfg")))));
        support::RunOptions options;
        options.environment = environment;
        options.child_setup = sink.setup;
        options.out_file = sink.file;
        const Result result = run_process(tool, arguments, options);
        QVERIFY2(result.status == 2, sink.name);
        const QStringList lines = lines_of(result.err);
        // Exactly one message, although a long output may fail at more than one write, and it must
        // be the last line. Warnings about the input may come before it.
        QVERIFY2(result.err.count("Cannot write") == 1 &&
                     lines.back().startsWith(
                         QLatin1String("handling-tool: Cannot write to standard output: ")),
                 qPrintable(QString::fromLatin1(sink.name) + QStringLiteral(": ") +
                            QString::fromUtf8(result.err)));
    }
    // With SIGPIPE at its default, a closed pipe may end the process instead; it never
    // reports success.
    QVERIFY(write_bytes(clean, read_bytes(fixture(QStringLiteral("clean.cfg")))));
    support::RunOptions piped_options;
    piped_options.environment = environment;
    piped_options.child_setup = closed_pipe(false);
    const Result piped = run_process(tool, arguments, piped_options);
    // Neither 0 nor 1 will do, since 1 is the ordinary result of check and diff when they find
    // something. The standard error text is not examined, because a process ended by the signal
    // has no chance to write one.
    QVERIFY2(piped.status != 0 && piped.status != 1, piped.err.constData());
#endif
}

// Provides main with the application object that suits the linked Qt modules, which this process
// needs for itself, as it also calls the library's writers directly. The class with Q_OBJECT is
// defined in a .cpp file, so the code that moc generates for it has to be included after the
// class.
QTEST_MAIN(TestCli)
#include "test_cli.moc"
