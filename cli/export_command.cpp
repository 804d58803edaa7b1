#include "cli_support.h"
#include "command_table.h"
#include "commands.h"
#include "pdf_writer.h"

#include "export/export_formats.h"

namespace cli {
namespace {

// The formats' names as a sentence: "cfg, json, txt, html, pdf or csv".
QString listed(const QStringList &names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           names.last();
}

QStringList names_to_stdout()
{
    QStringList names;
    for (const export_formats::Format &format : export_formats::all()) {
        if (format.bytes)
            names.append(format.name);
    }
    return names;
}

// The help's entry of a format: its name in a column of its own, its lines beside it.
QString help_entry(const export_formats::Format &format)
{
    const QString indent(9, QLatin1Char(' '));
    const QStringList lines = format.help.split(QLatin1Char('\n'));
    QString entry = QStringLiteral("  ") + format.name.leftJustified(7) + lines.first() + u'\n';
    for (qsizetype i = 1; i < lines.size(); ++i)
        entry += indent + lines[i] + u'\n';
    return entry;
}

} // namespace

bool export_needs_gui(const QStringList &arguments)
{
    QString error;
    const std::optional<Options> options =
        parse_options(QStringLiteral("export"), arguments, 0, &error);
    if (!options || options->help || options->positional.isEmpty())
        return false;
    const export_formats::Format *format =
        export_formats::named(options->positional.front().toLower());
    // A format without a writer in the table is drawn with Qt Gui, by the PDF module.
    return format && !format->write;
}

QString export_help()
{
    QString formats;
    for (const export_formats::Format &format : export_formats::all())
        formats += help_entry(format);
    return QStringLiteral(
               "Usage: handling-tool export FORMAT INPUT [OUTPUT]\n"
               "\n"
               "Reads INPUT as the editor does and writes OUTPUT with the editor's own export\n"
               "writer, so the file is the one that the editor's Export As... writes.\n"
               "FORMAT, in any letter case:\n") +
           formats +
           QStringLiteral(
               "INPUT \"-\" reads the handling file from standard input. OUTPUT \"-\", or no\n"
               "OUTPUT, writes %1 to standard output. OUTPUT may not be\n"
               "INPUT itself: use \"handling-tool set\" to change a file in place.\n"
               "\n"
               "Options:\n"
               "  --help     this text\n"
               "\n")
               .arg(listed(names_to_stdout())) +
           command_table::statuses_paragraph(QStringLiteral("export"));
}

const CommandForm &export_form()
{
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
    const QString &input_path = options.positional[1];
    const QString output_path = options.positional.value(2, QStringLiteral("-"));
    const export_formats::Format *format = export_formats::named(options.positional[0].toLower());
    if (!format) {
        return fail(QStringLiteral("\"%1\" is not an export format: use %2.")
                        .arg(options.positional[0], listed(command_table::formats())));
    }
    const bool to_stdout = output_path == QLatin1String("-");
    if (to_stdout && !format->bytes)
        return fail(QStringLiteral("A %1 cannot go to standard output: name an output file.")
                        .arg(format->label));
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
    warn_if_stopped(input_path, *input);

    if (to_stdout) {
        QByteArray bytes;
        const Outcome built = format->bytes(input->document, &bytes);
        if (!built)
            return fail(
                QStringLiteral("Cannot make %1: %2.").arg(format->what, cause(built.error())));
        print_bytes(bytes);
        return EXIT_OK;
    }
    // The PDF module, loaded at start-up for a PDF export, draws what the table cannot.
    export_formats::provide_writer(u"pdf", &pdf_writer::write);
    const Outcome written = export_formats::write(*format, input->document, output_path);
    if (!written)
        return fail(
            failure_sentence(output_path, QStringLiteral("Cannot write %1"), written.error()));
    return EXIT_OK;
}

} // namespace cli
