// The PDF listing, read back with poppler's tools, and the export command on a real
// main window with scripted prompts.
#include "app/handling_editor.h"
#include "app/prompts.h"
#include "app/resource_paths.h"
#include "export/pdf_export.h"
#include "export_fixture.h"
#include "handling/handling_parser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace export_fixture;

namespace {

// n vehicles V001 ... with masses 1001.0 ... and top speeds 201.0 ..., stored in
// reverse order so that the listing's own sorting shows.
HandlingDocument numbered_fleet(int n)
{
    HandlingDocument document;
    // With n = 0 the body does not run and the document stays empty, which is the first case of
    // the page-count test.
    for (int i = n; i >= 1; --i) {
        VehicleRecord record;
        // Zero padding to three digits makes text order the same as number order: 7 becomes V007
        // and sorts before V010, while V7 would sort after V10. This holds up to 999 vehicles.
        record.id = QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'));
        record.set_parts(QStringList{record.id});
        record.anchor = 14;
        // The ".0" is part of the stored text, so for i = 1 the mass is the string "1001.0". The
        // row tests look for exactly that text, so a listing that reformatted the number would
        // fail them.
        record.set(field_keys::mass, QStringLiteral("%1.0").arg(1000 + i));
        record.set(field_keys::maxVelocity, QStringLiteral("%1.0").arg(200 + i));
        document.cars.insert(record);
    }
    return document;
}

// Gives an empty string when the program is not on the search path; callers test for that with
// isEmpty().
QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Standard output of a poppler tool, or a null string when it failed.
QString run_tool(const QString &name, const QStringList &arguments)
{
    QProcess process;
    process.start(tool(name), arguments);
    // waitForFinished() is false both for a timeout and for a program that never started. The exit
    // status comes before the exit code because the code means nothing after a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Picks the number out of the "Pages:" line of pdfinfo. The result is -1 when the tool failed or
// printed no such line, so a broken PDF cannot be mistaken for one with some expected number of
// pages.
int page_count(const QString &pdf)
{
    // The multiline option lets ^ and $ match at each line of the output; without them the pattern
    // would have to cover the whole text.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(run_tool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text lines of one page, each with its runs of blanks squeezed to one space.
QStringList page_lines(const QString &pdf, int page)
{
    // With -layout the columns of a row stay on one text line. Giving the same number to -f and -l
    // limits the output to that page, and the final "-" sends it to standard output, where
    // run_tool reads it.
    const QString text =
        run_tool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                  QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        // simplified() also removes the form feed that pdftotext puts at the end of a page. What
        // is left of that line is empty and is dropped, so the size of the list is the number of
        // printed rows.
        const QString squeezed = line.simplified();
        if (!squeezed.isEmpty())
            lines << squeezed;
    }
    return lines;
}

// A word with its left, right and bottom edges in points. The y values grow down the page, so a
// lower row has the larger y_max, and words on one row are recognised by nearly equal y_max.
struct Word {
    QString text;
    double x_min, x_max, y_max;
};

// Word boxes of one page in points, from "pdftotext -bbox".
QList<Word> page_words(const QString &pdf, int page)
{
    const QString html =
        run_tool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                  QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // Captures are 1 = xMin, 2 = xMax, 3 = yMax and 4 = the text, while Word starts with the text,
    // so the order changes when a Word is filled below. The text is taken as it stands in the
    // markup, with no entities decoded.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    // When the tool failed, html is empty, nothing matches and the list is empty; the callers'
    // check of the word count then reports it.
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append(Word{m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble()});
    }
    return words;
}

// The first word of the given text on a page, or null.
const Word *find_word(const QList<Word> &words, const QString &text)
{
    // The result points into the caller's list, so that list must outlive it and stay unchanged.
    // Never pass a temporary such as page_words(...) directly. When a text occurs more than once,
    // as "kg" does, the first one wins.
    for (const Word &word : words)
        if (word.text == text)
            return &word;
    return nullptr;
}

// The PDF tests ask this first, since a missing tool would otherwise show up as a page count of -1
// and look like a fault of the export.
bool poppler_missing()
{
    return tool(QStringLiteral("pdfinfo")).isEmpty() || tool(QStringLiteral("pdftotext")).isEmpty();
}

// Run as a helper process (as an ordinary user): writes a one-vehicle listing.
int run_pdf_helper(const QString &path)
{
    const Outcome outcome = pdf_export::export_pdf(numbered_fleet(1), path);
    // The temporary stream flushes at the end of this statement, so the error text is out before
    // the process returns its exit code. The parent reads both.
    QTextStream(stdout) << outcome.error();
    // 0 and 1 are the two results the parent accepts from the helper; it takes a higher code to
    // mean that the helper did not run at all.
    return outcome ? 0 : 1;
}

} // namespace

