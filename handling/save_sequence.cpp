#include "save_sequence.h"

#include "file_backup.h"
#include "file_guard.h"
#include "file_platform.h"
#include "file_write.h"

#include <QDir>

#include <memory>
#include <thread>

namespace save_sequence {
namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

Outcome file_bytes(const HandlingDocument &document, QByteArray *bytes)
{
    WrittenText made;
    if (const Outcome built = handling_writer::write_text(document, &made); !built)
        return built;
    if (const Outcome same = read_back::check_reads_back(document, made); !same)
        return same;
    if (bytes)
        *bytes = std::move(made.latin1);
    return Outcome::ok();
}

Outcome save_file(const QString &path, const HandlingDocument &document)
{
    QByteArray bytes;
    if (const Outcome made = file_bytes(document, &bytes); !made)
        return made;
    return file_write::replace_contents(path, file_write::with_platform_newlines(std::move(bytes)));
}

QString SaveResult::description() const
{
    switch (stage) {
    case Stage::Done:
        return QString();
    case Stage::Check:
    case Stage::Changed:
    case Stage::Locked:
        return error;
    case Stage::Backup:
        return error +
               QStringLiteral("; the backup could not be made, so the file was not written");
    case Stage::Write:
        if (backup.isEmpty())
            return error;
        return error +
               QStringLiteral("; the backup %1 holds the file as it was").arg(shown(backup));
    }
    return error;
}

SaveResult save_with_backup(const QString &path, const HandlingDocument &document,
                            const SaveGuard &guard)
{
    QByteArray bytes;
    if (const Outcome made = file_bytes(document, &bytes); !made) {
        SaveResult result;
        result.stage = SaveResult::Stage::Check;
        result.error = made.error();
        return result;
    }
    return save_bytes(path, std::move(bytes), true, guard);
}

SaveResult save_bytes(const QString &path, QByteArray lf_bytes, bool backup, const SaveGuard &guard)
{
    SaveResult result;
    const auto failed = [&](SaveResult::Stage stage, const QString &error) {
        result.stage = stage;
        result.error = error;
        return result;
    };

    // One writer at a time from here to the last byte.
    std::unique_ptr<file_guard::WriteLock> lock;
    if (guard.take_lock) {
        QString busy;
        lock = file_guard::lock_for_writing(path, &busy);
        if (!lock)
            return failed(SaveResult::Stage::Locked, busy);
    }

    // Whatever another program wrote since the caller read the file would be lost.
    if (guard.expected && file_guard::fingerprint_of(path) != *guard.expected)
        return failed(
            SaveResult::Stage::Changed,
            QStringLiteral("%1 was changed by another program since it was read, so nothing "
                           "was written")
                .arg(shown(path)));

    // The backup always holds the file as it was before this Save. A target removed since
    // it was read has nothing to back up; a fifo or device is not read for one (that
    // would take its bytes from their reader).
    if (backup && file_platform::facts(path).kind == file_platform::Kind::Regular) {
        const QString backup_file = file_backup::backup_path(path);
        if (const Outcome copied = file_backup::copy_with_metadata(path, backup_file); !copied)
            return failed(SaveResult::Stage::Backup, copied.error());
        result.backup = backup_file;
    }

    // In place only with a complete backup to fall back on.
    file_write::InPlace in_place;
    in_place.when_linked = in_place.when_no_new_file = in_place.when_metadata_lost =
        !result.backup.isEmpty();
    const QByteArray text = file_write::with_platform_newlines(std::move(lf_bytes));
    // The hash of what is written is made while it is written.
    QByteArray hash;
    std::thread hasher([&] { hash = file_guard::hash_of(text); });
    const Outcome written = file_write::replace_contents(path, text, in_place);
    hasher.join();
    if (!written)
        return failed(SaveResult::Stage::Write, written.error());
    result.written = file_guard::fingerprint_with_hash(path, hash);
    return result;
}

} // namespace save_sequence
