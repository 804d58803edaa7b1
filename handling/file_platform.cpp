#include "file_platform.h"

#include <QDateTime>
#include <QFileInfo>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdint>
#include <sys/mman.h>
#endif
#ifdef Q_OS_WIN
#include <QDir>

#include <string>

#include <windows.h>
#endif

namespace file_platform {

#ifdef Q_OS_UNIX

namespace {

QString error_text(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

Facts facts(const QString &path)
{
    Facts result;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return result;
    if (S_ISREG(info.st_mode))
        result.kind = Kind::Regular;
    else if (S_ISDIR(info.st_mode))
        result.kind = Kind::Folder;
    else
        result.kind = Kind::Other;
    result.links = qint64(info.st_nlink);
    return result;
}

Kind kind_of(const QString &path)
{
    return facts(path).kind; // stat opens nothing
}

QString reserve(QFileDevice &file, qint64 size)
{
    if (size <= 0)
        return QString();
    const int code = ::posix_fallocate(file.handle(), 0, off_t(size));
    // Some file systems cannot reserve; their writes report a full disk instead.
    if (code == 0 || code == EOPNOTSUPP || code == EINVAL || code == ENOSYS)
        return QString();
    return error_text(code);
}

QString sync(QFileDevice &file)
{
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return error_text(errno);
    return QString();
}

Times times_of(const QString &path)
{
    Times times;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return times;
    times.known = true;
    times.seconds[0] = info.st_atim.tv_sec;
    times.nanoseconds[0] = info.st_atim.tv_nsec;
    times.seconds[1] = info.st_mtim.tv_sec;
    times.nanoseconds[1] = info.st_mtim.tv_nsec;
    return times;
}

QString set_times(QFileDevice &file, const Times &times)
{
    if (!times.known)
        return QStringLiteral("the times of the file are unknown");
    struct timespec both[2];
    for (int i = 0; i < 2; ++i) {
        both[i].tv_sec = time_t(times.seconds[i]);
        both[i].tv_nsec = times.nanoseconds[i];
    }
    if (::futimens(file.handle(), both) != 0)
        return error_text(errno);
    return QString();
}

namespace {

#ifdef Q_OS_LINUX
// The names of the extended attributes of the file at path (following links) or of the
// open file fd (path empty); false when the system cannot say.
bool attribute_names(const QByteArray &path, int fd, QList<QByteArray> *names)
{
    names->clear();
    QByteArray list;
    for (;;) {
        const ssize_t need = path.isEmpty() ? ::flistxattr(fd, nullptr, 0)
                                            : ::listxattr(path.constData(), nullptr, 0);
        if (need < 0)
            return errno == ENOTSUP; // a file system without them: nothing to keep
        list.resize(qsizetype(need));
        const ssize_t got =
            path.isEmpty() ? ::flistxattr(fd, list.data(), list.size())
                           : ::listxattr(path.constData(), list.data(), std::size_t(list.size()));
        if (got >= 0) {
            list.resize(qsizetype(got));
            break;
        }
        if (errno != ERANGE) // grown meanwhile: asked again
            return false;
    }
    for (const QByteArray &name : list.split('\0')) {
        if (!name.isEmpty())
            names->append(name);
    }
    return true;
}

// The value of one attribute; nullopt when it cannot be read.
std::optional<QByteArray> attribute(const QByteArray &path, int fd, const QByteArray &name)
{
    QByteArray value;
    for (;;) {
        const ssize_t need = path.isEmpty()
                                 ? ::fgetxattr(fd, name.constData(), nullptr, 0)
                                 : ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (need < 0)
            return std::nullopt;
        value.resize(qsizetype(need));
        const ssize_t got = path.isEmpty() ? ::fgetxattr(fd, name.constData(), value.data(),
                                                         std::size_t(value.size()))
                                           : ::getxattr(path.constData(), name.constData(),
                                                        value.data(), std::size_t(value.size()));
        if (got >= 0) {
            value.resize(qsizetype(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}
#endif

} // namespace

QString keep_owner_and_attributes(const QString &original, QFileDevice &replacement)
{
    const QByteArray path = QFile::encodeName(original);
    const int fd = replacement.handle();
    struct stat was {};
    struct stat now {};
    if (::stat(path.constData(), &was) != 0 || ::fstat(fd, &now) != 0)
        return QStringLiteral("its owner cannot be read (%1)").arg(error_text(errno));
    if ((was.st_uid != now.st_uid || was.st_gid != now.st_gid) &&
        ::fchown(fd, was.st_uid, was.st_gid) != 0)
        return QStringLiteral("its owner and group cannot be given to a new file (%1)")
            .arg(error_text(errno));
#ifdef Q_OS_LINUX
    QList<QByteArray> names;
    if (!attribute_names(path, -1, &names))
        return QStringLiteral("its extended attributes cannot be read (%1)").arg(error_text(errno));
    for (const QByteArray &name : names) {
        const std::optional<QByteArray> value = attribute(path, -1, name);
        if (!value)
            return QStringLiteral("its extended attribute %1 cannot be read (%2)")
                .arg(QString::fromLocal8Bit(name), error_text(errno));
        // One the system gave the new file itself (a security label) may be there already.
        if (attribute(QByteArray(), fd, name) == value)
            continue;
        if (::fsetxattr(fd, name.constData(), value->constData(), std::size_t(value->size()), 0) !=
            0)
            return QStringLiteral("its extended attribute %1 cannot be given to a new file (%2)")
                .arg(QString::fromLocal8Bit(name), error_text(errno));
    }
    // What the new file has and the original has not (an ACL inherited from the folder)
    // would widen or narrow who may use it.
    QList<QByteArray> own;
    if (!attribute_names(QByteArray(), fd, &own))
        return QStringLiteral("the extended attributes of a new file cannot be read (%1)")
            .arg(error_text(errno));
    for (const QByteArray &name : own) {
        // A security label is the system's own, not the user's.
        if (names.contains(name) || name.startsWith("security."))
            continue;
        if (::fremovexattr(fd, name.constData()) != 0)
            return QStringLiteral("a new file takes the extended attribute %1 (%2)")
                .arg(QString::fromLocal8Bit(name), error_text(errno));
    }
#endif
    return QString();
}

QString rename_over(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return error_text(errno);
    return QString();
}

bool is_symlink(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

BrokenPipeGuard::BrokenPipeGuard()
{
    auto *previous = new struct sigaction;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGPIPE, &ignore, previous) == 0)
        previous_ = previous;
    else
        delete previous;
}

BrokenPipeGuard::~BrokenPipeGuard()
{
    auto *previous = static_cast<struct sigaction *>(previous_);
    if (!previous)
        return;
    ::sigaction(SIGPIPE, previous, nullptr);
    delete previous;
}

#else

// Owner, group and attributes are POSIX matters here.
QString keep_owner_and_attributes(const QString &, QFileDevice &)
{
    return QString();
}

#ifndef Q_OS_WIN
// Without POSIX rename: the old name goes first, so there is a moment without it.
QString rename_over(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        QFile old(to);
        if (!old.remove())
            return old.errorString();
    }
    QFile file(from);
    return file.rename(to) ? QString() : file.errorString();
}
#endif

bool is_symlink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

BrokenPipeGuard::BrokenPipeGuard() = default;
BrokenPipeGuard::~BrokenPipeGuard() = default;

#ifdef Q_OS_WIN

namespace {

// The name Windows' wide calls take: native separators, and near MAX_PATH the form with
// the prefix \\?\ that lifts the limit (Qt's own file calls do the same).
std::wstring wide_path(const QString &path)
{
    QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (native.size() >= MAX_PATH - 12 && !native.startsWith(QLatin1String("\\\\?\\"))) {
        if (native.startsWith(QLatin1String("\\\\")))
            native = QLatin1String("\\\\?\\UNC\\") + native.mid(2);
        else
            native = QLatin1String("\\\\?\\") + native;
    }
    return native.toStdWString();
}

} // namespace

// The handle's own facts: a device or pipe (NUL, CON, \\.\pipe\...) is written into,
// and a regular file's link count says whether other names share its bytes (as mod
// managers deploy files), so that it is written in place instead of replaced.
Facts facts(const QString &path)
{
    Facts result;
    const std::wstring name = wide_path(path);
    // No access asked, only attributes: a file another program holds open still answers.
    const HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A path that exists but cannot be opened even so is not taken for a missing one.
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            result.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Regular;
        return result;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        result.kind = Kind::Other;
    } else {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info)) {
            result.kind =
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Regular;
            result.links = qint64(info.nNumberOfLinks > 0 ? info.nNumberOfLinks : 1);
        } else {
            result.kind = QFileInfo(path).isDir() ? Kind::Folder : Kind::Regular;
        }
    }
    CloseHandle(handle);
    return result;
}

Kind kind_of(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data))
        return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Regular;
    // Missing, or a device or pipe, which only its handle tells.
    return facts(path).kind;
}

