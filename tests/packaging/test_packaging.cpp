// The installed desktop integration: the files a desktop, a software centre, man and bash
// read, checked with the validators Debian uses, and the manual page and the completion
// held against the help texts of the installed handling-tool.

#include "support/files.h"
#include "support/process.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These constants are initialised from top to bottom, so ROOT has to stand before PREFIX and
// PREFIX before TOOL. The macros come from the build; the tests read the tree under ROOT and
// expect the project to be installed there before they run.
const QString ROOT = QStringLiteral(INSTALL_ROOT);
const QString PREFIX = ROOT + QStringLiteral("/usr");
const QString TOOL = PREFIX + QStringLiteral("/bin/handling-tool");
const QString APP = QStringLiteral(APP_ID);

// A finished program with its output as text. The status stays at -1 until a run sets it, so an
// unused Run never looks like a success.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs a program with input on its standard input (closed after it, so that nothing waits
// for more); the texts as UTF-8.
Run run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    support::RunOptions options;
    // The default argument is a null QByteArray, whereas QByteArray("") is empty but not null. The
    // exchange makes sure that run_process gets a non-null input from here, even when the caller
    // passes nothing.
    options.input = input.isNull() ? QByteArray("") : input;
    const support::Run done = support::run_process(program, arguments, options);
    Run result;
    result.status = done.status;
    result.out = QString::fromUtf8(done.out);
    // A negative status with no error text would leave a failed check without a message, so the
    // program is named instead. Error text that did arrive is kept, whatever the status.
    result.err = done.status < 0 && done.err.isEmpty()
                     ? QStringLiteral("%1 did not start or end").arg(program)
                     : QString::fromUtf8(done.err);
    return result;
}

QByteArray read_file(const QString &path)
{
    return support::read_bytes(path);
}

// Skips the test when a validator is missing; scripts/setup installs all of them.
#define REQUIRE_PROGRAM(name)                                                                      \
    if (QStandardPaths::findExecutable(QStringLiteral(name)).isEmpty())                            \
        QSKIP(name " is not installed (scripts/setup installs it)");

// The manual page's text with the font changes and escapes of roff taken out.
QString roff_to_text(QString roff)
{
    // The order matters at the end: "\e" has to be replaced last because it yields a bare
    // backslash, which an earlier step would take for the start of another escape. The roff text
    // "\e-" stands for "\-"; with "\e" replaced first, the step for "\-" would turn it into "-".
    roff.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    roff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    roff.replace(QStringLiteral("\\(lq"), QStringLiteral("\""));
    roff.replace(QStringLiteral("\\(rq"), QStringLiteral("\""));
    roff.replace(QStringLiteral("\\~"), QStringLiteral(" "));
    roff.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    return roff;
}

// One section (.SH) or subsection (.SS) of a manual page: its heading and its lines.
struct ManSection {
    // For a command this is the whole heading with its arguments, not just the name under which
    // the section is stored. The heading line itself is not among the lines.
    QString heading;
    QStringList lines;
};

// The subsections of the COMMANDS section by command name, and the other sections by name.
struct ManPage {
    // A QMap keeps its keys sorted, so walking the commands gives them in alphabetical order and
    // not in the order of the page.
    QMap<QString, ManSection> commands;
    QMap<QString, ManSection> sections;
};

// Expects text that roff_to_text has already converted. Lines before the first .SH are dropped,
// and lines between the COMMANDS heading and its first .SS go to the COMMANDS section itself. A
// heading that occurs twice leads to the same entry, so the lines of both parts add up there.
ManPage parse_man_page(const QString &text)
{
    ManPage page;
    // Points to the entry that takes the following lines. Inserting another entry into a QMap does
    // not move the existing ones, so the pointer stays valid while the page grows.
    ManSection *current = nullptr;
    QString section;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Takes the heading without the macro and without quotes: with skip 4, the line .SS "diff
        // A B" gives diff A B.
        const auto heading = [&](qsizetype skip) {
            QString h = line.mid(skip).trimmed();
            h.remove(QLatin1Char('"'));
            return h;
        };
        if (line.startsWith(QLatin1String(".SH "))) {
            section = heading(4);
            current = &page.sections[section];
            current->heading = section;
        } else if (line.startsWith(QLatin1String(".SS ")) && section == QLatin1String("COMMANDS")) {
            // The key is the first word, so a heading "export FORMAT INPUT" is found under
            // "export". A .SS outside COMMANDS does not come here; it is appended as an ordinary
            // line to the section it stands in, where man_entry takes it as the end of an entry.
            const QString h = heading(4);
            current = &page.commands[h.section(QLatin1Char(' '), 0, 0)];
            current->heading = h;
        } else if (current) {
            current->lines.append(line);
        }
    }
    return page;
}

bool has_word(const QStringList &lines, const QString &word)
{
    // A plain substring search would find too much: "--all" is part of "--allow-removals", and
    // "-o" is part of "--output". The two lookarounds refuse a match that has a letter, digit,
    // underscore or hyphen on either side, and escape() makes the word match literally.
    const QRegularExpression pattern(QStringLiteral("(?<![\\w-])") +
                                     QRegularExpression::escape(word) +
                                     QStringLiteral("(?![\\w-])"));
    for (const QString &line : lines) {
        if (pattern.match(line).hasMatch())
            return true;
    }
    return false;
}

