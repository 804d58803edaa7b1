/*
 * Finds the running program's path by asking the system first, with argv0 as the fallback, and
 * hands a user model identity to Windows.
 */
#include "app/platform.h"

#include <QFileInfo>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <shobjidl.h>
#include <windows.h>

#include <string>
#ifdef _MSC_VER
#pragma comment(lib, "shell32.lib")
#endif
#endif

namespace platform {

bool set_app_user_model_id(const wchar_t *id)
{
#ifdef Q_OS_WIN
    return id != nullptr && SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(id));
#else
    Q_UNUSED(id);
    return false;
#endif
}

QString executable_path(const char *argv0)
{
#if defined(Q_OS_WIN)
    // Long paths are possible: grow the buffer until the name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            break;
        // A result equal to the buffer's size means the name was cut, so with 260 characters a
        // return of 260 goes round again with 520.
        if (length < buffer.size())
            return QFileInfo(QString::fromWCharArray(buffer.data(), int(length)))
                .absoluteFilePath();
        // Doubling from 260 passes this limit at 33280, the last size tried; argv0 then decides.
        if (buffer.size() >= 32768)
            break;
        buffer.resize(buffer.size() * 2);
    }
#elif defined(Q_OS_LINUX)
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
#endif
    if (argv0 == nullptr || *argv0 == '\0')
        return QString();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
}

} // namespace platform
