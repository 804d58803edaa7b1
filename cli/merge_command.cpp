/*
 * Runs a three-way merge from raw arguments to exit status. The options that only merge knows are
 * taken out first, the common parser handles the rest, and the three inputs are then read at once
 * and merged in memory. What the merge did is gathered in one pass as text and as JSON. The result
 * leaves by one of two ways: through write_document in the plain case, or as bytes made and saved
 * here when markers, a given name or a skipped backup are involved. The exit status is settled
 * before the writing starts, and a failure on the way out replaces it.
 */
#include "cli_support.h"
#include "command_table.h"
#include "commands.h"
#include "modpack_support.h"

#include "heap_pages.h"

#include "json_output.h"

#include "handling/field_table.h"
#include "handling/file_write.h"
#include "handling/merge.h"
#include "handling/save_sequence.h"

#include <QDir>
#include <QFileInfo>

#include <thread>

namespace cli {

namespace {

// What merge takes besides the common options.
struct MergeOptions {
    // Empty when neither side was preferred: OURS's values are still written then, but the
    // conflicts count as unsettled and the exit status tells of them.
    std::optional<handling_merge::Side> settle;
    bool allow_removals = false;
    bool markers = false;
    // Matters only when OURS itself is rewritten; with a separate OUT it changes nothing.
    bool backup = true;
    // Never empty when set. Besides naming the file in messages, it sends the result by the byte
    // route at the end of run_merge.
    std::optional<QString> name;
    // By position, two at most: the first labels OURS's side, the second THEIRS's.
    QStringList labels;
};

// Takes this command's own options out of arguments; an error sentence when one is wrong.
std::optional<QString> take_merge_options(QStringList &arguments, MergeOptions &options)
{
    // What is not recognised here keeps its order and goes to the common parser, so an unknown
    // option is not judged in this function.
    QStringList rest;
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After "--" nothing is read as an option, so a file named "--ours" can still be merged.
        if (options_ended) {
            rest.append(argument);
            continue;
        }
        // Reads a value in either spelling. "--name=a.cfg" is cut after 6 + 1 characters and gives
        // "a.cfg"; "--name a.cfg" steps i forward, so the loop does not meet the value again as an
        // argument of its own.
        const auto value = [&](const QString &option) -> std::optional<QString> {
            if (argument.startsWith(option + QLatin1Char('=')))
                return argument.mid(option.size() + 1);
            // The next argument is taken whatever it looks like: "--name --json" makes "--json"
            // the name.
            if (argument == option && i + 1 < arguments.size())
                return arguments[++i];
            // Reached when the option stands last with no value; the caller turns it into its own
            // error sentence.
            return std::nullopt;
        };
        const bool ours = argument == QLatin1String("--ours");
        if (ours || argument == QLatin1String("--theirs")) {
            const handling_merge::Side side =
                ours ? handling_merge::Side::Ours : handling_merge::Side::Theirs;
            // Giving the same side twice is accepted; only two different sides clash.
            if (options.settle && *options.settle != side)
                return QStringLiteral("merge takes --ours or --theirs, not both.");
            options.settle = side;
        } else if (argument == QLatin1String("--allow-removals")) {
            options.allow_removals = true;
        } else if (argument == QLatin1String("--markers")) {
            options.markers = true;
        } else if (argument == QLatin1String("--no-backup")) {
            options.backup = false;
        } else if (argument == QLatin1String("--name") ||
                   argument.startsWith(QLatin1String("--name="))) {
            const std::optional<QString> name = value(QStringLiteral("--name"));
            // "--name=" gives an empty string, which is refused like a missing value because
            // messages would then name no file.
            if (!name || name->isEmpty())
                return QStringLiteral("The option --name of merge needs the file's name.");
            options.name = name;
        } else if (argument == QLatin1String("-L") || argument == QLatin1String("--label") ||
                   argument.startsWith(QLatin1String("--label="))) {
            // "-L" has no "=" spelling, so its value is fetched here. A "-L" at the very end falls
            // through to value(), which matches neither spelling of --label and returns nothing.
            // An empty label, as in "--label=", is accepted.
            std::optional<QString> label =
                argument == QLatin1String("-L") && i + 1 < arguments.size()
                    ? std::optional<QString>(arguments[++i])
                    : value(QStringLiteral("--label"));
            if (!label)
                return QStringLiteral("The option %1 of merge needs a label.").arg(argument);
            if (options.labels.size() == 2)
                return QStringLiteral("merge takes two labels at most, OURS's and THEIRS's.");
            // A label becomes part of a marker line in the file: a line break would split that
            // line, and a character above 0xFF does not fit in one byte. "ñ" (U+00F1) passes, "€"
            // (U+20AC) is refused.
            for (const QChar c : *label) {
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() > 0xFF)
                    return QStringLiteral("The label \"%1\" holds a line break or a character "
                                          "that a handling file cannot hold.")
                        .arg(*label);
            }
            options.labels.append(*label);
        } else {
            // The "--" itself is passed on as well, so that the common parser can see where the
            // options ended.
            if (argument == QLatin1String("--"))
                options_ended = true;
            rest.append(argument);
        }
    }
    // Written back only on success: after an error the caller's list is as it was, though options
    // may already be partly filled.
    arguments = rest;
    return std::nullopt;
}

} // namespace

