/*
 * Tests whether a key belongs to the editor's field list and turns a field_rules verdict into
 * text: a fixed name for scripts, or a phrase for people. Both switches list the same verdicts
 * without a default label, so a compiler that warns about unhandled enumerators points at each of
 * them when a verdict is added.
 */
#include "editor_fields.h"

#include <algorithm>

namespace editor_fields {

bool is_editor_field(QStringView key)
{
    // A linear scan with an exact, case-sensitive match: "mass" is found, "Mass" is not.
    return std::any_of(fields().begin(), fields().end(),
                       [key](const Field &field) { return field.key == key; });
}

QString change_name(Change change)
{
    switch (change) {
    case Change::None:
        return QStringLiteral("none");
    case Change::NotANumber:
        return QStringLiteral("not_a_number");
    case Change::Comma:
        return QStringLiteral("comma");
    case Change::OutOfRange:
        return QStringLiteral("out_of_range");
    case Change::MoreDecimals:
        return QStringLiteral("more_than_two_decimals");
    case Change::Fraction:
        return QStringLiteral("fraction_in_integer_field");
    case Change::FormOnly:
        return QStringLiteral("form_only");
    }
    // Reached only with a value outside the cases above; the caller then gets a null string.
    return QString();
}

QString change_phrase(Change change)
{
    switch (change) {
    case Change::None:
        return QStringLiteral("unchanged");
    case Change::NotANumber:
        return QStringLiteral("not a number");
    case Change::Comma:
        return QStringLiteral("decimal comma");
    case Change::OutOfRange:
        return QStringLiteral("out of range");
    case Change::MoreDecimals:
        return QStringLiteral("more than two decimals");
    case Change::Fraction:
        return QStringLiteral("fraction in an integer field");
    case Change::FormOnly:
        return QStringLiteral("other form of the same number");
    }
    return QString();
}

} // namespace editor_fields
