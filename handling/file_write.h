#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class QSaveFile;

namespace file_platform {
class BrokenPipeGuard;
}

namespace file_write {

// The file's own mode bits of a permission set. Qt's "User" flags say what the running
// user may do (root may write anything); copying them would widen a file's mode.
QFile::Permissions own_mode_bits(QFile::Permissions permissions);

// Turns LF line breaks into the platform's line separator (CR LF on Windows).
QByteArray with_platform_newlines(QByteArray lf_text);

// When an existing regular file may be written over in place instead of replaced. Only a
// caller that has just made a complete backup of the file allows it: a failure in place
// leaves the file cut, and the backup is then what holds it.
//
// By default an export does so for a file with several links (the other names would keep
// stale bytes) and for one whose owner, group, extended attributes or ACL a new file
// cannot take (replacing would take them from the user): an export can be made again
// from its input, and room for it is made before its first byte.
struct InPlace {
    bool when_linked = true;        // the file has several hard links (all of them see the bytes)
    bool when_no_new_file = false;  // its folder takes no new file beside it
    bool when_metadata_lost = true; // a new file cannot keep its owner, attributes or ACL
};

// Writes the bytes that replace the file at a path, in pieces, and gives them its name
// only once they are complete:
//  - a missing path or a regular file: a new file beside it, flushed to the disk and
//    renamed over it, with the old file's permission bits, owner and group, extended
//    attributes and ACL (in place only as InPlace says);
//  - a fifo, device or socket: written into directly (it cannot be replaced by a file);
//  - a folder: a failure.
// A read-only or locked existing file refuses, as it would any writer. Destroying a
// writer that was not committed abandons it: the target keeps what it had (except in
// place, where it may be cut).
class Writer {
public:
    explicit Writer(QString path, InPlace in_place = {});
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // size: the number of bytes to come when known; in place, room for them is made
    // before the first byte is overwritten.
    Outcome open(qint64 size = -1);
    Outcome write(const char *data, qint64 size);
    Outcome write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Text with LF line breaks, written with the platform's line separator.
    Outcome write_text(const char *data, qint64 size);
    Outcome commit();
    void abandon();

    // Whether the bytes go into the existing file itself.
    bool writes_in_place() const { return mode_ == Mode::InPlace; }

private:
    enum class Mode { Closed, Replace, Direct, InPlace };
    Outcome fail(const QString &reason);
    Outcome open_in_place(qint64 size);

    QString path_;
    InPlace in_place_;
    Mode mode_ = Mode::Closed;
    std::unique_ptr<QSaveFile> replacement_;
    std::unique_ptr<QFile> file_;                                // Direct and InPlace
    std::unique_ptr<file_platform::BrokenPipeGuard> pipe_guard_; // Direct
    QFile::Permissions permissions_;
    qint64 written_ = 0;
};

// The whole of bytes through a Writer.
Outcome replace_contents(const QString &path, const QByteArray &bytes, InPlace in_place = {});

// "Cannot write PATH: REASON", the form of every writer's failure.
QString cannot_write(const QString &path, const QString &reason);

} // namespace file_write
