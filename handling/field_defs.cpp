#include "field_defs.h"

#include "handling_text.h"
#include "number_text.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

const QList<FieldGroup> &FIELD_DEFS()
{
    static const QList<FieldGroup> defs = [] {
        QList<FieldGroup> groups;
        for (std::size_t g = 0; g < field_table::GROUP_KEYS.size(); ++g) {
            QList<FieldDef> fields;
            for (const int member : line_layout::LINE_ORDER) {
                const field_table::Field &row = field_table::FIELDS[std::size_t(member)];
                if (row.group == field_table::Group(g))
                    fields.append({*row.key, row.kind, row.range, row.decimals});
            }
            groups.append({field_table::GROUP_KEYS[g].toString(), fields});
        }
        return groups;
    }();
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

// An exact decimal number: (negative ? -1 : 1) * digits * 10^exponent, with digits
// (ASCII) free of leading and trailing zeros; zero has no digits. A field's rule is
// applied to this exact value, so that no binary approximation decides a rounding or a
// cut (147500 times 1.13 is 166675, not a hair below it).
struct Decimal {
    bool negative = false;
    std::string digits;
    long long exponent = 0;
};

// Exponents beyond this are held at it: such a number is far beyond the range or far
// below the second decimal either way, and only its side of zero still counts.
constexpr long long EXPONENT_CAP = 100'000'000;

void normalize(Decimal &d)
{
    const std::size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d = Decimal();
        return;
    }
    d.digits.erase(0, lead);
    const std::size_t last = d.digits.find_last_not_of('0');
    d.exponent += qint64(d.digits.size() - 1 - last);
    d.digits.resize(last + 1);
}

// The number a text writes, in the grammar number_text::parse reads (which decides what
// reads at all); nothing when it does not read as a finite number.
std::optional<Decimal> read_decimal(QStringView text)
{
    if (!number_text::parse(text))
        return std::nullopt;
    const auto is_space = [](QChar c) {
        return handling_text::is_blank(c.unicode()) || c.isSpace();
    };
    qsizetype i = 0, end = text.size();
    while (i < end && is_space(text[i]))
        ++i;
    while (end > i && is_space(text[end - 1]))
        --end;
    Decimal d;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        d.negative = text[i++] == u'-';
    long long fraction_digits = 0;
    bool in_fraction = false;
    for (; i < end && text[i] != u'e' && text[i] != u'E'; ++i) {
        if (text[i] == u'.') {
            in_fraction = true;
            continue;
        }
        d.digits.push_back(char(text[i].unicode()));
        if (in_fraction)
            ++fraction_digits;
    }
    long long exponent = 0;
    if (i < end) {
        ++i; // the e
        bool exponent_negative = false;
        if (text[i] == u'+' || text[i] == u'-')
            exponent_negative = text[i++] == u'-';
        for (; i < end; ++i)
            exponent = std::min(EXPONENT_CAP, exponent * 10 + (text[i].unicode() - u'0'));
        if (exponent_negative)
            exponent = -exponent;
    }
    d.exponent = std::max(-EXPONENT_CAP, exponent - fraction_digits);
    normalize(d);
    return d;
}

bool equal(const Decimal &a, const Decimal &b)
{
    return a.negative == b.negative && a.digits == b.digits && a.exponent == b.exponent;
}

Decimal multiply(const Decimal &a, const Decimal &b)
{
    if (a.digits.empty() || b.digits.empty())
        return Decimal();
    std::vector<int> sum(a.digits.size() + b.digits.size(), 0);
    for (std::size_t i = a.digits.size(); i-- > 0;) {
        int carry = 0;
        for (std::size_t j = b.digits.size(); j-- > 0;) {
            const int at = sum[i + j + 1] + (a.digits[i] - '0') * (b.digits[j] - '0') + carry;
            sum[i + j + 1] = at % 10;
            carry = at / 10;
        }
        sum[i] += carry;
    }
    Decimal product;
    product.negative = a.negative != b.negative;
    for (const int digit : sum)
        product.digits.push_back(char('0' + digit));
    product.exponent = std::max(-EXPONENT_CAP, std::min(EXPONENT_CAP, a.exponent + b.exponent));
    normalize(product);
    return product;
}

