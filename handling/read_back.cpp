#include "read_back.h"

#include "handling_reader.h"
#include "handling_text.h"
#include "line_layout.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <type_traits>
#include <optional>
#include <vector>

namespace read_back {
namespace {

using handling_text::is_blank;

constexpr std::size_t known_count = std::size_t(line_layout::MEMBER_COUNT);
using MemberIndex = std::array<qint32, known_count>;

// Where each of the known members is among the record's members (-1: absent), in one
// pass over them: the check visits every record of files of 100,000 vehicles.
MemberIndex members_of(const VehicleRecord &record)
{
    MemberIndex index;
    index.fill(-1);
    for (qsizetype i = 0; i < record.field_count(); ++i) {
        const int known = record.field_known_index(i);
        if (known >= 0)
            index[std::size_t(known)] = qint32(i);
    }
    return index;
}

// The known members (as indices of field_keys::in_read_order) that the writer puts into
// a record's line: the required ones and the optional block up to the first member
// the record lacks.
QVarLengthArray<int, known_count> written_members(const MemberIndex &members)
{
    QVarLengthArray<int, known_count> known;
    for (int i = 0; i < int(known_count); ++i) {
        if (members[std::size_t(i)] < 0) {
            if (line_layout::MEMBERS[std::size_t(i)].required)
                continue;
            break;
        }
        known.append(i);
    }
    return known;
}

QString quoted(QStringView text)
{
    return QLatin1Char('"') + text.toString() + QLatin1Char('"');
}

struct Suspect {
    QString key;
    QString value;
    QString reason;
};

// A value of the record that keeps its line from reading back as written, when one of
// the values alone shows it.
std::optional<Suspect> suspect_value(const VehicleRecord &record)
{
    const QList<QString> &order = field_keys::in_read_order();
    const MemberIndex members = members_of(record);
    QString scratch;
    for (const int index : written_members(members)) {
        const QStringView value =
            handling_text::utf16_of(record.field_text(members[std::size_t(index)]), scratch);
        const QString &key = order[index];
        if (value.isEmpty())
            return Suspect{key, QString(),
                           QStringLiteral("it is empty, which takes a token out of the line")};
        for (const QChar c : value) {
            if (is_blank(c.unicode()))
                return Suspect{key, value.toString(),
                               QStringLiteral("a blank in it splits it into two tokens")};
        }
    }
    const auto drive = record.value(field_keys::driveType);
    if (drive && !line_layout::is_one_of(*drive, line_layout::DRIVE_TYPES))
        return Suspect{field_keys::driveType, drive->toString(),
                       QStringLiteral("it is none of F, R and 4, by which the line is read")};
    const auto engine = record.value(field_keys::engineType);
    if (engine && !line_layout::is_one_of(*engine, line_layout::ENGINE_TYPES))
        return Suspect{field_keys::engineType, engine->toString(),
                       QStringLiteral("it is none of P, D and E, by which the line is read")};
    return std::nullopt;
}

Outcome would_not_read_back(const QString &id, const QString &key, QAnyStringView value,
                            const QString &reason)
{
    return Outcome::failure(
        QStringLiteral("vehicle %1: %2 %3 would not read back (%4), so nothing was written")
            .arg(id, key, quoted(value.toString()), reason));
}

// Whether back, the record read back under record's identifier (null: none was), holds
// every value that the writer put into record's line.
Outcome compare_read_back(const VehicleRecord &record, const VehicleRecord *back)
{
    if (!back) {
        if (const std::optional<Suspect> suspect = suspect_value(record))
            return would_not_read_back(record.id, suspect->key, suspect->value, suspect->reason);
        return Outcome::failure(
            QStringLiteral("vehicle %1 would not read back from the saved text as that "
                           "vehicle, so nothing was written")
                .arg(record.id));
    }
    const QList<QString> &order = field_keys::in_read_order();
    const MemberIndex members = members_of(record);
    const MemberIndex back_members = members_of(*back);
    for (const int index : written_members(members)) {
        const QAnyStringView value = record.field_text(members[std::size_t(index)]);
        const qint32 read = back_members[std::size_t(index)];
        if (read >= 0 && handling_text::same_text(back->field_text(read), value))
            continue;
        if (const std::optional<Suspect> suspect = suspect_value(record))
            return would_not_read_back(record.id, suspect->key, suspect->value, suspect->reason);
        return would_not_read_back(
            record.id, order[index], value,
            QStringLiteral("the saved text gives %1")
                .arg(read >= 0 ? quoted(back->field_text(read).toString())
                               : QStringLiteral("no value")));
    }
    return Outcome::ok();
}

Outcome would_read_as_other_vehicle(const QString &id)
{
    return Outcome::failure(
        QStringLiteral("the saved text would read as a vehicle %1 that is not among the "
                       "vehicles being saved, so nothing was written")
            .arg(id));
}

// Whether line, the writer's line for record in the text being checked, reads back as
// record without the reader being asked: the line is the writer's tokens for record (its
// own tokens with each member written over the token at its place) joined by tabs, and
// the reader, given that line, makes of it a record under record's identifier with every
// member at the token that holds record's value. A record edited everywhere (a batch edit
// of every vehicle) is checked so without a reader's record being made for each line.
//
// That holds when the line's bytes are those tokens with one tab between each two, no
// token empty and none holding a blank (a line break is a blank too), so that splitting
// the line gives the same tokens; the first starts no comment; the drive-type pair the
// reader looks for first is at record's anchor, with the steering lock on the line; and
// each member's value is the token at its place (where two members share a token, the
// one written later must not have replaced the other's value). Anything else is read
// again. id is reused from call to call.
bool reads_back_by_construction(const VehicleRecord &record, const char *line, qsizetype line_size,
                                QString &id)
{
    const qsizetype n = record.part_count();
    const int anchor = record.anchor;
    if (n < line_layout::MIN_TOKENS || anchor < line_layout::FIRST_ANCHOR ||
        anchor > line_layout::LAST_ANCHOR || anchor + line_layout::LAST_REQUIRED_OFFSET >= n)
        return false;
    const MemberIndex members = members_of(record);
    const auto written = written_members(members);
    QVarLengthArray<QAnyStringView, 48> tokens(n);
    for (qsizetype i = 0; i < n; ++i)
        tokens[i] = record.part(i);
    // As the writer puts them: in line order, the later of two on one token winning.
    bool edited = false;
    for (const int known : line_layout::LINE_ORDER) {
        const qint32 member = members[std::size_t(known)];
        if (member < 0) {
            if (line_layout::MEMBERS[std::size_t(known)].required)
                return false;
            break;
        }
        const qsizetype pos = line_layout::position_of(known, anchor);
        if (pos < 0 || pos >= n)
            return false;
        const QAnyStringView value = record.field_text(member);
        if (value.data() != tokens[pos].data() && !handling_text::same_text(value, tokens[pos])) {
            tokens[pos] = value;
            edited = true;
        }
    }
    if (edited) {
        for (const int known : written) {
            const QAnyStringView value = record.field_text(members[std::size_t(known)]);
            if (!handling_text::same_text(tokens[line_layout::position_of(known, anchor)], value))
                return false;
        }
    }
    // The line's bytes, token by token: a character of the token is the byte of its code,
    // and no blank.
    qsizetype at = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QAnyStringView token = tokens[i];
        if (i > 0) {
            if (at >= line_size || line[at] != '\t')
                return false;
            ++at;
        }
        if (token.isEmpty() || line_size - at < token.size())
            return false;
        QString wide;
        const QStringView units = token.visit([&](auto view) -> QStringView {
            if constexpr (std::is_same_v<decltype(view), QLatin1StringView>)
                return QStringView();
            else if constexpr (std::is_same_v<decltype(view), QStringView>)
                return view;
            else
                return wide = view.toString();
        });
        bool same = true;
        if (units.isNull()) { // Latin-1: byte for byte
            const char *bytes = static_cast<const char *>(token.data());
            for (qsizetype k = 0; k < token.size(); ++k) {
                const char16_t c = char16_t(static_cast<unsigned char>(bytes[k]));
                same &= bytes[k] == line[at + k] && !handling_text::is_blank(c);
            }
        } else {
            for (qsizetype k = 0; k < units.size(); ++k) {
                const char16_t c = units[k].unicode();
                same &= c == char16_t(static_cast<unsigned char>(line[at + k])) &&
                        !handling_text::is_blank(c);
            }
        }
        if (!same)
            return false;
        at += token.size();
    }
    if (at != line_size)
        return false;
    if (handling_text::is_comment_char(tokens[0].front()) ||
        line_layout::find_anchor_in(n, [&tokens](qsizetype i) { return tokens[i]; }) != anchor)
        return false;
    QString scratch;
    handling_text::identifier_into(handling_text::utf16_of(tokens[0], scratch), id);
    return id == record.id;
}

// Whether the reader takes nothing from these bytes of a line: all blank, or a comment.
bool reads_as_nothing(const char *bytes, qsizetype size)
{
    qsizetype i = 0;
    while (i < size && is_blank(char16_t(static_cast<unsigned char>(bytes[i]))))
        ++i;
    return i == size || handling_text::is_comment_char(QChar(static_cast<unsigned char>(bytes[i])));
}

// The check line by line, with the text's lines beside the document's: the line of a
// record that reads back by construction is not read again; every other line is read on
// its own, as the reader reads each line only from its own tokens and from whether
// reading stopped before it. Nothing when the text's lines are not the document's lines
// one for one (a value holding a line break) or too many lines need reading: the whole
// text is read then. written is the writer's word on which records got a line, or null.
std::optional<Outcome> check_line_by_line(const HandlingDocument &document,
                                          const QByteArray &latin1, const QList<bool> *written,
                                          const QList<WrittenText::Line> *notes,
                                          const QList<qint32> *record_of)
{
    const VehicleMap &cars = document.cars;
    const char *const text = latin1.constData();
    const qsizetype size = latin1.size();
    if (notes && notes->size() != document.raw_lines.size())
        notes = nullptr;
    if (!notes && (!record_of || record_of->size() != document.raw_lines.size()))
        return std::nullopt;
    // A carriage return ends a line for the reader too. With the writer's notes only the
    // lines not as read are looked at: a line as read is tokens and tabs.
    if (document.raw_lines.isEmpty() || (!notes && std::memchr(text, '\r', std::size_t(size))))
        return std::nullopt;
    const qsizetype read_at_most = cars.size() / 4 + 64;

    // Per record: whether it has a line; what it reads back as (itself, another record,
    // or nothing) and from which line, as a later line of an identifier replaces what an
    // earlier one read; whether its line reads back by construction. In one block: the
    // check visits every record of files of 100,000 vehicles.
    struct Seen {
        const VehicleRecord *back = nullptr;
        qsizetype line = -1;
        bool has_line = false;
        qint8 by_construction = -1; // -1: not yet known
    };
    std::vector<Seen> seen(std::size_t(cars.size()));
    struct ReadAgain {
        qsizetype line;
        VehicleRecord record;
    };
    std::deque<ReadAgain> read; // the records of the lines read again
    QString scratch;
    bool stopped = false;
    qsizetype at = 0;
    bool more = true; // whether the text has a line at at
    for (qsizetype k = 0; k < cars.size() && k < 4; ++k)
        cars.prefetch(k);
    for (qsizetype k = 0; k < document.raw_lines.size(); ++k) {
        if (!more)
            return std::nullopt;
        if (notes && (*notes)[k].as_read) {
            // The writer copied the record's own tokens as read: the line reads back as
            // that record by construction, like a line that passes
            // reads_back_by_construction.
            const WrittenText::Line &note = (*notes)[k];
            if (note.end > size || note.record < 0 || note.record >= cars.size())
                return std::nullopt;
            Seen &own = seen[std::size_t(note.record)];
            own.has_line = true;
            if (!stopped) {
                own.back = &cars.at(note.record);
                own.line = k;
            }
            more = note.end < size;
            at = more ? note.end + 1 : size;
            continue;
        }
        const char *lf =
            static_cast<const char *>(std::memchr(text + at, '\n', std::size_t(size - at)));
        const char *const line = text + at;
        const qsizetype line_size = (lf ? lf - text : size) - at;
        if (notes &&
            ((*notes)[k].end != at + line_size || std::memchr(line, '\r', std::size_t(line_size))))
            return std::nullopt;
        more = lf != nullptr;
        at = more ? lf - text + 1 : size;

        // The record the writer made this line from: as it says, or as it works it out.
        const qint32 made_from = notes ? (*notes)[k].record : (*record_of)[k];
        if (made_from >= cars.size())
            return std::nullopt;
        const VehicleRecord *record = made_from >= 0 ? &cars.at(made_from) : nullptr;
        if (record && !notes)
            cars.prefetch(made_from + 4);
        Seen *own = record ? &seen[std::size_t(made_from)] : nullptr;
        if (own)
            own->has_line = true;
        if (stopped)
            continue;
        if (own) {
            if (own->by_construction < 0)
                own->by_construction =
                    reads_back_by_construction(*record, line, line_size, scratch) ? 1 : 0;
            if (own->by_construction == 1) {
                own->back = record;
                own->line = k;
                continue;
            }
        }
        if (reads_as_nothing(line, line_size))
            continue;
        if (qsizetype(read.size()) >= read_at_most)
            return std::nullopt;
        ReadResult one = handling_reader::read_bytes(QByteArray::fromRawData(line, line_size));
        if (one.report.stopped_at_line == 0) {
            stopped = true;
            continue;
        }
        if (!one.document.cars.isEmpty())
            read.push_back(ReadAgain{k, one.document.cars.at(0)});
    }
    if (more)
        return std::nullopt;
    if (written) {
        if (written->size() != cars.size())
            return std::nullopt;
        for (qsizetype i = 0; i < cars.size(); ++i) {
            if ((*written)[i] != seen[std::size_t(i)].has_line)
                return std::nullopt;
        }
    }

    // The lines read again, now that every record's line is known.
    QString first_other; // the first identifier read back that no record with a line has
    for (const ReadAgain &again : read) {
        const qsizetype found = cars.index_of(again.record.id);
        Seen *own = found >= 0 ? &seen[std::size_t(found)] : nullptr;
        if (own && own->has_line) {
            if (again.line > own->line) {
                own->back = &again.record;
                own->line = again.line;
            }
        } else if (first_other.isNull()) {
            first_other = again.record.id;
        }
    }
    for (qsizetype i = 0; i < cars.size(); ++i) {
        const Seen &own = seen[std::size_t(i)];
        if (!own.has_line || own.back == &cars.at(i))
            continue;
        if (const Outcome same = compare_read_back(cars.at(i), own.back); !same)
            return same;
    }
    if (!first_other.isNull())
        return would_read_as_other_vehicle(first_other);
    return Outcome::ok();
}

// A record that a line names (its identifier is the line's first token, upper-cased) but
// that gets no line to be read back from: its only vehicle line comes after the line where
// reading stops, or no line of it is a vehicle line. Saving would lose it.
Outcome named_records_have_lines(const HandlingDocument &document, const QList<bool> &has_line)
{
    if (!has_line.contains(false))
        return Outcome::ok();
    const VehicleMap &cars = document.cars;
    QSet<QString> lineless;
    for (qsizetype i = 0; i < cars.size() && i < has_line.size(); ++i) {
        if (!has_line[i])
            lineless.insert(cars.at(i).id);
    }
    QSet<QString> named;
    QString id;
    QString line;
    for (const QByteArray &entry : document.raw_lines) {
        line = handling_text::decoded(entry);
        if (handling_text::line_identifier_into(line, id) && lineless.contains(id))
            named.insert(id);
    }
    for (qsizetype i = 0; i < cars.size() && i < has_line.size(); ++i) {
        if (!has_line[i] && named.contains(cars.at(i).id))
            return Outcome::failure(
                QStringLiteral("vehicle %1 would not read back from the saved text: no line of "
                               "it before the one where reading stops is a vehicle line, so "
                               "nothing was written")
                    .arg(cars.at(i).id));
    }
    return Outcome::ok();
}

// The check by reading the whole text again, has_line saying which records got a line.
Outcome check_whole_text(const HandlingDocument &document, const QByteArray &latin1,
                         const QList<bool> &has_line)
{
    const HandlingDocument again = handling_reader::read_bytes(latin1).document;
    const VehicleMap &back_cars = again.cars;
    qsizetype with_lines = 0;
    qsizetype next = 0; // the records read back are nearly always in the same order
    for (qsizetype i = 0; i < document.cars.size(); ++i) {
        if (!has_line[i])
            continue;
        ++with_lines;
        const VehicleRecord &record = document.cars.at(i);
        const VehicleRecord *back = nullptr;
        if (next < back_cars.size() && back_cars.at(next).id == record.id)
            back = &back_cars.at(next++);
        else
            back = back_cars.find(record.id);
        if (const Outcome same = compare_read_back(record, back); !same)
            return same;
    }
    // Every record with a line was read back under its own identifier; any more
    // vehicles are new ones that the text would make.
    if (back_cars.size() != with_lines) {
        for (const VehicleRecord &back : back_cars) {
            const qsizetype own = document.cars.index_of(back.id);
            if (own < 0 || !has_line[own])
                return would_read_as_other_vehicle(back.id);
        }
    }
    return Outcome::ok();
}

} // namespace

