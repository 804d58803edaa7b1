#include "save_sequence.h"

#include "file_backup.h"
#include "file_platform.h"
#include "file_write.h"
#include "handling_parser.h"
#include "handling_text.h"

#include <QDir>
#include <QSet>
#include <QVarLengthArray>

#include <array>
#include <optional>

namespace save_sequence {
namespace {

using handling_text::is_blank;

constexpr std::size_t known_count = 27;
using MemberIndex = std::array<qint32, known_count>;

// Where each of the 27 known members is among the record's members (-1: absent), in one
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
// a record's line: the 17 required ones and the optional block up to the first member
// the record lacks.
QVarLengthArray<int, known_count> written_members(const MemberIndex &members)
{
    QVarLengthArray<int, known_count> known;
    const int required = int(known_count - std::size_t(field_keys::optional_block().size()));
    for (int i = 0; i < int(known_count); ++i) {
        if (members[std::size_t(i)] < 0) {
            if (i < required)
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
    for (const int index : written_members(members)) {
        const QStringView value = record.field_text(members[std::size_t(index)]);
        const QString &key = order[index];
        if (value.isEmpty())
            return Suspect{key, QString(), QStringLiteral("it is empty, which takes a token out of the line")};
        for (const QChar c : value) {
            if (is_blank(c.unicode()))
                return Suspect{key, value.toString(), QStringLiteral("a blank in it splits it into two tokens")};
        }
    }
    const auto drive = record.value(field_keys::driveType);
    if (drive && *drive != u"F" && *drive != u"R" && *drive != u"4")
        return Suspect{field_keys::driveType, drive->toString(),
                       QStringLiteral("it is none of F, R and 4, by which the line is read")};
    const auto engine = record.value(field_keys::engineType);
    if (engine && *engine != u"P" && *engine != u"D" && *engine != u"E")
        return Suspect{field_keys::engineType, engine->toString(),
                       QStringLiteral("it is none of P, D and E, by which the line is read")};
    return std::nullopt;
}

Outcome would_not_read_back(const QString &id, const QString &key, QStringView value, const QString &reason)
{
    return Outcome::failure(QStringLiteral("vehicle %1: %2 %3 would not read back (%4), so nothing was written")
                                .arg(id, key, quoted(value), reason));
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Which records of cars get a line: those named by a line that could be a vehicle line.
QList<bool> records_with_lines(const HandlingDocument &document)
{
    QList<bool> written(document.cars.size(), false);
    if (document.cars.isEmpty())
        return written;
    QString id;
    for (const QString &entry : document.raw_lines) {
        const QStringView stripped = handling_text::strip(entry);
        if (stripped.isEmpty() || handling_text::is_comment_char(stripped[0]))
            continue;
        qsizetype end = 0;
        while (end < stripped.size() && !is_blank(stripped[end].unicode()))
            ++end;
        handling_text::upper_case_into(stripped.first(end), id);
        if (const VehicleRecord *record = document.cars.find(id))
            written[record - &document.cars.at(0)] = true;
    }
    return written;
}

} // namespace

Outcome check_reads_back(const HandlingDocument &document, const QByteArray &latin1, const QList<bool> *written)
{
    const QList<bool> worked_out = written ? QList<bool>() : records_with_lines(document);
    const QList<bool> &has_line = written ? *written : worked_out;

    const HandlingDocument again = HandlingParser::read_bytes(latin1).document;
    const VehicleMap &back_cars = again.cars;
    const QList<QString> &order = field_keys::in_read_order();
    qsizetype with_lines = 0;
    qsizetype next = 0;  // the records read back are nearly always in the same order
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
        const auto refused = [&](const QString &key, QStringView value, const QString &reason) {
            if (const std::optional<Suspect> suspect = suspect_value(record))
                return would_not_read_back(record.id, suspect->key, suspect->value, suspect->reason);
            return would_not_read_back(record.id, key, value, reason);
        };
        if (!back) {
            if (const std::optional<Suspect> suspect = suspect_value(record))
                return would_not_read_back(record.id, suspect->key, suspect->value, suspect->reason);
            return Outcome::failure(QStringLiteral("vehicle %1 would not read back from the saved text as that "
                                                   "vehicle, so nothing was written")
                                        .arg(record.id));
        }
        const MemberIndex members = members_of(record);
        const MemberIndex back_members = members_of(*back);
        for (const int index : written_members(members)) {
            const QStringView value = record.field_text(members[std::size_t(index)]);
            const qint32 read = back_members[std::size_t(index)];
            if (read >= 0 && back->field_text(read) == value)
                continue;
            return refused(order[index], value,
                           QStringLiteral("the saved text gives %1")
                               .arg(read >= 0 ? quoted(back->field_text(read)) : QStringLiteral("no value")));
        }
    }
    // Every record with a line was read back under its own identifier; any more
    // vehicles are new ones that the text would make.
    if (back_cars.size() != with_lines) {
        for (const VehicleRecord &back : back_cars) {
            const VehicleRecord *own = document.cars.find(back.id);
            if (!own || !has_line[own - &document.cars.at(0)])
                return Outcome::failure(
                    QStringLiteral("the saved text would read as a vehicle %1 that is not among the vehicles "
                                   "being saved, so nothing was written")
                        .arg(back.id));
        }
    }
    return Outcome::ok();
}

QString SaveResult::description() const
{
    switch (stage) {
    case Stage::Done:
        return QString();
    case Stage::Check:
        return error;
    case Stage::Backup:
        return error + QStringLiteral("; the backup could not be made, so the file was not written");
    case Stage::Write:
        if (backup.isEmpty())
            return error;
        return error + QStringLiteral("; the backup %1 holds the file as it was").arg(shown(backup));
    }
    return error;
}

SaveResult save_with_backup(const QString &path, const HandlingDocument &document)
{
    SaveResult result;
    const auto failed = [&](SaveResult::Stage stage, const QString &error) {
        result.stage = stage;
        result.error = error;
        return result;
    };

    QByteArray bytes;
    if (const Outcome made = HandlingParser::file_bytes(document, &bytes); !made)
        return failed(SaveResult::Stage::Check, made.error());

    // The backup always holds the file as it was before this Save. A target removed since
    // it was read has nothing to back up; a fifo or device is not read for one (that
    // would take its bytes from their reader).
    if (file_platform::facts(path).kind == file_platform::Kind::Regular) {
        const QString backup = file_backup::backup_path(path);
        if (const Outcome copied = file_backup::copy_with_metadata(path, backup); !copied)
            return failed(SaveResult::Stage::Backup, copied.error());
        result.backup = backup;
    }

    file_write::InPlace in_place;
    in_place.when_linked = in_place.when_no_new_file = !result.backup.isEmpty();
    const Outcome written =
        file_write::replace_contents(path, file_write::with_platform_newlines(std::move(bytes)), in_place);
    if (!written)
        return failed(SaveResult::Stage::Write, written.error());
    return result;
}

} // namespace save_sequence
