#include "file_backup.h"

#include "file_platform.h"
#include "file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <memory>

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
    const auto cannot_write = [&](const QString &reason) {
        return Outcome::failure(file_write::cannot_write(target, reason));
    };
    // A link at the backup's name is replaced itself, never written through: whoever
    // planted it cannot have the handling file copied over the file it names.
    const bool link = file_platform::is_symlink(target);
    if (!link && target_info.isDir())
        return cannot_write(QStringLiteral("it is a folder"));

    // Taken before reading, so that the read itself cannot move the access time.
    const file_platform::Times times = file_platform::times_of(source);
    const QFile::Permissions permissions = file_write::own_mode_bits(source_info.permissions());

    // The old backup is replaced by renaming, which a writable folder allows whatever the
    // backup allows: opening it for writing first (without emptying it) makes a
    // read-only backup refuse, as it refuses any writer.
    if (!link && target_info.exists()) {
        QFile probe(target);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return cannot_write(probe.errorString());
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Outcome::failure(
            QStringLiteral("Cannot read %1: %2").arg(shown(source), in.errorString()));
    // The copy is made beside the backup's name (the link's folder, for a link) and takes
    // the name only when complete, with its times and mode, and on the disk: until then
    // the previous backup stays whole.
    const QFileInfo name(target);
    // QTemporaryFile keeps its handle until destroyed, and Windows renames no file that is
    // open: it only makes the name, which is taken away unless it becomes the backup.
    auto made = std::make_unique<QTemporaryFile>(
        QFileInfo(name.dir(), QStringLiteral(".%1.XXXXXX").arg(name.fileName())).filePath());
    if (!made->open())
        return cannot_write(made->errorString());
    const QString made_name = made->fileName();
    made->setAutoRemove(false);
    made.reset();
    auto remove_made = qScopeGuard([&made_name] { QFile::remove(made_name); });
    // Unbuffered, so that every failure shows at the write with its reason.
    QFile out(made_name);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::ExistingOnly))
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
    if (!out.setPermissions(permissions))
        return Outcome::failure(QStringLiteral("Cannot set the permissions of %1: %2")
                                    .arg(shown(target), out.errorString()));
    // The backup holds the user's file: it is theirs as the file is, where the system lets
    // it be (an ordinary user cannot give a file away; the mode still guards it).
    (void)file_platform::keep_owner_and_attributes(source, out);
    // Set on the new file itself, after its last byte, so no later write moves them.
    if (const QString why = file_platform::set_times(out, times); !why.isEmpty())
        return Outcome::failure(
            QStringLiteral("Cannot set the times of %1: %2").arg(shown(target), why));
    if (const QString why = file_platform::sync(out); !why.isEmpty())
        return cannot_write(why);
    // Renaming replaces whatever has the name, a link included, and never writes into it.
    out.close();
    if (out.error() != QFileDevice::NoError)
        return cannot_write(out.errorString());
    if (const QString why = file_platform::rename_over(out.fileName(), target); !why.isEmpty())
        return cannot_write(why);
    remove_made.dismiss();
    return Outcome::ok();
}

} // namespace file_backup
