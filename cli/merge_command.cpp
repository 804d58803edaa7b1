#include "cli_support.h"
#include "commands.h"
#include "modpack_support.h"

#include "handling/merge.h"

#include <thread>

namespace cli {

QString merge_help()
{
    return QStringLiteral(
        "Usage: handling-tool merge BASE OURS THEIRS [-o OUT] [--ours|--theirs]\n"
        "\n"
        "Three-way merge of two handling files made from one stock file BASE, by vehicle\n"
        "and by value (the 27 fields, and the unnamed tokens by position). A change on\n"
        "one side is taken, the same change on both sides once. Different changes to one\n"
        "value are a conflict, listed one a line (\"BANSHEE mass: base 1400, ours 1500,\n"
        "theirs 1600\"), and OURS's value is written. A vehicle added on one side is\n"
        "added after OURS's last vehicle line; removed on one side and unchanged on the\n"
        "other, it is removed; removed on one side and changed on the other, it is a\n"
        "conflict. Lines that are not vehicle lines come from OURS.\n"
        "\n"
        "Without -o, OURS is written in place after its backup, as set does, so the\n"
        "command serves as a git merge driver: handling-tool merge %O %A %B\n"
        "\n"
        "Options:\n"
        "  --output OUT, -o OUT   write the merged file there (\"-\": standard output)\n"
        "  --ours                 settle every conflict with OURS's value\n"
        "  --theirs               settle every conflict with THEIRS's value\n"
        "  --help                 this text\n"
        "\n"
        "Exit status: 0 when merged without conflict (or every conflict settled by\n"
        "--ours or --theirs), 1 when conflicts were written with OURS's value, 2 on any\n"
        "error (nothing written).\n");
}

int run_merge(const QStringList &arguments)
{
    // --ours and --theirs are this command's own; the rest are the common options.
    QStringList rest;
    std::optional<handling_merge::Side> settle;
    bool options_ended = false;
    for (const QString &argument : arguments) {
        const bool ours = argument == QLatin1String("--ours");
        if (!options_ended && (ours || argument == QLatin1String("--theirs"))) {
            const handling_merge::Side side =
                ours ? handling_merge::Side::Ours : handling_merge::Side::Theirs;
            if (settle && *settle != side)
                return fail(QStringLiteral("merge takes --ours or --theirs, not both."));
            settle = side;
            continue;
        }
        if (argument == QLatin1String("--"))
            options_ended = true;
        rest.append(argument);
    }
    static const CommandForm form{QStringLiteral("merge"),
                                  OutputFlag,
                                  &merge_help,
                                  3,
                                  3,
                                  QStringLiteral("BASE, OURS and THEIRS")};
    const Options options = command_options(form, rest);
    if (options.done)
        return options.status;
    const QString &base_path = options.positional[0];
    const QString &ours_path = options.positional[1];
    const QString &theirs_path = options.positional[2];

    // The three files are independent: they are read at once.
    InputFile *base = nullptr;
    InputFile *ours = nullptr;
    InputFile *theirs = nullptr;
    {
        std::thread base_reader([&] { base = read_input(base_path); });
        std::thread theirs_reader([&] { theirs = read_input(theirs_path); });
        ours = read_input_to_rewrite(ours_path, options.output);
        base_reader.join();
        theirs_reader.join();
    }
    if (!base || !ours || !theirs)
        return EXIT_TROUBLE;
    const std::pair<const QString *, const InputFile *> inputs[] = {
        {&base_path, base}, {&ours_path, ours}, {&theirs_path, theirs}};
    for (const auto &[path, input] : inputs) {
        if (input->report.stopped_at_line >= 0) {
            return fail(
                QStringLiteral(
                    "%1 line %2 is a vehicle line without a steering lock value, so the editor's "
                    "reader made no vehicle from it or any later line; a merge needs every vehicle "
                    "(see \"handling-tool check\"). Nothing was written.")
                    .arg(shown(*path))
                    .arg(input->report.stopped_at_line + 1));
        }
    }

    // The inputs and the merged document are kept to the end, not freed piece by piece.
    const handling_merge::Result &merged =
        keep_to_exit(handling_merge::merge(base->document, ours->document, theirs->document,
                                           settle.value_or(handling_merge::Side::Ours)));

    QString report;
    for (const handling_merge::Conflict &conflict : merged.conflicts)
        report += handling_merge::describe(conflict) + QLatin1Char('\n');
    const bool to_stdout = options.output && *options.output == QLatin1String("-");
    const int ok_status = merged.conflicts.isEmpty() || settle ? EXIT_OK : EXIT_FINDINGS;
    const int result = write_document(ours_path, options.output, merged.document,
                                      to_stdout ? QString() : report, ok_status);
    if (to_stdout && result != EXIT_TROUBLE) {
        for (const handling_merge::Conflict &conflict : merged.conflicts)
            warn(handling_merge::describe(conflict));
    }
    return result;
}

} // namespace cli
