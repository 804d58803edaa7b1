#include "file_platform.h"

#include <QDateTime>
#include <QFileInfo>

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
