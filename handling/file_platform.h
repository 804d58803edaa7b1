#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

// The few file facts and calls that Qt does not offer: what kind of thing a path names
// and how many links it has, reserving room before a file is written over, and times to
// the nanosecond. POSIX calls on Unix; elsewhere the closest portable stand-in, named
// at each function.
namespace file_platform {

enum class Kind {
    Missing,
    Regular,
    Folder,
    Other, // a fifo, a device or a socket: written into, never replaced
};

struct Facts {
    Kind kind = Kind::Missing;
    qint64 links = 1; // hard links of a regular file (always 1 where the system cannot say)
};

// Follows symbolic links, as opening the path does.
Facts facts(const QString &path);
// Only the kind, without opening a regular file or folder: another program that replaces
// the file meanwhile is not stopped by a handle of this one (Windows refuses to rename over
// a file that is open). A device or pipe is still asked through its handle.
Kind kind_of(const QString &path);

// Makes room for size bytes in the open file without changing its content, so that a
// full disk or a size limit shows before a byte of it is overwritten. An empty text
// when done, or when the file system cannot reserve (the writes then say it); otherwise
// the reason.
QString reserve(QFileDevice &file, qint64 size);

// Puts the open file's content on the disk; the reason when that fails.
QString sync(QFileDevice &file);

// The modification and access times of a file.
struct Times {
    bool known = false;
#ifdef Q_OS_UNIX
    qint64 seconds[2] = {0, 0}; // access, modification
    long nanoseconds[2] = {0, 0};
#else
    QDateTime accessed, modified;
#endif
};
Times times_of(const QString &path);
// Gives the open file those times (Unix: to the nanosecond; elsewhere to Qt's
// milliseconds). An empty text on success, otherwise the reason.
QString set_times(QFileDevice &file, const Times &times);

// Gives the open file, new and about to replace original, what the user set on the
// original besides its mode: owner and group, extended attributes and the ACL (which the
// system keeps as an extended attribute). An empty text when all of it is kept (or the
// system has none of it); otherwise what could not be kept, and the original is then
// better written in place.
QString keep_owner_and_attributes(const QString &original, QFileDevice &replacement);

// Gives the file at from the name to, in one step, replacing whatever has that name (a
// symbolic link itself, never the file it names). An empty text when done, otherwise the
// reason.
QString rename_over(const QString &from, const QString &to);

// Whether path itself is a symbolic link (not followed).
bool is_symlink(const QString &path);

// While one lives, a write into a fifo whose reader has gone fails ("Broken pipe")
// instead of ending the process with SIGPIPE. Nothing elsewhere.
class BrokenPipeGuard {
public:
    BrokenPipeGuard();
    ~BrokenPipeGuard();
    BrokenPipeGuard(const BrokenPipeGuard &) = delete;
    BrokenPipeGuard &operator=(const BrokenPipeGuard &) = delete;

private:
    void *previous_ = nullptr; // the earlier disposition of SIGPIPE
};

// Asks the system to back a large block that is about to be written, one end to the
// other, with large pages where it has them (Linux), so that it takes a few page faults
// instead of one for every 4 KB. Nothing elsewhere, or for a small block.
void prefer_large_pages(void *data, qsizetype size);

} // namespace file_platform
