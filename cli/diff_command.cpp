#include "cli_support.h"

#include "command_table.h"
#include "commands.h"
#include "heap_pages.h"
#include "json_output.h"

#include "handling/handling_text.h"
#include "handling/line_up.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <thread>
#include <vector>

namespace cli {
namespace {

struct Difference {
    QString name;
    std::optional<QString> old_text; // nullopt: absent on that side
    std::optional<QString> new_text;
};

using Side = std::optional<QAnyStringView>; // nullopt: absent on that side

std::optional<QString> copied(Side text)
{
    return text ? std::optional<QString>(text->toString()) : std::nullopt;
}

// The name is made only for a difference: nearly every value of two files is the same,
// and making a text for each one was most of the time of comparing large files.
template <typename Name>
void compare_token(QList<Difference> &out, const Name &name, Side old_text, Side new_text)
{
    if (old_text.has_value() != new_text.has_value() ||
        (old_text && !handling_text::same_text(*old_text, *new_text)))
        out.append({QString(name()), copied(old_text), copied(new_text)});
}

// Named fields by name; unnamed tokens as the records line up (line_up): the identifier
// token and the tokens between dragMult and percentSubmerged by position from the start,
// the tokens after monetaryValue's place by position after the drive type, so that a
// moved drive type does not make every later token look changed.
QList<Difference> compare(const VehicleRecord &old_record, const VehicleRecord &new_record)
{
    QList<Difference> out;
    const QList<line_up::Row> rows = line_up::lined_up(&old_record, &new_record);
    const auto compare_row = [&](const line_up::Row &row) {
        const auto name = [&] {
            if (!line_up::is_anchored(row.place) || old_record.anchor == new_record.anchor)
                return line_up::name_of(row.place, old_record.anchor);
            return QStringLiteral("token a+%1").arg(row.place - line_up::ANCHOR_PLACE);
        };
        compare_token(out, name, row.token(&old_record, 0), row.token(&new_record, 1));
    };
    // The identifier token first: it is place 0 in every line.
    compare_row(rows.front());
    if (old_record.anchor != new_record.anchor) {
        out.append({QStringLiteral("drive type position"), QString::number(old_record.anchor),
                    QString::number(new_record.anchor)});
    }
    for (const QString &key : line_layout::keys_in_line_order())
        compare_token(
            out, [&key] { return key; }, old_record.value(key), new_record.value(key));
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (line_up::member_at(rows[i].place) < 0)
            compare_row(rows[i]);
    }
    return out;
}

QString side_text(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("(absent)");
}

JsonValue side_json(const std::optional<QString> &text)
{
    return text ? JsonValue(*text) : JsonValue();
}

} // namespace

QString diff_help()
{
    return QStringLiteral(
               "Usage: handling-tool diff [--json] OLD NEW\n"
               "\n"
               "Compares the vehicles of two handling files as the editor reads them: vehicles\n"
               "removed and added, and for each vehicle in both, every named field and every\n"
               "unnamed token whose text differs, old and new. Identifiers are matched in any\n"
               "letter case. Comment and other lines are not compared.\n"
               "\n"
               "Each difference is one line: \"removed: ID\", \"added: ID\", or\n"
               "\"ID NAME: OLD -> NEW\", where NAME is a field key (mass, maxVelocity, ...) or\n"
               "\"token N\" for a token without a field, and \"(absent)\" stands for a value that "
               "one\n"
               "side lacks. Nothing is printed when the vehicles are the same.\n"
               "\n"
               "Options:\n"
               "  --json     the same facts as JSON\n"
               "  --help     this text\n"
               "\n"
               "OLD or NEW \"-\" reads that file from standard input.\n"
               "\n") +
           command_table::statuses_paragraph(QStringLiteral("diff"));
}

const CommandForm &diff_form()
{
    static const CommandForm form{QStringLiteral("diff"),
                                  JsonFlag,
                                  &diff_help,
                                  2,
                                  2,
                                  QStringLiteral("two files, OLD and NEW")};
    return form;
}

