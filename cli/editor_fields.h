#pragma once

#include "handling/field_defs.h"

#include <QList>
#include <QString>
#include <QStringView>

// What the editor does to a value the first time the user edits a vehicle.
namespace editor_fields {

using Kind = FieldKind;
using Field = FieldDef;

// The 26 fields in the editor's order.
inline const QList<Field> &fields() { return editor_field_list(); }
// Whether the editor shows the record field (all 27 but suspHighSpd).
bool is_editor_field(QStringView key);
// The kind of one of the 27 record fields: the 26 above, and suspHighSpd, which no window
// shows but which is a number all the same. Nullptr for any other name.
const Kind *kind_of(QStringView key);

// How the editor would rewrite a stored value on the first edit of its vehicle.
enum class Change {
    None,           // the stored text is already the editor's text
    NotANumber,     // a numeric field whose text does not read as a number: becomes 0
    Comma,          // a comma, which the editor turns into a point
    OutOfRange,     // beyond -9999999..9999999 (or beyond 32 bits in an integer field)
    MoreDecimals,   // a decimal field with more than two decimals: rounded
    Fraction,       // a fraction in an integer field: cut toward zero
    FormOnly,       // same number, other text ("850.0" -> "850", "+5" -> "5")
};

struct Rewrite {
    Change change = Change::None;
    QString text;  // the text the editor stores
};

Rewrite rewrite(Kind kind, const QString &stored);
// The same worked out by converting the text to a number and back, as the editor does;
// rewrite takes a shortcut for texts in the editor's own plain form. Tests compare them.
Rewrite rewrite_by_conversion(Kind kind, const QString &stored);

// A stable lower-case name for scripts ("not_a_number", ...) and a phrase for people.
QString change_name(Change change);
QString change_phrase(Change change);

} // namespace editor_fields
