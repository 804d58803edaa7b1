#include "field_defs.h"

#include "handling_text.h"
#include "number_text.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

const QList<FieldGroup> &FIELD_DEFS()
{
    using K = FieldKind;
    static const QList<FieldGroup> defs = {
        {QStringLiteral("cat_engine"),
         {{QStringLiteral("mass"), K::Decimal},
          {QStringLiteral("turnMass"), K::Decimal},
          {QStringLiteral("dragMult"), K::Decimal},
          {QStringLiteral("percentSubmerged"), K::Integer},
          {QStringLiteral("numGears"), K::Integer},
          {QStringLiteral("maxVelocity"), K::Decimal},
          {QStringLiteral("engineAccel"), K::Decimal},
          {QStringLiteral("engineInertia"), K::Decimal},
          {QStringLiteral("driveType"), K::Text},
          {QStringLiteral("engineType"), K::Text}}},
        {QStringLiteral("cat_brakes"),
         {{QStringLiteral("brakeDecel"), K::Decimal},
          {QStringLiteral("brakeBias"), K::Decimal},
          {QStringLiteral("abs"), K::Integer},
          {QStringLiteral("steeringLock"), K::Decimal}}},
        {QStringLiteral("cat_traction"),
         {{QStringLiteral("tractionMult"), K::Decimal},
          {QStringLiteral("tractionLoss"), K::Decimal},
          {QStringLiteral("tractionBias"), K::Decimal}}},
        {QStringLiteral("cat_susp"),
         {{QStringLiteral("suspForce"), K::Decimal},
          {QStringLiteral("suspDamp"), K::Decimal},
          {QStringLiteral("suspUpper"), K::Decimal},
          {QStringLiteral("suspLower"), K::Decimal},
          {QStringLiteral("suspBias"), K::Decimal},
          {QStringLiteral("suspAntiDive"), K::Decimal}}},
        {QStringLiteral("cat_misc"),
         {{QStringLiteral("seatOffset"), K::Decimal},
          {QStringLiteral("collisionMult"), K::Decimal},
          {QStringLiteral("monetaryValue"), K::Integer}}},
    };
    return defs;
}

const QList<FieldDef> &editor_field_list()
{
    static const QList<FieldDef> list = [] {
        QList<FieldDef> all;
        for (const FieldGroup &group : FIELD_DEFS())
            all += group.second;
        return all;
    }();
    return list;
}

