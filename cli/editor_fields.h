#pragma once

#include "handling/field_defs.h"

#include <QList>
#include <QString>
#include <QStringView>

// The editor's fields as the tool reports on them; the value rules themselves are
// field_rules' (handling/field_defs.h).
namespace editor_fields {

using Kind = FieldKind;
using Field = FieldDef;
using Change = field_rules::Change;
using Rewrite = field_rules::Rewrite;

// The editor's fields in its order.
inline const QList<Field> &fields()
{
    return editor_field_list();
}
// Whether the editor shows the record field (every one but suspHighSpd).
bool is_editor_field(QStringView key);
inline const Kind *kind_of(QStringView key)
{
    return field_rules::kind_of(key);
}

// How an edit of the field in the editor would rewrite a stored value.
inline Rewrite rewrite(Kind kind, const QString &stored)
{
    return field_rules::rewrite(kind, stored);
}

// A stable lower-case name for scripts ("not_a_number", ...) and a phrase for people.
QString change_name(Change change);
QString change_phrase(Change change);

} // namespace editor_fields
