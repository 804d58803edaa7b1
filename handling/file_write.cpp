#include "file_write.h"

#include "file_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace file_write {

QString cannot_write(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QFile::Permissions own_mode_bits(QFile::Permissions permissions)
{
    constexpr QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return permissions & own;
}

QByteArray with_platform_newlines(QByteArray lf_text)
{
#ifdef Q_OS_WIN
    lf_text.replace("\n", "\r\n");
#endif
    return lf_text;
}

Writer::Writer(QString path, InPlace in_place) : path_(std::move(path)), in_place_(in_place) {}

Writer::~Writer()
{
    abandon();
}

Outcome Writer::fail(const QString &reason)
{
    abandon();
    return Outcome::failure(cannot_write(path_, reason));
}

Outcome Writer::open_in_place(qint64 size)
{
    file_ = std::make_unique<QFile>(path_);
    // Read and write, so that opening does not empty the file.
    if (!file_->open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return fail(file_->errorString());
    const QString no_room = file_platform::reserve(*file_, size);
    if (!no_room.isEmpty())
        return fail(no_room);
    mode_ = Mode::InPlace;
    return Outcome::ok();
}

Outcome Writer::open(qint64 size)
{
    abandon();
    written_ = 0;
    if (path_.isEmpty())
        return Outcome::failure(QStringLiteral("No file name given"));

    const file_platform::Facts facts = file_platform::facts(path_);
    switch (facts.kind) {
    case file_platform::Kind::Folder:
        return fail(QStringLiteral("it is a folder"));
    case file_platform::Kind::Other:
        // A fifo or a device is the reader's or the system's own: a file renamed over it
        // would take its place.
        file_ = std::make_unique<QFile>(path_);
        // No Append: a fifo has no end to seek to (and emptying does not apply to it).
        if (!file_->open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
            return fail(
                QStringLiteral("it is no regular file, and it cannot be opened for writing (%1)")
                    .arg(file_->errorString()));
        pipe_guard_ = std::make_unique<file_platform::BrokenPipeGuard>();
        mode_ = Mode::Direct;
        return Outcome::ok();
    case file_platform::Kind::Regular: {
        permissions_ = own_mode_bits(QFileInfo(path_).permissions());
        if (facts.links > 1 && in_place_.when_linked)
            return open_in_place(size);
        // The new content replaces the file by renaming, and a writable folder allows
        // that whatever the file itself allows. Opening the file for writing first
        // (without emptying it) makes a read-only or locked file refuse, as it refuses
        // any writer.
        QFile probe(path_);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return fail(probe.errorString());
        break;
    }
    case file_platform::Kind::Missing: {
        const QFileInfo info(path_);
        if (!info.dir().exists())
            return fail(QStringLiteral("the folder %1 does not exist")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
        break;
    }
    }

    replacement_ = std::make_unique<QSaveFile>(path_);
    replacement_->setDirectWriteFallback(false);
    // Unbuffered, so that every failure shows at the write with its reason: a buffered
    // QSaveFile can lose a failed flush and commit a cut-off file over the old one.
    if (!replacement_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = replacement_->errorString();
        replacement_.reset();
        if (facts.kind != file_platform::Kind::Regular)
            return fail(reason);
        if (in_place_.when_no_new_file)
            return open_in_place(size);
        return fail(
            QStringLiteral("no new file can be made beside it (%1), and the file is not written "
                           "over in place, where a failure would cut it; it was left as it was")
                .arg(reason));
    }
    // The replacing file is a new one: it takes the old file's mode, owner and attributes
    // before it takes its name. What it cannot take stays on the file written in place.
    if (facts.kind == file_platform::Kind::Regular) {
        replacement_->setPermissions(permissions_);
        const QString lost = file_platform::keep_owner_and_attributes(path_, *replacement_);
        if (!lost.isEmpty()) {
            abandon();
            if (in_place_.when_metadata_lost)
                return open_in_place(size);
            return fail(QStringLiteral("%1, and the file is not written over in place, where a "
                                       "failure would cut it; it was left as it was")
                            .arg(lost));
        }
    }
    mode_ = Mode::Replace;
    return Outcome::ok();
}

Outcome Writer::write(const char *data, qint64 size)
{
    QFileDevice *device =
        replacement_ ? static_cast<QFileDevice *>(replacement_.get()) : file_.get();
    if (mode_ == Mode::Closed || !device)
        return Outcome::failure(cannot_write(path_, QStringLiteral("the file is not open")));
    // A short write (the disk filling up) carries no reason; the next write reports it.
    qint64 done = 0;
    while (done < size) {
        const qint64 got = device->write(data + done, size - done);
        if (got <= 0)
            return fail(device->errorString());
        done += got;
    }
    written_ += size;
    return Outcome::ok();
}

Outcome Writer::write_text(const char *data, qint64 size)
{
#ifdef Q_OS_WIN
    return write(with_platform_newlines(QByteArray(data, size)));
#else
    return write(data, size);
#endif
}

Outcome Writer::commit()
{
    switch (mode_) {
    case Mode::Closed:
        return Outcome::failure(cannot_write(path_, QStringLiteral("the file is not open")));
    case Mode::Replace: {
        // QSaveFile flushes the new file to the disk before it renames it.
        // All bytes are in; what can fail now is the new file taking the name.
        const bool done = replacement_->commit();
        const QString reason = replacement_->errorString();
        replacement_.reset();
        mode_ = Mode::Closed;
        if (done)
            return Outcome::ok();
        return Outcome::failure(cannot_write(
            path_,
            QStringLiteral("the new file could not take its name (%1); the file was left as it was")
                .arg(reason)));
    }
    case Mode::InPlace: {
        if (!file_->resize(written_))
            return fail(file_->errorString());
        const QString unsynced = file_platform::sync(*file_);
        if (!unsynced.isEmpty())
            return fail(unsynced);
        break;
    }
    case Mode::Direct:
        break;
    }
    file_->close();
    const bool closed = file_->error() == QFileDevice::NoError;
    const QString reason = file_->errorString();
    file_.reset();
    pipe_guard_.reset();
    mode_ = Mode::Closed;
    return closed ? Outcome::ok() : Outcome::failure(cannot_write(path_, reason));
}

void Writer::abandon()
{
    if (replacement_)
        replacement_->cancelWriting();
    replacement_.reset(); // takes the unfinished new file away
    file_.reset();
    pipe_guard_.reset();
    mode_ = Mode::Closed;
}

Outcome replace_contents(const QString &path, const QByteArray &bytes, InPlace in_place)
{
    Writer writer(path, in_place);
    if (Outcome opened = writer.open(bytes.size()); !opened)
        return opened;
    if (Outcome written = writer.write(bytes); !written)
        return written;
    return writer.commit();
}

} // namespace file_write
