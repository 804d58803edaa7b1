#pragma once

#include "field_table.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>

// Where the members of a vehicle line stand. A vehicle line has at least MIN_TOKENS
// tokens; its anchor is the first token from FIRST_ANCHOR to LAST_ANCHOR that is a drive
// type (F, R or 4) followed by an engine type (P, D or E). Some members stand at fixed
// places after the identifier, the others at fixed offsets from the anchor. The required
// members must all be there; the optional block may end early, and ends at the first
// member the line lacks.
namespace line_layout {

// A member's place in the line, and the rest of its row of the field table.
using Member = field_table::Field;

// The members as the reader sets them, one record member after another: the index of a
// member here is its known key index (VehicleRecord::known_key_index).
inline constexpr const auto &MEMBERS = field_table::FIELDS;
inline constexpr int MEMBER_COUNT = field_table::FIELD_COUNT;

inline constexpr qsizetype MIN_TOKENS = 20;
inline constexpr int FIRST_ANCHOR = 10;
inline constexpr int LAST_ANCHOR = 24;
// The drive and engine type tokens, the letters of the members at the anchor and after
// it: one character of these, upper case.
inline constexpr QStringView DRIVE_TYPES = [] {
    for (const Member &m : MEMBERS) {
        if (m.from_anchor && m.offset == 0)
            return m.letters.letters;
    }
    return QStringView();
}();
inline constexpr QStringView ENGINE_TYPES = [] {
    for (const Member &m : MEMBERS) {
        if (m.from_anchor && m.offset == 1)
            return m.letters.letters;
    }
    return QStringView();
}();
static_assert(!DRIVE_TYPES.isEmpty() && !ENGINE_TYPES.isEmpty(),
              "the anchor is a letter field followed by another");

namespace detail {
template <typename Keep, typename Pick>
constexpr int extreme(Keep keep, Pick better, int start)
{
    int found = start;
    for (const Member &m : MEMBERS) {
        if (keep(m) && better(m.offset, found))
            found = m.offset;
    }
    return found;
}
constexpr bool less(int a, int b)
{
    return a < b;
}
constexpr bool more(int a, int b)
{
    return a > b;
}
} // namespace detail

// The last offset from the anchor that a required member takes (the steering lock): a
// line shorter than that is no vehicle line, and ends the reading of vehicles.
inline constexpr int LAST_REQUIRED_OFFSET = detail::extreme(
    [](const Member &m) { return m.from_anchor && m.required; }, detail::more, -100);
// The first and one past the last offset from the anchor that a member takes.
inline constexpr int FIRST_ANCHORED_OFFSET =
    detail::extreme([](const Member &m) { return m.from_anchor; }, detail::less, 100);
inline constexpr int END_OFFSET =
    detail::extreme([](const Member &m) { return m.from_anchor; }, detail::more, -100) + 1;
// One past the last position counted from the line's start that a member takes.
inline constexpr int START_END =
    detail::extreme([](const Member &m) { return !m.from_anchor; }, detail::more, 0) + 1;

// The members in line order, which is the order the writer puts them in: those counted
// from the start, then those counted from the anchor, each by offset. Where two
// positions coincide (anchor 10 or 11) the later member wins.
inline constexpr std::array<int, MEMBERS.size()> LINE_ORDER = [] {
    std::array<int, MEMBERS.size()> order{};
    for (int i = 0; i < MEMBER_COUNT; ++i)
        order[std::size_t(i)] = i;
    std::sort(order.begin(), order.end(), [](int a, int b) {
        const Member &x = MEMBERS[std::size_t(a)];
        const Member &y = MEMBERS[std::size_t(b)];
        return x.from_anchor != y.from_anchor ? !x.from_anchor : x.offset < y.offset;
    });
    return order;
}();

// The member at an offset from the anchor, or -1.
constexpr int anchored_member(qsizetype offset)
{
    for (int i = 0; i < MEMBER_COUNT; ++i) {
        if (MEMBERS[std::size_t(i)].from_anchor && MEMBERS[std::size_t(i)].offset == offset)
            return i;
    }
    return -1;
}
// The member at a position counted from the line's start, or -1.
constexpr int start_member(qsizetype position)
{
    for (int i = 0; i < MEMBER_COUNT; ++i) {
        if (!MEMBERS[std::size_t(i)].from_anchor && MEMBERS[std::size_t(i)].offset == position)
            return i;
    }
    return -1;
}

// The token position of a member in a line whose anchor is anchor.
constexpr qsizetype position_of(int member, int anchor)
{
    const Member &m = MEMBERS[std::size_t(member)];
    return m.from_anchor ? qsizetype(anchor) + m.offset : qsizetype(m.offset);
}
// The token position at an offset from the anchor.
constexpr qsizetype anchored_position(int anchor, qsizetype offset)
{
    return qsizetype(anchor) + offset;
}
// The first position that a member counted from the anchor takes.
constexpr qsizetype first_anchored_position(int anchor)
{
    return anchored_position(anchor, FIRST_ANCHORED_OFFSET);
}
// The member that a line's token at position is read as and written from (the later in
// line order where two coincide), or -1 for a token no member names (the identifier
// among them).
constexpr int member_at(qsizetype position, int anchor)
{
    const qsizetype offset = position - anchor;
    if (offset >= FIRST_ANCHORED_OFFSET && offset < END_OFFSET)
        return anchored_member(offset);
    return position < START_END ? start_member(position) : -1;
}

// The known index of a key among the members (its place in MEMBERS), or -1.
int member_index(QStringView key);
// The token position of a key, or -1 for a name that is no member.
qsizetype position_of(QStringView key, int anchor);
// Every member's key in line order (mass at token 1 ... the last of the optional block).
const QList<QString> &keys_in_line_order();

// The last token that may be the anchor of a line of n tokens.
constexpr qsizetype last_anchor_candidate(qsizetype n)
{
    return std::min<qsizetype>(LAST_ANCHOR, n - 2);
}
// Whether a token is one character of letters (DRIVE_TYPES, ENGINE_TYPES).
inline bool is_one_of(QStringView token, QStringView letters)
{
    return token.size() == 1 && letters.contains(token[0]);
}
// The same for a token of any form (a record's tokens are Latin-1).
inline bool is_one_of(QAnyStringView token, QStringView letters)
{
    return token.size() == 1 && letters.contains(token.front());
}
// The anchor of n tokens, token(i) giving the one at i, or -1: the first position from
// FIRST_ANCHOR on that holds a drive type followed by an engine type.
template <typename TokenAt>
int find_anchor_in(qsizetype n, TokenAt token)
{
    const qsizetype stop = last_anchor_candidate(n);
    for (qsizetype i = FIRST_ANCHOR; i <= stop; ++i) {
        if (is_one_of(token(i), DRIVE_TYPES) && is_one_of(token(i + 1), ENGINE_TYPES))
            return int(i);
    }
    return -1;
}
// The anchor of a line's tokens, or -1.
int find_anchor(const QList<QStringView> &tokens);

// What the reader makes of a line.
enum class LineKind {
    Blank,
    Comment,
    FewTokens, // fewer than MIN_TOKENS tokens
    NoPair,    // no drive-type pair from FIRST_ANCHOR on
    Vehicle,   // a record is made from it
    Stop,      // ends before its steering lock: no record from here on
    Unread,    // a vehicle line after the stop
};
struct LineInfo {
    LineKind kind = LineKind::Blank;
    int tokens = 0;
    int anchor = -1; // for Vehicle, Stop and Unread
};
// The kind of a line with at least one token, read before the stop (stopped false) or
// after it.
inline LineInfo classify(const QList<QStringView> &tokens, bool stopped)
{
    const int n = int(tokens.size());
    if (n < MIN_TOKENS)
        return {LineKind::FewTokens, n, -1};
    const int anchor = find_anchor(tokens);
    if (anchor < 0)
        return {LineKind::NoPair, n, -1};
    if (stopped)
        return {LineKind::Unread, n, anchor};
    if (anchor + LAST_REQUIRED_OFFSET >= n)
        return {LineKind::Stop, n, anchor};
    return {LineKind::Vehicle, n, anchor};
}

} // namespace line_layout
