#include "app/command_line.h"
#include "app/handling_editor.h"
#include "app/platform.h"
#include "app/resource_paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Read before the application object exists: --help, --version and a mistake answer
    // without a display, and a mistake opens no window.
    const command_line::Parsed arguments = command_line::parse(argc, argv);
    switch (arguments.action) {
    case command_line::Parsed::Action::Help:
        return command_line::print(command_line::help_text()) ? 0 : command_line::EXIT_TROUBLE;
    case command_line::Parsed::Action::Version:
        return command_line::print(command_line::version_text()) ? 0 : command_line::EXIT_TROUBLE;
    case command_line::Parsed::Action::Error:
        command_line::print_error(arguments.error);
        return command_line::EXIT_TROUBLE;
    case command_line::Parsed::Action::Run:
        break;
    }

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
    // The shipped file and the stored game folder have been read as at every start; the
    // file given becomes the document and the Save target as File > Load File makes it,
    // and one that cannot be read is reported over the window as Load reports it.
    if (!arguments.file.isEmpty())
        window.open_path(arguments.file);
    return app.exec();
}
