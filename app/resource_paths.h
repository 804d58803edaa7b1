#pragma once

#include <QString>

// The shipped data files are found under one base folder: the folder an installed
// program's data files were installed to, or else the working directory at start.
namespace resources {

// Resolves the base folder once; call before the application object exists.
void init(const char *argv0);
// Sets the base folder directly (tests).
void set_base_dir(const QString &dir);
QString base_dir();
// base / name, with the platform's separator; does not test that it exists.
QString resource_path(const QString &name);

QString IMG_DIR();
QString DEFAULT_HANDLING();
QString ABOUT_ANIMATION();
QString ICONO_VENTANA();

} // namespace resources
