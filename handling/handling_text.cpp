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
    return tokens;
}

namespace {

bool is_drive_token(QStringView token)
{
    return token.size() == 1 && (token[0] == u'F' || token[0] == u'R' || token[0] == u'4');
}

bool is_engine_token(QStringView token)
{
    return token.size() == 1 && (token[0] == u'P' || token[0] == u'D' || token[0] == u'E');
}

} // namespace

int find_anchor(const QList<QStringView> &tokens)
{
    constexpr qsizetype first = 10;
    constexpr qsizetype last = 24;
    const qsizetype stop = std::min(last, tokens.size() - 2);
    for (qsizetype i = first; i <= stop; ++i) {
        if (is_drive_token(tokens[i]) && is_engine_token(tokens[i + 1]))
            return int(i);
    }
    return -1;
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

} // namespace handling_text
