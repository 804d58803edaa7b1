#pragma once

#include "line_layout.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// The editor's fields in their groups, as the field table gives them: the groups in their
// order, each with its fields in line order. The category key is the text key of the
// group title; the field key is the record key and the text key of the label.
struct FieldDef {
    QString key;
    FieldKind kind;
    field_table::Range range; // of a numeric field
    int decimals = 0;         // of a decimal field
};

using FieldGroup = std::pair<QString, QList<FieldDef>>; // (category key, fields)

const QList<FieldGroup> &FIELD_DEFS();

// The editor's fields in group order, without their groups.
const QList<FieldDef> &editor_field_list();

// The value rules of the editor's fields, in one place for the editor window and the
// command-line tool: what a field shows for a record's text, which text an edit of the
// field stores, and which typed texts a decimal field takes.
namespace field_rules {

// Every numeric field runs from -LIMIT to LIMIT, and a decimal field shows and keeps
// DECIMALS decimals (field_table::kinds_agree).
inline constexpr int LIMIT = field_table::first_of_kind<FieldKind::Decimal>().range.high;
inline constexpr int DECIMALS = field_table::first_of_kind<FieldKind::Decimal>().decimals;

// What a decimal field shows for a record text: "," reads as ".", the number is rounded
// to two decimals the way a decimal spin box rounds and bounded to the range; a text
// that does not read as a finite number shows 0.
double decimal_value(const QString &text);
// What an integer field shows: the number cut toward zero and bounded to the range; a
// text that does not read, or whose number does not fit in 32 bits, shows 0.
int integer_value(const QString &text);

// The text an edit stores: the shortest plain text that reads back as the value exactly
// ("850" for 850.0, "." whatever the locale), or the integer's digits.
QString decimal_text(double value);
QString integer_text(int value);

// How an edit of a field would rewrite the text a record holds: the text the field
// stores when the edit ends on the value the field shows, and why it differs.
enum class Change {
    None,         // the stored text is already the editor's text
    NotANumber,   // a numeric field whose text does not read as a number: becomes 0
    Comma,        // a comma, which the editor reads as a point
    OutOfRange,   // beyond -9999999..9999999 (or beyond 32 bits in an integer field)
    MoreDecimals, // a decimal field with more than two decimals: rounded
    Fraction,     // a fraction in an integer field: cut toward zero
    FormOnly,     // same number, other text ("850.0" -> "850", "+5" -> "5")
};
struct Rewrite {
    Change change = Change::None;
    QString text; // the text the editor stores
};
Rewrite rewrite(FieldKind kind, const QString &stored);
// The same worked out from the exact decimal number the text writes; rewrite takes a
// shortcut for texts in the editor's own plain form. Tests compare them.
Rewrite rewrite_by_conversion(FieldKind kind, const QString &stored);
// Only the change of rewrite, without making the editor's text: a check asks it of every
// value of a file, and nearly all of them are in the plain form and need no text.
Change change_on_edit(FieldKind kind, QStringView stored);

// Text typed into a decimal field. "." and "," are both the decimal point, whatever the
// locale, and no character is read as a group separator: "0,75" is 0.75 everywhere.
// A sign ("-", "+" or the minus sign U+2212), digits, one point and at most two decimals;
// surrounding blanks are ignored.
enum class Typed { Invalid, Intermediate, Acceptable };
struct TypedDecimal {
    Typed state = Typed::Invalid;
    double value = 0.0; // when Acceptable
};
TypedDecimal read_typed_decimal(QStringView text);

// The drive and engine type tokens: one character of these, upper case.
inline constexpr QStringView DRIVE_TYPES = line_layout::DRIVE_TYPES;
inline constexpr QStringView ENGINE_TYPES = line_layout::ENGINE_TYPES;
// The characters a text field takes, or empty when it takes any text.
QStringView allowed_letters(QStringView key);

// The kind of a record's field member, shown by the editor or not (suspHighSpd is a
// number all the same). Nullptr for any other name.
const FieldKind *kind_of(QStringView key);

// Which rules a text to be stored must meet.
enum class Refusals {
    // What the line needs to keep its tokens: not empty, Latin-1 without a blank, and a
    // number for a numeric field.
    Token,
    // Also what the editor would take: the drive and engine type letters, and the range.
    Editor,
};
// Why a text cannot be stored under a field key, as a phrase that ends a sentence, or an
// empty text when it can. Under the editor's rules a number must also be one the field
// holds as it is: no fraction in an integer field, at most two decimals. A decimal comma
// reads as a point.
QString refusal(QStringView key, const QString &text, Refusals rules);

// One edit of a record's field, as the command-line tool makes it: a value assigned, or
// the current number multiplied by a factor or raised by a delta. The arithmetic is exact
// decimal arithmetic on the numbers the texts write (a comma reads as a point), and its
// result is stored by the field's rule: two decimals, exact halves away from zero, as a
// decimal field rounds; whole numbers cut toward zero in an integer field.
enum class Operation { Assign, Multiply, Add };
struct Edited {
    // The text the field holds afterwards: the editor's text of the new value, or the
    // current text itself when the edit leaves its number as it was.
    QString text;
    QString refused; // why the edit cannot be made, a phrase that ends a sentence
};
Edited edit(QStringView key, const QString &current, Operation operation, const QString &operand);
// Whether two texts read as the same number (a comma as a point), exactly.
bool same_number(QStringView a, QStringView b);
// Whether a text reads as a number the way a numeric field reads it (a comma as a point).
bool reads_as_number(QStringView text);

// The fields that stand on key's token in a line whose drive type is at anchor, key among
// them, in line order: two where the drive type stands at token 10 or 11 (turnMass and
// percentSubmerged, dragMult and tractionMult; dragMult and percentSubmerged), else key.
QStringList fields_on_token(QStringView key, int anchor);
// Why text cannot stand on key's token in such a line for the sake of another field on it
// (a fraction where that one holds whole numbers), as a phrase that ends a sentence, or
// empty. The text is stored in both, so both rules hold.
QString shared_token_refusal(QStringView key, int anchor, const QString &text);

} // namespace field_rules