// Windows' own replacing rename: the name never goes missing, and what had it (a file,
// or a link, which is replaced itself) is gone only once the new file has it. A file that
// another program holds open is not replaced; a reader's (or a virus scanner's) open is
// brief, so the rename is tried again for a second before its refusal is the reason given.
QString rename_over(const QString &from, const QString &to)
{
    const std::wstring source = wide_path(from), target = wide_path(to);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return QString();
        const DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt >= 20)
            return qt_error_string(int(code));
        Sleep(50);
    }
}

#else

// Without POSIX: Qt's own facts. A fifo or device is not told apart from a missing
// path, and every file counts as having one link, so it is always replaced safely.
Facts facts(const QString &path)
{
    Facts result;
    const QFileInfo info(path);
    if (info.isDir())
        result.kind = Kind::Folder;
    else if (info.isFile())
        result.kind = Kind::Regular;
    else if (info.exists())
        result.kind = Kind::Other;
    return result;
}

#endif

#ifndef Q_OS_WIN
Kind kind_of(const QString &path)
{
    return facts(path).kind;
}
#endif

QString reserve(QFileDevice &, qint64)
{
    return QString();
}

QString sync(QFileDevice &file)
{
    return file.flush() ? QString() : file.errorString();
}

Times times_of(const QString &path)
{
    Times times;
    const QFileInfo info(path);
    if (!info.exists())
        return times;
    times.known = true;
    times.accessed = info.fileTime(QFileDevice::FileAccessTime);
    times.modified = info.fileTime(QFileDevice::FileModificationTime);
    return times;
}

QString set_times(QFileDevice &file, const Times &times)
{
    if (!times.known)
        return QStringLiteral("the times of the file are unknown");
    if (!file.setFileTime(times.modified, QFileDevice::FileModificationTime) ||
        !file.setFileTime(times.accessed, QFileDevice::FileAccessTime))
        return file.errorString();
    return QString();
}

#endif

void prefer_large_pages(void *data, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // Only whole large pages inside the block: the advice covers its pages alone.
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    if (size < qsizetype(4 * large))
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + large - 1) & ~(large - 1);
    const std::uintptr_t to = (start + std::uintptr_t(size)) & ~(large - 1);
    if (to > from)
        (void)::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace file_platform