// The tests fall into two groups: the pdf_ ones call the writer directly and read the file back,
// and the export_ ones drive a HandlingEditor whose dialogs and message boxes are scripted and
// recorded. QTest runs the slots in the order declared here, and each _data slot supplies the rows
// of the test with the same name.
class TestExportCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pdf_page_count_data();
    void pdf_page_count();
    void pdf_rows();
    void pdf_row_geometry();
    void pdf_unwritable_target_data();
    void pdf_unwritable_target();
    void pdf_permission_denied();
    void pdf_write_failure();

    void export_cancelled_writes_nothing();
    void export_without_document_data();
    void export_without_document();
    void export_success_data();
    void export_success();
    void export_failure_data();
    void export_failure();

private:
    // A member and not a local, because the directory must exist as long as windows are created;
    // it is deleted with the test object at the end of main.
    QTemporaryDir resources_dir_;
};

void TestExportCommand::initTestCase()
{
    QVERIFY(resources_dir_.isValid());
    // No shipped handling file: a new window starts without a document.
    resources::set_base_dir(resources_dir_.path());
    prompts::set_scripted(true);
}

// QTest calls this before every data row, not only before every test function.
void TestExportCommand::init()
{
    prompts::set_scripted(true);
}

void TestExportCommand::pdf_page_count_data()
{
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<int>("pages");

    // The rows sit on both sides of each page boundary. The rule is vehicles / 57 rounded up, but
    // at least 1: 57 gives 1, 58 gives 2, 114 gives 2 and 115 gives 3.
    QTest::newRow("none: one blank page") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("57: one full page") << 57 << 1;
    QTest::newRow("58: one row on page 2") << 58 << 2;
    QTest::newRow("114: two full pages") << 114 << 2;
    QTest::newRow("115: three pages") << 115 << 3;
}

// 57 rows to an A4 page, and never a blank last page.
void TestExportCommand::pdf_page_count()
{
    if (poppler_missing())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the PDF back.");
    QFETCH(int, vehicles);
    QFETCH(int, pages);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    const Outcome outcome = pdf_export::export_pdf(numbered_fleet(vehicles), pdf);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.error()));

    QCOMPARE(page_count(pdf), pages);
    QVERIFY(run_tool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("(A4)")));
    int rows = 0;
    for (int page = 1; page <= pages; ++page) {
        const int on_page = int(page_lines(pdf, page).size());
        // A full page has 57 rows and the last one the remainder. For 115 vehicles the pages hold
        // 57, 57 and 115 - 114 = 1; for none, the single page holds 0.
        QCOMPARE(on_page, qMin(57, vehicles - 57 * (page - 1)));
        rows += on_page;
    }
    QCOMPARE(rows, vehicles);
}

// Rows in ascending identifier order: identifier, "<mass> kg", "<top speed> km/h",
// values as the record holds them.
void TestExportCommand::pdf_rows()
{
    if (poppler_missing())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the PDF back.");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    // 58 vehicles are the smallest number that shows the order carrying on across a page break.
    const Outcome outcome = pdf_export::export_pdf(numbered_fleet(58), pdf);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.error()));
    QCOMPARE(page_count(pdf), 2);

    const QStringList first = page_lines(pdf, 1);
    QCOMPARE(first.size(), 57);
    // Row 0 must read "V001 1001.0 kg 201.0 km/h" and row 56 "V057 1057.0 kg 257.0 km/h", although
    // the fleet was inserted from V058 down.
    for (int row = 0; row < 57; ++row)
        QCOMPARE(first[row], QStringLiteral("V%1 %2.0 kg %3.0 km/h")
                                 .arg(row + 1, 3, 10, QLatin1Char('0'))
                                 .arg(1001 + row)
                                 .arg(201 + row));
    QCOMPARE(page_lines(pdf, 2), QStringList{QStringLiteral("V058 1058.0 kg 258.0 km/h")});
}

