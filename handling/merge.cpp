/*
 * Merges the handling documents ours and theirs against their common base, first the vehicle
 * records token by token, then the remaining lines as text. The record pass fills the removed,
 * conflicted, guarded and added vehicles that the line pass lays out, so it has to run first. Ours
 * gives the frame: its lines keep their order, and what comes from theirs is placed between them.
 * Where both sides changed the same thing, the preferred side is taken and a conflict noted, with
 * a region marking the result lines it covers. marked_bytes writes those regions as marker blocks,
 * and conflict_marker_lines finds such markers in lines.
 */
#include "merge.h"

#include "handling_parser.h"
#include "handling_text.h"
#include "line_layout.h"
#include "line_up.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <vector>

namespace handling_merge {
namespace {

// Tokens are compared as text, not as numbers, so 1.0 against 1.00 is a difference. The anchor is
// compared too, and the cheap tests come first.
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

// The line made of merged tokens, read back as a record; nothing when the tokens do not
// stand in the places their keys name.
std::optional<VehicleRecord> record_from(const QMap<int, QString> &tokens_by_key)
{
    QStringList tokens;
    int anchor = -1;
    // The map runs through the places in rising order, which is line order, so the anchor's index
    // is the number of tokens before it. Without a token at ANCHOR_PLACE the anchor stays -1 and
    // the range check refuses the line.
    for (auto it = tokens_by_key.cbegin(); it != tokens_by_key.cend(); ++it) {
        if (it.key() == line_up::ANCHOR_PLACE)
            anchor = int(tokens.size());
        tokens.append(it.value());
    }
    if (anchor < line_layout::FIRST_ANCHOR || anchor > line_layout::LAST_ANCHOR)
        return std::nullopt;
    // Each place must map to its index and back. With tokens at places 5 and 7 but none at 6,
    // place 7 would land at index 6 and be read as another member, so the merge of this vehicle
    // fails instead.
    qsizetype index = 0;
    for (auto it = tokens_by_key.cbegin(); it != tokens_by_key.cend(); ++it, ++index) {
        if (line_up::position_of(it.key(), anchor) != index ||
            line_up::place_of(index, anchor) != it.key())
            return std::nullopt;
    }
    const QString line = tokens.join(QLatin1Char('\t'));
    // toLatin1 cannot represent a character above U+00FF, so a line holding one is refused before
    // the conversion could alter it.
    for (const QChar c : line) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    // The joined line goes through the reader itself, so the record returned is one that a saved
    // file would give back.
    ReadResult read = HandlingParser::read_bytes(line.toLatin1());
    if (read.document.cars.size() != 1 || read.report.stopped_at_line >= 0)
        return std::nullopt;
    const VehicleRecord &record = read.document.cars.at(0);
    // The reader takes the first drive and engine type pair as the anchor. If merged tokens form
    // such a pair earlier in the line, its anchor differs from the one counted here and the record
    // is refused.
    if (record.anchor != anchor || record.part_count() != tokens.size())
        return std::nullopt;
    return record;
}

// The settings and the running conflict list of one merge; merge also appends its removal and line
// conflicts here, so they stay in the order they were met.
struct Merger {
    Side prefer;
    QList<Conflict> conflicts;

