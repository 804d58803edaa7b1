#include "cli_support.h"
#include "commands.h"
#include "modpack_support.h"

#include "handling/csv_table.h"
#include "handling/field_defs.h"

#include <QFile>
#include <QFileInfo>

namespace cli {

QString import_help()
{
    return QStringLiteral(
        "Usage: handling-tool import csv HANDLING CSV [-o OUT]\n"
        "\n"
        "Applies a spreadsheet table to the vehicles it names. The table is CSV\n"
        "(RFC 4180, UTF-8) with a header row of id and field names, as \"handling-tool\n"
        "export csv\" writes it; columns may be left out or reordered. A cell whose text\n"
        "equals the vehicle's, or that is the same number in another form (\"850\" for\n"
        "\"850.0\"), changes nothing; any other cell is checked as set checks a value and\n"
        "stored as written. A row naming a vehicle the file lacks, an unknown column or a\n"
        "refused value is an error naming its row and column, and nothing is written.\n"
        "Every change is listed.\n"
        "\n"
        "Without -o, HANDLING is written in place after its backup, as set does.\n"
        "\n"
        "Options:\n"
        "  --output OUT, -o OUT   write the changed file there (\"-\": standard output)\n"
        "  --help                 this text\n"
        "\n"
        "Exit status: 0 when the file was written, 2 on any error.\n");
}

const CommandForm &import_form()
{
    static const CommandForm form{QStringLiteral("import"),
                                  OutputFlag,
                                  &import_help,
                                  3,
                                  3,
                                  QStringLiteral("csv, a handling file and a CSV file"),
                                  QStringLiteral("csv")};
    return form;
}

int run_import(const Options &options)
{
    const QString &path = options.positional[1];
    const QString &csv_path = options.positional[2];

    QFile csv_file(csv_path);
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
    if (!csv_table::parse(bytes, &table, &error))
        return fail(QStringLiteral("%1: %2; nothing was written.").arg(shown(csv_path), error));

    InputFile *const input = read_input_to_rewrite(path, options.output);
    if (!input)
        return EXIT_TROUBLE;
    QList<csv_table::Change> changes;
    const auto refusal = [](const QString &key, const QString &text) {
        return field_rules::refusal(key, text, field_rules::Refusals::Editor);
    };
    if (!csv_table::apply(input->document, table, refusal, &changes, &error))
        return fail(QStringLiteral("%1, %2; nothing was written.").arg(shown(csv_path), error));

    QString report;
    for (const csv_table::Change &change : changes)
        report += QStringLiteral("%1 %2: %3 -> %4\n")
                      .arg(change.id, change.key, change.before, change.after);
    warn_if_stopped(path, *input);
    return write_document(path, options.output, input->document, report, EXIT_OK);
}

} // namespace cli