// Baselines 150 device units (9 pt) apart from 500 on every page; columns at 150, 1200
// and 2200 device units (1200 an inch), so 63 pt and 123 pt right of the identifier. A
// long identifier runs on under the mass column, whole; a missing mass leaves " kg".
void TestExportCommand::pdf_row_geometry()
{
    if (poppler_missing())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the PDF back.");

    HandlingDocument document = numbered_fleet(58);
    VehicleRecord odd;
    // The name starts with Z so that it sorts after V058 and becomes the second and last row of
    // page 2.
    odd.id = QStringLiteral("ZZ_VERY_LONG_IDENTIFIER");
    odd.set_parts(QStringList{odd.id});
    odd.anchor = 14;
    // An unusual spelling of 250: the word is looked up below as "2.50e2", so a listing that
    // parsed and printed the number again would not pass.
    odd.set(field_keys::maxVelocity, QStringLiteral("2.50e2")); // and no mass at all
    document.cars.insert(odd);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    QVERIFY(pdf_export::export_pdf(document, pdf).succeeded());
    QCOMPARE(page_count(pdf), 2);

    const QList<Word> first = page_words(pdf, 1);
    const QList<Word> second = page_words(pdf, 2);
    QCOMPARE(first.size(), 57 * 5); // identifier, mass, "kg", top speed, "km/h"
    // V058 has the full five words. The odd row has four, because its missing mass still leaves
    // the "kg".
    QCOMPARE(second.size(), 5 + 4);

    const Word *top_id = find_word(first, QStringLiteral("V001"));
    const Word *top_mass = find_word(first, QStringLiteral("1001.0"));
    const Word *top_speed = find_word(first, QStringLiteral("201.0"));
    const Word *bottom_id = find_word(first, QStringLiteral("V057"));
    // find_word may return null, and QVERIFY leaves the function on failure, so the pointers are
    // checked here before they are used.
    QVERIFY(top_id && top_mass && top_speed && bottom_id);
    // A point is 1/72 inch, so one device unit is 72 / 1200 = 0.06 pt. The mass column lies (1200
    // - 150) * 0.06 = 63 pt from the identifier, and the speed column (2200 - 150) * 0.06 = 123
    // pt.
    QVERIFY(qAbs(top_mass->x_min - top_id->x_min - 63.0) < 0.5);
    QVERIFY(qAbs(top_speed->x_min - top_id->x_min - 123.0) < 0.5);
    QVERIFY(qAbs(top_mass->y_max - top_id->y_max) < 0.5);
    // From row 1 to row 57 there are 56 steps of 9 pt, 504 pt in all.
    QVERIFY2(qAbs(bottom_id->y_max - top_id->y_max - 56 * 9.0) < 0.5,
             qPrintable(QString::number(bottom_id->y_max - top_id->y_max)));

    // The first row of a new page stands where the first row of the first page stood.
    const Word *next_page_id = find_word(second, QStringLiteral("V058"));
    QVERIFY(next_page_id);
    QVERIFY(qAbs(next_page_id->y_max - top_id->y_max) < 0.5);
    QVERIFY(qAbs(next_page_id->x_min - top_id->x_min) < 0.5);

    const Word *long_id = find_word(second, QStringLiteral("ZZ_VERY_LONG_IDENTIFIER"));
    const Word *odd_speed = find_word(second, QStringLiteral("2.50e2"));
    QVERIFY(long_id && odd_speed);
    // The columns are the same on both pages, so the mass on page 1 serves as the reference for a
    // row that has no mass of its own.
    QVERIFY(long_id->x_max > top_mass->x_min + 10.0); // runs on under the mass column
    QVERIFY(qAbs(long_id->y_max - next_page_id->y_max - 9.0) < 0.5);
    QVERIFY(qAbs(odd_speed->x_min - top_speed->x_min) < 0.5);
    int kg_on_odd_row = 0;
    // V058 has a "kg" on this page too. Rows are 9 pt apart, so a tolerance of 0.5 pt on y_max
    // counts only the one on the odd row.
    for (const Word &word : second)
        if (word.text == QLatin1String("kg") && qAbs(word.y_max - long_id->y_max) < 0.5)
            ++kg_on_odd_row;
    QCOMPARE(kg_on_odd_row, 1);
}

void TestExportCommand::pdf_unwritable_target_data()
{
    QTest::addColumn<bool>("folder_at_target");
    QTest::newRow("folder at target") << true;
    QTest::newRow("missing folder") << false;
}

