#include "merge.h"

#include "handling_parser.h"
#include "handling_text.h"
#include "line_layout.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace handling_merge {
namespace {

// A token of a vehicle line is keyed by its role, so that the same value lines up across
// the three files even where one of them has more unnamed tokens before the anchor: the
// first tokens up to the last member counted from the start, and the unnamed ones after
// them, by position; everything from the first anchored member on by its offset from the
// anchor.
constexpr int ANCHORED = 1000;

bool is_anchored(int key)
{
    return key >= ANCHORED - 100;
}

int slot_key(qsizetype position, int anchor)
{
    const qsizetype anchored_from =
        std::max<qsizetype>(line_layout::START_END, line_layout::first_anchored_position(anchor));
    return position < anchored_from ? int(position) : ANCHORED + int(position - anchor);
}

QString slot_name(int key, int anchor)
{
    const int member = is_anchored(key) ? line_layout::anchored_member(key - ANCHORED)
                                        : line_layout::start_member(key);
    if (member >= 0)
        return *line_layout::MEMBERS[std::size_t(member)].key;
    const qsizetype position =
        is_anchored(key) ? line_layout::anchored_position(anchor, key - ANCHORED) : key;
    return QStringLiteral("token %1").arg(position);
}

QMap<int, QStringView> keyed_tokens(const VehicleRecord &record)
{
    QMap<int, QStringView> tokens_by_key;
    for (qsizetype i = 0; i < record.part_count(); ++i)
        tokens_by_key.insert(slot_key(i, record.anchor), record.part(i));
    return tokens_by_key;
}

bool same_line(const VehicleRecord &a, const VehicleRecord &b)
{
    if (a.anchor != b.anchor || a.part_count() != b.part_count())
        return false;
    for (qsizetype i = 0; i < a.part_count(); ++i) {
        if (a.part(i) != b.part(i))
            return false;
    }
    return true;
}

std::optional<QString> text_of(const QMap<int, QStringView> &tokens_by_key, int key)
{
    const auto found = tokens_by_key.constFind(key);
    if (found == tokens_by_key.cend())
        return std::nullopt;
    return found->toString();
}

// The line made of merged tokens, read back as a record; nothing when the tokens do not
// stand in the places their keys name.
std::optional<VehicleRecord> record_from(const QMap<int, QString> &tokens_by_key)
{
    QStringList tokens;
    int anchor = -1;
    for (auto it = tokens_by_key.cbegin(); it != tokens_by_key.cend(); ++it) {
        if (it.key() == ANCHORED)
            anchor = int(tokens.size());
        tokens.append(it.value());
    }
    if (anchor < line_layout::FIRST_ANCHOR || anchor > line_layout::LAST_ANCHOR)
        return std::nullopt;
    qsizetype index = 0;
    for (auto it = tokens_by_key.cbegin(); it != tokens_by_key.cend(); ++it, ++index) {
        const qsizetype expected =
            !is_anchored(it.key()) ? it.key()
                                   : line_layout::anchored_position(anchor, it.key() - ANCHORED);
        if (expected != index || slot_key(index, anchor) != it.key())
            return std::nullopt;
    }
    const QString line = tokens.join(QLatin1Char('\t'));
    for (const QChar c : line) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    ReadResult read = HandlingParser::read_bytes(line.toLatin1());
    if (read.document.cars.size() != 1 || read.report.stopped_at_line >= 0)
        return std::nullopt;
    const VehicleRecord &record = read.document.cars.at(0);
    if (record.anchor != anchor || record.part_count() != tokens.size())
        return std::nullopt;
    return record;
}

struct Merger {
    Side prefer;
    QList<Conflict> conflicts;

    // Both sides hold the vehicle (base may not): merged slot by slot.
    VehicleRecord merge_vehicle(const VehicleRecord *base, const VehicleRecord &ours,
                                const VehicleRecord &theirs)
    {
        if (same_line(ours, theirs))
            return ours;
        if (base && same_line(ours, *base))
            return theirs;
        if (base && same_line(theirs, *base))
            return ours;

        const QMap<int, QStringView> b = base ? keyed_tokens(*base) : QMap<int, QStringView>();
        const QMap<int, QStringView> o = keyed_tokens(ours);
        const QMap<int, QStringView> t = keyed_tokens(theirs);
        QSet<int> keys;
        for (const QMap<int, QStringView> *tokens_by_key : {&b, &o, &t}) {
            for (auto it = tokens_by_key->cbegin(); it != tokens_by_key->cend(); ++it)
                keys.insert(it.key());
        }
        QList<int> ordered(keys.cbegin(), keys.cend());
        std::sort(ordered.begin(), ordered.end());

        QMap<int, QString> merged;
        const qsizetype first_conflict = conflicts.size();
        for (const int key : ordered) {
            const std::optional<QString> bv = text_of(b, key), ov = text_of(o, key),
                                         tv = text_of(t, key);
            std::optional<QString> result;
            if (ov == tv || tv == bv) {
                result = ov;
            } else if (ov == bv) {
                result = tv;
            } else {
                conflicts.append(
                    {Conflict::Kind::Value, ours.id, slot_name(key, ours.anchor), bv, ov, tv});
                result = prefer == Side::Ours ? ov : tv;
            }
            if (result)
                merged.insert(key, *result);
        }
        if (std::optional<VehicleRecord> record = record_from(merged))
            return *record;
        // The values do not make a line together (one side moved the drive type, the other
        // changed tokens in the stretch it moved): the vehicle is settled as a whole.
        conflicts.resize(first_conflict);
        conflicts.append(
            {Conflict::Kind::Shape, ours.id, QString(), std::nullopt, std::nullopt, std::nullopt});
        return prefer == Side::Ours ? ours : theirs;
    }
};

// The identifier the writer reads from a line: token 0 upper-cased, or nothing for a
// blank or comment line.
QString line_identifier(const QString &line)
{
    const QStringView stripped = handling_text::strip(line);
    if (stripped.isEmpty() || handling_text::is_comment_char(stripped.front()))
        return QString();
    qsizetype end = 0;
    while (end < stripped.size() && !handling_text::is_blank(stripped[end].unicode()))
        ++end;
    return handling_text::upper_case(stripped.first(end));
}

} // namespace

