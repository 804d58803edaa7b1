/*
 * Writes a handling document in a chosen format, to a named file or to standard output. run_export
 * settles the format and the paths before it reads the input, so a wrong command line costs no
 * parsing. It then takes one of two routes: export_bytes builds the contents in memory for
 * standard output, and write_export hands the document to the format's file writer. Both routes
 * choose by the same lower-case name, so a new format needs a branch in each as well as its entry
 * in command_table::formats().
 */
#include "cli_support.h"
#include "command_table.h"
#include "commands.h"
#include "pdf_writer.h"

#include "export/text_exports.h"
#include "handling/csv_table.h"
#include "handling/field_table.h"
#include "handling/file_write.h"

#include <QDateTime>

namespace cli {
namespace {

// The text that the format's writer puts in a file, LF line breaks; for cfg, the
// handling file's text. Nullopt with a printed error when it cannot be made.
std::optional<QByteArray> export_bytes(const QString &format, const HandlingDocument &document)
{
    if (format == QLatin1String("json"))
        return text_exports::json_text(document).toUtf8();
    if (format == QLatin1String("txt"))
        return text_exports::txt_report_text(document, QDateTime::currentDateTime()).toUtf8();
    if (format == QLatin1String("html"))
        return text_exports::html_page_text(document).toUtf8();
    if (format == QLatin1String("csv"))
        return csv_table::document_csv(document);
    // The same bytes, checked to read back as the same vehicles, that a file would get.
    QByteArray bytes;
    // Every name not matched above ends here. That means cfg, because run_export refuses pdf for
    // standard output before calling this.
    const Outcome built = HandlingParser::file_bytes(document, &bytes);
    if (!built) {
        fail(QStringLiteral("Cannot make the handling file: %1.").arg(cause(built.error())));
        return std::nullopt;
    }
    return bytes;
}

// The file counterpart of export_bytes. Its last line takes any name not matched before it as pdf,
// so the format must already be lower case and checked against command_table::formats(); a listed
// format without a branch here would be written as a PDF.
Outcome write_export(const QString &format, const HandlingDocument &document, const QString &path)
{
    if (format == QLatin1String("cfg"))
        return HandlingParser::save_file(path, document);
    if (format == QLatin1String("json"))
        return text_exports::export_json(document, path);
    if (format == QLatin1String("txt"))
        return text_exports::export_txt(document, path);
    if (format == QLatin1String("html"))
        return text_exports::export_html(document, path);
    if (format == QLatin1String("csv")) // CR LF rows on every system, as CSV has them
        return file_write::replace_contents(path, csv_table::document_csv(document));
    return pdf_writer::write(document, path);
}

} // namespace

// Parses the arguments ahead of the command itself, only to look at the format. A parse error is
// dropped here and counts as no, as do a request for help and a missing format. The match ignores
// letter case because run_export lowers the format: "PDF" must give yes just as "pdf" does.
bool export_needs_gui(const QStringList &arguments)
{
    QString error;
    const std::optional<Options> options =
        parse_options(QStringLiteral("export"), arguments, 0, &error);
    return options && !options->help && !options->positional.isEmpty() &&
           options->positional.front().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

QString export_help()
{
    // The text is joined from pieces so that the number of csv fields comes from field_table and
    // the exit statuses from the command table, and neither has to be kept in step by hand.
    return QStringLiteral(
               "Usage: handling-tool export FORMAT INPUT [OUTPUT]\n"
               "\n"
               "Reads INPUT as the editor does and writes OUTPUT with the editor's own export\n"
               "writer, so the file is the one that the editor's Export As... writes.\n"
               "FORMAT, in any letter case:\n"
               "  cfg    the handling file itself (Latin-1), as Save writes it, without a backup\n"
               "  json   every vehicle record as JSON\n"
               "  txt    the text report (vehicle, mass, top speed, acceleration, drive, engine)\n"
               "  html   the fleet page of vehicle cards\n"
               "  pdf    the PDF listing (needs no display)\n"
               "  csv    a spreadsheet table: a header of id and the ") +
           QString::number(field_table::FIELD_COUNT) +
           QStringLiteral(
               " field names, one row\n"
               "         per vehicle in file order, texts as the file holds them (UTF-8);\n"
               "         a text a spreadsheet would run as a formula (=, +, -, @, TAB or CR,\n"
               "         and no number) gets a leading ', which import removes;\n"
               "         \"handling-tool import csv\" applies an edited table\n"
               "INPUT \"-\" reads the handling file from standard input. OUTPUT \"-\", or no\n"
               "OUTPUT, writes cfg, json, txt, html or csv to standard output. OUTPUT may not be\n"
               "INPUT itself: use \"handling-tool set\" to change a file in place.\n"
               "\n"
               "Options:\n"
               "  --help     this text\n"
               "\n") +
           command_table::statuses_paragraph(QStringLiteral("export"));
}

const CommandForm &export_form()
{
    // The 2 and 3 bound the number of arguments: FORMAT and INPUT are required, OUTPUT is
    // optional. run_export relies on the lower bound, since it indexes the first two without a
    // check.
    static const CommandForm form{QStringLiteral("export"),
                                  0,
                                  &export_help,
                                  2,
                                  3,
                                  QStringLiteral("FORMAT, INPUT and OUTPUT (or none)")};
    return form;
}

int run_export(const Options &options)
{
    // Lowered once here, so "JSON" becomes "json" and the exact comparisons further on hold. The
    // error message below still quotes the format as it was typed.
    const QString format = options.positional[0].toLower();
    const QString &input_path = options.positional[1];
    // A missing OUTPUT becomes "-", so "export json INPUT" and "export json INPUT -" take the same
    // path from here on.
    const QString output_path = options.positional.value(2, QStringLiteral("-"));
    if (!command_table::formats().contains(format)) {
        return fail(
            QStringLiteral("\"%1\" is not an export format: use cfg, json, txt, html, pdf or csv.")
                .arg(options.positional[0]));
    }
    const bool to_stdout = output_path == QLatin1String("-");
    if (to_stdout && format == QLatin1String("pdf"))
        return fail(QStringLiteral("A PDF cannot go to standard output: name an output file."));
    // Tested before anything is opened for writing, and only for a named output, as "-" stands for
    // a stream and not for a path.
    if (!to_stdout && same_file(input_path, output_path)) {
        return fail(
            QStringLiteral(
                "The output %1 is the input file itself; an export never writes over its input "
                "(\"handling-tool set\" changes a file in place, with a backup).")
                .arg(shown(output_path)));
    }

    const InputFile *const input = read_input(input_path);
    if (!input)
        return EXIT_TROUBLE;
    // The warning does not end the export: what was read is still written, and the exit status
    // does not change on its account.
    warn_if_stopped(input_path, *input);

    if (to_stdout) {
        const std::optional<QByteArray> bytes = export_bytes(format, input->document);
        if (!bytes)
            return EXIT_TROUBLE;
        // The bytes a file gets: the platform's line separator (CSV has CR LF already).
        print_bytes(format == QLatin1String("csv") ? *bytes
                                                   : file_write::with_platform_newlines(*bytes));
        return EXIT_OK;
    }
    const Outcome written = write_export(format, input->document, output_path);
    if (!written)
        return fail(
            failure_sentence(output_path, QStringLiteral("Cannot write %1"), written.error()));
    return EXIT_OK;
}

} // namespace cli
