#pragma once

// The writer in its plain form: the lines are judged one after another as the reader
// judges them; of the vehicle lines before the one where reading stops, the last one of
// each identifier with a record becomes that record's tokens, with each member written
// over the token at its place, joined by tabs; every other line stays as it is less its
// trailing blanks. HandlingParser::build_text and write_text settle most lines from what
// the reader noted and copy the line of a record still as read without working it out
// again, and must make the same text; the read-back tests and the fuzz target compare
// the two. It needs only the handling library, so that the fuzz target can use it.

#include "handling/handling_document.h"
#include "handling/handling_text.h"
#include "handling/line_layout.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace plain_writer {

// Per line of the document, the record written on it, or null.
inline QList<const VehicleRecord *> records_of_lines(const HandlingDocument &document)
{
    using namespace handling_text;
    QHash<QString, qsizetype> last; // identifier -> its last vehicle line
    for (qsizetype k = 0; k < document.raw_lines.size(); ++k) {
        const QString line = QString::fromLatin1(document.raw_lines[k]);
        const QStringView stripped = strip(line);
        if (stripped.isEmpty() || is_comment_char(stripped[0]))
            continue;
        const QList<QStringView> tokens = split_tokens(stripped);
        if (tokens.size() < line_layout::MIN_TOKENS)
            continue;
        const int anchor = find_anchor(tokens);
        if (anchor < 0)
            continue;
        if (anchor + line_layout::LAST_REQUIRED_OFFSET >= tokens.size())
            break; // reading stops here
        last.insert(tokens[0].toString().toUpper(), k);
    }
    QList<const VehicleRecord *> records(document.raw_lines.size(), nullptr);
    for (auto at = last.cbegin(); at != last.cend(); ++at)
        records[at.value()] = document.cars.find(at.key());
    return records;
}

// The text, or nothing where the writer refuses the document (a member the record lacks
// or that has no place in its line).
inline std::optional<QString> text(const HandlingDocument &document)
{
    const QList<const VehicleRecord *> records = records_of_lines(document);
    QStringList lines;
    for (qsizetype k = 0; k < document.raw_lines.size(); ++k) {
        const VehicleRecord *record = records[k];
        if (!record) {
            lines.append(handling_text::strip_trailing(document.raw_lines[k]).toString());
            continue;
        }
        QStringList tokens = record->parts();
        for (const int known : line_layout::LINE_ORDER) {
            const line_layout::Member &slot = line_layout::MEMBERS[std::size_t(known)];
            const std::optional<QAnyStringView> value = record->known_value(known);
            if (!value) {
                if (slot.required)
                    return std::nullopt;
                break;
            }
            const qsizetype pos = line_layout::position_of(known, record->anchor);
            if (pos < 0 || pos >= tokens.size())
                return std::nullopt;
            tokens[pos] = value->toString();
        }
        lines.append(tokens.join(u'\t'));
    }
    return lines.join(u'\n');
}

} // namespace plain_writer
