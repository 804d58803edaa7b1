#pragma once

#include "line_layout.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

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

} // namespace handling_text
