#include "handling_parser.h"

#include "file_write.h"
#include "handling_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

using namespace handling_text;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void print_error(const QString &description)
{
    const QByteArray line = "Error: " + description.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The required members in the order a record sets them, with their positions as an
// offset from the anchor (from_anchor) or from the start of the line.
struct Slot {
    const QString *key;
    int offset;
    bool from_anchor;
};

const std::array<Slot, 17> &read_order()
{
    static const std::array<Slot, 17> order{{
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
    return order;
}

// The required members in the order the writer puts them in. Where two positions
// coincide (anchor 10 or 11) the later member wins.
const std::array<Slot, 17> &write_order()
{
    static const std::array<Slot, 17> order{{
        {&field_keys::mass, 1, false},
        {&field_keys::turnMass, 2, false},
        {&field_keys::dragMult, 3, false},
        {&field_keys::percentSubmerged, -8, true},
        {&field_keys::tractionMult, -7, true},
        {&field_keys::tractionLoss, -6, true},
        {&field_keys::tractionBias, -5, true},
        {&field_keys::numGears, -4, true},
        {&field_keys::maxVelocity, -3, true},
        {&field_keys::engineAccel, -2, true},
        {&field_keys::engineInertia, -1, true},
        {&field_keys::driveType, 0, true},
        {&field_keys::engineType, 1, true},
        {&field_keys::brakeDecel, 2, true},
        {&field_keys::brakeBias, 3, true},
        {&field_keys::abs, 4, true},
        {&field_keys::steeringLock, 5, true},
    }};
    return order;
}

constexpr int first_optional_offset = 6;   // suspForce at anchor + 6
constexpr int last_required_offset = 5;    // steeringLock at anchor + 5
constexpr qsizetype min_vehicle_tokens = 20;

// Token 0 of a stripped, non-empty line: the first run of non-blank characters.
QStringView first_token(QStringView stripped)
{
    qsizetype end = 0;
    while (end < stripped.size() && !is_blank(stripped[end].unicode()))
        ++end;
    return stripped.first(end);
}

bool is_record_candidate(QStringView stripped)
{
    return !stripped.isEmpty() && !is_comment_char(stripped[0]);
}

VehicleRecord make_record(const QList<QStringView> &tokens, int anchor)
{
    VehicleRecord record;
    const qsizetype n = tokens.size();
    record.parts.reserve(n);
    for (QStringView token : tokens)
        record.parts.append(token.toString());
    // An identifier already in upper case shares the token's text.
    record.id = upper_case(record.parts[0]);
    record.anchor = anchor;

    const QList<QString> &optional = field_keys::optional_block();
    record.fields.reserve(read_order().size() + optional.size());
    // Field texts share their data with the tokens instead of holding copies.
    for (const Slot &slot : read_order()) {
        const qsizetype pos = slot.from_anchor ? anchor + slot.offset : slot.offset;
        record.fields.append({*slot.key, record.parts[pos]});
    }
    for (qsizetype k = 0; k < optional.size(); ++k) {
        const qsizetype pos = anchor + first_optional_offset + k;
        if (pos >= n)
            break;
        record.fields.append({optional[k], record.parts[pos]});
    }
    return record;
}

Outcome append_record_line(const VehicleRecord &record, QString &out)
{
    const QStringList &parts = record.parts;
    const qsizetype n = parts.size();
    const auto misplaced = [&](const QString &key, qsizetype pos) {
        return Outcome::failure(
            QStringLiteral("vehicle %1: %2 belongs at value %3 of its line, which has %4 values")
                .arg(record.id, key)
                .arg(pos + 1)
                .arg(n));
    };
    // The text of each position: the member written there last, or the token as read.
    // Pointers instead of a copy of the token list, and one copy into the output at the
    // end: copying and joining a list of texts per line was most of the writer's time.
    QVarLengthArray<const QString *, 48> line(n);
    for (qsizetype i = 0; i < n; ++i)
        line[i] = &parts[i];

    // Each member's text, found in one pass over the record's members (the first of a
    // key, as VehicleRecord::value finds it). A record from the reader holds its members
    // in read order with keys that share the constants' text, so the member at index i
    // is checked against the i-th read-order key by pointer first; a lookup per member,
    // each scanning the record, was the larger part of the writer's time.
    const auto &required = write_order();
    const QList<QString> &optional = field_keys::optional_block();
    constexpr std::size_t member_count = 27;
    struct Members {
        std::array<const QString *, member_count> write_keys;  // write order
        std::array<const QString *, member_count> read_keys;   // read order
        std::array<std::size_t, member_count> write_index;     // of each read-order key
    };
    static const Members members = [&] {
        Members m{};
        for (std::size_t k = 0; k < member_count; ++k) {
            m.write_keys[k] = k < required.size() ? required[k].key : &optional[qsizetype(k - required.size())];
            m.read_keys[k] = k < read_order().size() ? read_order()[k].key
                                                     : &optional[qsizetype(k - read_order().size())];
        }
        for (std::size_t r = 0; r < member_count; ++r) {
            for (std::size_t w = 0; w < member_count; ++w) {
                if (*m.read_keys[r] == *m.write_keys[w])
                    m.write_index[r] = w;
            }
        }
        return m;
    }();
    const auto same_text = [](const QString &a, const QString &b) {
        return a.size() == b.size() && a.constData() == b.constData();
    };
    std::array<const QString *, member_count> text_of{};
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const auto &[key, value] = record.fields[i];
        std::size_t k = member_count;
        if (std::size_t(i) < member_count && same_text(key, *members.read_keys[std::size_t(i)])) {
            k = members.write_index[std::size_t(i)];
        } else {
            k = 0;
            while (k < member_count && key != *members.write_keys[k])
                ++k;
        }
        if (k < member_count && !text_of[k])
            text_of[k] = &value;
    }

    for (std::size_t r = 0; r < required.size(); ++r) {
        const Slot &slot = required[r];
        const QString *text = text_of[r];
        if (!text)
            return Outcome::failure(
                QStringLiteral("vehicle %1 has no value for %2").arg(record.id, *slot.key));
        const qsizetype pos = slot.from_anchor ? qsizetype(record.anchor) + slot.offset
                                               : qsizetype(slot.offset);
        if (pos < 0 || pos >= n)
            return misplaced(*slot.key, pos);
        line[pos] = text;
    }
    // The block ends at the first member the record lacks, even when later ones exist.
    for (qsizetype k = 0; k < optional.size(); ++k) {
        const QString *text = text_of[required.size() + std::size_t(k)];
        if (!text)
            break;
        const qsizetype pos = qsizetype(record.anchor) + first_optional_offset + k;
        if (pos < 0 || pos >= n)
            return misplaced(optional[k], pos);
        line[pos] = text;
    }
    qsizetype size = n > 0 ? n - 1 : 0;
    for (const QString *token : line)
        size += token->size();
    const qsizetype start = out.size();
    out.resize(start + size);
    QChar *to = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0)
            *to++ = QChar(u'\t');
        to = std::copy_n(line[i]->constData(), line[i]->size(), to);
    }
    return Outcome::ok();
}