Result merge(const HandlingDocument &base, const HandlingDocument &ours,
             const HandlingDocument &theirs, Side prefer)
{
    Merger merger{prefer, {}};
    Result result;
    // The merged records start as ours's (shared, not copied); only a vehicle whose merged
    // line differs from ours's is stored again.
    result.document.cars = ours.cars;
    QSet<QString> removed;

    for (const VehicleRecord &mine : ours.cars) {
        const VehicleRecord *original = base.cars.find(mine.id);
        const VehicleRecord *other = theirs.cars.find(mine.id);
        if (other) {
            if (!same_line(mine, *other)) {
                VehicleRecord merged = merger.merge_vehicle(original, mine, *other);
                if (!same_line(merged, mine))
                    result.document.cars.insert(std::move(merged));
            }
        } else if (!original) {
            // added by ours
        } else if (same_line(mine, *original)) {
            removed.insert(mine.id); // removed by theirs, unchanged by ours
        } else {
            merger.conflicts.append({Conflict::Kind::RemovedByTheirs, mine.id, QString(),
                                     std::nullopt, std::nullopt, std::nullopt});
            if (prefer == Side::Theirs)
                removed.insert(mine.id);
        }
    }
    if (!removed.isEmpty()) {
        VehicleMap kept;
        for (const VehicleRecord &record : result.document.cars) {
            if (!removed.contains(record.id))
                kept.insert(record);
        }
        result.document.cars = std::move(kept);
    }

    QList<const VehicleRecord *> added;
    for (const VehicleRecord &other : theirs.cars) {
        if (ours.cars.contains(other.id))
            continue;
        const VehicleRecord *original = base.cars.find(other.id);
        if (!original) {
            added.append(&other);
        } else if (!same_line(other, *original)) {
            merger.conflicts.append({Conflict::Kind::RemovedByOurs, other.id, QString(),
                                     std::nullopt, std::nullopt, std::nullopt});
            if (prefer == Side::Theirs)
                added.append(&other);
        }
        // removed by ours and unchanged by theirs: stays out
    }
    for (const VehicleRecord *other : added)
        result.document.cars.insert(*other);

    if (removed.isEmpty() && added.isEmpty()) {
        result.document.raw_lines = ours.raw_lines;
    } else {
        qsizetype last_vehicle_line = -1;
        QStringList &lines = result.document.raw_lines;
        lines.reserve(ours.raw_lines.size() + added.size());
        for (const QString &line : ours.raw_lines) {
            const QString id = line_identifier(line);
            if (!id.isEmpty() && removed.contains(id))
                continue;
            lines.append(line);
            if (!id.isEmpty() && ours.cars.contains(id))
                last_vehicle_line = lines.size() - 1;
        }
        QStringList new_lines;
        for (const VehicleRecord *other : added)
            new_lines.append(other->parts().join(QLatin1Char('\t')) + QLatin1Char('\n'));
        const qsizetype at = last_vehicle_line < 0 ? lines.size() : last_vehicle_line + 1;
        if (at == lines.size()) {
            // The new lines end the file: the line before them gets the break, they lose theirs.
            if (!lines.isEmpty() && !lines.back().endsWith(QLatin1Char('\n')))
                lines.back().append(QLatin1Char('\n'));
            new_lines.back().chop(1);
        }
        for (qsizetype i = 0; i < new_lines.size(); ++i)
            lines.insert(at + i, new_lines[i]);
    }
    result.conflicts = std::move(merger.conflicts);
    return result;
}

QString describe(const Conflict &conflict)
{
    const auto shown = [](const std::optional<QString> &text) {
        return text ? *text : QStringLiteral("(none)");
    };
    switch (conflict.kind) {
    case Conflict::Kind::Value:
        return QStringLiteral("%1 %2: base %3, ours %4, theirs %5")
            .arg(conflict.id, conflict.what, shown(conflict.base), shown(conflict.ours),
                 shown(conflict.theirs));
    case Conflict::Kind::RemovedByOurs:
        return QStringLiteral("%1: removed in ours, changed in theirs").arg(conflict.id);
    case Conflict::Kind::RemovedByTheirs:
        return QStringLiteral("%1: changed in ours, removed in theirs").arg(conflict.id);
    case Conflict::Kind::Shape:
        return QStringLiteral(
                   "%1: the changes of ours and theirs do not make one vehicle line together")
            .arg(conflict.id);
    }
    return QString();
}

} // namespace handling_merge
