/*
 * Trims and splits the text of handling lines and turns first tokens into identifiers, with
 * is_blank deciding every trim and token split. The views that strip, first_token and split_tokens
 * give point into the caller's text, which has to outlive them. Functions ending in _into fill a
 * buffer or list of the caller's, so a loop over many lines can reuse its room. An identifier is
 * reached by trimming, turning away lines that name nothing, cutting the first token and
 * converting it.
 */
#include "handling_text.h"

#include <type_traits>

#include <algorithm>

namespace handling_text {

QStringView strip(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // An all-blank text stops here with begin equal to end, and the result is an empty view. For "
    // ab " begin stops at 2 and end at 4.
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

QLatin1StringView strip_trailing(QLatin1StringView text)
{
    qsizetype end = text.size();
    // The cast keeps a byte from 0x80 up at its own code. Where char is signed, 0xA0 would
    // otherwise widen to 0xFFA0.
    while (end > 0 && is_blank(char16_t(static_cast<unsigned char>(text.data()[end - 1]))))
        --end;
    return text.first(end);
}

// The result may point into scratch, so it holds only while scratch lives unchanged. A text that
// is already UTF-16 comes back as it is and leaves scratch alone.
QStringView utf16_of(QAnyStringView text, QString &scratch)
{
    return text.visit([&](auto view) -> QStringView {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            return view;
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            // Into scratch's own buffer, which keeps its room from text to text.
            scratch.resize(view.size());
            char16_t *to = reinterpret_cast<char16_t *>(scratch.data());
            for (qsizetype i = 0; i < view.size(); ++i)
                to[i] = unit_at(view, i);
            return scratch;
        } else {
            // UTF-8 lands here: a character may take several bytes, so it cannot be widened byte
            // by byte.
            scratch = view.toString();
            return scratch;
        }
    });
}

// The reader and line_identifier_into test only a line's first non-blank character with this, so
// the same sign further on stays part of a token.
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
        // Trailing blanks end here; without this check they would add an empty token.
        if (i == size)
            break;
        const qsizetype start = i;
        while (i < size && !is_blank(data[i]))
            ++i;
        tokens.append(text.sliced(start, i - start));
    }
}

// Expects leading blanks to be gone already: a text that starts with one gives an empty token.
QStringView first_token(QStringView stripped)
{
    qsizetype end = 0;
    while (end < stripped.size() && !is_blank(stripped[end].unicode()))
        ++end;
    return stripped.first(end);
}

// Every break becomes one LF: "a\r\nb\rc" gives "a\n", "b\n" and "c". A last line without a break
// stays without one, and a break at the very end adds no empty line.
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
        // The scan goes on after the first match, because a later character outside ASCII must
        // still give -1.
        if (found == text.size() && c >= u'a' && c <= u'z')
            found = i;
    }
    return found;
}

// Only for text that first_ascii_lower found to be pure ASCII, with from at or before its first
// lower-case letter.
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
    // Outside ASCII, upper-casing can change the length, as "ß" becomes "SS", so Qt does it
    // instead of the unit-by-unit loop.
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

// text must not be a view into out, since resizing out may move or cut what the loop still reads.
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
        // Cleared so that a reused out does not keep the identifier of an earlier line.
        out.clear();
        return false;
    }
    identifier_into(first_token(stripped), out);
    return true;
}

bool line_identifier_into(const QByteArray &line, QString &out)
{
    const char *at = line.constData();
    const char *const end = at + line.size();
    const auto blank = [](char c) { return is_blank(char16_t(static_cast<unsigned char>(c))); };
    while (at < end && blank(*at))
        ++at;
    // The end is tested first, as an empty or all-blank line has no byte left to look at.
    if (at == end || is_comment_char(QChar(static_cast<unsigned char>(*at)))) {
        out.clear();
        return false;
    }
    const char *token_end = at;
    while (token_end < end && !blank(*token_end))
        ++token_end;
    // Only the first token is decoded: the rest of the line is not looked at.
    identifier_into(QString::fromLatin1(at, token_end - at), out);
    return true;
}

// The flag is dropped here, so a blank or comment line shows only as an empty identifier.
QString line_identifier(const QByteArray &line)
{
    QString id;
    line_identifier_into(line, id);
    return id;
}

} // namespace handling_text