Outcome check_reads_back_plainly(const HandlingDocument &document, const QByteArray &latin1,
                                 const QList<bool> *written)
{
    const QList<bool> worked_out =
        written ? QList<bool>() : handling_writer::record_lines(document).written;
    const QList<bool> &has_line = written ? *written : worked_out;
    if (const Outcome kept = named_records_have_lines(document, has_line); !kept)
        return kept;
    return check_whole_text(document, latin1, has_line);
}

Outcome check_reads_back(const HandlingDocument &document, const QByteArray &latin1,
                         const QList<bool> *written)
{
    const RecordLines lines = handling_writer::record_lines(document);
    const QList<bool> &has_line = written ? *written : lines.written;
    if (const Outcome kept = named_records_have_lines(document, has_line); !kept)
        return kept;
    if (std::optional<Outcome> checked =
            check_line_by_line(document, latin1, &has_line, nullptr, &lines.record))
        return *std::move(checked);
    return check_whole_text(document, latin1, has_line);
}

Outcome check_reads_back(const HandlingDocument &document, const WrittenText &text)
{
    if (const Outcome kept = named_records_have_lines(document, text.written); !kept)
        return kept;
    if (std::optional<Outcome> checked =
            check_line_by_line(document, text.latin1, &text.written, &text.lines, nullptr))
        return *std::move(checked);
    return check_whole_text(document, text.latin1, text.written);
}

} // namespace read_back
