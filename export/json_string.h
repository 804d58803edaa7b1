#pragma once

#include <QString>
#include <QStringView>

// How a text is written as a JSON string: one rule for the JSON export and for
// handling-tool's --json reports. The two write different forms, both valid JSON, which
// differ only for control characters and for characters from U+007F up.
namespace json_string {

enum class Form {
    // Pure ASCII, so that the file reads the same in any encoding: \b \f \n \r \t, and
    // \uXXXX for every other character below U+0020 and every character from U+007F up
    // (a character above U+FFFF is two UTF-16 units, so it becomes its surrogate pair).
    Ascii,
    // For UTF-8 output: \n \r \t, \uXXXX for every other character below U+0020, every
    // other character as itself.
    Utf8,
};

// Whether a UTF-16 unit stands for itself in either form: printable ASCII other than the
// quotation mark and the backslash. Nearly every text of a handling file holds only
// these, so callers check a whole text with it first and copy it at one go.
constexpr bool is_plain(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\';
}

// Writes the escape of c in the given form into to (six characters at most) and gives
// its length; 0 when c stands for itself.
inline int escape(char16_t c, Form form, char *to)
{
    char named = 0;
    switch (c) {
    case u'"':
        named = '"';
        break;
    case u'\\':
        named = '\\';
        break;
    case u'\n':
        named = 'n';
        break;
    case u'\r':
        named = 'r';
        break;
    case u'\t':
        named = 't';
        break;
    case u'\b':
        named = form == Form::Ascii ? 'b' : 0;
        break;
    case u'\f':
        named = form == Form::Ascii ? 'f' : 0;
        break;
    default:
        break;
    }
    to[0] = '\\';
    if (named) {
        to[1] = named;
        return 2;
    }
    if (c >= 0x20 && (form == Form::Utf8 || c < 0x7F))
        return 0;
    static constexpr char digits[] = "0123456789abcdef";
    to[1] = 'u';
    for (int k = 0; k < 4; ++k)
        to[2 + k] = digits[(c >> (12 - 4 * k)) & 0xF];
    return 6;
}

// Appends text to out as a JSON string, between quotation marks.
inline void append(QString &out, QStringView text, Form form)
{
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        char escaped[6];
        const int size = escape(ch.unicode(), form, escaped);
        if (size == 0)
            out += ch;
        else
            out += QLatin1String(escaped, size);
    }
    out += QLatin1Char('"');
}

} // namespace json_string
