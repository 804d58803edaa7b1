#pragma once

// The reader in its plain form: decode the whole text, split it into lines, split each
// line into tokens, make the records. HandlingParser::read_bytes takes shortcuts (it
// decodes line by line and reuses its token list) and must give the same document and
// report on every input; the reader's tests and the fuzz target compare the two. It needs
// only the handling library, so that the fuzz target (built without Qt Test) can use it.

#include "handling/handling_document.h"
#include "handling/handling_parser.h"
#include "handling/handling_text.h"

#include <QByteArray>

#include <array>

namespace plain_reader {

inline ReadResult read_bytes(const QByteArray &bytes)
{
    using namespace handling_text;
    // The required members in the order a record sets them, as offsets from the anchor
    // (from_anchor) or from the start of the line.
    struct Slot {
        const QString *key;
        int offset;
        bool from_anchor;
    };
    static const std::array<Slot, 17> required{{
        {&field_keys::driveType, 0, true},
        {&field_keys::engineType, 1, true},
        {&field_keys::engineInertia, -1, true},
        {&field_keys::engineAccel, -2, true},
        {&field_keys::maxVelocity, -3, true},
        {&field_keys::numGears, -4, true},
        {&field_keys::brakeDecel, 2, true},
        {&field_keys::brakeBias, 3, true},
        {&field_keys::abs, 4, true},
        {&field_keys::steeringLock, 5, true},
        {&field_keys::tractionBias, -5, true},
        {&field_keys::tractionLoss, -6, true},
        {&field_keys::tractionMult, -7, true},
        {&field_keys::percentSubmerged, -8, true},
        {&field_keys::mass, 1, false},
        {&field_keys::turnMass, 2, false},
        {&field_keys::dragMult, 3, false},
    }};

    ReadResult result;
    HandlingDocument &document = result.document;
    const QStringList lines = split_lines(QString::fromLatin1(bytes));
    for (const QString &line : lines)
        document.raw_lines.append(line.toLatin1());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringView stripped = strip(lines[index]);
        if (stripped.isEmpty() || is_comment_char(stripped[0]))
            continue;
        const QList<QStringView> tokens = split_tokens(stripped);
        const qsizetype n = tokens.size();
        if (n < 20)
            continue;
        const int anchor = find_anchor(tokens);
        if (anchor < 0)
            continue;
        if (result.report.stopped_at_line >= 0) {
            result.report.unread_lines.append(index);
            continue;
        }
        if (anchor + 5 >= n) {
            result.report.error =
                QStringLiteral("line %1: the vehicle line has %2 tokens and ends before its "
                               "steering lock (token %3); no vehicles are read from here on")
                    .arg(index + 1)
                    .arg(n)
                    .arg(anchor + 5);
            result.report.stopped_at_line = int(index);
            continue;
        }
        VehicleRecord record;
        QStringList parts;
        for (const QStringView token : tokens)
            parts.append(token.toString());
        record.set_parts(parts);
        record.id = tokens[0].toString().toUpper();
        record.anchor = anchor;
        for (const Slot &slot : required) {
            const qsizetype pos = slot.from_anchor ? anchor + slot.offset : slot.offset;
            record.add_member_from_part(VehicleRecord::known_key_index(*slot.key), pos);
        }
        const QList<QString> &optional = field_keys::optional_block();
        for (qsizetype k = 0; k < optional.size() && anchor + 6 + k < n; ++k)
            record.add_member_from_part(VehicleRecord::known_key_index(optional[k]),
                                        anchor + 6 + k);
        document.cars.insert(std::move(record));
    }
    return result;
}

// What VehicleRecord::joined_tokens promises for a record read from line: the text from
// its first token's start to its last token's end when that is the tokens joined by
// single tabs, otherwise a null string.
inline QString joined_tokens(const QString &line)
{
    const QStringView stripped = handling_text::strip(line);
    const QStringList tokens = [&] {
        QStringList list;
        for (const QStringView token : handling_text::split_tokens(stripped))
            list.append(token.toString());
        return list;
    }();
    const QString joined = tokens.join(QLatin1Char('\t'));
    return !tokens.isEmpty() && stripped == joined ? joined : QString();
}

// Checks what the records of a document just read promise about their lines: each was
// read from one of the document's lines (the last line naming it), is as read, and
// joins its tokens as that line does. An empty text when all holds, otherwise what fails.
inline QString check_as_read(const HandlingDocument &document)
{
    qsizetype lines_read = 0;
    for (const QByteArray &bytes : document.raw_lines) {
        const QString line = QString::fromLatin1(bytes);
        const QStringView stripped = handling_text::strip(line);
        if (stripped.isEmpty() || handling_text::is_comment_char(stripped[0]))
            continue;
        const QString id = handling_text::split_tokens(stripped).front().toString().toUpper();
        const VehicleRecord *record = document.cars.find(id);
        if (!record || !record->read_from(bytes))
            continue;
        ++lines_read;
        if (!record->as_read())
            return QStringLiteral("a record just read is not as read: ") + id;
        const QString expected = joined_tokens(line);
        const QLatin1StringView joined = record->joined_tokens();
        if (joined.isNull() != expected.isNull() || joined != expected)
            return QStringLiteral("the joined tokens of a record are not its line's: ") + id;
        if (!joined.isNull() && (joined.data() < bytes.constData() ||
                                 joined.data() + joined.size() > bytes.constData() + bytes.size()))
            return QStringLiteral("the joined tokens of a record do not lie in its line: ") + id;
        if (record->read_from(QByteArray(bytes.constData(), bytes.size())))
            return QStringLiteral("a record is read from an equal text of its own: ") + id;
    }
    if (lines_read != document.cars.size())
        return QStringLiteral("%1 records, but %2 lines they were read from")
            .arg(document.cars.size())
            .arg(lines_read);
    return QString();
}

} // namespace plain_reader