    // Both sides hold the vehicle (base may not): merged slot by slot.
    VehicleRecord merge_vehicle(const VehicleRecord *base, const VehicleRecord &ours,
                                const VehicleRecord &theirs)
    {
        if (same_line(ours, theirs))
            return ours;
        // With one side unchanged, the other side's record is taken whole, which needs neither the
        // token merge nor the read back.
        if (base && same_line(ours, *base))
            return theirs;
        if (base && same_line(theirs, *base))
            return ours;

        QMap<int, QString> merged;
        // Where this vehicle's conflicts begin, so that they can be taken back if the merged
        // tokens make no line.
        const qsizetype first_conflict = conflicts.size();
        for (const line_up::Row &row : line_up::lined_up(base, &ours, &theirs)) {
            const line_up::Place key = row.place;
            const auto text = [&row](const VehicleRecord *record, std::size_t index) {
                const std::optional<QLatin1StringView> token = row.token(record, index);
                return token ? std::optional<QString>(token->toString()) : std::nullopt;
            };
            const std::optional<QString> bv = text(base, 0), ov = text(&ours, 1),
                                         tv = text(&theirs, 2);
            std::optional<QString> result;
            // Ours stands when both sides agree or when theirs left the token alone: base 1500,
            // ours 1600, theirs 1500 gives 1600. Without a base bv is empty, so a token that just
            // one side has is taken from that side without a conflict.
            if (ov == tv || tv == bv) {
                result = ov;
            } else if (ov == bv) {
                result = tv;
            } else {
                conflicts.append({Conflict::Kind::Value, ours.id,
                                  line_up::name_of(key, ours.anchor), bv, ov, tv});
                result = prefer == Side::Ours ? ov : tv;
            }
            // An empty result leaves its place out of the map; this is how the removal of a token
            // gets into the merged line.
            if (result)
                merged.insert(key, *result);
        }
        if (std::optional<VehicleRecord> record = record_from(merged))
            return *record;
        // The values do not make a line together (one side moved the drive type, the other
        // changed tokens in the stretch it moved): the vehicle is settled as a whole.
        conflicts.resize(first_conflict);
        // One conflict now stands for the vehicle in place of the token conflicts just dropped, so
        // it names no member and carries no values.
        conflicts.append(
            {Conflict::Kind::Shape, ours.id, QString(), std::nullopt, std::nullopt, std::nullopt});
        return prefer == Side::Ours ? ours : theirs;
    }
};

// A document's lines as the merge sees them: each line's vehicle (the record the writer
// puts on it, or none), and the lines that are no vehicle lines, by their text less the
// trailing blanks, as numbers (equal texts, equal numbers).
struct LineView {
    QStringList vehicle;        // per line: the identifier of its record, or empty
    QList<qsizetype> others;    // indices of the lines without a record
    QList<qsizetype> other_ids; // per entry of others: its text's number
};

// The caller passes the same numbers to the calls for base, ours and theirs; numbers from separate
// tables could not be compared by align. A line whose identifier names no record counts as an
// other line.
LineView line_view(const HandlingDocument &document, QHash<QString, qsizetype> &numbers)
{
    LineView view;
    view.vehicle.reserve(document.raw_lines.size());
    const VehicleMap &cars = document.cars;
    qsizetype next = 0; // the record the next vehicle line most likely holds: they keep order
    QString upper;      // reused from line to line
    for (qsizetype i = 0; i < document.raw_lines.size(); ++i) {
        const QByteArray &line = document.raw_lines[i];
        QString id;
        // next moves on only when the expected record is met. A line out of order, or a repeated
        // one, falls back to the lookup and leaves next where it was.
        if (handling_text::line_identifier_into(line, upper)) {
            if (next < cars.size() && cars.at(next).id == upper)
                id = cars.at(next++).id;
            else if (cars.contains(upper))
                id = upper;
        }
        if (id.isEmpty()) {
            view.others.append(i);
            const QString text = handling_text::strip_trailing(line).toString();
            // A new text gets the count of texts known so far, so numbers run 0, 1, 2 in order of
            // first sight.
            auto number = numbers.constFind(text);
            if (number == numbers.cend())
                number = numbers.insert(text, numbers.size());
            view.other_ids.append(*number);
        }
        view.vehicle.append(std::move(id));
    }
    return view;
}

// For each entry of base, the index of the entry of side it stays as, or -1: a longest
// common subsequence after the common start and end. A middle too large for the table
// (both sides changed thousands of lines apart) counts as replaced as a whole.
QList<qsizetype> align(const QList<qsizetype> &base, const QList<qsizetype> &side)
{
    // The matched indices rise along base, which the cursors of the line merge rely on. Base 1 2 3
    // against side 1 3 gives 0, -1, 1: the start matches 1, the end matches 3, and 2 is gone.
    QList<qsizetype> match(base.size(), -1);
    qsizetype head = 0;
    while (head < base.size() && head < side.size() && base[head] == side[head]) {
        match[head] = head;
        ++head;
    }
    qsizetype tail = 0;
    // The bounds leave out the common start, so no entry is matched twice when the lists overlap,
    // as with 1 1 against 1.
    while (tail < base.size() - head && tail < side.size() - head &&
           base[base.size() - 1 - tail] == side[side.size() - 1 - tail]) {
        match[base.size() - 1 - tail] = side.size() - 1 - tail;
        ++tail;
    }
    const qsizetype n = base.size() - head - tail;
    const qsizetype m = side.size() - head - tail;
    // In cells of four bytes each, about 16 MB. A middle of 1999 by 1999 lines needs 2000 * 2000
    // cells and just fits.
    constexpr qsizetype MAX_TABLE = 4'000'000;
    if (n == 0 || m == 0 || (n + 1) * (m + 1) > MAX_TABLE)
        return match;
    // lengths[i][j]: the longest common subsequence of base[head+i..] and side[head+j..].
    std::vector<quint32> lengths(std::size_t((n + 1) * (m + 1)), 0);
    // The extra row and column stay 0 and stand for an exhausted list, so the fill below needs no
    // edge tests.
    const auto at = [&](qsizetype i, qsizetype j) -> quint32 & {
        return lengths[std::size_t(i * (m + 1) + j)];
    };
    // Filled from the end, as each cell reads the row after it and the cell to its right. That
    // lets the walk afterwards go forwards from the first line.
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            at(i, j) = base[head + i] == side[head + j] ? at(i + 1, j + 1) + 1
                                                        : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (base[head + i] == side[head + j]) {
            match[head + i] = head + j;
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            // Skipping the base entry loses no length here; on a tie base is skipped before side.
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

// One line of the merged file before it is placed: its text, the conflict region it
// belongs to, and where it comes from (for placing the vehicles theirs adds).
struct Entry {
    QByteArray text; // Latin-1, as a document's lines
    // Index into the regions of the merge, or -1 for a line outside any conflict.
    qsizetype region = -1;
    bool placeholder = false; // no line: the place of a region that has none here
    QString vehicle;          // the record it names
    // The line of theirs this entry was copied from or matches, or -1; an added vehicle that
    // follows that line in theirs is placed after this entry.
    qsizetype theirs_line = -1;
};

// Carries no line break; merge adds the missing breaks once the lines are in order.
QString record_line(const VehicleRecord &record)
{
    return record.parts().join(QLatin1Char('\t'));
}

// Quotes each line on its own, so two lines a and b show as "a" "b". An absent text and an empty
// one both show as (none).
QString quoted_lines(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("(none)");
    return QLatin1Char('"') + text->split(QLatin1Char('\n')).join(QStringLiteral("\" \"")) +
           QLatin1Char('"');
}

} // namespace

// For the other two kinds the removals are held back whichever side is preferred.
bool settled_by_preference(Conflict::Kind kind)
{
    return kind != Conflict::Kind::NoVehicles && kind != Conflict::Kind::ManyRemovals;
}

Result merge(const HandlingDocument &base, const HandlingDocument &ours,
             const HandlingDocument &theirs, Side prefer)
{
    Options options;
    options.prefer = prefer;
    return merge(base, ours, theirs, options);
}

Result merge(const HandlingDocument &base, const HandlingDocument &ours,
             const HandlingDocument &theirs, Options options)
{
    // The sides nearly always hold their vehicles in the same order: the record at the
    // same place is tried before the lookup by identifier.
    const auto find_near = [](const VehicleMap &cars, const QString &id, qsizetype at) {
        // The bounds test lets a caller pass a place beyond the end when this side has fewer
        // vehicles; the lookup by identifier then answers.
        if (at < cars.size() && cars.at(at).id == id)
            return &cars.at(at);
        return cars.find(id);
    };
    const Side prefer = options.prefer;
    Merger merger{prefer, {}};
    Result result;
    QList<Conflict> guards;

    // A side that would take most of the vehicles out, or an input with none (a file that
    // is no handling file, one cut short), is not merged silently: its removals stay out.
    bool keep_ours_removals = true, keep_theirs_removals = true;
    // allow_removals switches off both guards, the one for inputs without vehicles and the one for
    // many removals.
    if (!options.allow_removals) {
        const std::pair<Input, const HandlingDocument *> inputs[] = {
            {Input::Base, &base}, {Input::Ours, &ours}, {Input::Theirs, &theirs}};
        for (const auto &[input, document] : inputs) {
            if (!document->cars.isEmpty())
                continue;
            Conflict conflict;
            conflict.kind = Conflict::Kind::NoVehicles;
            conflict.input = input;
            guards.append(conflict);
            // With vehicles in base, an empty side would remove them all.
            if (input == Input::Ours && !base.cars.isEmpty())
                keep_ours_removals = false;
            if (input == Input::Theirs && !base.cars.isEmpty())
                keep_theirs_removals = false;
        }
        // A side without vehicles has its guard from the loop above, so it is passed over here and
        // not reported twice.
        for (const auto &[input, document] : {inputs[1], inputs[2]}) {
            if (document->cars.isEmpty())
                continue;
            qsizetype gone = 0, at = 0;
            for (const VehicleRecord &record : base.cars)
                gone += find_near(document->cars, record.id, at++) ? 0 : 1;
            // Exactly half may still go: of 10 vehicles, 5 gone gives 10 <= 10 and passes, 6 gone
            // gives 12 and is held back. An empty base gives 0 <= 0 and passes.
            if (2 * gone <= base.cars.size())
                continue;
            Conflict conflict;
            conflict.kind = Conflict::Kind::ManyRemovals;
            conflict.input = input;
            conflict.number = gone;
            guards.append(conflict);
            (input == Input::Ours ? keep_ours_removals : keep_theirs_removals) = false;
        }
    }

    // The merged records start as ours's (shared, not copied); only a vehicle whose merged
    // line differs from ours's is stored again.
    result.document.cars = ours.cars;
    QSet<QString> removed;    // ours's vehicles taken out
    QSet<QString> conflicted; // vehicles whose lines are a conflict region
    QSet<QString> guarded;    // of them, those kept against a side's removals
    QList<const VehicleRecord *> added;

    qsizetype at = 0;
    // Settles the vehicles that ours holds; those that ours lacks follow in the loop over theirs.
    for (const VehicleRecord &mine : ours.cars) {
        const VehicleRecord *original = find_near(base.cars, mine.id, at);
        const VehicleRecord *other = find_near(theirs.cars, mine.id, at);
        ++at;
        if (other) {
            if (!same_line(mine, *other)) {
                const qsizetype before = merger.conflicts.size();
                // merge_vehicle reports a conflict only by adding to the list, so its growth marks
                // this vehicle as conflicted.
                VehicleRecord merged = merger.merge_vehicle(original, mine, *other);
                if (merger.conflicts.size() > before)
                    conflicted.insert(mine.id);
                if (!same_line(merged, mine))
                    result.document.cars.insert(std::move(merged));
            }
        } else if (!original) {
            // added by ours
        } else if (!keep_theirs_removals) {
            // No conflict is noted per vehicle, since the guard's own conflict already reports the
            // removals; the region still shows where the vehicle was kept.
            conflicted.insert(mine.id); // theirs's removal is not taken
            guarded.insert(mine.id);
        } else if (same_line(mine, *original)) {
            removed.insert(mine.id); // removed by theirs, unchanged by ours
        } else {
            // Whichever side is preferred, the vehicle is marked as conflicted. Taking theirs
            // removes it too, and its region then covers no line.
            merger.conflicts.append({Conflict::Kind::RemovedByTheirs, mine.id, QString(),
                                     std::nullopt, std::nullopt, std::nullopt});
            conflicted.insert(mine.id);
            if (prefer == Side::Theirs)
                removed.insert(mine.id);
        }
    }
    at = 0;
    for (const VehicleRecord &other : theirs.cars) {
        if (find_near(ours.cars, other.id, at++))
            continue;
        // at was already advanced by the lookup in ours, so at - 1 is this record's own place.
        const VehicleRecord *original = find_near(base.cars, other.id, at - 1);
        if (!original) {
            added.append(&other);
        } else if (!same_line(other, *original)) {
            // The mirror of the case above, with one addition: when ours's removals are held back,
            // the changed vehicle returns even if ours is preferred, and its region counts as
            // guarded.
            merger.conflicts.append({Conflict::Kind::RemovedByOurs, other.id, QString(),
                                     std::nullopt, std::nullopt, std::nullopt});
            conflicted.insert(other.id);
            if (!keep_ours_removals)
                guarded.insert(other.id);
            if (prefer == Side::Theirs || !keep_ours_removals)
                added.append(&other);
        } else if (!keep_ours_removals) {
            conflicted.insert(other.id); // ours's removal is not taken: the vehicle stays
            guarded.insert(other.id);
            added.append(&other);
        }
        // removed by ours and unchanged by theirs: stays out
    }
    if (!removed.isEmpty()) {
        VehicleMap kept;
        for (const VehicleRecord &record : result.document.cars) {
            if (!removed.contains(record.id))
                kept.insert(record);
        }
        result.document.cars = std::move(kept);
    }
    // The pointers lead into theirs.cars, which stays unchanged during the merge.
    for (const VehicleRecord *other : added) {
        result.document.cars.insert(*other);
        result.added.append(other->id);
    }
    for (const VehicleRecord &mine : ours.cars) {
        if (removed.contains(mine.id))
            result.removed.append(mine.id);
    }

    // The lines that are no vehicle lines, merged three-way as lines.
    QHash<QString, qsizetype> numbers;
    // One table of numbers for the three views, so that equal texts have equal numbers across the
    // documents.
    const LineView b = line_view(base, numbers);
    const LineView o = line_view(ours, numbers);
    const LineView t = line_view(theirs, numbers);
    const QList<qsizetype> to_ours = align(b.other_ids, o.other_ids);
    const QList<qsizetype> to_theirs = align(b.other_ids, t.other_ids);

    // The lists below are indexed by ours's other lines, not by raw line. before has one slot
    // more, for what comes after the last of them.
    const qsizetype ours_others = o.others.size();
    QList<bool> keep(ours_others, true);
    QList<qsizetype> ours_region(ours_others, -1);
    QList<qsizetype> matched_theirs(ours_others, -1); // theirs's line each kept line stands for
    QList<QList<Entry>> before(ours_others + 1);      // lines placed before ours's other line k
    QList<Region> regions;
    bool lines_taken = false;

    // Compares two half-open stretches by their text numbers; two empty stretches are the same.
    const auto same_stretch = [](const QList<qsizetype> &x, qsizetype x0, qsizetype x1,
                                 const QList<qsizetype> &y, qsizetype y0, qsizetype y1) {
        return x1 - x0 == y1 - y0 && std::equal(x.begin() + x0, x.begin() + x1, y.begin() + y0);
    };
    const auto theirs_text = [&](qsizetype index) {
        return handling_text::strip_trailing(theirs.raw_lines[t.others[index]]).toString();
    };
    const auto ours_text = [&](qsizetype index) {
        return handling_text::strip_trailing(ours.raw_lines[o.others[index]]).toString();
    };
    // Drops ours's other lines from a up to a2 and queues theirs's from t0 up to t2 in front of
    // slot a. With a equal to a2 nothing is dropped and the lines are just inserted.
    const auto take_theirs = [&](qsizetype a, qsizetype a2, qsizetype t0, qsizetype t2,
                                 qsizetype region) {
        for (qsizetype k = a; k < a2; ++k)
            keep[k] = false;
        for (qsizetype k = t0; k < t2; ++k) {
            Entry entry;
            entry.text = theirs.raw_lines[t.others[k]];
            entry.region = region;
            entry.theirs_line = t.others[k];
            before[a].append(std::move(entry));
        }
        lines_taken = true;
    };

    // Cursors into the other lines of base, ours and theirs. Each round consumes either one line
    // common to the three or one stretch where at least one side differs.
    qsizetype i = 0, a = 0, c = 0;
    const qsizetype nb = b.other_ids.size();
    while (i < nb || a < ours_others || c < t.others.size()) {
        // Being matched on both sides is not enough: the matches must also be at the cursors,
        // otherwise lines inserted before them would be skipped.
        if (i < nb && to_ours[i] == a && to_theirs[i] == c) {
            matched_theirs[a] = t.others[c];
            ++i, ++a, ++c;
            continue;
        }
        qsizetype i2 = i;
        while (i2 < nb && (to_ours[i2] < 0 || to_theirs[i2] < 0))
            ++i2;
        const qsizetype a2 = i2 < nb ? to_ours[i2] : ours_others;
        const qsizetype c2 = i2 < nb ? to_theirs[i2] : t.others.size();
        const bool ours_changed = !same_stretch(b.other_ids, i, i2, o.other_ids, a, a2);
        const bool theirs_changed = !same_stretch(b.other_ids, i, i2, t.other_ids, c, c2);
        // When both sides made the same change, the second test fails and ours's lines stay
        // without a conflict.
        if (theirs_changed && !same_stretch(o.other_ids, a, a2, t.other_ids, c, c2)) {
            if (!ours_changed) {
                take_theirs(a, a2, c, c2, -1);
                // A side whose removals are not taken loses no line either: ours's stay.
                if (!keep_theirs_removals)
                    std::fill(keep.begin() + a, keep.begin() + a2, true);
            } else {
                // Changed differently on both sides: a conflict, settled as preferred.
                Region region;
                for (qsizetype k = a; k < a2; ++k)
                    region.ours.append(ours_text(k));
                for (qsizetype k = c; k < c2; ++k)
                    region.theirs.append(theirs_text(k));
                Conflict conflict;
                conflict.kind = Conflict::Kind::Lines;
                QStringList base_lines;
                for (qsizetype k = i; k < i2; ++k)
                    base_lines.append(
                        handling_text::strip_trailing(base.raw_lines[b.others[k]]).toString());
                conflict.base = base_lines.join(QLatin1Char('\n'));
                conflict.ours = region.ours.join(QLatin1Char('\n'));
                conflict.theirs = region.theirs.join(QLatin1Char('\n'));
                // The line in ours, counted from 1, of the first other line of the stretch. At the
                // end of ours, where there is none, it is one past the last line.
                conflict.number = (a < ours_others ? o.others[a] : ours.raw_lines.size()) + 1;
                merger.conflicts.append(conflict);
                const qsizetype index = regions.size();
                regions.append(region);
                // Queued ahead of the lines themselves, so the region has a position in the result
                // even when the preferred side has no lines in this stretch.
                Entry place;
                place.placeholder = true;
                place.region = index;
                before[a].append(place);
                if (prefer == Side::Theirs) {
                    take_theirs(a, a2, c, c2, index);
                } else {
                    for (qsizetype k = a; k < a2; ++k)
                        ours_region[k] = index;
                }
            }
        } else if (ours_changed && !theirs_changed && !keep_ours_removals)
            take_theirs(a, a, c, c2, -1); // ours's removals are not taken: base's lines stay
        // The stretch is used up on the three lists at once. If i2 equals i, lines were inserted
        // on a side, so a2 or c2 is ahead of its cursor and the loop still advances.
        i = i2, a = a2, c = c2;
    }

    // Adds a region showing the vehicle's line on each side, from its record and not its raw text;
    // a side without the vehicle leaves its list empty. The result is the index of the new region.
    const auto vehicle_region = [&](const QString &id) {
        Region region;
        if (const VehicleRecord *mine = ours.cars.find(id))
            region.ours.append(record_line(*mine));
        if (const VehicleRecord *other = theirs.cars.find(id))
            region.theirs.append(record_line(*other));
        region.settled_by_preference = !guarded.contains(id);
        regions.append(region);
        return regions.size() - 1;
    };

    // A token merge without a conflict does not count here: its result is in cars, and the writer
    // rebuilds the line of a record from it, so ours's raw lines can be kept.
    const bool lines_change = lines_taken || !regions.isEmpty() || !removed.isEmpty() ||
                              !added.isEmpty() || !conflicted.isEmpty();
    if (!lines_change) {
        result.document.raw_lines = ours.raw_lines;
    } else {
        // Ours's lines in their order, with what the line merge placed between them.
        QList<Entry> entries;
        entries.reserve(ours.raw_lines.size() + added.size());
        // A repeated identifier overwrites its entry, so an added vehicle follows the last line of
        // its neighbour.
        QHash<QString, qsizetype> last_entry_of; // vehicle -> its last entry
        qsizetype last_vehicle_entry = -1;
        QHash<qsizetype, qsizetype> entry_of_theirs_line;
        const auto append = [&](Entry entry) {
            // Recorded before the append, while the size is still the index the entry will get.
            if (entry.theirs_line >= 0)
                entry_of_theirs_line.insert(entry.theirs_line, entries.size());
            entries.append(std::move(entry));
        };
        // Counts ours's other lines as they pass, and so indexes keep, ours_region, matched_theirs
        // and before.
        qsizetype k = 0;
        for (qsizetype line = 0; line < ours.raw_lines.size(); ++line) {
            const QString &id = o.vehicle[line];
            if (id.isEmpty()) {
                for (Entry &entry : before[k])
                    append(std::move(entry));
                if (keep[k]) {
                    Entry entry;
                    entry.text = ours.raw_lines[line];
                    entry.region = ours_region[k];
                    entry.theirs_line = matched_theirs[k];
                    append(std::move(entry));
                }
                ++k;
                continue;
            }
            Entry entry;
            // Still ours's old text, even where the merged record differs; the writer makes the
            // new line from the record.
            entry.text = ours.raw_lines[line];
            entry.vehicle = id;
            if (conflicted.contains(id))
                entry.region = vehicle_region(id);
            // A removal without a conflict leaves no trace among the entries. A conflicted one
            // keeps a placeholder, so that its region has a position.
            if (removed.contains(id)) {
                if (entry.region < 0)
                    continue;
                entry.placeholder = true; // the place of the line the preferred side dropped
                entry.text.clear();
                append(std::move(entry));
                continue;
            }
            last_entry_of.insert(id, entries.size());
            last_vehicle_entry = entries.size();
            append(std::move(entry));
        }
        // k now equals the number of ours's other lines, so this is the extra slot with what goes
        // after the last of them.
        for (Entry &entry : before[k])
            append(std::move(entry));

        // Each vehicle ours lacks goes after the line it follows in theirs, when the merged
        // file has that line, otherwise after ours's last vehicle line.
        QList<QList<Entry>> after(entries.size() + 1); // index 0: before the first entry
        QHash<QString, qsizetype> theirs_line_of;      // vehicle -> its first line in theirs
        for (qsizetype line = 0; line < t.vehicle.size(); ++line) {
            if (!t.vehicle[line].isEmpty() && !theirs_line_of.contains(t.vehicle[line]))
                theirs_line_of.insert(t.vehicle[line], line);
        }
        // The slot each placed vehicle went to. If theirs has X and Y after A, and A is entry 4, X
        // goes to slot 5 and Y finds X there and joins slot 5 behind it.
        QHash<QString, qsizetype> anchor_of_added;
        const auto place = [&](const VehicleRecord &other, bool has_line) {
            qsizetype anchor = last_vehicle_entry < 0 ? entries.size() : last_vehicle_entry + 1;
            const qsizetype at = theirs_line_of.value(other.id, -1);
            // The first line of theirs has no line before it, so a vehicle there takes the default
            // slot, as does one whose preceding line is not in the result.
            if (at > 0) {
                const qsizetype previous = at - 1;
                const QString &previous_id = t.vehicle[previous];
                if (!previous_id.isEmpty() && anchor_of_added.contains(previous_id))
                    anchor = anchor_of_added.value(previous_id);
                else if (!previous_id.isEmpty() && last_entry_of.contains(previous_id))
                    anchor = last_entry_of.value(previous_id) + 1;
                else if (previous_id.isEmpty() && entry_of_theirs_line.contains(previous))
                    anchor = entry_of_theirs_line.value(previous) + 1;
            }
            Entry entry;
            entry.vehicle = other.id;
            entry.placeholder = !has_line;
            // Theirs's own text is used where it has a line for the vehicle; otherwise one is made
            // from the record.
            if (has_line)
                entry.text = at >= 0 ? theirs.raw_lines[at] : record_line(other).toLatin1();
            if (conflicted.contains(other.id))
                entry.region = vehicle_region(other.id);
            // A placeholder is not recorded, as it gives no line that another vehicle could
            // follow.
            if (has_line)
                anchor_of_added.insert(other.id, anchor);
            after[anchor].append(std::move(entry));
        };
        for (const VehicleRecord *other : added)
            place(*other, true);
        // These are the vehicles ours removed and theirs changed, with ours preferred: they get a
        // region but no line. They come after the added ones, whose slots place looks up.
        for (const VehicleRecord &other : theirs.cars) {
            if (conflicted.contains(other.id) && !ours.cars.contains(other.id) &&
                !result.document.cars.contains(other.id))
                place(other, false);
        }

        QList<QByteArray> &lines = result.document.raw_lines;
        lines.reserve(entries.size() + added.size());
        QList<qsizetype> region_start(regions.size(), -1);
        QList<qsizetype> region_count(regions.size(), 0);
        // A region starts where its first entry falls, placeholder or not.
        const auto emit_entry = [&](const Entry &entry) {
            if (entry.region >= 0) {
                if (region_start[entry.region] < 0)
                    region_start[entry.region] = lines.size();
                if (!entry.placeholder &&
                    region_start[entry.region] + region_count[entry.region] == lines.size())
                    ++region_count[entry.region];
            }
            if (!entry.placeholder)
                lines.append(entry.text);
        };
        // Slot e is written before entry e, so slot e + 1 comes directly after it. The extra round
        // writes the slot behind the last entry.
        for (qsizetype e = 0; e <= entries.size(); ++e) {
            for (const Entry &entry : after[e])
                emit_entry(entry);
            if (e < entries.size())
                emit_entry(entries[e]);
        }
        // Every line but the last ends with its break; the last keeps what it had.
        for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
            if (!lines[line].endsWith('\n'))
                lines[line].append('\n');
        }
        for (qsizetype r = 0; r < regions.size(); ++r) {
            regions[r].first_line = std::max<qsizetype>(region_start[r], 0);
            regions[r].line_count = region_count[r];
        }
        // marked_bytes walks the regions by rising first_line. The sort is stable, so regions
        // starting at the same line keep their order, those of other lines before those of
        // vehicles.
        std::stable_sort(regions.begin(), regions.end(), [](const Region &x, const Region &y) {
            return x.first_line < y.first_line;
        });
        result.regions = std::move(regions);
    }
    // The guards come first, ahead of the conflicts of single vehicles and lines.
    result.conflicts = guards + merger.conflicts;
    return result;
}

QString describe(const Conflict &conflict)
{
    const auto shown = [](const std::optional<QString> &text) {
        return text ? *text : QStringLiteral("(none)");
    };
    const auto input_name = [](Input input) {
        switch (input) {
        case Input::Base:
            return QStringLiteral("base");
        case Input::Ours:
            return QStringLiteral("ours");
        case Input::Theirs:
            return QStringLiteral("theirs");
        }
        return QString();
    };
    switch (conflict.kind) {
    case Conflict::Kind::Value:
        // The texts are passed in one call, so a token that itself holds something like %1 is not
        // taken for a place to fill.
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
    case Conflict::Kind::Lines:
        // The number fills %1 by itself; the three texts then go in together, so a percent sign in
        // a line's text is left as it is.
        return QStringLiteral("line %1: base %2, ours %3, theirs %4")
            .arg(conflict.number)
            .arg(quoted_lines(conflict.base), quoted_lines(conflict.ours),
                 quoted_lines(conflict.theirs));
    case Conflict::Kind::NoVehicles:
        return QStringLiteral("%1 holds no vehicle record (is it a handling file?); its "
                              "removals are not taken")
            .arg(input_name(conflict.input));
    case Conflict::Kind::ManyRemovals:
        return QStringLiteral("%1 removes %2 of base's vehicles, more than half; its removals "
                              "are not taken")
            .arg(input_name(conflict.input))
            .arg(conflict.number);
    }
    return QString();
}

Outcome marked_bytes(const HandlingDocument &document, const QList<Region> &regions,
                     const QString &ours_label, const QString &theirs_label, QByteArray *bytes)
{
    QByteArray text;
    // The document must pass as a file before markers are added, since the marked text is not read
    // back here. On a failure, here or for a label, bytes stays untouched.
    if (Outcome made = HandlingParser::file_bytes(document, &text); !made)
        return made;
    if (regions.isEmpty()) {
        *bytes = std::move(text);
        return Outcome::ok();
    }
    // A label shares the line of its marker, so a line break in it would split the marker line.
    const auto latin1 = [](const QString &label, QByteArray *out) {
        for (const QChar c : label) {
            if (c.unicode() > 0xFF || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return false;
        }
        *out = label.toLatin1();
        return true;
    };
    QByteArray ours_tag, theirs_tag;
    if (!latin1(ours_label, &ours_tag) || !latin1(theirs_label, &theirs_tag))
        return Outcome::failure(
            QStringLiteral("a conflict label holds a line break or a character above U+00FF"));
    // A document without lines needs its own case, as splitting an empty text gives one empty
    // line. A final line break gives an empty last element, and the join at the end restores it.
    const QList<QByteArray> lines =
        document.raw_lines.isEmpty() ? QList<QByteArray>() : text.split('\n');
    QList<QByteArray> out;
    // Three marker lines a region, and room for one line from each side.
    out.reserve(lines.size() + 5 * regions.size());
    const auto block = [&](const Region &region) {
        out.append("<<<<<<< " + ours_tag);
        for (const QString &line : region.ours)
            out.append(line.toLatin1());
        out.append("=======");
        for (const QString &line : region.theirs)
            out.append(line.toLatin1());
        out.append(">>>>>>> " + theirs_tag);
    };
    qsizetype line = 0;
    for (qsizetype next = 0;;) {
        // Tested before the end of the lines, so a region that starts just past the last line is
        // still written.
        if (next < regions.size() && regions[next].first_line <= line) {
            const Region &region = regions[next++];
            block(region);
            // Skips the result lines the region covers, as the block already shows both sides. A
            // region of no lines skips nothing, and max keeps a region that starts before the
            // current line from moving back and repeating lines.
            line = std::max(line, region.first_line + region.line_count);
            continue;
        }
        if (line >= lines.size())
            break;
        out.append(lines[line++]);
    }
    *bytes = out.join('\n');
    return Outcome::ok();
}

QList<qsizetype> conflict_marker_lines(const QList<QByteArray> &lines)
{
    // Git's markers: seven signs at the start of a line, alone or before a blank.
    const auto marker = [](QLatin1StringView line, char sign, bool alone) {
        if (line.size() < 7)
            return false;
        for (qsizetype i = 0; i < 7; ++i) {
            if (line.data()[i] != sign)
                return false;
        }
        if (line.size() == 7)
            return true;
        // Eight signs in a row are no marker, since the character after the seventh must be a
        // blank. With alone set, text after the signs rules the line out as well.
        return !alone && handling_text::is_blank(handling_text::unit_at(line, 7));
    };
    QList<qsizetype> found;
    bool open = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QLatin1StringView line = handling_text::strip_trailing(lines[i]);
        if (line.isEmpty())
            continue;
        const char first = line.data()[0];
        if (!(first == '<' || first == '=' || first == '>' || first == '|'))
            continue;
        if (marker(line, '<', false)) {
            // Listed even inside an open block, so a second opening without an end between them is
            // found too.
            found.append(i);
            open = true;
        } else if (marker(line, '>', false)) {
            if (!open)
                found.append(i);
            // Closed in either case, so that a separator after this line counts as stray again.
            open = false;
        } else if (marker(line, '=', true) || marker(line, '|', false)) {
            if (!open)
                found.append(i);
        }
    }
    return found;
}

} // namespace handling_merge
