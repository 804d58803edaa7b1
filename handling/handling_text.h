#pragma once

#include "line_layout.h"

#include <QList>
#include <QString>
#include <QStringView>

// Tokenising of handling-file lines: the twelve blank characters and the comment
// characters. Shared by the reader, the writer, the command-line checker and the
// benchmarks.
namespace handling_text {

// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0.
constexpr bool is_blank(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0;
}

QStringView strip(QStringView text);
QStringView strip_trailing(QStringView text);
// ";", "%", "!", "$" or "^".
bool is_comment_char(QChar c);
// Splits at runs of blanks; no token is empty.
QList<QStringView> split_tokens(QStringView text);
// The same into tokens, which is emptied first and keeps its capacity: for callers that
// split one line after another.
void split_tokens_into(QStringView text, QList<QStringView> &tokens);
// Token 0 of a stripped, non-empty line: the first run of non-blank characters.
QStringView first_token(QStringView stripped);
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

} // namespace handling_text