// Painting that cannot begin is a failure naming the file, not an empty success.
void TestExportCommand::pdf_unwritable_target()
{
    QFETCH(bool, folder_at_target);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(folder_at_target ? QStringLiteral("listing.pdf")
                                                       : QStringLiteral("missing/listing.pdf"));
    if (folder_at_target)
        QVERIFY(QDir().mkpath(path));

    const Outcome outcome = pdf_export::export_pdf(numbered_fleet(3), path);
    QVERIFY(!outcome.succeeded());
    // The message shows the path with the platform's separators, so the expected path is converted
    // before the search.
    QVERIFY2(outcome.error().contains(QDir::toNativeSeparators(path)), qPrintable(outcome.error()));
    // The failed export must leave things as they were: a folder at the target is still a folder,
    // and a missing parent folder has not been created.
    QCOMPARE(QFileInfo(path).isDir(), folder_at_target);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// A PDF the user may not write fails. Root ignores permission bits, so as root the
// writer runs in a helper process as user "nobody".
void TestExportCommand::pdf_permission_denied()
{
#ifndef Q_OS_UNIX
    QSKIP("Permission bits are tested on POSIX systems only.");
#else
    const bool as_root = geteuid() == 0;
    const QString setpriv = tool(QStringLiteral("setpriv"));
    if (as_root && setpriv.isEmpty())
        QSKIP("Running as root without setpriv: cannot run the writer as an ordinary user.");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    const QByteArray old_content = "locked listing";
    QVERIFY(write_bytes(path, old_content));
    const auto read_exec = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                           QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Without write permission on the folder no file can be created or replaced in it, so a writer
    // cannot get round the read-only PDF by way of a new file. The file had to be written before
    // this; changing its mode afterwards needs only ownership and access to the folder.
    QVERIFY(QFile::setPermissions(dir.path(), read_exec));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));

    bool failed = false;
    QString error;
    if (as_root) {
        QProcess helper;
        // setpriv drops to the other user and its groups and then runs this same test program
        // again. The two arguments after the program path make argc 3, which main recognises as
        // helper mode.
        helper.start(setpriv,
                     {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                      QStringLiteral("--pdf-helper"), path});
        QVERIFY(helper.waitForFinished(60000));
        // An exit code above 1 does not come from run_pdf_helper, so it says nothing about the
        // export, and the test is skipped instead of failed.
        if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() > 1)
            QSKIP(qPrintable(QStringLiteral("The helper could not run as user nobody: ") +
                             QString::fromLocal8Bit(helper.readAllStandardError())));
        failed = helper.exitCode() == 1;
        error = QString::fromLocal8Bit(helper.readAllStandardOutput());
    } else {
        const Outcome outcome = pdf_export::export_pdf(numbered_fleet(1), path);
        failed = !outcome.succeeded();
        error = outcome.error();
    }
    // The owner needs write permission again for QTemporaryDir to delete the contents. This comes
    // before the checks, because a failing QVERIFY would leave the function at once.
    QFile::setPermissions(dir.path(), read_exec | QFileDevice::WriteOwner);

    QVERIFY2(failed, "writing over a PDF without permission must fail");
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QCOMPARE(read_bytes(path), old_content);
#endif
}

// A listing cut short by a full disk (here a file-size limit) is a failure.
void TestExportCommand::pdf_write_failure()
{
#ifndef Q_OS_UNIX
    QSKIP("The file-size limit is a POSIX facility.");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    // 120 vehicles fill three pages (57 + 57 + 6), enough output to run past the 2048 bytes
    // allowed below.
    const HandlingDocument document = numbered_fleet(120);
    Outcome outcome = Outcome::ok();
    {
        // The limit applies to the whole process, so it lasts only for this block. The destructor
        // restores the old one before the checks, whose own output might go to a file.
        const FileSizeLimit limit(2048);
        QVERIFY(limit.active());
        outcome = pdf_export::export_pdf(document, path);
    }
    QVERIFY(!outcome.succeeded());
    QVERIFY2(outcome.error().contains(QDir::toNativeSeparators(path)), qPrintable(outcome.error()));
#endif
}

