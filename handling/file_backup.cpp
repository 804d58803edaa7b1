#include "file_backup.h"

#include "file_write.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    const QString backup_name = (dot > 0 && dot < name.size() - 1)
        ? name.left(dot) + backup_suffix
        : name + backup_suffix;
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
    // A backup name that leads to the file itself (a link) would empty the file when opened.
    if (target_info.exists()
        && source_info.canonicalFilePath() == target_info.canonicalFilePath())
        return Outcome::failure(QStringLiteral("%1 and %2 are the same file")
                                    .arg(shown(source), shown(target)));

    // Taken before reading, so that the read itself cannot move the access time.
    const QDateTime accessed = source_info.fileTime(QFileDevice::FileAccessTime);
    const QDateTime modified = source_info.fileTime(QFileDevice::FileModificationTime);
    const QFile::Permissions permissions = file_write::own_mode_bits(source_info.permissions());

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Outcome::failure(
            QStringLiteral("Cannot read %1: %2").arg(shown(source), in.errorString()));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Outcome::failure(
            QStringLiteral("Cannot write %1: %2").arg(shown(target), out.errorString()));

    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            return Outcome::failure(
                QStringLiteral("Cannot read %1: %2").arg(shown(source), in.errorString()));
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            return Outcome::failure(
                QStringLiteral("Cannot write %1: %2").arg(shown(target), out.errorString()));
    }
    // Flushed before the times are set, so that no later write moves them again.
    if (!out.flush())
        return Outcome::failure(
            QStringLiteral("Cannot write %1: %2").arg(shown(target), out.errorString()));
    if (!out.setFileTime(modified, QFileDevice::FileModificationTime)
        || !out.setFileTime(accessed, QFileDevice::FileAccessTime))
        return Outcome::failure(QStringLiteral("Cannot set the times of %1: %2")
                                    .arg(shown(target), out.errorString()));
    out.close();
    if (out.error() != QFileDevice::NoError)
        return Outcome::failure(
            QStringLiteral("Cannot write %1: %2").arg(shown(target), out.errorString()));
    // Last, because a read-only mode would keep the times from being set.
    if (!QFile::setPermissions(target, permissions))
        return Outcome::failure(
            QStringLiteral("Cannot set the permissions of %1").arg(shown(target)));
    return Outcome::ok();
}

} // namespace file_backup
