/*
 * Turns the program's arguments into one decision (run, help, version or error) and holds the
 * texts that answer them. parse walks the arguments once from left to right and returns at the
 * first mistake or the first request for help or version; what is left at the end is at most one
 * file name. Parsing prints nothing: the sentence travels back in Parsed, and print and
 * print_error do the writing. Qt's options are recognised here just far enough to step over them
 * and their values.
 */
#include "app/command_line.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace command_line {
namespace {

const QString PROGRAM = QStringLiteral("tarvelin-handling-editor");

// Qt's options as QApplication takes them out of the arguments: these take the next
// argument as their value ("-platform offscreen") ...
const char *const QT_OPTIONS_WITH_VALUE[] = {"platform",        "platformpluginpath",
                                             "platformtheme",   "plugin",
                                             "qwindowgeometry", "geometry",
                                             "qwindowtitle",    "title",
                                             "qwindowicon",     "session",
                                             "display",         "name",
                                             "style",           "stylesheet"};
// ... and these stand alone.
const char *const QT_FLAGS[] = {"reverse", "widgetcount", "nograb",
                                "dograb",  "sync",        "testability"};

// The name of a Qt option without its dashes (Qt takes one or two), or empty.
QByteArray qt_option_name(const QByteArray &argument)
{
    // Drops the first character unchecked, so the argument must start with a dash.
    // "--style=fusion" loses two characters, then everything from the "=" on, and gives "style".
    QByteArray name = argument.mid(argument.startsWith("--") ? 2 : 1);
    const qsizetype equals = name.indexOf('=');
    if (equals >= 0)
        name.truncate(equals);
    return name;
}

// Compares the characters, not the pointers, and the whole name with its case: "Style" or "styl"
// does not match "style".
bool one_of(const QByteArray &name, const char *const *first, const char *const *last)
{
    for (const char *const *it = first; it != last; ++it) {
        if (name == *it)
            return true;
    }
    return false;
}

// The result carries no file, even if one was already read before the mistake.
Parsed error(const QString &sentence)
{
    Parsed parsed;
    parsed.action = Parsed::Action::Error;
    parsed.error = sentence;
    return parsed;
}

// Brings the closing full stop, so the sentences it is appended to end without one.
QString see_help()
{
    return QStringLiteral(" (see \"%1 --help\").").arg(PROGRAM);
}

} // namespace

Parsed parse(int argc, const char *const *argv)
{
    Parsed parsed;
    QStringList files;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Qt names files in UTF-8 and would turn other bytes into another name.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding happens in this conversion to QString, so hasError has an answer only after
        // it. Being stateless, the decoder also counts a sequence cut off at the end of the
        // argument as an error.
        const QString text = utf8(argument);
        if (utf8.hasError())
            return error(QStringLiteral("The argument %1 is not valid UTF-8, so no file of that "
                                        "name can be opened.")
                             .arg(i));
        // After "--" even "--help" is a file name, but a lone "-" is refused on both sides of it.
        if (options_end || !argument.startsWith('-') || argument == "-") {
            if (argument == "-")
                return error(QStringLiteral("The editor cannot read a file from standard input; "
                                            "give the file's name") +
                             see_help());
            files.append(text);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        // Returns at once, so later arguments go unchecked: "a b --help" shows the help although
        // two files were given.
        if (argument == "--help" || argument == "-h") {
            parsed.action = Parsed::Action::Help;
            return parsed;
        }
        if (argument == "--version" || argument == "-v") {
            parsed.action = Parsed::Action::Version;
            return parsed;
        }
        const QByteArray name = qt_option_name(argument);
        if (one_of(name, std::begin(QT_FLAGS), std::end(QT_FLAGS)))
            continue;
        if (one_of(name, std::begin(QT_OPTIONS_WITH_VALUE), std::end(QT_OPTIONS_WITH_VALUE))) {
            // With "-platform=offscreen" the value is in the same argument and nothing more is
            // skipped.
            if (argument.contains('='))
                continue;
            if (i + 1 >= argc)
                return error(QStringLiteral("The option %1 needs a value").arg(text) + see_help());
            // Steps over the value without looking at it: in "-title --help" the second word is
            // the title, and in "-platform offscreen a.cfg" the file is a.cfg.
            ++i;
            continue;
        }
        return error(QStringLiteral("There is no option %1").arg(text) + see_help());
    }
    if (files.size() > 1)
        return error(QStringLiteral("The editor opens one file at a time, and %1 were given")
                         .arg(files.size()) +
                     see_help());
    if (!files.isEmpty())
        parsed.file = files.front();
    return parsed;
}

QString help_text()
{
    // The exit status 2 is written out here and must stay equal to EXIT_TROUBLE.
    return QStringLiteral(
               "Usage: %1 [OPTIONS] [FILE]\n"
               "\n"
               "Edits a game's vehicle handling file. With FILE, opens it as File > Load File\n"
               "does: it is shown and Save writes it.\n"
               "\n"
               "Options:\n"
               "  --help, -h       this text\n"
               "  --version, -v    the program's version\n"
               "  --               every later argument is a FILE, even one starting with -\n"
               "\n"
               "Qt's own options, such as -platform NAME and -style NAME, are accepted too.\n"
               "Exit status: 0 when the window was closed or the text was printed; 2 on a\n"
               "mistake in the arguments, with one sentence on standard error.\n")
        .arg(PROGRAM);
}

QString version_text()
{
    // Both values go in with one call, so a percent sign in the first is not taken for a place
    // marker.
    return QStringLiteral("%1 %2\n"
                          "Copyright (c) 2026 TARVELIN. Free software under the MIT licence: "
                          "see the file LICENSE.\n")
        .arg(PROGRAM, QStringLiteral(HANDLING_VERSION));
}

bool print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) ==
                         std::size_t(bytes.size());
    // Standard output may be buffered, so a full disk can show itself only at the flush; a
    // complete fwrite alone proves nothing.
    const bool flushed = std::fflush(stdout) == 0;
    if (written && flushed && !std::ferror(stdout))
        return true;
    print_error(QStringLiteral("Could not write to standard output: %1.")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

void print_error(const QString &sentence)
{
    const QByteArray bytes = (PROGRAM + QStringLiteral(": ") + sentence + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace command_line