// The indented lines under the first line of a help text that starts with `heading`.
QStringList help_block(const QString &help, const QString &heading)
{
    QStringList block;
    bool inside = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (inside) {
            // The block ends at the first line that does not start with a space, and an empty line
            // is such a line. Only the first block with this heading is read; help_options calls
            // again for later ones.
            if (!line.startsWith(QLatin1Char(' ')))
                break;
            block.append(line.trimmed());
        } else if (line.startsWith(heading)) {
            inside = true;
        }
    }
    return block;
}

// The first word of each entry of a help block: an entry starts two spaces in, and a line
// indented deeper continues the entry above it.
QStringList entry_words(const QString &help, const QString &heading)
{
    QStringList words;
    bool inside = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (inside) {
            if (!line.startsWith(QLatin1Char(' ')))
                break;
            // In "  merge  ..." the character at index 2 is the "m", so the line starts an entry;
            // in a line indented by four spaces it is a space, so the line is passed over. The
            // size is tested first, because index 2 does not exist in a shorter line.
            if (line.size() > 2 && line[2] != QLatin1Char(' ')) {
                const QString word = line.mid(2).section(QLatin1Char(' '), 0, 0);
                // A command with two forms has two entries but counts once, at its first place.
                // The order is kept because the caller compares it with the program's table.
                if (!words.contains(word))
                    words.append(word);
            }
        } else if (line.startsWith(heading)) {
            inside = true;
        }
    }
    return words;
}

// The options of a help text: the words starting with "-" in the name column of its
// "Options:" blocks ("--output OUTPUT, -o OUTPUT   write there ..." gives --output and -o).
// A command with two forms (set) has a block for each.
QStringList help_options(const QString &help)
{
    QStringList options;
    QStringList lines;
    for (QString rest = help; rest.contains(QStringLiteral("\nOptions:"));) {
        // The search includes the newline, and the + 1 then leaves it out, so rest begins with
        // "Options:" and help_block starts on its first line. As no newline precedes that word any
        // more, the next round can only find a later block, and the loop ends after the last one.
        rest = rest.mid(rest.indexOf(QStringLiteral("\nOptions:")) + 1);
        lines += help_block(rest, QStringLiteral("Options:"));
        rest = rest.mid(1);
    }
    for (const QString &line : lines) {
        // The name column ends at the first two spaces in a row, so a hyphenated word in the
        // description beside it is not taken for an option.
        const QString names = line.section(QStringLiteral("  "), 0, 0);
        for (QString word : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word.endsWith(QLatin1Char(',')))
                word.chop(1);
            // Words without a leading hyphen are placeholders such as OUTPUT and are passed over.
            // A value joined with "=" is cut off, so "--output=OUTPUT" gives "--output". Repeats
            // are kept: an option listed in two blocks is returned twice.
            if (word.startsWith(QLatin1Char('-')))
                options.append(word.section(QLatin1Char('='), 0, 0));
        }
    }
    return options;
}

// The options a manual page section describes: those named on the lines after its .TP.
QStringList man_options(const QStringList &lines)
{
    QStringList options;
    // The lookbehind keeps a match from starting inside a word or at the second hyphen, so
    // "--allow-removals" is captured once and whole. The pattern takes lower-case names.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)"));
    // Starts at 1 because each step looks at the line before. A label line naming "--output" and
    // "-o" gives both, while options mentioned in running text are ignored, as they do not follow
    // a .TP.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i - 1].startsWith(QLatin1String(".TP")))
            continue;
        for (auto it = option.globalMatch(lines[i]); it.hasNext();)
            options.append(it.next().captured(1));
    }
    return options;
}

// Unpacks the page with gzip, which also proves that the installed file really is compressed. Any
// failure gives an empty string, which the callers have to turn into a failed check themselves.
QString installed_man_page(const QString &name)
{
    const Run page =
        run(QStringLiteral("gzip"),
            {QStringLiteral("-dc"), PREFIX + QStringLiteral("/share/man/man1/%1.1.gz").arg(name)});
    return page.status == 0 ? page.out : QString();
}

// The lines of a manual page's entry ".TP" ".B label" up to the next ".TP" or heading.
QStringList man_entry(const QStringList &lines, const QString &label)
{
    QStringList entry;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The label line has to match as a whole: label "1" accepts ".B 1" but not ".B 10".
        if (!lines[i - 1].startsWith(QLatin1String(".TP")) ||
            lines[i].trimmed() != QStringLiteral(".B ") + label)
            continue;
        // ".S" covers both .SH and .SS. The label line is not part of the result. Without a
        // matching label the list stays empty, and has_word then finds nothing in it, so a missing
        // entry shows up as a gap.
        for (qsizetype j = i + 1; j < lines.size() && !lines[j].startsWith(QLatin1String(".TP")) &&
                                  !lines[j].startsWith(QLatin1String(".S"));
             ++j)
            entry.append(lines[j]);
        break;
    }
    return entry;
}

