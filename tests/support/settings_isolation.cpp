// Every test program keeps its settings away from the user's own, before main runs and
// whoever starts it: the editor's settings store is QSettings("TARVELIN",
// "HandlingEditor"), which a test clears and rewrites.
//  - Windows: the store is the registry key HKEY_CURRENT_USER\Software\TARVELIN\...; the
//    process's HKEY_CURRENT_USER is pointed at a key of its own (RegOverridePredefKey),
//    removed again at exit.
//  - elsewhere: a settings folder of its own (XDG_CONFIG_HOME) when the caller has not set
//    one (CTest sets one per test program).
// Linked into every test program as an object file, so that nothing needs to call it.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

namespace {

#ifdef Q_OS_WIN

std::wstring key_name()
{
    return L"Software\\TARVELIN-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64());
}

struct RegistryIsolation {
    std::wstring name = key_name();
    HKEY key = nullptr;

    RegistryIsolation()
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
            RegOverridePredefKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS) {
            // Better no test run than one over the user's own settings.
            std::fputs("test: cannot keep the settings apart from the user's own\n", stderr);
            std::_Exit(3);
        }
    }
    ~RegistryIsolation()
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(key);
        RegDeleteTreeW(HKEY_CURRENT_USER, name.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\TARVELIN-tests"); // fails while others run
    }
};
const RegistryIsolation registry_isolation;

#else

struct FolderIsolation {
    std::unique_ptr<QTemporaryDir> folder;

    FolderIsolation()
    {
        if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
            return;
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                 QStringLiteral("/handling-test-config-XXXXXX"));
        if (!folder->isValid() || !qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder->path()))) {
            std::fputs("test: cannot keep the settings apart from the user's own\n", stderr);
            std::_Exit(3);
        }
    }
};
const FolderIsolation folder_isolation;

#endif

} // namespace
