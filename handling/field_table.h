#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

// What a field holds, and so which widget the editor shows it in.
enum class FieldKind { Decimal, Integer, Text };

// The field members of a vehicle record, each in one row: its key, where its token stands
// in a vehicle line, whether every vehicle line has it, what it holds, the editor group
// that shows it, its range and decimals, and the letters a letter field takes. The rows
// stand in the order the reader sets the members: the required members, then the
// optional block in line order. The key constants (field_keys), the line layout
// (line_layout::MEMBERS and what it derives), the editor's groups (FIELD_DEFS) and the
// value rules (field_rules) are all made from this table, and so is every count of fields.
//
// A new field is one row here (an optional one at the end, in line order), the label
// text of its key in every language, and its tests.
//
// Columns: key, counted from the line's Start or from the Anchor (the drive type's token),
// offset, Required or Optional, kind, editor group (None: no window shows it), range,
// decimals, letters.
// clang-format off
#define HANDLING_FIELD_TABLE(ROW) \
    ROW(driveType,        Anchor, 0,  Required, Text,    Engine,   NO_RANGE,     0, DRIVE_TYPE)  \
    ROW(engineType,       Anchor, 1,  Required, Text,    Engine,   NO_RANGE,     0, ENGINE_TYPE) \
    ROW(engineInertia,    Anchor, -1, Required, Decimal, Engine,   EDITOR_RANGE, 2, ANY)         \
    ROW(engineAccel,      Anchor, -2, Required, Decimal, Engine,   EDITOR_RANGE, 2, ANY)         \
    ROW(maxVelocity,      Anchor, -3, Required, Decimal, Engine,   EDITOR_RANGE, 2, ANY)         \
    ROW(numGears,         Anchor, -4, Required, Integer, Engine,   EDITOR_RANGE, 0, ANY)         \
    ROW(brakeDecel,       Anchor, 2,  Required, Decimal, Brakes,   EDITOR_RANGE, 2, ANY)         \
    ROW(brakeBias,        Anchor, 3,  Required, Decimal, Brakes,   EDITOR_RANGE, 2, ANY)         \
    ROW(abs,              Anchor, 4,  Required, Integer, Brakes,   EDITOR_RANGE, 0, ANY)         \
    ROW(steeringLock,     Anchor, 5,  Required, Decimal, Brakes,   EDITOR_RANGE, 2, ANY)         \
    ROW(tractionBias,     Anchor, -5, Required, Decimal, Traction, EDITOR_RANGE, 2, ANY)         \
    ROW(tractionLoss,     Anchor, -6, Required, Decimal, Traction, EDITOR_RANGE, 2, ANY)         \
    ROW(tractionMult,     Anchor, -7, Required, Decimal, Traction, EDITOR_RANGE, 2, ANY)         \
    ROW(percentSubmerged, Anchor, -8, Required, Integer, Engine,   EDITOR_RANGE, 0, ANY)         \
    ROW(mass,             Start,  1,  Required, Decimal, Engine,   EDITOR_RANGE, 2, ANY)         \
    ROW(turnMass,         Start,  2,  Required, Decimal, Engine,   EDITOR_RANGE, 2, ANY)         \
    ROW(dragMult,         Start,  3,  Required, Decimal, Engine,   EDITOR_RANGE, 2, ANY)         \
    ROW(suspForce,        Anchor, 6,  Optional, Decimal, Susp,     EDITOR_RANGE, 2, ANY)         \
    ROW(suspDamp,         Anchor, 7,  Optional, Decimal, Susp,     EDITOR_RANGE, 2, ANY)         \
    ROW(suspHighSpd,      Anchor, 8,  Optional, Decimal, None,     EDITOR_RANGE, 2, ANY)         \
    ROW(suspUpper,        Anchor, 9,  Optional, Decimal, Susp,     EDITOR_RANGE, 2, ANY)         \
    ROW(suspLower,        Anchor, 10, Optional, Decimal, Susp,     EDITOR_RANGE, 2, ANY)         \
    ROW(suspBias,         Anchor, 11, Optional, Decimal, Susp,     EDITOR_RANGE, 2, ANY)         \
    ROW(suspAntiDive,     Anchor, 12, Optional, Decimal, Susp,     EDITOR_RANGE, 2, ANY)         \
    ROW(seatOffset,       Anchor, 13, Optional, Decimal, Misc,     EDITOR_RANGE, 2, ANY)         \
    ROW(collisionMult,    Anchor, 14, Optional, Decimal, Misc,     EDITOR_RANGE, 2, ANY)         \
    ROW(monetaryValue,    Anchor, 15, Optional, Integer, Misc,     EDITOR_RANGE, 0, ANY)
// clang-format on