// What the installed program offers after the words given: its table of commands, options,
// formats and fields.
QStringList table_words(const QStringList &words)
{
    // The last word is the one being completed, the words before it are its context. An empty last
    // word asks for whatever may stand there, so {""} gives the commands; a "-" asks for options,
    // so {"export", "-"} gives those of export.
    QStringList arguments{QStringLiteral("--complete")};
    arguments += words;
    const Run done = run(TOOL, arguments);
    QStringList lines = done.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A failed run and an output without lines both give an empty list. This test also has to come
    // before removeFirst(), which needs a list that is not empty.
    if (done.status != 0 || lines.isEmpty())
        return {};
    // The first line of the output is not one of the words offered and is left out of the result.
    lines.removeFirst();
    return lines;
}

} // namespace

// QtTest runs the slots in the order of their declaration and calls a slot ending in _data first,
// to fill the rows of the test it is named after. The class has no fields, so no test depends on
// another; they share only the installed tree and the constants above.
class TestPackaging : public QObject {
    Q_OBJECT

private slots:
    void installed_files_data();
    void installed_files();
    void theme_icons_have_their_size_data();
    void theme_icons_have_their_size();
    void desktop_entry_is_valid();
    void metainfo_is_valid();
    void versions_agree();
    void licence_is_named();
    void man_pages_render_data();
    void man_pages_render();
    void man_page_covers_every_command_and_option();
    void completion_data();
    void completion();
    void debian_package_is_reproducible();
};

void TestPackaging::installed_files_data()
{
    // The paths are relative to PREFIX, and each one is its own row, so a missing file is reported
    // by name and the remaining rows still run.
    QTest::addColumn<QString>("path");
    for (const QString &path :
         {QStringLiteral("bin/tarvelin-handling-editor"), QStringLiteral("bin/handling-tool"),
          QStringLiteral("share/tarvelin-handling-editor/handling.txt"),
          QStringLiteral("share/applications/%1.desktop").arg(APP),
          QStringLiteral("share/metainfo/%1.metainfo.xml").arg(APP),
          QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(APP),
          QStringLiteral("share/man/man1/handling-tool.1.gz"),
          QStringLiteral("share/man/man1/tarvelin-handling-editor.1.gz"),
          QStringLiteral("share/bash-completion/completions/handling-tool"),
          QStringLiteral("share/doc/tarvelin-handling-editor/LICENSE")})
        QTest::newRow(qPrintable(path)) << path;
}

void TestPackaging::installed_files()
{
    QFETCH(QString, path);
    const QFileInfo info(PREFIX + QLatin1Char('/') + path);
    QVERIFY2(info.isFile(), qPrintable(info.filePath() + QStringLiteral(" was not installed")));
    // An empty file passes isFile(), so the size is checked as well.
    QVERIFY(info.size() > 0);
}

void TestPackaging::theme_icons_have_their_size_data()
{
    QTest::addColumn<int>("size");
    // The row name is built in printf style: 16 gives the row "16x16".
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestPackaging::theme_icons_have_their_size()
{
    // A desktop picks an icon by its folder's size; a picture of another size is shown scaled.
    QFETCH(int, size);
    // The first arg() fills both places marked %1, so size 16 gives the folder 16x16, and the
    // second one fills in the application's name.
    const QString path =
        PREFIX + QStringLiteral("/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(APP);
    // QImage reports no error of its own: a missing file and one that cannot be decoded both give
    // a null image.
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path + QStringLiteral(" is not an installed picture")));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
}

void TestPackaging::desktop_entry_is_valid()
{
    REQUIRE_PROGRAM("desktop-file-validate");
    const QString path = PREFIX + QStringLiteral("/share/applications/%1.desktop").arg(APP);
    const Run validate = run(QStringLiteral("desktop-file-validate"), {path});
    // The validator can print a warning and still exit with 0, so its output has to be empty too.
    QVERIFY2(validate.status == 0 && validate.out.isEmpty(),
             qPrintable(validate.out + validate.err));

    // The entry starts an installed program and shows the installed icon.
    const QString entry = QString::fromUtf8(read_file(path));
    // (?m) lets ^ match at the start of a line inside the file. \S+ stops at the first space, so
    // arguments after the program name are left out.
    const QString exec =
        QRegularExpression(QStringLiteral("(?m)^Exec=(\\S+)")).match(entry).captured(1);
    QVERIFY2(QFileInfo(PREFIX + QStringLiteral("/bin/") + exec).isExecutable(), qPrintable(exec));
    // The newlines on both sides make this a comparison of the whole line; a longer icon name that
    // begins with the same text would not pass.
    QVERIFY(entry.contains(QStringLiteral("\nIcon=") + APP + QLatin1Char('\n')));
    // A dock groups the window under the entry by the X11 window class, which Qt takes from
    // the application name: the program sets none, so it is the program file's name.
    QCOMPARE(
        QRegularExpression(QStringLiteral("(?m)^StartupWMClass=(.*)$")).match(entry).captured(1),
        QFileInfo(exec).fileName());
}

