/*
 * Carries out a batch edit: one command line picks vehicles and gives edits that apply to each of
 * them, with at most one write at the end. Arguments are parsed into a selection and a list of
 * edits before the file is read. Each chosen vehicle is then copied and edited under a plan worked
 * out once per anchor, because the anchor decides which fields share a token. Copies that differ
 * and the list of changes gather beside the document, and the first refusal ends the run with the
 * document still as it was read. Only after the last vehicle do the copies go in and the document
 * go to write_document.
 */
#include "batch_edit.h"

#include "cli_support.h"
#include "modpack_support.h"

#include "handling/field_defs.h"
#include "handling/handling_text.h"
#include "handling/line_layout.h"
#include "handling/vehicle_categories.h"

#include <QHash>
#include <QSet>

namespace cli {
namespace {

using Operation = field_rules::Operation;

// One parsed edit. parse_edit has already checked the operand as far as that is possible without a
// vehicle: an assigned value passed the editor's refusals, a factor or delta reads as a number.
struct Edit {
    QString key;
    Operation operation;
    QString operand; // the value, or the factor or delta as given
    int known = -1;  // the key's index among a vehicle line's members, or -1
};

// What the edits meet on the lines of one anchor: the same for every vehicle of it.
struct PlannedEdit {
    QStringList on_token;      // the fields on the edited token, which take the value together
    bool shares_token = false; // another field stands on that token too
    QString clashes_with;      // an earlier edit's other field on the same token, or empty
};
struct PlannedKey {
    QString key;
    int known = -1;
};
struct AnchorPlan {
    QList<PlannedEdit> edits;  // one per edit, in their order
    QList<PlannedKey> touched; // every field an edit sets, in line order
};

// Reads by member index when there is one and by name otherwise. The index is looked up once per
// edit or planned key, so the loop over the vehicles does not repeat the search. An empty result
// means the record has no such field.
std::optional<QAnyStringView> value_of(const VehicleRecord &record, const QString &key, int known)
{
    return known >= 0 ? record.known_value(known) : record.value(key);
}

// The plan depends on nothing but the edits and the anchor, so vehicles with the same anchor can
// share it. Its edits list runs parallel to the given edits, and run_batch_set indexes both with
// the same i.
AnchorPlan plan_for(const QList<Edit> &edits, int anchor)
{
    AnchorPlan plan;
    QHash<qsizetype, QString> position_key; // token -> the field an edit set there
    QSet<QString> touched;
    for (const Edit &edit : edits) {
        PlannedEdit planned;
        const qsizetype position = line_layout::position_of(edit.key, anchor);
        const auto other = position_key.constFind(position);
        // The same field edited twice is no clash: mass*=2 followed by mass+=10 simply runs in
        // order. Only a different field on an occupied token is one. The first field keeps the
        // token then, so a third edit is compared with that first field too.
        if (other != position_key.cend() && *other != edit.key)
            planned.clashes_with = *other;
        else
            position_key.insert(position, edit.key);
        planned.on_token = field_rules::fields_on_token(edit.key, anchor);
        planned.shares_token =
            planned.on_token.size() != 1 || planned.on_token.constFirst() != edit.key;
        for (const QString &key : std::as_const(planned.on_token))
            touched.insert(key);
        plan.edits.append(std::move(planned));
    }
    // Walking the keys in line order, not the set, gives the change list a fixed order and names
    // each field once, however many edits touch it.
    for (const QString &key : line_layout::keys_in_line_order()) {
        if (touched.contains(key))
            plan.touched.append({key, VehicleRecord::known_key_index(key)});
    }
    return plan;
}

struct Selection {
    bool all = false;
    std::optional<QString> category;
    std::optional<QString> match; // upper-cased, as the editor's search box
};

// The category is matched on the whole identifier, the text anywhere inside it. That comparison
// respects letter case, which is why the text must arrive upper-cased. A selection with nothing
// set lets every record through.
bool chosen(const Selection &selection, const VehicleRecord &record)
{
    if (selection.all)
        return true;
    if (selection.category && !category_members(*selection.category).contains(record.id))
        return false;
    return !selection.match || record.id.contains(*selection.match);
}

// Returns the edit, or nothing with the reason in error, which must not be null. Whatever can be
// refused without knowing a vehicle is refused here, before the file is opened.
std::optional<Edit> parse_edit(const QString &argument, QString *error)
{
    // The first equals sign splits the argument, so the operand may hold further ones. Position 0
    // would mean an empty name and -1 no sign at all. Ruling out both also makes the look at the
    // character before the sign valid.
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals <= 0) {
        *error = QStringLiteral("%1 is not of the form FIELD=VALUE, FIELD*=FACTOR or FIELD+=DELTA.")
                     .arg(argument);
        return std::nullopt;
    }
    Operation operation = Operation::Assign;
    qsizetype name_end = equals;
    // In mass*=1.1 the equals sign is at 5 and the star at 4, so name_end drops to 4: the name is
    // mass and the operand 1.1.
    if (argument[equals - 1] == u'*' || argument[equals - 1] == u'+') {
        operation = argument[equals - 1] == u'*' ? Operation::Multiply : Operation::Add;
        --name_end;
    }
    const std::optional<QString> key = field_key(QStringView(argument).first(name_end));
    if (!key) {
        *error = QStringLiteral("%1 is not a field name (see \"handling-tool set --help\").")
                     .arg(argument.left(name_end));
        return std::nullopt;
    }
    Edit edit{*key, operation, argument.mid(equals + 1), VehicleRecord::known_key_index(*key)};
    // An assigned value is the same for every vehicle, so one check here is enough. The result of
    // a factor or delta depends on the value it meets and can be judged only in the loop over the
    // vehicles.
    if (operation == Operation::Assign) {
        const QString why =
            field_rules::refusal(edit.key, edit.operand, field_rules::Refusals::Editor);
        if (!why.isEmpty()) {
            *error = QStringLiteral("The value \"%1\" for %2 is refused: %3.")
                         .arg(edit.operand, edit.key, why);
            return std::nullopt;
        }
        return edit;
    }
    // These two fields hold letters, so there is nothing to multiply or add to.
    if (edit.key == field_keys::driveType || edit.key == field_keys::engineType) {
        *error = QStringLiteral("%1 is a text field: it takes FIELD=VALUE only.").arg(edit.key);
        return std::nullopt;
    }
    if (!field_rules::reads_as_number(edit.operand)) {
        *error = QStringLiteral("The %1 \"%2\" for %3 is not a number.")
                     .arg(operation == Operation::Multiply ? QStringLiteral("factor")
                                                           : QStringLiteral("delta"),
                          edit.operand, edit.key);
        return std::nullopt;
    }
    return edit;
}

} // namespace

