#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Record values are texts; these are the only ways numbers are read from them and
// written back. Exact: never through Qt's number formatting, which rounds halves away
// from zero.
namespace number_text {

// Surrounding white space, a sign, digits with or without a point and fraction (".5",
// "5."), an exponent. Anything else, and infinities or NaN, do not read.
std::optional<double> parse(QStringView text);
// A record value read as a number: the parsed value, or 0 when it does not read.
double read_or_zero(QStringView text);
// Shortest text in plain notation (never exponent form) that reads back as value: whole
// values come out as plain digits without a point ("850" for 850.0);
// zero of either sign gives "0".
QString shortest(double value);
// Fixed-point text with the given decimals (0 or 1 in use), rounded to nearest with
// exact halves to even; a negative value that rounds to zero keeps its sign ("-0").
QString fixed(double value, int decimals);

} // namespace number_text