// The field count and the paragraph on exit statuses are taken from their tables, so the text
// follows a change there. The pieces are joined with + and not with arg(), which lets the git
// placeholders such as %P and %A stand in the text untouched.
QString merge_help()
{
    return QStringLiteral(
               "Usage: handling-tool merge BASE OURS THEIRS [-o OUT] [--ours|--theirs]\n"
               "         [--allow-removals] [--markers [-L OURS_LABEL [-L THEIRS_LABEL]]]\n"
               "         [--no-backup] [--name PATH]\n"
               "\n"
               "Three-way merge of two handling files made from one stock file BASE, by vehicle\n"
               "and by value (the ") +
           QString::number(field_table::FIELD_COUNT) +
           QStringLiteral(
               " fields, and the unnamed tokens by position). A change on\n"
               "one side is taken, the same change on both sides once. Different changes to one\n"
               "value are a conflict, listed one a line (\"BANSHEE mass: base 1400, ours 1500,\n"
               "theirs 1600\"), and OURS's value is written. A vehicle added on one side is\n"
               "added after the line it follows there (or after OURS's last vehicle line);\n"
               "removed on one side and unchanged on the other, it is removed; removed on one\n"
               "side and changed on the other, it is a conflict. Every vehicle added to OURS or\n"
               "taken out of it is listed (\"added: HYDRA\", \"removed: QUAD\"). The lines that "
               "are\n"
               "not vehicle lines are merged as lines: a change on one side is taken, different\n"
               "changes on both sides are a conflict.\n"
               "\n"
               "An input without any vehicle record (no handling file?), or a side that removes\n"
               "more than half of BASE's vehicles, is a conflict: that side's removals are not\n"
               "taken, --ours and --theirs do not settle it, and the exit status is 1, unless\n"
               "--allow-removals is given.\n"
               "\n"
               "Without -o, OURS is written in place after its backup, as set does, so the\n"
               "command serves as a git merge driver:\n"
               "  handling-tool merge --markers --no-backup --name %P -L ours -L theirs %O %A %B\n"
               "\n"
               "Options:\n"
               "  --output OUT, -o OUT   write the merged file there (\"-\": standard output)\n"
               "  --ours                 settle every conflict of values with OURS's value\n"
               "  --theirs               settle every conflict of values with THEIRS's value\n"
               "  --allow-removals       take the removals of a side that removes most vehicles,\n"
               "                         and merge inputs without vehicle records\n"
               "  --markers              when a conflict is left, write each conflicting vehicle\n"
               "                         (and stretch of other lines) as git's conflict markers\n"
               "                         around OURS's and THEIRS's whole lines\n"
               "  -L LABEL, --label LABEL\n"
               "                         the label of OURS's side of the markers, given again\n"
               "                         THEIRS's (default: the file names)\n"
               "  --no-backup            write OURS in place without a backup\n"
               "  --name PATH            the file's name in every message (git's %P)\n"
               "  --dry-run              list what the merge would do and write nothing\n"
               "  --json                 the list as JSON on standard output\n"
               "  --quiet                no list (the exit status still tells of conflicts)\n"
               "  --help                 this text\n"
               "\n"
               "One of BASE, OURS and THEIRS may be \"-\" (standard input). The list goes to\n"
               "standard output, or to standard error when the merged file does. With --json it\n"
               "is an object {\"file\", \"output\", \"dry_run\", \"written\", \"changes\"}, each "
               "change\n"
               "{\"kind\": \"removed\" or \"added\", \"id\"} or {\"kind\": \"conflict\", \"id\", "
               "\"what\",\n"
               "\"base\", \"ours\", \"theirs\", \"settled\", \"text\"}.\n"
               "\n") +
           command_table::statuses_paragraph(QStringLiteral("merge"));
}

