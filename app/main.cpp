#include "app/handling_editor.h"
#include "app/platform.h"
#include "app/resource_paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Taskbar grouping on Windows; nothing to do, and nothing to report, elsewhere.
    (void)platform::set_app_user_model_id(L"tarvelin.velmoria.handlingeditor");
    // The data folder is fixed before anything can change the working directory.
    resources::init(argc > 0 ? argv[0] : nullptr);

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Lets the desktop (Wayland docks in particular) match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tarvelin.HandlingEditor"));

    const QString icon_path = resources::ICONO_VENTANA();
    if (QFileInfo::exists(icon_path))
        QApplication::setWindowIcon(QIcon(icon_path));

    HandlingEditor window;
    if (QFileInfo::exists(icon_path))
        window.setWindowIcon(QIcon(icon_path));
    window.show();
    return app.exec();
}
