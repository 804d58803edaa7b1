#pragma once

#include "line_layout.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <iterator>
#include <type_traits>

// Tokenising of handling-file lines: the twelve blank characters and the comment
// characters. Shared by the reader, the writer, the command-line checker and the
// benchmarks.
namespace handling_text {

// The characters that separate tokens, as runs of codes: U+0009..U+000D,
// U+001C..U+0020, U+0085 and U+00A0. Every test of a blank is made from this one table,
// the byte-wise and vector ones of the reader and the read-back check too.
struct BlankRun {
    char16_t first;
    char16_t count;
};
inline constexpr std::array<BlankRun, 4> BLANK_RUNS{{{0x09, 5}, {0x1C, 5}, {0x85, 1}, {0xA0, 1}}};

constexpr bool is_blank(char16_t c)
{
    bool blank = false;
    for (const BlankRun run : BLANK_RUNS)
        blank |= char16_t(c - run.first) < run.count;
    return blank;
}

// Every blank is a Latin-1 byte, so the readers that work on a file's bytes test bytes.
static_assert([] {
    for (const BlankRun run : BLANK_RUNS) {
        if (run.count == 0 || run.first + run.count > 0x100)
            return false;
    }
    return true;
}());
static_assert(is_blank(0x09) && is_blank(0x0D) && !is_blank(0x0E) && is_blank(0x1C) &&
              is_blank(0x20) && !is_blank(0x21) && is_blank(0x85) && is_blank(0xA0) &&
              !is_blank(0xA1) && !is_blank(0x2009));

QStringView strip(QStringView text);
QStringView strip_trailing(QStringView text);
// The same for a line held as its Latin-1 bytes.
QLatin1StringView strip_trailing(QLatin1StringView text);
inline QLatin1StringView strip_trailing(const QByteArray &line)
{
    return strip_trailing(QLatin1StringView(line));
}

// A text as UTF-16: the text itself when it is UTF-16, otherwise decoded into scratch
// (which the view then shows, until scratch is next changed).
QStringView utf16_of(QAnyStringView text, QString &scratch);
// Calls f with text as the view it is, a QLatin1StringView (a token as read) or a
// QStringView (a set text); a text given as UTF-8, which no record holds, is decoded
// first. For the loops that visit every token of a file, which take each form as it is.
template <typename F>
auto visit_text(QAnyStringView text, F &&f)
{
    return text.visit([&](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QLatin1StringView> || std::is_same_v<View, QStringView>) {
            return f(view);
        } else {
            const QString wide = view.toString();
            return f(QStringView(wide));
        }
    });
}
// Whether two texts hold the same characters, whatever their forms: two Latin-1 texts (two
// tokens as read, nearly every comparison of two records) are compared byte for byte
// in place, where QAnyStringView's own comparison takes a call and a look at both forms.
inline bool same_text(QAnyStringView a, QAnyStringView b)
{
    if (a.size() != b.size())
        return false;
    return visit_text(a, [&](auto x) { return visit_text(b, [&](auto y) { return x == y; }); });
}

// The UTF-16 unit of a character of either view.
inline char16_t unit_at(QStringView text, qsizetype i)
{
    return text.utf16()[i];
}
inline char16_t unit_at(QLatin1StringView text, qsizetype i)
{
    return char16_t(static_cast<unsigned char>(text.data()[i]));
}
// Calls f with text as a QStringView: a Latin-1 text decoded, a short one (a value) on the
// stack. For callers that take text as UTF-16 and see every value of a file.
template <typename F>
auto with_utf16(QAnyStringView text, F &&f)
{
    return visit_text(text, [&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QStringView>) {
            return f(view);
        } else {
            char16_t small[64];
            if (view.size() <= qsizetype(std::size(small))) {
                for (qsizetype i = 0; i < view.size(); ++i)
                    small[i] = unit_at(view, i);
                return f(QStringView(small, view.size()));
            }
            const QString wide = view.toString();
            return f(QStringView(wide));
        }
    });
}
// A line's Latin-1 bytes as text, one character a byte.
inline QString decoded(const QByteArray &line)
{
    return QString::fromLatin1(line);
}
// ";", "%", "!", "$" or "^".
bool is_comment_char(QChar c);
// Splits at runs of blanks; no token is empty.
QList<QStringView> split_tokens(QStringView text);
// The same into tokens, which is emptied first and keeps its capacity: for callers that
// split one line after another.
void split_tokens_into(QStringView text, QList<QStringView> &tokens);
// Token 0 of a stripped, non-empty line: the first run of non-blank characters.
QStringView first_token(QStringView stripped);
// Whether a stripped line may name a vehicle: it is not empty and starts no comment.
inline bool names_something(QStringView stripped)
{
    return !stripped.isEmpty() && !is_comment_char(stripped.front());
}
// The drive-type anchor of a line's tokens, or -1 (see line_layout).
inline int find_anchor(const QList<QStringView> &tokens)
{
    return line_layout::find_anchor(tokens);
}
// Splits Latin-1 decoded text into lines: LF, CR LF and lone CR end a line; each line
// keeps a single "\n" except a last line without a break.
QStringList split_lines(QStringView text);
// The text upper-cased with full Unicode case mapping, exactly as QString::toUpper does;
// ASCII text, which nearly every identifier is, takes a path without the Unicode tables.
// Text that needs no change comes back sharing the given text's data.
QString upper_case(const QString &text);
QString upper_case(QStringView text);
// The same, into out, reusing its buffer: for callers that upper-case one text after
// another and need each only until the next.
void upper_case_into(QStringView text, QString &out);

// The identifier a line's token 0 gives: the text upper-cased, as a record's id is made
// and as the writer, check, diff and merge find a line's vehicle.
inline QString identifier_of(QStringView first_token)
{
    return upper_case(first_token);
}
inline void identifier_into(QStringView first_token, QString &out)
{
    upper_case_into(first_token, out);
}
// The identifier of a line: its first token as identifier_of gives it, or a null string
// for a blank or comment line, which names no vehicle. Whether the line is a vehicle line
// is not looked at.
QString line_identifier(QStringView line);
// The same into out, reusing its buffer; false (and out emptied) for a line that names
// nothing.
bool line_identifier_into(QStringView line, QString &out);
// The same for a line held as its Latin-1 bytes.
bool line_identifier_into(const QByteArray &line, QString &out);
QString line_identifier(const QByteArray &line);

} // namespace handling_text
