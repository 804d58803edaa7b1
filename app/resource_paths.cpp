#include "app/resource_paths.h"

#include "app/platform.h"

#include <QDir>
#include <QFileInfo>

#ifndef HANDLING_DATA_FROM_BIN
#define HANDLING_DATA_FROM_BIN "../share/tarvelin-handling-editor"
#endif

namespace resources {

namespace {

QString &stored_base()
{
    static QString base;
    return base;
}

} // namespace

void init(const char *argv0)
{
    // An installed program finds its data files at a fixed place relative to its own
    // folder; a program run from a build or source tree uses the working directory.
    const QString program = platform::executable_path(argv0);
    if (!program.isEmpty()) {
        const QString installed =
            QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/') +
                            QStringLiteral(HANDLING_DATA_FROM_BIN));
        if (QFileInfo(installed + QStringLiteral("/handling.txt")).isFile()) {
            stored_base() = installed;
            return;
        }
    }
    stored_base() = QDir::cleanPath(QDir::currentPath());
}

void set_base_dir(const QString &dir)
{
    stored_base() = QDir::cleanPath(QDir(dir).absolutePath());
}

QString base_dir()
{
    if (stored_base().isEmpty())
        stored_base() = QDir::cleanPath(QDir::currentPath());
    return stored_base();
}

QString resource_path(const QString &name)
{
    return QDir::cleanPath(base_dir() + QLatin1Char('/') + name);
}

QString IMG_DIR()
{
    return resource_path(QStringLiteral("IMAGEN"));
}
QString DEFAULT_HANDLING()
{
    return resource_path(QStringLiteral("handling.txt"));
}
QString ABOUT_ANIMATION()
{
    return resource_path(QStringLiteral("Nuvra.gif"));
}
QString ICONO_VENTANA()
{
    return resource_path(QStringLiteral("icono.png"));
}

} // namespace resources