int run_diff(const Options &options)
{
    const QString &old_path = options.positional[0];
    const QString &new_path = options.positional[1];
    if (old_path == QLatin1String("-") && new_path == QLatin1String("-"))
        return fail(
            QStringLiteral("Standard input holds one file, so OLD and NEW cannot both be \"-\"."));
    // The two files are independent: a named NEW is read on a second thread while OLD is
    // read here. Its errors are said only after OLD's, as if read one after the other.
    std::optional<ReadResult> new_read;
    std::thread new_reader;
    if (new_path != QLatin1String("-")) {
        // The main thread's heap is prepared first: its settings keep the second thread's
        // room.
        if (old_path != QLatin1String("-"))
            prepare_heap_for(QFileInfo(old_path).size());
        new_reader = std::thread([&] {
            prepare_thread_heap_for(QFileInfo(new_path).size());
            new_read = HandlingParser::read(new_path);
        });
    }
    const InputFile *const old_file = read_input(old_path);
    if (new_reader.joinable())
        new_reader.join();
    if (!old_file)
        return EXIT_TROUBLE;
    const InputFile *const new_file =
        new_read ? input_from(new_path, std::move(*new_read)) : read_input(new_path);
    if (!new_file)
        return EXIT_TROUBLE;
    warn_if_stopped(old_path, *old_file);
    warn_if_stopped(new_path, *new_file);

    const VehicleMap &old_cars = old_file->document.cars;
    const VehicleMap &new_cars = new_file->document.cars;
    // OLD's records are compared in their own order, in which their memory lies, and the
    // outcomes listed in identifier order afterwards. A record equal to its counterpart in
    // every token and member has no difference to look for.
    constexpr qint32 kSame = -1;
    constexpr qint32 kRemoved = -2;
    std::vector<qint32> outcome(size_t(old_cars.size()), kSame); // kRemoved or place in found
    std::vector<qsizetype> listed;                               // OLD's records removed or changed
    QList<QList<Difference>> found;
    qsizetype matched = 0; // OLD's records that NEW holds too
    for (qsizetype index = 0; index < old_cars.size(); ++index) {
        old_cars.prefetch(index + 4);
        new_cars.prefetch(index + 4);
        const VehicleRecord &old_record = old_cars.at(index);
        // Two versions of a file mostly hold their vehicles in the same order: the record
        // at the same place is tried before a search.
        const VehicleRecord *new_record =
            index < new_cars.size() && new_cars.at(index).id == old_record.id
                ? &new_cars.at(index)
                : new_cars.find(old_record.id);
        if (!new_record) {
            outcome[size_t(index)] = kRemoved;
            listed.push_back(index);
            continue;
        }
        ++matched;
        if (old_record == *new_record)
            continue;
        QList<Difference> differences = compare(old_record, *new_record);
        if (differences.isEmpty())
            continue;
        outcome[size_t(index)] = qint32(found.size());
        found.append(std::move(differences));
        listed.push_back(index);
    }
    // Only the records listed are put in identifier order (code units, as the map's sort
    // does; identifiers are unique), unless they are many, where the map's sort of all is
    // the quicker.
    if (qsizetype(listed.size()) > old_cars.size() / 8) {
        listed.clear();
        for (const qsizetype index : old_cars.sorted_indices({})) {
            if (outcome[size_t(index)] != kSame)
                listed.push_back(index);
        }
    } else {
        std::sort(listed.begin(), listed.end(),
                  [&](qsizetype a, qsizetype b) { return old_cars.at(a).id < old_cars.at(b).id; });
    }
    QStringList removed;
    QList<std::pair<QString, QList<Difference>>> changed;
    for (const qsizetype index : listed) {
        const qint32 result = outcome[size_t(index)];
        if (result == kRemoved)
            removed.append(old_cars.at(index).id);
        else
            changed.append({old_cars.at(index).id, std::move(found[result])});
    }
    // NEW's identifiers are sorted only when some are not in OLD: each record of OLD met
    // at most one of NEW, so NEW holds others exactly when it holds more than were met.
    QStringList added;
    const bool any_added = matched < new_cars.size();
    if (any_added) {
        for (const QString &id : new_cars.sorted_ids()) {
            if (!old_cars.contains(id))
                added.append(id);
        }
    }
    const bool identical = removed.isEmpty() && added.isEmpty() && changed.isEmpty();

    if (options.json) {
        JsonValue root = JsonValue::object();
        root.add(QStringLiteral("old"), old_path);
        root.add(QStringLiteral("new"), new_path);
        root.add(QStringLiteral("identical"), identical);
        JsonValue removed_json = JsonValue::array();
        for (const QString &id : removed)
            removed_json.append(id);
        root.add(QStringLiteral("removed"), std::move(removed_json));
        JsonValue added_json = JsonValue::array();
        for (const QString &id : added)
            added_json.append(id);
        root.add(QStringLiteral("added"), std::move(added_json));
        JsonValue changed_json = JsonValue::array();
        for (const auto &[id, differences] : changed) {
            JsonValue list = JsonValue::array();
            for (const Difference &difference : differences) {
                list.append(JsonValue::object()
                                .add(QStringLiteral("name"), difference.name)
                                .add(QStringLiteral("old"), side_json(difference.old_text))
                                .add(QStringLiteral("new"), side_json(difference.new_text)));
            }
            changed_json.append(JsonValue::object()
                                    .add(QStringLiteral("id"), id)
                                    .add(QStringLiteral("differences"), std::move(list)));
        }
        root.add(QStringLiteral("changed"), std::move(changed_json));
        print(root.to_text());
    } else {
        QString text;
        for (const QString &id : removed)
            text += QStringLiteral("removed: ") + printable(id) + QLatin1Char('\n');
        for (const QString &id : added)
            text += QStringLiteral("added: ") + printable(id) + QLatin1Char('\n');
        for (const auto &[id, differences] : changed) {
            for (const Difference &difference : differences) {
                text += printable(QStringLiteral("%1 %2: %3 -> %4")
                                      .arg(id, difference.name, side_text(difference.old_text),
                                           side_text(difference.new_text))) +
                        QLatin1Char('\n');
            }
        }
        print(text);
    }
    return identical ? EXIT_OK : EXIT_FINDINGS;
}

} // namespace cli
