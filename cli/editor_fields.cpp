#include "editor_fields.h"

#include "handling/number_text.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor_fields {
namespace {

constexpr double LIMIT = 9999999.0;

// A decimal spin box keeps two decimals: it rounds through Qt's own fixed-point text,
// which rounds exact halves away from zero, then bounds the result to its range.
double spin_box_value(double value)
{
    const double rounded = QString::number(value, 'f', 2).toDouble();
    return std::clamp(rounded, -LIMIT, LIMIT);
}

Rewrite decide(const QString &stored, QString text, Change value_change)
{
    if (text == stored)
        return {Change::None, std::move(text)};
    if (stored.contains(QLatin1Char(',')))
        return {Change::Comma, std::move(text)};
    return {value_change, std::move(text)};
}

} // namespace

bool is_editor_field(QStringView key)
{
    return std::any_of(fields().begin(), fields().end(), [key](const Field &field) { return field.key == key; });
}

const Kind *kind_of(QStringView key)
{
    static const Kind high_speed = Kind::Decimal;
    if (key == QLatin1String("suspHighSpd"))
        return &high_speed;
    for (const Field &field : fields()) {
        if (field.key == key)
            return &field.kind;
    }
    return nullptr;
}

Rewrite rewrite(Kind kind, const QString &stored)
{
    QString text = stored;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (kind == Kind::Text)
        return decide(stored, std::move(text), Change::Comma);

    const std::optional<double> number = number_text::parse(text);
    if (!number)
        return {Change::NotANumber, QStringLiteral("0")};

    if (kind == Kind::Integer) {
        const double whole = std::trunc(*number);
        // The editor's integer box takes a 32-bit number; anything wider reads as 0.
        if (whole < double(std::numeric_limits<qint32>::min()) || whole > double(std::numeric_limits<qint32>::max()))
            return {Change::OutOfRange, QStringLiteral("0")};
        const double bounded = std::clamp(whole, -LIMIT, LIMIT);
        const Change change = bounded != whole ? Change::OutOfRange
                              : whole != *number ? Change::Fraction
                                                 : Change::FormOnly;
        return decide(stored, QString::number(static_cast<qlonglong>(bounded)), change);
    }

    const double rounded = QString::number(*number, 'f', 2).toDouble();
    const double shown = spin_box_value(*number);
    const Change change = shown != rounded  ? Change::OutOfRange
                          : rounded != *number ? Change::MoreDecimals
                                               : Change::FormOnly;
    return decide(stored, number_text::shortest(shown), change);
}

QString change_name(Change change)
{
    switch (change) {
    case Change::None: return QStringLiteral("none");
    case Change::NotANumber: return QStringLiteral("not_a_number");
    case Change::Comma: return QStringLiteral("comma");
    case Change::OutOfRange: return QStringLiteral("out_of_range");
    case Change::MoreDecimals: return QStringLiteral("more_than_two_decimals");
    case Change::Fraction: return QStringLiteral("fraction_in_integer_field");
    case Change::FormOnly: return QStringLiteral("form_only");
    }
    return QString();
}

QString change_phrase(Change change)
{
    switch (change) {
    case Change::None: return QStringLiteral("unchanged");
    case Change::NotANumber: return QStringLiteral("not a number");
    case Change::Comma: return QStringLiteral("decimal comma");
    case Change::OutOfRange: return QStringLiteral("out of range");
    case Change::MoreDecimals: return QStringLiteral("more than two decimals");
    case Change::Fraction: return QStringLiteral("fraction in an integer field");
    case Change::FormOnly: return QStringLiteral("other form of the same number");
    }
    return QString();
}

} // namespace editor_fields