namespace field_rules {
namespace {

constexpr double DLIMIT = LIMIT;

QString with_points(const QString &text)
{
    QString copy = text;
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    return copy;
}

// A decimal spin box rounds through Qt's fixed-point text, which takes exact halves
// away from zero, then bounds the result to its range; the rule must give what the
// field shows, so it rounds the same way.
double spin_box_round(double value)
{
    return std::clamp(QString::number(value, 'f', DECIMALS).toDouble(), -DLIMIT, DLIMIT);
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
// a leading zero, inside the range, and at most two decimals. Such a text needs no
// conversion: its value survives the two-decimal rounding and the range unchanged, so
// the editor's text is the same digits without trailing fraction zeros. Nearly every
// value of a file is in this form, and converting each one was most of the time of a
// check.
struct PlainNumber {
    qsizetype keep = 0;   // the end of the editor's text: its first keep characters
    bool nonzero = false; // false: the editor's text is "0"
};
// Nothing when the text is in any other form.
std::optional<PlainNumber> plain_number(FieldKind kind, QStringView stored)
{
    const QChar *c = stored.data();
    const qsizetype n = stored.size();
    if (n == 0)
        return std::nullopt;
    qsizetype i = c[0] == u'-' ? 1 : 0;
    const qsizetype int_begin = i;
    while (i < n && c[i] >= u'0' && c[i] <= u'9')
        ++i;
    const qsizetype int_digits = i - int_begin;
    if (int_digits == 0 || int_digits > 7 || (int_digits > 1 && c[int_begin] == u'0'))
        return std::nullopt;
    PlainNumber plain;
    plain.keep = i;
    plain.nonzero = int_digits > 1 || c[int_begin] != u'0';
    if (i < n) {
        // Seven digits and a fraction may lie above the range's end.
        if (c[i] != u'.' || kind == FieldKind::Integer || int_digits == 7)
            return std::nullopt;
        const qsizetype fraction = ++i;
        while (i < n && c[i] >= u'0' && c[i] <= u'9') {
            if (c[i] != u'0') {
                plain.keep = i + 1;
                plain.nonzero = true;
            }
            ++i;
        }
        if (i != n || i - fraction < 1 || i - fraction > 2)
            return std::nullopt;
    }
    return plain;
}

std::optional<Rewrite> rewrite_plain_number(FieldKind kind, const QString &stored)
{
    const std::optional<PlainNumber> plain = plain_number(kind, stored);
    if (!plain)
        return std::nullopt;
    // Zero of either sign is "0", and "-0" in an integer field reads as 0 too.
    if (!plain->nonzero)
        return decide(stored, QStringLiteral("0"), Change::FormOnly);
    if (plain->keep == stored.size())
        return Rewrite{Change::None, stored};
    return decide(stored, stored.first(plain->keep), Change::FormOnly);
}

} // namespace

double decimal_value(const QString &text)
{
    const std::optional<double> number = number_text::parse(with_points(text));
    return number ? spin_box_round(*number) : 0.0;
}

int integer_value(const QString &text)
{
    const std::optional<double> number = number_text::parse(with_points(text));
    if (!number)
        return 0;
    const double whole = std::trunc(*number);
    if (whole < double(std::numeric_limits<qint32>::min()) ||
        whole > double(std::numeric_limits<qint32>::max()))
        return 0;
    return int(std::clamp(whole, -DLIMIT, DLIMIT));
}

QString decimal_text(double value)
{
    return number_text::shortest(value);
}

QString integer_text(int value)
{
    return QString::number(value);
}

Rewrite rewrite(FieldKind kind, const QString &stored)
{
    if (kind != FieldKind::Text && !stored.isEmpty()) {
        if (std::optional<Rewrite> plain = rewrite_plain_number(kind, stored))
            return std::move(*plain);
    }
    return rewrite_by_conversion(kind, stored);
}

Change change_on_edit(FieldKind kind, QStringView stored)
{
    if (kind == FieldKind::Text)
        return stored.contains(u',') ? Change::Comma : Change::None;
    if (const std::optional<PlainNumber> plain = plain_number(kind, stored)) {
        // A plain number holds no comma, and its editor's text is a part of it or "0".
        if (!plain->nonzero)
            return stored == u"0" ? Change::None : Change::FormOnly;
        return plain->keep == stored.size() ? Change::None : Change::FormOnly;
    }
    return rewrite_by_conversion(kind, stored.toString()).change;
}

Rewrite rewrite_by_conversion(FieldKind kind, const QString &stored)
{
    QString text = with_points(stored);
    if (kind == FieldKind::Text)
        return decide(stored, std::move(text), Change::Comma);

    const std::optional<double> number = number_text::parse(text);
    if (!number)
        return {Change::NotANumber, QStringLiteral("0")};

    if (kind == FieldKind::Integer) {
        const double whole = std::trunc(*number);
        if (whole < double(std::numeric_limits<qint32>::min()) ||
            whole > double(std::numeric_limits<qint32>::max()))
            return {Change::OutOfRange, QStringLiteral("0")};
        const int shown = integer_value(stored);
        const Change change = double(shown) != whole ? Change::OutOfRange
                              : whole != *number     ? Change::Fraction
                                                     : Change::FormOnly;
        return decide(stored, integer_text(shown), change);
    }

    const double rounded = QString::number(*number, 'f', DECIMALS).toDouble();
    const double shown = spin_box_round(*number);
    const Change change = shown != rounded     ? Change::OutOfRange
                          : rounded != *number ? Change::MoreDecimals
                                               : Change::FormOnly;
    return decide(stored, decimal_text(shown), change);
}

TypedDecimal read_typed_decimal(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+' || text[i] == u'\u2212')) {
        negative = text[i] != u'+';
        ++i;
    }
    QString digits;
    int decimals = -1; // -1: no point yet
    bool any_digit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            if (decimals >= 0 && ++decimals > DECIMALS)
                return {};
            digits += c;
            any_digit = true;
        } else if ((c == u'.' || c == u',') && decimals < 0) {
            decimals = 0;
            digits += u'.';
        } else {
            return {};
        }
    }
    if (!any_digit)
        return {Typed::Intermediate, 0.0};
    const std::optional<double> number = number_text::parse(digits);
    if (!number)
        return {};
    const double value = negative ? -*number : *number;
    if (value < -DLIMIT || value > DLIMIT)
        return {};
    return {Typed::Acceptable, value};
}

QStringView allowed_letters(QStringView key)
{
    if (key == u"driveType")
        return DRIVE_TYPES;
    if (key == u"engineType")
        return ENGINE_TYPES;
    return {};
}

const FieldKind *kind_of(QStringView key)
{
    static const FieldKind high_speed = FieldKind::Decimal;
    if (key == field_keys::suspHighSpd)
        return &high_speed;
    for (const FieldDef &field : editor_field_list()) {
        if (field.key == key)
            return &field.kind;
    }
    return nullptr;
}

QString refusal(QStringView key, const QString &text, Refusals rules)
{
    if (text.isEmpty())
        return QStringLiteral("an empty value would take a token out of the vehicle line");
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return QStringLiteral(
                       "the handling file is Latin-1, which cannot hold the character %1")
                .arg(c);
        if (handling_text::is_blank(c.unicode()))
            return QStringLiteral(
                "a value with a blank character would split into two tokens of the vehicle line");
    }
    const bool editor = rules == Refusals::Editor;
    const QStringView letters = allowed_letters(key);
    if (editor && !letters.isEmpty() && (text.size() != 1 || !letters.contains(text.front()))) {
        return key == field_keys::driveType
                   ? QStringLiteral("the drive type is F, R or 4; any other text moves the vehicle "
                                    "line's anchor")
                   : QStringLiteral("the engine type is P, D or E; any other text moves the "
                                    "vehicle line's anchor");
    }
    const FieldKind *kind = kind_of(key);
    if (kind && *kind != FieldKind::Text) {
        if (!number_text::parse(text))
            return QStringLiteral("it is not a number");
        if (editor && rewrite(*kind, text).change == Change::OutOfRange)
            return QStringLiteral("it lies beyond the editor's range of -9999999 to 9999999");
    }
    return QString();
}

} // namespace field_rules