// A number so small beside the other operand that it lies below every digit of it and
// below the third decimal changes no rounding of the sum but by its sign: it is replaced
// by a unit just below both, which keeps the alignment of a sum short.
Decimal negligible_beside(const Decimal &small, const Decimal &large)
{
    const long long floor = std::min(large.exponent, -3LL);
    if (small.exponent + qint64(small.digits.size()) >= floor - 1)
        return small;
    Decimal unit;
    unit.negative = small.negative;
    unit.digits = "1";
    unit.exponent = floor - 2;
    return unit;
}

Decimal add(Decimal a, Decimal b)
{
    if (a.digits.empty())
        return b;
    if (b.digits.empty())
        return a;
    a = negligible_beside(a, b);
    b = negligible_beside(b, a);
    const long long low = std::min(a.exponent, b.exponent);
    const auto widened = [low](const Decimal &d) {
        return d.digits + std::string(std::size_t(d.exponent - low), '0');
    };
    std::string x = widened(a), y = widened(b);
    const std::size_t width = std::max(x.size(), y.size()) + 1;
    x.insert(0, width - x.size(), '0');
    y.insert(0, width - y.size(), '0');
    Decimal result;
    result.exponent = low;
    if (a.negative == b.negative) {
        result.negative = a.negative;
        result.digits.assign(width, '0');
        int carry = 0;
        for (std::size_t i = width; i-- > 0;) {
            const int at = (x[i] - '0') + (y[i] - '0') + carry;
            result.digits[i] = char('0' + at % 10);
            carry = at / 10;
        }
    } else {
        // The larger magnitude less the smaller, with the larger one's sign.
        if (x < y) {
            std::swap(x, y);
            result.negative = b.negative;
        } else {
            result.negative = a.negative;
        }
        result.digits.assign(width, '0');
        int borrow = 0;
        for (std::size_t i = width; i-- > 0;) {
            int at = (x[i] - '0') - (y[i] - '0') - borrow;
            borrow = at < 0 ? 1 : 0;
            result.digits[i] = char('0' + at + 10 * borrow);
        }
    }
    normalize(result);
    return result;
}

// The number times 10^places as a whole number, cut toward zero or rounded with exact
// halves away from zero; nothing when it needs more than 18 digits.
struct Scaled {
    long long value = 0;
    bool inexact = false; // digits were dropped
};
std::optional<Scaled> scaled(const Decimal &d, int places, bool round_half_away)
{
    Scaled result;
    if (d.digits.empty())
        return result;
    const long long shift = d.exponent + places;
    const long long size = qint64(d.digits.size());
    const long long kept = size + shift; // digits before the cut
    if (kept > 18)
        return std::nullopt;
    long long magnitude = 0;
    for (long long i = 0; i < std::min(size, kept); ++i)
        magnitude = magnitude * 10 + (d.digits[std::size_t(i)] - '0');
    for (long long i = size; i < kept; ++i)
        magnitude *= 10;
    if (shift < 0) {
        // The last digit is never zero, and it is among those dropped.
        result.inexact = true;
        const char first_dropped = kept >= 0 ? d.digits[std::size_t(kept)] : '0';
        if (round_half_away && first_dropped >= '5')
            ++magnitude;
    }
    result.value = d.negative ? -magnitude : magnitude;
    return result;
}