// Cancelling the dialog: the dialog as named, then no file and no message.
void TestExportCommand::export_cancelled_writes_nothing()
{
    HandlingEditor window;
    window.data = std::make_shared<HandlingDocument>(edited_fleet());
    // Discards the calls recorded so far, so that the single call expected below is the one made
    // by this export.
    prompts::take_dialog_calls();

    // No answer has been scripted, and the dialog then counts as cancelled.
    window.export_as(QStringLiteral("PDF"));

    const QList<prompts::DialogCall> calls = prompts::take_dialog_calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].kind, QStringLiteral("save"));
    QCOMPARE(calls[0].caption, QStringLiteral("Exportar"));
    QCOMPARE(calls[0].start, QStringLiteral("handling.pdf"));
    QCOMPARE(calls[0].filter, QStringLiteral("PDF Files (*.pdf)"));
    QVERIFY(prompts::take_shown().isEmpty());
}

void TestExportCommand::export_without_document_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"CFG", "TXT", "HTML", "JSON", "PDF"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

// No document: the failure box, and no file.
void TestExportCommand::export_without_document()
{
    QFETCH(QString, format);
    HandlingEditor window;
    // Holds because initTestCase pointed the resources at an empty directory; with a document
    // loaded the rest of the test would prove nothing.
    QVERIFY(!window.data);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.") + format.toLower());
    // A usable path is answered, so the missing document is the only thing that can make the
    // export fail.
    prompts::script_answer(path);
    window.export_as(format);

    const QList<prompts::Shown> shown = prompts::take_shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, prompts::Kind::Critical);
    QCOMPARE(shown[0].title, QStringLiteral("Error"));
    QCOMPARE(shown[0].text, QStringLiteral("No se pudo exportar:\nNo handling file is loaded."));
    QVERIFY(!QFileInfo::exists(path));
}

void TestExportCommand::export_success_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected"); // expected file, or empty for the PDF

    QTest::newRow("CFG") << "CFG"
                         << "fleet_edited.cfg";
    QTest::newRow("TXT") << "TXT"
                         << "fleet_edited.txt";
    QTest::newRow("HTML") << "HTML"
                          << "fleet_edited.html";
    QTest::newRow("JSON") << "JSON"
                          << "fleet_edited.json";
    QTest::newRow("PDF") << "PDF"
                         << "";
}

// Each format writes its file from the whole document and says so; nothing in the
// document or the window changes: no Save target change, no backup, no status text.
void TestExportCommand::export_success()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("game/data"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("exports"))));
    // The Save target and the export go to separate folders, so that counting the entries of each
    // at the end reveals a backup or a leftover temporary file.
    const QString save_target = dir.filePath(QStringLiteral("game/data/handling.cfg"));
    QVERIFY(QFile::copy(data_path(QStringLiteral("fleet.cfg")), save_target));

    HandlingEditor window;
    window.data = std::make_shared<HandlingDocument>(edited_fleet());
    // The snapshot is the file without the edits and so differs from window.data. An export taken
    // from it would lack the new mass of MESA, 1500, and not match the expected file.
    window.original_data =
        std::make_shared<const HandlingDocument>(HandlingParser::parse_file(save_target));
    window.current_filepath = save_target;
    window.current_vehicle = QStringLiteral("MESA");
    window.search_edit->setText(QStringLiteral("BAN")); // the export covers hidden vehicles too
    // The two pointers show whether an object was replaced, and the copy shows whether the
    // document was changed in place. Both kinds of check are needed.
    const HandlingDocument *document_before = window.data.get();
    const HandlingDocument *snapshot_before = window.original_data.get();
    const HandlingDocument document_copy = *window.data;
    const QString status_before = window.status_label->text();

    const QString path = dir.filePath(QStringLiteral("exports/handling.") + format.toLower());
    prompts::script_answer(path);
    window.export_as(format);

    const QList<prompts::Shown> shown = prompts::take_shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, prompts::Kind::Information);
    QCOMPARE(shown[0].title, QStringLiteral("\u00c9xito"));
    QCOMPARE(shown[0].text, QStringLiteral("Archivo exportado correctamente como ") + format);

    if (format == QLatin1String("PDF")) {
        // Without poppler only the page count is left out; the test still requires a file that is
        // not empty.
        if (!poppler_missing())
            QCOMPARE(page_count(path), 1);
        QVERIFY(QFileInfo(path).size() > 0);
    } else {
        QByteArray written = read_bytes(path);
        QByteArray wanted = platform_lines(read_bytes(data_path(expected)));
        if (format == QLatin1String("TXT")) { // the date line is the time of the export
            QList<QByteArray> lines = written.split('\n');
            QList<QByteArray> wanted_lines = wanted.split('\n');
            // The line counts must agree first. Then the second line, index 1, is blanked on both
            // sides, and every other line still has to match byte for byte.
            QVERIFY(lines.size() == wanted_lines.size());
            lines[1] = wanted_lines[1] = QByteArray();
            written = lines.join('\n');
            wanted = wanted_lines.join('\n');
        }
        QCOMPARE(written, wanted);
    }

    QCOMPARE(window.data.get(), document_before);
    QVERIFY(*window.data == document_copy);
    QCOMPARE(window.original_data.get(), snapshot_before);
    QCOMPARE(window.current_filepath, std::optional<QString>(save_target));
    QCOMPARE(window.current_vehicle, std::optional<QString>(QStringLiteral("MESA")));
    QCOMPARE(window.status_label->text(), status_before);
    QCOMPARE(read_bytes(save_target), read_bytes(data_path(QStringLiteral("fleet.cfg"))));
    QCOMPARE(entry_count(dir.filePath(QStringLiteral("game/data"))), 1); // no backup taken
    QCOMPARE(entry_count(dir.filePath(QStringLiteral("exports"))), 1);
}