void TestPackaging::metainfo_is_valid()
{
    REQUIRE_PROGRAM("appstreamcli");
    // The tree as a software centre reads it: the AppStream file, the desktop entry it
    // launches and the icons; any warning fails.
    const Run validate = run(QStringLiteral("appstreamcli"),
                             {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                              QStringLiteral("--strict"), ROOT});
    QVERIFY2(validate.status == 0, qPrintable(validate.out + validate.err));

    // Every screenshot it shows is one of the pictures in docs/screenshots.
    const QString metainfo = QString::fromUtf8(
        read_file(PREFIX + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(APP)));
    // Accepts any attributes on the tag and any address before /docs/screenshots/, and captures
    // the file name after it.
    const QRegularExpression image(
        QStringLiteral("<image[^>]*>[^<]*/docs/screenshots/([^<]+)</image>"));
    int images = 0;
    for (auto it = image.globalMatch(metainfo); it.hasNext(); ++images) {
        const QString name = it.next().captured(1);
        QVERIFY2(QFileInfo::exists(QStringLiteral(PROJECT_SOURCE_DIR "/docs/screenshots/") + name),
                 qPrintable(name));
    }
    // Without this count the loop would pass without checking a single picture if the addresses no
    // longer matched the pattern.
    QVERIFY(images > 0);
}

void TestPackaging::versions_agree()
{
    // A new version of the project needs its release in the AppStream file (which also
    // dates the manual pages) and its entry in Debian's changelog.
    const QString version = QStringLiteral(HANDLING_VERSION);
    const QString metainfo = QString::fromUtf8(
        read_file(PREFIX + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(APP)));
    // match() returns the first hit, so the newest release has to stand at the top of the list.
    QCOMPARE(QRegularExpression(QStringLiteral("<release version=\"([^\"]+)\""))
                 .match(metainfo)
                 .captured(1),
             version);

    const QString changelog = QString::fromUtf8(
        read_file(QStringLiteral(PROJECT_SOURCE_DIR "/packaging/debian/changelog")));
    // Here ^ has no (?m) and matches only at the very start of the file, so the top entry counts.
    // The text in the brackets has to equal the project's version exactly; a revision added only
    // there makes the test fail.
    QCOMPARE(QRegularExpression(QStringLiteral("^tarvelin-handling-editor \\(([^)]+)\\)"))
                 .match(changelog)
                 .captured(1),
             version);
}

