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
    document.raw_lines = split_lines(QString::fromLatin1(bytes));
    const QStringList &lines = document.raw_lines;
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
        if (anchor + 5 >= n) {
            result.report.error =
                QStringLiteral("line %1: the vehicle line has %2 values and ends before its "
                               "steering lock (value %3); no vehicles are read from here on")
                    .arg(index + 1)
                    .arg(n)
                    .arg(anchor + 6);
            result.report.stopped_at_line = int(index);
            break;
        }
        VehicleRecord record;
        record.set_parts(lines[index], tokens);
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

} // namespace plain_reader
