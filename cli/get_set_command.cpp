/*
 * Reads or changes the fields of one vehicle in a handling file for the command line. Both
 * commands turn the field arguments into keys before loading the file, look the vehicle up in the
 * loaded document, and leave through fail() with a sentence when something does not fit. Reading
 * then prints the values as lines or as JSON. Changing edits the record inside the document,
 * compares it with a copy taken earlier to get the list of changes, and passes both to
 * write_document. The refusals made here come before that call, so a refused command never reaches
 * it.
 */
#include "batch_edit.h"
#include "cli_support.h"
#include "command_table.h"
#include "commands.h"
#include "editor_fields.h"
#include "json_output.h"
#include "modpack_support.h"

#include "handling/file_backup.h"
#include "handling/handling_text.h"
#include "handling/save_sequence.h"

#include <QHash>

namespace cli {
namespace {

// Every key is preceded by a space and a wrapped line opens with one more, so the names stand two
// spaces in. The column counter starts at 1 for that opening space and has to be reset with each
// line break.
QString field_list_help()
{
    QString text = QStringLiteral("Fields, in the order of a vehicle line (any letter case):\n ");
    int column = 1;
    for (const QString &key : line_layout::keys_in_line_order()) {
        // The separating space counts towards the width of 79: at column 70 a key of 8 letters
        // still fits (70 + 1 + 8 = 79), while one of 9 letters moves to the next line.
        if (column + 1 + key.size() > 79) {
            text += QStringLiteral("\n ");
            column = 1;
        }
        text += QLatin1Char(' ') + key;
        column += 1 + int(key.size());
    }
    return text + QLatin1Char('\n');
}

QString no_vehicle(const QString &path, const InputFile &input, const QString &name)
{
    QString sentence = QStringLiteral("%1 has no vehicle %2").arg(shown(path), name.toUpper());
    if (input.report.stopped_at_line >= 0) {
        sentence +=
            QStringLiteral(
                " among the vehicles read before line %1, where the editor's reader stopped "
                "(see \"handling-tool check\")")
                .arg(input.report.stopped_at_line + 1);
    }
    return sentence + QLatin1Char('.');
}

QString unknown_field(const QString &command, const QString &name)
{
    // The placeholders are numbered in the order of arg(), not of the parameters: %1 is the name
    // as typed and %2 the command. Passing both in one arg() call replaces them in a single pass,
    // so a typed name that contains "%2" stays as it is.
    return QStringLiteral("%1 is not a field name (see \"handling-tool %2 --help\").")
        .arg(name, command);
}

QString missing_field(const QString &path, const VehicleRecord &record, const QString &key)
{
    return QStringLiteral("%1: the line of %2 ends before %3, so the vehicle has no %3 value.")
        .arg(shown(path), record.id, key);
}

// Writes the record's fields into a copy of its tokens as the writer does, and says
// whether the line still reads as the same vehicle: same drive-type position.
bool keeps_its_anchor(const VehicleRecord &record)
{
    // Starting from all tokens of the line keeps those that belong to no field, which the search
    // for the anchor below sees as well.
    QStringList tokens = record.parts();
    for (const QString &key : line_layout::keys_in_line_order()) {
        const std::optional<QAnyStringView> value = record.value(key);
        // The keys come in line order, so the first field without a value ends the overlay; the
        // tokens after it stay as they were read.
        if (!value)
            break;
        const qsizetype position = line_layout::position_of(key, record.anchor);
        if (position >= tokens.size())
            break;
        tokens[position] = value->toString();
    }
    // The views point into the strings of tokens, so that list must not change or go away until
    // find_anchor has returned.
    QList<QStringView> views;
    views.reserve(tokens.size());
    for (const QString &token : tokens)
        views.append(token);
    return handling_text::find_anchor(views) == record.anchor;
}

// One FIELD=VALUE argument after its checks: the key is the one field_key returned, the value is
// still the text as typed. The text that ends up in the record can differ from it.
struct Assignment {
    QString key;
    QString value;
};

} // namespace

QString get_help()
{
    return QStringLiteral(
               "Usage: handling-tool get [--json] INPUT VEHICLE [FIELD...]\n"
               "\n"
               "Prints fields of one vehicle as FIELD=VALUE lines, the text exactly as the file\n"
               "holds it: the named fields in the order given, or all fields the vehicle has\n"
               "when none are named. VEHICLE is matched in any letter case. INPUT \"-\" reads\n"
               "the file from standard input.\n"
               "\n"
               "Options:\n"
               "  --json     the same facts as JSON (an absent field is null)\n"
               "  --help     this text\n"
               "\n") +
           field_list_help() + QLatin1Char('\n') +
           command_table::statuses_paragraph(QStringLiteral("get"));
}

// The refusals, the shared tokens and the listing promised here are carried out by run_single_set
// and what it calls, so a change of behaviour there needs a matching change in this text.
QString set_help()
{
    return QStringLiteral(
               "Usage: handling-tool set INPUT VEHICLE FIELD=VALUE... [--output OUTPUT]\n"
               "\n"
               "Changes fields of one vehicle and writes the file as the editor's Save does:\n"
               "vehicle lines are rebuilt with TABs between their tokens, other lines keep their\n"
               "text. Written in place (no --output, or OUTPUT naming INPUT), the file is first\n"
               "copied to its backup (handling.cfg -> handling.cfg.bak, handling.txt ->\n"
               "handling.cfg.bak). OUTPUT \"-\" writes the file to standard output; INPUT \"-\"\n"
               "reads it from standard input when OUTPUT is given. The changes are listed\n"
               "(\"BANSHEE mass: 1400 -> 1500\") on standard output, or on standard error when\n"
               "the file goes to standard output. With --json they are an object {\"file\",\n"
               "\"output\", \"dry_run\", \"written\", \"changes\"}, each change {\"id\", "
               "\"field\",\n"
               "\"old\", \"new\"}.\n"
               "\n"
               "A value is refused, and nothing is written, when the editor would not keep it\n"
               "as given (not a number, beyond -9999999 to 9999999, a fraction in an integer\n"
               "field, more than two decimals, a drive or engine type other than its letters),\n"
               "holds a character that Latin-1 cannot hold or a blank, is empty, would move\n"
               "the vehicle line's drive type, or names a field that the vehicle's line is too\n"
               "short for. A decimal comma reads as a point; a value is stored as the editor\n"
               "stores it, and the same number in another form changes nothing. Where two\n"
               "fields share a token (drive type at token 10 or 11), both are set.\n"
               "\n"
               "Options:\n"
               "  --output OUTPUT, -o OUTPUT   write there instead of over INPUT\n"
               "  --dry-run                    list what would change and write nothing\n"
               "  --json                       the changes as JSON on standard output\n"
               "  --quiet                      no list of changes\n"
               "  --help                       this text\n"
               "\n") +
           field_list_help() + QLatin1Char('\n') +
           command_table::statuses_paragraph(QStringLiteral("set")) + batch_set_help();
}

const CommandForm &get_form()
{
    // Static because the caller gets a reference that must outlive the call. The 2 is the fewest
    // positional arguments, which run_get relies on when it indexes the file and the vehicle
    // without a check; -1 sets no upper limit, since any number of fields may follow.
    static const CommandForm form{
        QStringLiteral("get"), JsonFlag, &get_help, 2, -1, QStringLiteral("a file and a vehicle")};
    return form;
}

int run_get(const Options &options)
{
    // With fields named, the result is all or nothing: an unknown name fails before the file is
    // read, and a field the line lacks fails before anything is printed.
    const QString &path = options.positional[0];
    const QString &vehicle = options.positional[1];

    QStringList keys;
    // Positions 0 and 1 are the file and the vehicle, so field names start at 2. They keep the
    // order given, and a name given twice is printed twice in the text form.
    for (qsizetype i = 2; i < options.positional.size(); ++i) {
        const std::optional<QString> key = field_key(options.positional[i]);
        if (!key)
            return fail(unknown_field(QStringLiteral("get"), options.positional[i]));
        keys.append(*key);
    }

    // One vehicle is printed: only its line is made a record, not the whole document.
    const InputFile *const input =
        path == QLatin1String("-")
            ? read_input(path)
            : input_from(path,
                         HandlingParser::read_vehicle(path, handling_text::identifier_of(vehicle)));
    if (!input)
        return EXIT_TROUBLE;
    const VehicleRecord *record = find_vehicle(input->document, vehicle);
    if (!record)
        return fail(no_vehicle(path, *input, vehicle));

    // This has to be noted before keys is filled. With no names given, absent fields are no error:
    // the text form skips them and the JSON form shows them as null.
    const bool all = keys.isEmpty();
    if (all)
        keys = line_layout::keys_in_line_order();
    else {
        for (const QString &key : keys) {
            if (!record->has(key))
                return fail(missing_field(path, *record, key));
        }
    }

    if (options.json) {
        JsonValue fields = JsonValue::object();
        for (const QString &key : keys)
            fields.add(key, JsonValue::text_or_null(record->value(key)));
        JsonValue root = JsonValue::object();
        root.add(QStringLiteral("file"), path);
        root.add(QStringLiteral("id"), record->id);
        root.add(QStringLiteral("fields"), std::move(fields));
        print(root.to_text());
        return EXIT_OK;
    }
    QString text;
    // The test matters only when all fields were asked for, because named ones were checked above.
    // A short line thus prints just the fields it has.
    for (const QString &key : keys) {
        if (const std::optional<QAnyStringView> value = record->value(key))
            text += key + QLatin1Char('=') + value->toString() + QLatin1Char('\n');
    }
    print(text);
    return EXIT_OK;
}

namespace {

// set with FIELD=VALUE arguments, for one vehicle.
int run_single_set(const Options &options)
{
    const QString &path = options.positional[0];
    const QString &vehicle = options.positional[1];
    if (path == QLatin1String("-") && !options.output) {
        return fail(QStringLiteral(
            "set writes its file back, so it reads standard input only when --output says "
            "where the changed file goes (\"--output -\": standard output)."));
    }

    // Every assignment is checked before the file is read, and the file is read whole
    // before anything is written.
    QList<Assignment> assignments;
    for (qsizetype i = 2; i < options.positional.size(); ++i) {
        const QString &argument = options.positional[i];
        // Only the first "=" splits the argument, so "mass=1=2" gives the value "1=2" to the rules
        // below. The test for <= 0 catches both a missing sign (-1) and a missing name, as in "=5"
        // (0).
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return fail(QStringLiteral("%1 is not of the form FIELD=VALUE.").arg(argument));
        const std::optional<QString> key = field_key(QStringView(argument).first(equals));
        if (!key)
            return fail(unknown_field(QStringLiteral("set"), argument.left(equals)));
        const QString value = argument.mid(equals + 1);
        // An empty answer means the value is accepted; otherwise it is the reason, put into the
        // sentence. "mass=" arrives here with an empty value and is judged like the others.
        const QString why = field_rules::refusal(*key, value, field_rules::Refusals::Editor);
        if (!why.isEmpty())
            return fail(
                QStringLiteral("The value \"%1\" for %2 is refused: %3.").arg(value, *key, why));
        assignments.append({*key, value});
    }

    // A dry run ends without a written file, so it takes the plain read; otherwise the reader is
    // also told where the result will go. The pointer is not const because the document is edited
    // in place.
    InputFile *const input =
        options.dry_run ? read_input(path) : read_input_to_rewrite(path, options.output);
    if (!input)
        return EXIT_TROUBLE;
    HandlingDocument &document = input->document;
    // The record belongs to the document, so setting a field through this pointer changes what
    // write_document receives at the end.
    VehicleRecord *record = find_vehicle(document, vehicle);
    if (!record)
        return fail(no_vehicle(path, *input, vehicle));

    // A full copy, not a reference: the record is changed below, and the list of changes needs the
    // old values.
    const VehicleRecord before = *record;
    QHash<qsizetype, Assignment> by_position; // token position -> the assignment that fills it
    for (const Assignment &assignment : assignments) {
        if (!record->has(assignment.key))
            return fail(missing_field(path, *record, assignment.key));
        const qsizetype position = line_layout::position_of(assignment.key, record->anchor);
        const auto earlier = by_position.constFind(position);
        // Repeating one field is allowed and the last value wins: "mass=1400 mass=1500" stores
        // 1500. Two different fields on one token must agree, and they are compared as typed,
        // before edit() turns them into their stored form.
        if (earlier != by_position.cend() && earlier->key != assignment.key &&
            earlier->value != assignment.value) {
            return fail(QStringLiteral(
                            "%1 and %2 name the same token of the line of %3, so they cannot take "
                            "different values.")
                            .arg(earlier->key, assignment.key, record->id));
        }
        by_position.insert(position, assignment);
        // Stored as the editor stores it; the same number in another form changes nothing.
        const QString stored =
            field_rules::edit(assignment.key, record->value(assignment.key)->toString(),
                              field_rules::Operation::Assign, assignment.value)
                .text;
        // A field that shares its token with another (drive type at token 10 or 11) is set
        // together with it: the writer would otherwise write the other one's old text there.
        // Both hold the text, so both rules must take it.
        if (const QString why =
                field_rules::shared_token_refusal(assignment.key, record->anchor, stored);
            !why.isEmpty()) {
            return fail(QStringLiteral("The value \"%1\" for %2 of %3 is refused: %4.")
                            .arg(assignment.value, assignment.key, record->id, why));
        }
        // This loop is the only place where the value is stored, so the returned list has to
        // include the assigned field itself. A field sharing the token is skipped when the record
        // does not have it.
        for (const QString &key : field_rules::fields_on_token(assignment.key, record->anchor)) {
            if (record->has(key))
                record->set(key, stored);
        }
    }
    // Checked once after all assignments, because the position of the drive type depends on the
    // finished line and not on a single value. The record in memory is already changed by now, but
    // returning here leaves it unwritten.
    if (!keeps_its_anchor(*record)) {
        return fail(
            QStringLiteral(
                "These values would move the drive type of the line of %1, so the file would no "
                "longer read as the same vehicle; nothing was written.")
                .arg(record->id));
    }

    // Comparing the two records, rather than listing the arguments, leaves out values that end up
    // the same and includes fields set through a shared token. The list follows the order of the
    // line, whatever the order of the arguments.
    QList<FieldChange> changes;
    for (const QString &key : line_layout::keys_in_line_order()) {
        const std::optional<QAnyStringView> old_value = before.value(key);
        const std::optional<QAnyStringView> new_value = record->value(key);
        if (old_value && new_value && *old_value != *new_value)
            changes.append({record->id, key, old_value->toString(), new_value->toString()});
    }

    warn_if_stopped(path, *input);
    Reporting reporting = reporting_of(options);
    // This is taken from the comparison, so "mass=1400" on a vehicle that already holds 1400
    // counts as unchanged although an assignment was made.
    reporting.unchanged = changes.isEmpty();
    reporting.changes = change_json(changes);
    return write_document(path, options.output, document, change_lines(changes), EXIT_OK,
                          reporting);
}

} // namespace

int run_set(const QStringList &arguments)
{
    // The batch form is recognised from the raw arguments, before the options are parsed, because
    // the form below demands a file, a vehicle and an assignment. run_batch_set gets the same
    // untouched list.
    if (is_batch_set(arguments))
        return run_batch_set(arguments);
    static const CommandForm form{QStringLiteral("set"),
                                  OutputFlag | JsonFlag | QuietFlag | DryRunFlag,
                                  &set_help,
                                  3,
                                  -1,
                                  QStringLiteral("a file, a vehicle and at least one FIELD=VALUE")};
    return run_with_options(form, &run_single_set, arguments);
}

} // namespace cli
