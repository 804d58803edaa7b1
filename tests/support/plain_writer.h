#pragma once

// The writer in its plain form: a line that names a record becomes that record's tokens,
// with each member written over the token at its place, joined by tabs; every other line
// stays as it is less its trailing blanks. HandlingParser::build_text and write_text copy
// the line of a record still as read without working it out again, and must make the
// same text; the read-back tests and the fuzz target compare the two. It needs only the
// handling library, so that the fuzz target can use it.

#include "handling/handling_document.h"
#include "handling/handling_text.h"
#include "handling/line_layout.h"

#include <QStringList>

#include <optional>

namespace plain_writer {

// The text, or nothing where the writer refuses the document (a member the record lacks
// or that has no place in its line).
inline std::optional<QString> text(const HandlingDocument &document)
{
    using namespace handling_text;
    QStringList lines;
    for (const QString &entry : document.raw_lines) {
        const QStringView stripped = strip(entry);
        const VehicleRecord *record = stripped.isEmpty() || is_comment_char(stripped[0])
                                          ? nullptr
                                          : document.cars.find(upper_case(first_token(stripped)));
        if (!record) {
            lines.append(strip_trailing(entry).toString());
            continue;
        }
        QStringList tokens = record->parts();
        for (const int known : line_layout::LINE_ORDER) {
            const line_layout::Member &slot = line_layout::MEMBERS[std::size_t(known)];
            const std::optional<QStringView> value = record->known_value(known);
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