// A whole number of hundredths (or of units) as the editor's text: no trailing fraction
// zeros, no point for a whole value, "0" for zero.
QString scaled_text(long long value, int places)
{
    if (value == 0)
        return QStringLiteral("0");
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() <= std::size_t(places))
        digits.insert(0, std::size_t(places) + 1 - digits.size(), '0');
    std::string text = digits.substr(0, digits.size() - std::size_t(places));
    std::string fraction = digits.substr(digits.size() - std::size_t(places));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += '.' + fraction;
    if (value < 0)
        text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// An exact number in plain notation, for messages; a very long one in the shortest text
// of its nearest double.
QString plain_text(const Decimal &d)
{
    if (d.digits.empty())
        return QStringLiteral("0");
    if (d.exponent > 24 || d.exponent < -24 || d.digits.size() > 40)
        return number_text::shortest((d.negative ? -1.0 : 1.0) *
                                     std::stod(d.digits + 'e' + std::to_string(d.exponent)));
    std::string digits = d.digits;
    std::string text;
    if (d.exponent >= 0) {
        text = digits + std::string(std::size_t(d.exponent), '0');
    } else {
        const std::size_t places = std::size_t(-d.exponent);
        if (digits.size() <= places)
            digits.insert(0, places + 1 - digits.size(), '0');
        text =
            digits.substr(0, digits.size() - places) + '.' + digits.substr(digits.size() - places);
    }
    if (d.negative)
        text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The field's rule on an exact number: what the field shows and an edit stores, and how
// that differs from the number.
Rewrite exact_rewrite(FieldKind kind, const Decimal &d)
{
    if (kind == FieldKind::Integer) {
        const std::optional<Scaled> whole = scaled(d, 0, false);
        if (!whole || whole->value < std::numeric_limits<qint32>::min() ||
            whole->value > std::numeric_limits<qint32>::max())
            return {Change::OutOfRange, QStringLiteral("0")}; // shows 0, as unreadable
        if (whole->value > LIMIT || whole->value < -LIMIT)
            return {Change::OutOfRange, scaled_text(whole->value < 0 ? -LIMIT : LIMIT, 0)};
        return {whole->inexact ? Change::Fraction : Change::FormOnly, scaled_text(whole->value, 0)};
    }
    constexpr long long SCALE = [] {
        long long scale = 1;
        for (int i = 0; i < DECIMALS; ++i)
            scale *= 10;
        return scale;
    }();
    const std::optional<Scaled> cents = scaled(d, DECIMALS, true);
    if (!cents || cents->value > LIMIT * SCALE || cents->value < -LIMIT * SCALE)
        return {Change::OutOfRange, scaled_text(d.negative ? -LIMIT : LIMIT, 0)};
    return {cents->inexact ? Change::MoreDecimals : Change::FormOnly,
            scaled_text(cents->value, DECIMALS)};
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
static_assert(LIMIT == 9999999 && DECIMALS == 2,
              "the plain form is seven digits and two decimals: the range and decimals of the "
              "field table");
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
    const std::optional<Decimal> number = read_decimal(with_points(text));
    if (!number)
        return 0.0;
    return number_text::read_or_zero(exact_rewrite(FieldKind::Decimal, *number).text);
}

int integer_value(const QString &text)
{
    const std::optional<Decimal> number = read_decimal(with_points(text));
    if (!number)
        return 0;
    return exact_rewrite(FieldKind::Integer, *number).text.toInt();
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
    const std::optional<Decimal> number = read_decimal(text);
    if (!number)
        return {Change::NotANumber, QStringLiteral("0")};
    Rewrite shown = exact_rewrite(kind, *number);
    return decide(stored, std::move(shown.text), shown.change);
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

namespace {
const field_table::Field *row_of(QStringView key)
{
    const int member = line_layout::member_index(key);
    return member < 0 ? nullptr : &field_table::FIELDS[std::size_t(member)];
}
// "F, R or 4"
QString letter_list(QStringView letters)
{
    QString list;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (i > 0)
            list += i + 1 == letters.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        list += letters[i];
    }
    return list;
}
} // namespace

QStringView allowed_letters(QStringView key)
{
    const field_table::Field *row = row_of(key);
    return row ? row->letters.letters : QStringView();
}

const FieldKind *kind_of(QStringView key)
{
    const field_table::Field *row = row_of(key);
    return row ? &row->kind : nullptr;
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
    const field_table::Field *row = row_of(key);
    const QStringView letters = row ? row->letters.letters : QStringView();
    if (editor && !letters.isEmpty() && (text.size() != 1 || !letters.contains(text.front()))) {
        // The letter fields are the anchor's pair: another text moves the anchor.
        return QStringLiteral("the %1 is %2; any other text moves the vehicle line's anchor")
            .arg(row->letters.noun, letter_list(letters));
    }
    const FieldKind *kind = row ? &row->kind : nullptr;
    if (!kind || *kind == FieldKind::Text)
        return QString();
    if (!editor)
        return number_text::parse(text) ? QString() : QStringLiteral("it is not a number");
    const std::optional<Decimal> number = read_decimal(with_points(text));
    if (!number)
        return QStringLiteral("it is not a number");
    switch (exact_rewrite(*kind, *number).change) {
    case Change::OutOfRange:
        return QStringLiteral("it lies beyond the editor's range of -%1 to %1").arg(LIMIT);
    case Change::Fraction:
        return QStringLiteral("%1 is an integer field, which holds whole numbers only").arg(key);
    case Change::MoreDecimals:
        static_assert(DECIMALS == 2, "the text names the decimals");
        return QStringLiteral("%1 holds two decimals, and the value has more").arg(key);
    default:
        return QString();
    }
}

bool same_number(QStringView a, QStringView b)
{
    const std::optional<Decimal> x = read_decimal(with_points(a.toString()));
    const std::optional<Decimal> y = read_decimal(with_points(b.toString()));
    return x && y && equal(*x, *y);
}

bool reads_as_number(QStringView text)
{
    return number_text::parse(with_points(text.toString())).has_value();
}

namespace {

// A number in plain digits: an optional "-", one to max_whole digits, and optionally a
// point with one to max_fraction digits; as value * 10^-scale.
struct Fixed {
    long long value = 0;
    int scale = 0;
};
std::optional<Fixed> plain_fixed(QStringView text, int max_whole, int max_fraction)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text[0] == u'-' ? 1 : 0;
    Fixed fixed;
    int whole = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++whole)
        fixed.value = fixed.value * 10 + (text[i].unicode() - u'0');
    if (whole == 0 || whole > max_whole)
        return std::nullopt;
    if (i < n) {
        if (text[i] != u'.')
            return std::nullopt;
        for (++i; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++fixed.scale)
            fixed.value = fixed.value * 10 + (text[i].unicode() - u'0');
        if (i != n || fixed.scale == 0 || fixed.scale > max_fraction)
            return std::nullopt;
    }
    if (text[0] == u'-')
        fixed.value = -fixed.value;
    return fixed;
}