void TestPackaging::licence_is_named()
{
    const QByteArray licence = read_file(QStringLiteral(PROJECT_SOURCE_DIR "/LICENSE"));
    QVERIFY(licence.startsWith("MIT License\n"));
    QCOMPARE(read_file(PREFIX + QStringLiteral("/share/doc/tarvelin-handling-editor/LICENSE")),
             licence);

    const Run version = run(TOOL, {QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    QVERIFY2(version.out.contains(QStringLiteral("MIT licence")), qPrintable(version.out));

    // Debian's copyright file carries the same licence text, paragraph by paragraph.
    const QString copyright =
        QString::fromUtf8(read_file(QStringLiteral(PACKAGING_BUILD_DIR "/copyright")));
    // Splitting at blank lines and starting with part 2 leaves out the first two paragraphs, the
    // title being the first. trimmed() removes the newline at the end of the file, which would
    // otherwise become a further indented line.
    QString expected = QString::fromUtf8(licence).section(QStringLiteral("\n\n"), 2).trimmed();
    // Debian's format starts each continuation line with a space and writes an empty line as " .".
    // The blank lines have to be marked first: "a\n\nb" becomes "a\n.\nb" and then "a\n .\n b".
    // The other way round, the added spaces would separate the two newlines and no blank line
    // would be found.
    expected.replace(QStringLiteral("\n\n"), QStringLiteral("\n.\n"));
    expected.replace(QStringLiteral("\n"), QStringLiteral("\n "));
    QVERIFY2(copyright.contains(QStringLiteral("License: Expat\n ") + expected + QLatin1Char('\n')),
             qPrintable(copyright));
}

void TestPackaging::man_pages_render_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("handling-tool") << QStringLiteral("handling-tool");
    QTest::newRow("tarvelin-handling-editor") << QStringLiteral("tarvelin-handling-editor");
}

void TestPackaging::man_pages_render()
{
    REQUIRE_PROGRAM("groff");
    REQUIRE_PROGRAM("lexgrog");
    QFETCH(QString, name);
    const QString page = installed_man_page(name);
    QVERIFY2(!page.isEmpty(),
             qPrintable(name + QStringLiteral(".1.gz is not an installed gzip file")));

    // groff with every warning on says nothing about a well-formed page.
    const Run render = run(QStringLiteral("groff"),
                           {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                            QStringLiteral("-z")},
                           page.toUtf8());
    QVERIFY2(render.status == 0 && render.err.isEmpty(), qPrintable(render.err));

    // man's index (whatis, apropos) finds the page's name line.
    const Run index = run(QStringLiteral("lexgrog"),
                          {PREFIX + QStringLiteral("/share/man/man1/%1.1.gz").arg(name)});
    // lexgrog prints the name and the description in quotes. Including the opening quote in the
    // search makes sure that the name begins there and is not the end of a longer one.
    QVERIFY2(index.status == 0 && index.out.contains(QStringLiteral("\"%1 - ").arg(name)),
             qPrintable(index.out + index.err));
}

void TestPackaging::man_page_covers_every_command_and_option()
{
    // Whoever adds a command, an option, an export format or a field to the help texts
    // adds it to packaging/handling-tool.1.in too; each gap is reported on its own line.
    const ManPage man =
        parse_man_page(roff_to_text(installed_man_page(QStringLiteral("handling-tool"))));
    QVERIFY2(!man.commands.isEmpty(), "the manual page has no command subsections under COMMANDS");
    const QString page = QStringLiteral("packaging/handling-tool.1.in");
    QStringList gaps;

    // The commands and options come from the program's table, which its help texts and its
    // completion share.
    const Run help = run(TOOL, {QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QStringList commands = table_words({QString()});
    // The table offers help as a command, but the comparison below expects a "Commands:" block
    // without it, and no subsection is asked for it.
    commands.removeAll(QStringLiteral("help"));
    QVERIFY2(!commands.isEmpty(), "handling-tool --complete offers no command");
    // Compares the order as well as the words, so the help text has to list its commands in the
    // order of the table.
    QCOMPARE(entry_words(help.out, QStringLiteral("Commands:")), commands);

    const QStringList program_options = table_words({QStringLiteral("-")});
    QCOMPARE(help_options(help.out), program_options);
    for (const QString &option : program_options) {
        if (!has_word(man.sections.value(QStringLiteral("OPTIONS")).lines, option))
            gaps.append(QStringLiteral("the program's option %1 is missing in the OPTIONS "
                                       "section of %2")
                            .arg(option, page));
    }
    // Each command's statuses, as the program's help lists them ("  merge    0 merged, 1
    // conflicts left, 2 an error"), are in the EXIT STATUS section beside its name.
    const QStringList exit_section = man.sections.value(QStringLiteral("EXIT STATUS")).lines;
    // Traced for the line "merge    0 merged, 1 conflicts left, 2 an error": the first word gives
    // the command merge. The rest is trimmed so that ^ meets the 0 directly, and the pattern then
    // finds a digit at the start or after ", ", which gives 0, 1 and 2. A digit elsewhere in a
    // description is not taken.
    for (const QString &line : help_block(help.out, QStringLiteral("Exit status"))) {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        static const QRegularExpression code(QStringLiteral("(?:^|, )(\\d) "));
        for (auto it = code.globalMatch(line.section(QLatin1Char(' '), 1).trimmed());
             it.hasNext();) {
            const QString status = it.next().captured(1);
            // The command has to be named under the entry of this very status. Being named
            // elsewhere in the section is not enough.
            const bool found = has_word(man_entry(exit_section, status), command);
            if (!found)
                gaps.append(QStringLiteral("\"handling-tool --help\" gives %1 the exit status "
                                           "%2, which the EXIT STATUS section of %3 does not "
                                           "name for it")
                                .arg(command, status, page));
        }
    }

    for (const QString &command : commands) {
        if (!man.commands.contains(command)) {
            gaps.append(
                QStringLiteral(
                    "\"handling-tool --help\" lists the command %1, which has no subsection "
                    "\".SS %1 ...\" under COMMANDS in %2")
                    .arg(command, page));
            // One gap is enough for a command without a subsection; going on would report each of
            // its options as well.
            continue;
        }
        // On a const QMap, operator[] returns a copy and inserts nothing. Binding it to a const
        // reference keeps that copy alive to the end of the loop's body.
        const ManSection &section = man.commands[command];
        const Run command_help = run(TOOL, {command, QStringLiteral("--help")});
        // Stops the test at once instead of adding a gap, because without the help text the
        // comparisons below would report options that are not really missing.
        QVERIFY2(command_help.status == 0,
                 qPrintable(command + QStringLiteral(" --help: ") + command_help.err));
        const QStringList options = table_words({command, QStringLiteral("-")});
        QStringList listed = help_options(command_help.out);
        QStringList sorted = options;
        listed.sort();
        sorted.sort();
        // Both lists are sorted copies, so a different order is accepted here, while an option
        // missing from or repeated in just one of them is a gap. The message shows the unsorted
        // lists.
        if (listed != sorted)
            gaps.append(
                QStringLiteral("\"handling-tool %1 --help\" lists the options %2, its "
                               "table %3")
                    .arg(command, help_options(command_help.out).join(' '), options.join(' ')));
        for (const QString &option : options) {
            if (!has_word(section.lines, option))
                gaps.append(
                    QStringLiteral(
                        "\"handling-tool %1 --help\" lists the option %2, missing in the %1 "
                        "subsection of %3")
                        .arg(command, option, page));
        }
        // The opposite direction: an option that the program no longer has must not stay in the
        // manual. man_options looks at label lines alone, so a subsection may still mention
        // another command's option in its text.
        for (const QString &option : man_options(section.lines)) {
            if (!options.contains(option))
                gaps.append(
                    QStringLiteral(
                        "%1 describes the option %2 of %3, which \"handling-tool %3 --help\" "
                        "does not list")
                        .arg(page, option, command));
        }
        if (command == QLatin1String("export")) {
            const QStringList formats = table_words({command, QString()});
            if (formats.isEmpty())
                gaps.append(QStringLiteral("the table of handling-tool offers no export format"));
            for (const QString &format : formats) {
                // Compares whole lines, so the format needs its own ".B json" line; the word in a
                // sentence does not count.
                if (!section.lines.contains(QStringLiteral(".B ") + format))
                    gaps.append(
                        QStringLiteral("handling-tool offers the export format %1, which has no "
                                       "\".B %1\" entry in the export subsection of %2")
                            .arg(format, page));
            }
        }
        if (command == QLatin1String("get")) {
            // F and V merely fill the places of the file and the vehicle, so that the empty last
            // word stands where a field is expected.
            const QStringList fields =
                table_words({command, QStringLiteral("F"), QStringLiteral("V"), QString()});
            for (const QString &field : fields) {
                if (!has_word(man.sections.value(QStringLiteral("FIELDS")).lines, field))
                    gaps.append(QStringLiteral("handling-tool offers the field %1, missing in the "
                                               "FIELDS section of %2")
                                    .arg(field, page));
            }
        }
    }
    // Finds subsections whose command the program does not have. As help was taken out of the
    // commands above, a subsection for it would be reported here too.
    for (const QString &command : man.commands.keys()) {
        if (!commands.contains(command))
            gaps.append(
                QStringLiteral(
                    "%1 describes the command %2, which \"handling-tool --help\" does not list")
                    .arg(page, command));
    }
    // The gaps are collected and reported together, so one run shows everything that has to be
    // added to the page.
    QVERIFY2(gaps.isEmpty(), qPrintable(QLatin1Char('\n') + gaps.join(QLatin1Char('\n'))));
}

void TestPackaging::completion_data()
{
    // The first word is the program and the last is the one at the cursor, where an empty string
    // means that a new word has just begun. The expected words may be in any order, because the
    // test sorts both sides.
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");

    // The folder the completion runs in holds a.cfg and b.csv, for the file names.
    const QString tool = QStringLiteral("handling-tool");
    const QStringList files{"a.cfg", "b.csv"};
    const QStringList commands{"export", "check", "diff", "get", "set", "merge", "import", "help"};
    QTest::newRow("commands") << QStringList{tool, ""} << commands;
    QTest::newRow("command prefix") << QStringList{tool, "di"} << QStringList{"diff"};
    QTest::newRow("program options")
        << QStringList{tool, "--"} << QStringList{"--help", "--version"};
    QTest::newRow("export formats") << QStringList{tool, "export", ""}
                                    << QStringList{"cfg", "json", "txt", "html", "pdf", "csv"};
    QTest::newRow("export input") << QStringList{tool, "export", "json", ""} << files;
    // The word csv has to come first; file names are offered only after it, as the next row shows.
    QTest::newRow("import keyword") << QStringList{tool, "import", ""} << QStringList{"csv"};
    QTest::newRow("import files") << QStringList{tool, "import", "csv", "a.cfg", ""} << files;
    QTest::newRow("check options")
        << QStringList{tool, "check", "--"} << QStringList{"--json", "--strict", "--help"};
    QTest::newRow("check files") << QStringList{tool, "check", "a.cfg", ""} << files;
    QTest::newRow("set options") << QStringList{tool, "set", "--"}
                                 << QStringList{"--output",  "--all",  "--category", "--match",
                                                "--dry-run", "--json", "--quiet",    "--help"};
    QTest::newRow("set output option")
        << QStringList{tool, "set", "a.cfg", "--o"} << QStringList{"--output"};
    QTest::newRow("set output file") << QStringList{tool, "set", "a.cfg", "-o", ""} << files;
    // The program file's part before "=" is not repeated in the answer: readline treats "=" as a
    // word of its own and replaces just the "b" after it, so the answer is "b.csv" and not
    // "--output=b.csv".
    QTest::newRow("set output file after =")
        << QStringList{tool, "set", "a.cfg", "--output=b"} << QStringList{"b.csv"};
    // A field to be set is offered with its "=", so that the value can follow directly. The get
    // row further down expects the bare name.
    QTest::newRow("set field") << QStringList{tool, "set", "a.cfg", "banshee", "maxV"}
                               << QStringList{"maxVelocity="};
    QTest::newRow("batch set field")
        << QStringList{tool, "set", "a.cfg", "--all", "ma"} << QStringList{"mass=", "maxVelocity="};
    QTest::newRow("category keys")
        << QStringList{tool, "set", "a.cfg", "--category", ""}
        << QStringList{"sports", "offroad", "lowrider", "bikes", "boats", "air"};
    QTest::newRow("edit after a category")
        << QStringList{tool, "set", "a.cfg", "--category", "bikes", "trac"}
        << QStringList{"tractionMult=", "tractionLoss=", "tractionBias="};
    QTest::newRow("edit after a match")
        << QStringList{tool, "set", "a.cfg", "--match", "ban", "numG"} << QStringList{"numGears="};
    // The text to match is free, so nothing may be offered, not even the file names. The rows for
    // a vehicle name and a merge label expect the same.
    QTest::newRow("match text") << QStringList{tool, "set", "a.cfg", "--match", ""}
                                << QStringList{};
    QTest::newRow("get field after an option")
        << QStringList{tool, "get", "--json", "a.cfg", "banshee", "steer"}
        << QStringList{"steeringLock"};
    QTest::newRow("vehicle name") << QStringList{tool, "get", "a.cfg", "ban"} << QStringList{};
    QTest::newRow("merge option") << QStringList{tool, "merge", "--a"}
                                  << QStringList{"--allow-removals"};
    QTest::newRow("merge label") << QStringList{tool, "merge", "-L", ""} << QStringList{};
    // The label belongs to -L and does not count as a file, so the next word is completed as the
    // first file.
    QTest::newRow("merge files after a label")
        << QStringList{tool, "merge", "-L", "ours", ""} << files;
    QTest::newRow("help command") << QStringList{tool, "help", "ex"} << QStringList{"export"};
}

void TestPackaging::completion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);

    // An interactive bash with bash-completion, which loads the installed completion on
    // demand from the installed tree (XDG_DATA_DIRS); the function is then called as
    // readline calls it, with the words split where readline splits them (at "=").
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString rc = home.filePath(QStringLiteral("bashrc"));
    QVERIFY(support::write_bytes(rc, "source /usr/share/bash-completion/bash_completion\n"));
    if (!QFile::exists(QStringLiteral("/usr/share/bash-completion/bash_completion")))
        QSKIP("bash-completion is not installed (scripts/setup installs it)");
    const QString work = home.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(support::write_bytes(work + QStringLiteral("/a.cfg"), ""));
    QVERIFY(support::write_bytes(work + QStringLiteral("/b.csv"), ""));

    QStringList split;
    for (const QString &word : words) {
        // "--output=b" has its "=" at index 8 and becomes the three words "--output", "=" and "b".
        // The rows have no other word with "=", so words without a leading hyphen are passed on
        // whole.
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (equals > 0 && word.startsWith(QLatin1Char('-')))
            split << word.left(equals) << QStringLiteral("=") << word.mid(equals + 1);
        else
            split << word;
    }
    // Each word is put in single quotes, which keeps an empty word as an element of the array. A
    // word in the rows must therefore not contain a single quote itself.
    QString script = QStringLiteral("COMP_WORDS=(");
    for (const QString &word : split)
        script += QStringLiteral(" '") + word + QLatin1Char('\'');
    // The cursor is at the end of the last word: for {"handling-tool", ""} COMP_CWORD is 1 and
    // COMP_LINE ends with a space. Exit codes 3 and 4 tell a completion that cannot be loaded from
    // one that is not registered. The function's name is cut out of what complete -p prints,
    // between "-F " and the next space, and gets the command, the current and the previous word as
    // arguments. The other percent signs are left alone by arg(), as no digit follows them.
    script += QStringLiteral(" ); COMP_CWORD=%1; COMP_LINE='%2'; COMP_POINT=${#COMP_LINE}\n"
                             "__load_completion handling-tool || exit 3\n"
                             "completion=$(complete -p handling-tool) || exit 4\n"
                             "function=${completion#*-F }; function=${function%% *}\n"
                             "\"$function\" handling-tool \"${COMP_WORDS[COMP_CWORD]}\" "
                             "\"${COMP_WORDS[COMP_CWORD-1]}\" 2>/dev/null\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                  .arg(split.size() - 1)
                  .arg(words.join(QLatin1Char(' ')));
    support::RunOptions options;
    // File names are completed from the current folder, so it has to be the one that holds just
    // a.cfg and b.csv.
    options.directory = work;
    options.input = QByteArray("");
    // With the temporary folder as home, the personal bash files of whoever runs the test cannot
    // change the result.
    options.environment.insert(QStringLiteral("HOME"), home.path());
    // The installed bin folder goes first, so that the name handling-tool leads to the installed
    // program and not to another one on the system.
    options.environment.insert(QStringLiteral("PATH"),
                               PREFIX + QStringLiteral("/bin:") +
                                   options.environment.value(QStringLiteral("PATH")));
    options.environment.insert(QStringLiteral("XDG_DATA_DIRS"), PREFIX + QStringLiteral("/share"));
    const support::Run bash = support::run_process(
        QStringLiteral("bash"),
        {QStringLiteral("--rcfile"), rc, QStringLiteral("-i"), QStringLiteral("-c"), script},
        options);
    QVERIFY2(bash.status == 0, bash.err.constData());
    // With nothing to offer, printf still prints one empty line. Skipping empty parts turns it
    // into the empty list that some rows expect.
    QStringList offered = QString::fromUtf8(bash.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();
    expected.sort();
    QCOMPARE(offered, expected);
}

void TestPackaging::debian_package_is_reproducible()
{
    REQUIRE_PROGRAM("dpkg-deb");
    REQUIRE_PROGRAM("dpkg-shlibdeps");
    REQUIRE_PROGRAM("tar");
    // Two packages of the same build, made a few seconds apart, so that every installed
    // file has a new time: with SOURCE_DATE_EPOCH set, the same bytes, every time in them
    // that one, the archive sorted by name.
    support::RunOptions options;
    // Counted in seconds from the start of 1970, this is 2001-09-09 01:46:40 in UTC, the time that
    // the listing below is searched for.
    options.environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1000000000"));
    options.environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    options.timeout_ms = 600000;
    QByteArray packages[2];
    QString deb;
    // Declared outside the loop because the folders are deleted with these objects, and the second
    // package is still read after the loop.
    QTemporaryDir dirs[2];
    for (int i = 0; i < 2; ++i) {
        QVERIFY(dirs[i].isValid());
        if (i == 1)
            QTest::qWait(1100);
        const support::Run made = support::run_process(
            QStringLiteral(CPACK_COMMAND),
            {QStringLiteral("--config"), QStringLiteral(CPACK_CONFIG), QStringLiteral("-G"),
             QStringLiteral("DEB"), QStringLiteral("-B"), dirs[i].path()},
            options);
        QVERIFY2(made.status == 0, made.out.constData());
        const QStringList debs = QDir(dirs[i].path()).entryList({QStringLiteral("*.deb")});
        // Each run writes to its own empty folder, so exactly one package has to be there and
        // front() is valid.
        QCOMPARE(debs.size(), 1);
        deb = dirs[i].filePath(debs.front());
        packages[i] = read_file(deb);
    }
    // Two files that could not be read would both be empty and so count as equal.
    QVERIFY(!packages[0].isEmpty());
    QVERIFY2(packages[0] == packages[1], "two packages of the same build differ");

    support::RunOptions in_utc;
    in_utc.environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // After -c, sh takes the next argument as $0 and the one after it as $1, hence the second "sh"
    // before the package's path. The script lists the installed files first and the control files
    // second. TZ makes tar print the times in UTC, as the check expects.
    const support::Run listed = support::run_process(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("dpkg-deb --fsys-tarfile \"$1\" | tar -tv --full-time; dpkg-deb "
                        "--ctrl-tarfile \"$1\" | tar -tv --full-time"),
         QStringLiteral("sh"), deb},
        in_utc);
    QCOMPARE(listed.status, 0);
    const QStringList entries =
        QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Makes sure that there is a real listing; the loop below would accept an empty one without a
    // single check.
    QVERIFY(entries.size() > 10);
    QStringList names;
    for (const QString &entry : entries) {
        QVERIFY2(entry.contains(QStringLiteral(" 2001-09-09 01:46:40 ")), qPrintable(entry));
        // The times are checked in both archives, the names only for paths below ./usr, which
        // leaves out the control files. A line ending in " ./usr/bin/handling-tool" gives
        // "usr/bin/handling-tool".
        if (entry.contains(QStringLiteral(" ./usr")))
            names.append(entry.section(QStringLiteral(" ./"), 1));
    }
    QStringList sorted = names;
    // QString compares by character code and not by the rules of a language, so the expected order
    // is the same on every system.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);

    // What apt shows and installs beside it: Qt's own texts in the interface's languages
    // and the font of its Japanese texts.
    const auto field = [&](const char *name) {
        // Asked for a single field, dpkg-deb prints its value without the name; trimmed() removes
        // the newline after it.
        return QString::fromUtf8(
                   support::run_process(QStringLiteral("dpkg-deb"),
                                        {QStringLiteral("--field"), deb, QString::fromLatin1(name)})
                       .out)
            .trimmed();
    };
    const QString recommends = field("Recommends");
    // The list is split so that a package has to be an entry of its own, not part of a longer
    // name.
    for (const QString &package :
         {QStringLiteral("qt6-translations-l10n"), QStringLiteral("fonts-noto-cjk"),
          QStringLiteral("fonts-dejavu-core")})
        QVERIFY2(recommends.split(QStringLiteral(", ")).contains(package), qPrintable(recommends));
    QCOMPARE(field("Architecture"),
             QString::fromUtf8(support::run_process(QStringLiteral("dpkg"),
                                                    {QStringLiteral("--print-architecture")})
                                   .out)
                 .trimmed());
    // Searched as a part of the text, unlike the recommendations, because an entry here can carry
    // a version condition after the name.
    QVERIFY2(field("Depends").contains(QStringLiteral("libqt6widgets6")),
             qPrintable(field("Depends")));
}

// The variant without a GUI creates a QCoreApplication, so the tests run without a display; QImage
// does not need one to load a picture. The moc output is included below because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPackaging)
#include "test_packaging.moc"