// The key constants, one per row. They are shared so records hold implicitly shared key
// strings.
namespace field_keys {
#define HANDLING_FIELD_KEY(key, ...) extern const QString key;
HANDLING_FIELD_TABLE(HANDLING_FIELD_KEY)
#undef HANDLING_FIELD_KEY

// The optional members, in line order (from suspForce on).
const QList<QString> &optional_block();
// Every member, in the order the reader sets them: the required members, then the
// optional block.
const QList<QString> &in_read_order();
} // namespace field_keys

namespace field_table {

enum class From { Start, Anchor };
enum class Block { Required, Optional };

// The editor's groups, in the order it shows them; None is no group (a member that no
// window shows).
enum class Group { Engine, Brakes, Traction, Susp, Misc, None };
// The text key of each group's title, by Group.
inline constexpr std::array<QStringView, 5> GROUP_KEYS{
    {u"cat_engine", u"cat_brakes", u"cat_traction", u"cat_susp", u"cat_misc"}};

struct Range {
    int low = 0;
    int high = 0;
};
// The range of every numeric field the editor shows; a text field has none.
inline constexpr Range EDITOR_RANGE{-9999999, 9999999};
inline constexpr Range NO_RANGE{};

// The one-character texts a letter field takes, and what the field is called in a
// refusal. A field with no letters takes any text.
struct Letters {
    QStringView letters;
    QStringView noun;
};
inline constexpr Letters DRIVE_TYPE{u"FR4", u"drive type"};
inline constexpr Letters ENGINE_TYPE{u"PDE", u"engine type"};
inline constexpr Letters ANY{};

struct Field {
    const QString *key;
    int offset; // from the anchor, or from the line's start
    bool from_anchor;
    bool required;
    FieldKind kind;
    Group group;
    Range range;
    int decimals;
    Letters letters;
};

#define HANDLING_FIELD_ROW(key, from, offset, block, kind, group, range, decimals, letters)        \
    Field{&field_keys::key,                                                                        \
          offset,                                                                                  \
          From::from == From::Anchor,                                                              \
          Block::block == Block::Required,                                                         \
          FieldKind::kind,                                                                         \
          Group::group,                                                                            \
          range,                                                                                   \
          decimals,                                                                                \
          letters},
inline constexpr std::array FIELDS{HANDLING_FIELD_TABLE(HANDLING_FIELD_ROW)};
#undef HANDLING_FIELD_ROW

inline constexpr int FIELD_COUNT = int(FIELDS.size());

namespace detail {
template <typename Keep>
constexpr int count(Keep keep)
{
    int n = 0;
    for (const Field &field : FIELDS)
        n += keep(field) ? 1 : 0;
    return n;
}
} // namespace detail

inline constexpr int REQUIRED_COUNT = detail::count([](const Field &f) { return f.required; });
inline constexpr int OPTIONAL_COUNT = FIELD_COUNT - REQUIRED_COUNT;
// The fields the editor shows (those in a group).
inline constexpr int EDITOR_FIELD_COUNT =
    detail::count([](const Field &f) { return f.group != Group::None; });

// The reader sets the required members first and then the optional block in line order,
// up to the first member a line lacks; a record's known members are indices into FIELDS.
inline constexpr bool read_order_holds = [] {
    for (int i = 1; i < FIELD_COUNT; ++i) {
        const Field &before = FIELDS[std::size_t(i - 1)];
        const Field &field = FIELDS[std::size_t(i)];
        if (field.required && !before.required)
            return false;
        if (!field.required &&
            (!field.from_anchor || (!before.required && field.offset <= before.offset)))
            return false;
    }
    return true;
}();
static_assert(read_order_holds, "the required rows come first, then the optional block: "
                                "counted from the anchor, in line order");

// The value rules apply one range and one count of decimals by kind, so every numeric
// field of a kind has the same ones.
template <FieldKind kind>
constexpr const Field &first_of_kind()
{
    for (const Field &field : FIELDS) {
        if (field.kind == kind)
            return field;
    }
    return FIELDS[0];
}
inline constexpr bool kinds_agree = [] {
    const Field &decimal = first_of_kind<FieldKind::Decimal>();
    const Field &integer = first_of_kind<FieldKind::Integer>();
    for (const Field &field : FIELDS) {
        if (field.kind == FieldKind::Text)
            continue;
        if (field.range.low != decimal.range.low || field.range.high != decimal.range.high ||
            -field.range.low != field.range.high)
            return false;
        if (field.decimals != (field.kind == FieldKind::Decimal ? decimal : integer).decimals)
            return false;
    }
    return integer.decimals == 0;
}();
static_assert(kinds_agree, "every numeric field has the range -LIMIT..LIMIT, every decimal "
                           "field the same decimals, and an integer field none");

} // namespace field_table