// The first character Latin-1 cannot hold: its index in text, or -1.
qsizetype find_non_latin1(const QString &text)
{
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (data[i].unicode() > 0xFF)
            return i;
    }
    return -1;
}

} // namespace

HandlingDocument HandlingParser::parse_file(const QString &path, ReadReport *report)
{
    ReadReport local;
    ReadReport &result = report ? *report : local;
    result = ReadReport{};
    HandlingDocument document;

    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        result.status = ReadReport::Status::Missing;
        return document;
    }
    const auto unreadable = [&](const QString &description) {
        print_error(description);
        result.status = ReadReport::Status::Unreadable;
        result.error = description;
        return HandlingDocument{};
    };
    if (info.isDir())
        return unreadable(QStringLiteral("Cannot read %1: it is a folder").arg(shown(path)));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(
            QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable(
            QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString()));
    file.close();

    // Latin-1 maps every byte to the character of the same code; no byte-order mark is
    // looked for. Lines are split here rather than by QIODevice::Text, which keeps a lone CR.
    QString text = QString::fromLatin1(bytes);
    bytes = QByteArray();
    document.raw_lines = split_lines(text);
    text = QString();

    bool stopped = false;
    const QStringList &lines = document.raw_lines;
    for (qsizetype index = 0; index < lines.size() && !stopped; ++index) {
        const QStringView stripped = strip(lines[index]);
        if (!is_record_candidate(stripped))
            continue;
        const QList<QStringView> tokens = split_tokens(stripped);
        const qsizetype n = tokens.size();
        if (n < min_vehicle_tokens)
            continue;
        const int anchor = find_anchor(tokens);
        if (anchor < 0)
            continue;
        if (anchor + last_required_offset >= n) {
            // The file is not laid out as a handling file should be from here on: no
            // record is made from this line or any later one, but every line is still
            // kept, so that writing the document back loses nothing.
            const QString description =
                QStringLiteral("line %1: the vehicle line has %2 values and ends before its "
                               "steering lock (value %3); no vehicles are read from here on")
                    .arg(index + 1)
                    .arg(n)
                    .arg(anchor + last_required_offset + 1);
            print_error(description);
            result.error = description;
            result.stopped_at_line = int(index);
            stopped = true;
            continue;
        }
        document.cars.insert(make_record(tokens, anchor));
    }
    return document;
}

Outcome HandlingParser::build_text(const HandlingDocument &document, QString *text)
{
    QString out;
    qsizetype estimate = 0;
    for (const QString &entry : document.raw_lines)
        estimate += entry.size();
    out.reserve(estimate + estimate / 8);
    bool first = true;
    for (const QString &entry : document.raw_lines) {
        if (!first)
            out += u'\n';
        first = false;
        const QStringView stripped = strip(entry);
        if (is_record_candidate(stripped)) {
            const QString id = upper_case(first_token(stripped));
            if (const VehicleRecord *record = document.cars.find(id)) {
                const Outcome made = append_record_line(*record, out);
                if (!made)
                    return made;
                continue;
            }
        }
        out += strip_trailing(entry);
    }
    if (text)
        *text = std::move(out);
    return Outcome::ok();
}

Outcome HandlingParser::save_file(const QString &path, const HandlingDocument &document)
{
    QString text;
    const Outcome built = build_text(document, &text);
    if (!built)
        return built;

    // toLatin1 would quietly write "?" for these, so they are refused first.
    const qsizetype bad = find_non_latin1(text);
    if (bad >= 0) {
        char32_t code = text[bad].unicode();
        if (text[bad].isHighSurrogate() && bad + 1 < text.size() && text[bad + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(text[bad], text[bad + 1]);
        const qsizetype line = text.first(bad).count(u'\n') + 1;
        const QString hex = QStringLiteral("%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper();
        return Outcome::failure(
            QStringLiteral("line %1 holds the character U+%2, which a Latin-1 handling file "
                           "cannot hold")
                .arg(line)
                .arg(hex));
    }
    QByteArray bytes = text.toLatin1();
    text = QString();
    return file_write::replace_contents(path, file_write::with_platform_newlines(std::move(bytes)));
}
