#pragma once

// How the tokens of vehicle lines of one vehicle, from different files, stand against
// each other: the one line-up that diff and merge compare records by. A token is lined up
// by its place, which is its role in the line rather than its position alone: the first
// tokens (the identifier, the members counted from the start and the unnamed ones after
// them) by position, and everything from the first member counted from the anchor on by
// its offset from the anchor, so that a value lines up with itself even where one file
// has more unnamed tokens before the drive type than another.

#include "handling_document.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace line_up {

// A place as a number; places order as their tokens stand in a line.
using Place = int;

// The place of the anchor (the drive type) itself.
inline constexpr Place ANCHOR_PLACE = 1000;

// The place of the token at position in a line whose anchor is anchor.
Place place_of(qsizetype position, int anchor);
// Whether a place is counted from the anchor.
bool is_anchored(Place place);
// The position of a place in a line whose anchor is anchor.
qsizetype position_of(Place place, int anchor);
// The member (its index in line_layout::MEMBERS) whose token stands at a place, or -1
// for an unnamed token.
int member_at(Place place);
// What a place is called in a message: its member's key, or "token N" with N its position
// (counted from 0) in a line whose anchor is anchor.
QString name_of(Place place, int anchor);

// One place that at least one of the records has a token at: the token's position in
// each record, or -1 where a record has none there (or is null).
struct Row {
    Place place;
    std::array<qsizetype, 3> position;

    // The token of record (the index-th given to lined_up) at this place, or nothing.
    std::optional<QLatin1StringView> token(const VehicleRecord *record, std::size_t index) const
    {
        if (!record || position[index] < 0)
            return std::nullopt;
        return record->part(position[index]);
    }
};

// The tokens of up to three records of one vehicle lined up, place by place in line order.
QList<Row> lined_up(const VehicleRecord *first, const VehicleRecord *second,
                    const VehicleRecord *third = nullptr);

} // namespace line_up
