/*
 * Applies a CSV table of field values to the vehicles of a handling file and writes the result.
 * The table is read and parsed first, then the handling file is loaded, then csv_table::apply
 * edits the document in memory and reports each change. The changes are converted to the form that
 * the set command lists, and document and list go together to write_document. An error at any
 * earlier step returns before that call.
 */
#include "cli_support.h"
#include "command_table.h"
#include "commands.h"
#include "modpack_support.h"

#include "handling/csv_table.h"

#include <QFile>
#include <QFileInfo>

namespace cli {

// The text refers to set for the checks, the backup and the JSON form, so it has to stay in line
// with the help of that command.
QString import_help()
{
    return QStringLiteral(
               "Usage: handling-tool import csv HANDLING CSV [-o OUT]\n"
               "\n"
               "Applies a spreadsheet table to the vehicles it names. The table is CSV\n"
               "(RFC 4180, UTF-8) with a header row of id and field names in any letter case,\n"
               "as \"handling-tool export csv\" writes it; columns may be left out or reordered.\n"
               "The separator is \",\" or, when the header line holds more of them, \";\" (as a\n"
               "spreadsheet set to a language with a decimal comma saves it). Blanks around a\n"
               "cell are ignored, a decimal comma reads as a point, and a leading \"'\" that\n"
               "export put before a formula-like text is removed. A cell whose text equals the\n"
               "vehicle's, or that is the same number in another form (\"850\" for \"850.0\"),\n"
               "changes nothing; any other cell is checked and stored as set does. A row naming\n"
               "a vehicle the file lacks, an unknown column or a refused value is an error\n"
               "naming its row and column, and nothing is written. Every change is listed; when\n"
               "nothing changed, HANDLING is not written.\n"
               "\n"
               "Without -o, HANDLING is written in place after its backup, as set does. The list\n"
               "of changes goes to standard output, or to standard error when the file does.\n"
               "\n"
               "Options:\n"
               "  --output OUT, -o OUT   write the changed file there (\"-\": standard output)\n"
               "  --dry-run              list what would change and write nothing\n"
               "  --json                 the changes as JSON (see \"handling-tool set --help\")\n"
               "  --quiet                no list of changes\n"
               "  --help                 this text\n"
               "\n") +
           command_table::statuses_paragraph(QStringLiteral("import"));
}

const CommandForm &import_form()
{
    // The minimum and the maximum are both 3, so run_import can index its arguments without
    // checking their number.
    static const CommandForm form{QStringLiteral("import"),
                                  OutputFlag | JsonFlag | QuietFlag | DryRunFlag,
                                  &import_help,
                                  3,
                                  3,
                                  QStringLiteral("csv, a handling file and a CSV file"),
                                  QStringLiteral("csv")};
    return form;
}

int run_import(const Options &options)
{
    // Position 0 holds the word "csv", so the handling file is at 1 and the table at 2.
    const QString &path = options.positional[1];
    const QString &csv_path = options.positional[2];

    QFile csv_file(csv_path);
    // A missing path and a folder get sentences of their own before open() is tried. Other
    // failures, such as missing permission, are reported with the text of the file object.
    if (!QFileInfo::exists(csv_path))
        return fail(QStringLiteral("Cannot read %1: there is no such file.").arg(shown(csv_path)));
    if (QFileInfo(csv_path).isDir())
        return fail(QStringLiteral("Cannot read %1: it is a folder.").arg(shown(csv_path)));
    if (!csv_file.open(QIODevice::ReadOnly))
        return fail(
            failure_sentence(csv_path, QStringLiteral("Cannot read %1"), csv_file.errorString()));
    const QByteArray bytes = csv_file.readAll();
    csv_table::Table table;
    QString error;
    // The table is parsed whole before the handling file is touched, so a malformed one ends the
    // command without loading the other file.
    if (!csv_table::parse(bytes, &table, &error))
        return fail(QStringLiteral("%1: %2; nothing was written.").arg(shown(csv_path), error));

    InputFile *const input =
        options.dry_run ? read_input(path) : read_input_to_rewrite(path, options.output);
    if (!input)
        return EXIT_TROUBLE;
    QList<csv_table::Change> changes;
    // The changes are made in the loaded document itself. If a row is refused after others were
    // applied, returning here drops the edited document, so a partly applied table is not written.
    if (!csv_table::apply(input->document, table, &changes, &error))
        return fail(QStringLiteral("%1, %2; nothing was written.").arg(shown(csv_path), error));

    // Same four values in the type that change_lines and change_json take; the order in which
    // apply reported them is kept.
    QList<FieldChange> listed;
    for (const csv_table::Change &change : changes)
        listed.append({change.id, change.key, change.before, change.after});
    warn_if_stopped(path, *input);
    Reporting reporting = reporting_of(options);
    // A table whose cells all match the vehicles leaves the list empty, and this flag tells
    // write_document so.
    reporting.unchanged = changes.isEmpty();
    if (options.json) // the list is made only for the output that shows it
        reporting.changes = change_json(listed);
    return write_document(path, options.output, input->document, change_lines(listed), EXIT_OK,
                          reporting);
}

} // namespace cli
