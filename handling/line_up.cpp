#include "line_up.h"

#include "line_layout.h"

#include <algorithm>
#include <vector>

namespace line_up {

namespace {

// Anchored places lie within this distance of ANCHOR_PLACE: far above every position
// counted from the start, and the lowest a line can have is the first anchored member.
constexpr int ANCHORED_REACH = 100;

} // namespace

Place place_of(qsizetype position, int anchor)
{
    const qsizetype anchored_from =
        std::max<qsizetype>(line_layout::START_END, line_layout::first_anchored_position(anchor));
    return position < anchored_from ? Place(position) : ANCHOR_PLACE + int(position - anchor);
}

bool is_anchored(Place place)
{
    return place >= ANCHOR_PLACE - ANCHORED_REACH;
}

qsizetype position_of(Place place, int anchor)
{
    return is_anchored(place) ? line_layout::anchored_position(anchor, place - ANCHOR_PLACE)
                              : qsizetype(place);
}

int member_at(Place place)
{
    return is_anchored(place) ? line_layout::anchored_member(place - ANCHOR_PLACE)
                              : line_layout::start_member(place);
}

QString name_of(Place place, int anchor)
{
    const int member = member_at(place);
    if (member >= 0)
        return *line_layout::MEMBERS[std::size_t(member)].key;
    return QStringLiteral("token %1").arg(position_of(place, anchor));
}

QList<Row> lined_up(const VehicleRecord *first, const VehicleRecord *second,
                    const VehicleRecord *third)
{
    const std::array<const VehicleRecord *, 3> records{first, second, third};
    // Each record's places rise with its positions: the places of all are gathered, sorted
    // and made one row each.
    std::vector<Place> places;
    for (const VehicleRecord *record : records) {
        if (!record)
            continue;
        for (qsizetype i = 0; i < record->part_count(); ++i)
            places.push_back(place_of(i, record->anchor));
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());

    QList<Row> rows;
    rows.reserve(qsizetype(places.size()));
    for (const Place place : places) {
        Row row{place, {-1, -1, -1}};
        for (std::size_t r = 0; r < records.size(); ++r) {
            const VehicleRecord *record = records[r];
            if (!record)
                continue;
            const qsizetype position = position_of(place, record->anchor);
            if (position >= 0 && position < record->part_count() &&
                place_of(position, record->anchor) == place)
                row.position[r] = position;
        }
        rows.append(row);
    }
    return rows;
}

} // namespace line_up