void TestExportCommand::export_failure_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("unencodable");

    // The parent folder does not exist, so no format can create its file there.
    for (const char *format : {"CFG", "TXT", "HTML", "JSON", "PDF"})
        QTest::addRow("%s into a missing folder", format) << QString::fromLatin1(format) << false;
    QTest::newRow("CFG with a value beyond Latin-1") << "CFG" << true;
}

// A writer's failure reaches the user as the failure box with its description; no
// success box, and an existing file is left as it was.
void TestExportCommand::export_failure()
{
    QFETCH(QString, format);
    QFETCH(bool, unencodable);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    HandlingEditor window;
    window.data = std::make_shared<HandlingDocument>(edited_fleet());
    QString path = dir.filePath(QStringLiteral("missing/handling.") + format.toLower());
    if (unencodable) {
        // U+0416 is a Cyrillic letter, above U+00FF, the last character of Latin-1, so the CFG
        // writer cannot encode it.
        window.data->cars.find(QStringLiteral("MESA"))
            ->set(field_keys::driveType, QStringLiteral("\u0416"));
        // This folder exists, so the value is the only cause of failure. The earlier content shows
        // whether the writer touched the file before it gave up.
        path = dir.filePath(QStringLiteral("handling.cfg"));
        QVERIFY(write_bytes(path, "previous"));
    }
    // Copied after the value was changed, so the comparison below looks only at what the export
    // did.
    const HandlingDocument document_copy = *window.data;

    prompts::script_answer(path);
    window.export_as(format);

    const QList<prompts::Shown> shown = prompts::take_shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, prompts::Kind::Critical);
    QCOMPARE(shown[0].title, QStringLiteral("Error"));
    const QString prefix = QStringLiteral("No se pudo exportar:\n");
    QVERIFY2(shown[0].text.startsWith(prefix), qPrintable(shown[0].text));
    // The reason differs with the format and the system, so the test asks only that some text
    // follows the prefix.
    QVERIFY2(!shown[0].text.mid(prefix.size()).trimmed().isEmpty(), qPrintable(shown[0].text));
    QVERIFY(*window.data == document_copy);
    if (unencodable)
        QCOMPARE(read_bytes(path), QByteArray("previous"));
    else
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));

    // The user can export again once the cause is gone.
    if (!unencodable) {
        // The same window is used again with a folder that exists. The unencodable case is left
        // out because its value is still in the document and would fail again.
        const QString good = dir.filePath(QStringLiteral("handling.") + format.toLower());
        prompts::script_answer(good);
        window.export_as(format);
        const QList<prompts::Shown> again = prompts::take_shown();
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].kind, prompts::Kind::Information);
        QVERIFY(QFileInfo(good).size() > 0);
    }
}

int main(int argc, char *argv[])
{
    // The helper mode is decided before any application object exists, since a process may have
    // only one. Painting a PDF needs fonts, hence QGuiApplication, but no widgets.
    if (argc == 3 && qstrcmp(argv[1], "--pdf-helper") == 0) {
        QGuiApplication app(argc, argv);
        return run_pdf_helper(QString::fromLocal8Bit(argv[2]));
    }
    // The application must exist before the tests create any windows. As it is declared before the
    // test object, it is also destroyed after it.
    QApplication app(argc, argv);
    TestExportCommand test;
    // Part of what QTEST_MAIN would supply; that macro is not used because it leaves no room for
    // the helper mode above.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_export_command.moc"