// Tells whether the arguments ask for the batch form of set, which any of the three selecting
// options does. After "--" everything is a file name or an edit, so the search stops there.
bool is_batch_set(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--all") || argument == QLatin1String("--category") ||
            argument == QLatin1String("--match"))
            return true;
    }
    return false;
}

// The text begins with an empty line to set it off from the help it refers to as "above".
// run_batch_set cuts that line off when it prints this text alone.
QString batch_set_help()
{
    return QStringLiteral(
        "\n"
        "Usage: handling-tool set INPUT --all|--category KEY|--match TEXT EDIT...\n"
        "                         [--output OUTPUT]\n"
        "\n"
        "Makes the same edits on every vehicle chosen, with one backup and one write.\n"
        "EDIT is FIELD=VALUE, FIELD*=FACTOR or FIELD+=DELTA, applied in the order given;\n"
        "a value is refused as above. Factors and deltas work in exact decimal arithmetic\n"
        "(a decimal comma reads as a point), and each result is stored by the editor's\n"
        "rule: two decimals, exact halves away from zero, whole numbers cut toward zero\n"
        "in integer fields. An edit that leaves a number as it was changes nothing. Every\n"
        "change is listed; if any value is refused, or nothing changed, nothing is written.\n"
        "\n"
        "Options:\n"
        "  --all             every vehicle\n"
        "  --category KEY    the vehicles of a category of the editor's Filters menu:\n"
        "                    sports, offroad, lowrider, bikes, boats or air (any case)\n"
        "  --match TEXT      the vehicles whose name holds TEXT, in any letter case\n"
        "--category and --match together choose the vehicles that meet both, as the\n"
        "editor's list shows them. --output OUTPUT (-o) writes there instead of over\n"
        "INPUT, and --dry-run, --json and --quiet work, as above.\n");
}

