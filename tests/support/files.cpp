/*
 * Works on real files through Qt, apart from the system call that makes a hard link. A failed
 * read, write, copy or link comes back as a value the test can check: marker bytes, false or an
 * empty string. write_file and golden_bytes instead end the run when write_bytes fails beneath
 * them.
 */
#include "support/files.h"

#include "support/lines.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace support {

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

QString write_file(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!write_bytes(path, bytes))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QString copy_file(const QString &source, const QString &target)
{
    // QFile::copy refuses an existing target, so the old file goes first; source and target must
    // be different files.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return QString();
    // The copy takes over the source's permissions, so a read-only source would otherwise give a
    // read-only copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    return target;
}

bool hard_link(const QString &existing, const QString &new_name)
{
#if defined(Q_OS_UNIX)
    return ::link(QFile::encodeName(existing).constData(),
                  QFile::encodeName(new_name).constData()) == 0;
#elif defined(Q_OS_WIN)
    // The new name comes first here, the reverse of link().
    return CreateHardLinkW(
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(new_name).utf16()),
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(existing).utf16()),
               nullptr) != 0;
#else
    Q_UNUSED(existing);
    Q_UNUSED(new_name);
    return false;
#endif
}

QFile::Permissions kept_mode(QFile::Permissions mode)
{
#ifdef Q_OS_WIN
    const QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // The owner's write bit alone decides: 0600 gives 0666, 0444 stays 0444.
    return mode.testFlag(QFile::WriteOwner) ? read | write : read;
#else
    return mode;
#endif
}

QStringList entries(const QString &folder, QDir::Filters filters)
{
    return QDir(folder).entryList(filters, QDir::Name);
}

int entry_count(const QString &folder)
{
    return int(entries(folder).size());
}

void open_to_everyone(const QString &path)
{
    // One hex digit each for owner, user, group and other; 7 is read, write and execute.
    QFile::setPermissions(path, QFile::Permissions(0x7777));
}

QStringList lines_of(const QByteArray &bytes)
{
    // At the platform's separator: on Windows a bare LF stays inside its line, so that a
    // line written without its CR shows.
    QStringList lines = QString::fromUtf8(bytes).split(QString::fromLatin1(platform_lines("\n")));
    // With LF, "a\nb\n" splits into a, b and an empty piece, which is dropped; "a\n\n" keeps one
    // empty line, and empty input gives no lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray golden_bytes(const QString &path, const QByteArray &actual)
{
    // Writing comes before reading, so an updating run gets actual back.
    if (qEnvironmentVariableIntValue("UPDATE_GOLDEN") == 1 && !write_bytes(path, actual))
        qFatal("cannot write golden file %s", qPrintable(path));
    return read_bytes(path);
}

} // namespace support
