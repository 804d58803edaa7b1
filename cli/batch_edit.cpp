#include "batch_edit.h"

#include "cli_support.h"
#include "modpack_support.h"

#include "handling/field_defs.h"
#include "handling/handling_text.h"
#include "handling/line_layout.h"
#include "handling/number_text.h"
#include "handling/vehicle_categories.h"

#include <QHash>

namespace cli {
namespace {

enum class Operation { Assign, Multiply, Add };

struct Edit {
    QString key;
    Operation operation;
    QString operand; // the value, or the factor or delta as given
    double number = 0;
};

struct Selection {
    bool all = false;
    std::optional<QString> category;
    std::optional<QString> match; // upper-cased, as the editor's search box
};

bool chosen(const Selection &selection, const VehicleRecord &record)
{
    if (selection.all)
        return true;
    if (selection.category && !category_members(*selection.category).contains(record.id))
        return false;
    return !selection.match || record.id.contains(*selection.match);
}

std::optional<Edit> parse_edit(const QString &argument, QString *error)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals <= 0) {
        *error = QStringLiteral("%1 is not of the form FIELD=VALUE, FIELD*=FACTOR or FIELD+=DELTA.")
                     .arg(argument);
        return std::nullopt;
    }
    Operation operation = Operation::Assign;
    qsizetype name_end = equals;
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
    Edit edit{*key, operation, argument.mid(equals + 1)};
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
    if (edit.key == field_keys::driveType || edit.key == field_keys::engineType) {
        *error = QStringLiteral("%1 is a text field: it takes FIELD=VALUE only.").arg(edit.key);
        return std::nullopt;
    }
    const std::optional<double> number = number_text::parse(edit.operand);
    if (!number) {
        *error = QStringLiteral("The %1 \"%2\" for %3 is not a number.")
                     .arg(operation == Operation::Multiply ? QStringLiteral("factor")
                                                           : QStringLiteral("delta"),
                          edit.operand, edit.key);
        return std::nullopt;
    }
    edit.number = *number;
    return edit;
}

// The new text of one edit on a record's current text, or the reason it is refused.
std::optional<QString> apply_edit(const Edit &edit, QStringView current, QString *why)
{
    QString value = edit.operand;
    if (edit.operation != Operation::Assign) {
        const std::optional<double> number = number_text::parse(current);
        if (!number) {
            *why = QStringLiteral("the value \"%1\" is not a number").arg(current);
            return std::nullopt;
        }
        value = number_text::shortest(
            edit.operation == Operation::Multiply ? *number * edit.number : *number + edit.number);
    }
    *why = field_rules::refusal(edit.key, value, field_rules::Refusals::Editor);
    if (!why->isEmpty())
        return std::nullopt;
    std::optional<QString> form = editor_form(edit.key, value);
    if (!form)
        *why = QStringLiteral("the editor cannot hold the value %1").arg(value);
    return form;
}

} // namespace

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

QString batch_set_help()
{
    return QStringLiteral(
        "\n"
        "Usage: handling-tool set INPUT --all|--category KEY|--match TEXT EDIT...\n"
        "                         [--output OUTPUT]\n"
        "\n"
        "Makes the same edits on every vehicle chosen, with one backup and one write.\n"
        "EDIT is FIELD=VALUE, FIELD*=FACTOR or FIELD+=DELTA, applied in the order given;\n"
        "each result is checked and stored as the editor stores it (two decimals, whole\n"
        "numbers in integer fields). Every change is listed; if any value is refused,\n"
        "nothing is written.\n"
        "\n"
        "Options:\n"
        "  --all             every vehicle\n"
        "  --category KEY    the vehicles of a category of the editor's Filters menu:\n"
        "                    sports, offroad, lowrider, bikes, boats or air\n"
        "  --match TEXT      the vehicles whose name holds TEXT, in any letter case\n"
        "--category and --match together choose the vehicles that meet both, as the\n"
        "editor's list shows them. --output OUTPUT (-o) writes there instead of over\n"
        "INPUT, as above.\n");
}

