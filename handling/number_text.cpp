#include "number_text.h"

#include "handling_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

namespace number_text {

namespace {

bool is_space(QChar c)
{
    return handling_text::is_blank(c.unicode()) || c.isSpace();
}

bool is_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString from_ascii(const char *first, const char *last)
{
    return QString::fromLatin1(first, last - first);
}

} // namespace

std::optional<double> parse(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_space(text[begin]))
        ++begin;
    while (end > begin && is_space(text[end - 1]))
        --end;

    // The accepted grammar is checked by hand: std::from_chars alone would take "inf",
    // "nan" and hexadecimal forms, and refuses a leading "+".
    std::string ascii;
    ascii.reserve(std::size_t(end - begin));
    qsizetype i = begin;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qsizetype int_digits = 0;
    qsizetype first_nonzero = -1; // index among all mantissa digits
    qsizetype mantissa_digits = 0;
    while (i < end && is_digit(text[i])) {
        if (first_nonzero < 0 && text[i] != u'0')
            first_nonzero = mantissa_digits;
        ascii.push_back(char(text[i].unicode()));
        ++int_digits;
        ++mantissa_digits;
        ++i;
    }
    if (i < end && text[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < end && is_digit(text[i])) {
            if (first_nonzero < 0 && text[i] != u'0')
                first_nonzero = mantissa_digits;
            ascii.push_back(char(text[i].unicode()));
            ++mantissa_digits;
            ++i;
        }
    }
    if (mantissa_digits == 0)
        return std::nullopt;

    long long exponent = 0;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        bool exponent_negative = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            exponent_negative = text[i] == u'-';
            ascii.push_back(char(text[i].unicode()));
            ++i;
        }
        qsizetype exponent_digits = 0;
        while (i < end && is_digit(text[i])) {
            if (exponent < 1'000'000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            ascii.push_back(char(text[i].unicode()));
            ++exponent_digits;
            ++i;
        }
        if (exponent_digits == 0)
            return std::nullopt;
        if (exponent_negative)
            exponent = -exponent;
    }
    if (i != end)
        return std::nullopt;

    double value = 0.0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large to hold is no finite number.
        const long long magnitude = (int_digits - first_nonzero) + exponent;
        if (first_nonzero >= 0 && magnitude > 0)
            return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

double read_or_zero(QStringView text)
{
    return parse(text).value_or(0.0);
}

QString shortest(double value)
{
    // A stored value of zero is "0", whatever its sign.
    if (value == 0.0)
        return QStringLiteral("0");
    // The longest plain text of a double is the smallest subnormal: "-0." and 323
    // zeros and a digit.
    char buffer[400];
    const auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QString();
    return from_ascii(buffer, ptr);
}

QString fixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // 310 places hold the integer digits of the largest double and a sign.
    std::vector<char> buffer(std::size_t(decimals) + 320);
    const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return QString();
    return from_ascii(buffer.data(), ptr);
}

} // namespace number_text
