// handling-tool: checks, compares, edits and exports handling files without a window,
// with the editor's own reader and writers.

#include "cli_support.h"
#include "command_table.h"
#include "commands.h"
#include "pdf_writer.h"

#include <QCoreApplication>

#include <cerrno>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

#include <QStringDecoder>

namespace {

struct Command {
    const char *name;
    int (*run)(const QStringList &);
    QString (*help)();
};

template <const cli::CommandForm &(*form)(), int (*run)(const cli::Options &)>
int parsed(const QStringList &arguments)
{
    return cli::run_with_options(form(), run, arguments);
}

const Command COMMANDS[] = {
    {"export", parsed<cli::export_form, cli::run_export>, cli::export_help},
    {"check", parsed<cli::check_form, cli::run_check>, cli::check_help},
    {"diff", parsed<cli::diff_form, cli::run_diff>, cli::diff_help},
    {"get", parsed<cli::get_form, cli::run_get>, cli::get_help},
    {"set", cli::run_set, cli::set_help},
    {"merge", cli::run_merge, cli::merge_help},
    {"import", parsed<cli::import_form, cli::run_import>, cli::import_help},
};

QString program_help()
{
    return QStringLiteral("Usage: handling-tool COMMAND [OPTIONS] ARGUMENTS\n"
                          "\n"
                          "Works on the game's handling files with the editor's own reader and "
                          "writers.\n"
                          "\n"
                          "Commands:\n") +
           cli::command_table::commands_block() +
           QStringLiteral(
               "\n"
               "Options:\n"
               "  --help       this text; \"handling-tool COMMAND --help\" explains a command\n"
               "  --version    the program's version\n"
               "\n"
               "INPUT \"-\" reads the handling file from standard input. Standard output is\n"
               "UTF-8; it carries the data a command makes (a file, a report of check, get or\n"
               "diff), and the list of changes of set, merge and import goes to standard error\n"
               "whenever standard output carries the file (--quiet leaves it out).\n"
               "\n"
               "Exit status of each command (2 is an error, one sentence on standard error):\n") +
           cli::command_table::statuses_block() +
           QStringLiteral("A failed write to standard output is an error too.\n");
}

// Qt's own notes (for instance about the offscreen platform's settings) are not this
// program's output; only its serious messages reach standard error.
void quiet_message_handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        cli::warn(message);
}

int run(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        return cli::fail(QStringLiteral("No command was given (see \"handling-tool --help\")."));
    }
    const QString &first = arguments.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        cli::print(program_help());
        return cli::EXIT_OK;
    }
    // The shell completion's question (packaging/handling-tool.bash): what may follow.
    if (first == QLatin1String("--complete")) {
        cli::print(cli::command_table::complete(arguments.mid(1)));
        return cli::EXIT_OK;
    }
    if (first == QLatin1String("--version")) {
        cli::print(QStringLiteral("handling-tool %1\n"
                                  "Copyright (c) 2026 TARVELIN. Free software under the MIT "
                                  "licence: see the file LICENSE.\n")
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
        return cli::fail(
            QStringLiteral("There is no command \"%1\" (see \"handling-tool --help\").")
                .arg(arguments[1]));
    }
    for (const Command &command : COMMANDS) {
        if (first == QLatin1String(command.name))
            return command.run(arguments.mid(1));
    }
    return cli::fail(
        QStringLiteral("There is no command \"%1\" (see \"handling-tool --help\").").arg(first));
}

// A standard descriptor that the caller closed would go to the next file the program
// opens, and the output meant for it into that file. Each closed one gets a descriptor on
// which its use fails instead: output to a read-only one, input from a write-only one.
void hold_closed_standard_descriptors()
{
#ifdef Q_OS_UNIX
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
#endif
}

// Standard input and output carry a handling file's bytes as they are. In the C library's
// text mode on Windows a 0x1A byte would end the input and every LF written would gain a
// CR (a file's own CR LF would go out as CR CR LF); the tool's messages get the platform's
// line separator from cli::print instead.
void binary_standard_streams()
{
#ifdef Q_OS_WIN
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// A write past a file-size limit (ulimit -f) fails with its reason instead of ending the
// process without a word: the command then says what was and was not written.
void report_file_size_limit()
{
#ifdef Q_OS_UNIX
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

#ifndef Q_OS_WIN
// The argument whose bytes are not UTF-8, shown byte by byte, or nothing. Qt names files
// in UTF-8: such a name would be read with replacement characters and open another file.
std::optional<QString> argument_not_utf8(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView bytes(argv[i]);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(bytes);
        if (!utf8.hasError())
            continue;
        QString shown;
        for (const char byte : bytes) {
            const auto code = uchar(byte);
            if (code >= 0x20 && code < 0x7f)
                shown += QLatin1Char(byte);
            else
                shown += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        }
        return shown;
    }
    return std::nullopt;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    hold_closed_standard_descriptors();
    binary_standard_streams();
    report_file_size_limit();
    qInstallMessageHandler(quiet_message_handler);

#ifndef Q_OS_WIN
    // (Windows hands the program its arguments in UTF-16, which Qt reads itself; argv
    // holds them in the ANSI code page, where a name such as "Ñandú.cfg" is no UTF-8.)
    if (const std::optional<QString> bad = argument_not_utf8(argc, argv))
        return cli::fail(QStringLiteral("The argument \"%1\" is not valid UTF-8; file names and "
                                        "every other argument are taken as UTF-8, and this one "
                                        "would name another file, so nothing was done.")
                             .arg(*bad));
#endif

    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));

    // Only the PDF writer needs a graphical application object, which its module makes
    // (in place of the first one, made to find the module from the program's folder).
    // A module that cannot be loaded fails the export itself, with the reason.
    std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(argc, argv);
    if (!raw.isEmpty() && raw.front() == QLatin1String("export") &&
        cli::export_needs_gui(raw.mid(1)) && cli::pdf_writer::load()) {
        app.reset();
        app.reset(cli::pdf_writer::make_application(argc, argv));
    }
    QCoreApplication::setApplicationName(QStringLiteral("handling-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HANDLING_VERSION));

    // Every command's output goes through cli::print; whatever it returns, the status
    // says success only when all of that output arrived.
    return cli::finish(run(QCoreApplication::arguments().mid(1)));
}
