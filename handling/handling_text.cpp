#include "handling_text.h"

#include <algorithm>

namespace handling_text {

QStringView strip(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank(text[begin].unicode()))
        ++begin;
    while (end > begin && is_blank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView strip_trailing(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && is_blank(text[end - 1].unicode()))
        --end;
    return text.first(end);
}

bool is_comment_char(QChar c)
{
    switch (c.unicode()) {
    case u';':
    case u'%':
    case u'!':
    case u'$':
    case u'^':
        return true;
    default:
        return false;
    }
}

QList<QStringView> split_tokens(QStringView text)
{
    QList<QStringView> tokens;
    split_tokens_into(text, tokens);
    return tokens;
}

void split_tokens_into(QStringView text, QList<QStringView> &tokens)
{
    tokens.resize(0);
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && is_blank(data[i]))
            ++i;
        if (i == size)
            break;
        const qsizetype start = i;
        while (i < size && !is_blank(data[i]))
            ++i;
        tokens.append(text.sliced(start, i - start));
    }
}

QStringView first_token(QStringView stripped)
{
    qsizetype end = 0;
    while (end < stripped.size() && !is_blank(stripped[end].unicode()))
        ++end;
    return stripped.first(end);
}

QStringList split_lines(QStringView text)
{
    QStringList lines;
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = data[i];
        if (c != u'\n' && c != u'\r') {
            ++i;
            continue;
        }
        QString line;
        line.reserve(i - start + 1);
        line.append(text.sliced(start, i - start));
        line.append(u'\n');
        lines.append(std::move(line));
        // CR LF is one break; a lone CR or a lone LF is one break as well.
        i += (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') ? 2 : 1;
        start = i;
    }
    if (start < size)
        lines.append(text.sliced(start).toString());
    return lines;
}

namespace {

// The index of the first ASCII lower-case letter, size when there is none, or -1 when
// the text holds a character outside ASCII.
qsizetype first_ascii_lower(QStringView text)
{
    qsizetype found = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return -1;
        if (found == text.size() && c >= u'a' && c <= u'z')
            found = i;
    }
    return found;
}

QString ascii_upper(QStringView text, qsizetype from)
{
    QString upper = text.toString();
    QChar *to = upper.data();
    for (qsizetype i = from; i < upper.size(); ++i) {
        const char16_t c = to[i].unicode();
        if (c >= u'a' && c <= u'z')
            to[i] = QChar(char16_t(c - (u'a' - u'A')));
    }
    return upper;
}

} // namespace

QString upper_case(const QString &text)
{
    const qsizetype lower = first_ascii_lower(text);
    if (lower < 0)
        return text.toUpper();
    if (lower == text.size())
        return text;
    return ascii_upper(text, lower);
}

QString upper_case(QStringView text)
{
    const qsizetype lower = first_ascii_lower(text);
    if (lower < 0)
        return text.toString().toUpper();
    if (lower == text.size())
        return text.toString();
    return ascii_upper(text, lower);
}

} // namespace handling_text

namespace handling_text {

void upper_case_into(QStringView text, QString &out)
{
    if (first_ascii_lower(text) < 0) {
        out = text.toString().toUpper();
        return;
    }
    // Kept in out's own buffer, which a caller reuses from one text to the next.
    out.resize(text.size());
    QChar *to = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        to[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c);
    }
}

} // namespace handling_text

namespace handling_text {

QString line_identifier(QStringView line)
{
    const QStringView stripped = strip(line);
    if (!names_something(stripped))
        return QString();
    return identifier_of(first_token(stripped));
}

bool line_identifier_into(QStringView line, QString &out)
{
    const QStringView stripped = strip(line);
    if (!names_something(stripped)) {
        out.clear();
        return false;
    }
    identifier_into(first_token(stripped), out);
    return true;
}

} // namespace handling_text