long long power_of_ten(int exponent)
{
    long long p = 1;
    while (exponent-- > 0)
        p *= 10;
    return p;
}

// The arithmetic edit in whole numbers, for a current value and an operand in plain digits
// (nearly every edit): the same result as the exact decimal rule, which takes every other
// form, and every result beyond the range (for its message). A value of at most seven
// whole digits and two decimals times an operand of at most nine digits stays below
// 10^18.
std::optional<Edited> edit_plain(FieldKind kind, const QString &current, Operation operation,
                                 const QString &operand)
{
    const std::optional<Fixed> now = plain_fixed(current, 7, DECIMALS);
    const std::optional<Fixed> by = plain_fixed(operand, 9, 6);
    if (!now || !by || operand.size() - operand.startsWith(u'-') - (by->scale > 0) > 9)
        return std::nullopt;
    Fixed result;
    if (operation == Operation::Multiply) {
        result = {now->value * by->value, now->scale + by->scale};
    } else {
        result.scale = std::max(now->scale, by->scale);
        result.value = now->value * power_of_ten(result.scale - now->scale) +
                       by->value * power_of_ten(result.scale - by->scale);
    }
    // The field's rule: hundredths with exact halves away from zero, or whole numbers cut
    // toward zero.
    const int places = kind == FieldKind::Integer ? 0 : DECIMALS;
    long long stored = result.value;
    if (result.scale > places) {
        const long long unit = power_of_ten(result.scale - places);
        const long long magnitude = stored < 0 ? -stored : stored;
        long long kept = magnitude / unit;
        if (kind != FieldKind::Integer && 2 * (magnitude % unit) >= unit)
            ++kept;
        stored = stored < 0 ? -kept : kept;
    } else {
        stored *= power_of_ten(places - result.scale);
    }
    if (stored > LIMIT * power_of_ten(places) || stored < -LIMIT * power_of_ten(places))
        return std::nullopt;
    // An edit that leaves the number as it was keeps its text ("1250.0" times 1).
    const int common = std::max({now->scale, result.scale, places});
    const long long before = now->value * power_of_ten(common - now->scale);
    if (result.value * power_of_ten(common - result.scale) == before ||
        stored * power_of_ten(common - places) == before)
        return Edited{current, QString()};
    return Edited{scaled_text(stored, places), QString()};
}

} // namespace