// Works in strict order: options, then the rules on combining them, then the edits, then the file,
// then every vehicle, and last the document. Each stage returns at its first error, so nothing is
// written unless all of them pass.
int run_batch_set(const QStringList &arguments)
{
    Selection selection;
    QStringList positional;
    std::optional<QString> output;
    Options flags; // --dry-run, --json, --quiet
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Takes the option's value and moves the loop's own index past it, so the value is never
        // read as an option itself: --match --all searches for the text "--all". A missing value
        // is reported here, with an empty result.
        const auto next = [&](const QString &what) -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                fail(QStringLiteral("The option %1 of set needs %2.").arg(argument, what));
                return std::nullopt;
            }
            return arguments[++i];
        };
        // A lone "-" is a file name, standing for standard input or output, and not an option.
        // After "--" even names that start with a dash count as positional.
        if (options_ended || argument == QLatin1String("-") ||
            !argument.startsWith(QLatin1Char('-'))) {
            positional.append(argument);
        } else if (argument == QLatin1String("--")) {
            options_ended = true;
        } else if (argument == QLatin1String("--all")) {
            selection.all = true;
        } else if (argument == QLatin1String("--category")) {
            std::optional<QString> key = next(QStringLiteral("a category key"));
            if (!key)
                return EXIT_TROUBLE;
            const QString given = *key;
            *key = key->toLower(); // as the menu names them, in any letter case
            // The category "all" means the same as --all and sets the same flag, so the check
            // after the loop also refuses it together with --match.
            if (*key == QLatin1String("all")) {
                selection.all = true;
                continue;
            }
            // An empty member list is the sign of an unknown key. The message quotes the key as
            // typed, which is why it was kept before lower-casing.
            if (category_members(*key).isEmpty()) {
                QStringList keys = filter_keys();
                keys.removeFirst();
                return fail(QStringLiteral("\"%1\" is not a category: use %2.")
                                .arg(given, keys.join(QStringLiteral(", "))));
            }
            selection.category = *key;
        } else if (argument == QLatin1String("--match")) {
            const std::optional<QString> text = next(QStringLiteral("a text"));
            if (!text)
                return EXIT_TROUBLE;
            selection.match = text->toUpper();
        } else if (argument == QLatin1String("--output") || argument == QLatin1String("-o")) {
            output = next(QStringLiteral("a file name"));
            if (!output || output->isEmpty())
                return fail(QStringLiteral("The option --output of set needs a file name."));
        } else if (argument == QLatin1String("--dry-run")) {
            flags.dry_run = true;
        } else if (argument == QLatin1String("--json")) {
            flags.json = true;
        } else if (argument == QLatin1String("--quiet")) {
            flags.quiet = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            print(batch_set_help().mid(1));
            return EXIT_OK;
        } else {
            return fail(QStringLiteral("set has no option %1 (see \"handling-tool set --help\").")
                            .arg(argument));
        }
    }
    // Checked after the loop because the options may come in any order.
    if (selection.all && (selection.category || selection.match))
        return fail(
            QStringLiteral("--all chooses every vehicle: give it without --category or --match."));
    if (positional.size() < 2) {
        return fail(QStringLiteral(
            "set takes a file and at least one edit after --all, --category or --match "
            "(see \"handling-tool set --help\")."));
    }
    const QString &path = positional[0];
    if (path == QLatin1String("-") && !output) {
        return fail(QStringLiteral(
            "set writes its file back, so it reads standard input only when --output says "
            "where the changed file goes (\"--output -\": standard output)."));
    }
    // A dry run writes no file, so standard output is free for the JSON and the pair is allowed.
    if (flags.json && !flags.dry_run && output && *output == QLatin1String("-")) {
        return fail(QStringLiteral("--json and \"--output -\" would both go to standard "
                                   "output: write the file elsewhere, or leave out --json."));
    }
    QList<Edit> edits;
    for (qsizetype i = 1; i < positional.size(); ++i) {
        QString error;
        const std::optional<Edit> edit = parse_edit(positional[i], &error);
        if (!edit)
            return fail(error);
        edits.append(*edit);
    }

    // A dry run needs the file only for reading; a real run reads it through the function meant
    // for rewriting, which is also told the output.
    InputFile *const input = flags.dry_run ? read_input(path) : read_input_to_rewrite(path, output);
    if (!input)
        return EXIT_TROUBLE;
    // The document as read is changed itself: a copy would copy every block an edit touches.
    HandlingDocument &document = input->document;

    // Each chosen vehicle is edited in a copy; the document takes the copies only when
    // every value of every vehicle passed.
    QList<VehicleRecord> edited;
    // Ends up in the order of the document's vehicles, and within a vehicle in line order.
    QList<FieldChange> changes;
    qsizetype chosen_count = 0;
    // Only with --all is the number of vehicles known beforehand. The room for changes is an
    // estimate, not a limit: 500 vehicles and 3 edits reserve 1500 entries, but an edit on a
    // shared token can add two.
    if (selection.all) {
        edited.reserve(document.cars.size());
        changes.reserve(document.cars.size() * edits.size());
    }
    QHash<int, AnchorPlan> plans; // the few anchors a file uses, each worked out once
    for (const VehicleRecord &original : document.cars) {
        if (!chosen(selection, original))
            continue;
        ++chosen_count;
        // The iterator stays valid for the whole vehicle, since the plans are not touched again
        // until the next one.
        auto plan = plans.constFind(original.anchor);
        if (plan == plans.cend())
            plan = plans.insert(original.anchor, plan_for(edits, original.anchor));
        VehicleRecord record = original;
        for (qsizetype i = 0; i < edits.size(); ++i) {
            const Edit &edit = edits[i];
            const PlannedEdit &planned = plan->edits[i];
            // Reads the copy, not the original, so each edit builds on those before it: a mass of
            // 1000 with mass*=1.1 and then mass+=50 goes to 1100 and then 1150.
            const std::optional<QAnyStringView> current = value_of(record, edit.key, edit.known);
            if (!current) {
                return fail(QStringLiteral("%1: the line of %2 ends before %3, so the vehicle has "
                                           "no %3 value; nothing "
                                           "was written.")
                                .arg(shown(path), record.id, edit.key));
            }
            const field_rules::Edited value =
                field_rules::edit(edit.key, current->toString(), edit.operation, edit.operand);
            if (!value.refused.isEmpty()) {
                return fail(QStringLiteral("%1 %2: %3; nothing was written.")
                                .arg(record.id, edit.key, value.refused));
            }
            // Two fields on one token (drive type at token 10 or 11) take the value together.
            if (!planned.clashes_with.isEmpty()) {
                return fail(
                    QStringLiteral(
                        "%1 and %2 name the same token of the line of %3, so they cannot take "
                        "different edits; nothing was written.")
                        .arg(planned.clashes_with, edit.key, record.id));
            }
            // A value that suits the edited field may not suit the other field on the token, so it
            // has to pass for that one as well.
            if (planned.shares_token) {
                if (const QString why =
                        field_rules::shared_token_refusal(edit.key, record.anchor, value.text);
                    !why.isEmpty()) {
                    return fail(
                        QStringLiteral("The value \"%1\" for %2 of %3 is refused: %4; nothing was "
                                       "written.")
                            .arg(value.text, edit.key, record.id, why));
                }
            }
            // Every field on the token gets the same text, so the record cannot hold two values
            // for one place in the line. Fields this vehicle does not have are skipped.
            for (const QString &key : planned.on_token) {
                if (record.has(key))
                    record.set(key, value.text);
            }
        }
        // Only the fields an edit set can differ from the vehicle as it was.
        bool changed = false;
        // Compares the vehicle before the first edit with the vehicle after the last, so
        // intermediate values are not listed. If engineType was D and is set to P and then back to
        // D, there is no entry. The texts are copied into the change because the views belong to
        // the records.
        for (const PlannedKey &key : plan->touched) {
            const std::optional<QAnyStringView> before = value_of(original, key.key, key.known);
            const std::optional<QAnyStringView> after = value_of(record, key.key, key.known);
            if (before && after && *before != *after) {
                changes.append({record.id, key.key, before->toString(), after->toString()});
                changed = true;
            }
        }
        if (changed)
            edited.append(std::move(record));
    }
    // Choosing no vehicle is an error, unlike choosing some that already have the wanted values:
    // that case goes on and is reported as unchanged.
    if (chosen_count == 0)
        return fail(
            QStringLiteral("No vehicle of %1 is chosen, so nothing was written.").arg(shown(path)));
    warn_if_stopped(path, *input);
    // The document is changed here for the first time, after the loop that iterates over its cars
    // has ended and every edit has passed.
    for (VehicleRecord &record : edited)
        document.cars.insert(std::move(record));
    Reporting reporting = reporting_of(flags);
    reporting.unchanged = edited.isEmpty();
    if (flags.json) // the list is made only for the output that shows it
        reporting.changes = change_json(changes);
    return write_document(path, output, document, change_lines(changes), EXIT_OK, reporting);
}

} // namespace cli
