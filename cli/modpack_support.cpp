/*
 * Carries a changed handling document to its destination and reports the changes. write_document
 * chooses between leaving the file alone, a dry run, standard output, rewriting in place and a
 * separate file, and calls report_changes once the chosen way has succeeded. The in-place way
 * relies on what the read left behind: rewrite_guard turns the recorded fingerprint into a
 * condition for the save, and the hold on the file is released after it. The change lists are made
 * beforehand by the caller, as text and as JSON.
 */
#include "modpack_support.h"

#include "cli_support.h"

#include "handling/file_backup.h"
#include "handling/file_write.h"
#include "handling/handling_parser.h"
#include "handling/save_sequence.h"

#include <QFileInfo>

namespace cli {

// No output means over the input. "-" is ruled out before same_file, so standard output is not
// compared as if it were a path.
bool writes_in_place(const QString &path, const std::optional<QString> &output)
{
    return !output || (*output != QLatin1String("-") && same_file(path, *output));
}

save_sequence::SaveGuard rewrite_guard(const QString &path)
{
    // The lock taken for the read, if the command read the file so, is held already; the
    // file must still be what was read.
    save_sequence::SaveGuard guard;
    // Null when no fingerprint is recorded for this path; the guard then keeps its defaults.
    if (const file_guard::Fingerprint *read = rewrite_fingerprint(path)) {
        guard.expected = *read;
        guard.take_lock = false;
    }
    return guard;
}

// Gives one line a change, such as "BANSHEE mass: 1400 -> 1500", in the list's order, and an empty
// text for an empty list.
QString change_lines(const QList<FieldChange> &changes)
{
    QString text;
    QString line;
    // The 8 covers what is added around the four parts: a space, ": ", " -> " and the line feed (1
    // + 2 + 4 + 1). The BANSHEE line above needs 7 + 4 + 4 + 4 + 8 = 27 characters.
    qsizetype size = 0;
    for (const FieldChange &change : changes)
        size +=
            change.id.size() + change.field.size() + change.before.size() + change.after.size() + 8;
    text.reserve(size); // a longer line (a printed code) only grows it
    for (const FieldChange &change : changes) {
        // Joined by hand: a list of 100,000 changes made through arg() took longer than the
        // edits themselves.
        line.clear();
        line += change.id;
        line += QLatin1Char(' ');
        line += change.field;
        line += QLatin1String(": ");
        line += change.before;
        line += QLatin1String(" -> ");
        line += change.after;
        // The line feed is added after printable(), so it stays a real line break whatever the
        // values hold.
        text += printable(line);
        text += QLatin1Char('\n');
    }
    return text;
}

// The values go in without printable(), unlike in change_lines. No changes give an empty array.
JsonValue change_json(const QList<FieldChange> &changes)
{
    JsonValue list = JsonValue::array();
    for (const FieldChange &change : changes)
        list.append(JsonValue::object()
                        .add(QStringLiteral("id"), change.id)
                        .add(QStringLiteral("field"), change.field)
                        .add(QStringLiteral("old"), change.before)
                        .add(QStringLiteral("new"), change.after));
    return list;
}

// Copies the three switches only; changes and unchanged are for the caller to fill in.
Reporting reporting_of(const Options &options)
{
    Reporting reporting;
    reporting.quiet = options.quiet;
    reporting.dry_run = options.dry_run;
    reporting.json = options.json;
    return reporting;
}

// --json wins over --quiet: with both given, the object is still printed.
void report_changes(const QString &path, const QString &target, bool written, const QString &report,
                    const Reporting &reporting)
{
    if (reporting.json) {
        JsonValue root = JsonValue::object();
        root.add(QStringLiteral("file"), path);
        root.add(QStringLiteral("output"), target);
        root.add(QStringLiteral("dry_run"), reporting.dry_run);
        root.add(QStringLiteral("written"), written);
        root.add(QStringLiteral("changes"), reporting.changes);
        print(root.to_text());
    } else if (!reporting.quiet) {
        // The list leaves standard output only when the file was really written there. A dry run
        // with "-o -" passes written as false, so its list goes to standard output.
        print_report(report, written && target == QLatin1String("-"));
    }
}

// Returns ok_status on success and an error status otherwise. The order of the checks matters: the
// dry run is answered before standard output, so that no file bytes are printed by it.
int write_document(const QString &path, const std::optional<QString> &output,
                   const HandlingDocument &document, const QString &report, int ok_status,
                   const Reporting &reporting)
{
    const auto unmade = [](const QString &error) {
        return fail(QStringLiteral("Cannot make the changed file, so nothing was written: %1.")
                        .arg(cause(error)));
    };
    const QString target = output.value_or(path);
    // Nothing changed: the file in place keeps its bytes, and no backup is taken.
    if (reporting.unchanged && writes_in_place(path, output)) {
        report_changes(path, target, false, report, reporting);
        return ok_status;
    }
    if (reporting.dry_run) {
        // The changed file is made and checked as a write would, and goes nowhere.
        QByteArray bytes;
        if (const Outcome built = HandlingParser::file_bytes(document, &bytes); !built)
            return unmade(built.error());
        report_changes(path, target, false, report, reporting);
        return ok_status;
    }
    if (target == QLatin1String("-")) {
        // Made and checked to read back as the same vehicles before a byte goes out.
        QByteArray bytes;
        if (const Outcome built = HandlingParser::file_bytes(document, &bytes); !built)
            return unmade(built.error());
        print_bytes(file_write::with_platform_newlines(std::move(bytes))); // as a file gets them
        report_changes(path, target, true, report, reporting);
        return ok_status;
    }

    // path is passed on rather than target: when -o spells the same file differently, the
    // fingerprint is still looked up under the name it was read by.
    if (!output || same_file(path, target)) {
        const save_sequence::SaveResult saved =
            save_sequence::save_with_backup(path, document, rewrite_guard(path));
        // Comes before the switch because the failing stages return from inside it, and the hold
        // must end for them too.
        release_rewrite(path);
        switch (saved.stage) {
        case save_sequence::SaveResult::Stage::Done:
            note_file_written(path);
            break;
        case save_sequence::SaveResult::Stage::Check:
            return unmade(saved.error);
        case save_sequence::SaveResult::Stage::Changed:
        case save_sequence::SaveResult::Stage::Locked:
            return fail(cause(saved.error) + QLatin1Char('.'));
        case save_sequence::SaveResult::Stage::Backup:
            return fail(
                QStringLiteral("Cannot back up %1 to %2, so the file was not written (%3).")
                    .arg(shown(path), shown(file_backup::backup_path(path)), cause(saved.error)));
        case save_sequence::SaveResult::Stage::Write: {
            QString sentence =
                failure_sentence(path, QStringLiteral("Cannot write %1"), saved.error);
            // The backup is named only if one was made. The chop takes off the sentence's full
            // stop so that the clause can follow.
            if (!saved.backup.isEmpty()) {
                sentence.chop(1);
                sentence += QStringLiteral("; the backup %1 holds the file as it was.")
                                .arg(shown(saved.backup));
            }
            return fail(sentence);
        }
        }
    } else if (const Outcome written = HandlingParser::save_file(target, document); !written) {
        return fail(failure_sentence(target, QStringLiteral("Cannot write %1"), written.error()));
    } else {
        note_file_written(target);
    }
    // Reached by both kinds of file write, and only after success.
    report_changes(path, target, true, report, reporting);
    return ok_status;
}

} // namespace cli
