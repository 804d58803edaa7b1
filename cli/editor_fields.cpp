#include "editor_fields.h"

#include "handling/number_text.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

// A number in the plain form the editor itself writes: an optional "-", digits without
// a leading zero, inside the range, and at most two decimals. Such a
// text needs no conversion: its value survives the two-decimal rounding and the range
// unchanged, so the editor's text is the same digits without trailing fraction zeros.
// Nearly every value of a file is in this form, and converting each one through
// number texts was most of the time of a check. Nothing when the text is in any other
// form.
std::optional<Rewrite> rewrite_plain_number(Kind kind, const QString &stored)
{
    const QChar *c = stored.constData();
    const qsizetype n = stored.size();
    qsizetype i = c[0] == u'-' ? 1 : 0;
    const qsizetype int_begin = i;
    while (i < n && c[i] >= u'0' && c[i] <= u'9')
        ++i;
    const qsizetype int_digits = i - int_begin;
    if (int_digits == 0 || int_digits > 7 || (int_digits > 1 && c[int_begin] == u'0'))
        return std::nullopt;
    qsizetype keep = i;  // the end of the editor's text
    bool nonzero = int_digits > 1 || c[int_begin] != u'0';
    if (i < n) {
        // Seven digits and a fraction may lie above the range's end.
        if (c[i] != u'.' || kind == Kind::Integer || int_digits == 7)
            return std::nullopt;
        const qsizetype fraction = ++i;
        while (i < n && c[i] >= u'0' && c[i] <= u'9') {
            if (c[i] != u'0') {
                keep = i + 1;
                nonzero = true;
            }
            ++i;
        }
        if (i != n || i - fraction < 1 || i - fraction > 2)
            return std::nullopt;
    }
    // Zero of either sign is "0", and "-0" in an integer field reads as 0 too.
    if (!nonzero)
        return decide(stored, QStringLiteral("0"), Change::FormOnly);
    if (keep == n)
        return Rewrite{Change::None, stored};
    return decide(stored, stored.first(keep), Change::FormOnly);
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
    if (kind != Kind::Text && !stored.isEmpty()) {
        if (std::optional<Rewrite> plain = rewrite_plain_number(kind, stored))
            return std::move(*plain);
    }
    return rewrite_by_conversion(kind, stored);
}

Rewrite rewrite_by_conversion(Kind kind, const QString &stored)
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
