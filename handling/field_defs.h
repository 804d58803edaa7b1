#pragma once

#include <QList>
#include <QString>

#include <utility>

// The 26 editor fields in five groups. The category key is the text key of the group
// title; the field key is the record key and the text key of the label.
enum class FieldKind { Decimal, Integer, Text };

struct FieldDef {
    QString key;
    FieldKind kind;
};

using FieldGroup = std::pair<QString, QList<FieldDef>>;  // (category key, fields)

const QList<FieldGroup> &FIELD_DEFS();

// The 26 fields in group order, without their groups.
const QList<FieldDef> &editor_field_list();
