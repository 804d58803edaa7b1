#pragma once

#include "cli_support.h"
#include "json_output.h"

#include "handling/handling_document.h"
#include "handling/save_sequence.h"

#include <QString>

#include <optional>

// What the commands that change a file share: the save.
namespace cli {

// Whether writing goes over path itself: no OUTPUT, or an OUTPUT that names path. A
// command that changed nothing leaves such a file alone, without a backup.
bool writes_in_place(const QString &path, const std::optional<QString> &output);

// How a command saves over the file it read to rewrite: under the lock its read took,
// and only while the file is still what was read.
save_sequence::SaveGuard rewrite_guard(const QString &path);

// One value that a command changes.
struct FieldChange {
    QString id, field, before, after;
};
// The changes as the report lists them, "ID FIELD: OLD -> NEW" a line.
QString change_lines(const QList<FieldChange> &changes);
// The changes as --json gives them: [{"id", "field", "old", "new"}, ...].
JsonValue change_json(const QList<FieldChange> &changes);

// How a command that writes reports what it does.
struct Reporting {
    bool quiet = false;     // no list of changes
    bool dry_run = false;   // the list (or the JSON) of what would change; nothing written
    bool json = false;      // the changes as JSON on standard output, in place of the list
    bool unchanged = false; // nothing changed: a file in place is left as it is
    JsonValue changes = JsonValue::array(); // for --json
};
Reporting reporting_of(const Options &options);

// The report of a command that wrote target (or would have: dry run), or did not need to:
// the list of changes, to standard error when standard output carries the file, unless
// quiet; with --json, {"file", "output", "dry_run", "written", "changes"} on standard output.
void report_changes(const QString &path, const QString &target, bool written, const QString &report,
                    const Reporting &reporting);

// Writes the document: to OUTPUT when given ("-" is standard output), else over path with
// the editor's save sequence (checked to read back, backup, write), and then reports as
// report_changes does. Returns the exit status (ok_status on success), with an error
// printed on failure.
int write_document(const QString &path, const std::optional<QString> &output,
                   const HandlingDocument &document, const QString &report, int ok_status,
                   const Reporting &reporting = {});

} // namespace cli