Edited edit(QStringView key, const QString &current, Operation operation, const QString &operand)
{
    const FieldKind *kind = kind_of(key);
    if (operation == Operation::Assign) {
        if (QString why = refusal(key, operand, Refusals::Editor); !why.isEmpty())
            return {QString(), why};
        if (!kind || *kind == FieldKind::Text)
            return {operand, QString()};
        if (same_number(current, operand))
            return {current, QString()};
        return {exact_rewrite(*kind, *read_decimal(with_points(operand))).text, QString()};
    }
    if (!kind || *kind == FieldKind::Text)
        return {QString(), QStringLiteral("%1 is a text field, which takes a value only").arg(key)};
    if (std::optional<Edited> quick = edit_plain(*kind, current, operation, operand))
        return *std::move(quick);
    const std::optional<Decimal> by = read_decimal(with_points(operand));
    if (!by) {
        return {QString(), QStringLiteral("the %1 \"%2\" is not a number")
                               .arg(operation == Operation::Multiply ? QStringLiteral("factor")
                                                                     : QStringLiteral("delta"),
                                    operand)};
    }
    const std::optional<Decimal> now = read_decimal(with_points(current));
    if (!now)
        return {QString(), QStringLiteral("the value \"%1\" is not a number").arg(current)};
    const Decimal result = operation == Operation::Multiply ? multiply(*now, *by) : add(*now, *by);
    const Rewrite stored = exact_rewrite(*kind, result);
    if (stored.change == Change::OutOfRange) {
        return {QString(),
                QStringLiteral("the result %1 lies beyond the editor's range of -%2 to %2")
                    .arg(plain_text(result))
                    .arg(LIMIT)};
    }
    // An edit that leaves the number as it was keeps its text ("1250.0" times 1).
    if (equal(result, *now) || equal(*read_decimal(stored.text), *now))
        return {current, QString()};
    return {stored.text, QString()};
}

QStringList fields_on_token(QStringView key, int anchor)
{
    const qsizetype position = line_layout::position_of(key, anchor);
    QStringList fields;
    for (const QString &other : line_layout::keys_in_line_order()) {
        if (line_layout::position_of(other, anchor) == position)
            fields.append(other);
    }
    return fields;
}

QString shared_token_refusal(QStringView key, int anchor, const QString &text)
{
    for (const QString &other : fields_on_token(key, anchor)) {
        if (other == key)
            continue;
        if (const QString why = refusal(other, text, Refusals::Editor); !why.isEmpty())
            return QStringLiteral("it stands on the token of %1 too, and %2").arg(other, why);
    }
    return QString();
}

} // namespace field_rules
