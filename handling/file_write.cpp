#include "file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace file_write {

namespace {

QString cannot_write(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QFile::Permissions own_mode_bits(QFile::Permissions permissions)
{
    constexpr QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return permissions & own;
}

QByteArray with_platform_newlines(QByteArray lf_text)
{
#ifdef Q_OS_WIN
    lf_text.replace("\n", "\r\n");
#endif
    return lf_text;
}

Outcome replace_contents(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return Outcome::failure(QStringLiteral("No file name given"));
    const QFileInfo info(path);
    if (info.isDir())
        return Outcome::failure(cannot_write(path, QStringLiteral("it is a folder")));

    const bool existed = info.exists();
    QFile::Permissions permissions;
    if (existed) {
        permissions = own_mode_bits(info.permissions());
        // The new content replaces the file by renaming, and a writable folder allows that
        // whatever the file itself allows. Opening the file for writing first (without
        // emptying it) makes a read-only or locked file refuse, as it refuses any writer.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return Outcome::failure(cannot_write(path, probe.errorString()));
        probe.close();
    }

    QSaveFile out(path);
    out.setDirectWriteFallback(true);
    // Unbuffered, so that every failure shows at the write with its reason: a buffered
    // QSaveFile can lose a failed flush and commit a cut-off file over the old one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Outcome::failure(cannot_write(path, out.errorString()));
    // A short write (the disk filling up) carries no reason; the next write reports it.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = out.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = out.errorString();
            out.cancelWriting();
            return Outcome::failure(cannot_write(path, reason));
        }
        done += written;
    }
    if (!out.commit())
        return Outcome::failure(cannot_write(path, out.errorString()));

    // The replacing file is a new one: make sure it has the mode the old one had.
    if (existed && own_mode_bits(QFileInfo(path).permissions()) != permissions)
        QFile::setPermissions(path, permissions);
    return Outcome::ok();
}

} // namespace file_write
