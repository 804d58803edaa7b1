// handling-tool: checks, compares, edits and exports handling files without a window,
// with the editor's own reader and writers.

#include "cli_support.h"
#include "commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

struct Command {
    const char *name;
    int (*run)(const QStringList &);
    QString (*help)();
};

const Command COMMANDS[] = {
    {"export", cli::run_export, cli::export_help},
    {"check", cli::run_check, cli::check_help},
    {"diff", cli::run_diff, cli::diff_help},
    {"get", cli::run_get, cli::get_help},
    {"set", cli::run_set, cli::set_help},
};

QString program_help()
{
    return QStringLiteral(
        "Usage: handling-tool COMMAND [OPTIONS] ARGUMENTS\n"
        "\n"
        "Works on the game's handling files with the editor's own reader and writers.\n"
        "\n"
        "Commands:\n"
        "  export FORMAT INPUT OUTPUT          write INPUT as cfg, json, txt, html or pdf\n"
        "  check INPUT                         report what the editor makes of a file\n"
        "  diff OLD NEW                        compare the vehicles of two files\n"
        "  get INPUT VEHICLE [FIELD...]        print fields of one vehicle\n"
        "  set INPUT VEHICLE FIELD=VALUE...    change fields and save (backup first)\n"
        "\n"
        "Options:\n"
        "  --help       this text; \"handling-tool COMMAND --help\" explains a command\n"
        "  --version    the program's version\n"
        "\n"
        "Standard output is UTF-8; errors go to standard error with exit status 2.\n");
}

// Qt's own notes (for instance about the offscreen platform's settings) are not this
// program's output; only its serious messages reach standard error.
void quiet_message_handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        cli::warn(message);
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quiet_message_handler);

    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));

    // Only the PDF writer needs a graphical application object; it never opens a window,
    // so it runs on the offscreen platform and needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (!raw.isEmpty() && raw.front() == QLatin1String("export") && cli::export_needs_gui(raw.mid(1))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("handling-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HANDLING_VERSION));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        return cli::fail(QStringLiteral("No command was given (see \"handling-tool --help\")."));
    }
    const QString &first = arguments.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        cli::print(program_help());
        return cli::EXIT_OK;
    }
    if (first == QLatin1String("--version")) {
        cli::print(QStringLiteral("handling-tool %1\n"
                                  "Copyright (c) 2026 TARVELIN. Free software under the MIT licence: see the file LICENSE.\n")
                       .arg(QStringLiteral(HANDLING_VERSION)));
        return cli::EXIT_OK;
    }
    if (first == QLatin1String("help")) {
        if (arguments.size() == 1) {
            cli::print(program_help());
            return cli::EXIT_OK;
        }
        for (const Command &command : COMMANDS) {
            if (arguments[1] == QLatin1String(command.name)) {
                cli::print(command.help());
                return cli::EXIT_OK;
            }
        }
        return cli::fail(QStringLiteral("There is no command \"%1\" (see \"handling-tool --help\").").arg(arguments[1]));
    }
    for (const Command &command : COMMANDS) {
        if (first == QLatin1String(command.name))
            return command.run(arguments.mid(1));
    }
    return cli::fail(QStringLiteral("There is no command \"%1\" (see \"handling-tool --help\").").arg(first));
}