// Returns EXIT_OK, EXIT_FINDINGS when a conflict is left unsettled, or an error status. No output
// is written until all three inputs have been read and merged.
int run_merge(const QStringList &arguments)
{
    QStringList rest = arguments;
    MergeOptions merge_options;
    // Has to come before command_options, because the form below does not list merge's own
    // options.
    if (const std::optional<QString> error = take_merge_options(rest, merge_options))
        return fail(*error);
    static const CommandForm form{QStringLiteral("merge"),
                                  OutputFlag | JsonFlag | QuietFlag | DryRunFlag,
                                  &merge_help,
                                  3,
                                  3,
                                  QStringLiteral("BASE, OURS and THEIRS")};
    const Options options = command_options(form, rest);
    // The parse has already decided the outcome here, and the positional arguments must not be
    // touched.
    if (options.done)
        return options.status;
    // The form asks for exactly three positional arguments, which is what makes the indexes 0 to 2
    // valid.
    const QString &base_path = options.positional[0];
    const QString &ours_path = options.positional[1];
    const QString &theirs_path = options.positional[2];
    // Checked before the threads start, since two readers of one stream would each get part of it
    // or nothing.
    if (options.positional.count(QStringLiteral("-")) > 1) {
        return fail(QStringLiteral("Standard input holds one file, so only one of BASE, OURS "
                                   "and THEIRS can be \"-\"."));
    }

    // How each input is named in messages: with --name, that name and the input's part.
    const auto name_of = [&](const QString &path, const char *part) {
        return merge_options.name
                   ? QStringLiteral("%1 (%2)").arg(shown(*merge_options.name), QLatin1String(part))
                   : shown(path);
    };
    // With --name the path on disk is only where the bytes are, so the input is made under the
    // given name instead. Standard input goes through read_input in both cases.
    const auto read = [&](const QString &path) {
        if (path == QLatin1String("-") || !merge_options.name)
            return read_input(path);
        prepare_heap_for(QFileInfo(path).size());
        return input_from(*merge_options.name, HandlingParser::read(path));
    };

    // The three files are independent: they are read at once.
    InputFile *base = nullptr;
    // Each pointer is set by one thread only and looked at after the joins, so no lock is needed
    // around them.
    InputFile *ours = nullptr;
    InputFile *theirs = nullptr;
    {
        // OURS is read on the calling thread while the two others run. Both joins must be reached
        // before the block ends: destroying a std::thread that is still joinable ends the process.
        std::thread base_reader([&] { base = read(base_path); });
        std::thread theirs_reader([&] { theirs = read(theirs_path); });
        // OURS is the file a merge without -o rewrites: read under its lock. Under --name
        // it is git's temporary copy, which no other program writes.
        ours = merge_options.name || options.dry_run
                   ? read(ours_path)
                   : read_input_to_rewrite(ours_path, options.output);
        base_reader.join();
        theirs_reader.join();
    }
    if (!base || !ours || !theirs)
        return EXIT_TROUBLE;
    // The order decides which file is named when more than one stopped early: BASE first, then
    // OURS, then THEIRS.
    const std::tuple<QString, const InputFile *> inputs[] = {
        {name_of(base_path, "base"), base},
        {name_of(ours_path, "ours"), ours},
        {name_of(theirs_path, "theirs"), theirs}};
    for (const auto &[name, input] : inputs) {
        if (input->report.stopped_at_line >= 0) {
            return fail(
                QStringLiteral(
                    "%1 line %2 is a vehicle line without a steering lock value, so the editor's "
                    "reader made no vehicle from it or any later line; a merge needs every vehicle "
                    "(see \"handling-tool check\"). Nothing was written.")
                    .arg(name)
                    .arg(input->report.stopped_at_line + 1));
        }
    }

    handling_merge::Options merge_with;
    // Without a preference OURS is used too, so --ours writes the same values as no option; the
    // difference lies in what counts as settled below, and with it in the markers and the exit
    // status.
    merge_with.prefer = merge_options.settle.value_or(handling_merge::Side::Ours);
    merge_with.allow_removals = merge_options.allow_removals;
    // The inputs and the merged document are kept to the end, not freed piece by piece.
    const handling_merge::Result &merged = keep_to_exit(
        handling_merge::merge(base->document, ours->document, theirs->document, merge_with));

    // What the merge did to OURS, then what it could not settle.
    QString report;
    Reporting reporting = reporting_of(options);
    // Adds to the text and to the JSON in one step, which keeps both in the same order. Only the
    // text goes through printable(); the JSON gets the parts as they are.
    const auto listed = [&](const QString &line, JsonValue json) {
        report += printable(line) + QLatin1Char('\n');
        reporting.changes.append(std::move(json));
    };
    const auto vehicle = [](const char *kind, const QString &id) {
        return JsonValue::object()
            .add(QStringLiteral("kind"), QString::fromLatin1(kind))
            .add(QStringLiteral("id"), id);
    };
    for (const QString &id : merged.removed)
        listed(QStringLiteral("removed: ") + id, vehicle("removed", id));
    for (const QString &id : merged.added)
        listed(QStringLiteral("added: ") + id, vehicle("added", id));
    bool unsettled = false;
    for (const handling_merge::Conflict &conflict : merged.conflicts) {
        // Needs both a preference and a kind of conflict that a preference can settle. Under
        // --theirs a conflict of any other kind stays unsettled.
        const bool settled =
            merge_options.settle && handling_merge::settled_by_preference(conflict.kind);
        const QString text = handling_merge::describe(conflict);
        listed(text, JsonValue::object()
                         .add(QStringLiteral("kind"), QStringLiteral("conflict"))
                         .add(QStringLiteral("id"), conflict.id)
                         .add(QStringLiteral("what"), conflict.what)
                         .add(QStringLiteral("base"), JsonValue::text_or_null(conflict.base))
                         .add(QStringLiteral("ours"), JsonValue::text_or_null(conflict.ours))
                         .add(QStringLiteral("theirs"), JsonValue::text_or_null(conflict.theirs))
                         .add(QStringLiteral("settled"), bool(settled))
                         .add(QStringLiteral("text"), text));
        if (!settled)
            unsettled = true;
    }
    // One unsettled conflict is enough, and a dry run returns the same status as a real merge.
    const int ok_status = unsettled ? EXIT_FINDINGS : EXIT_OK;

    // With markers, the conflicts left are written as git writes them.
    QList<handling_merge::Region> regions;
    // When --ours or --theirs settled everything, no region is collected and the file is written
    // without markers even though --markers was given.
    if (merge_options.markers && unsettled) {
        for (const handling_merge::Region &region : merged.regions) {
            // With --ours and two regions, one settled by preference and one not, only the second
            // is marked. Without a preference both are.
            if (!merge_options.settle || !region.settled_by_preference)
                regions.append(region);
        }
    }
    // Also true when -o names OURS itself, perhaps by another spelling of its path.
    const bool in_place = !options.output || same_file(ours_path, *options.output);
    // write_document takes a document without markers and saves in place with a backup, so it
    // serves only when neither is to differ. "-o OUT --no-backup" still goes this way, as the
    // backup matters only in place.
    if (regions.isEmpty() && (!in_place || merge_options.backup) && !merge_options.name)
        return write_document(ours_path, options.output, merged.document, report, ok_status,
                              reporting);

    QByteArray bytes;
    // value() returns its second argument when the list is too short: after a single "-L mine",
    // OURS's side is "mine" and THEIRS's side keeps its default.
    const QString labels[] = {
        merge_options.labels.value(0, merge_options.name ? *merge_options.name + " (ours)"
                                                         : ours_path),
        merge_options.labels.value(1, merge_options.name ? *merge_options.name + " (theirs)"
                                                         : theirs_path)};
    // The regions may be empty here, when --name or --no-backup alone led to this route. The bytes
    // are made before the dry run is answered, so a dry run also fails when they cannot be made.
    if (const Outcome made =
            handling_merge::marked_bytes(merged.document, regions, labels[0], labels[1], &bytes);
        !made) {
        return fail(QStringLiteral("Cannot make the merged file, so nothing was written: %1.")
                        .arg(cause(made.error())));
    }
    // options.output is read only when in_place is false, and then it is set. Taking ours_path in
    // place keeps the spelling under which OURS was read, which rewrite_guard is asked about
    // below.
    const QString target = in_place ? ours_path : *options.output;
    if (options.dry_run) {
        report_changes(ours_path, target, false, report, reporting);
        return ok_status;
    }
    if (target == QLatin1String("-")) {
        print_bytes(file_write::with_platform_newlines(std::move(bytes))); // as a file gets them
        // True together with the target "-" is what sends the text list to standard error, away
        // from the file's bytes.
        report_changes(ours_path, target, true, report, reporting);
        return ok_status;
    }
    // Messages name the file as --name says, not the temporary copy git hands over.
    const QString shown_target = merge_options.name && in_place ? *merge_options.name : target;
    // The save's errors carry the path in the platform's separators, so both sides of the
    // replacement are converted before the temporary path gives way to the name.
    const auto named = [&](QString error) {
        if (merge_options.name && in_place)
            error.replace(QDir::toNativeSeparators(target), QDir::toNativeSeparators(shown_target));
        return error;
    };
    // Over OURS under the lock of its read; another OUTPUT is only ever replaced whole.
    save_sequence::SaveGuard output_guard;
    output_guard.take_lock = false;
    // The backup is asked for only in place, whatever --no-backup says about a separate OUT. bytes
    // is moved from and must not be used after this call.
    const save_sequence::SaveResult saved =
        save_sequence::save_bytes(target, std::move(bytes), in_place && merge_options.backup,
                                  in_place ? rewrite_guard(target) : output_guard);
    // Each stage but Done returns with an error, so the list of changes is not printed for a file
    // that was not written.
    switch (saved.stage) {
    case save_sequence::SaveResult::Stage::Done:
        break;
    // The save's own sentence already tells what happened, so it is passed on with just a full
    // stop.
    case save_sequence::SaveResult::Stage::Changed:
    case save_sequence::SaveResult::Stage::Locked:
        return fail(cause(named(saved.error)) + QLatin1Char('.'));
    case save_sequence::SaveResult::Stage::Check:
    case save_sequence::SaveResult::Stage::Backup:
        return fail(QStringLiteral("Cannot back up %1, so the file was not written (%2).")
                        .arg(shown(shown_target), cause(named(saved.error))));
    case save_sequence::SaveResult::Stage::Write:
        return fail(
            failure_sentence(shown_target, QStringLiteral("Cannot write %1"), named(saved.error)));
    }
    report_changes(ours_path, target, true, report, reporting);
    return ok_status;
}

} // namespace cli