int run_batch_set(const QStringList &arguments)
{
    Selection selection;
    QStringList positional;
    std::optional<QString> output;
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const auto next = [&](const QString &what) -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                fail(QStringLiteral("The option %1 of set needs %2.").arg(argument, what));
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (options_ended || argument == QLatin1String("-") ||
            !argument.startsWith(QLatin1Char('-'))) {
            positional.append(argument);
        } else if (argument == QLatin1String("--")) {
            options_ended = true;
        } else if (argument == QLatin1String("--all")) {
            selection.all = true;
        } else if (argument == QLatin1String("--category")) {
            const std::optional<QString> key = next(QStringLiteral("a category key"));
            if (!key)
                return EXIT_TROUBLE;
            if (*key == QLatin1String("all")) {
                selection.all = true;
                continue;
            }
            if (category_members(*key).isEmpty()) {
                QStringList keys = filter_keys();
                keys.removeFirst();
                return fail(QStringLiteral("\"%1\" is not a category: use %2.")
                                .arg(*key, keys.join(QStringLiteral(", "))));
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
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            print(batch_set_help().mid(1));
            return EXIT_OK;
        } else {
            return fail(QStringLiteral("set has no option %1 (see \"handling-tool set --help\").")
                            .arg(argument));
        }
    }
    if (selection.all && (selection.category || selection.match))
        return fail(
            QStringLiteral("--all chooses every vehicle: give it without --category or --match."));
    if (positional.size() < 2) {
        return fail(QStringLiteral(
            "set takes a file and at least one edit after --all, --category or --match "
            "(see \"handling-tool set --help\")."));
    }
    const QString &path = positional[0];
    QList<Edit> edits;
    for (qsizetype i = 1; i < positional.size(); ++i) {
        QString error;
        const std::optional<Edit> edit = parse_edit(positional[i], &error);
        if (!edit)
            return fail(error);
        edits.append(*edit);
    }

    InputFile *const input = read_input_to_rewrite(path, output);
    if (!input)
        return EXIT_TROUBLE;
    HandlingDocument document = input->document;

    // Each chosen vehicle is edited in a copy; the document takes the copies only when
    // every value of every vehicle passed.
    QList<VehicleRecord> edited;
    QString report;
    qsizetype chosen_count = 0;
    for (const VehicleRecord &original : document.cars) {
        if (!chosen(selection, original))
            continue;
        ++chosen_count;
        VehicleRecord record = original;
        QHash<qsizetype, QString> position_key; // token -> the field an edit set there
        for (const Edit &edit : edits) {
            const std::optional<QStringView> current = record.value(edit.key);
            if (!current) {
                return fail(QStringLiteral("%1: the line of %2 ends before %3, so the vehicle has "
                                           "no %3 value; nothing "
                                           "was written.")
                                .arg(shown(path), record.id, edit.key));
            }
            QString why;
            const std::optional<QString> value = apply_edit(edit, *current, &why);
            if (!value) {
                return fail(QStringLiteral("%1 %2: %3; nothing was written.")
                                .arg(record.id, edit.key, why));
            }
            // Two fields on one token (drive type at token 10 or 11) take the value together.
            const qsizetype position = line_layout::position_of(edit.key, record.anchor);
            const auto other = position_key.constFind(position);
            if (other != position_key.cend() && *other != edit.key) {
                return fail(
                    QStringLiteral(
                        "%1 and %2 name the same token of the line of %3, so they cannot take "
                        "different edits; nothing was written.")
                        .arg(*other, edit.key, record.id));
            }
            position_key.insert(position, edit.key);
            for (const QString &key : line_layout::keys_in_line_order()) {
                if (record.has(key) && line_layout::position_of(key, record.anchor) == position)
                    record.set(key, *value);
            }
        }
        bool changed = false;
        for (const QString &key : line_layout::keys_in_line_order()) {
            const std::optional<QStringView> before = original.value(key);
            const std::optional<QStringView> after = record.value(key);
            if (before && after && *before != *after) {
                report += QStringLiteral("%1 %2: %3 -> %4\n").arg(record.id, key, *before, *after);
                changed = true;
            }
        }
        if (changed)
            edited.append(std::move(record));
    }
    if (chosen_count == 0)
        return fail(
            QStringLiteral("No vehicle of %1 is chosen, so nothing was written.").arg(shown(path)));
    for (VehicleRecord &record : edited)
        document.cars.insert(std::move(record));
    warn_if_stopped(path, *input);
    return write_document(path, output, document, report, EXIT_OK);
}

} // namespace cli
