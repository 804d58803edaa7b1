#include "file_backup.h"

#include "file_platform.h"
#include "file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace file_backup {

namespace {

const QString backup_suffix = QStringLiteral(".cfg.bak");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString backup_path(const QString &target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString backup_name =
        (dot > 0 && dot < name.size() - 1) ? name.left(dot) + backup_suffix : name + backup_suffix;
    // Keep the folder part exactly as the caller wrote it.
    if (target.endsWith(name))
        return target.left(target.size() - name.size()) + backup_name;
    return QFileInfo(info.dir(), backup_name).filePath();
}

Outcome copy_with_metadata(const QString &source, const QString &target)
{
    const QFileInfo source_info(source);
    if (!source_info.exists())
        return Outcome::failure(QStringLiteral("%1 does not exist").arg(shown(source)));
    if (source_info.isDir())
        return Outcome::failure(QStringLiteral("%1 is a folder").arg(shown(source)));
    const QFileInfo target_info(target);
    // A backup name that leads to the file itself (a link) would replace the file.
    if (target_info.exists() && source_info.canonicalFilePath() == target_info.canonicalFilePath())
        return Outcome::failure(
            QStringLiteral("%1 and %2 are the same file").arg(shown(source), shown(target)));
    const auto cannot_write = [&](const QString &reason) {
        return Outcome::failure(file_write::cannot_write(target, reason));
    };
    if (target_info.isDir())
        return cannot_write(QStringLiteral("it is a folder"));

    // Taken before reading, so that the read itself cannot move the access time.
    const file_platform::Times times = file_platform::times_of(source);
    const QFile::Permissions permissions = file_write::own_mode_bits(source_info.permissions());

    // The old backup is replaced by renaming, which a writable folder allows whatever the
    // backup allows: opening it for writing first (without emptying it) makes a
    // read-only backup refuse, as it refuses any writer.
    if (target_info.exists()) {
        QFile probe(target);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return cannot_write(probe.errorString());
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Outcome::failure(
            QStringLiteral("Cannot read %1: %2").arg(shown(source), in.errorString()));
    // The copy is made beside the backup and takes its name only when complete, with its
    // times and mode, and on the disk: until then the previous backup stays whole.
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cannot_write(out.errorString());

    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            return Outcome::failure(
                QStringLiteral("Cannot read %1: %2").arg(shown(source), in.errorString()));
        if (got == 0)
            break;
        for (qint64 done = 0; done < got;) {
            // A short write (the disk filling up) carries no reason; the next one says it.
            const qint64 put = out.write(buffer + done, got - done);
            if (put <= 0)
                return cannot_write(out.errorString());
            done += put;
        }
    }
    // Set on the new file itself, after its last byte, so no later write moves them.
    if (const QString why = file_platform::set_times(out, times); !why.isEmpty())
        return Outcome::failure(
            QStringLiteral("Cannot set the times of %1: %2").arg(shown(target), why));
    if (!out.setPermissions(permissions))
        return Outcome::failure(QStringLiteral("Cannot set the permissions of %1: %2")
                                    .arg(shown(target), out.errorString()));
    if (!out.commit())
        return cannot_write(out.errorString());
    return Outcome::ok();
}

} // namespace file_backup
